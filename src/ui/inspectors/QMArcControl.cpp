/*
 * Draws a ring with a start and an end handle and turns mouse drags into angles. setTarget
 * connects four bindings whose setters store a value and ask for a repaint. A press picks the
 * nearer handle, opens the undo group and moves the handle; later moves repeat that step until a
 * release or loss of focus reaches endDrag. Mouse points pass through viewPoint first, since all
 * geometry here has y up. New angles leave through writeAngle, and painting also enables or
 * disables the closed button.
 */
#include "ui/inspectors/QMArcControl.h"

#include <cmath>
#include <numbers>

#include <QKeyEvent>
#include <QMouseEvent>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "graphics/QMGraphic.h"
#include "graphics/handles/QMMagnetController.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMSlider.h"

namespace {

// Distances from the centre: the ring at 22, the snap marks at 25 and the handle centres at 30, so
// the marks lie between ring and handles.
constexpr double kRingRadius = 22, kHandleOrbit = 30, kSnapRadius = 25;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// cos and sin can leave 59.9999999 where 60 is meant, which floor would take to 59. Rounding first
// keeps a handle from jumping by a pixel.
double roundTo5Decimals(double v)
{
    return std::floor(v * 100000 + 0.5) / 100000;
}

bool modifierHeld(unsigned flag)
{
    return QMMagnetController::currentModifierFlags() & flag;
}

} // namespace

QMArcControl::QMArcControl(QWidget *parent) : QMControlView(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

QMArcControl::~QMArcControl()
{
    // The bindings may be children of another owner while their setters capture this control, so
    // they have to go before it does. One that its owner has already deleted reads as null here,
    // and deleting null does nothing.
    m_dragGroup.end();
    for (auto &binding : m_bindings)
        delete binding.data();
}

void QMArcControl::setTarget(QMObjectController *controller, QObject *owner)
{
    // A drag still open belongs to the old target, so its group ends before the bindings change.
    m_dragGroup.end();
    for (auto &binding : m_bindings)
        delete binding.data();
    m_controller = controller;
    // The controller is held as a plain pointer; this token tells mousePressEvent whether it still
    // exists.
    m_controllerLifetime = controller ? controller->lifetime() : std::weak_ptr<void>();
    if (!controller)
        return;
    QMBinding::Options options;
    options.noSelectionPlaceholder = 0;
    options.nullPlaceholder = 0;
    // Differing angles show as 0, as differing rotations do.
    options.multipleValuesPlaceholder = 0;
    QObject *parent = owner ? owner : this;
    const auto bind = [&](const char *key, std::function<void(const qm::Value &)> setter) {
        return new QMBinding(parent, controller, QStringLiteral("items.selection.") + QLatin1String(key), std::move(setter), options);
    };
    // The order matters: writeAngle expects the start angle's binding at index 0 and the end
    // angle's at 1.
    m_bindings[0] = bind("startAngle", [this](const qm::Value &v) { setStart(v.toDouble()); });
    m_bindings[1] = bind("endAngle", [this](const qm::Value &v) { setEnd(v.toDouble()); });
    m_bindings[2] = bind("isClosed", [this](const qm::Value &v) { setIsClosed(v.toBool()); });
    m_bindings[3] = bind("globalRotation", [this](const qm::Value &v) { setRotation(v.toDouble()); });
}

void QMArcControl::setStart(double start)
{
    m_start = start;
    update();
}

void QMArcControl::setEnd(double end)
{
    m_end = end;
    update();
}

void QMArcControl::setIsClosed(bool closed)
{
    m_isClosed = closed;
    update();
}

void QMArcControl::setRotation(double degrees)
{
    // A NaN or infinite rotation would spoil the drawing transform and every mouse angle, so it
    // counts as 0.
    m_rotation = std::isfinite(degrees) ? degrees : 0;
    update();
}

bool QMArcControl::isFullCircle(double start, double end)
{
    // 0 and 360 both leave 0, and 10 and 370 both leave 10, so each pair is a full circle. The
    // tolerance absorbs single-precision error.
    return std::fabs(std::fmod(float(start), 360.0f) - std::fmod(float(end), 360.0f)) < 0.001;
}

double QMArcControl::unwrappedAngle(double stored, double mouseAngle)
{
    return QMSlider::infiniteAngleForOldAngle(stored, mouseAngle);
}

qm::Point QMArcControl::center() const
{
    // Floored to whole units, so the half-unit offsets in the drawing code land alike for odd and
    // even sizes: a width of 75 gives 37.
    return {std::floor(width() / 2.0), std::floor(height() / 2.0)};
}

qm::Point QMArcControl::handleCenter(double angle) const
{
    const qm::Point c = center();
    return {c.x + kHandleOrbit * std::cos(radians(angle)), c.y + kHandleOrbit * std::sin(radians(angle))};
}

qm::Point QMArcControl::viewPoint(QPointF widgetPoint) const
{
    return {widgetPoint.x(), height() - widgetPoint.y()};
}

double QMArcControl::mouseAngle(qm::Point p) const
{
    const qm::Point c = center();
    // atan2 measures in the view; taking the rotation off gives the control's own frame, in which
    // m_start and m_end are kept. With a rotation of 30, a point straight above the centre reads
    // 60.
    return std::atan2(p.y - c.y, p.x - c.x) * 180 / std::numbers::pi - m_rotation;
}

void QMArcControl::writeAngle(bool startHandle, double angle)
{
    // With a live binding the angle goes to the binding alone and the member is not set here;
    // without one the control keeps the value itself.
    if (QMBinding *binding = m_bindings[startHandle ? 0 : 1])
        binding->write(angle);
    else if (startHandle)
        setStart(angle);
    else
        setEnd(angle);
}

void QMArcControl::moveHandle(qm::Point point, bool snap)
{
    const bool startHandle = m_highlightedStart;
    // Both angles are read before the first write, which may change the members through the
    // bindings.
    const double current = startHandle ? m_start : m_end, other = startHandle ? m_end : m_start;
    double angle = mouseAngle(point);
    // 100 / 45 is about 2.2, which rounds to 2 and gives 90. The steps count from the control's
    // own axis, so they turn with the rotation.
    if (snap)
        angle = std::round(angle / 45) * 45;
    // The mouse's angle and the stored one are compared in the same frame, so a single jump
    // lands on the nearest turn (one click at 120 with both angles 0 stores 120).
    const double unwrapped = unwrappedAngle(current, angle);
    const bool both = modifierHeld(QMMagnetController::ControlKey);
    // Whole degrees are stored. With Control held the other handle moves by the same difference:
    // dragging the start from 0 to 30 takes an end of 90 to 120.
    writeAngle(startHandle, std::round(unwrapped));
    if (both)
        writeAngle(!startHandle, std::round(other + (unwrapped - current)));
}

void QMArcControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const qm::Point p = viewPoint(event->position());
    // Handles are drawn turned by the rotation, so it is added back before measuring distances in
    // the view.
    const qm::Point s = handleCenter(m_start + m_rotation), e = handleCenter(m_end + m_rotation);
    const double ds = std::hypot(p.x - s.x, p.y - s.y), de = std::hypot(p.x - e.x, p.y - e.y);
    // A tie goes to the start handle, which drawControl also paints on top.
    m_highlightedStart = ds <= de;
    m_highlightedEnd = !m_highlightedStart;
    m_dragging = true;
    // Takes the first undo manager found among the selected graphics; it stays null when there is
    // no live controller or no graphic.
    qm::UndoManager *undoManager = nullptr;
    if (m_controller && !m_controllerLifetime.expired())
        for (const auto &object : m_controller->selectedObjects())
            if (const auto *graphic = dynamic_cast<const QMGraphic *>(object.get()); graphic && !undoManager)
                undoManager = graphic->undoManager();
    // Opened before moveHandle, so the write made by the press itself belongs to the same undo
    // step.
    m_dragGroup.begin(undoManager);
    // The press does not snap, even with Shift or Option held; snapping begins with the first
    // move.
    moveHandle(p, false);
    update();
}

void QMArcControl::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    moveHandle(viewPoint(event->position()),
               modifierHeld(QMMagnetController::ShiftKey) || modifierHeld(QMMagnetController::OptionKey));
}

void QMArcControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    endDrag();
}

void QMArcControl::endDrag()
{
    m_dragging = false;
    m_highlightedStart = m_highlightedEnd = false;
    m_dragGroup.end();
    update();
}

void QMArcControl::focusOutEvent(QFocusEvent *event)
{
    // The release may go elsewhere once focus is lost, so the drag and its undo group end here.
    if (m_dragging)
        endDrag();
    QMControlView::focusOutEvent(event);
}

void QMArcControl::keyPressEvent(QKeyEvent *event)
{
    // Modifiers show the snap marks and the highlight of both handles.
    update();
    QMControlView::keyPressEvent(event);
}

void QMArcControl::keyReleaseEvent(QKeyEvent *event)
{
    update();
    QMControlView::keyReleaseEvent(event);
}

void QMArcControl::drawHandle(qm::DrawingContext &context, double angle, bool highlighted) const
{
    const qm::Point c = center();
    const double a = radians(angle);
    // Aligns the handle to the pixel grid. An orbit coordinate of 60 gives 60.5; the oval's centre
    // is then 59.5, and the spoke's 61 - 1.5 starts at the same 59.5.
    const qm::Point h{std::floor(roundTo5Decimals(c.x + kHandleOrbit * std::cos(a))) + 0.5,
                      std::floor(roundTo5Decimals(c.y + kHandleOrbit * std::sin(a))) + 0.5};
    const double radius = highlighted ? 4 : 3;
    const qm::BezierPath handle = qm::BezierPath::oval({h.x - 1 - radius, h.y - 1 - radius, 2 * radius, 2 * radius});
    qm::BezierPath spoke;
    spoke.moveTo({std::round(h.x) - 1.5, std::round(h.y) - 1.5});
    spoke.lineTo({std::round(c.x + kRingRadius * std::cos(a)) - 0.5, std::round(c.y + kRingRadius * std::sin(a)) - 0.5});
    // The spoke starts at the handle's centre, so the handle is painted after it to cover that
    // end.
    QMArtworkDrawing::stroke(context, spoke, QMStylebook::borderColor());
    if (highlighted)
        QMArtworkDrawing::fill(context, handle, QMStylebook::borderColor());
    else
        QMArtworkDrawing::fillWithGradient(context, handle, QMStylebook::inspectorButtonGradient(), -90);
    QMArtworkDrawing::stroke(context, handle, QMStylebook::borderColor());
}

void QMArcControl::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    const qm::Point c = center();
    // Everything below is drawn in unrotated coordinates under this transform; the restore at the
    // end undoes it.
    context.saveGState();
    // The control turns with the selection, about its centre.
    context.translateCTM(c.x, c.y);
    context.rotateCTM(radians(m_rotation));
    context.translateCTM(-c.x, -c.y);
    const qm::Point ringCenter{c.x - 0.5, c.y - 0.5};
    QMArtworkDrawing::stroke(context,
                             qm::BezierPath::oval({ringCenter.x - kRingRadius, ringCenter.y - kRingRadius, 2 * kRingRadius, 2 * kRingRadius}),
                             QMStylebook::borderColor());
    const unsigned flags = QMMagnetController::currentModifierFlags();
    if (flags & (QMMagnetController::ShiftKey | QMMagnetController::OptionKey)) {
        context.setFillColor(QMStylebook::buttonSymbolColor());
        for (int degrees = 0; degrees <= 360; degrees += 45) {
            const double a = radians(degrees);
            context.fillRect({std::floor(c.x + kSnapRadius * std::cos(a) - 0.5), std::floor(c.y + kSnapRadius * std::sin(a) - 0.5), 1, 1});
        }
    }
    const bool both = flags & QMMagnetController::ControlKey;
    drawHandle(context, m_end, m_highlightedEnd || both);
    drawHandle(context, m_start, m_highlightedStart || both);
    const bool full = isFullCircle(m_start, m_end);
    // The button's state follows from painting, so it changes only after a repaint, which each
    // angle setter requests.
    if (m_closedButton)
        m_closedButton->setEnabled(!full);
    qm::BezierPath arc;
    if (full) {
        arc = qm::BezierPath::oval({c.x - kRingRadius, c.y - kRingRadius, 2 * kRingRadius, 2 * kRingRadius});
    } else {
        arc.appendBezierPathWithArcWithCenter(ringCenter, kRingRadius, m_start, m_end, true);
        // The line to the centre makes the arc a pie; without it the path stays open and only the
        // curve is stroked.
        if (m_isClosed) {
            arc.lineTo(ringCenter);
            arc.closePath();
        }
    }
    QMArtworkDrawing::fill(context, arc, QMStylebook::darkHighlightOverlay());
    QMArtworkDrawing::stroke(context, arc, QMStylebook::buttonSymbolColor());
    if (!full && !m_isClosed) {
        context.setMiterLimit(2);
        QMArtworkDrawing::stroke(context, arc, QMStylebook::buttonSymbolColor(), 2);
    }
    context.restoreGState();
}
