/*
 * Joins an editor widget to the popover that shows it and decides when that popover may close. The
 * constructor installs the editor as content and hands the popover callbacks, which lead to
 * methods a subclass can override. The answer to a close request rests on shared state: the field
 * in m_editingField, the colour picker's popover and the focus of the library list. Colour edits
 * go through PickedColor, which lets the delegate act and then reads the colour again.
 */
#include "ui/inspectors/QMLibraryItemEditor.h"

#include <QFocusEvent>
#include <QLineEdit>

#include "platform/NotificationCenter.h"
#include "ui/QMPopoverStatusUpdateProtocol.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMColorButton.h"
#include "ui/inspectors/QMColorPickerController.h"
#include "ui/controls/QMInterfacePalette.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMPopover.h"

// The picker's target: a controller holding the colour it edits, brought up to date after the
// editor's delegate has had its say.
struct QMLibraryItemEditor::PickedColor : public QMColorPickerDelegate {
    QMObjectController target;
    QMColorPickerDelegate *delegate = nullptr;
    std::function<QMLibraryItemPtr()> color;

    // A missing function, a null pointer and an item that reports isNull all empty the selection,
    // so the picker is left without a colour to edit.
    void refresh()
    {
        const QMLibraryItemPtr item = color ? color() : nullptr;
        if (item && !item->isNull())
            target.setSelectedObjects({item});
        else
            target.setSelectedObjects({});
    }
    void willChangeColor(QMColorPickerController *picker) override
    {
        // The delegate may put another colour in place of the current one, so refreshing before
        // this call could leave the picker editing the old one.
        if (delegate)
            delegate->willChangeColor(picker);
        refresh();
    }
};

QMLibraryItemEditor::QMLibraryItemEditor(QMObjectController *itemController, QMDocument *document,
                                         QWidget *popoverParent)
    : m_itemController(itemController), m_document(document), m_popover(new QMPopover(popoverParent))
{
    m_popover->setContentWidget(this);
    m_popover->setAppearance(QMInterfacePalette::popoverAppearance());
    m_popover->popoverShouldClose = [this] { return popoverShouldClose(); };
    m_popover->popoverWillShow = [this] { popoverWillShow(); };
    m_popover->popoverWillClose = [this] { popoverWillClose(); };
    // Posted by the application's event monitor for every Escape key press, whoever has the focus.
    m_escapeObserver = qm::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("QMEscapeObservingContext"), nullptr, [this](const qm::Notification &) { didPressEscape(); });
    m_popover->turnOffTransparency();
}

QMLibraryItemEditor::~QMLibraryItemEditor()
{
    // The observer's function holds a bare pointer to this editor, so an Escape after the editor's
    // end would call into a destroyed object.
    qm::NotificationCenter::defaultCenter().removeObserver(m_escapeObserver);
    // The editor goes with its popover, which is half torn down by now and no longer calls back.
    if (QMColorPickerController *picker = popoverColorPicker()) {
        // The picker can outlive the editor, while its delegate and its target both lie in
        // m_pickedColor, which is destroyed right after this body. Both links must be cut first.
        picker->setDelegate(nullptr);
        picker->setColorTarget(nullptr, QString(), QString());
        // A picker never shown has no popover to end it.
        if (!picker->popover())
            delete picker;
    }
}

// Meant for one picker per editor: m_popoverPicker and m_pickedColor hold a single one, and a
// second call would destroy the target an earlier picker still uses. The delegate is kept as a
// plain pointer, so it must stay alive as long as the picker can report to it.
QMColorPickerController *QMLibraryItemEditor::makeColorPickerPopover(QMColorButton *button,
                                                                     QMColorPickerDelegate *delegate,
                                                                     std::function<QMLibraryItemPtr()> pickedColor)
{
    auto *picker = new QMColorPickerController();
    m_popoverPicker = picker;
    m_pickedColor = std::make_unique<PickedColor>();
    m_pickedColor->delegate = delegate;
    m_pickedColor->color = std::move(pickedColor);
    m_pickedColor->refresh();
    picker->setDocument(m_document);
    picker->setDelegate(m_pickedColor.get());
    const QString path = QMObjectController::selectionPrefix() + QStringLiteral("basicNSColor");
    picker->setColorTarget(&m_pickedColor->target, path, path);
    QPointer<QMColorPickerController> live(picker);
    QObject::connect(button, &QMColorButton::clicked, button, [live, button] {
        // A click while the picker is already shown does nothing, so togglePopover serves only to
        // open it here.
        if (live && !(live->popover() && live->popover()->isShown()))
            live->togglePopover(button);
    });
    return picker;
}

void QMLibraryItemEditor::pickedColorDidChange()
{
    if (m_pickedColor)
        m_pickedColor->refresh();
}

QMColorPickerController *QMLibraryItemEditor::popoverColorPicker() const
{
    // The cast holds because makeColorPickerPopover alone sets this pointer, and it turns null
    // once the picker is deleted.
    return static_cast<QMColorPickerController *>(m_popoverPicker.data());
}

bool QMLibraryItemEditor::isPickerPopoverShown() const
{
    const QMColorPickerController *picker = popoverColorPicker();
    return picker && picker->popover() && picker->popover()->isShown();
}

std::shared_ptr<qm::KVObject> QMLibraryItemEditor::editedItem() const
{
    if (!m_itemController || m_itemController->selectedObjects().empty())
        return nullptr;
    return m_itemController->selectedObjects().front();
}

void QMLibraryItemEditor::closeEditor()
{
    m_popover->closeDirectly();
}

// The notification leads here even while a field is being edited, and popoverShouldClose is not
// asked, so Escape closes where an outside click would be refused.
void QMLibraryItemEditor::didPressEscape()
{
    closeEditor();
}

bool QMLibraryItemEditor::popoverShouldClose() const
{
    if (isPickerPopoverShown() || m_editingField)
        return false;
    // Qt keeps a focus widget for each window, even an inactive one, so the list still counts
    // while the popover's window is the active one. The list itself must have the focus, not a
    // child of it.
    if (m_tableView && m_tableView->window() && m_tableView->window()->focusWidget() == m_tableView)
        return false;
    return true;
}

void QMLibraryItemEditor::popoverWillClose()
{
    // The picker has a popover of its own that would otherwise stay open without its editor; it
    // closes before the status delegate is told.
    if (isPickerPopoverShown())
        popoverColorPicker()->popover()->closeDirectly();
    if (m_statusDelegate)
        m_statusDelegate->editingWasStopped();
}

QLineEdit *QMLibraryItemEditor::makeNameField(const QRect &geometry)
{
    auto *field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("name"));
    field->setGeometry(geometry);
    const QString path = QMObjectController::selectionPrefix() + QStringLiteral("name");
    if (m_itemController)
        new QMBinding(field, m_itemController, path, [field](const qm::Value &value) {
            // A value that is not a string, such as null, shows as an empty field.
            field->setText(value.type() == qm::Value::Type::String ? value.toString() : QString());
            field->setModified(false);
        });
    QObject::connect(field, &QLineEdit::editingFinished, field, [this, field, path] {
        // Only text the user changed is written. An emptied field writes nothing, so the item
        // keeps its name, and the editedItem check also covers a missing controller.
        if (field->isModified() && !field->text().isEmpty() && editedItem())
            m_itemController->setValueForBindingPath(qm::Value(field->text()), path);
        // Qt sends editingFinished on Return and again when the field loses focus; clearing the
        // flag stops the second from writing the same name again.
        field->setModified(false);
    });
    trackEditing(field);
    return field;
}

void QMLibraryItemEditor::trackEditing(QLineEdit *field)
{
    field->installEventFilter(this);
    // Qt sends textEdited for the user's typing but not for setText, so a field that merely
    // follows its item does not hold the popover open.
    QObject::connect(field, &QLineEdit::textEdited, field, [this, field] { m_editingField = field; });
    // Return leaves the focus in the field, so no FocusOut would clear the mark. The next key
    // typed sets it again.
    QObject::connect(field, &QLineEdit::returnPressed, field, [this, field] {
        if (m_editingField == field)
            m_editingField = nullptr;
    });
}

bool QMLibraryItemEditor::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // A window losing or gaining activation (the click outside itself) changes nothing.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Qt gives OtherFocusReason to a plain setFocus call, so a field focused by code does
            // not count as edited until a key is typed. Losing the focus for that reason does end
            // the editing.
            if (event->type() == QEvent::FocusIn && reason != Qt::OtherFocusReason)
                m_editingField = field;
            else if (event->type() == QEvent::FocusOut && m_editingField == field)
                m_editingField = nullptr;
        }
    }
    // The event is passed on, so the field still handles its own change of focus.
    return QWidget::eventFilter(watched, event);
}
