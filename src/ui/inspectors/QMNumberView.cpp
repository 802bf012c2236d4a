/*
 * Keeps a number in m_value and, during editing, its text in m_editedString; setIsBeingEdited
 * carries one over to the other. Typing changes only the text, which is parsed, clamped and
 * announced when editing ends or commit() runs. Steps and drags set the value through
 * setObjectValue, then raise m_userEdited and commit, because a commit without that flag changes
 * and sends nothing. Painting is split: drawControl draws the box, paintEvent the text over it.
 */
#include "ui/inspectors/QMNumberView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "graphics/handles/QMMagnetController.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"
#include "ui/inspectors/QMCommandScroll.h"

QMNumberView::QMNumberView(QWidget *parent) : QMControlView(parent)
{
    // Tab and clicks give focus, which starts editing through focusInEvent; the wheel alone does
    // not.
    setFocusPolicy(Qt::StrongFocus);
}

void QMNumberView::setValue(double value)
{
    // NaN is handled first because its comparisons are all false and it would pass through the
    // clamp. Minus infinity, the mark of unreadable text, needs no such case: the clamp turns it
    // into the minimum.
    if (std::isnan(value))
        value = m_min;
    m_value = std::min(std::max(value, m_min), m_max);
    update();
}

void QMNumberView::setObjectValue(double value)
{
    // Whole numbers up to 16777216 survive the trip through float exactly, which covers six
    // hexadecimal digits.
    setValue(double(float(value)));
    // Written from m_value, not from the argument, so the text shows the clamped number.
    m_editedString = stringFromValue(m_value, m_format);
    m_everythingSelected = false;
    m_userEdited = false;
    update();
}

// Text already being edited is not rewritten; it will be read in the new format.
void QMNumberView::setFormat(int format)
{
    m_format = format;
    update();
}

void QMNumberView::setUnit(int unit)
{
    m_unit = unit;
    update();
}

void QMNumberView::setIsBeingEdited(bool editing)
{
    m_beingEdited = editing;
    if (editing) {
        m_editedString = stringFromValue(m_value, m_format);
        m_everythingSelected = true;
        m_userEdited = false;
    } else if (m_userEdited) {
        // Only what the user changed is committed: the shown text may have lost digits.
        m_userEdited = false;
        // A value of 0.12345 is shown as 0.123, so leaving without typing must not parse the text.
        // The flag is cleared before the signal, so a receiver that ends editing again causes no
        // second commit.
        setValue(valueFromString(m_editedString, m_format));
        emit valueCommitted(this);
    }
    update();
}

QString QMNumberView::prefix() const
{
    return m_unit == 4 ? QStringLiteral("#") : QString();
}

QString QMNumberView::suffix() const
{
    if (m_unit == 2)
        return QStringLiteral(" %");
    if (m_unit == 3)
        return QStringLiteral(" \u00B0");
    return {};
}

QString QMNumberView::displayedString() const
{
    return prefix() + (m_beingEdited ? m_editedString : stringFromValue(m_value, m_format)) + suffix();
}

QString QMNumberView::stringFromValue(double value, int format)
{
    switch (format) {
    case 1: return QString::number(qint64(std::llround(value)));
    case 2: return QString::asprintf("%1.3f", value);
    // Pads to six digits: 255 becomes 0000FF.
    case 3: return QString::number(qint64(std::llround(value)), 16).toUpper().rightJustified(6, QLatin1Char('0'));
    default: return QStringLiteral("error");
    }
}

// Accepts unsigned decimals with a point or a comma, including unfinished ones, so that they can
// be typed character by character: "5." and ".5" pass, while "05" and "-1" fail.
bool QMNumberView::isValidRealString(const QString &string)
{
    if (string.isEmpty() || string == QLatin1String("0"))
        return true;
    QString text = string;
    if (text.startsWith(QLatin1Char(',')) || text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    if (text.startsWith(QLatin1Char('0')) && !text.startsWith(QLatin1String("0.")) && !text.startsWith(QLatin1String("0,")))
        return false;
    int i = 0;
    // isDigit also accepts digits of other scripts, hence the ASCII limit.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i == 0)
        return false;
    if (i < text.size() && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(',')))
        ++i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    return i == text.size();
}

// Limits typed text to five characters and three decimals: ".1234" fits the first limit but has 5
// - 0 - 1 = 4 decimals. Text written by stringFromValue is not checked and may be longer, such as
// 100.000.
bool QMNumberView::realStringIsTooLong(const QString &string)
{
    if (string.size() > 5)
        return true;
    qsizetype separator = string.indexOf(QLatin1Char('.'));
    if (separator < 0)
        separator = string.indexOf(QLatin1Char(','));
    return separator >= 0 && string.size() - separator - 1 > 3;
}

// Empty text reads as 0 in formats 1 to 3, so a cleared field commits 0, clamped to the range.
double QMNumberView::valueFromString(const QString &string, int format)
{
    constexpr double unreadable = -std::numeric_limits<double>::infinity();
    switch (format) {
    case 1: {
        if (string.isEmpty())
            return 0;
        for (QChar c : string)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return unreadable;
        if (string.size() > 1 && string.startsWith(QLatin1Char('0')))
            return unreadable;
        return string.toDouble();
    }
    case 2: {
        if (!isValidRealString(string))
            return unreadable;
        if (string.isEmpty())
            return 0;
        QString text = string;
        // toFloat expects a point as the decimal separator, so a comma is replaced first.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        if (text.startsWith(QLatin1Char('.')))
            text.prepend(QLatin1Char('0'));
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return double(text.toFloat());
    }
    case 3: {
        if (string.size() > 6)
            return unreadable;
        qsizetype end = 0;
        while (end < string.size() && QStringLiteral("0123456789abcdefABCDEF").contains(string[end]))
            ++end;
        // Reads up to the first character that is not a hexadecimal digit: "1FG" gives 31.
        return end == 0 ? 0 : double(string.left(end).toULongLong(nullptr, 16));
    }
    default: return unreadable;
    }
}

// Tests the whole text as it would be after the keystroke and leaves the field untouched if it
// fails. With a range of 0 to 100, adding 5 to "10" would give 105, so it beeps. When everything
// is selected, the character replaces the text.
void QMNumberView::appendCharacter(QChar character)
{
    const QString candidate = m_everythingSelected ? QString(character) : m_editedString + character;
    const double value = valueFromString(candidate, m_format);
    // Written as a negated range test so that NaN is refused too; unreadable text fails at the
    // lower limit.
    if (!(value >= m_min && value <= m_max) || (m_format == 2 && realStringIsTooLong(candidate))) {
        QApplication::beep();
        return;
    }
    m_editedString = candidate;
    m_everythingSelected = false;
    m_userEdited = true;
    update();
}

// Leaving and re-entering editing also rewrites the text from the committed value and selects it
// all: in format 2, "5." becomes "5.000".
void QMNumberView::commit()
{
    setIsBeingEdited(false);
    setIsBeingEdited(true);
}

// Shift is tested first and wins over Option. In format 2 the step is 0.01, with Shift 0.1 and
// with Option 0.001, the last decimal the text can hold.
void QMNumberView::changeValueWithStepUp(bool up)
{
    if (m_format != 1 && m_format != 2)
        return;
    double step = m_format == 1 ? 1 : 0.01;
    const unsigned flags = QMMagnetController::currentModifierFlags();
    if (flags & QMMagnetController::ShiftKey)
        step *= 10;
    else if (flags & QMMagnetController::OptionKey)
        step /= 10;
    setObjectValue(m_value + (up ? step : -step));
    // Must follow setObjectValue, which clears the flag; otherwise commit() would send nothing.
    m_userEdited = true;
    commit();
}

void QMNumberView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        // The key is consumed even when there is no target.
        if (m_pasteTarget)
            m_pasteTarget->dispatchPastedString(QApplication::clipboard()->text(), this);
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        QString text = m_editedString;
        // The copied text has "%" without the space shown in the field, and the degree sign is
        // left out.
        if (m_unit == 2)
            text += QLatin1Char('%');
        else if (m_unit == 4)
            text.prepend(QLatin1Char('#'));
        QApplication::clipboard()->setText(text);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up: changeValueWithStepUp(true); return;
    case Qt::Key_Down: changeValueWithStepUp(false); return;
    case Qt::Key_Left:
    case Qt::Key_Backtab: focusPreviousChild(); return;
    case Qt::Key_Right:
    case Qt::Key_Tab: focusNextChild(); return;
    case Qt::Key_Delete:
        // Clears the whole text, selected or not; the value stays as it is until a commit.
        m_editedString.clear();
        m_everythingSelected = false;
        m_userEdited = true;
        update();
        return;
    case Qt::Key_Backspace:
        if (m_everythingSelected)
            m_editedString.clear();
        else
            m_editedString.chop(1);
        m_everythingSelected = false;
        m_userEdited = true;
        update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: commit(); return;
    default: break;
    }
    const QString text = event->text();
    // Lets through the characters of all formats; appendCharacter then refuses those the current
    // one cannot read, such as A in an integer field.
    if (text.size() == 1 && (text[0].isDigit() || QStringLiteral("ABCDEFabcdef,.").contains(text[0])) &&
        text[0].unicode() < 128) {
        appendCharacter(text[0].toUpper());
        return;
    }
    // Keys without text, such as a modifier alone, stay silent.
    if (!text.isEmpty())
        QApplication::beep();
}

void QMNumberView::mousePressEvent(QMouseEvent *event)
{
    QMControlView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || (m_format != 1 && m_format != 2))
        return;
    m_pressed = true;
    m_dragging = false;
    m_dragY = event->globalPosition().y();
    // Each move is computed from this starting value, so the rounding done by each commit does not
    // add up.
    m_dragValue = m_value;
}

void QMNumberView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const double y = event->globalPosition().y();
    // The drag begins only past 10 points, from where the pointer is then: the value does not jump.
    if (!m_dragging) {
        if (std::fabs(y - m_dragY) <= 10)
            return;
        m_dragging = true;
        m_dragY = y;
    }
    // Screen y grows downwards, so moving up raises the value: 64 points up in a range of 0 to 100
    // adds 64 / 256 * 100 = 25.
    setObjectValue(m_dragValue + (m_dragY - y) / 256 * (m_max - m_min));
    m_userEdited = true;
    // Sends valueCommitted for each move of the drag, not just at its end.
    commit();
}

void QMNumberView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = m_dragging = false;
    QMControlView::mouseReleaseEvent(event);
}

void QMNumberView::wheelEvent(QWheelEvent *event)
{
    // One step per accepted event, however far the wheel turned; a vertical delta of zero counts
    // as up.
    if (QMCommandScroll::take(this, event))
        changeValueWithStepUp(event->angleDelta().y() >= 0);
}

void QMNumberView::focusInEvent(QFocusEvent *event)
{
    QMControlView::focusInEvent(event);
    setIsBeingEdited(true);
}

void QMNumberView::focusOutEvent(QFocusEvent *event)
{
    QMControlView::focusOutEvent(event);
    if (m_beingEdited)
        setIsBeingEdited(false);
}

void QMNumberView::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    // The half-point inset makes the 1-point outline cover whole points instead of straddling two.
    const qm::Rect box(0.5, 0.5, width() - 1, height() - 1);
    const qm::BezierPath path = qm::BezierPath::roundedRect(box, 4, 4);
    // The focus test is needed because m_everythingSelected stays set when editing ends.
    context.setFillColor(m_everythingSelected && hasFocus() ? QMStyle::numberViewBackgroundColor()
                                                            : qm::Color::white(0.8, 0.4));
    context.fillPath(path);
    context.setStrokeColor(QMStyle::numberViewStrokeColor());
    context.setLineWidth(1);
    context.strokePath(path);
}

void QMNumberView::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so the text lies on top.
    QMControlView::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPointSizeF(11);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, displayedString());
}
