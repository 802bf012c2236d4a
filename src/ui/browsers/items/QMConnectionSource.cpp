/*
 * Runs a connection drag from its source circle to a drop. Drag posts Begin when made, Update on
 * each move and a single End, while an overlay window shows the curve. Moving, releasing and
 * drawing each search the window's widget tree again for the destination under the global pointer,
 * so no hover result is stored between them. Since source, destination and overlay host each have
 * their own coordinates, points travel between them as global screen positions.
 */
#include "ui/browsers/items/QMConnectionSource.h"

#include <cmath>

#include <QWidget>

#include "artwork/QMStylebook.h"
#include "canvas/view/QMConnectionDestinationViewProtocol.h"
#include "document/QMDocument.h"
#include "library/QMLibrary.h"
#include "library/QMLibraryItem.h"
#include "platform/DrawingContext.h"
#include "platform/Logger.h"
#include "platform/Value.h"
#include "platform/NotificationCenter.h"
#include "ui/QMOverlayWindow.h"
#include "ui/QMOverlayWindowHostView.h"
#include "ui/browsers/items/QMConnectionDestinationView.h"
#include "ui/controls/QMClosePopovers.h"

using qm::Point;
using qm::Rect;

namespace {

// Packs the types as a list of integers, the form in which destination views read "promisedTypes"
// back.
qm::Value promisedTypesValue(const QMConnectionSource::Types &types)
{
    qm::ValueList list;
    for (const int type : types)
        list.emplace_back(type);
    return qm::Value(std::move(list));
}

// Among siblings a rectangle ranks last, a point or size before it, any other type first.
int connectionRank(int type)
{
    if (type == 10)
        return 3;
    return type == 9 || type == 11 ? 2 : 1;
}

QMConnectionDestinationViewProtocol *destinationOf(QWidget *view)
{
    return dynamic_cast<QMConnectionDestinationViewProtocol *>(view);
}

Point toPoint(QPointF p)
{
    return {p.x(), p.y()};
}

} // namespace

QMDocument *QMConnectionSource::documentOfLibrary(QMLibrary *library)
{
    // The document is reached as the library's observer. No library, or an observer of another
    // class, gives null.
    return library ? dynamic_cast<QMDocument *>(library->observer()) : nullptr;
}

// ---- Finding the destination ----

QWidget *QMConnectionSource::viewUnderMouseInWindow(QWidget *window, QPointF globalPoint, const Types &types)
{
    if (types.empty())
        qm::Logger::assertFailed(QStringLiteral("Nil promised types"));
    if (!window)
        return nullptr;
    return depthFirstViewForView(window, window->mapFromGlobal(globalPoint), types);
}

// Children are searched before the view itself, so a view is considered only when nothing below it
// accepts the types. The point is not tested against a parent's bounds on the way down, only
// against the final candidate's.
QWidget *QMConnectionSource::depthFirstViewForView(QWidget *view, QPointF point, const Types &types)
{
    QWidget *winner = nullptr;
    int winnerRank = 0;
    for (QObject *child : view->children()) {
        auto *subview = qobject_cast<QWidget *>(child);
        // Child windows have positions of their own on the screen, and the overlay lies over the
        // very widgets being searched, so both are passed over.
        if (!subview || subview->isWindow() || dynamic_cast<QMOverlayWindow *>(subview))
            continue;
        // Positions are relative to the parent: point (50, 40) with a child at (30, 10) becomes
        // (20, 30) inside that child.
        const QPointF inSubview = point - QPointF(subview->pos());
        QWidget *candidate = depthFirstViewForView(subview, inSubview, types);
        if (!candidate)
            continue;
        // Asked at its own point: the canvas finds its graphic there.
        const QPointF own = candidate->mapFrom(view, point);
        // A non-null candidate has already passed this cast in the recursive call, which is why
        // the result is used without a check.
        const auto *destination = destinationOf(candidate);
        const int rank = connectionRank(destination->preferredTypeFromTypes(
            types, destination->connectionPointForWidgetPoint(toPoint(own))));
        // The strict comparison keeps the earlier sibling on equal rank: ranks 3, 1, 1 in child
        // order pick the second child.
        if (!winner || rank < winnerRank)
            winner = candidate, winnerRank = rank;
    }
    if (winner)
        return winner;
    const auto *destination = destinationOf(view);
    // isVisibleTo also rules out a view whose own flag is shown but which sits in a hidden
    // ancestor, such as an inactive tab page.
    if (!destination || view->isHidden() || !view->isVisibleTo(view->window()))
        return nullptr;
    // With this margin a 100 by 20 view accepts x from 4 to 96 and y from 4 to 16, so neighbouring
    // destinations do not meet at their edges.
    const QRectF inner = QRectF(view->rect()).adjusted(4, 4, -4, -4);
    if (!inner.contains(point))
        return nullptr;
    return destination->canUseLibraryItemOfTypes(types, destination->connectionPointForWidgetPoint(toPoint(point)))
               ? view
               : nullptr;
}

Point QMConnectionSource::hostPoint(QMOverlayWindowHostView *host, QPointF globalPoint)
{
    QWidget *widget = host ? host->overlayHostWidget() : nullptr;
    if (!widget)
        return {};
    const QPointF local = widget->mapFromGlobal(globalPoint);
    // An unflipped host counts y from the bottom: in a widget 200 high, a local y of 30 becomes
    // 170.
    return host->isFlipped() ? toPoint(local) : Point(local.x(), widget->height() - local.y());
}

std::optional<qm::BezierPath> QMConnectionSource::connectionPathForHostView(QMOverlayWindowHostView *host,
                                                                             QWidget *destination, QPointF globalPointer)
{
    const auto *protocol = destination ? destinationOf(destination) : nullptr;
    if (!protocol || !host || !host->overlayHostWidget())
        return std::nullopt;
    // The pointer is handed over in the destination's own coordinates, so a destination with
    // several targets can return the outline of the one under it.
    const Point own = protocol->connectionPointForWidgetPoint(toPoint(destination->mapFromGlobal(globalPointer)));
    std::optional<qm::BezierPath> path = protocol->connectionDestinationPathAtPoint(own);
    if (!path)
        return std::nullopt;
    // Destination coordinates to the host's, through the screen; both are affine.
    const auto map = [&](Point p) {
        const Point widget = protocol->widgetPointForConnectionPoint(p);
        return hostPoint(host, destination->mapToGlobal(QPointF(widget.x, widget.y)));
    };
    // Mapping the origin and the two unit points yields the whole matrix. With matching scales and
    // a destination at (100, 50) in a flipped host, o is (100, 50) and the matrix is a plain
    // shift. In an unflipped host 300 high, o is (100, 250) and ey is (100, 249), so the y scale
    // becomes -1.
    const Point o = map({0, 0}), ex = map({1, 0}), ey = map({0, 1});
    path->transform(qm::AffineTransform(ex.x - o.x, ex.y - o.y, ey.x - o.x, ey.y - o.y, o.x, o.y));
    return path;
}

// ---- The overlay ----

Rect QMConnectionSource::overlayWindowRectForView(QMOverlayWindowHostView *host, const Rect &rect, QPointF globalPointer)
{
    const Point mouse = hostPoint(host, globalPointer);
    // A circle rectangle (0, 0, 16, 16) with the pointer at (100, 40) unites to (0, 0, 101, 41)
    // and grows to (-20, -20, 141, 81).
    return rect.unionWith(Rect(mouse.x, mouse.y, 1, 1)).integral().insetBy(-20, -20);
}

void QMConnectionSource::drawConnectionOverlayWindowForView(qm::DrawingContext &context, QMOverlayWindowHostView *host,
                                                            const Rect &rect, const Types &types, QPointF globalPointer)
{
    QWidget *hostWidget = host ? host->overlayHostWidget() : nullptr;
    if (!hostWidget)
        return;
    QWidget *destination = viewUnderMouseInWindow(hostWidget->window(), globalPointer, types);
    std::optional<qm::BezierPath> outline = connectionPathForHostView(host, destination, globalPointer);
    const Point mouse = hostPoint(host, globalPointer);
    const Point start(std::round(rect.center().x), std::round(rect.center().y));
    Point end(std::round(mouse.x), std::round(mouse.y));
    if (destination) {
        // For destinations other than the inspector's view, a circle 8 across at the pointer
        // replaces the outline. With the pointer at (100, 40) the line then stops at its left
        // edge, (96, 40), instead of running into it.
        if (!dynamic_cast<QMConnectionDestinationView *>(destination))
            outline = qm::BezierPath::oval(Rect(end.x - 4, end.y - 4, 8, 8));
        const Rect b = outline ? outline->bounds() : Rect::zero();
        end = Point(std::round(b.origin.x), std::round(b.origin.y + b.size.height / 2));
    }
    const double middle = (start.x + end.x) / 2;
    // The shadow's curve sags downward on screen whichever way the host's y axis runs.
    qm::BezierPath shadow;
    shadow.moveTo(start);
    shadow.curveTo(end, start, Point(middle, host->isFlipped() ? end.y + 50 : end.y - 50));
    context.saveGState();
    context.setStrokeColor(qm::Color::rgb(0, 0, 0, 0.012));
    // Six faint strokes pile up into a soft edge: the middle is covered by all of them, about 0.07
    // opacity in total, the outer rim only by the widest at 0.012.
    for (const double width : {11.0, 9.0, 7.0, 5.0, 3.0, 1.0}) {
        context.setLineWidth(width);
        context.strokePath(shadow);
    }
    qm::BezierPath line;
    line.moveTo(start);
    line.curveTo(end, start, Point(middle, end.y));
    context.setStrokeColor(QMStylebook::connectionColor());
    context.setLineWidth(2);
    context.strokePath(line);
    // Inspector views decline this because they paint their own outline. Otherwise the circle is
    // stroked with the colour and width still set from the line.
    if (destination && outline && destinationOf(destination)->overlayWindowShouldDrawDestinationPath())
        context.strokePath(*outline);
    context.restoreGState();
}

void QMConnectionSource::drawConnectionSourceInRect(qm::DrawingContext &context, const Rect &rect, bool connected,
                                                    bool hovered, bool selected)
{
    // Whole-number centres keep the ring crisp: at cx 8 the oval runs from 3.5 to 12.5, so its
    // stroke of 1 fills the pixels 3 to 4 and 12 to 13.
    const double cx = std::round(rect.center().x), cy = std::round(rect.center().y);
    context.saveGState();
    context.clipToRect(rect);
    // The layer dims ring and dot as one picture. Its end below is under the same condition, and
    // the two must stay paired.
    if (!hovered) {
        context.setAlpha(0.6);
        context.beginTransparencyLayer();
    }
    const qm::Color &ring = selected ? QMStylebook::tableTextColorSelected() : QMStylebook::tableTextColor();
    context.setStrokeColor(ring);
    context.setLineWidth(1);
    context.strokePath(qm::BezierPath::oval(Rect(cx - 4.5, cy - 4.5, 9, 9)));
    if (hovered || connected) {
        Rect dot(cx - 2, cy - 2, 4, 4);
        // Hovering widens the dot from 4 to 5.4 and gives it the connection colour, connected or
        // not; an idle connected dot takes the ring's colour.
        if (hovered)
            dot = dot.insetBy(-0.7, -0.7);
        context.setFillColor(connected && !hovered ? ring : QMStylebook::connectionColor());
        context.fillPath(qm::BezierPath::oval(dot));
    }
    if (!hovered)
        context.endTransparencyLayer();
    context.restoreGState();
}

// ---- The drag ----

QMConnectionSource::Drag::Drag(QWidget *sourceView, QMOverlayWindowHostView *host, std::shared_ptr<QMLibraryItem> item,
                               Types types, QMLibrary *library, QPointF globalPointer)
    : m_source(sourceView), m_host(host), m_item(std::move(item)), m_types(std::move(types)),
      m_sender(documentOfLibrary(library)), m_pointer(globalPointer)
{
    auto &center = qm::NotificationCenter::defaultCenter();
    // Popovers of the source's window are told to close before Begin goes out and before the
    // overlay is made.
    center.post(QMClosePopoversNotification(), sourceView ? sourceView->window() : nullptr);
    center.post(QString::fromLatin1(QMConnectionBeginNotification), m_sender,
                {{QStringLiteral("libraryItem"), m_item ? qm::Value(m_item) : qm::Value()},
                 {QStringLiteral("promisedTypes"), promisedTypesValue(m_types)}});
    m_overlay = QMOverlayWindow::overlayWindowWithHostView(host);
}

QMConnectionSource::Drag::~Drag()
{
    // A drag dropped without a release still posts End, so destinations do not keep their
    // outlines.
    if (!m_finished)
        end();
}

QMOverlayWindow *QMConnectionSource::Drag::overlay() const
{
    return m_overlay;
}

void QMConnectionSource::Drag::mouseDragged(QPointF globalPointer)
{
    if (m_finished)
        return;
    // Stored before the overlay refreshes, because the host reads globalPointer() to place and
    // draw the curve.
    m_pointer = globalPointer;
    // If the source widget is gone the hovered value is null, which brings the destinations back
    // to full opacity.
    QWidget *hovered = m_source ? viewUnderMouseInWindow(m_source->window(), globalPointer, m_types) : nullptr;
    qm::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QMConnectionUpdateNotification), m_sender,
        {{QStringLiteral("hoveredView"),
          hovered ? QMConnectionDestinationViewProtocol::hoveredViewValue(destinationOf(hovered)) : qm::Value()},
         {QStringLiteral("promisedTypes"), promisedTypesValue(m_types)}});
    if (m_overlay)
        m_overlay->refreshOverlay();
}

void QMConnectionSource::Drag::mouseUp(QPointF globalPointer)
{
    if (m_finished)
        return;
    m_pointer = globalPointer;
    // The target is looked up again at the release point, not taken from the last move. The drop
    // is carried out before end(), so End reaches the observers after the item has been used.
    QPointer<QWidget> destination = m_source ? viewUnderMouseInWindow(m_source->window(), globalPointer, m_types) : nullptr;
    if (destination) {
        auto *protocol = destinationOf(destination);
        protocol->useLibraryItem(m_item, m_types,
                                 protocol->connectionPointForWidgetPoint(toPoint(destination->mapFromGlobal(globalPointer))));
    }
    end();
}

void QMConnectionSource::Drag::end()
{
    // Set before anything is posted, so a handler that leads back into this drag finds it finished
    // and the destructor does not post a second End.
    m_finished = true;
    if (m_overlay) {
        m_overlay->hide();
        m_overlay->deleteLater();
    }
    qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMConnectionEndNotification), m_sender,
                                                 {{QStringLiteral("promisedTypes"), promisedTypesValue(m_types)}});
}
