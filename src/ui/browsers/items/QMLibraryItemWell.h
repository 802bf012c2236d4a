#pragma once

#include <QPointer>

#include "library/QMLibraryItem.h"
#include "platform/NotificationCenter.h"
#include "ui/QMPopoverStatusUpdateProtocol.h"
#include "ui/controls/QMControlView.h"
#include "ui/controls/QMLibraryMenus.h"
#include "ui/browsers/items/QMPopUpButtonWithVariables.h"

class QMBinding;
class QMDocumentChanges;
class QMLibrary;
class QMLibraryItemEditorProtocol;
class QMObjectController;
class QMenu;

// Shows the library item an attribute of the inspected objects uses as a swatch (each
// distinct item in a slot of its own when they differ) and edits it: a click opens its
// editor, a Ctrl-click edits a duplicate, the close box at the left clears the attribute,
// and a click on an empty well offers a menu to choose or add an item. A system colour is
// never edited in place: the click edits a user copy that the attribute then uses.
class QMLibraryItemWell : public QMControlView,
                          public QMLibraryMenuTarget,
                          public QMPopoverStatusUpdateProtocol,
                          public QMPopUpButtonWithVariables {
public:
    explicit QMLibraryItemWell(QWidget *parent = nullptr);
    ~QMLibraryItemWell() override;

    QMLibrary *library() const { return m_library; }
    // Also follows the changes of the library's document (a changed item redraws).
    void setLibrary(QMLibrary *library);
    QMLibraryItemEditorProtocol *itemEditor() const { return m_itemEditor; }
    void setItemEditor(QMLibraryItemEditorProtocol *editor) { m_itemEditor = editor; }
    bool onlySolidColor() const { return m_onlySolidColor; }
    void setOnlySolidColor(bool on) { m_onlySolidColor = on; }
    // The well of a shadow attribute: its menu offers colours and "Add New Shadow...", and a
    // chosen colour becomes a new shadow of that colour.
    bool makesShadows() const { return m_makesShadows; }
    void setMakesShadows(bool on) { m_makesShadows = on; }

    // Binds the item to "<prefix>.selection.<attribute>" of the controller; the binding
    // belongs to owner (the well when none).
    void setTarget(QMObjectController *controller, const QString &keyPath, QObject *owner = nullptr);
    // The item every selected object uses; none when they differ.
    const QMLibraryItemPtr &item() const { return m_item; }
    // Each distinct item the selected objects use, in first-seen order.
    QMLibraryItemList distinctItems() const;
    bool isHighlighted() const { return m_highlighted; }

    // The close box (y up), only while the item is not the null item.
    qm::Rect closeBounds() const { return {2, 4, 16, 16}; }
    qm::Rect contentRect() const;
    // What a finished click at that point (y up) does.
    void clickAtPoint(qm::Point point, Qt::KeyboardModifiers modifiers);
    // The menu of an empty well while it is open.
    QMenu *wellMenu() const { return m_wellMenu; }

    void menuDidChangeSelection(QAction *item) override;
    void addNewColor(QAction *) override;
    void addNewGradient(QAction *) override;
    void addNewShadow(QAction *) override;
    void addNewImage(QAction *) override;
    void editingWasStopped() override;

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    qm::Point viewPoint(QPointF widgetPoint) const;
    void setHighlighted(bool on);
    void write(const QMLibraryItemPtr &item);
    void openMenu();
    void edit(const QMLibraryItemPtr &item);
    void drawPreview(qm::DrawingContext &context, const QMLibraryItemPtr &item, const qm::Rect &rect) const;

    QMLibrary *m_library = nullptr;
    QMLibraryItemEditorProtocol *m_itemEditor = nullptr;
    bool m_onlySolidColor = false;
    bool m_makesShadows = false;
    QMLibraryItemPtr m_item;
    QString m_attributeKey;
    QPointer<QMBinding> m_target;
    bool m_highlighted = false;
    bool m_pressed = false;
    // The editor this well opened closed on a press (the popover closes on a press outside
    // it, before the well sees it): that press's click only closes, it reopens nothing.
    std::optional<quint64> m_editorClosingPress; // its timestamp
    bool m_pressClosedEditor = false;
    std::optional<qm::Point> m_mouse;
    QPointer<QMenu> m_wellMenu;
    qm::NotificationCenter::ScopedObserver m_documentObserver;
};
