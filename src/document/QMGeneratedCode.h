#pragma once

#include <map>
#include <memory>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/Object.h"
#include "platform/OrderedSet.h"

class QMCodeWarning;

// One generated file: source text, or the bytes of an image.
using QMCodeResource = std::variant<QString, QByteArray>;
// File name (a relative path with forward slashes) to content. Readers tell text from images
// by the name's extension.
using QMCodeResources = std::map<QString, QMCodeResource>;
using QMCodeWarningList = std::vector<std::shared_ptr<QMCodeWarning>>;
// The graphics, canvases or library items a warning concerns, in the order they were added.
using QMCodeAffectedObjects = qm::OrderedSet<std::shared_ptr<qm::Object>>;
using QMCodeIdentifiers = qm::OrderedSet<QString>;

// The result of one code generation as the document keeps and shows it: a canvas's generator
// or a Stylebook. Code generation implements it.
class QMGeneratedCode {
public:
    virtual ~QMGeneratedCode() = default;

    virtual const QMCodeResources &resources() const = 0;
    // The name of the text shown in the code pane.
    virtual QString mainResource() const = 0;
    // The name of the text Copy and drag put on the pasteboard.
    virtual QString resourceForCopy() const = 0;
    virtual const QMCodeWarningList &warnings() const = 0;
    // The identifiers the text declares, for colouring.
    virtual const QMCodeIdentifiers &allIdentifiers() const = 0;

    // The resource for copying as text: a text as it is, image bytes as the platform describes
    // data ("<89504e47 0d0a>"), nothing when there is no such resource.
    QString textOfResourceForCopy() const;
};
