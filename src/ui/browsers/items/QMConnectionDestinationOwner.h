#pragma once

#include <functional>

#include <QString>

#include "platform/Value.h"
#include "ui/controls/QMBinding.h"

class QMDocument;
class QMSelectingArrayController;
class QWidget;

// What a connection destination needs of the inspector section that shows its attribute.
class QMConnectionDestinationOwner {
public:
    virtual ~QMConnectionDestinationOwner() = default;

    // The inspected objects, while the section is shown; their selection is the drop's target.
    virtual QMSelectingArrayController *connectionTargets() const = 0;
    virtual QMDocument *connectionDocument() const = 0;
    // A symbol parameter's attribute name; empty in the other sections.
    virtual QString virtualAttributeName() const { return {}; }
    // Opens the connection popover of the attribute beside the control.
    virtual void editConnectionOfAttribute(const QString &attribute, const QString &attributeValueKeyPath,
                                           const QString &type, QWidget *control) = 0;
    // Keeps show() in step with "items.selection.<key>" while the section is shown.
    virtual void bindConnectionKey(QWidget *control, const QString &key, std::function<void(const qm::Value &)> show,
                                   const QMBinding::Options &options) = 0;
};
