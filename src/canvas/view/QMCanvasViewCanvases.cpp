// The desk panned, and canvases moved and resized on it: the lines they snap to and the
// drags' entry points.
#include "canvas/tiles/QMDeskViewTransformer.h"
#include "canvas/tiles/QMResizeCanvasGizmo.h"
#include "canvas/view/QMCanvasMoveCanvasesGesture.h"
#include "canvas/view/QMCanvasPanGesture.h"
#include "canvas/view/QMCanvasResizeCanvasGesture.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "graphics/QMGroup.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMStaticMagnetLineForMovingCanvas.h"
#include "graphics/handles/QMStaticMagnetLineForSquaringCanvas.h"

using qm::Point;
using qm::Rect;

namespace {
using DeskMagnetList = std::vector<std::shared_ptr<QMStaticMagnet>>;

// The edges of the bounds, then the lines a neighbour's facing side lands on when it keeps
// the desk's gap; those face the other way.
void appendCanvasLines(DeskMagnetList &magnets, const Rect &bounds)
{
    const double x = bounds.origin.x, y = bounds.origin.y, w = bounds.size.width, h = bounds.size.height;
    // These two gaps set how far outside the bounds the second group of four lines lies.
    const double gx = QMDesk::kHorizontalCanvasGap, gy = QMDesk::kVerticalCanvasGap;
    constexpr std::int32_t horizontal = QMStaticMagnetLineSide::HorizontalSide;
    constexpr std::int32_t vertical = QMStaticMagnetLineSide::VerticalSide;
    struct Line {
        Point from, to;
        std::int32_t type;
        bool isBottomOrLeft;
    };
    // With bounds at x 100, width 200, and supposing a horizontal gap of 20, the vertical lines
    // lie at 100 and 300 for the edges and at 80 and 320 for neighbours. The line at 80 is flagged
    // as a right side, because the canvas that lands there is to the left and touches it with its
    // right side. The outer lines also run past the corners by the gap, so together they close a
    // larger rectangle.
    const Line lines[] = {
        {{x, y}, {x, y + h}, vertical, true},
        {{x + w, y}, {x + w, y + h}, vertical, false},
        {{x, y}, {x + w, y}, horizontal, true},
        {{x, y + h}, {x + w, y + h}, horizontal, false},
        {{x - gx, y - gy}, {x - gx, y + h + gy}, vertical, false},
        {{x + w + gx, y - gy}, {x + w + gx, y + h + gy}, vertical, true},
        {{x - gx, y - gy}, {x + w + gx, y - gy}, horizontal, false},
        {{x - gx, y + h + gy}, {x + w + gx, y + h + gy}, horizontal, true},
    };
    for (const Line &line : lines)
        magnets.push_back(QMStaticMagnetLineForMovingCanvas::staticMagnetLineWithLine(
            {line.from, line.to}, true, line.type, line.isBottomOrLeft, nullptr));
}

// A line of no side type: any point of the dragged edge snaps to it.
std::shared_ptr<QMStaticMagnet> untypedCanvasLine(Point from, Point to)
{
    return QMStaticMagnetLineForMovingCanvas::staticMagnetLineWithLine({from, to}, true, 0, false, nullptr);
}
} // namespace

Point QMCanvasView::screenMousePosition() const
{
    return screenPointForViewPoint(mousePosition());
}

Point QMCanvasView::screenPointForViewPoint(Point point) const
{
    // Qt's global y grows downward, so it is negated to make y grow upward: a global position of
    // (300, 200) is returned as (300, -200).
    const QPointF global = mapToGlobal(widgetPointForViewPoint(point));
    return Point(global.x(), -global.y());
}

std::vector<std::shared_ptr<QMStaticMagnet>> QMCanvasView::staticMagnetsForCanvases(const std::vector<QMCanvas *> &canvases)
{
    DeskMagnetList magnets;
    for (const QMCanvas *canvas : canvases)
        appendCanvasLines(magnets, canvas->bounds());
    return QMMagnetController::sortMagnets(magnets);
}

std::vector<std::shared_ptr<QMStaticMagnet>>
QMCanvasView::staticMagnetsForResizingCanvas(QMCanvas &canvas, std::int64_t xo, std::int64_t yo)
{
    // The initialiser of a function-local static runs once, so the reader is installed on the
    // first resize and stays for later ones. It lets the squaring magnet ask for the current
    // bounds of an object it holds as a plain qm::Object.
    static const bool readsCanvasBounds = [] {
        QMStaticMagnetLineForSquaringCanvas::setCanvasBoundsReader([](const qm::Object &object) -> std::optional<Rect> {
            if (const auto *resized = dynamic_cast<const QMCanvas *>(&object))
                return resized->bounds();
            return std::nullopt;
        });
        return true;
    }();
    (void)readsCanvasBounds;

    DeskMagnetList magnets;
    QMDesk *desk = canvas.desk();
    const auto self = std::static_pointer_cast<QMCanvas>(canvas.shared_from_this());
    const Rect b = canvas.bounds();
    const double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
    // A canvas without a desk is treated as its own sole neighbour, so it still gets its square
    // line.
    for (const auto &other : desk ? desk->canvases() : QMDesk::CanvasList{self}) {
        if (other != self) {
            appendCanvasLines(magnets, other->bounds());
            continue;
        }
        // The square line is where the dragged side must stop for width to equal height, while the
        // opposite side stays put. With x 10, width 300 and height 200, the right side snaps at
        // 210 and the left side at 110. A corner drag moves both dimensions, so no branch matches
        // and no such line is added.
        std::optional<QMLine> square;
        if (xo == 1 && yo == 0)
            square = QMLine{{x + h, y}, {x + h, y + h}};
        else if (xo == -1 && yo == 0)
            square = QMLine{{x + w - h, y}, {x + w - h, y + h}};
        else if (yo == 1 && xo == 0)
            square = QMLine{{x, y + w}, {x + w, y + w}};
        else if (yo == -1 && xo == 0)
            square = QMLine{{x, y + h - w}, {x + w, y + h - w}};
        if (square)
            magnets.push_back(QMStaticMagnetLineForSquaringCanvas::staticMagnetLineWithLine(*square, true, nullptr, self));
    }
    // The content's rectangle is in canvas space, so it is shifted by the canvas origin to match
    // the desk coordinates of the other lines. Each dragged side gets the matching side of the
    // content as a target, and a corner therefore gets two.
    const Rect c = canvas.rootGroup()->rectInCanvasSpace().offsetBy(x, y);
    if (xo < 0)
        magnets.push_back(untypedCanvasLine({c.minX(), c.minY()}, {c.minX(), c.maxY()}));
    if (xo > 0)
        magnets.push_back(untypedCanvasLine({c.maxX(), c.minY()}, {c.maxX(), c.maxY()}));
    if (yo < 0)
        magnets.push_back(untypedCanvasLine({c.minX(), c.minY()}, {c.maxX(), c.minY()}));
    if (yo > 0)
        magnets.push_back(untypedCanvasLine({c.minX(), c.maxY()}, {c.maxX(), c.maxY()}));
    return magnets;
}

// Moves the sides named by xo and yo by delta and leaves the opposite sides in place. With x 10,
// width 100 and delta.x 5, a left drag (xo -1) gives x 15 and width 95, so the right side stays at
// 110. A right drag gives x 10 and width 105, and xo 0 changes nothing horizontally.
Rect QMCanvasView::rectDraggedBySides(const Rect &rect, std::int64_t xo, std::int64_t yo, Point delta)
{
    // (offset − 1) / 2 truncates to −1 for a minimum side and to 0 otherwise.
    return Rect(rect.origin.x - double((xo - 1) / 2) * delta.x, rect.origin.y - double((yo - 1) / 2) * delta.y,
                rect.size.width + double(xo) * delta.x, rect.size.height + double(yo) * delta.y);
}

void QMCanvasView::endCanvasDrag(const Rect &startDeskBounds, Point startOffset)
{
    // The magnets are dropped before the desk is checked, so they go even when the desk is no
    // longer there.
    setDeskStaticMagnets({});
    if (!desk())
        return;
    desk()->unlockBounds();
    const Rect now = desk()->bounds();
    // Whatever the desk's origin moved by since the drag began is taken up by the offset. If the
    // origin went from 0 to -50 and the offset began at 10, the new offset is 60. The bounds are
    // read after the unlock, so that they are the ones the desk has once the drag is over.
    setOffset(Point(startOffset.x + startDeskBounds.origin.x - now.origin.x,
                    startOffset.y + startDeskBounds.origin.y - now.origin.y));
    adaptToCanvasResize();
}

void QMCanvasView::moveDesk()
{
    setHoverCursor(QMGizmoCursor::closedHand());
    refresh();
    startGesture(std::make_unique<QMCanvasPanGesture>(*this));
}

void QMCanvasView::moveCanvas(const std::shared_ptr<QMGizmo> &, Point)
{
    // With nothing selected no gesture starts, and pressLeftButton then ends the press at once.
    if (desk() && !desk()->selectedCanvases().empty())
        startGesture(std::make_unique<QMCanvasMoveCanvasesGesture>(*this));
}

void QMCanvasView::resizeCanvas(const std::shared_ptr<QMGizmo> &gizmo, Point point)
{
    auto handle = std::dynamic_pointer_cast<QMResizeCanvasGizmo>(gizmo);
    QMCanvas *canvas = singleSelectedCanvas();
    // The handle has to belong to the one selected canvas, as the gesture takes both and would
    // otherwise resize a canvas other than the one whose handle was pressed.
    if (!handle || !canvas || handle->canvas() != canvas)
        return;
    startGesture(std::make_unique<QMCanvasResizeCanvasGesture>(*this, *canvas, std::move(handle), point));
}
