#pragma once

#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>

#include "foundation/SplicedText.h"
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

    // Every resource, each text whole.
    virtual const QMCodeResources &resources() const = 0;
    // The name of the text shown in the code pane.
    virtual QString mainResource() const = 0;
    // That text, which an update of a long text may hand over in pieces: the code pane joins
    // them where it copies the text anyway, not on the thread that edits. None when the main
    // resource is missing or not a text.
    virtual std::optional<qm::SplicedText> mainText() const;
    // Every resource but the main one, leaving that one as it is.
    virtual QMCodeResources resourcesBesideMain() const;
    // The name of the text Copy and drag put on the pasteboard.
    virtual QString resourceForCopy() const = 0;
    virtual const QMCodeWarningList &warnings() const = 0;
    // The identifiers the text declares, for colouring.
    virtual const QMCodeIdentifiers &allIdentifiers() const = 0;

    // The resource for copying as text: a text as it is, image bytes as the platform describes
    // data ("<89504e47 0d0a>"), nothing when there is no such resource.
    QString textOfResourceForCopy() const;
};
