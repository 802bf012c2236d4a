// The canvas's guides: the user's guide lines, the layout grid and the icon figures, the snap
// targets collected for a drag, and how the guides are drawn over the canvas.
#include "document/QMCanvas.h"

#include <algorithm>
#include <cmath>

#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMStaticMagnetCircle.h"
#include "graphics/handles/QMStaticMagnetIndex.h"
#include "graphics/handles/QMStaticMagnetLineCustom.h"
#include "graphics/handles/QMStaticMagnetLineProportional.h"
#include "graphics/handles/QMStaticMagnetLineSide.h"
#include "graphics/handles/QMStaticMagnetSharpeningGrid.h"
#include "document/QMDocument.h"
#include "foundation/BezierPathGeometry.h"
#include "foundation/ContinuousCorners.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMFrame.h"
#include "graphics/QMPathGraphic.h"
#include "platform/AttributedString.h"
#include "platform/DrawingContext.h"
#include "platform/TextLayout.h"
#include "theme/QMStyle.h"

using qm::Point;
using qm::Rect;
using MagnetList = std::vector<std::shared_ptr<QMStaticMagnet>>;

namespace {


// The position of the first grid line at or after 0: the origin brought into one period.
// Equal to origin − period·trunc(origin ÷ period) for every origin, also far ones.
double firstGridPosition(double origin, double period)
{
    // fmod keeps the sign of the origin: 130 with a period of 50 gives 30, but -130 gives -30, so
    // for a negative origin the list starts below 0.
    return std::fmod(origin, period);
}

// The guide lines of one grid axis, as positions along it.
std::vector<double> gridPositions(double origin, double gutter, double cell, double limit)
{
    std::vector<double> positions;
    const double period = gutter + cell;
    // The negated comparison also refuses a NaN period. Without a positive period the loop below
    // would not advance towards the limit.
    if (!(period > 0) || !std::isfinite(origin) || !std::isfinite(limit))
        return positions;
    double x = firstGridPosition(origin, period);
    bool gutterStep = false;
    // A first position beyond the gutter means that the gutter before it begins on the canvas too,
    // so the list starts at that edge. Origin 30, gutter 10, cell 40 and limit 100 give 20, 30,
    // 70, 80; origin 0 gives 0, 40, 50, 90.
    if (x > gutter) {
        x -= gutter;
        gutterStep = true;
    }
    // The test comes last, so at least one position is returned even if it already lies past the
    // limit. With a gutter of 0 both edges of a gutter coincide and are both listed: 0, 40, 40,
    // 80, 80.
    do {
        positions.push_back(x);
        x += gutterStep ? gutter : cell;
        gutterStep = !gutterStep;
    } while (x < limit);
    return positions;
}

// Changes the magnets in place. The layout grid and the icon figure pass through here; the watch
// figure, the custom guides and the canvas border keep the priority they came with.
void raisePriorities(MagnetList &magnets, double by)
{
    for (const auto &magnet : magnets)
        magnet->setPriority(magnet->priority() + by);
}

// The watch-icon figure's rim point at an angle in degrees, 0 pointing along +y.
Point watchPoint(double r, double degrees)
{
    // The circle's centre is (r, r), so it touches both axes: with r 100, 0 degrees gives (100,
    // 200) and 90 degrees gives (200, 100).
    const double a = degrees * M_PI / 180;
    return {r + r * std::sin(a), r + r * std::cos(a)};
}

// Line positions in sixteenths of the icon's side, symmetrical about the middle line at 8.
// Snapping and drawing both read this table, so they stay in step.
const int kIconSteps[] = {0, 1, 5, 8, 11, 15, 16};

qm::TextLayout labelLayout(const QString &text, const qm::Color &color)
{
    qm::TextAttributes attributes;
    // Falls back to the default font where Helvetica cannot be had, so labels are still drawn.
    attributes.font = qm::Font::withFamily(QStringLiteral("Helvetica"), 400, false, 12).value_or(qm::Font());
    attributes.color = color;
    return qm::TextLayout(qm::AttributedString(text, attributes));
}

// Draws the text with the bottom-left corner of its measured box at the view point.
void drawLabel(qm::DrawingContext &context, const qm::TextLayout &layout, Point at)
{
    layout.draw(context, {at.x, at.y + layout.usedRect().size.height});
}

// The number of steps of `step` that bring `start` to at least `low`; used to skip grid
// cells that lie far outside the canvas without visiting them one by one.
double skipTo(double start, double low, double step)
{
    // Rounding down leaves the result on the grid and at `low` or less than one step below it, so
    // no visible cell is skipped: start -230, low -50, step 50 gives -80.
    if (start >= low || !(step > 0))
        return start;
    return start + step * std::floor((low - start) / step);
}

double skipDownTo(double start, double high, double step)
{
    // The mirror of skipTo: the result is at `high` or less than one step above it. Start 230,
    // high 50, step 50 gives 80.
    if (start <= high || !(step > 0))
        return start;
    return start - step * std::floor((start - high) / step);
}

} // namespace

// ---- Flags -------------------------------------------------------------------------------------

void QMCanvas::setEnabledMagnets(int magnets)
{
    // Both layout keys are announced whichever bits change, and their did calls close the will
    // calls in reverse order inside the interface change. The mask is set without registering an
    // undo step.
    canvasWillChangeInterface();
    willChangeValueForKey(QStringLiteral("isColumnsLayoutMagnetEnabled"));
    willChangeValueForKey(QStringLiteral("isRowsLayoutMagnetEnabled"));
    m_enabledMagnets = magnets;
    didChangeValueForKey(QStringLiteral("isRowsLayoutMagnetEnabled"));
    didChangeValueForKey(QStringLiteral("isColumnsLayoutMagnetEnabled"));
    canvasDidChangeInterface();
}

void QMCanvas::enableMagnet(int value)
{
    // 0 and 1 replace the whole mask. 2 and 4 can be on together but not with 1: from 1, enabling
    // 2 gives 2; from 2, enabling 4 gives 6. Other values are ignored, and nothing here switches 2
    // or 4 off singly.
    if (value == 0 || value == 1) {
        setEnabledMagnets(value);
    } else if (value == 2 || value == 4) {
        // The second call reads the mask that this one has just stored, so the order matters.
        // Observers are notified twice.
        setEnabledMagnets(m_enabledMagnets & 6);
        setEnabledMagnets(value | m_enabledMagnets);
    }
}

void QMCanvas::setIconMagnetEnabled()
{
    setEnabledMagnets(m_enabledMagnets);
}

bool QMCanvas::areCustomLineMagnetsEnabled() const
{
    // The switch belongs to the document, so on a canvas without one the guides are neither
    // snapped to nor drawn.
    const QMDocument *document = owningDocument();
    return document && document->showCustomGuides();
}

// ---- Custom guides -------------------------------------------------------------------------------

void QMCanvas::setCustomLineMagnets(Objects magnets)
{
    canvasWillChangeInterface();
    // Registered before the assignment, while the member still holds the old list. Undoing runs
    // this same setter, which registers the list it replaces, and so provides the redo.
    registerUndo(QStringLiteral("Change Custom Line Guides"),
                 [old = m_customLineMagnets](QMCanvas &canvas) { canvas.setCustomLineMagnets(old); });
    m_customLineMagnets = std::move(magnets);
    canvasDidChangeInterface();
}

std::shared_ptr<QMStaticMagnetLineCustom> QMCanvas::addCustomLineMagnetAtPosition(Point position, bool horizontal)
{
    // Guides made from a point sit on whole model units, and the second point only gives the
    // direction: (10.4, 20.6) becomes the horizontal line from (10, 21) to (11, 21).
    const Point p{std::round(position.x), std::round(position.y)};
    const Point q = horizontal ? Point{p.x + 1, p.y} : Point{p.x, p.y + 1};
    return addCustomLineMagnetWithLine({p, q});
}

std::shared_ptr<QMStaticMagnetLineCustom> QMCanvas::addCustomLineMagnetWithLine(const QMLine &line)
{
    auto magnet = QMStaticMagnetLineCustom::staticMagnetLineWithLine(line, true, nullptr);
    // Works on a copy and goes through the setter; appending to the member directly would skip
    // both the undo step and the interface notification.
    Objects magnets = m_customLineMagnets;
    magnets.push_back(magnet);
    setCustomLineMagnets(std::move(magnets));
    return magnet;
}

void QMCanvas::removeCustomLineMagnet(const std::shared_ptr<qm::Archivable> &magnet)
{
    // Compares by object, not by position, so another guide on the same line stays. A magnet that
    // is not in the list still causes an undo step with an unchanged list.
    Objects magnets;
    for (const auto &m : m_customLineMagnets)
        if (m != magnet)
            magnets.push_back(m);
    setCustomLineMagnets(std::move(magnets));
}

// ---- Static magnets --------------------------------------------------------------------------------

MagnetList QMCanvas::staticMagnets() const
{
    // A request put off by updateStaticMagnetsWithGraphicWhenAsked is carried out here, on the
    // first reading.
    collectPendingStaticMagnets();
    return m_staticMagnets ? m_staticMagnets->allMagnets() : MagnetList();
}

const QMStaticMagnetIndex &QMCanvas::staticMagnetIndex() const
{
    collectPendingStaticMagnets();
    // Lets a reference be returned before anything was collected. A reference to the real index
    // can dangle after the next clearing or collection, which replaces the object, so callers
    // should not keep it.
    static const QMStaticMagnetIndex none{MagnetList()};
    return m_staticMagnets ? *m_staticMagnets : none;
}

void QMCanvas::updateStaticMagnetsWithGraphicWhenAsked(QMGraphic *graphic)
{
    // Targets prepared at the press are used at once if they still fit; otherwise the collection
    // is put off until someone reads the targets.
    if (graphic && takePreparedStaticMagnets({graphic}))
        return;
    // Clearing has to come first, as it also drops the pending request. A stored but empty weak
    // pointer means a request without a graphic, which differs from no request at all.
    clearStaticMagnets();
    m_pendingStaticMagnetsGraphic = graphic ? graphic->weak_from_this() : std::weak_ptr<qm::Object>();
}

// Nothing has moved since the request: the targets are those its moment would have collected.
void QMCanvas::collectPendingStaticMagnets() const
{
    if (!m_pendingStaticMagnetsGraphic)
        return;
    // The lock keeps the graphic alive during the collection. If it has died meanwhile, the
    // targets are collected as for no graphic.
    const std::shared_ptr<qm::Object> graphic = m_pendingStaticMagnetsGraphic->lock();
    // The const getters fill the targets lazily, hence the cast.
    auto *self = const_cast<QMCanvas *>(this);
    // Reset before collecting, so that reading the targets during the collection cannot start it
    // again.
    self->m_pendingStaticMagnetsGraphic.reset();
    self->updateStaticMagnetsWithGraphic(dynamic_cast<QMGraphic *>(graphic.get()));
}

void QMCanvas::clearStaticMagnets()
{
    m_pendingStaticMagnetsGraphic.reset();
    m_preparedStaticMagnets.reset();
    // An empty index takes the place of the old one; whoever holds the old one by shared pointer
    // can finish with it.
    m_staticMagnets = std::make_shared<const QMStaticMagnetIndex>(MagnetList());
    // The custom guides are the canvas's own objects and outlive a collection, whereas the other
    // lines are built anew. Without this a guide used in the last drag would still count as used
    // in the next.
    for (const auto &object : m_customLineMagnets)
        if (auto line = std::dynamic_pointer_cast<QMStaticMagnetLine>(object))
            line->setIsUsed(false);
}

MagnetList QMCanvas::layoutMagnetMagnets() const
{
    MagnetList magnets;
    const Point o = origin();
    const double w = width(), h = height();
    if (isColumnsLayoutMagnetEnabled()) {
        // Only the direction of the unit-long line matters here; the x positions are the edges of
        // the gutters that drawLayoutMagnetWithTransformer fills.
        for (double x : gridPositions(o.x, m_layoutMagnetGutterWidth, m_layoutMagnetColumnWidth, w))
            magnets.push_back(QMStaticMagnetLineSide::staticMagnetLineWithLine({{x, 0}, {x, 1}}, true, 3, nullptr));
    }
    if (isRowsLayoutMagnetEnabled()) {
        // Rows are laid out from the origin's distance to the canvas's y-axis start (the top
        // edge of a flipped canvas), so the grid covers the canvas whichever edge that is.
        const double base = m_isFlipped ? h - o.y : o.y;
        for (double y : gridPositions(base, m_layoutMagnetGutterHeight, m_layoutMagnetRowHeight, h)) {
            // Maps back from the distance to the y coordinate. On a flipped canvas of height 100
            // with origin y 100, gutter 10 and row 40, the positions 0, 40, 50, 90 become 100, 60,
            // 50, 10.
            const double ly = m_isFlipped ? h - y : y;
            magnets.push_back(QMStaticMagnetLineSide::staticMagnetLineWithLine({{0, ly}, {1, ly}}, true, 3, nullptr));
        }
    }
    raisePriorities(magnets, 10);
    return magnets;
}

MagnetList QMCanvas::iconMagnetMagnets() const
{
    MagnetList magnets;
    if (!isIconMagnetEnabled())
        return magnets;
    // The figure is a square on the shorter side, placed at (0, 0) and not centred on a longer
    // canvas. With a side of 1024, u is 64 and the lines fall at 0, 64, 320, 512, 704, 960 and
    // 1024.
    const double s = std::min(width(), height());
    const double u = s / 16;
    for (int k : kIconSteps) {
        magnets.push_back(QMStaticMagnetLine::staticMagnetLineWithLine({{0, k * u}, {s, k * u}}, true, nullptr));
        magnets.push_back(QMStaticMagnetLine::staticMagnetLineWithLine({{k * u, 0}, {k * u, s}}, true, nullptr));
    }
    const Point c{s / 2, s / 2};
    // The lines at 5 and 11 enclose a square: the first circle touches its sides, the second
    // passes through its corners, and the third touches the lines at 1 and 15. With u 64 the radii
    // are 192, about 271.5 and 448.
    for (double r : {3 * u, 3 * std::sqrt(2.0) * u, 7 * u})
        magnets.push_back(QMStaticMagnetCircle::staticMagnetCircleWithCenter(c, r));
    magnets.push_back(QMStaticMagnetLine::staticMagnetLineWithLine({{0, 0}, {s, s}}, true, nullptr));
    magnets.push_back(QMStaticMagnetLine::staticMagnetLineWithLine({{0, s}, {s, 0}}, true, nullptr));
    raisePriorities(magnets, 10);
    return magnets;
}

MagnetList QMCanvas::watchIconMagnetMagnets() const
{
    MagnetList magnets;
    if (!isWatchIconMagnetEnabled())
        return magnets;
    const double s = std::min(width(), height());
    const double r = s / 2;
    // Six sides of a hexagon inscribed in the circle, each from one corner to the next 60 degrees
    // on.
    for (int a = 0; a <= 300; a += 60)
        magnets.push_back(
            QMStaticMagnetLine::staticMagnetLineWithLine({watchPoint(r, a), watchPoint(r, a + 60)}, false, nullptr));
    // Six diameters 30 degrees apart; stopping at 150 avoids repeating them from the other end.
    for (int a = 0; a <= 150; a += 30)
        magnets.push_back(
            QMStaticMagnetLine::staticMagnetLineWithLine({watchPoint(r, a), watchPoint(r, a + 180)}, false, nullptr));
    // The last radius is that of the circle touching the hexagon's sides. For a side of 200 the
    // radii are 100, 70, 60, 50, 20 and about 86.6.
    for (double radius : {10 * s / 20, 7 * s / 20, 6 * s / 20, 5 * s / 20, 2 * s / 20, s * std::sqrt(3.0) / 4})
        magnets.push_back(QMStaticMagnetCircle::staticMagnetCircleWithCenter({r, r}, radius));
    return magnets;
}

MagnetList QMCanvas::generalCanvasMagnets()
{
    // This also discards the current index, any pending request and any prepared targets, so a
    // caller must store its new index after this call, not before.
    clearStaticMagnets();
    MagnetList magnets = layoutMagnetMagnets();
    for (auto part : {&QMCanvas::iconMagnetMagnets, &QMCanvas::watchIconMagnetMagnets}) {
        MagnetList more = (this->*part)();
        magnets.insert(magnets.end(), more.begin(), more.end());
    }
    if (areCustomLineMagnetsEnabled())
        for (const auto &object : m_customLineMagnets)
            if (auto line = std::dynamic_pointer_cast<QMStaticMagnetLine>(object))
                magnets.push_back(line);
    return magnets;
}

void QMCanvas::updateStaticMagnetsWithGraphic(QMGraphic *graphic)
{
    updateStaticMagnetsWithGraphics(graphic ? std::vector<QMGraphic *>{graphic} : std::vector<QMGraphic *>{});
}

void QMCanvas::prepareStaticMagnetsWithGraphics(const std::vector<QMGraphic *> &graphics,
                                                 const QMModelViewTransformer *transformer)
{
    // From here on an early return leaves nothing prepared, and the drag then collects its targets
    // itself.
    m_preparedStaticMagnets.reset();
    if (graphics.empty())
        return;
    std::vector<std::weak_ptr<qm::Object>> weak;
    for (QMGraphic *graphic : graphics) {
        if (!graphic)
            return;
        weak.push_back(graphic->weak_from_this());
    }
    // The collection goes through the list of a drag: only between drags is it free.
    if (m_pendingStaticMagnetsGraphic || (m_staticMagnets && !m_staticMagnets->magnets().empty()))
        return;
    // The collection below overwrites the member, so the present index is set aside and put back
    // once the result has been moved out.
    std::shared_ptr<const QMStaticMagnetIndex> before = m_staticMagnets;
    updateStaticMagnetsWithGraphics(graphics);
    // The renderer object serves as the stamp of the canvas's state: the prepared targets hold
    // only while the canvas still has this same one.
    PreparedStaticMagnets prepared{std::move(weak), renderer(), m_activeGroup, std::move(m_staticMagnets)};
    m_staticMagnets = std::move(before);
    // The first move starts where the graphics are now: what it reaches from there is made
    // while the press waits for it.
    Rect moving = Rect::null();
    for (QMGraphic *graphic : graphics)
        if (const QMRectangularGraphic *rectangular = graphic->asRectangularGraphic())
            moving = moving.unionWith(rectangular->rectInCanvasSpace());
    if (transformer && prepared.index && !moving.isNull()) {
        std::vector<std::size_t> near;
        // The positions found are thrown away; the call is made for the lines the index creates
        // while answering. The reach is a view length, so it is converted to model units at the
        // current zoom. Without a transformer this step is left out and the index is kept all the
        // same.
        prepared.index->positionsNear(*QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(moving, nullptr),
                                      transformer->modelLengthForViewLength(prepared.index->indexedReach()), near);
    }
    m_preparedStaticMagnets = std::move(prepared);
}

bool QMCanvas::takePreparedStaticMagnets(const std::vector<QMGraphic *> &graphics)
{
    if (!m_preparedStaticMagnets)
        return false;
    // Taken out before the checks, so prepared targets serve one attempt only and are dropped if
    // they do not fit.
    PreparedStaticMagnets prepared = std::move(*m_preparedStaticMagnets);
    m_preparedStaticMagnets.reset();
    // Any change since, of a graphic or the canvas, leaves them stale.
    const std::shared_ptr<qm::Object> snapshot = prepared.renderer.lock();
    if (!snapshot || snapshot != m_renderer || prepared.activeGroup != m_activeGroup
        || prepared.graphics.size() != graphics.size())
        return false;
    // The graphics have to be the same objects in the same order: targets prepared for A, B are
    // refused for B, A. An expired entry gives null and does not match a live graphic.
    for (std::size_t i = 0; i < graphics.size(); ++i)
        if (prepared.graphics[i].lock().get() != graphics[i])
            return false;
    // Resets the guides' used marks and any pending request. It installs an empty index, so the
    // prepared one has to be stored after it.
    clearStaticMagnets();
    m_staticMagnets = std::move(prepared.index);
    return true;
}

void QMCanvas::updateStaticMagnetsWithGraphics(const std::vector<QMGraphic *> &graphics)
{
    if (takePreparedStaticMagnets(graphics))
        return;
    // Border width, path outline and the lines through the graphic's origin apply to one moving
    // graphic only; for several, or none, the border width is 0.
    QMGraphic *single = graphics.size() == 1 ? graphics.front() : nullptr;
    auto *rect = dynamic_cast<QMRectangularGraphic *>(single);
    const double borderWidth = single ? single->alignmentBorderWidth() : 0;

    MagnetList magnets;
    magnets.push_back(QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
        borderWidth, {0, 0}, nullptr, QStringLiteral("point")));

    // Rectangles of fractional size and groups keep their own pixel phase.
    Point offset{0, 0};
    if (single) {
        // A rectangle 10.5 wide at x 3.25 gives the grid its own origin as offset, while one of
        // whole width and height leaves the offset at (0, 0). A group takes its origin whatever
        // its size.
        const bool fractional = rect && (std::fabs(std::round(rect->width()) - rect->width()) >= qm::kGeometryTolerance ||
                                         std::fabs(std::round(rect->height()) - rect->height()) >= qm::kGeometryTolerance);
        if (dynamic_cast<QMGroup *>(single) || fractional)
            offset = single->rectInCanvasSpace().origin;
    } else if (graphics.size() >= 2) {
        // The null rectangle is the neutral start of the union. It stays null if the list holds no
        // graphic, and the offset then remains (0, 0).
        Rect all = Rect::null();
        for (QMGraphic *graphic : graphics)
            if (graphic)
                all = all.unionWith(graphic->rectInCanvasSpace());
        if (!all.isNull())
            offset = all.origin;
    }
    magnets.push_back(QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
        borderWidth, offset, nullptr, QStringLiteral("rect")));

    // The canvas border, met by the outer edge of the stroke rather than the geometric rectangle.
    const double b = borderWidth / 2;
    Point low{b, b};
    Point high{width() - b, height() - b};
    if (auto *path = dynamic_cast<QMPathGraphic *>(single)) {
        const qm::BezierPath stroke = path->strokeBezierPathForConversion();
        if (stroke.elementCount() >= 1) {
            const Rect r = path->rectInCanvasSpace();
            Rect t = r;
            if (path->hasStroke()) {
                // A path's stroke can reach out differently on each side, so its real bounds
                // replace the half width. They are brought into canvas space first, to be
                // comparable with the path's rectangle.
                const Rect bounds = stroke.transformed(path->canvasFromGroupTransform()).bounds();
                if (!bounds.isNull())
                    t = bounds;
            }
            // If the rectangle starts at x 10 and the stroke at 7, the line goes to 3, where the
            // stroke just meets the edge at 0. Without a stroke both rectangles are equal and the
            // lines are the plain canvas edges.
            low = {r.origin.x - t.origin.x, r.origin.y - t.origin.y};
            high = {width() - (t.maxX() - r.maxX()), height() - (t.maxY() - r.maxY())};
        }
    }
    using Side = QMStaticMagnetLineSide;
    magnets.push_back(Side::staticMagnetLineWithLine({{low.x, low.y}, {high.x, low.y}}, true, 1, nullptr));
    magnets.push_back(Side::staticMagnetLineWithLine({{high.x, low.y}, {high.x, high.y}}, true, 2, nullptr));
    magnets.push_back(Side::staticMagnetLineWithLine({{high.x, high.y}, {low.x, high.y}}, true, 1, nullptr));
    magnets.push_back(Side::staticMagnetLineWithLine({{low.x, high.y}, {low.x, low.y}}, true, 2, nullptr));

    // Has to run before the new index is stored at the end, because it clears the one in place.
    MagnetList general = generalCanvasMagnets();
    magnets.insert(magnets.end(), general.begin(), general.end());

    if (single) {
        // A horizontal and a vertical line through the place where the graphic stands now, so that
        // a drag can keep to its starting row or column.
        const Point o = single->rectInCanvasSpace().origin;
        const qm::Value onlyRectangles(qm::ValueMap{{QStringLiteral("onlyForDynamicMagnetRectangle"), true}});
        magnets.push_back(
            QMStaticMagnetLineProportional::staticMagnetLineWithLine({o, {o.x + 1, o.y}}, true, nullptr, onlyRectangles));
        magnets.push_back(
            QMStaticMagnetLineProportional::staticMagnetLineWithLine({o, {o.x, o.y + 1}}, true, nullptr, onlyRectangles));
    }

    // Large canvases offer only the targets of the group the user works in.
    // A group of over 50 makes the canvas large: only a small one is walked whole to find out.
    Graphics candidates = m_activeGroup ? m_activeGroup->shapesAndGroupsAndFrames() : Graphics();
    // A group of 12 on a canvas of 300 graphics offers its 12, and on a canvas of 40 it offers all
    // 40. Without an active group all graphics are offered, however many there are.
    if (!m_activeGroup || candidates.size() <= 50) {
        Graphics all = allShapesAndGroupsAndFramesOuterFirst();
        if (all.size() <= 50 || !m_activeGroup)
            candidates = std::move(all);
    }
    // Their side lines are made by the index, only those a snap comes near.
    auto *frame = dynamic_cast<QMFrame *>(single);
    std::vector<QMRectangularGraphic *> targets;
    for (const auto &graphic : candidates) {
        auto *target = dynamic_cast<QMRectangularGraphic *>(graphic.get());
        // Graphics that depend on the frame being changed would shift along with it, so they are
        // no fixed targets. Hidden graphics are left out too, also when it is an enclosing group
        // that hides them.
        if (!target || (frame && graphic->dependsOnFrame(frame)) || !target->isTransitivelyVisible())
            continue;
        targets.push_back(target);
    }
    // Replaces the empty index left by generalCanvasMagnets. It is shared and const, so a drawing
    // pass that holds an earlier one is not disturbed.
    m_staticMagnets = std::make_shared<const QMStaticMagnetIndex>(magnets, targets);
}

// ---- Drawing ---------------------------------------------------------------------------------------

void QMCanvas::drawMagnetsWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &t)
{
    // Only a target collected and made so far can have been used: nothing else shows.
    if (m_staticMagnets && !m_pendingStaticMagnetsGraphic) {
        const QMDocument *document = owningDocument();
        const bool usePixelGrid = document ? document->usePixelGrid() : false;
        const bool useGuides = document ? document->useGuides() : false;
        const std::shared_ptr<const QMStaticMagnetIndex> targets = m_staticMagnets; // drawing must not see it go
        // Walks only the lines the index has made so far; visiting the others would create lines
        // just to draw them.
        for (std::size_t position : targets->madePositions())
            targets->magnets()[position]->drawWithTransformer(context, t, usePixelGrid, useGuides);
    }
    // The user's guides show only while the canvas is in the selection; the layout grid and icon
    // figures depend on their own flags alone.
    if (isInSelection())
        drawCustomLineMagnetsWithTransformer(context, t);
    drawLayoutMagnetWithTransformer(context, t);
}

void QMCanvas::drawCustomLineMagnetsWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &t)
{
    if (!areCustomLineMagnetsEnabled())
        return;
    const Objects guides = m_customLineMagnets; // drawing must not see the list change
    for (const auto &object : guides) {
        auto guide = std::dynamic_pointer_cast<QMStaticMagnetLine>(object);
        if (!guide)
            continue;
        const bool hovered = t.hoveredMagnet() && t.hoveredMagnet() == static_cast<QMMagnet *>(guide.get());
        const QMLine view = t.viewLineForModelLine(guide->line());
        // Too short in the view to have a direction. Leaving here also keeps the projection of the
        // mouse further down from dividing by zero.
        if (view.start.isClose(view.end, qm::kGeometryTolerance))
            continue;
        const std::vector<Point> ends = QMStaticMagnetLine::intersectionsOfInfiniteLineWithRect(view, t.viewBounds());
        // A guide that only touches a corner of the view crosses it nowhere.
        if (ends.size() != 2 || ends[0].isClose(ends[1], qm::kGeometryTolerance))
            continue;
        context.saveGState();
        context.setStrokeColor(qm::Color::rgb(1, 0, 0, hovered ? 1.0 : 0.3));
        context.setLineWidth(1);
        qm::BezierPath segment;
        // At pixel centres a line of width 1 fills one row or column of pixels and is not spread
        // over two.
        segment.moveTo({pixelCentre(ends[0].x), pixelCentre(ends[0].y)});
        segment.lineTo({pixelCentre(ends[1].x), pixelCentre(ends[1].y)});
        context.strokePath(segment);
        context.restoreGState();
        if (!hovered)
            continue;

        // Distances to the canvas edges in red and to the origin in the outline colour.
        const Point f = guide->line().start, e = guide->line().end;
        // Whatever is not vertical is measured by the y of its start point. For a vertical guide
        // at 50 on a canvas 200 wide with origin x 20, a is 50, b is 150 and c is 30.
        const bool vertical = std::fabs(f.x - e.x) < qm::kGeometryTolerance;
        const Point o = origin();
        double a, b, c;
        if (vertical) {
            a = f.x;
            b = width() - f.x;
            c = f.x - o.x;
        } else {
            a = f.y;
            b = height() - f.y;
            c = f.y - o.y;
        }
        const qm::Color red = qm::Color::rgb(1, 0, 0, 1);
        const qm::TextLayout la = labelLayout(qm::prettyFloat1(a), red);
        const qm::TextLayout lb = labelLayout(qm::prettyFloat1(b), red);
        // On a flipped canvas the y distance to the origin is shown with its sign turned; x
        // distances are not affected.
        const qm::TextLayout lc = labelLayout(qm::prettyFloat1(!vertical && m_isFlipped ? -c : c),
                                              QMStyle::selectedGraphicOutlineColor());
        const double wa = la.usedRect().size.width, ha = la.usedRect().size.height;
        const double wb = lb.usedRect().size.width, hb = lb.usedRect().size.height;
        const double wc = lc.usedRect().size.width, hc = lc.usedRect().size.height;
        const Point mouse = t.viewPointForMouse();
        const Point d = view.end - view.start;
        // Projects the mouse onto the guide, so the labels travel along the line with the pointer:
        // 0 is the guide's start point and 1 its end point.
        const double along = ((mouse.x - view.start.x) * d.x + (mouse.y - view.start.y) * d.y) / (d.x * d.x + d.y * d.y);
        const Point P{view.start.x + along * d.x, view.start.y + along * d.y};
        if (vertical) {
            drawLabel(context, la, {P.x - wa - 5, P.y});
            drawLabel(context, lb, {P.x + 5, P.y});
            // a and c differ by the origin's x, so with the origin at 0 the third label would only
            // repeat the first. It goes on the left for a positive c, on the right for a negative
            // one, and on both sides when the guide passes exactly through the origin.
            if (std::fabs(a - c) >= qm::kGeometryTolerance) {
                const double y = P.y - 14;
                if (c >= 0)
                    drawLabel(context, lc, {P.x - wc - 5, y});
                if (c <= 0)
                    drawLabel(context, lc, {P.x + wb - wc + 5, y});
            }
        } else {
            // Shifted by the difference of the widths, so that the right ends of the two labels
            // line up.
            drawLabel(context, la, {P.x + wb - wa, P.y - hb - 5});
            drawLabel(context, lb, {P.x, P.y + 5});
            // With the origin in one of these corners c equals a, or b with its sign turned, and a
            // third label would add nothing.
            const bool originAtCorner = (std::fabs(o.x) < qm::kGeometryTolerance && std::fabs(o.y - height()) < qm::kGeometryTolerance) ||
                                        (std::fabs(o.x) < qm::kGeometryTolerance && std::fabs(o.y) < qm::kGeometryTolerance);
            if (!originAtCorner) {
                const double x = P.x + (c + P.x > 0 ? wb : wa) - wc;
                const double y = c > 0 ? P.y - 5 - ha - hc : P.y + 5 + hb + ha - hc;
                drawLabel(context, lc, {x, y});
                // A guide through the origin gets the label on its other side as well.
                if (std::fabs(c) < qm::kGeometryTolerance)
                    drawLabel(context, lc, {P.x, P.y - hb - 5 - ha});
            }
        }
    }
}

void QMCanvas::drawLayoutMagnetWithTransformer(qm::DrawingContext &context, const QMCanvasTransformer &t)
{
    context.saveGState();
    const qm::Color light = qm::Color::white(0.5, 0.03);
    const qm::Color strong = qm::Color::white(0.5, 0.1);
    const Rect canvasView = t.viewRectForModelRect({0, 0, width(), height()});
    // The clip leaves out one view unit along the two low edges and ends exactly at the far ones.
    // It stays in force for the figures too, until the state is restored at the end.
    context.clipToRect({canvasView.origin.x + 1, canvasView.origin.y + 1, canvasView.size.width - 1,
                        canvasView.size.height - 1});
    const double ox = origin().x, oy = origin().y;
    const double w = width(), h = height();
    const double gw = m_layoutMagnetGutterWidth, gh = m_layoutMagnetGutterHeight;
    const double pw = gw + m_layoutMagnetColumnWidth, ph = gh + m_layoutMagnetRowHeight;
    auto fill = [&](const Rect &model, const qm::Color &color) {
        context.setFillColor(color);
        context.fillRect(t.viewRectForModelRect(model));
    };

    // Gutters outside the canvas are clipped away; the loops start at the first one that may show.
    if (isColumnsLayoutMagnetEnabled() && pw > 0) {
        // The first gutter follows one column after the origin: origin 0, column 40 and gutter 10
        // fill 40 to 50 and 90 to 100, which are the edges the snap lines use.
        double x = skipTo(ox + m_layoutMagnetColumnWidth, -pw, pw);
        do {
            // Each gutter is split at the origin's y, and the stronger shade marks the part on the
            // side towards which the rows run; a flipped canvas swaps the two.
            fill({x, oy, gw, h - oy}, m_isFlipped ? light : strong);
            fill({x, 0, gw, oy}, m_isFlipped ? strong : light);
            x += pw;
        } while (x < w);
        // The gutters before the origin, drawn towards 0 and in the light shade over the whole
        // height. The loop ends once a gutter would lie wholly left of the canvas.
        x = skipDownTo(ox - gw, w + pw, pw);
        do {
            fill({x, 0, gw, h}, light);
            x -= pw;
        } while (x > -gw);
    }
    if (isRowsLayoutMagnetEnabled() && ph > 0) {
        // The lower bound allows for one more row, because on an unflipped canvas the gutter is
        // filled a row height beyond y.
        double y = skipTo(oy, -ph - m_layoutMagnetRowHeight, ph);
        do {
            const double y1 = m_isFlipped ? y : y + m_layoutMagnetRowHeight;
            fill({ox, y1, w - ox, gh}, m_isFlipped ? light : strong);
            fill({0, y1, ox, gh}, light);
            y += ph;
        } while (y < h);
        y = skipDownTo(oy, h + ph, ph);
        do {
            // On a flipped canvas the rows run towards smaller y, so a row comes before the
            // gutter: origin y 100, row 40 and gutter 10 fill 50 to 60, then 0 to 10. Unflipped,
            // the gutter directly adjoins the origin.
            const double y2 = m_isFlipped ? y - ph : y - gh;
            fill({ox, y2, w, gh}, m_isFlipped ? strong : light);
            fill({0, y2, ox, gh}, light);
            y -= ph;
        } while (y > 0);
    }

    const double s = std::min(w, h);
    auto strokeFigure = [&](const qm::BezierPath &figure) {
        qm::BezierPath view = t.viewBezierPathForModelBezierPath(figure);
        // Sharpening works on view coordinates, so it has to follow the transformation; done on
        // the model path it would be undone by the zoom.
        qm::sharpen(view);
        context.setStrokeColor(qm::Color::rgb(1, 0, 0, 0.2));
        context.setLineWidth(1);
        context.strokePath(view);
    };
    if (isWatchIconMagnetEnabled()) {
        const double r = s / 2;
        qm::BezierPath figure;
        // Starting at the last corner lets the six lines that follow close the hexagon.
        figure.moveTo(watchPoint(r, 300));
        for (int a = 0; a <= 300; a += 60)
            figure.lineTo(watchPoint(r, a));
        for (int a = 0; a <= 150; a += 30) {
            figure.moveTo(watchPoint(r, a));
            figure.lineTo(watchPoint(r, a + 180));
        }
        // The circles' start points all lie on the horizontal diameter drawn above, so a segment
        // joining one to the next adds no new line to the figure.
        figure.moveTo({s, r});
        for (double radius : {r, 0.7 * r, 0.6 * r, 0.5 * r, 0.2 * r, std::sqrt(3.0) / 2 * r})
            figure.appendBezierPathWithArcWithCenter({r, r}, radius, 0, 360);
        strokeFigure(figure);
    }
    // The lines and circles repeat those of iconMagnetMagnets; change the two together, or the
    // figure shown no longer matches what a drag snaps to.
    if (isIconMagnetEnabled()) {
        const double u = s / 16;
        qm::BezierPath figure;
        for (int k : kIconSteps) {
            figure.moveTo({0, k * u});
            figure.lineTo({s, k * u});
            figure.moveTo({k * u, 0});
            figure.lineTo({k * u, s});
        }
        figure.moveTo({5 * u, 8 * u});
        for (double radius : {3 * u, 3 * std::sqrt(2.0) * u, 7 * u})
            figure.appendBezierPathWithArcWithCenter({s / 2, s / 2}, radius, 0, 360);
        figure.moveTo({0, 0});
        figure.lineTo({s, s});
        figure.moveTo({0, s});
        figure.lineTo({s, 0});
        // The rounded outline is only drawn and has no snap target of its own. For a side of 1024
        // its corner radius is about 219.5.
        qm::addIosRoundedRect(figure, {0, 0, s, s}, 3.43 * u, true, true, true, true);
        strokeFigure(figure);
    }
    context.restoreGState();
}
