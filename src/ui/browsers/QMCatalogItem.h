#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QString>
#include <Qt>

#include "platform/Color.h"
#include "platform/Rect.h"

class QMCatalogItemView;
class QMCatalogView;
class QMDesk;
class QMCanvas;
class QMLibraryItem;

namespace qm {
class DrawingContext;
}

// One tile of the Stylebook grid: the model object it stands for, a title and a content size,
// the view that shows it, and its answers to the grid (size, selectable, draggable, cursor).
// Drawing happens in the view's flipped coordinates (origin top left).
class QMCatalogItem : public std::enable_shared_from_this<QMCatalogItem> {
public:
    // What the item stands for: a library item, a canvas, a control's desk, or for an add item
    // the kind it adds.
    struct Object {
        std::shared_ptr<QMLibraryItem> libraryItem;
        std::shared_ptr<QMCanvas> canvas;
        QString kind; // add items: "QMColor", "QMGradient", "QMShadow", "QMImage", "QMCanvas"
        std::shared_ptr<QMDesk> desk;
        bool isNone() const { return !libraryItem && !canvas && kind.isEmpty() && !desk; }
    };

    QMCatalogItem(Object object, const QString &title, qm::Size contentSize);
    virtual ~QMCatalogItem();

    const Object &object() const { return m_object; }
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    QMCatalogItemView *view() const;
    QMCatalogView *catalog() const;
    void setCatalog(QMCatalogView *catalog);

    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);
    bool isPressed() const { return m_isPressed; }
    bool isHovered() const { return m_isHovered; }
    bool isTemporary() const { return m_isTemporary; }
    void setIsTemporary(bool temporary) { m_isTemporary = temporary; }

    virtual qm::Size contentSize() const { return m_contentSize; }
    virtual void setContentSize(qm::Size size) { m_contentSize = size; }
    // Width min(200, max(30, content width)), height min(200, max(20, content height + 40)).
    virtual qm::Size size() const;
    qm::Rect bounds() const { return {qm::Point(), size()}; }
    // The picture's rectangle: centred across, at the top, made integral.
    qm::Rect contentBounds() const;
    virtual std::optional<Qt::CursorShape> hoverCursor() const { return std::nullopt; }
    virtual bool wantsMouseMovedEvents() const { return false; }
    virtual bool isSelectable() const { return false; }
    virtual bool isDraggable() const { return false; }
    virtual void draw(qm::DrawingContext &context) const;

    virtual void mouseDown(int clickCount);
    virtual void mouseUp();
    virtual void mouseMoved(bool inside);
    // The mouse moved with the button down on an item that is not dragged.
    virtual void mouseDragged() {}
    virtual void mouseExited();
    // Asks the grid to remove the item.
    void remove();

protected:
    void redisplay() const;
    // The title centred in the rectangle in the catalog font (12 points unless given).
    static void drawTitle(qm::DrawingContext &context, const QString &title, const qm::Rect &rect,
                          const qm::Color &color, double size = 12, bool centred = true);

private:
    Object m_object;
    QString m_title;
    qm::Size m_contentSize;
    // Deleted with the item unless the grid holding it went first.
    QPointer<QMCatalogItemView> m_view;
    QPointer<QMCatalogView> m_catalog;
    bool m_isSelected = false, m_isPressed = false, m_isHovered = false, m_isTemporary = false;
};
