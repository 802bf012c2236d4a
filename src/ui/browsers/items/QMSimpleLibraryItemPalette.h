#pragma once

#include <vector>

#include "library/QMLibraryItem.h"
#include "ui/controls/QMControlView.h"

class QAction;
class QMLibraryMenuTarget;
using QMLibraryItemList = std::vector<QMLibraryItemPtr>;

// A grid of library-item swatches inside a menu item: the swatch under the mouse is the
// represented object, and a release over one hands it to the target as a choice. A null
// entry in the items leaves an empty cell that takes no clicks.
class QMSimpleLibraryItemPalette : public QMControlView {
public:
    explicit QMSimpleLibraryItemPalette(QWidget *parent = nullptr);

    unsigned columns() const { return m_columns; }
    void setColumns(unsigned columns);
    const QMLibraryItemList &items() const { return m_items; }
    void setItems(QMLibraryItemList items);
    QMLibraryMenuTarget *target() const { return m_target; }
    void setTarget(QMLibraryMenuTarget *target) { m_target = target; }

    // The item under the mouse, or the null item over no swatch (none without a library).
    const QMLibraryItemPtr &representedObject() const { return m_represented; }
    // The cell of an index in view coordinates (y up); placeholders count.
    qm::Rect rectForItemIndex(std::size_t index) const;
    void updateRepresentedObject(QPointF mouse);

    // What the target receives: an item whose represented object is the chosen swatch.
    static bool isPaletteSender(const QAction *item);
    // Closes the menu a palette's choice came from, with the menus it opened from.
    static void closeMenuOfSender(const QAction *item);
    // Makes the library menus put a one-row palette of the system colours into their
    // "Color Palette" item.
    static void installInLibraryMenus();

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointF viewPoint(QPointF widgetPoint) const;

    unsigned m_columns = 12;
    QMLibraryItemList m_items;
    QMLibraryItemPtr m_represented;
    QMLibraryMenuTarget *m_target = nullptr;
    QAction *m_sender;
    bool m_pressed = false;
};
