/*
 * Connects an inspected attribute to library items and swaps its controls for a connection button
 * while a variable is in use. load hands the destination to a view laid over the control, settles
 * the final attribute name, binds the "uses a variable" flag and then calls didLoad, where the
 * controls subclass builds its button. Binding and unbinding act on the graphics among the owner's
 * selected objects, grouped between beginChanges and endChanges of the document. A click on the
 * button goes back to the owner, which edits the connection.
 */
#include "ui/browsers/items/QMConnectionDestination.h"

#include <QHash>

#include "document/QMDocument.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMGraphic.h"
#include "import/QMImportProgressController.h"
#include "library/QMLibrary.h"
#include "library/QMNewLibraryItem.h"
#include "library/QMVariable.h"
#include "platform/NotificationCenter.h"
#include "ui/browsers/items/QMConnectionButton.h"
#include "ui/browsers/items/QMConnectionDestinationOwner.h"
#include "ui/browsers/items/QMConnectionDestinationView.h"
#include "ui/browsers/items/QMPopUpButtonWithVariables.h"
#include "ui/controls/QMCheckBoxButton.h"
#include "ui/controls/QMPopUpButton.h"
#include "ui/controls/QMSelectingArrayController.h"

// An empty type counts as "real", which valueKindOfType maps to 2.
QMConnectionDestination::QMConnectionDestination(QMConnectionDestinationOwner *owner, const QString &attribute,
                                                 const QString &type, const QString &virtualAttributeSuffix)
    : m_owner(owner), m_attribute(attribute), m_type(type.isEmpty() ? QStringLiteral("real") : type),
      m_virtualAttributeSuffix(virtualAttributeSuffix)
{
}

QMConnectionDestination::~QMConnectionDestination() = default;

// Ignores case and gives 0 for an unknown name. The numbers are the ones
// QMArgumentView::titleOfType names, so the two tables must change together.
int QMConnectionDestination::valueKindOfType(const QString &type)
{
    static const QHash<QString, int> kinds = {
        {QStringLiteral("number"), 2}, {QStringLiteral("real"), 2},   {QStringLiteral("string"), 3},
        {QStringLiteral("bool"), 4},   {QStringLiteral("boolean"), 4}, {QStringLiteral("color"), 5},
        {QStringLiteral("gradient"), 6}, {QStringLiteral("shadow"), 7}, {QStringLiteral("image"), 8},
        {QStringLiteral("point"), 9},  {QStringLiteral("rect"), 10},  {QStringLiteral("rectangle"), 10},
        {QStringLiteral("size"), 11}};
    return kinds.value(type.toLower(), 0);
}

// With the virtual name "p" and the suffix "x" the path is "p__x"; without a suffix it is "p", and
// without a virtual name the attribute itself. The result does not build on m_attribute when there
// is a virtual name, so asking again after load has replaced the attribute adds no second suffix.
QString QMConnectionDestination::attributeValueKeyPath() const
{
    const QString virtualName = m_owner ? m_owner->virtualAttributeName() : QString();
    if (virtualName.isEmpty())
        return m_attribute;
    return m_virtualAttributeSuffix.isEmpty() ? virtualName
                                              : QStringLiteral("%1__%2").arg(virtualName, m_virtualAttributeSuffix);
}

// Takes over the destination: if there is no control, or the control has no parent, it is
// destroyed on return and the result is null. The order matters: the view must be set before
// didLoad, which stacks the button beneath it, and the attribute must be final before any key is
// derived from it.
QMConnectionDestinationView *QMConnectionDestination::load(std::unique_ptr<QMConnectionDestination> destination)
{
    QMConnectionDestination *d = destination.get();
    QWidget *control = d->anyControl();
    if (!control || !control->parentWidget())
        return nullptr;
    QMConnectionDestinationOwner *owner = d->m_owner;
    // The view reaches 5 points beyond the control on each side, so a frame of 100 by 20 gives a
    // view of 110 by 30.
    auto *view = new QMConnectionDestinationView(d->frame().adjusted(-5, -5, 5, 5),
                                                 owner ? owner->connectionDocument() : nullptr, control->parentWidget());
    view->raise();
    d->m_view = view;
    view->setConnectionDestination(std::move(destination));
    // Without an owner there is nothing to bind to: the view goes back without a call to didLoad
    // or show.
    if (!owner)
        return view;
    // In a parameter section the attribute is the parameter's key.
    d->m_attribute = d->attributeValueKeyPath();
    QMBinding::Options options;
    // A selection whose members differ counts as using a variable, while an empty, null or not
    // applicable one does not.
    options.multipleValuesPlaceholder = true;
    options.noSelectionPlaceholder = false;
    options.nullPlaceholder = false;
    options.notApplicablePlaceholder = false;
    // The flag may arrive before didLoad has made the button. The controls subclass then only
    // passes it to its base, and didLoad applies it at its end.
    owner->bindConnectionKey(view, d->m_attribute + QStringLiteral("__USESVAR"),
                             [d](const qm::Value &value) { d->setUsesVar(value.toBool()); }, options);
    d->didLoad();
    view->show();
    return view;
}

// Selected objects that are not graphics are left out, so the result can be shorter than the
// selection; preferredTypeFromTypes compares the two sizes to notice that.
std::vector<std::shared_ptr<QMGraphic>> QMConnectionDestination::targetGraphics() const
{
    std::vector<std::shared_ptr<QMGraphic>> graphics;
    QMSelectingArrayController *items = m_owner ? m_owner->connectionTargets() : nullptr;
    if (!items)
        return graphics;
    for (const auto &object : items->selectedObjects())
        if (auto graphic = std::dynamic_pointer_cast<QMGraphic>(object))
            graphics.push_back(std::move(graphic));
    return graphics;
}

// The order of the given types is the order of preference: for {5, 8}, if one graphic refuses 5
// and all accept 8, the result is 8. 0 means that no type fits. With nothing selected every type
// passes the test, so the first one is returned.
int QMConnectionDestination::preferredTypeFromTypes(const std::vector<int> &types) const
{
    QMSelectingArrayController *items = m_owner ? m_owner->connectionTargets() : nullptr;
    const auto targets = targetGraphics();
    // Inspected objects that are no graphics take nothing.
    if (items && targets.size() != items->selectedObjects().size())
        return 0;
    for (const int type : types) {
        if (std::all_of(targets.begin(), targets.end(),
                        [&](const auto &graphic) { return graphic->canUseType(type, m_attribute); }))
            return type;
    }
    return 0;
}

void QMConnectionDestination::useLibraryItem(std::shared_ptr<QMLibraryItem> item, int type)
{
    QMDocument *document = m_owner ? m_owner->connectionDocument() : nullptr;
    const auto targets = targetGraphics();
    // A new item takes the first target's value: with no target there is nothing to bind.
    if (!document || targets.empty())
        return;
    // Both a missing item and a null item ask for a new one. It takes the value of the first
    // target, but all targets are then bound to it, also those whose value differed.
    const bool created = !item || item->isNull();
    // Opened only after the early return above, so each beginChanges meets its endChanges, even
    // when no item could be made.
    document->beginChanges();
    if (created) {
        const qm::Value value = targets.front()->valueForAttribute(m_attribute);
        item = QMNewLibraryItem::forAttribute(*document->library(), type, value, m_attribute);
    }
    if (item)
        for (const auto &graphic : targets)
            graphic->useLibraryItem(item, m_attribute);
    document->endChanges();
    // Posted after endChanges, so observers find the item already in use by the targets. An
    // existing item that is merely applied posts nothing.
    if (created && item)
        qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMEditLibraryItemNotification), document,
                                                     {{QStringLiteral("item"), qm::Value(item)}});
}

// Targets are released even if the owner has no document; only the grouping of the changes is
// dropped then.
void QMConnectionDestination::stopUsingVariable()
{
    QMDocument *document = m_owner ? m_owner->connectionDocument() : nullptr;
    if (document)
        document->beginChanges();
    for (const auto &graphic : targetGraphics())
        graphic->stopUsingVariableForAttribute(m_attribute);
    if (document)
        document->endChanges();
}

// ---- Plain controls ----

QMConnectionDestinationControls::QMConnectionDestinationControls(QMConnectionDestinationOwner *owner,
                                                                 const QString &attribute, const QString &type,
                                                                 QWidget *textField, QWidget *control)
    : QMConnectionDestination(owner, attribute, type), m_textField(textField), m_control(control)
{
}

// The text field wins over the control. A check box loses 2 points at each side. A pop-up button
// loses 2 at the top and keeps its lower edge: y 20 with height 22 becomes y 22 with height 20.
QRect QMConnectionDestinationControls::frame() const
{
    if (m_textField)
        return m_textField->geometry();
    if (!m_control)
        return {};
    if (dynamic_cast<QMCheckBoxButton *>(m_control.data()))
        return m_control->geometry().adjusted(2, 0, -2, 0);
    if (dynamic_cast<QMPopUpButton *>(m_control.data()))
        return m_control->geometry().adjusted(0, 1, 0, -1).translated(0, 1);
    return m_control->geometry();
}

QWidget *QMConnectionDestinationControls::anyControl() const
{
    return m_textField ? m_textField.data() : m_control.data();
}

// A QMPopUpButtonWithVariables gets no connection button and is neither hidden nor shown by
// setUsesVar. With only a text field the cast gives null, so the button is used.
bool QMConnectionDestinationControls::shouldUseConnectionButton() const
{
    return !dynamic_cast<const QMPopUpButtonWithVariables *>(m_control.data());
}

void QMConnectionDestinationControls::didLoad()
{
    if (!shouldUseConnectionButton())
        return;
    QWidget *parent = anyControl()->parentWidget();
    // The button shares the parent of the control, so frame() applies unchanged, and it is a
    // sibling of the destination view, which stackUnder requires.
    auto *button = new QMConnectionButton(parent);
    button->setObjectName(attribute() + QStringLiteral("ConnectionButton"));
    button->setProperty("qmGeometryName", button->objectName());
    button->setGeometry(frame());
    button->setConnectionDestination(this);
    button->hide();
    // Below every destination view, which lie on top.
    button->stackUnder(connectionDestinationView());
    button->setAction([this](QMConnectionButton *sender) { clickOnConnectionButton(sender); });
    m_button = button;
    QMBinding::Options empty;
    empty.multipleValuesPlaceholder = QString();
    empty.noSelectionPlaceholder = QString();
    empty.nullPlaceholder = QString();
    empty.notApplicablePlaceholder = QString();
    // The bindings call back whenever the values change; the guard turns a call after the button's
    // deletion into nothing.
    QPointer<QMConnectionButton> guard(button);
    owner()->bindConnectionKey(button, attribute(), [guard](const qm::Value &value) {
        if (guard)
            guard->setValue(value);
    }, empty);
    QMBinding::Options limited;
    // As with the variable flag, differing values count as limited.
    limited.multipleValuesPlaceholder = true;
    limited.noSelectionPlaceholder = false;
    limited.nullPlaceholder = false;
    limited.notApplicablePlaceholder = false;
    owner()->bindConnectionKey(button, attribute() + QStringLiteral("__ISBEINGLIMITED"), [guard](const qm::Value &value) {
        if (guard)
            guard->setIsBeingLimited(value.toBool());
    }, limited);
    // Applies the flag that may have come in before m_button was set, when setUsesVar had to
    // return early.
    setUsesVar(usesVar());
}

// Either the button or the plain controls are visible, never both. The base class is told first,
// even when there is no button yet, so that didLoad can read the flag back.
void QMConnectionDestinationControls::setUsesVar(bool usesVar)
{
    QMConnectionDestination::setUsesVar(usesVar);
    if (!shouldUseConnectionButton() || !m_button)
        return;
    if (m_textField)
        m_textField->setVisible(!usesVar);
    if (m_control)
        m_control->setVisible(!usesVar);
    m_button->setVisible(usesVar);
    // A button swapped out or in during a press would otherwise come back highlighted.
    m_button->setIsHighlighted(false);
}

// After load both names agree as long as the owner's virtual attribute name stays the same, since
// load stored the key path as the attribute.
void QMConnectionDestinationControls::clickOnConnectionButton(QMConnectionButton *sender)
{
    if (owner())
        owner()->editConnectionOfAttribute(attribute(), attributeValueKeyPath(), type(), sender);
}
