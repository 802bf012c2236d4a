// The canvas view between clicks: the origin marker and its hover, the handle, graphic and
// guide under the pointer, the cursor, and the overlay's desk guides and connection highlight.
#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "artwork/QMIcons.h"
#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/tiles/QMDeskViewTransformer.h"
#include "canvas/tiles/QMMoveCanvasGizmo.h"
#include "canvas/tiles/QMMoveCustomLineMagnetGizmo.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMSymbolProviderID.h"
#include "foundation/BezierPathGeometry.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPath.h"
#include "graphics/QMRectangularGraphic.h"
#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMGizmo.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMStaticMagnet.h"
#include "platform/AttributedString.h"
#include "platform/DrawingContext.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMCursorConversion.h"

using qm::Point;
using qm::Rect;

namespace {
// The origin marker's centre on a pixel centre, as the canvas chrome is snapped.
double originOnPixelCentre(double v)
{
    // Rounding to five decimals first keeps tiny errors from shifting the marker by a pixel:
    // 11.9999999 becomes 12 and gives 12.5, where a bare floor would give 11.5. A plain 12.7 also
    // gives 12.5.
    return std::floor(std::round(v * 1e5) / 1e5) + 0.5;
}
} // namespace

// The square that reacts to the pointer reaches 5 view units to each side of the origin, so an
// origin at (100, 50) in the view gives x 95 to 105 and y 45 to 55 at any zoom. It uses the exact
// view point, not the pixel-snapped one the marker is drawn at.
Rect QMCanvasView::originRectForCanvas(const QMCanvas &canvas) const
{
    const Point o = m_geometry->viewPointForModelPoint(canvas.origin(), canvas);
    return Rect(o.x - 5, o.y - 5, 10, 10);
}

// Drives hovering and the cursor alike. It needs a single selected canvas with an unlocked origin;
// an empty selection is then enough for true, and otherwise the graphic selected first decides.
bool QMCanvasView::isOriginVisible() const
{
    QMCanvas *canvas = singleSelectedCanvas();
    if (!canvas || canvas->isOriginLocked())
        return false;
    if (canvas->selection().empty())
        return true;
    QMGraphic *graphic = canvas->selection().begin()->get();
    // A bezier whose points are edited stands for itself; any other graphic for its group.
    auto *rectangular = graphic->isBeingEdited() ? dynamic_cast<QMRectangularGraphic *>(graphic)
                                                 : dynamic_cast<QMRectangularGraphic *>(graphic->group());
    if (!rectangular)
        return true;
    // The marker stays only if the search for a transformed graphic ends at the canvas's root
    // group; any other result hides it.
    return rectangular->firstTransformedGraphicInHierarchy() == canvas->rootGroup();
}

void QMCanvasView::setIsOriginHovered(bool hovered)
{
    // The pointer reports here on each hover refresh, so only a real change may cost a redraw.
    if (hovered == m_isOriginHovered)
        return;
    m_isOriginHovered = hovered;
    redisplay();
}

// Tests the position alone. Callers must also ask isOriginVisible, or a hidden origin would still
// react.
bool QMCanvasView::isOriginAtPoint(Point point) const
{
    QMCanvas *canvas = singleSelectedCanvas();
    return canvas && originRectForCanvas(*canvas).contains(point);
}

// The single selected canvas is asked first and may answer with any handle. After that the desk's
// canvases are walked in order, and only a handle that moves a canvas counts.
std::shared_ptr<QMGizmo> QMCanvasView::gizmoAtPoint(Point point) const
{
    const int tool = m_geometry->tool;
    if ((tool != 0 && tool != 6) || !desk())
        return nullptr;
    if (QMCanvas *single = singleSelectedCanvas())
        if (auto gizmo = single->gizmoAtPoint(point, *canvasViewTransformerForCanvas(single)))
            return gizmo;
    // A handle of another kind does not end the walk; the next canvas is still asked.
    for (const auto &canvas : desk()->canvases())
        if (auto gizmo = canvas->gizmoAtPoint(point, *canvasViewTransformerForCanvas(canvas.get())))
            if (dynamic_cast<QMMoveCanvasGizmo *>(gizmo.get()))
                return gizmo;
    return nullptr;
}

// Recomputes everything that depends on the pointer: hovered handle, graphic and guide, origin
// hover and cursor. The pointer is updated first because all later steps read it, and the final
// refresh comes once all of them agree.
void QMCanvasView::refreshHovers()
{
    if (!desk())
        return;
    updatePointer();
    const Point p = m_geometry->pointer;
    // The held space bar pans, whatever lies under the pointer.
    if (m_isSpacePressed) {
        // Leaving here keeps the hovered handle and graphic as they were; only the cursor changes
        // while panning.
        setHoverCursor(QMGizmoCursor::openHand());
        refresh();
        return;
    }
    // A modifier held over an edited bezier with selected points makes the next click extend it.
    const unsigned anyModifier = QMMagnetController::ShiftKey | QMMagnetController::ControlKey
                                 | QMMagnetController::OptionKey | QMMagnetController::CommandKey;
    if (m_editedBezier && m_editedBezier->path() && !m_editedBezier->path()->selectedPathPoints().empty()
        && (modifierFlags() & anyModifier))
        m_editedBezier->setWantsExtension(true);

    // At most one handle on the desk is hovered.
    for (const auto &canvas : desk()->canvases())
        canvas->setHoveredGizmo(nullptr);
    const std::shared_ptr<QMGizmo> gizmo = gizmoAtPoint(p);
    QMCanvas *gizmoCanvas = gizmo ? dynamic_cast<QMCanvas *>(gizmo->canvas()) : nullptr;
    // A handle whose canvas is not a QMCanvas counts as no hover at all, so handle and canvas are
    // set or cleared together.
    setHoveredGizmo(gizmoCanvas ? gizmo : nullptr, gizmoCanvas);

    // Selected canvases first; another canvas only when the pointer is over it.
    m_geometry->hoveredGraphic = nullptr;
    QMCanvas *single = singleSelectedCanvas();
    // The list holds each canvas once: the selected ones, then the rest in desk order. The first
    // hit ends the walk, so this order decides which graphic wins where canvases overlap.
    std::vector<QMCanvas *> walk;
    for (const auto &canvas : desk()->selectedCanvases())
        walk.push_back(canvas.get());
    for (const auto &canvas : desk()->canvases())
        if (std::find(walk.begin(), walk.end(), canvas.get()) == walk.end())
            walk.push_back(canvas.get());
    for (QMCanvas *canvas : walk) {
        // The single selected canvas skips the bounds test, so its graphics can be hovered even
        // where they stick out past its edge. The others must have the pointer inside their own
        // rectangle.
        if (canvas != single && !m_geometry->viewRectForModelRect(Rect(Point(), canvas->size()), *canvas).contains(p))
            continue;
        const auto transformer = canvasViewTransformerForCanvas(canvas);
        // The root group is asked only when the canvas itself finds nothing.
        QMGraphic *graphic = canvas->graphicAtPoint(p, false, *transformer);
        if (!graphic)
            graphic = canvas->rootGroup()->graphicAtPoint(p, false, *transformer);
        if (graphic) {
            m_geometry->hoveredGraphic = graphic;
            break;
        }
    }

    // With the edit tool and no text being edited, the edited bezier picks the cursor by itself.
    // While text is edited, neither branch below runs and the hover cursor stays as it was.
    QMBezier *bezier = m_geometry->tool == kEditTool && !m_editedText ? bezierBeingEdited() : nullptr;
    if (bezier && singleSelectedCanvas()) {
        setHoverCursor(bezier->hoverAtPointWhileEditing(p, *selectedCanvasTransformer()));
    } else if (!m_editedText) {
        // The pen cursor wins even over a handle; a handle's own cursor comes next, and no value
        // means the default.
        if (m_geometry->tool == kPenTool)
            setHoverCursor(QMGizmoCursor::pen());
        else if (gizmo && gizmoCanvas)
            setHoverCursor(gizmo->hoverCursorForPoint(p, *canvasViewTransformerForCanvas(gizmoCanvas)));
        else
            setHoverCursor(std::nullopt);
        // This has to follow the cursor choice above, because the symbol tool may replace it with
        // the no-symbol cursor.
        if (!gizmo && m_geometry->tool != kSelectTool)
            refreshCreationHover(p);
    }
    auto *guide = dynamic_cast<QMMoveCustomLineMagnetGizmo *>(gizmo.get());
    m_geometry->hoveredMagnet = guide ? guide->magnet().get() : nullptr;

    setIsOriginHovered(isOriginVisible() && isOriginAtPoint(p));
    // setHoverCursor updates the widget only when its value changes. The pointer can enter or
    // leave the origin with that value unchanged, so the cursor is worked out once more here.
    updateCursor();
    refresh();
}

// What a press of a creation tool would snap to: the guides it reaches show before the press;
// the symbol tool's preview lands where the symbol would, or the no-symbol cursor shows.
void QMCanvasView::refreshCreationHover(Point p)
{
    // Runs before the early returns and for every canvas on the desk, since the alignments below
    // read the static magnet index.
    for (const auto &canvas : desk()->canvases())
        canvas->updateStaticMagnetsWithGraphic(nullptr);
    if (isModifyingGraphics() || !m_document)
        return;
    // Once a symbol is being created, its tool is treated like the other creation tools and aligns
    // a single point.
    if (m_geometry->tool != kSymbolTool || isCreatingGraphics()) {
        QMCanvas *canvas = singleSelectedCanvas();
        if (!canvas)
            return;
        const auto transformer = selectedCanvasTransformer();
        const auto magnet = QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(
            transformer->modelPointForViewPoint(p), nullptr);
        // The aligned magnet is not kept; the call is made for the guides it brings up.
        QMMagnetController::alignedDynamicMagnet(magnet, canvas->staticMagnetIndex(), m_document->usePixelGrid(),
                                                 m_document->useGuides(), *transformer);
        return;
    }
    // The symbol preview follows the canvas under the pointer, which need not be the selected one.
    QMCanvas *canvas = bestCanvasAtPoint(p);
    if (!canvas)
        return;
    auto *provider = m_symbolProviderID ? m_document->symbolProviderWithID(*m_symbolProviderID) : nullptr;
    if (!isValidSymbolProviderForCanvas(provider, canvas)) {
        setHoverCursor(QMGizmoCursor::noSymbol());
        return;
    }
    const auto transformer = canvasViewTransformerForCanvas(canvas);
    auto *providerCanvas = dynamic_cast<QMCanvas *>(provider);
    // Only a provider that is itself a canvas has a symbol size to align.
    if (!providerCanvas)
        return;
    const qm::Size size = providerCanvas->symbolSize();
    const Point m = transformer->modelPointForViewPoint(p);
    // The rectangle is centred on the pointer: a 40 by 20 symbol with the pointer at model point
    // (100, 50) gives origin (80, 40).
    const auto magnet = QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(
        Rect(m.x - size.width / 2, m.y - size.height / 2, size.width, size.height), nullptr);
    // The third argument is fixed to true here, whereas the point alignment above passes the
    // document's pixel-grid setting.
    const auto aligned = QMMagnetController::alignedDynamicMagnet(magnet, canvas->staticMagnetIndex(), true,
                                                                  m_document->useGuides(), *transformer);
    const Point corner = aligned->origin();
    // The preview offset is the aligned rectangle's centre in view space. If alignment moves the
    // origin from (80, 40) to (82, 40), the 40 by 20 symbol is centred on model point (102, 50).
    m_symbolDrawingOffset =
        transformer->viewPointForModelPoint(Point(corner.x + size.width / 2, corner.y + size.height / 2));
}

// The view shares ownership of the handle and holds its canvas weakly, while the canvas is given a
// bare pointer. The previous canvas is therefore told to forget its handle before the view's
// reference is replaced. The canvas must be owned by a shared pointer, as shared_from_this
// requires.
void QMCanvasView::setHoveredGizmo(std::shared_ptr<QMGizmo> gizmo, QMCanvas *canvas)
{
    if (const auto previous = m_hoveredGizmoCanvas.lock())
        previous->setHoveredGizmo(nullptr);
    m_hoveredGizmoCanvas.reset();
    m_hoveredGizmo = std::move(gizmo);
    if (m_hoveredGizmo && canvas) {
        m_hoveredGizmoCanvas = std::static_pointer_cast<QMCanvas>(canvas->shared_from_this());
        canvas->setHoveredGizmo(m_hoveredGizmo.get());
    }
}

void QMCanvasView::setHoverCursor(std::optional<QMGizmoCursor> cursor)
{
    if (cursor == m_hoverCursor)
        return;
    m_hoverCursor = cursor;
    updateCursor();
}

// Open hand, closed hand, forbidden sign and arrow come from the platform; the rest are drawn as
// artwork at the given pixel ratio. Only the resize, rotate and up-down cursors use the angle.
QCursor QMCanvasView::cursorForGizmoCursor(const QMGizmoCursor &cursor, double devicePixelRatio)
{
    using Kind = QMGizmoCursor::Kind;
    const double r = devicePixelRatio;
    switch (cursor.kind) {
    case Kind::OpenHand:
        return QCursor(Qt::OpenHandCursor);
    case Kind::ClosedHand:
        return QCursor(Qt::ClosedHandCursor);
    case Kind::Resize:
        return cursorFromArtwork(QMIcons::cursorResizeWithAngle(cursor.angle, r), r);
    case Kind::Rotate:
        return cursorFromArtwork(QMIcons::cursorRotateWithAngle(cursor.angle, r), r);
    case Kind::Pen:
        return cursorFromArtwork(QMIcons::cursorPen(r), r);
    case Kind::PenAdd:
        return cursorFromArtwork(QMIcons::cursorPenAdd(r), r);
    case Kind::PenClose:
        return cursorFromArtwork(QMIcons::cursorPenClose(r), r);
    case Kind::UpDown:
        return cursorFromArtwork(QMIcons::cursorUpDownWithAngle(cursor.angle, r), r);
    case Kind::DisappearingItem:
        return QCursor(Qt::ForbiddenCursor);
    case Kind::NoSymbol:
        return cursorFromArtwork(QMStylebook::noSymbolCursor(r), r);
    }
    // Reached only for a kind the switch does not list.
    return QCursor(Qt::ArrowCursor);
}

// The platform keeps one cursor per widget: the pointing hand over the origin's handle wins
// over the hover cursor, as the origin's cursor rectangle lies on top of the view's.
void QMCanvasView::updateCursor()
{
    if (isOriginVisible() && isOriginAtPoint(m_geometry->pointer))
        setCursor(Qt::PointingHandCursor);
    else if (m_hoverCursor)
        setCursor(cursorForGizmoCursor(*m_hoverCursor, backingScaleFactor()));
    else
        unsetCursor();
}

void QMCanvasView::leaveEvent(QEvent *event)
{
    // Only the widget's cursor is reset; m_hoverCursor keeps its value.
    unsetCursor();
    QWidget::leaveEvent(event);
}

void QMCanvasView::setDeskStaticMagnets(std::vector<std::shared_ptr<QMStaticMagnet>> magnets)
{
    // The new list replaces the old one entirely, so an empty list removes the desk guides from
    // the overlay.
    m_deskStaticMagnets = std::move(magnets);
    redisplay();
}

void QMCanvasView::setHoveredConnectionCandidateGraphic(std::shared_ptr<QMGraphic> graphic)
{
    // Compares identity, so repeated reports of the same graphic during a drag cause no redraw.
    // Null clears the highlight.
    if (graphic == m_connectionCandidate)
        return;
    m_connectionCandidate = std::move(graphic);
    redisplay();
}

void QMCanvasView::drawOriginMarker(qm::DrawingContext &context, QMCanvas &canvas) const
{
    const Point view = m_geometry->viewPointForModelPoint(canvas.origin(), canvas);
    const Point o(originOnPixelCentre(view.x), originOnPixelCentre(view.y));
    const qm::Color &stroke = QMStyle::originStrokeColor();
    context.saveGState();
    context.setLineWidth(1);
    context.setStrokeColor(stroke);
    context.setFillColor(stroke);
    if (m_isOriginHovered) {
        // While hovered, the marker grows lines across the whole visible view through the same
        // snapped centre.
        const Rect bounds = m_geometry->viewBounds();
        qm::BezierPath cross;
        cross.moveTo(Point(bounds.minX(), o.y));
        cross.lineTo(Point(bounds.maxX(), o.y));
        cross.moveTo(Point(o.x, bounds.minY()));
        cross.lineTo(Point(o.x, bounds.maxY()));
        context.strokePath(cross);
    }
    // The y axis points up in the view unless the canvas is flipped.
    const double up = canvas.isFlipped() ? -1 : 1;
    qm::BezierPath arrows;
    // Each arrow runs from 5 behind the origin to 15 ahead, with a head 5 long and 4 wide. For a
    // centre at y 50.5 the shaft goes from 45.5 to the tip at 65.5; on a flipped canvas it goes
    // from 55.5 to 35.5. The x arrow does not depend on flipping.
    arrows.moveTo(Point(o.x, o.y - 5 * up));
    arrows.lineTo(Point(o.x, o.y + 15 * up));
    arrows.lineTo(Point(o.x + 2, o.y + 10 * up));
    arrows.lineTo(Point(o.x - 2, o.y + 10 * up));
    arrows.lineTo(Point(o.x, o.y + 15 * up));
    arrows.closePath();
    arrows.moveTo(Point(o.x - 5, o.y));
    arrows.lineTo(Point(o.x + 15, o.y));
    arrows.lineTo(Point(o.x + 10, o.y + 2));
    arrows.lineTo(Point(o.x + 10, o.y - 2));
    arrows.lineTo(Point(o.x + 15, o.y));
    arrows.closePath();
    context.strokePath(arrows);
    context.fillPath(arrows);
    const qm::BezierPath circle = qm::BezierPath::oval(Rect(o.x - 2, o.y - 2, 4, 4));
    // The circle is painted last so that it covers the crossing of the shafts; when hovered it is
    // filled with the stroke colour.
    context.setFillColor(m_isOriginHovered ? stroke : QMStyle::originFillColor());
    context.fillPath(circle);
    context.strokePath(circle);
    context.restoreGState();
}

void QMCanvasView::drawDeskGuidesAndConnectionHighlight(qm::DrawingContext &context) const
{
    if (!m_deskStaticMagnets.empty()) {
        // Desk guides belong to no canvas, so they are drawn through the desk's transformer.
        const auto transformer = deskViewTransformer();
        for (const auto &magnet : m_deskStaticMagnets)
            magnet->drawWithTransformer(context, *transformer, false, true);
    }
    QMGraphic *graphic = m_connectionCandidate.get();
    auto *canvas = graphic ? dynamic_cast<QMCanvas *>(graphic->canvas()) : nullptr;
    if (!canvas)
        return;
    const qm::Color &color = QMStylebook::connectionColor();
    // The outline is converted to view space before it is stroked, so its width of 2 stays the
    // same at any zoom.
    qm::BezierPath path = canvasViewTransformerForCanvas(canvas)->viewBezierPathForModelBezierPath(
        graphic->boundaryInCanvasSpace());
    path.setLineWidth(2);
    qm::sharpen(path);
    path.transform(qm::AffineTransform::translation(0.5, 0.5));
    context.saveGState();
    context.setStrokeColor(color);
    context.strokeWithPathAttributes(path);
    context.restoreGState();
    // Without a font or a name the outline stands alone.
    std::optional<qm::Font> font = qm::Font::systemFont(QStringLiteral("labelFont"));
    if (!font || graphic->name().isEmpty())
        return;
    qm::TextAttributes attributes;
    attributes.font = font->withSize(QMArtworkDrawing::kSmallSystemFontSize);
    attributes.color = color;
    const qm::TextLayout layout(qm::AttributedString(graphic->name(), attributes));
    const Rect bounds = path.bounds();
    const Rect used = layout.usedRect();
    // The label is centred on the outline: bounds from x 100 to 200 and text 40 wide start it at x
    // 130. Vertically it is placed from maxY by a gap of 2 plus the text height.
    layout.draw(context, Point(bounds.midX() - used.width() / 2, bounds.maxY() + 2 + used.height()));
}

// ---- Wheel and pinch ---------------------------------------------------------------------------

// Option turns the wheel into zoom steps, one per event; otherwise the scroll view scrolls.
void QMCanvasView::wheelEvent(QWheelEvent *event)
{
    // A trackpad's momentum would fight a running zoom.
    if (m_transition && !event->pixelDelta().isNull()) {
        event->accept();
        return;
    }
    // Ctrl+wheel is the usual form on Linux of the Option+wheel zoom; both zoom about the pointer.
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (!control && !isOptionPressed() && !(event->modifiers() & Qt::AltModifier)) {
        // Qt passes an ignored wheel event on to the parent widget, which is how plain scrolling
        // gets through.
        event->ignore();
        return;
    }
    // Some platforms turn a wheel held with Alt sideways.
    const QPoint delta = event->angleDelta();
    const int dy = delta.y() != 0 ? delta.y() : delta.x();
    if (dy != 0) {
        m_pointerInWidget = event->position();
        // Only the sign of the turn counts, so a delta of 15 and one of 120 each zoom by one step.
        zoomByAboutCentreOrPointer(dy > 0 ? 1 : -1, control);
        // Zooming moves the content under a still pointer, so what it hovers has to be found
        // again.
        refreshHovers();
    }
    // Accepted even when both deltas are zero, so that an event meant for zooming never scrolls.
    event->accept();
}

// Doubles the magnification, drops tiny changes and raises the rest to at least one whole step.
// For example 0.005 gives 0, 0.1 gives 1, 0.8 gives 1.6, -0.3 gives -1 and -0.8 gives -1.6.
double QMCanvasView::zoomStepForMagnification(double magnification)
{
    const double s = 2 * magnification;
    // Written as a negated comparison so that NaN, which fails every comparison, also yields 0.
    if (!(std::fabs(s) >= 0.02))
        return 0;
    if (s < -1)
        return s;
    if (s < 0)
        return -1;
    return std::max(1.0, s);
}

void QMCanvasView::magnifyWithEvent(double magnification)
{
    // Pinches that arrive during a transition are dropped, not queued.
    if (m_transition)
        return;
    const double step = zoomStepForMagnification(magnification);
    if (step == 0)
        return;
    zoomBy(step);
    refreshHovers();
    refresh();
}
