/*
 * Shows a colour and reports clicks, leaving what a click does to whoever receives the signal. The
 * colour comes from a binding or setColor, and each change of state asks for a repaint. The well
 * looks pressed while the mouse button is down or while the control is switched on.
 */
#include "ui/controls/QMColorButton.h"

#include <QMouseEvent>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMBinding.h"

QMColorButton::QMColorButton(QWidget *parent) : QMControlView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void QMColorButton::bind(QMObjectController *target, const QString &colorKeyPath)
{
    // The button owns the binding, so no pointer to it is kept. A value that is not a colour, such
    // as an empty placeholder, leaves the last colour showing.
    new QMBinding(this, target, colorKeyPath, [this](const qm::Value &value) {
        if (value.type() == qm::Value::Type::Color)
            setColor(value.toColor());
    });
}

void QMColorButton::setColor(const qm::Color &color)
{
    m_color = color;
    update();
}

void QMColorButton::setOn(bool on)
{
    m_on = on;
    update();
}

void QMColorButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    update();
}

void QMColorButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Ignores a release that no left press on this button came before.
    if (!m_pressed)
        return;
    // Reset before the signal, so a receiver finds the button released; a release outside resets
    // it too but counts as no click.
    m_pressed = false;
    update();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void QMColorButton::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    QMStylebook::drawLibraryItemWell(c, bounds(), m_pressed || m_on);
    const qm::Rect r = swatchRect();
    // The line is 1 wide and centred half a point outside the swatch: for a swatch starting at 6
    // it covers 5 to 6 and none of the colour.
    QMArtworkDrawing::stroke(c, qm::BezierPath::rect(r.insetBy(-0.5, -0.5)), qm::Color{0.5, 0.5, 0.5, 1}, 1);
    QMArtworkDrawing::fill(c, qm::BezierPath::rect(r), qm::Color{0, 0, 0, 1});
    // A triangle over half of the black square, split along the diagonal. An opaque colour hides
    // both halves, while a translucent one shows in two shades.
    qm::BezierPath white;
    white.moveTo({r.minX(), r.minY()});
    white.lineTo({r.maxX(), r.maxY()});
    white.lineTo({r.maxX(), r.minY()});
    white.closePath();
    QMArtworkDrawing::fill(c, white, qm::Color{1, 1, 1, 1});
    // Colour spaces are one here: the document's conversion is the identity.
    QMArtworkDrawing::fill(c, qm::BezierPath::rect(r), m_color);
}
