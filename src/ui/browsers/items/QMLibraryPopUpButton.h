#pragma once

#include <QPointer>

#include "library/QMLibraryItem.h"
#include "platform/NotificationCenter.h"
#include "ui/browsers/items/QMColorPalette.h"
#include "ui/controls/QMLibraryMenus.h"
#include "ui/controls/QMPopUpButton.h"
#include "ui/browsers/items/QMPopUpButtonWithVariables.h"

class QMBinding;
class QMDocumentChanges;
class QMLibrary;
class QMLibraryItemEditorProtocol;
class QMObjectController;

// Chooses the library item an attribute of the inspected objects uses. The closed button
// holds one item for the chosen item; the full library menu is built each time it opens.
// Choosing the chosen item again opens its editor; the add-new entries create an item, use
// it and open its editor. The model is written only by a user's choice, never by a refresh.
class QMLibraryPopUpButton : public QMPopUpButton,
                             public QMLibraryMenuTarget,
                             public QMColorPaletteDelegate,
                             public QMPopUpButtonWithVariables {
public:
    explicit QMLibraryPopUpButton(QWidget *parent = nullptr);
    ~QMLibraryPopUpButton() override;

    // The include flags and the null item's title; title and excluded item are the button's.
    QMLibraryMenus::Contents &contents() { return m_contents; }

    QMLibrary *library() const { return m_library; }
    // Also follows the changes of the library's document.
    void setLibrary(QMLibrary *library);
    QMLibraryItemEditorProtocol *itemEditor() const { return m_itemEditor; }
    void setItemEditor(QMLibraryItemEditorProtocol *editor) { m_itemEditor = editor; }

    // Binds the chosen item to the key path of the controller; the binding belongs to owner
    // (the button when none), so a section drops it with its other bindings.
    void setTarget(QMObjectController *controller, const QString &keyPath, QObject *owner = nullptr);
    void setExcludedItemTarget(QMObjectController *controller, const QString &keyPath, QObject *owner = nullptr);

    const QMLibraryItemPtr &selectedLibraryItem() const { return m_selectedLibraryItem; }
    void setSelectedLibraryItem(QMLibraryItemPtr item);
    const QMLibraryItemPtr &excludedLibraryItem() const { return m_excludedLibraryItem; }
    void setExcludedLibraryItem(QMLibraryItemPtr item);

    void updateApparentSelection();
    void updateMenu();
    void updateSelection();
    void documentDidChange(const QMDocumentChanges &changes);

    void menuDidChangeSelection(QAction *item) override;
    void addNewColor(QAction *) override;
    void addNewGradient(QAction *) override;
    void addNewShadow(QAction *) override;
    void addNewImage(QAction *) override;

    void userAdjustedColorSelectionInPalette(QMColorPalette *) override {}
    void userFinalizedColorSelectionInPalette(QMColorPalette *palette) override;
    void adjustTargetUsingSelectionInPalette(QMColorPalette *palette);

    QPoint menuItemPosition() const override { return {6, 1}; }
    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    qm::Rect titleRect(const qm::Rect &frame) const override;

private:
    void setMenuOfItems(QMenu *menu);
    void addColorPaletteToMenu(QMenu *menu);
    void writeTarget(const QMLibraryItemPtr &item);
    qm::Value targetValue() const;
    // Uses the new item and opens its editor.
    void useAddedItem(const QMLibraryItemPtr &item);

    QMLibraryMenus::Contents m_contents;
    QMLibrary *m_library = nullptr;
    QMLibraryItemEditorProtocol *m_itemEditor = nullptr;
    QMLibraryItemPtr m_selectedLibraryItem;
    QMLibraryItemPtr m_excludedLibraryItem;
    QPointer<QMBinding> m_target;
    QPointer<QMBinding> m_excludedTarget;
    qm::NotificationCenter::ScopedObserver m_documentObserver;
};

// Opens the editor of an item for a control, by the item's exact class; system colours, the
// null item and other classes open nothing. True when an editor was asked.
bool QMEditLibraryItem(QMLibraryItemEditorProtocol *editor, const QMLibraryItemPtr &item, QWidget *view);
// Adds the shadow the pickers make: "Shadow" of that colour, offset (3, -3), blur 5, opaque.
QMLibraryItemPtr QMAddDefaultShadow(QMLibrary &library, const QMLibraryItemPtr &color);
