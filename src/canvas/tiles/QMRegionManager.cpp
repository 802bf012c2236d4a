/*
 * Keeps the tiles that the clients of a canvas show, finds what changed on them and renders them
 * again. documentDidChange() collects changes, regionsInRect() turns them into tile damage and a
 * queue, and renderRegionsOfManagers() takes renderer snapshots, draws the queue on several
 * threads and uploads the bitmaps. While graphics are modified, each tile can keep pictures of the
 * still graphics below and above them, so that a pass draws little more than the modified ones.
 * Blocks of those pictures are also drawn ahead on a separate one-thread pool.
 */
#include "canvas/tiles/QMRegionManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <thread>
#include <unordered_set>

#include <QThread>
#include <QThreadPool>

#include "canvas/render/QMCanvasRenderer.h"
#include "canvas/render/QMGroupRenderer.h"
#include "canvas/tiles/QMRegion.h"
#include "canvas/tiles/QMRegionTextures.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMDocumentChanges.h"
#include "graphics/QMGraphicContainer.h"
#include "graphics/QMGroup.h"
#include "library/QMNullItem.h"
#include "platform/DrawingContext.h"

using qm::Rect;

QMRegionManager::QMRegionManager(std::shared_ptr<QMRegionTextures> textures) : m_textures(std::move(textures))
{
    // On one core the drawing ahead would take the time of the paint it is meant to spare.
    if (QThread::idealThreadCount() > 1) {
        m_aheadPool = std::make_unique<QThreadPool>();
        // With a single thread the drawings ahead run one after another, and they leave the other
        // cores to the passes.
        m_aheadPool->setMaxThreadCount(1);
    }
}

QMRegionManager::~QMRegionManager()
{
    // Blocks not begun are not needed any more; the pool waits for the one being drawn.
    if (m_aheadPool)
        m_aheadPool->clear();
}

// Records of the old canvas must go, or its graphics would look removed from the new one and their
// areas be drawn again. The new tiles start empty and therefore render whole, so the canvas need
// not be marked dirty. Clearing m_hasRecordedAllGraphics makes the next cleaning record everything
// anew.
void QMRegionManager::setCanvas(QMCanvas *canvas)
{
    endModifyingGraphics();
    dropLayers();
    m_canvas = canvas;
    m_clientRects.clear();
    m_regions.clear();
    m_dirtyGraphics.clear();
    m_dirtyGraphicsMovedInPlace.clear();
    m_oldCleanedGraphicDrawingRects.clear();
    m_hasRecordedAllGraphics = false;
    m_regionsWaitingForUpdate.clear();
    m_hasChangesToClean = true;
}

QMDocument *QMRegionManager::document() const
{
    return m_canvas && m_canvas->desk() ? m_canvas->desk()->document() : nullptr;
}

Rect QMRegionManager::rectOfInterest() const
{
    if (!m_canvas)
        return {};
    return Rect(qm::Point(), m_canvas->size());
}

// Tiles follow the zoom in display mode 2 and below zoom 1; otherwise they stay at the canvas's
// display scale and zooming needs no new bitmaps. With a display scale of 2, zoom 0.5 renders at
// 0.5, while zooms 1 and 8 both render at 2.
double QMRegionManager::scale() const
{
    const QMDocument *doc = document();
    if ((doc && doc->displayMode() == 2) || m_zoom < 1 || !m_canvas)
        return m_zoom;
    return m_canvas->displayScale();
}

void QMRegionManager::setZoom(double zoom)
{
    // The scale divides the tile size and may be the zoom itself, so zero, negative and non-finite
    // values are ignored.
    if (zoom == m_zoom || !std::isfinite(zoom) || !(zoom > 0))
        return;
    const double old = m_zoom;
    m_zoom = zoom;
    const QMDocument *doc = document();
    // Outside display mode 2, going from zoom 2 to 4 keeps the scale and the tiles; going from 2
    // to 0.5, or back, changes it.
    if ((doc && doc->displayMode() == 2) || zoom < 1 || old < 1)
        m_isCanvasDirty = true;
}

// Only notes what changed; the rectangles are worked out at the next regionsInRect(). Several
// changes may arrive before that and are merged here.
void QMRegionManager::documentDidChange(const QMDocumentChanges &changes)
{
    if (!m_canvas)
        return;
    m_hasChangesToClean = true;
    const auto found = changes.graphicsWithChangedAppearanceInCanvases.find(m_canvas->key());
    if (found != changes.graphicsWithChangedAppearanceInCanvases.end()) {
        const auto inPlace = changes.graphicsMovedInPlaceInCanvases.find(m_canvas->key());
        const auto *movedInPlace = inPlace != changes.graphicsMovedInPlaceInCanvases.end() ? &inPlace->second : nullptr;
        for (const auto &graphic : found->second) {
            const bool keptPlace = movedInPlace && movedInPlace->contains(graphic);
            // A graphic is listed once however often it is reported. Its flag stays true only
            // while each report says that it kept its place: one report without that makes it
            // false until the next cleaning.
            const auto [dirty, isNew] = m_dirtyGraphicsMovedInPlace.try_emplace(graphic->key(), keptPlace);
            if (isNew)
                m_dirtyGraphics.push_back(graphic);
            else
                dirty->second = dirty->second && keptPlace;
        }
    }
    // Looked up, not searched: an import of many pages lists every canvas in one change.
    if (!changes.canvasesWithChangedEntireContent.empty() &&
        changes.canvasesWithChangedEntireContent.contains(std::static_pointer_cast<QMCanvas>(m_canvas->shared_from_this()))) {
        // Single rectangles no longer matter after this: the tiles get damaged whole, the records
        // are made anew, and pictures of still graphics may show old content.
        m_isCanvasDirty = true;
        m_hasRecordedAllGraphics = false;
        dropLayers();
    }
}

namespace {
// A group's own drawing reaches beyond its members only through a shadow or a blend mode
// that touches the whole canvas; otherwise its members report their own rectangles.
bool countsAsDirtyArea(QMGraphic &graphic, const QMCanvas &canvas)
{
    auto *group = dynamic_cast<QMGroup *>(&graphic);
    if (!group)
        return true;
    // The root's area would be that of the whole canvas, so it adds nothing for itself.
    if (group == canvas.rootGroup())
        return false;
    const bool hasShadow = group->shadow() && !dynamic_cast<const QMNullItem *>(group->shadow().get());
    return group->isAffectingEntireCanvasWithBlendMode() || hasShadow;
}


// Moved out and back, a member may come back a rounding error away from where it was.
bool isSamePlace(const Rect &a, const Rect &b)
{
    // The tolerance grows with the value, from 1e-9 for values up to 1 to 5e-6 at 5000, because
    // rounding errors grow in the same way.
    const auto near = [](double u, double v) { return std::fabs(u - v) <= 1e-9 * std::max(1.0, std::fabs(u)); };
    return near(a.origin.x, b.origin.x) && near(a.origin.y, b.origin.y) && near(a.size.width, b.size.width)
           && near(a.size.height, b.size.height);
}

// Where the graphic's drawing changes pixels, blurs included, as its render snapshot culls.
Rect reachRect(QMGraphic &graphic)
{
    // The renderer's reach is preferred because it covers blurs; a graphic without a renderer
    // falls back to its drawing rectangle, and one that is not rectangular has no area.
    if (const std::shared_ptr<QMGraphicRenderer> renderer = graphic.renderer())
        return renderer->reachRectInCanvasSpace();
    QMRectangularGraphic *rectangular = graphic.asRectangularGraphic();
    return rectangular ? rectangular->drawingRectInCanvasSpace() : Rect::null();
}
} // namespace

// Gives both the present and the last recorded rectangle of a changed graphic: the first to draw
// it where it is, the second to erase it where it was. A graphic moved from x 0–10 to x 50–60
// yields both strips and not the gap. This must run before cleanDirtyDrawingRects(), which
// overwrites the recorded rectangles.
std::vector<Rect> QMRegionManager::dirtyDrawingRects(bool mayHaveLostGraphics) const
{
    std::vector<Rect> rects;
    if (!m_canvas || !m_hasChangesToClean)
        return rects;
    // This list and m_dirtyGraphicsMovedInPlace are filled and cleared together, so at() below
    // finds each graphic's key.
    for (const auto &graphic : m_dirtyGraphics) {
        // A group that drew a shadow when it was recorded and has lost it since still counts, so
        // that the old shadow is erased.
        if (!countsAsDirtyArea(*graphic, *m_canvas) && !m_groupsDrawingBeyondMembers.count(graphic->key()))
            continue;
        const auto old = m_oldCleanedGraphicDrawingRects.find(graphic->key());
        if (graphic->asRectangularGraphic()) {
            const Rect now = reachRect(*graphic);
            // Moved only where its group's anchor moved it back: nothing to draw again.
            if (old != m_oldCleanedGraphicDrawingRects.end() && isSamePlace(old->second, now)
                && m_dirtyGraphicsMovedInPlace.at(graphic->key()))
                continue;
            rects.push_back(now);
        }
        if (old != m_oldCleanedGraphicDrawingRects.end())
            rects.push_back(old->second);
    }
    // The areas of removed graphics. A graphic leaves through its group, which then holds
    // other members than recorded.
    if (!mayHaveLostGraphics)
        return rects;
    // Taking the graphics still on the canvas out of a copy of the records leaves the removed
    // ones. This visits the whole canvas, hence the early return above.
    std::unordered_map<std::uint64_t, Rect> gone = m_oldCleanedGraphicDrawingRects;
    m_canvas->forEachGraphic([&gone](QMGraphic &graphic) { gone.erase(graphic.key()); });
    for (const auto &[key, rect] : gone)
        rects.push_back(rect);
    return rects;
}

std::size_t QMRegionManager::rootMemberCount() const
{
    const QMGroup *root = m_canvas ? m_canvas->rootGroup() : nullptr;
    return root ? root->shapesAndGroups().size() + root->frames().size() : 0;
}

namespace {
// Separates members from frames in a recorded list, so a graphic that passes from one to the other
// shows as a change. It has to differ from the graphics' own keys.
constexpr std::uint64_t kFramesFollow = UINT64_MAX;

// Replaces the contents of the vector in spite of the name. The layout is members, separator,
// frames, then the clip's key or 0: members 5 and 6, frame 7 and no clip give 5, 6, separator, 7,
// 0. holdsMembership() reads the same layout, so the two must change together.
void appendMembership(const QMGroup &group, std::vector<std::uint64_t> &keys)
{
    keys.clear();
    keys.reserve(group.shapesAndGroups().size() + group.frames().size() + 2);
    for (const auto &member : group.shapesAndGroups())
        keys.push_back(member->key());
    keys.push_back(kFramesFollow);
    for (const auto &frame : group.frames())
        keys.push_back(frame->key());
    keys.push_back(group.clip() ? group.clip()->key() : 0);
}

// Compares in place without building a second list. The order counts too, so rearranged members
// are a changed membership.
bool holdsMembership(const QMGroup &group, const std::vector<std::uint64_t> &keys)
{
    const auto &members = group.shapesAndGroups(), &frames = group.frames();
    // The two extra entries are the separator and the clip. Once the sizes agree, the iterator
    // below cannot run past the end.
    if (keys.size() != members.size() + frames.size() + 2)
        return false;
    auto key = keys.begin();
    for (const auto &member : members)
        if (member->key() != *key++)
            return false;
    if (*key++ != kFramesFollow)
        return false;
    for (const auto &frame : frames)
        if (frame->key() != *key++)
            return false;
    return *key == (group.clip() ? group.clip()->key() : 0);
}
} // namespace

bool QMRegionManager::hasChangedMembership() const
{
    // A newcomer is a changed graphic not recorded yet; the root group's count is checked
    // apart, as the root is reported like any group but holds the canvas's whole content.
    if (rootMemberCount() != m_recordedRootMemberCount)
        return true;
    return std::any_of(m_dirtyGraphics.begin(), m_dirtyGraphics.end(), [&](const std::shared_ptr<QMGraphic> &graphic) {
        if (const QMGroup *group = graphic->asGroup()) {
            // A group without a record counts as changed, which leads to a full record that
            // includes it.
            const auto recorded = m_recordedMembership.find(group->key());
            return recorded == m_recordedMembership.end() || !holdsMembership(*group, recorded->second);
        }
        return graphic->asRectangularGraphic() && !m_oldCleanedGraphicDrawingRects.count(graphic->key());
    });
}

// Remembers the area to erase at the next change, and whether a group draws beyond its members
// now. The second must be stored because the group's shadow or blend mode may be gone when
// dirtyDrawingRects() asks. The else branch takes out a group that has stopped doing so.
void QMRegionManager::recordGraphic(QMGraphic &graphic)
{
    m_oldCleanedGraphicDrawingRects[graphic.key()] = reachRect(graphic);
    if (graphic.asGroup() && countsAsDirtyArea(graphic, *m_canvas))
        m_groupsDrawingBeyondMembers.insert(graphic.key());
    else
        m_groupsDrawingBeyondMembers.erase(graphic.key());
}

void QMRegionManager::recordAllGraphics()
{
    m_oldCleanedGraphicDrawingRects.clear();
    m_recordedMembership.clear();
    m_groupsDrawingBeyondMembers.clear();
    if (m_canvas) {
        const auto recordMembership = [this](const QMGroup &group) {
            appendMembership(group, m_recordedMembership[group.key()]);
        };
        // The root is recorded apart from the walk below, so its membership is known whether or
        // not the walk visits it.
        if (const QMGroup *root = m_canvas->rootGroup())
            recordMembership(*root);
        m_canvas->forEachGraphic([&](QMGraphic &graphic) {
            if (graphic.asRectangularGraphic())
                recordGraphic(graphic);
            if (const QMGroup *group = graphic.asGroup())
                recordMembership(*group);
        });
    }
    m_hasRecordedAllGraphics = true;
    m_recordedRootMemberCount = rootMemberCount();
    ++m_fullRecords;
}

// Brings the records up to the state that the damage was just computed for. The canvas-wide flag
// is cleared even if no change is waiting, as a zoom sets it without one.
void QMRegionManager::cleanDirtyDrawingRects(bool mayHaveLostGraphics)
{
    m_isCanvasDirty = false;
    if (!m_hasChangesToClean)
        return;
    // Changed graphics alone have new rectangles: a group moved as a whole reports each of its
    // members too. Only a group that gained or lost members makes every record anew.
    if (m_hasRecordedAllGraphics && !mayHaveLostGraphics) {
        // Group memberships need no update here: the caller found each changed group's members
        // equal to the record.
        for (const auto &graphic : m_dirtyGraphics)
            if (graphic->asRectangularGraphic() && graphic.get() != m_canvas->rootGroup())
                recordGraphic(*graphic);
    } else {
        recordAllGraphics();
    }
    m_dirtyGraphics.clear();
    m_dirtyGraphicsMovedInPlace.clear();
    m_hasChangesToClean = false;
}

std::shared_ptr<QMRegion> QMRegionManager::regionAtColumn(std::int64_t column, std::int64_t row)
{
    // The lookup inserts an empty slot for an unknown tile, which is filled below. Fetching a
    // known tile ends its just-updated state.
    auto &slot = m_regions[{column, row}];
    if (slot)
        slot->isJustUpdated = false;
    else
        slot = std::make_shared<QMRegion>(this, column, row);
    return slot;
}

// Returns the tiles under the rectangle of the asking client, creating those that are missing. The
// rectangles of all clients are remembered, so tiles that another client shows survive, while
// those that no client covers are dropped. Nothing is rendered here: tiles that need it wait in
// m_regionsWaitingForUpdate for renderRegionsOfManagers().
QMRegionManager::RegionList QMRegionManager::regionsInRect(const Rect &rect, ClientKey client)
{
    m_clientRects[client] = rect;
    for (auto &entry : m_regions)
        entry.second->isVisited = false;

    // The display mode can change the scale without a zoom change; the tiles follow it.
    if (scale() != m_renderedScale) {
        m_renderedScale = scale();
        m_isCanvasDirty = true;
    }
    const double t = QMRegion::kPixelSize / scale();
    RegionList result, toUpdate;
    const auto addToUpdate = [&toUpdate](const std::shared_ptr<QMRegion> &region) {
        // Two clients can cover the same tile, which must be queued only once.
        if (std::find(toUpdate.begin(), toUpdate.end(), region) == toUpdate.end())
            toUpdate.push_back(region);
    };
    for (const auto &[key, clientRect] : m_clientRects) {
        Rect r = clientRect.standardized().intersection(rectOfInterest());
        // The bounds are divided and cast to integers below, and casting a non-finite value is
        // undefined, so such a rectangle is replaced by the default one.
        if (r.isNull() || !std::isfinite(r.minX()) || !std::isfinite(r.minY()))
            r = Rect();
        // At scale 2 a tile covers 256 points, so a span from 100 to 600 takes the columns 0 to 2.
        // The last index is inclusive: a span that ends exactly at 512 also takes column 2.
        const auto first = [t](double v) { return std::int64_t(std::floor(v / t)); };
        const std::int64_t c0 = first(r.minX()), c1 = first(r.maxX());
        const std::int64_t r0 = first(r.minY()), r1 = first(r.maxY());
        for (std::int64_t column = c0; column <= c1; ++column)
            for (std::int64_t row = r0; row <= r1; ++row) {
                std::shared_ptr<QMRegion> region = regionAtColumn(column, row);
                region->isVisited = true;
                if (region->isEmpty)
                    addToUpdate(region);
                if (key == client)
                    result.push_back(region);
            }
    }
    // Has to follow the loop over all clients, since a tile unvisited by one may be visited by the
    // next.
    std::erase_if(m_regions, [](const auto &entry) { return !entry.second->isVisited; });

    // Asked once: it compares every changed group's members with the record.
    const bool mayHaveLostGraphics = m_hasChangesToClean && m_canvas && hasChangedMembership();
    if (m_isCanvasDirty) {
        for (const auto &region : result)
            region->damageWhole();
    } else {
        const std::vector<Rect> dirty = dirtyDrawingRects(mayHaveLostGraphics);
        if (!dirty.empty())
            for (const auto &region : result) {
                const Rect area = region->pointDrawingRect();
                for (const Rect &d : dirty)
                    if (d.intersects(area))
                        region->addDamage(d);
            }
    }
    // Damage left by an earlier pass that did not render a tile still waits.
    for (const auto &entry : m_regions)
        if (entry.second->isDamaged() && !entry.second->isEmpty)
            addToUpdate(entry.second);
    // The earlier queue is replaced without loss: tiles from it that are still held and not
    // rendered are found again by being empty or damaged.
    m_regionsWaitingForUpdate = std::move(toUpdate);
    // Comes last because it overwrites the old rectangles that the damage above was computed from.
    cleanDirtyDrawingRects(mayHaveLostGraphics);
    return result;
}

// The tiles are drawn from this snapshot, not from the live graphics. Without a canvas, or with a
// renderer of another type, there is none and bitmapForRegion() returns nothing.
void QMRegionManager::takeRendererSnapshot()
{
    m_renderer.reset();
    if (m_canvas)
        m_renderer = std::dynamic_pointer_cast<QMCanvasRenderer>(m_canvas->renderer());
}

// ---- Layers while graphics are modified ---------------------------------------------------------

namespace {
// The member of the root group that holds the graphic, or none when it left the canvas.
QMGraphic *topLevelMember(QMGraphic *graphic, const QMGroup *root)
{
    while (graphic && graphic->group() != root)
        graphic = graphic->group();
    return graphic;
}

// Whether both snapshots hold the very same members outside [begin, end).
bool haveSameStillMembers(const QMGroupRenderer &a, const QMGroupRenderer &b, std::size_t begin, std::size_t end)
{
    // Members are compared index by index, so the counts must agree first; a graphic inserted
    // among the still ones fails the test.
    if (a.memberCount() != b.memberCount() || end > a.memberCount())
        return false;
    return a.hasSameMembers(b, 0, begin) && a.hasSameMembers(b, end, a.memberCount());
}

using Band = QMCanvasRenderer::Band;

// The blocks that the bands reach, as drawnBlocks counts them.
std::vector<bool> blocksReached(const QMRegion::Layers &layers, int width, int height, const std::vector<Band> &bands)
{
    constexpr int size = QMRegion::Layers::kBlockSize;
    const int columns = layers.blockColumns, rows = (height + size - 1) / size;
    std::vector<bool> reached(std::size_t(columns) * std::size_t(rows));
    for (const Band &band : bands) {
        // A band's bottom and right are exclusive, hence the -1 below. Rows 30 to 65 reach the
        // block rows 0 to 2, as 30 / 32 is 0 and 64 / 32 is 2. A block touched by a single pixel
        // counts.
        const int top = std::max(0, band.top), bottom = std::min(height, band.bottom);
        const int left = std::max(0, band.left), right = std::min(width, band.right);
        for (int row = top / size; bottom > top && row <= (bottom - 1) / size; ++row)
            for (int column = left / size; right > left && column <= (right - 1) / size; ++column)
                reached[std::size_t(row) * std::size_t(columns) + std::size_t(column)] = true;
    }
    return reached;
}

// Those of the blocks that the layers lack.
std::vector<bool> missingOf(const QMRegion::Layers &layers, std::vector<bool> blocks)
{
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = blocks[i] && !layers.drawnBlocks[i];
    return blocks;
}

// The blocks next to the given ones (sideways and across corners) and those themselves.
std::vector<bool> withNeighbours(const std::vector<bool> &blocks, int columns)
{
    const int rows = columns > 0 ? int(blocks.size()) / columns : 0;
    // Marks go to a copy: set in place, they would be picked up by the loop and grow on across the
    // tile. One block in the middle of a 3 by 3 grid marks all nine.
    std::vector<bool> grown(blocks.size());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            if (!blocks[std::size_t(row) * std::size_t(columns) + std::size_t(column)])
                continue;
            for (int r = std::max(0, row - 1); r <= std::min(rows - 1, row + 1); ++r)
                for (int c = std::max(0, column - 1); c <= std::min(columns - 1, column + 1); ++c)
                    grown[std::size_t(r) * std::size_t(columns) + std::size_t(c)] = true;
        }
    return grown;
}

// The rectangles of the blocks: runs along each row of blocks, joined with the same run in the
// rows below.
std::vector<Band> bandsOfBlocks(const std::vector<bool> &blocks, int columns, int width, int height)
{
    constexpr int size = QMRegion::Layers::kBlockSize;
    const int rows = (height + size - 1) / size;
    std::vector<Band> parts;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns;) {
            if (!blocks[std::size_t(row) * std::size_t(columns) + std::size_t(column)]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < columns && blocks[std::size_t(row) * std::size_t(columns) + std::size_t(column)])
                ++column;
            // The fields are top, bottom, left and right. The last row and column of blocks are
            // cut to the bitmap's size, which need not be a multiple of 32.
            const Band part{row * size, std::min(height, (row + 1) * size), first * size, std::min(width, column * size)};
            // Only a run with the same left and right edges, ending just where this one starts, is
            // extended. Two rows of blocks 0 and 1 become one band of 64 by 64 pixels; rows of
            // different widths stay separate.
            const auto above = std::find_if(parts.begin(), parts.end(), [&part](const Band &p) {
                return p.bottom == part.top && p.left == part.left && p.right == part.right;
            });
            if (above != parts.end())
                above->bottom = part.bottom;
            else
                parts.push_back(part);
        }
    return parts;
}

bool sharesABlock(const std::vector<bool> &a, const std::vector<bool> &b)
{
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] && b[i])
            return true;
    return false;
}

// Marks the blocks that the drawn bands hold whole.
void markDrawnBlocks(QMRegion::Layers &layers, int width, int height, const std::vector<Band> &drawn)
{
    constexpr int size = QMRegion::Layers::kBlockSize;
    const int columns = layers.blockColumns, rows = (height + size - 1) / size;
    // Rounds inwards, opposite to blocksReached(), as a partly drawn block must not be taken for a
    // finished one. A band over rows 10 to 70 holds only block row 1 whole, rows 32 to 64. A block
    // cut by the bitmap's edge is whole once the band gets to that edge.
    for (const Band &band : drawn)
        for (int row = (band.top + size - 1) / size; row < rows; ++row) {
            if (std::min(height, (row + 1) * size) > band.bottom)
                break;
            for (int column = (band.left + size - 1) / size; column < columns; ++column) {
                if (std::min(width, (column + 1) * size) > band.right)
                    break;
                layers.drawnBlocks[std::size_t(row) * std::size_t(columns) + std::size_t(column)] = true;
            }
        }
}
} // namespace

// Pictures of a band of the blocks around where a gesture last reached in a tile, drawn on the
// manager's own thread between passes: a pass that reaches them copies them instead of drawing
// them.
struct QMRegion::Layers::Ahead {
    // The pool's thread moves a drawing from Queued to Drawing and then Done; a pass or
    // dropLayers() may move it from Queued to Taken instead. Both leave Queued by
    // compare-and-exchange, so just one side wins.
    enum State { Queued, Drawing, Done, Taken };
    std::atomic<int> state{Queued};
    // The blocks asked for, as drawnBlocks counts them.
    std::vector<bool> blocks;
    // Their band, as drawn (widened) once Done, and its pictures.
    std::vector<Band> below, above;
    // Written by the pool's thread while Drawing, and read by a pass only after it has seen Done
    // or waited for the future.
    std::vector<std::unique_ptr<qm::DrawingContext>> belowPictures, abovePictures;
    // Stays false when the drawing failed; the pass then draws these blocks itself.
    bool drawn = false;
    std::promise<void> finishing;
    // Initialised from the promise, which must therefore be declared before it.
    std::shared_future<void> finished = finishing.get_future().share();
};

// Copies finished drawings into the tile's pictures, and returns whether any finished drawing was
// used up, so that the caller works out again what is missing. Finished drawings are taken even if
// this pass does not want their blocks; unfinished ones matter only where they share a block with
// it.
bool QMRegionManager::takeBlocksDrawnAhead(QMRegion &region, const std::vector<bool> &wanted) const
{
    using Ahead = QMRegion::Layers::Ahead;
    QMRegion::Layers &layers = region.layers;
    bool took = false;
    for (auto it = layers.ahead.begin(); it != layers.ahead.end();) {
        Ahead &ahead = **it;
        int state = ahead.state.load(std::memory_order_acquire);
        if (state != Ahead::Done) {
            // Still ahead of the gesture: left to draw on.
            if (!sharesABlock(ahead.blocks, wanted)) {
                ++it;
                continue;
            }
            // Not begun: this pass draws what it needs itself.
            if (state == Ahead::Queued && ahead.state.compare_exchange_strong(state, Ahead::Taken)) {
                it = layers.ahead.erase(it);
                continue;
            }
            // Begun before this pass: it is nearer its end than a drawing begun now.
            ahead.finished.wait();
        }
        // Reached with the drawing done, either seen as such or waited for. The pictures are
        // copied before the blocks are marked, and blocks that the tile already had are not
        // counted twice.
        if (ahead.drawn) {
            QMCanvasRenderer::placeBandPictures(*layers.below, ahead.below, ahead.belowPictures);
            if (layers.above)
                QMCanvasRenderer::placeBandPictures(*layers.above, ahead.above, ahead.abovePictures);
            for (std::size_t i = 0; i < ahead.blocks.size() && i < layers.drawnBlocks.size(); ++i)
                if (ahead.blocks[i] && !layers.drawnBlocks[i]) {
                    layers.drawnBlocks[i] = true;
                    ++m_blocksDrawnAhead;
                }
        }
        it = layers.ahead.erase(it);
        took = true;
    }
    return took;
}

// Queues drawings of the blocks that the tile's pictures still lack: the reached ones, or with
// around also their neighbours. It needs the pictures made by layersForRegion(), whose size it
// reads. Once the gesture is finishing nothing is queued, because the pictures are about to be
// dropped.
void QMRegionManager::drawBlocksAhead(QMRegion &region, const std::vector<bool> &reached, bool around) const
{
    using Ahead = QMRegion::Layers::Ahead;
    QMRegion::Layers &layers = region.layers;
    if (!m_aheadPool || !m_layering || m_layering->isFinishing)
        return;
    // The gesture goes on from where it reached: the blocks around that, less those already
    // being drawn.
    std::vector<bool> blocks = missingOf(layers, around ? withNeighbours(reached, layers.blockColumns) : reached);
    // Without this, successive passes over the same spot would queue the same neighbours again.
    for (const auto &ahead : layers.ahead)
        for (std::size_t i = 0; i < blocks.size() && i < ahead->blocks.size(); ++i)
            blocks[i] = blocks[i] && !ahead->blocks[i];
    const int width = layers.below->pixelWidth(), height = layers.below->pixelHeight();
    const Layering &layering = *m_layering;
    // A drawing for each band: a pass waits only for the bands it reaches.
    for (const Band &band : bandsOfBlocks(blocks, layers.blockColumns, width, height)) {
        auto ahead = std::make_shared<Ahead>();
        ahead->blocks = blocksReached(layers, width, height, {band});
        ahead->below = {band};
        if (layers.above)
            ahead->above = {band};
        layers.ahead.push_back(ahead);
        // Everything the drawing needs is captured by value or shared, and nothing refers to the
        // tile or the manager. The layers can thus be dropped while it runs.
        m_aheadPool->start([ahead, renderer = layering.renderer, rect = layers.rect, scale = layers.scale, width,
                            height, below = QMCanvasRenderer::Members{0, layering.begin},
                            above = QMCanvasRenderer::Members{layering.end, SIZE_MAX}, hasAbove = bool(layers.above)] {
            int queued = Ahead::Queued;
            // The drawing was taken back before it began. Whoever took it also dropped it from the
            // tile's list, so no pass waits for its future.
            if (!ahead->state.compare_exchange_strong(queued, Ahead::Drawing))
                return;
            constexpr std::uint32_t mode = QMCanvasRenderer::kBackground | QMCanvasRenderer::kContent;
            // The picture below includes the background; the one above has content only and stays
            // transparent elsewhere. Both must succeed, as the blocks are marked drawn for the two
            // together.
            ahead->drawn =
                renderer->drawBandPictures(width, height, rect, scale, mode, below, ahead->below, ahead->belowPictures)
                && (!hasAbove
                    || renderer->drawBandPictures(width, height, rect, scale, QMCanvasRenderer::kContent, above,
                                                  ahead->above, ahead->abovePictures));
            // The release pairs with the acquire in takeBlocksDrawnAhead(), so a pass that sees
            // Done also sees the pictures. The future then wakes a pass already waiting.
            ahead->state.store(Ahead::Done, std::memory_order_release);
            ahead->finishing.set_value();
        });
    }
}

void QMRegionManager::waitForBlocksDrawnAhead()
{
    if (m_aheadPool)
        m_aheadPool->waitForDone();
}

// Makes the split and starts drawing its pictures before a gesture begins, so the first pass finds
// blocks ready. beginModifyingGraphics() takes the result over, and dropPreparedModification()
// discards it if no gesture follows.
void QMRegionManager::prepareToModifyGraphics(std::vector<std::shared_ptr<QMGraphic>> graphics)
{
    // Pictures a pass still has to draw from (a gesture just ended) stay for that pass.
    if (!m_aheadPool || m_isModifying || graphics.empty() || !m_canvas || (m_layering && !m_layering->isPrepared))
        return;
    dropLayers();
    takeRendererSnapshot();
    // The split a gesture modifying these would make.
    m_isModifying = true;
    m_modifiedGraphics = std::move(graphics);
    m_layerSplits = 0;
    // updateLayering() makes a split only while graphics are being modified, so the flag is on
    // just for this call.
    updateLayering();
    m_isModifying = false;
    if (!m_layering) {
        m_modifiedGraphics.clear();
        return;
    }
    // Until the gesture begins, passes neither draw from this split nor discard it:
    // bitmapForRegion() and updateLayering() both check this flag.
    m_layering->isPrepared = true;
    // The first pass redraws where the graphics reach now, and draws ahead around that itself.
    std::vector<Rect> reach;
    for (const auto &graphic : m_modifiedGraphics)
        if (const Rect rect = reachRect(*graphic); !rect.isNull())
            reach.push_back(rect);
    constexpr std::uint32_t mode = QMCanvasRenderer::kBackground | QMCanvasRenderer::kContent;
    for (auto &entry : m_regions) {
        QMRegion &region = *entry.second;
        const Rect rect = region.bitmapRect();
        // A tile never rendered has no bitmap rectangle to test, and one that the graphics do not
        // reach gains nothing from pictures yet.
        if (region.isEmpty
            || std::none_of(reach.begin(), reach.end(), [&rect](const Rect &r) { return r.intersects(rect); }))
            continue;
        std::vector<Band> bands;
        if (!layersForRegion(region) || !m_renderer->bandsRedrawingDamage(rect, region.bitmapScale(), mode, reach, bands))
            continue;
        const QMRegion::Layers &layers = region.layers;
        drawBlocksAhead(region, blocksReached(layers, layers.below->pixelWidth(), layers.below->pixelHeight(), bands),
                        false);
    }
}

// Does nothing once beginModifyingGraphics() has taken the split over, as that clears isPrepared.
void QMRegionManager::dropPreparedModification()
{
    if (!m_layering || !m_layering->isPrepared)
        return;
    dropLayers();
    m_modifiedGraphics.clear();
}

void QMRegionManager::beginModifyingGraphics(std::vector<std::shared_ptr<QMGraphic>> graphics)
{
    // What the press prepared stays: the next pass keeps it if the split is the same.
    if (m_layering && m_layering->isPrepared && !graphics.empty()) {
        // m_layerSplits is left as it is, so the prepared split counts towards the gesture's
        // limit.
        m_layering->isPrepared = false;
        m_isModifying = true;
        m_modifiedGraphics = std::move(graphics);
        return;
    }
    // Nothing was prepared, so the gesture starts without pictures, and the next pass makes the
    // split. An empty list leaves the manager as not modifying.
    dropLayers();
    m_isModifying = !graphics.empty();
    m_modifiedGraphics = std::move(graphics);
    m_layerSplits = 0;
}

// The split is only marked as finishing, not dropped: the next pass can still draw from its
// pictures, and renderRegionsOfManagers() drops it afterwards.
void QMRegionManager::endModifyingGraphics()
{
    m_isModifying = false;
    m_modifiedGraphics.clear();
    if (m_layering)
        m_layering->isFinishing = true;
}

// Returns whether tiles were damaged by this, in which case the caller must see to it that they
// are queued.
bool QMRegionManager::dropLayers()
{
    m_layering.reset();
    // A new generation keeps pictures of an earlier split from matching a later one in
    // layersForRegion().
    ++m_layerGeneration;
    // A layer composited over rounds once more than drawing each graphic did: what the tiles
    // composited over it is drawn again as without layers.
    bool added = false;
    for (auto &entry : m_regions) {
        QMRegion &region = *entry.second;
        for (const Rect &rect : region.layers.composed)
            region.addDamage(rect);
        added = added || !region.layers.composed.empty();
        // Drawing not begun ahead is not wanted any more.
        for (const auto &ahead : region.layers.ahead) {
            // A drawing already begun is left to finish on its own; it shares ownership of what it
            // uses.
            int queued = QMRegion::Layers::Ahead::Queued;
            ahead->state.compare_exchange_strong(queued, QMRegion::Layers::Ahead::Taken);
        }
        region.layers = {};
    }
    return added;
}

// Decides, for the snapshot just taken, whether the split of still and modified graphics can stay,
// must be replaced or must go. The result says whether tiles got new damage. It runs before the
// workers start, because they read m_layering without a lock.
bool QMRegionManager::updateLayering()
{
    const auto *root = m_renderer && m_renderer->canRenderMembersInLayers()
                         ? dynamic_cast<const QMGroupRenderer *>(m_renderer->rootGroupRenderer().get())
                         : nullptr;
    const bool canLayer = root && m_canvas && !m_renderer->drawOutlinesOnly();
    if (!m_isModifying) {
        if (m_layering && m_layering->isPrepared)
            return false;
        // The graphics below the gesture's are as the pictures show them: drawing the rest
        // over those pictures is what a whole render draws.
        if (m_layering && m_layering->isFinishing && canLayer && m_layering->renderer->hasSameBackground(*m_renderer)
            && static_cast<const QMGroupRenderer *>(m_layering->renderer->rootGroupRenderer().get())
                   ->hasSameMembers(*root, 0, m_layering->begin)) {
            // The pictures below stay in use, but the graphics above are now drawn straight.
            // Places where their picture was composited are therefore damaged, and the list is
            // cleared so that dropLayers() does not damage them again after the pass.
            bool added = false;
            for (auto &entry : m_regions) {
                QMRegion::Layers &layers = entry.second->layers;
                for (const Rect &rect : layers.composed)
                    entry.second->addDamage(rect);
                added = added || !layers.composed.empty();
                layers.composed.clear();
            }
            return added;
        }
        return m_layering && dropLayers();
    }
    if (!canLayer)
        return m_layering && dropLayers();
    // The run of top-level members that hold the modified graphics.
    const std::size_t count = root->memberCount();
    // The snapshot's members are matched by their renderer objects. Several modified graphics
    // inside one top-level group add that group once.
    std::unordered_set<const QMGraphicRenderer *> modified;
    for (const auto &graphic : m_modifiedGraphics)
        if (QMGraphic *member = topLevelMember(graphic.get(), m_canvas->rootGroup()))
            if (const std::shared_ptr<QMGraphicRenderer> renderer = member->renderer())
                modified.insert(renderer.get());
    // These start as an empty run, which remains if no modified graphic is found. With members 3
    // and 5 modified the run is 3 up to but not including 6, so member 4 is drawn along with them.
    std::size_t begin = count, end = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (modified.count(root->member(i).get())) {
            begin = std::min(begin, i);
            end = i + 1;
        }
    // The pictures stay valid as long as the run covers the same indices and the background and
    // all members outside it are the same; changes within the run do not matter.
    if (m_layering && m_layering->begin == begin && m_layering->end == end
        && m_layering->renderer->hasSameBackground(*m_renderer)
        && haveSameStillMembers(
            *static_cast<const QMGroupRenderer *>(m_layering->renderer->rootGroupRenderer().get()), *root, begin, end))
        return false;
    const bool added = dropLayers();
    // Without a run there is nothing to split. Past the limit the layers are given up for the rest
    // of the gesture, since a split that keeps changing costs new pictures each time.
    if (begin >= end || m_layerSplits >= kMaxLayerSplitsPerGesture)
        return added;
    // Counted even if the next test rejects the split. Of 10 members a run of 5 passes, as 10 is
    // not above 11, and a run of 6 is rejected with 12.
    ++m_layerSplits;
    // With most members between the modified ones, a tile costs about a whole render anyway.
    if (2 * (end - begin) > count + 1)
        return added;
    // A visible member above that does not blend normally needs the real pixels under it and
    // cannot be drawn on transparency. In that case the graphics above are drawn straight in each
    // pass.
    bool hasAbove = end < count;
    for (std::size_t i = end; i < count && hasAbove; ++i)
        if (const auto &member = root->member(i); member->isVisible() && !member->isClip() && !member->blendsNormally())
            hasAbove = false;
    if (hasAbove) {
        // The picture above is kept only if the graphics in it are more than one in
        // kFewAboveDivisor of all still ones; for fewer, drawing them straight is preferred. With
        // none drawn above, the test fails as well.
        const std::size_t above = root->drawnGraphicCount(end, count);
        hasAbove = above * kFewAboveDivisor > above + root->drawnGraphicCount(0, end);
    }
    // The generation is read after dropLayers() has raised it, so pictures left from before cannot
    // match. The split keeps its own snapshot, from which the pictures are drawn in later passes
    // too.
    m_layering = Layering{m_layerGeneration, begin, end, count, m_renderer, hasAbove, false};
    return added;
}

// Makes sure that the tile has pictures for the current split, scale and rectangle, creating blank
// ones if needed. False means that the tile must be rendered without layers.
bool QMRegionManager::layersForRegion(QMRegion &region) const
{
    const Layering &layering = *m_layering;
    const double scale = region.bitmapScale();
    const Rect rect = region.bitmapRect();
    QMRegion::Layers &layers = region.layers;
    if (layers.generation == layering.generation && layers.scale == scale && layers.rect == rect && layers.below)
        return true;
    // Past the gesture only the pictures already drawn serve.
    if (layering.isFinishing)
        return false;
    layers = {};
    // The small amount taken off keeps a rounding error from adding a pixel: 512.00000001 gives
    // 512 and not 513.
    const int width = int(std::ceil(rect.width() * scale - 1e-7)), height = int(std::ceil(rect.height() * scale - 1e-7));
    std::shared_ptr<qm::DrawingContext> below = qm::DrawingContext::makeBitmap(width, height, 1), above;
    if (layering.hasAbove)
        above = qm::DrawingContext::makeBitmap(width, height, 1);
    if (!below || (layering.hasAbove && !above))
        return false;
    constexpr int size = QMRegion::Layers::kBlockSize;
    const int columns = (width + size - 1) / size, rows = (height + size - 1) / size;
    // No block is marked as drawn yet. A full tile of 512 pixels has 16 by 16 of them, filled in
    // only where damage or the drawing ahead gets to.
    layers = {layering.generation, scale, rect, std::move(below), std::move(above),
              std::vector<bool>(std::size_t(columns) * std::size_t(rows)), columns, {}, {}};
    ++m_layerRenders;
    return true;
}

// Finds the blocks that the damage reaches, completes the pictures there, and draws the modified
// graphics between them. An empty result is no error: bitmapForRegion() then goes on to the ways
// without layers.
std::shared_ptr<const qm::DrawingContext> QMRegionManager::layeredBitmapForRegion(QMRegion &region) const
{
    const Layering &layering = *m_layering;
    const double scale = region.bitmapScale();
    const Rect rect = region.bitmapRect();
    constexpr std::uint32_t mode = QMCanvasRenderer::kBackground | QMCanvasRenderer::kContent;
    QMRegion::Layers &layers = region.layers;
    if (!layersForRegion(region))
        return nullptr;
    const int width = layers.below->pixelWidth(), height = layers.below->pixelHeight();
    // What the tile draws from the layers: its damage's bands, or the whole tile.
    const bool partial = !region.isDamagedWhole() && region.bitmap();
    std::vector<Band> needed;
    // Without a usable bitmap, or if the renderer cannot limit the redrawing to bands, the whole
    // tile is needed.
    if (!partial || !m_renderer->bandsRedrawingDamage(rect, scale, mode, region.damage(), needed))
        needed = {Band{0, height, 0, width}};
    // Past the gesture the graphics above are drawn straight: their picture is not needed.
    const bool composesAbove = layers.above && !layering.isFinishing;
    const std::vector<bool> reached = blocksReached(layers, width, height, needed);
    std::vector<bool> wanted = missingOf(layers, reached);
    if (!layers.ahead.empty() && takeBlocksDrawnAhead(region, wanted))
        wanted = missingOf(layers, reached);
    if (std::vector<Band> missing = bandsOfBlocks(wanted, layers.blockColumns, width, height); !missing.empty()) {
        m_blocksDrawnInPasses += std::size_t(std::count(wanted.begin(), wanted.end(), true));
        // Passed by reference and possibly widened by the drawing, so a copy is used and missing
        // keeps the bands as asked for.
        std::vector<Band> drawn = missing;
        // The still graphics come from the split's own snapshot, whose members outside the run
        // equal the current ones; the modified ones are drawn from m_renderer below.
        if (!layering.renderer->drawBandsOfBitmap(*layers.below, rect, scale, mode, {0, layering.begin}, drawn))
            return nullptr;
        if (composesAbove && !layering.renderer->drawBandsOfBitmap(*layers.above, rect, scale, QMCanvasRenderer::kContent,
                                                                   {layering.end, SIZE_MAX}, missing))
            return nullptr;
        markDrawnBlocks(layers, width, height, drawn);
    }
    std::vector<Rect> fromLayers;
    // With a picture above, only the run itself is drawn between the two; without one, everything
    // from the run's start up to the top. For the run 3 to 6 of 10 members that means members 3 to
    // 5, or 3 to 9.
    std::shared_ptr<const qm::DrawingContext> composed = m_renderer->bitmapComposingLayers(
        *layers.below, composesAbove ? layers.above.get() : nullptr, rect, scale, mode,
        {layering.begin, composesAbove ? layering.end : SIZE_MAX}, partial ? region.bitmap().get() : nullptr,
        region.damage(), &fromLayers);
    if (!composed)
        return nullptr;
    ++m_layeredRenders;
    // Queued after this tile's own bitmap is composed, for the benefit of the next pass.
    drawBlocksAhead(region, reached);
    // Notes where the picture above was composited, so that those places can be drawn again when
    // the layers go. A whole render, or more than 64 rectangles, is noted as the whole tile: 60
    // held and 5 new ones become one.
    if (composesAbove) {
        if (!partial || layers.composed.size() + fromLayers.size() > 64)
            layers.composed = {rect};
        else
            layers.composed.insert(layers.composed.end(), fromLayers.begin(), fromLayers.end());
    }
    return composed;
}

// ---- Rendering ---------------------------------------------------------------------------------

std::shared_ptr<const qm::DrawingContext> QMRegionManager::bitmapForRegion(QMRegion &region) const
{
    // Tries the cheapest way first: the pictures of the split, then the held bitmap with only its
    // damage drawn again, then a whole render. Each of the first two may decline and return
    // nothing. It runs on worker threads, so it draws from the snapshot and not from the canvas.
    if (!m_renderer)
        return nullptr;
    const std::uint32_t mode =
        m_renderer->drawOutlinesOnly() ? QMCanvasRenderer::kBackground : QMCanvasRenderer::kBackground | QMCanvasRenderer::kContent;
    if (m_layering && !m_layering->isPrepared)
        if (std::shared_ptr<const qm::DrawingContext> layered = layeredBitmapForRegion(region))
            return layered;
    if (!region.isDamagedWhole() && region.bitmap())
        if (std::shared_ptr<const qm::DrawingContext> redrawn = m_renderer->bitmapRedrawingDamage(
                *region.bitmap(), region.bitmapRect(), region.bitmapScale(), mode, region.damage()))
        {
            ++m_partialRenders;
            return redrawn;
        }
    return m_renderer->bitmapForRect(region.bitmapRect(), region.bitmapScale(), mode);
}

// Renders the waiting tiles of several managers in one pass, so that they share the worker
// threads. Snapshots, splits and uploads stay on the calling thread; the workers only make
// bitmaps. The managers must not change until the workers have been joined.
void QMRegionManager::renderRegionsOfManagers(const std::vector<QMRegionManager *> &managers)
{
    RegionList list;
    for (QMRegionManager *manager : managers) {
        list.insert(list.end(), manager->m_regionsWaitingForUpdate.begin(), manager->m_regionsWaitingForUpdate.end());
        manager->m_regionsWaitingForUpdate.clear();
    }
    // An empty queue does not end the pass while a split exists: updateLayering() may still damage
    // tiles, and a finishing split has to be dropped.
    if (list.empty()
        && std::none_of(managers.begin(), managers.end(), [](QMRegionManager *m) { return bool(m->m_layering); }))
        return;
    // Workers only read the snapshots; the canvas builds them on this thread.
    for (QMRegionManager *manager : managers) {
        // Must come before updateLayering(), which compares this snapshot with the one the split
        // was made from.
        manager->takeRendererSnapshot();
        // What the layers of an earlier split, or of the ended gesture, left to draw again.
        if (manager->updateLayering())
            for (const auto &entry : manager->m_regions)
                if (entry.second->isDamaged() && !entry.second->isEmpty
                    && std::find(list.begin(), list.end(), entry.second) == list.end())
                    list.push_back(entry.second);
    }

    // Each index is handed out once, so no two threads render the same tile. This relies on the
    // list holding no duplicates and not changing while they run.
    std::atomic<std::size_t> next{0};
    const auto work = [&list, &next] {
        for (std::size_t i = next++; i < list.size(); i = next++)
            list[i]->updateRegionBitmap();
    };
    // hardware_concurrency() may return 0, which counts as 1 here. This thread works too, so 3
    // tiles on 8 cores start only two more threads.
    const std::size_t threads =
        std::min<std::size_t>(list.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < threads; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread &worker : workers)
        worker.join();

    // Only after joining, because the workers read the split and the tiles' pictures.
    for (QMRegionManager *manager : managers)
        if (manager->m_layering && manager->m_layering->isFinishing)
            manager->dropLayers();
    if (list.empty())
        return;
    for (const auto &region : list)
        region->updateTextureWithCurrentBitmap();
    // Managers may share one textures object, which must be finished once, after all the uploads.
    std::vector<QMRegionTextures *> finished;
    for (QMRegionManager *manager : managers)
        if (QMRegionTextures *textures = manager->m_textures.get())
            if (std::find(finished.begin(), finished.end(), textures) == finished.end()) {
                finished.push_back(textures);
                textures->finish();
            }
}
