/*
 * Shows a desk's canvases as tiles under an interface overlay and runs their zoom and scrolling.
 * The offset, counted from the corner of the desk's bounds, is the lasting value: scrollToOffset
 * derives the scroll position from it, and didScroll goes the other way. A zoom first fixes a
 * point of interest, then scrolls it back to its place in the window. refresh marks tiles as due
 * and asks for a paint, redisplay only asks; a paint renders due regions, then draws tiles and
 * overlay. Each canvas's region manager follows m_targetZoom, not the zoom on screen.
 */
#include "canvas/view/QMCanvasView.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <cairo.h>

#include "canvas/tiles/QMCanvasGizmos.h"
#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/view/QMCanvasGLSurface.h"
#include "canvas/tiles/QMDeskViewTransformer.h"
#include "canvas/tiles/QMRegion.h"
#include "canvas/tiles/QMRegionTextures.h"
#include "document/QMCanvas.h"
#include "foundation/QMEventTrace.h"
#include "document/QMDesk.h"
#include "document/QMDeskViewSettings.h"
#include "document/QMDocument.h"
#include "document/QMDocumentChanges.h"
#include "foundation/BezierPathGeometry.h"
#include "graphics/QMSymbolProviderID.h"
#include "foundation/QMTransition.h"
#include "platform/AttributedString.h"
#include "platform/DrawingContext.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMEditingTextView.h"

using qm::Point;
using qm::Rect;
using qm::Size;

namespace {
constexpr double kAnimationDuration = 0.2;
const qm::Color kBackgroundColor = qm::Color::rgb(0.98, 0.98, 0.98);

// A view coordinate on a pixel centre: rounded to 5 decimals (so noise does not floor a
// whole number down), floored, plus a half.
double snappedToPixelCentre(double v)
{
    // 2.9999999 is rounded to 3 and gives 3.5; floored directly it would give 2.5, a whole pixel
    // off.
    return std::floor(std::round(v * 1e5) / 1e5) + 0.5;
}
} // namespace

QMCanvasView::QMCanvasView(QWidget *parent)
    : QWidget(parent), m_geometry(std::make_shared<QMCanvasViewGeometry>())
{
    // Hovering needs moves with no button down, which Qt reports only with tracking on.
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // Without a surface paintEvent fills the whole rectangle itself, so Qt need not clear it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Asks for the keyboard's state at the moment of the call, where keyboardModifiers() would
    // give the state as of the last event Qt received.
    m_modifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    createTextView();
    if (QMCanvasGLSurface::isAvailable()) {
        m_surface = new QMCanvasGLSurface(this);
        connect(m_surface, &QMCanvasGLSurface::ready, this, &QMCanvasView::useOpenGLTextures);
    }
}

// Tiles made so far have no texture: every cache starts again with the surface's textures.
void QMCanvasView::useOpenGLTextures()
{
    // Has to come before the update below, which hands m_textures to each manager it makes. With
    // the managers cleared it makes all of them anew.
    m_textures = m_surface->textures();
    m_canvasRegions.clear();
    m_canvasRegionManagers.clear();
    updateRegionsWithCurrentDeskCanvases();
    refresh();
}

qm::Color QMCanvasView::backgroundColor()
{
    return kBackgroundColor;
}

void QMCanvasView::setDrawsInterfaceOverlay(bool draws)
{
    m_drawsOverlay = draws;
    redisplay();
}

void QMCanvasView::redisplay()
{
    update();
    // With a surface this widget's own paintEvent draws nothing, so the surface has to be asked as
    // well.
    if (m_surface)
        m_surface->update();
    // Qt drops the update of a view out of sight: no paint is due then.
    const QWindow *shown = window()->windowHandle();
    m_isPaintPending = isVisible() && shown && shown->isExposed();
}

// Returns false and drops the action when no paint is due, so the caller must then run it itself.
// Kept actions run in the order they were given, after the paint has ended.
bool QMCanvasView::runAfterPendingPaint(std::function<void()> action)
{
    if (!m_isPaintPending)
        return false;
    m_afterPaint.push_back(std::move(action));
    return true;
}

// Ends the wait that redisplay began. The waiting actions move into the posted call, so one that
// asks to wait for a further paint goes on a fresh list. With this view as the context object, Qt
// drops the call if the view is destroyed first.
void QMCanvasView::paintDidEnd()
{
    QMEventTrace::note("paint");
    m_isPaintPending = false;
    if (m_afterPaint.empty())
        return;
    // Posted, so the frame is on screen before they run.
    QMetaObject::invokeMethod(
        this,
        [calls = std::move(m_afterPaint)] {
            for (const auto &call : calls)
                call();
        },
        Qt::QueuedConnection);
    // The content of a moved-from vector is unspecified; clearing makes sure that no action runs
    // twice.
    m_afterPaint.clear();
}

void QMCanvasView::install()
{
    QMCanvasGizmos::install();
}

QMCanvasView::~QMCanvasView()
{
    setHoveredGizmo(nullptr, nullptr);
    // The transition calls back into this view, so it has to stop before the members go.
    if (m_transition)
        m_transition->stopTransition();
    // Another view may have taken the document over since; its registration must stay.
    if (m_document && m_document->canvasView() == this)
        m_document->setCanvasView(nullptr);
}

void QMCanvasView::setDocument(QMDocument *document)
{
    if (m_document && m_document->canvasView() == this)
        m_document->setCanvasView(nullptr);
    // Code updates deferred on the former document have to be ended on that document, before
    // m_document is replaced and the view works with another one.
    if (m_codeDeferredDocument && m_codeDeferredDocument != document) {
        m_codeDeferredDocument->endDeferringCodeUpdates(true);
        m_codeDeferredDocument = nullptr;
    }
    m_document = document;
    if (m_document)
        m_document->setCanvasView(this);
    observeConnections();
}

// ---- Geometry --------------------------------------------------------------------------------

std::shared_ptr<QMCanvasViewTransformer> QMCanvasView::canvasViewTransformerForCanvas(QMCanvas *canvas) const
{
    // Each call makes a new transformer, which shares m_geometry with the view. The canvas must
    // not be null and must be owned by a shared_ptr, as shared_from_this requires.
    return std::make_shared<QMCanvasViewTransformer>(m_geometry,
                                                     std::static_pointer_cast<QMCanvas>(canvas->shared_from_this()));
}

std::shared_ptr<QMDeskViewTransformer> QMCanvasView::deskViewTransformer() const
{
    return std::make_shared<QMDeskViewTransformer>(m_geometry);
}

// Widget points count y down from the top of the widget; view points count it upwards and include
// the scrolling. With a height of 600 and the visible area at (100, 200), the widget point (10,
// 50) is the view point (110, 750).
Point QMCanvasView::viewPointForWidgetPoint(QPointF point) const
{
    const Rect visible = m_geometry->visibleViewRect();
    return Point(visible.origin.x + point.x(), visible.origin.y + height() - point.y());
}

QPointF QMCanvasView::widgetPointForViewPoint(Point point) const
{
    const Rect visible = m_geometry->visibleViewRect();
    return QPointF(point.x - visible.origin.x, height() - (point.y - visible.origin.y));
}

QRectF QMCanvasView::widgetRectForViewRect(const Rect &rect) const
{
    const Rect r = rect.standardized();
    // The greatest y in the view is the top in the widget, so maxY gives the top left corner.
    const QPointF topLeft = widgetPointForViewPoint(Point(r.minX(), r.maxY()));
    return QRectF(topLeft, QSizeF(r.width(), r.height()));
}

// From the visible area's origin before the scroll position is rounded to whole pixels: a zoom
// keeps its point of interest in place there, so that the rounding of one animation frame does
// not move the point the next frame zooms about, and the frames' roundings do not add up.
Point QMCanvasView::windowPointForViewPoint(Point point) const
{
    const Point origin = unroundedVisibleOrigin();
    return Point(point.x - origin.x, point.y - origin.y);
}

Point QMCanvasView::unroundedVisibleOrigin() const
{
    const Point bounds = m_geometry->boundsOrigin(), scroll = m_geometry->unroundedScrollPositionForOffset(offset());
    return Point(bounds.x + scroll.x, bounds.y + scroll.y);
}

double QMCanvasView::backingScaleFactor() const
{
    return devicePixelRatioF();
}

// ---- Model binding -----------------------------------------------------------------------------

void QMCanvasView::setDesk(const std::shared_ptr<QMDesk> &desk)
{
    // A running animation still aims at the former desk's zoom and offset and would write them
    // into the new desk.
    if (m_transition) {
        m_transition->stopTransition();
        m_transition.reset();
    }
    const auto settings = desk && m_document ? m_document->viewSettingsForDesk(desk.get()) : nullptr;
    m_geometry->setDesk(desk, settings);
    // The new desk's own offset, taken before the frame is set up and written back afterwards, so
    // that the steps between cannot replace the saved place.
    const Point saved = offset();
    // The tiles are made for the desk's own zoom from the start.
    if (settings)
        m_targetZoom = QMCanvasViewGeometry::clampZoom(settings->zoom());
    adaptToNewCanvases();
    resetZoomingPointOfInterest();
    adaptToCanvasResize();
    setOffset(saved);
    scrollToOffset();
    emit zoomDidChange();
    updateCanvasForPreview();
}

void QMCanvasView::adaptToNewCanvases()
{
    updateRegionsWithCurrentDeskCanvases();
}

// Matches the region managers to the desk's canvases by key. Managers of canvases that are gone
// are dropped with their regions, those still in use keep their tiles, and new canvases get a
// manager at the target zoom.
void QMCanvasView::updateRegionsWithCurrentDeskCanvases()
{
    std::map<std::uint64_t, QMCanvas *> current;
    if (desk())
        for (const auto &canvas : desk()->canvases())
            current[canvas->key()] = canvas.get();
    // erase returns the next iterator, so the loop steps forward itself only past an entry it
    // keeps.
    for (auto it = m_canvasRegionManagers.begin(); it != m_canvasRegionManagers.end();) {
        if (current.count(it->first)) {
            ++it;
            continue;
        }
        m_canvasRegions.erase(it->first);
        it = m_canvasRegionManagers.erase(it);
    }
    for (const auto &[key, canvas] : current) {
        // operator[] makes an empty slot for a new key; a filled slot is a manager that stays.
        auto &slot = m_canvasRegionManagers[key];
        if (slot)
            continue;
        slot = std::make_unique<QMRegionManager>(m_textures);
        slot->setCanvas(canvas);
        // Tiles are made for device pixels: a target zoom of 2 at a backing scale of 2 asks for 4
        // pixels a unit.
        slot->setZoom(m_targetZoom * backingScaleFactor());
    }
    m_tileBackingScale = backingScaleFactor();
}

void QMCanvasView::updateRegionManagerZooms()
{
    m_tileBackingScale = backingScaleFactor();
    for (auto &entry : m_canvasRegionManagers)
        entry.second->setZoom(m_targetZoom * backingScaleFactor());
}

QMRegionManager *QMCanvasView::regionManagerForCanvas(const QMCanvas *canvas) const
{
    if (!canvas)
        return nullptr;
    const auto found = m_canvasRegionManagers.find(canvas->key());
    return found == m_canvasRegionManagers.end() ? nullptr : found->second.get();
}

void QMCanvasView::documentDidChange(const QMDocumentChanges &changes)
{
    // The desk comes first, so that the changes passed on below reach the managers of the new
    // desk's canvases. It is compared because setDesk on the desk already shown would stop a
    // running animation.
    if (changes.selectedDeskDidChange && m_document && m_document->selectedDesk() != desk()) {
        setDesk(m_document->selectedDesk());
    }
    for (auto &entry : m_canvasRegionManagers)
        entry.second->documentDidChange(changes);
    updateTextView();
}

void QMCanvasView::refresh()
{
    // This flag is the difference from redisplay, which paints with the regions at hand. The next
    // renderRegionsIfNeeded sees it and collects the regions again.
    m_regionsNeedRendering = true;
    redisplay();
    updateCanvasForPreview();
}

void QMCanvasView::setIsModifyingGraphics(bool modifying)
{
    // Acts on a change of state only. During a nudge the geometry's flag changes but the tile
    // managers are not told.
    if (modifying != m_geometry->isModifyingGraphics && !m_isNudging)
        setTilesFollowModifiedGraphics(modifying);
    // Written last, since the test above needs the former state.
    m_geometry->isModifyingGraphics = modifying;
}

void QMCanvasView::setTilesFollowModifiedGraphics(bool follow)
{
    for (auto &entry : m_canvasRegionManagers) {
        QMRegionManager &manager = *entry.second;
        QMCanvas *canvas = manager.canvas();
        // A manager begins only for a canvas that has a selection. Ending goes by the manager's
        // own state, because the selection may have become empty in the meantime.
        if (follow && canvas && !canvas->selection().empty())
            manager.beginModifyingGraphics({canvas->selection().begin(), canvas->selection().end()});
        else if (manager.isModifyingGraphics())
            manager.endModifyingGraphics();
    }
}

// Puts the selected canvases last, in desk order within both halves, so they are drawn over the
// others. symbolPreviewCanvas relies on the same order to find the topmost canvas under the
// pointer.
std::vector<QMCanvas *> QMCanvasView::canvasesOrderedForRendering() const
{
    std::vector<QMCanvas *> ordered, selected;
    if (!desk())
        return ordered;
    for (const auto &canvas : desk()->canvases())
        (isSelectedCanvas(*canvas) ? selected : ordered).push_back(canvas.get());
    ordered.insert(ordered.end(), selected.begin(), selected.end());
    return ordered;
}

bool QMCanvasView::isSelectedCanvas(const QMCanvas &canvas) const
{
    if (!desk())
        return false;
    for (const auto &selected : desk()->selectedCanvases())
        if (selected.get() == &canvas)
            return true;
    return false;
}

QMCanvas *QMCanvasView::singleSelectedCanvas() const
{
    return desk() ? desk()->singleSelectedCanvas().get() : nullptr;
}

// ---- Zoom and scrolling ------------------------------------------------------------------------

void QMCanvasView::applyFrame()
{
    // Derived from the offset, which itself stays as it is; frameDidChange then lets the scroll
    // bars follow.
    m_geometry->setScrollPosition(m_geometry->scrollPositionForOffset(offset()));
    emit frameDidChange();
}

void QMCanvasView::adaptToCanvasResize()
{
    // applyFrame notifies listeners, and one that answers with didScroll would replace the offset.
    // The remembered one is put back before the final scroll.
    const Point remembered = offset();
    applyFrame();
    setOffset(remembered);
    scrollToOffset();
}

void QMCanvasView::adaptToNewDeskDisplaySize()
{
    applyFrame();
    scrollToOffset();
    resetZoomingPointOfInterest();
}

void QMCanvasView::adaptToNewCanvasSize()
{
    // Keep the point of interest where it was in the window: scrolled by as much as it moved.
    if (zoom() > 0) {
        // If the point of interest stood at x 300 in the window and the new zoom has put it at
        // 450, the scroll position grows by 150, which brings it back to 300. Unrounded positions
        // are used on both sides.
        const Point now = windowPointForViewPoint(m_geometry->viewPointForModelPoint(m_modelZoomingPointOfInterest));
        const Point scroll = m_geometry->unroundedScrollPositionForOffset(offset());
        setOffset(m_geometry->offsetForScrollPosition(Point(scroll.x + now.x - m_viewZoomingPointOfInterest.x,
                                                             scroll.y + now.y - m_viewZoomingPointOfInterest.y)));
    }
    scrollToOffset();
    // The stored points belong to the place before the scroll, so they are renewed for the next
    // zoom. A caller that zooms about the pointer has to take the pointer again each time.
    resetZoomingPointOfInterest();
}

// Makes the offset the point that the next zoom holds in place. The offset counts from the corner
// of the desk's bounds, so their origin is added: with bounds that begin at x -200, an offset of
// 500 is the desk's x 300.
void QMCanvasView::resetZoomingPointOfInterest()
{
    const Point o = offset(), origin = m_geometry->deskBounds().origin;
    m_modelZoomingPointOfInterest = Point(o.x + origin.x, o.y + origin.y);
    m_viewZoomingPointOfInterest = windowPointForViewPoint(m_geometry->viewPointForModelPoint(m_modelZoomingPointOfInterest));
}

void QMCanvasView::updatePointer()
{
    // The pointer's view point changes when the desk scrolls beneath a mouse at rest, hence the
    // new calculation from its place in the widget.
    m_geometry->pointer = viewPointForWidgetPoint(m_pointerInWidget);
}

// Makes the point under the pointer the one that the next zoom holds in place. The model point
// comes from the same unrounded origin that windowPointForViewPoint subtracts, so
// adaptToNewCanvasSize finds no shift as long as the zoom stays the same.
void QMCanvasView::takePointerAsZoomingPointOfInterest()
{
    updatePointer();
    const Point origin = unroundedVisibleOrigin();
    m_viewZoomingPointOfInterest = Point(m_pointerInWidget.x(), height() - m_pointerInWidget.y());
    m_modelZoomingPointOfInterest = m_geometry->modelPointForViewPoint(
        Point(origin.x + m_viewZoomingPointOfInterest.x, origin.y + m_viewZoomingPointOfInterest.y));
}

bool QMCanvasView::isOptionPressed() const
{
    return bool(liveModifiers() & Qt::AltModifier);
}

// Shows the desk at a zoom and scrolls so that the point of interest stays put; that point must be
// set beforehand. m_targetZoom, and with it the scale of the tiles, is left alone.
void QMCanvasView::setZoom(double zoom)
{
    if (!desk())
        return;
    m_geometry->setZoom(zoom);
    adaptToNewCanvasSize();
    emit zoomDidChange();
    // After the zoom controls, typing goes back to the desk, unless the text editor has it.
    QWidget *focus = window()->focusWidget();
    if (focus != this && focus != m_textView && !(m_textView && m_textView->isAncestorOf(focus)))
        setFocus(Qt::OtherFocusReason);
}

// Changes the scale that tiles are made for, not the zoom shown. animateToZoom sets the end value
// here at the start, so tiles are not made for each zoom on the way.
void QMCanvasView::setTargetZoom(double zoom)
{
    m_targetZoom = QMCanvasViewGeometry::clampZoom(zoom);
    updateRegionManagerZooms();
}

void QMCanvasView::setOffset(Point offset)
{
    m_geometry->setOffset(offset);
}

void QMCanvasView::scrollToOffset()
{
    m_geometry->setScrollPosition(m_geometry->scrollPositionForOffset(offset()));
    // The pointer's view point depends on the scroll position, so it is renewed before listeners
    // and the text view are told.
    updatePointer();
    emit frameDidChange();
    updateTextView();
    redisplay();
}

// The reverse of scrollToOffset: the position is given, by a scroll bar for instance, and the
// offset follows from it. No frameDidChange is emitted, so the bars are not set again in reply.
void QMCanvasView::didScroll(Point position)
{
    m_geometry->setScrollPosition(position);
    updatePointer();
    setOffset(m_geometry->offsetForScrollPosition(position));
    updateTextView();
    refresh();
}

void QMCanvasView::zoomBy(double steps)
{
    constexpr int kLast = int(std::size(kZoomSteps)) - 1;
    const double current = zoom();
    int k = kLast;
    // Finds the first step that is not below the present zoom. Above the whole table k keeps the
    // last index.
    for (int i = 0; i <= kLast; ++i)
        if (!(kZoomSteps[i] < current)) {
            k = i;
            break;
        }
    if (zoomsAboutPointer()) {
        // The point the pointer shows: the offset may lie between the whole pixels of the scroll.
        if (!m_transition)
            setOffset(m_geometry->offsetForScrollPosition(m_geometry->scrollPosition()));
        takePointerAsZoomingPointOfInterest();
    } else {
        resetZoomingPointOfInterest();
    }
    // Fractions are cut towards zero: 1.7 steps count as 1 and -0.9 as 0.
    int c = k + int(std::trunc(steps));
    if (steps < 0 && kZoomSteps[k] > current)
        --c;
    // However many steps are asked for, the index stays within the table.
    c = std::clamp(c, 0, kLast);
    animateToZoom(kZoomSteps[c], offset(), kAnimationDuration);
}

void QMCanvasView::zoomByAboutCentreOrPointer(double steps, bool aboutPointer)
{
    if (aboutPointer != m_zoomAboutPointer && m_transition) {
        // A running zoom about the other point would pull the offset its own way.
        m_transition->stopTransition();
        // Dropped as well as stopped, so that animateToZoom starts a new transition instead of
        // re-targeting this one.
        m_transition.reset();
    }
    m_zoomAboutPointer = aboutPointer;
    zoomBy(steps);
}

void QMCanvasView::zoomActual()
{
    m_zoomAboutPointer = false;
    resetZoomingPointOfInterest();
    animateToZoom(1, offset(), kAnimationDuration);
}

double QMCanvasView::bestZoomForZoom(double zoom)
{
    // The largest power of two not above the clamped zoom: 3 gives 2, 0.7 gives 0.5 and 4 stays 4,
    // as far as the clamp leaves them alone.
    return std::exp2(std::floor(std::log2(QMCanvasViewGeometry::clampZoom(zoom))));
}

void QMCanvasView::zoomToFitDesk()
{
    const Size deskSize = m_geometry->deskBounds().size;
    // Sizes are cut to whole numbers, so a desk less than one unit wide or high counts as 0 and is
    // left alone; it could not be divided by below.
    const auto dw = std::int64_t(deskSize.width), dh = std::int64_t(deskSize.height);
    const auto vw = std::int64_t(width()), vh = std::int64_t(height());
    if (dw <= 0 || dh <= 0)
        return;
    m_zoomAboutPointer = false;
    // The divisions are whole-number ones. A view of 1000 by 700 over a desk of 300 by 300 gives 3
    // and 2, the smaller is 2, and the zoom becomes 2.
    const double z = std::trunc(bestZoomForZoom(double(std::min(vw / dw, vh / dh))));
    setTargetZoom(z);
    setZoom(z);
    // Half the size is the desk's middle, as the offset counts from the corner of its bounds. It
    // is set after the zoom, because setZoom scrolls about the point of interest and thereby
    // changes the offset.
    setOffset(Point(deskSize.width / 2, deskSize.height / 2));
    scrollToOffset();
    refresh();
}

// Runs the zoom, and the offset unless the zoom is about the pointer, to their end values. A
// duration of 0 applies them in one step, a running transition is re-targeted, and otherwise a new
// one starts. Without a desk nothing happens.
void QMCanvasView::animateToZoom(double zoom, Point offset, double duration)
{
    if (!desk())
        return;
    setTargetZoom(zoom);
    // Read back because setTargetZoom clamps it; the animation then ends at the very zoom the
    // tiles are made for.
    const double end = m_targetZoom;
    QMTransition::Values endValues{{QStringLiteral("zoom"), end}};
    QMTransition::Values startValues{{QStringLiteral("zoom"), this->zoom()}};
    // About the pointer, the offset follows from the point of interest at each frame and is no
    // animated value. Otherwise it ends on whole units.
    if (!zoomsAboutPointer()) {
        endValues.insert(QStringLiteral("offsetX"), std::round(offset.x));
        endValues.insert(QStringLiteral("offsetY"), std::round(offset.y));
        startValues.insert(QStringLiteral("offsetX"), this->offset().x);
        startValues.insert(QStringLiteral("offsetY"), this->offset().y);
    }
    if (!(duration > 0)) {
        if (m_transition) {
            m_transition->stopTransition();
            m_transition.reset();
        }
        // Goes through the same function as an animation frame, so both ways end in the same
        // state.
        transition(nullptr, endValues);
        refresh();
        return;
    }
    if (m_transition) {
        // Re-targeted from its current values and velocities: no jump.
        m_transition->updateStartValues({}, endValues);
        return;
    }
    m_transition = QMTransition::transitionWithDuration(duration, startValues, endValues, 1.0 / 60, this, m_clock);
    refresh();
}

// Applies one animation frame. The point of interest is taken anew each time because setZoom
// resets it on its way out. Offset values, when there are any, come after the zoom and replace the
// offset that setZoom worked out.
void QMCanvasView::transition(QMTransition *, const QMap<QString, double> &values)
{
    if (zoomsAboutPointer())
        takePointerAsZoomingPointOfInterest();
    else
        resetZoomingPointOfInterest();
    setZoom(values.value(QStringLiteral("zoom"), zoom()));
    if (values.contains(QStringLiteral("offsetX")) && values.contains(QStringLiteral("offsetY")))
        setOffset(Point(values.value(QStringLiteral("offsetX")), values.value(QStringLiteral("offsetY"))));
    scrollToOffset();
    redisplay();
}

void QMCanvasView::transitionDidFinish(QMTransition *)
{
    scrollToOffset();
    // With m_transition empty the next animateToZoom starts afresh. The refresh that follows
    // collects the regions for the final place, since the frames themselves only asked for a
    // redisplay.
    m_transition.reset();
    m_zoomAboutPointer = false;
    refresh();
}

void QMCanvasView::focusOnRect(const Rect &deskRect, bool onlyZoomOut, double duration)
{
    if (!desk())
        return;
    const Rect r = deskRect.standardized();
    const Point origin = m_geometry->deskBounds().origin;
    // The middle of the rectangle, taken relative to the corner of the desk's bounds as offsets
    // are.
    const Point target(r.midX() - origin.x, r.midY() - origin.y);
    // Leaves 25 points free on each side. In a view 850 wide a rectangle 300 wide allows 800 / 300
    // = 2.67, which becomes 2 unless the height allows less.
    double z = bestZoomForZoom(std::min((width() - 50.0) / r.width(), (height() - 50.0) / r.height()));
    // The present zoom is the upper limit here: at zoom 1 a rectangle that would fit at 4 is shown
    // at 1, and one that needs 0.5 is shown at 0.5.
    if (onlyZoomOut)
        z = std::min(zoom(), std::max(z, QMCanvasViewGeometry::kMinimumZoom));
    m_zoomAboutPointer = false;
    resetZoomingPointOfInterest();
    animateToZoom(z, target, duration);
}

void QMCanvasView::focusOnCanvases(const std::vector<QMCanvas *> &canvases, double duration)
{
    // Starting from the null rectangle keeps the desk's zero point out of the union. It also shows
    // at the end whether there was a canvas at all.
    Rect united = Rect::null();
    for (QMCanvas *canvas : canvases)
        if (canvas)
            united = united.unionWith(Rect(canvas->position(), canvas->size()));
    if (!united.isNull())
        focusOnRect(united, false, duration);
}

void QMCanvasView::focusOnCanvas(QMCanvas *canvas, const Rect &rect, double duration)
{
    if (!canvas)
        return;
    Rect r = rect;
    // A rectangle without width and height stands for the whole canvas. Both are in canvas
    // coordinates until the offsetBy below moves them to the desk.
    if (r.size.width == 0 && r.size.height == 0)
        r = Rect(Point(), canvas->size());
    focusOnRect(r.offsetBy(canvas->position().x, canvas->position().y), true, duration);
}

// Centres a point given as fractions of the canvas's size and keeps the zoom. On a canvas 400 wide
// at desk x 100, a point of 0.5 aims at 100 + 200 = 300, less the x of the desk's bounds.
void QMCanvasView::focusOnNormalizedPoint(Point point, QMCanvas *canvas, double duration)
{
    if (!canvas || !desk())
        return;
    const Point origin = m_geometry->deskBounds().origin, position = canvas->position();
    const Size size = canvas->size();
    resetZoomingPointOfInterest();
    animateToZoom(zoom(), Point(position.x + size.width * point.x - origin.x, position.y + size.height * point.y - origin.y),
                  duration);
}

QMCanvasView::ZoomMenu QMCanvasView::zoomMenuForZoom(double zoom)
{
    ZoomMenu menu;
    // A zoom that is not above 0 is treated as 1, so the menu still has an entry to select.
    const double a = zoom > 0 ? zoom : 1;
    const auto add = [&menu](double z) {
        const int percent = int(std::lround(z * 100));
        menu.titles.push_back(QStringLiteral("%1\u2009%").arg(percent));
        menu.tags.push_back(percent);
    };
    // Lists the powers of two from 25 to 3200 percent and puts a zoom between two of them in its
    // place. For 1.5 the entries run 25, 50, 100, 150, 200 and so on, with index 3 selected. A
    // zoom below 0.25 gets no entry of its own.
    for (double z = 0.25; z <= 32; z *= 2) {
        add(z);
        // The tolerance keeps a zoom that misses a step by a rounding error from getting a second
        // entry beside it. The branch below tests the next step in the same way.
        if (std::fabs(z - a) < 0.001) {
            menu.selected = int(menu.tags.size()) - 1;
        } else if (z < a && a < 2 * z && std::fabs(a - 2 * z) >= 0.001) {
            add(a);
            menu.selected = int(menu.tags.size()) - 1;
        }
    }
    return menu;
}

void QMCanvasView::zoomMenuChosen(int tag)
{
    m_zoomAboutPointer = false;
    resetZoomingPointOfInterest();
    // Tags are whole percents, so the entry for a zoom of 1/3 has the tag 33 and leads to 0.33.
    animateToZoom(tag / 100.0, offset(), kAnimationDuration);
}

// ---- Interface of the document's commands -------------------------------------------------------

void QMCanvasView::setSymbolProviderIDForNewSymbol(std::shared_ptr<QMSymbolProviderID> identifier)
{
    m_symbolProviderID = std::move(identifier);
}

void QMCanvasView::updateCanvasForPreview()
{
    // Without a single selected canvas the one nearest the middle of the visible area is taken, so
    // scrolling can change the preview too.
    QMCanvas *canvas = singleSelectedCanvas();
    if (!canvas)
        canvas = m_geometry->nearestCanvasToViewPoint(m_geometry->visibleViewRect().center());
    setCanvasForPreview(canvas ? std::static_pointer_cast<QMCanvas>(canvas->shared_from_this()) : nullptr);
}

void QMCanvasView::setCanvasForPreview(const std::shared_ptr<QMCanvas> &canvas)
{
    // refresh comes through here each time, so only a real change is signalled.
    if (canvas == m_canvasForPreview)
        return;
    m_canvasForPreview = canvas;
    emit canvasForPreviewDidChange();
}

// ---- Drawing ------------------------------------------------------------------------------------

void QMCanvasView::renderRegions()
{
    // Collected in a fresh map that replaces the old one as a whole, so regions of canvases that
    // have left the desk fall away. With nothing visible the map ends up empty.
    std::map<std::uint64_t, QMRegionManager::RegionList> regions;
    const Rect visible = m_geometry->visibleViewRect();
    if (desk() && !visible.isEmpty())
        for (const auto &canvas : desk()->canvases()) {
            QMRegionManager *manager = regionManagerForCanvas(canvas.get());
            if (!manager)
                continue;
            const Rect shown = m_geometry->viewRectForModelRect(Rect(Point(), canvas->size()), *canvas);
            if (shown.intersects(visible)) {
                regions[canvas->key()] =
                    manager->regionsInRect(m_geometry->modelRectForViewRect(visible, *canvas), std::uintptr_t(this));
            } else if (const auto kept = m_canvasRegions.find(canvas->key()); kept != m_canvasRegions.end()) {
                // A canvas out of sight keeps the regions it had last and is not asked for new
                // ones.
                regions[canvas->key()] = kept->second;
            }
        }
    m_canvasRegions = std::move(regions);
    // Cleared before the rendering, so a refresh asked for in the course of it is not lost.
    m_regionsNeedRendering = false;
    std::vector<QMRegionManager *> managers;
    for (auto &entry : m_canvasRegionManagers)
        managers.push_back(entry.second.get());
    QMRegionManager::renderRegionsOfManagers(managers);
}

void QMCanvasView::renderRegionsIfNeeded()
{
    if (m_regionsNeedRendering)
        renderRegions();
}

void QMCanvasView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_surface)
        m_surface->setGeometry(rect());
    // The offset is carried over the change of size, so the new scroll position is worked out for
    // the same place on the desk.
    const Point remembered = offset();
    m_geometry->setVisibleSize(Size(width(), height()));
    setOffset(remembered);
    applyFrame();
    scrollToOffset();
    refresh();
}

void QMCanvasView::mouseMoveEvent(QMouseEvent *event)
{
    QMEventTrace::note(event->buttons() & Qt::LeftButton ? "drag" : "move");
    m_pointerInWidget = event->position();
    updatePointer();
    // A drag with the left button steps the gesture. Hovers follow only while no button is down,
    // so a move with another button held does neither.
    if (m_gesture && (event->buttons() & Qt::LeftButton))
        stepGesture();
    else if (event->buttons() == Qt::NoButton)
        refreshHovers();
    QWidget::mouseMoveEvent(event);
}

void QMCanvasView::paintEvent(QPaintEvent *)
{
    // The surface, which resizeEvent keeps at the widget's full size, shows the frame instead.
    if (m_surface)
        return;
    renderRegionsIfNeeded();
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(kBackgroundColor.red, kBackgroundColor.green, kBackgroundColor.blue));
    paintTiles(painter);
    if (m_drawsOverlay)
        paintOverlay(painter);
    paintDidEnd();
}

namespace {
// The bitmap's pixels as an image, without a copy; valid while the bitmap lives.
QImage imageOfBitmap(const qm::DrawingContext &bitmap)
{
    return QImage(bitmap.pixels(), bitmap.pixelWidth(), bitmap.pixelHeight(), bitmap.stride(),
                  QImage::Format_ARGB32_Premultiplied);
}
} // namespace

void QMCanvasView::paintTiles(QPainter &painter) const
{
    const Rect visible = m_geometry->visibleViewRect();
    // Display mode 2 smooths enlarged tiles; in other modes their pixels keep hard edges. Reduced
    // tiles are smoothed in each mode, by the hint set below.
    const bool smooth = m_document && m_document->displayMode() == 2 && zoom() > 1;
    for (QMCanvas *canvas : canvasesOrderedForRendering()) {
        const Rect shown = m_geometry->viewRectForModelRect(Rect(Point(), canvas->size()), *canvas);
        if (!shown.intersects(visible))
            continue;
        const auto found = m_canvasRegions.find(canvas->key());
        if (found == m_canvasRegions.end())
            continue;
        painter.save();
        painter.setClipRect(widgetRectForViewRect(shown));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth || zoom() < 1);
        for (const auto &region : found->second) {
            if (!region->bitmap())
                continue;
            const QImage image = imageOfBitmap(*region->bitmap());
            // Placed at the zoom now shown, so tiles made for m_targetZoom are stretched or shrunk
            // while an animation is on its way there.
            const Rect area = m_geometry->viewRectForModelRect(region->bitmapRect(), *canvas);
            painter.drawImage(widgetRectForViewRect(area), image, QRectF(image.rect()));
        }
        painter.restore();
    }
}

void QMCanvasView::paintOverlay(QPainter &painter) const
{
    const qm::DrawingContext *overlay = renderInterfaceOverlay();
    if (!overlay)
        return;
    QImage image = imageOfBitmap(*overlay);
    // The bitmap is in device pixels. With a ratio of 2, an image 800 pixels wide covers 400
    // points of the widget.
    image.setDevicePixelRatio(backingScaleFactor());
    painter.drawImage(QPointF(0, 0), image);
}

// The bitmap returned stays the view's own and is drawn over by the next call, so callers must not
// keep it. Null means that nothing is visible or that no bitmap could be made.
const qm::DrawingContext *QMCanvasView::renderInterfaceOverlay() const
{
    const Rect visible = m_geometry->visibleViewRect();
    if (visible.isEmpty())
        return nullptr;
    const double s = backingScaleFactor();
    // Rounded up, so that part of a pixel at the edge is still covered.
    const int width = int(std::ceil(visible.width() * s)), height = int(std::ceil(visible.height() * s));
    // Frames of one size draw into one bitmap: a fresh one of the window's size on every move
    // of a drag costs more in page faults than drawing it.
    qm::DrawingContext *bitmap = m_overlayBitmap.get();
    // Reused only at the same size and scale, with no graphics state left saved and with cairo
    // reporting no error. A cairo context that has once failed stays in error and ignores further
    // drawing.
    if (bitmap && bitmap->pixelWidth() == width && bitmap->pixelHeight() == height && bitmap->scale() == s
        && bitmap->gStateDepth() == 0 && cairo_status(bitmap->cairoContext()) == CAIRO_STATUS_SUCCESS) {
        bitmap->clearRect(Rect(Point(), bitmap->size()));
    } else {
        // Freed before the new one is made, so that two bitmaps of the window's size are not held
        // at once.
        m_overlayBitmap.reset();
        m_overlayBitmap = qm::DrawingContext::makeBitmap(width, height, s);
        bitmap = m_overlayBitmap.get();
        if (!bitmap)
            return nullptr;
    }
    bitmap->saveGState();
    // Drawing is done in view coordinates; this brings the corner of the visible area to the
    // corner of the bitmap.
    if (std::fabs(visible.origin.x) >= 0.001 || std::fabs(visible.origin.y) >= 0.001)
        bitmap->translateCTM(-visible.origin.x, -visible.origin.y);
    drawInterfaceOverlay(*bitmap);
    bitmap->restoreGState();
    return bitmap;
}

// Goes through the canvases in rendering order, so what belongs to a selected canvas covers the
// others. The rubber band and the desk's guides come after the loop and lie over all canvases.
void QMCanvasView::drawInterfaceOverlay(qm::DrawingContext &context) const
{
    QMCanvas *single = singleSelectedCanvas();
    for (QMCanvas *canvas : canvasesOrderedForRendering()) {
        drawCanvasChrome(context, *canvas);
        const auto transformer = canvasViewTransformerForCanvas(canvas);
        canvas->drawShapeOutlinesWithTransformer(context, *transformer);
        if (canvas == single)
            drawGridForCanvas(context, *canvas);
        drawSymbolPreview(context, *canvas);
        drawInteractionInterfaceForCanvas(context, *canvas);
    }
    const Rect band = m_geometry->selectionRect;
    // The zero rectangle, which the selecting gestures set at their start and end, means no band.
    // The halves added below put the one-point outline on pixel centres, where it stays sharp.
    if (band != Rect::zero()) {
        const double x0 = std::round(band.minX()) + 0.5, y0 = std::round(band.minY()) + 0.5;
        const double x1 = std::round(band.maxX()) + 0.5, y1 = std::round(band.maxY()) + 0.5;
        const Rect r(x0, y0, x1 - x0, y1 - y0);
        context.setFillColor(QMStyle::selectionRectangleFillColor());
        context.fillRect(r);
        context.setStrokeColor(QMStyle::selectionRectangleStrokeColor());
        context.setLineWidth(1);
        context.strokeRect(r);
    }
    drawDeskGuidesAndConnectionHighlight(context);
}

double QMCanvasView::labelFontSizeForName(double nameWidth, double availableWidth, double labelFontSize)
{
    // A name that fits, or has no width, keeps the full size. Otherwise the size shrinks in
    // proportion but not below 2: a name 200 wide over a canvas 100 wide goes from 11 to 5.5.
    if (!(nameWidth > availableWidth) || !(nameWidth > 0))
        return labelFontSize;
    return std::max(2.0, availableWidth / nameWidth * labelFontSize);
}

void QMCanvasView::drawCanvasChrome(qm::DrawingContext &context, QMCanvas &canvas) const
{
    const Rect shown = m_geometry->viewRectForModelRect(Rect(Point(), canvas.size()), canvas);
    Rect r(snappedToPixelCentre(shown.origin.x), snappedToPixelCentre(shown.origin.y), shown.size.width,
           shown.size.height);
    // A desk of thousands of canvases shows few of them: those whose halo and name (never above the
    // label font's size, on the top edge) lie outside what is drawn skip the costly name layout.
    const std::optional<qm::Font> labelFont = qm::Font::systemFont(QStringLiteral("labelFont"));
    const double nameRoom = 3 * (labelFont ? labelFont->pointSize() : 13.0) + 8;
    const double sideRoom = std::floor(m_geometry->viewLengthForModelLength(3)) + 8;
    if (!r.insetBy(-sideRoom, -nameRoom).intersects(context.clipBoundingBox()))
        return;
    // The tiles show through.
    context.clearRect(r);
    Rect halo(r.origin.x, r.origin.y, r.size.width, r.size.height - 1);
    context.saveGState();
    context.setLineWidth(1);
    const double alphas[] = {0.3, 0.2, 0.1};
    // Each pass grows the rectangle by a further point, with corner radii of 2, 3 and 4, while the
    // lines fade from 0.3 to 0.1.
    for (int i = 0; i < 3; ++i) {
        halo = halo.insetBy(-1, -1);
        context.setStrokeColor(qm::Color::rgb(0.67, 0.67, 0.67, alphas[i]));
        context.strokePath(qm::BezierPath::roundedRect(halo, 2 + i, 2 + i));
    }
    context.restoreGState();

    // The name above the canvas.
    qm::TextAttributes attributes;
    // Also fills in the attributes, so the name is drawn in the font and colour it was measured
    // with. A missing font gives an empty rectangle, and no name is drawn.
    const Rect title = canvasTitleLayout(canvas, &attributes);
    if (title.size.width <= 0)
        return;
    const qm::TextLayout layout(qm::AttributedString(canvas.name(), attributes));
    layout.draw(context, Point(title.origin.x, title.maxY()));
}

qm::Rect QMCanvasView::viewRectOfCanvasTitle(QMCanvas &canvas) const
{
    qm::TextAttributes attributes;
    return canvasTitleLayout(canvas, &attributes);
}

qm::Rect QMCanvasView::canvasTitleLayout(QMCanvas &canvas, qm::TextAttributes *attributes) const
{
    std::optional<qm::Font> font = qm::Font::systemFont(QStringLiteral("labelFont"));
    if (!font)
        return {};
    const Rect shown = m_geometry->viewRectForModelRect(Rect(Point(), canvas.size()), canvas);
    const Rect r(snappedToPixelCentre(shown.origin.x), snappedToPixelCentre(shown.origin.y), shown.size.width,
                 shown.size.height);
    attributes->font = *font;
    // The selection blue of outlines, darkened to read on the desk's light grey (5.9:1).
    attributes->color = isSelectedCanvas(canvas) ? qm::Color::rgb(8 / 255.0, 104 / 255.0, 144 / 255.0) : qm::Color::rgb(0, 0, 0);
    const double grow = std::floor(m_geometry->viewLengthForModelLength(3));
    const double available = r.size.width;
    // Measured at full size first, to learn how far the name has to shrink. After a change of font
    // it is measured again, because text need not scale exactly with its size.
    double nameWidth = qm::TextLayout(qm::AttributedString(canvas.name(), *attributes)).usedRect().width();
    const double size = labelFontSizeForName(nameWidth, available, font->pointSize());
    if (size != font->pointSize()) {
        attributes->font = font->withSize(size);
        nameWidth = qm::TextLayout(qm::AttributedString(canvas.name(), *attributes)).usedRect().width();
    }
    const double labelHeight = qm::TextLayout(qm::AttributedString(canvas.name(), *attributes)).usedRect().height();
    // The room added on both sides cancels out in the centring below: the name stands over the
    // canvas's middle, even when it is wider than the canvas.
    const double left = r.origin.x - grow, labelWidth = r.size.width + 2 * grow;
    // Drawn from its top left corner, y up: the label stands on the canvas's top edge.
    return {left + (labelWidth - nameWidth) / 2, r.maxY(), nameWidth, labelHeight};
}

// Lists the grid lines along one axis, with positions relative to the canvas's edge. At zoom 4 the
// step is 5, and with the origin at 10 unit 10 gets the full width of 1. Unit 35 lies 25 from the
// origin and gets 0.5, unit 0 gets 0.3, and unit 1 gets no line. The number of lines is capped for
// huge canvases.
std::vector<QMCanvasView::GridLine> QMCanvasView::gridLines(double zoom, double length, double originCoordinate)
{
    std::vector<GridLine> lines;
    const int step = zoom <= 6 ? 5 : 1;
    const auto origin = std::int64_t(std::lround(originCoordinate));
    for (std::int64_t m = 0; m <= std::int64_t(length) && lines.size() < 100000; ++m) {
        const std::int64_t n = origin - m;
        double width;
        if (n == 0)
            width = 1;
        else if (n % (5 * step) == 0)
            width = 0.5;
        else if (n % step == 0)
            width = 0.3;
        else
            continue;
        // Centres the line in the one-point column that begins at the unit: a width of 0.3 starts
        // 0.35 in.
        lines.push_back({zoom * double(m) + (1 - width) / 2, width});
    }
    return lines;
}

void QMCanvasView::drawGridForCanvas(qm::DrawingContext &context, QMCanvas &canvas) const
{
    if (!m_document || !m_document->drawGrid())
        return;
    qm::Color color = canvas.gridColor();
    color.alpha = 0.8;
    context.setFillColor(color);
    const Rect shown = m_geometry->viewRectForModelRect(Rect(Point(), canvas.size()), canvas);
    // The line at the far edge lies just past the canvas, so lines across it are made one point
    // longer to meet it.
    const Rect r(shown.origin, Size(shown.size.width + 1, shown.size.height + 1));
    const Rect visible = m_geometry->visibleViewRect();
    for (const GridLine &line : gridLines(zoom(), canvas.size().width, canvas.origin().x)) {
        const Rect l(r.origin.x + line.position, r.origin.y, line.width, r.size.height);
        if (l.intersects(visible))
            context.fillRect(l);
    }
    for (const GridLine &line : gridLines(zoom(), canvas.size().height, canvas.origin().y)) {
        const Rect l(r.origin.x, r.origin.y + line.position, r.size.width, line.width);
        if (l.intersects(visible))
            context.fillRect(l);
    }
}

void QMCanvasView::drawInteractionInterfaceForCanvas(qm::DrawingContext &context, QMCanvas &canvas) const
{
    const Rect shown = m_geometry->viewRectForModelRect(Rect(Point(), canvas.size()), canvas);
    const Rect r(snappedToPixelCentre(shown.origin.x), snappedToPixelCentre(shown.origin.y), shown.size.width,
                 shown.size.height);
    // The canvas that dragged graphics would land in stands out while it is not their own.
    const bool isTarget = &canvas == m_targetCanvas;
    // While there is a target canvas it alone has the highlight colour; the selected canvases get
    // it back once there is none.
    const bool highlighted = isTarget || (!m_targetCanvas && isSelectedCanvas(canvas));
    context.saveGState();
    context.setLineWidth(isTarget && m_targetCanvas != singleSelectedCanvas() ? 3 : 1);
    context.setStrokeColor(highlighted ? QMStyle::selectedGraphicOutlineColor() : qm::Color::rgb(0.67, 0.67, 0.67));
    context.strokeRect(r);
    context.restoreGState();
    const auto transformer = canvasViewTransformerForCanvas(&canvas);
    if (&canvas == singleSelectedCanvas())
        canvas.drawInterfaceWithTransformer(context, *transformer);
    canvas.drawMagnetsWithTransformer(context, *transformer);
    if (&canvas == singleSelectedCanvas() && isOriginVisible())
        drawOriginMarker(context, canvas);
}

// Finds the canvas under the pointer on which a new symbol would be previewed, or null. A canvas
// returned also tells the caller that the document, the provider's ID and a provider that is
// itself a canvas are at hand.
QMCanvas *QMCanvasView::symbolPreviewCanvas() const
{
    // A press on the origin moves the origin, not a symbol: no preview while it is hovered,
    // dragged or asked about, lest it pass for a placed instance.
    if (m_geometry->tool != 10 || m_geometry->isCreatingGraphics || m_isOriginHovered || !m_symbolProviderID
        || !m_document || !desk())
        return nullptr;
    QMCanvas *under = nullptr;
    for (QMCanvas *canvas : canvasesOrderedForRendering()) {
        const Point p = m_geometry->modelPointForViewPoint(m_geometry->pointer, *canvas);
        if (p.x >= 0 && p.y >= 0 && p.x <= canvas->size().width && p.y <= canvas->size().height)
            under = canvas; // the topmost wins
    }
    auto *provider = dynamic_cast<QMCanvas *>(m_document->symbolProviderWithID(*m_symbolProviderID));
    if (!under || !provider)
        return nullptr;
    const auto providers = m_document->allSymbolProviders();
    // The provider found by its ID must also be in the document's present list, and below among
    // those valid for the canvas under the pointer.
    if (std::find(providers.begin(), providers.end(), static_cast<QMSymbolProvider *>(provider)) == providers.end())
        return nullptr;
    for (const auto &valid : m_document->validSymbolProvidersForCanvas(under))
        if (valid.get() == provider)
            return under;
    return nullptr;
}

// The provider's symbol, centred on the pointer at the view's zoom, drawn from its bytecode.
void QMCanvasView::drawSymbolPreview(qm::DrawingContext &context, QMCanvas &canvas) const
{
    // Past this test the provider is known to exist and to be a canvas, which is why the cast
    // below is not checked.
    if (symbolPreviewCanvas() != &canvas)
        return;
    auto *provider = dynamic_cast<QMCanvas *>(m_document->symbolProviderWithID(*m_symbolProviderID));
    const Size size = provider->symbolSize();
    const double z = zoom();
    const Point at = m_symbolDrawingOffset;
    context.saveGState();
    context.clipToRect(m_geometry->viewRectForModelRect(Rect(Point(), canvas.size()), canvas));
    // The steps act on the symbol in reverse order: its middle goes to zero, then it is scaled,
    // then moved into place. A symbol of 40 by 20 at zoom 2 covers 80 by 40 around the point.
    context.translateCTM(at.x, at.y);
    context.scaleCTM(z, z);
    context.translateCTM(-size.width / 2, -size.height / 2);
    if (provider->isFlipped()) {
        // Together these map y to height - y, so the symbol is turned over within its own
        // rectangle rather than below it.
        context.scaleCTM(1, -1);
        context.translateCTM(0, -size.height);
    }
    provider->drawSymbolWithParameterValues({}, context, z, provider->isFlipped(), qm::ColorSpace::GenericRGB);
    context.restoreGState();
    // Built in view coordinates after the state is restored, so the outline stays one point wide
    // at any zoom and is not cut at the canvas's edge.
    qm::BezierPath outline =
        qm::BezierPath::rect(Rect(at.x - z * size.width / 2, at.y - z * size.height / 2, z * size.width, z * size.height));
    qm::sharpen(outline);
    context.saveGState();
    context.setLineWidth(1);
    context.setStrokeColor(QMStyle::selectedGraphicOutlineColor());
    context.strokePath(outline);
    context.restoreGState();
}
