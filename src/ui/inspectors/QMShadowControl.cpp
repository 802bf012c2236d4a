/*
 * Edits a shadow's offset and blur on a pad with the mouse, keys and wheel. A binding keeps
 * m_shadow at the first selected shadow and repaints on changes; input handlers write straight to
 * that shadow, and the geometry methods compute handle and ring from it again on each use. Hit
 * testing, dragging and drawing share those rects, so their half-point shifts and margins belong
 * together. A press on the handle or ring opens an undo group, and every way a drag can stop goes
 * through endDrag(), which closes it.
 */
#include "ui/inspectors/QMShadowControl.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "artwork/QMArtworkCursor.h"
#include "artwork/QMIcons.h"
#include "artwork/QMStylebook.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "platform/Gradient.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMCursorConversion.h"
#include "ui/inspectors/QMKnobGeometry.h"
#include "ui/controls/QMObjectController.h"

namespace {

double signOf(double value)
{
    // Zero counts as positive, so an offset of zero still gets the half-point shift in
    // shadowRect().
    return value < 0 ? -1 : 1;
}

} // namespace

QMShadowControl::QMShadowControl(QWidget *parent) : QMControlView(parent)
{
    setObjectName(QStringLiteral("shadowControl"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and hover would not
    // update.
    setMouseTracking(true);
}

QMShadowControl::~QMShadowControl()
{
    // Closes a group left open if the control is destroyed in the middle of a drag.
    m_dragGroup.end();
}

void QMShadowControl::setShadowController(QMObjectController *controller)
{
    // The old binding goes first, so its callback cannot set m_shadow from the previous
    // controller.
    delete m_binding;
    m_binding = nullptr;
    if (!controller)
        return;
    // The thumbnail changes with every change of the shadow and of its colour.
    m_binding = new QMBinding(this, controller, QMObjectController::selectionPrefix() + QStringLiteral("thumbnail"),
                              [this, controller](const qm::Value &) {
                                  // The value passed in is ignored and the selection is read
                                  // again. An empty selection, or a first object that is not a
                                  // shadow, clears m_shadow.
                                  const auto &selected = controller->selectedObjects();
                                  m_shadow = selected.empty() ? nullptr : std::dynamic_pointer_cast<QMShadow>(selected.front());
                                  update();
                              });
}

qm::Point QMShadowControl::origin() const
{
    // Rounding up keeps the centre on a whole point: a width of 231 gives 116.
    return {std::ceil(width() / 2.0), std::ceil(height() / 2.0)};
}

qm::Rect QMShadowControl::centerCrossRect() const
{
    const qm::Point o = origin();
    return {o.x - 5, o.y - 5, 10, 10};
}

qm::Rect QMShadowControl::shadowRect() const
{
    if (!m_shadow)
        return centerCrossRect();
    const qm::Size offset = m_shadow->nsShadow().offset;
    // The clamp limits only where the handle is shown; the shadow keeps its real offset. The half
    // point below pulls the handle back towards the centre: an offset of 2 moves it by 9.5, and -2
    // by -9.5.
    const double u = std::clamp(offset.width, -19.9, 20.1);
    const double v = std::clamp(offset.height, -10.9, 11.1);
    return centerCrossRect().offsetBy(5 * u - 0.5 * signOf(u), 5 * v - 0.5 * signOf(v));
}

qm::Rect QMShadowControl::blurRadiusRingRect() const
{
    const double blur = m_shadow ? m_shadow->blurRadius() : 0;
    // The ring's radius is the cross's 5, plus 5, plus 5 per point of blur, so a blur of 4 gives
    // 30. The ring branch of drag() inverts this.
    return qmGrownRect(shadowRect(), 5 * blur + 5);
}

bool QMShadowControl::isInHandle(qm::Point p) const
{
    // The handle's hit area follows the ring, not the small cross: with a blur of 4 it is a circle
    // of radius 25, so almost the whole inside of the ring drags the offset.
    return qmInscribedCircleContains(blurRadiusRingRect().insetBy(5, 5), p);
}

bool QMShadowControl::isInRing(qm::Point p) const
{
    // Shifted by half a point to match the ring as drawn, and widened by 4 points to be easier to
    // hit. Excluding the handle leaves a band of about 5 points inside the line and 4 outside.
    return qmInscribedCircleContains(qmGrownRect(blurRadiusRingRect().offsetBy(-0.5, -0.5), 4), p) && !isInHandle(p);
}

void QMShadowControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QMControlView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const qm::Point p = viewPoint(event->position());
    m_pressPosition = m_lastStepPosition = p;
    // Drags work from these starting offsets, not from the previous move, so rounding does not add
    // up.
    m_xOffsetAtPress = m_shadow ? m_shadow->xOffset() : 0;
    m_yOffsetAtPress = m_shadow ? m_shadow->yOffset() : 0;
    m_isShadowDragged = isInHandle(p);
    m_isRingDragged = !m_isShadowDragged && isInRing(p);
    // Set even when nothing was hit, so moves with the button held do not change the hover state.
    m_isPressed = true;
    // The group opens only for a drag that can change the shadow.
    if (m_shadow && (m_isShadowDragged || m_isRingDragged))
        m_dragGroup.begin(m_shadow->undoManager());
    update();
}

void QMShadowControl::mouseMoveEvent(QMouseEvent *event)
{
    updateModifiers(event->modifiers());
    const qm::Point p = viewPoint(event->position());
    if (m_isPressed)
        drag(p, event->modifiers() & Qt::ShiftModifier);
    else
        updateHover(p);
}

void QMShadowControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_isPressed)
        endDrag();
}

void QMShadowControl::drag(qm::Point p, bool shift)
{
    if (!m_shadow)
        return;
    if (m_isShadowDragged) {
        // One point of offset for every 5 points of pointer movement.
        const double dx = std::round((p.x - m_pressPosition.x + 0.5) * 0.2);
        // The pointer distance is divided by 5 and rounded to whole offsets: 11 points give 11.5 *
        // 0.2 = 2.3, so 2.
        const double dy = std::round((p.y - m_pressPosition.y + 0.5) * 0.2);
        if (!shift) {
            m_shadow->setXOffset(m_xOffsetAtPress + dx);
            m_shadow->setYOffset(m_yOffsetAtPress + dy);
            return;
        }
        // Shift locks the movement to one axis, in steps of more than 10 points.
        const double a = std::abs(p.x - m_lastStepPosition.x);
        // Distance is measured from the last accepted step, but dx and dy still count from the
        // press. After 11 points right and 3 up, only x changes, to its starting value plus 2, and
        // the step position moves on. Equal distances change neither axis.
        const double b = std::abs(p.y - m_lastStepPosition.y);
        if (a > 10 && a > b) {
            m_shadow->setXOffset(m_xOffsetAtPress + dx);
            m_lastStepPosition = p;
        }
        if (b > 10 && b > a) {
            m_shadow->setYOffset(m_yOffsetAtPress + dy);
            m_lastStepPosition = p;
        }
    } else if (m_isRingDragged) {
        // Blur does not move this centre, so it stays fixed during a ring drag.
        const qm::Point c = shadowRect().center();
        const double distance = std::hypot(p.x - c.x, p.y - c.y);
        // Takes off the 10 points the ring has at zero blur: a distance of 30 gives (30 - 10) / 5
        // = 4.
        m_shadow->setBlurRadius(std::round((distance - 10) / 5));
        // Moves skip updateHover() during a press, so it is called here to keep turning the resize
        // cursor with the pointer.
        updateHover(p);
    }
}

void QMShadowControl::endDrag()
{
    // Serves release, Escape, loss of focus and a lost grab alike. The values reached so far are
    // left in the shadow; nothing is restored here.
    m_isPressed = m_isShadowDragged = m_isRingDragged = false;
    m_dragGroup.end();
    update();
}

void QMShadowControl::updateHover(qm::Point p)
{
    m_isMouseOverShadow = isInHandle(p);
    m_isMouseOverRing = !m_isMouseOverShadow && isInRing(p);
    // The drag flag keeps the resize cursor while the pointer runs ahead of the ring.
    if (m_isMouseOverRing || m_isRingDragged) {
        const qm::Point c = shadowRect().center();
        // Degrees counted anticlockwise in y-up coordinates, plus a quarter turn: right of the
        // centre gives 90, straight above gives 180.
        const double angle = std::atan2(p.y - c.y, p.x - c.x) * 180 / M_PI + 90;
        setCursor(cursorFromArtwork(QMIcons::cursorResizeWithAngle(angle, devicePixelRatioF()), devicePixelRatioF()));
    } else {
        unsetCursor();
    }
    update();
}

void QMShadowControl::updateModifiers(Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // Called on every move and key event, so it repaints only on a real change. Shift darkens the
    // main axes in drawControl().
    if (shift == m_isShiftDown && alt == m_isAltDown)
        return;
    m_isShiftDown = shift;
    m_isAltDown = alt;
    update();
}

void QMShadowControl::changeOffset(double dx, double dy)
{
    if (!m_shadow)
        return;
    // An axis with no movement is skipped, so its setter is not called with an unchanged value.
    if (dx != 0)
        m_shadow->setXOffset(m_shadow->xOffset() + dx);
    if (dy != 0)
        m_shadow->setYOffset(m_shadow->yOffset() + dy);
}

void QMShadowControl::changeBlur(double delta)
{
    if (m_shadow)
        m_shadow->setBlurRadius(m_shadow->blurRadius() + delta);
}

void QMShadowControl::keyPressEvent(QKeyEvent *event)
{
    updateModifiers(event->modifiers());
    if (event->key() == Qt::Key_Escape && m_isPressed) {
        endDrag();
        return;
    }
    int x = 0, y = 0;
    switch (event->key()) {
    case Qt::Key_Left: x = -1; break;
    case Qt::Key_Right: x = 1; break;
    case Qt::Key_Down: y = -1; break;
    case Qt::Key_Up: y = 1; break;
    default: QMControlView::keyPressEvent(event); return;
    }
    // With Alt, right and up raise the blur by 0.1, or by 1 with Shift as well. Without Alt, an
    // arrow moves the offset by 1.
    if (m_isAltDown)
        changeBlur((x + y) * (m_isShiftDown ? 1 : 0.1));
    else
        changeOffset(x, y);
}

void QMShadowControl::keyReleaseEvent(QKeyEvent *event)
{
    updateModifiers(event->modifiers());
    QMControlView::keyReleaseEvent(event);
}

void QMShadowControl::wheelEvent(QWheelEvent *event)
{
    // An ignored wheel event passes on to the parent, so a scrolling panel keeps scrolling over an
    // unfocused pad.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    updateModifiers(event->modifiers());
    const QPoint delta = event->angleDelta();
    // Only the sign of the delta counts, so an event is worth one step per axis however large its
    // delta. The horizontal sign is reversed, the vertical one is not.
    const double horizontal = delta.x() > 0 ? -1 : delta.x() < 0 ? 1 : 0;
    const double vertical = delta.y() > 0 ? 1 : delta.y() < 0 ? -1 : 0;
    if (m_isAltDown)
        changeBlur(horizontal + vertical);
    else
        changeOffset(horizontal, vertical);
    // The handle or ring may have moved under a resting pointer, so hover is worked out again.
    updateHover(viewPoint(event->position()));
}

void QMShadowControl::focusOutEvent(QFocusEvent *event)
{
    // Key events stop with the focus, so Escape could no longer end the drag.
    if (m_isPressed)
        endDrag();
    QMControlView::focusOutEvent(event);
    update();
}

bool QMShadowControl::event(QEvent *event)
{
    // A pointer grab taken away ends the drag as a release would.
    if (event->type() == QEvent::UngrabMouse && m_isPressed)
        endDrag();
    else if (event->type() == QEvent::FocusIn)
        update();
    // The base class sees every event, including the two handled above. Gaining focus repaints
    // because the ring and cross change colour with it.
    return QMControlView::event(event);
}

void QMShadowControl::willChangeColor(QMColorPickerController *)
{
    if (!m_shadow)
        return;
    const QMColor *color = QMColor::asColor(m_shadow->color());
    if (!color)
        return;
    QMColor *own = const_cast<QMColor *>(color);
    // An editable, underived colour with fewer than two uses already belongs to this shadow alone
    // and can be edited in place.
    if (!color->isDerived() && color->isEditable() && own->numberOfUses() < 2)
        return;
    QMLibrary *library = m_shadow->library();
    if (!library)
        return;
    // The new colour starts as black, not as a copy of the old one, and is named after the shadow:
    // "Soft" gives "Soft Color".
    auto fresh = QMColor::colorWithName(QStringLiteral("%1 Color").arg(m_shadow->name()), qm::Color::rgb(0, 0, 0),
                                        library);
    // The shadow gets the item the library returns, which need not be taken to be the object
    // passed in.
    m_shadow->setColor(library->addLibraryItem(fresh));
}

void QMShadowControl::createAxes() const
{
    const QSize size = this->size();
    auto context = qm::DrawingContext::makeBitmapForSize(qm::Size(size.width(), size.height()), devicePixelRatioF());
    if (!context)
        return;
    const double w = size.width(), h = size.height();
    qm::BezierPath lines;
    // Lines lie 5 points apart, counted from the middle. A width of 232 gives ceil(46.4) / 2 = 23,
    // so k runs from -23 to 22 and the lines stand at x = 1 to 226.
    const int n = int(std::ceil(w / 5)) / 2;
    for (int k = -n; k < n; ++k)
        lines.append(qm::BezierPath::rect({std::floor(5 * k + w / 2), 0, 1, h}));
    const int m = int(std::ceil(h / 5)) / 2;
    for (int k = -m; k < m; ++k)
        lines.append(qm::BezierPath::rect({0, std::floor(5 * k + h / 2), w, 1}));
    const qm::Point o = origin();
    // The gradient is painted through the lines as a clip, so the grid changes colour with
    // distance from the centre while the gaps stay clear.
    context->clipToPath(lines);
    context->drawRadialGradient(QMStyle::crossGradient(), o, 0, o, w / 2,
                                qm::GradientDrawsBeforeStartLocation | qm::GradientDrawsAfterEndLocation);
    // Both cache fields are mutable because drawControl() is const; the size tells it when to
    // build the grid again.
    m_axesImage = context->takeImage();
    m_axesSize = size;
}

void QMShadowControl::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    const qm::Rect b = bounds();
    c.saveGState();
    c.clipToPath(qm::BezierPath::roundedRect(b.insetBy(1, 3), 10, 10));
    // The grid is built on the first draw and after a resize, not on each repaint.
    if (m_axesImage.isNull() || m_axesSize != size())
        createAxes();
    if (!m_axesImage.isNull())
        c.drawImage(b, m_axesImage);
    const qm::Point o = origin();
    // A nested state, so the clip to the two axis lines is gone before the handle and ring are
    // drawn.
    c.saveGState();
    qm::BezierPath axes = qm::BezierPath::rect({o.x - 1, 0, 1, b.size.height});
    axes.append(qm::BezierPath::rect({0, o.y - 1, b.size.width, 1}));
    c.clipToPath(axes);
    c.drawRadialGradient(m_isShiftDown ? QMStyle::crossGradientMoreDarker() : QMStyle::crossGradientDarker(), o, 0, o,
                         b.size.width / 2, qm::GradientDrawsBeforeStartLocation | qm::GradientDrawsAfterEndLocation);
    c.restoreGState();

    const bool focused = hasFocus();
    const qm::Rect s = shadowRect();
    const qm::Rect ring = blurRadiusRingRect().offsetBy(-0.5, -0.5);
    qm::BezierPath band = qm::BezierPath::oval(ring);
    // Two nested ovals filled by the even-odd rule below leave just the band between them. At zero
    // blur they coincide and no band shows.
    band.append(qm::BezierPath::oval(qmGrownRect(s, 5).offsetBy(-0.5, -0.5)));
    c.saveGState();
    if (m_isRingDragged) {
        c.setAlpha(0.3);
        c.setFillColor(QMStyle::shadowRingColor());
    } else {
        c.setAlpha(0.1);
        c.setFillColor(qm::Color::white(0.3));
    }
    c.fillPath(band, qm::WindingRule::EvenOdd);
    // Restores full opacity, so the outline and cross are not drawn at the band's alpha.
    c.restoreGState();
    c.setStrokeColor(focused ? QMStyle::shadowRingColor() : QMStyle::controlBorder());
    c.setLineWidth(m_isRingDragged || m_isMouseOverRing ? 2 : 1);
    c.strokePath(qm::BezierPath::oval(ring));

    QMStylebook::drawCenterCrosss(c, qmGrownRect(s, 5).offsetBy(-2, 1),
                                  focused ? QMStyle::shadowRingColor() : QMStyle::controlBorder(), m_isMouseOverShadow);
    c.restoreGState();
}
