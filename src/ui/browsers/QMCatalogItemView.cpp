/*
 * Turns the Qt events of one tile's widget into calls on its catalog item, and paints whatever
 * that item draws. The item pointer is borrowed and becomes null through detachItem(), so code
 * that reaches the item tests it first. The mouse position is stored before the item is called,
 * because an item may read it back through mousePosition() while handling the event. A press on a
 * draggable item arms a drag, the first move with the left button down starts it, and
 * dragEndedAt() closes the gesture.
 */
#include "ui/browsers/QMCatalogItemView.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include "document/QMCanvas.h"
#include "library/QMLibraryItem.h"
#include "platform/DrawingContext.h"
#include "ui/browsers/QMCatalogItem.h"
#include "ui/browsers/QMCatalogView.h"
#include "ui/controls/QMControlDrawing.h"

QMCatalogItemView::QMCatalogItemView(QMCatalogItem *item) : m_item(item)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::ClickFocus);
}

QMCatalogItemView::~QMCatalogItemView() = default;

void QMCatalogItemView::setAlpha(double alpha)
{
    // The grid sets the alpha at every layout, so an unchanged value must not cost a repaint.
    if (m_alpha == alpha)
        return;
    m_alpha = alpha;
    update();
}

void QMCatalogItemView::paintEvent(QPaintEvent *event)
{
    if (!m_item)
        return;
    // The item is rendered to a picture of its own first, so the alpha fades the finished tile as
    // a whole instead of each overlapping shape.
    const QImage picture = QMControlDrawing::render(qm::Size(width(), height()), devicePixelRatioF(), true,
                                                    [this](qm::DrawingContext &c, const qm::Rect &) { m_item->draw(c); });
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.setOpacity(m_alpha);
    painter.drawImage(QPoint(0, 0), picture);
}

QImage QMCatalogItemView::makeImageSnapshot()
{
    if (!m_item)
        return {};
    return QMControlDrawing::render(qm::Size(width(), height()), devicePixelRatioF(), true,
                                    [this](qm::DrawingContext &c, const qm::Rect &) { m_item->draw(c); });
}

void QMCatalogItemView::mousePressEvent(QMouseEvent *event)
{
    if (!m_item || event->button() != Qt::LeftButton)
        return;
    m_mousePosition = event->position().toPoint();
    m_item->mouseDown(1);
    update();
    // The item is tested again because its own mouseDown() may have led to detachItem().
    m_dragArmed = m_item && m_item->isDraggable();
}

void QMCatalogItemView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_item && event->button() == Qt::LeftButton) {
        m_mousePosition = event->position().toPoint();
        m_item->mouseDown(2);
    }
}

void QMCatalogItemView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragArmed && (event->buttons() & Qt::LeftButton)) {
        // Disarmed before the drag starts: startDrag() returns only when the drag is over, and a
        // further move must not start a second one.
        m_dragArmed = false;
        startDrag();
        return;
    }
    m_mousePosition = event->position().toPoint();
    if (m_item && (event->buttons() & Qt::LeftButton))
        m_item->mouseDragged();
    if (m_item && m_item->wantsMouseMovedEvents())
        m_item->mouseMoved(rect().contains(m_mousePosition));
}

void QMCatalogItemView::mouseReleaseEvent(QMouseEvent *event)
{
    m_mousePosition = event->position().toPoint();
    // A draggable item's press was its own gesture: it receives no release.
    if (m_dragArmed) {
        m_dragArmed = false;
        update();
        return;
    }
    if (m_item)
        m_item->mouseUp();
}

void QMCatalogItemView::enterEvent(QEnterEvent *event)
{
    m_mousePosition = event->position().toPoint();
    if (m_item && m_item->hoverCursor())
        setCursor(*m_item->hoverCursor());
    if (m_item && m_item->wantsMouseMovedEvents())
        m_item->mouseMoved(true);
}

void QMCatalogItemView::leaveEvent(QEvent *)
{
    if (m_item && m_item->wantsMouseMovedEvents())
        m_item->mouseExited();
}

void QMCatalogItemView::keyPressEvent(QKeyEvent *event)
{
    // The grid handles Delete while an item has the focus.
    if (auto *catalog = qobject_cast<QMCatalogView *>(parentWidget())) {
        QApplication::sendEvent(catalog, event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void QMCatalogItemView::startDrag()
{
    if (!m_item)
        return;
    // exec() runs an event loop in which the grid may let go of the item; this reference keeps it
    // alive until dragEndedAt() has finished with it.
    const auto keep = m_item->shared_from_this();
    auto *data = new QMimeData();
    QString identifier;
    if (m_item->object().libraryItem)
        identifier = m_item->object().libraryItem->identifier();
    data->setText(identifier);
    // The picture without the selection ring.
    const bool selected = m_item->isSelected();
    // The ring is switched off only while the snapshot is taken, then the former state returns.
    m_item->setIsSelected(false);
    const QImage snapshot = makeImageSnapshot();
    m_item->setIsSelected(selected);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(snapshot));
    drag->setHotSpot(mapFromGlobal(QCursor::pos()));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    dragEndedAt(QCursor::pos());
}

void QMCatalogItemView::dragEndedAt(QPoint globalPosition)
{
    setAlpha(1.0);
    update();
    if (!m_item)
        return;
    // The drag swallowed the button's release, so the item gets its mouseUp() here, before it may
    // be removed.
    m_item->mouseUp();
    QMCatalogView *catalog = m_item->catalog();
    if (!catalog)
        return;
    // Released outside the grid: the item leaves.
    if (!catalog->rect().contains(catalog->mapFromGlobal(globalPosition)))
        m_item->remove();
}
