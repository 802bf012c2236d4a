/*
 * Shows the connection circle and turns mouse events on it into a drag. A press creates the drag,
 * moves feed it, and a release takes it out of m_drag and completes it. As overlay host the view
 * also supplies the overlay's area and picture, both worked out from the running drag's pointer.
 * Without a document whose canvas is showing, it neither draws nor starts a drag.
 */
#include "ui/browsers/items/QMConnectionSourceView.h"

#include <QMouseEvent>
#include <QPainter>

#include "document/QMDocument.h"
#include "library/QMVariable.h"
#include "platform/DrawingContext.h"
#include "platform/NotificationCenter.h"
#include "ui/browsers/items/QMConnectionSource.h"
#include "ui/controls/QMControlDrawing.h"

// A nested class cannot be forward-declared outside its enclosing class; this one at namespace
// scope can, and it inherits the constructors unchanged.
class QMConnectionSourceDrag : public QMConnectionSource::Drag {
public:
    using QMConnectionSource::Drag::Drag;
};

QMConnectionSourceView::QMConnectionSourceView(QWidget *parent) : QMControlView(parent)
{
    // Moves then arrive with no button held, which lets mouseMoveEvent repaint the hover state.
    setMouseTracking(true);
}

QMConnectionSourceView::~QMConnectionSourceView() = default;

void QMConnectionSourceView::setIsConnected(bool connected)
{
    m_isConnected = connected;
    update();
}

void QMConnectionSourceView::setIsSelected(bool selected)
{
    m_isSelected = selected;
    update();
}

bool QMConnectionSourceView::isAvailable() const
{
    return m_document && m_document->showCanvas();
}

bool QMConnectionSourceView::isDragging() const
{
    return m_drag && !m_drag->isFinished();
}

void QMConnectionSourceView::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    if (!isAvailable())
        return;
    // While dragging, the circle stays highlighted though the pointer has left it.
    const bool hovered = isDragging() || bounds().contains(QMControlDrawing::pointerInView(this, true));
    QMConnectionSource::drawConnectionSourceInRect(context, bounds(), m_isConnected, hovered, m_isSelected);
}

QRectF QMConnectionSourceView::overlayWindowRect()
{
    // m_drag is still unset while the Drag constructor makes the overlay, and already moved out
    // during the release, so a call at either time gets an empty rectangle.
    if (!m_drag)
        return {};
    const qm::Rect r = QMConnectionSource::overlayWindowRectForView(this, bounds(), m_drag->globalPointer());
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

void QMConnectionSourceView::drawOverlayWindow(QPainter &painter)
{
    if (!m_drag)
        return;
    const QRectF area = overlayWindowRect();
    const QPointF pointer = m_drag->globalPointer();
    const std::vector<int> types = m_drag->types();
    const double scale = devicePixelRatioF();
    const QImage picture = QMControlDrawing::render({area.width(), area.height()}, scale, true,
                                                    [&](qm::DrawingContext &context, const qm::Rect &) {
        // Shifts host coordinates into the picture: with the area starting at (-20, -20), a circle
        // centre at (8, 8) lands at (28, 28).
        context.translateCTM(-area.x(), -area.y());
        QMConnectionSource::drawConnectionOverlayWindowForView(context, this, bounds(), types, pointer);
    });
    painter.drawImage(area, picture);
}

void QMConnectionSourceView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isAvailable() || isDragging())
        return;
    // Without a variable the drag carries a null item and these types, and an inspector
    // destination that accepts the drop creates a new item. With a variable, its own type replaces
    // them.
    std::vector<int> types = m_promisedTypes;
    if (m_variable) {
        // The sidebar selects the variable, without its editor.
        qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMSelectLibraryItemNotification), m_document,
                                                     {{QStringLiteral("item"), qm::Value(m_variable)},
                                                      {QStringLiteral("edit"), false}});
        types = {m_variable->type()};
    }
    m_drag = std::make_unique<QMConnectionSourceDrag>(this, this, m_variable, types, m_document->library(),
                                                      event->globalPosition());
    update();
}

void QMConnectionSourceView::mouseMoveEvent(QMouseEvent *event)
{
    if (isDragging())
        m_drag->mouseDragged(event->globalPosition());
    else
        update();
}

void QMConnectionSourceView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isDragging() || event->button() != Qt::LeftButton)
        return;
    // The drop may change what this view shows; the drag ends before it is let go.
    auto drag = std::move(m_drag);
    // m_drag is already empty here, so isDragging() is false for any code the drop calls, and the
    // drag object lives until this method returns.
    drag->mouseUp(event->globalPosition());
    update();
}

void QMConnectionSourceView::enterEvent(QEnterEvent *)
{
    update();
}

void QMConnectionSourceView::leaveEvent(QEvent *)
{
    update();
}
