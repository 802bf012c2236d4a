/*
 * Shows the value of an attribute bound to a variable and offers to disconnect it. The
 * destination's type decides how the value is written and aligned, while the value itself is
 * pushed in through setValue. A left press only arms and highlights the button; the place of the
 * release decides between disconnecting, running the action and doing nothing.
 */
#include "ui/browsers/items/QMConnectionButton.h"

#include <cmath>

#include <QLocale>
#include <QMouseEvent>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "ui/browsers/items/QMConnectionDestination.h"
#include "ui/controls/QMControlDrawing.h"

QMConnectionButton::QMConnectionButton(QWidget *parent) : QMControlView(parent)
{
    setMouseTracking(true);
}

void QMConnectionButton::setIsHighlighted(bool highlighted)
{
    m_isHighlighted = highlighted;
    update();
}

void QMConnectionButton::setIsBeingLimited(bool limited)
{
    m_isBeingLimited = limited;
    update();
}

// A hidden button only stores the value; being shown later brings a paint of its own.
void QMConnectionButton::setValue(const qm::Value &value)
{
    m_value = value;
    if (!isHidden())
        update();
}

void QMConnectionButton::stopUsingVariable()
{
    if (m_destination)
        m_destination->stopUsingVariable();
}

// 1234.5 is written as "1234.50" and trimmed to "1234.5"; 3 goes from "3.00" over "3." to "3". The
// system locale supplies the decimal point, so the trimming looks for that and not for a fixed
// dot.
QString QMConnectionButton::formattedNumber(double value)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double rounded = std::round(value * 100) / 100;
    QString text = locale.toString(rounded, 'f', 2);
    // At most two fraction digits, none trailing.
    const QString point = locale.decimalPoint();
    // Zeros may go only behind a decimal point, otherwise "100" would shrink to "1".
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Kinds 3 and 4 are strings and booleans. Any other kind, also the 0 of a missing destination,
// shows text only if the value is a number.
QString QMConnectionButton::title(bool *leftAligned) const
{
    const int kind = m_destination ? QMConnectionDestination::valueKindOfType(m_destination->type()) : 0;
    if (leftAligned)
        *leftAligned = kind == 4 || kind == 3;
    if (kind == 4)
        return m_value.toBool() ? QStringLiteral("ON") : QStringLiteral("OFF");
    if (kind == 3)
        return m_value.toString();
    // The empty-string placeholder of differing values, and no value, show nothing.
    return m_value.isNumber() ? formattedNumber(m_value.toDouble()) : QString();
}

void QMConnectionButton::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    const qm::Rect frame = bounds();
    context.beginTransparencyLayer();
    QMStylebook::drawConnectionButton(context, frame, m_isHighlighted);
    const qm::Rect close = closeBounds();
    // The pointer is looked up at paint time, which is why the move, enter and leave handlers need
    // do no more than ask for a repaint.
    const qm::Point mouse = QMControlDrawing::pointerInView(this, true);
    QMStylebook::drawConnectionCloseSymbol(context, {close.origin.x + 2, close.origin.y, close.size.width, close.size.height},
                                           underMouse() && close.contains(mouse), !m_isBeingLimited);
    context.endTransparencyLayer();
    bool left = false;
    const QString text = title(&left);
    qm::Rect rect(frame.origin.x + 2, frame.origin.y + 3, frame.size.width - 6, frame.size.height);
    QMArtworkDrawing::TextStyle style;
    style.font = QMArtworkDrawing::systemFont(11);
    style.color = QMStylebook::staticTextColor();
    style.alignment = left ? qm::TextAlignment::Left : qm::TextAlignment::Right;
    style.singleLine = true;
    // Moves the text clear of the 16-point close area: in a button 100 wide it runs from 20 to 94,
    // while right-aligned text may use 2 to 96.
    if (left)
        rect = {rect.origin.x + 10 + 8, rect.origin.y, rect.size.width - 20, rect.size.height};
    QMControlDrawing::drawUpright(context, rect.integral(), [&] {
        QMArtworkDrawing::drawTextFromTop(context, text, rect.integral(), style);
    });
}

void QMConnectionButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_tracking = true;
    setIsHighlighted(true);
}

void QMConnectionButton::mouseMoveEvent(QMouseEvent *)
{
    update();
}

// A release outside the button cancels the click. Inside, the close area is tested first, so a
// click there never runs the action as well. The highlight goes off last and thus stays on while
// the callback runs.
void QMConnectionButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    m_tracking = false;
    const QPointF p = event->position();
    const bool inside = rect().contains(p.toPoint());
    if (inside && closeBounds().contains({p.x(), p.y()}))
        stopUsingVariable();
    else if (inside && m_action)
        m_action(this);
    setIsHighlighted(false);
}

void QMConnectionButton::enterEvent(QEnterEvent *)
{
    update();
}

void QMConnectionButton::leaveEvent(QEvent *)
{
    update();
}
