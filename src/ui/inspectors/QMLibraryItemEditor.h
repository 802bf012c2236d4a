#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "library/QMLibraryItem.h"
#include "platform/KVObject.h"

class QLineEdit;
class QMColorButton;
class QMColorPickerController;
class QMColorPickerDelegate;
class QMDocument;
class QMObjectController;
class QMPopover;
class QMPopoverStatusUpdateProtocol;

// What the popover editors of library items share: the popover they live in, the controller
// whose selection is the edited item, Escape and outside clicks, and the report that editing
// stopped. The editor is the popover's content and goes with it.
class QMLibraryItemEditor : public QWidget {
public:
    // The popover is made here, a child window of popoverParent.
    QMLibraryItemEditor(QMObjectController *itemController, QMDocument *document, QWidget *popoverParent);
    ~QMLibraryItemEditor() override;

    QMPopover *popover() const { return m_popover; }
    QMObjectController *itemController() const { return m_itemController; }
    QMDocument *document() const { return m_document; }
    // The first edited item, null when none.
    std::shared_ptr<qm::KVObject> editedItem() const;

    // A library list whose focus keeps the popover open (the sidebar's).
    void setTableView(QWidget *table) { m_tableView = table; }
    void setPopoverStatusUpdateDelegate(QMPopoverStatusUpdateProtocol *delegate) { m_statusDelegate = delegate; }

    // Closes the popover at once.
    void closeEditor();
    virtual void didPressEscape();
    // Whether a click outside (or a close the popover asks for) may close it: not while one of
    // its text fields is being edited, nor while the host's library list has the focus.
    virtual bool popoverShouldClose() const;
    bool isEditingText() const { return m_editingField != nullptr; }
    virtual void popoverWillShow() {}
    // Editor-specific clean-up first, then the status delegate hears that editing stopped.
    virtual void popoverWillClose();

protected:
    // The item's name field: it follows the item and writes a changed name when editing ends;
    // Return ends editing as leaving the field does, so the popover no longer holds on to it.
    QLineEdit *makeNameField(const QRect &geometry);
    // A field is being edited from the first key typed or the click or tab into it until
    // Return or the focus moving elsewhere in its window: the popover stays while it is.
    void trackEditing(QLineEdit *field);
    // A colour picker that opens in a popover of its own under the button and edits the library
    // colour pickedColor answers (read again after the delegate's willChangeColor, which may
    // replace it, and on pickedColorDidChange); a click in that popover is no click outside this
    // one, and it closes with it.
    QMColorPickerController *makeColorPickerPopover(QMColorButton *button, QMColorPickerDelegate *delegate,
                                                    std::function<QMLibraryItemPtr()> pickedColor);
    QMColorPickerController *popoverColorPicker() const;
    void pickedColorDidChange();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMObjectController *m_itemController;
    QMDocument *m_document;
    QMPopover *m_popover;
    QPointer<QWidget> m_tableView;
    QMPopoverStatusUpdateProtocol *m_statusDelegate = nullptr;
    std::uint64_t m_escapeObserver = 0;
    // Lives in its own popover once shown, which may go first when the windows tear down.
    QPointer<QObject> m_popoverPicker;
    struct PickedColor;
    std::unique_ptr<PickedColor> m_pickedColor;
    QPointer<QWidget> m_editingField;
    bool isPickerPopoverShown() const;
};
