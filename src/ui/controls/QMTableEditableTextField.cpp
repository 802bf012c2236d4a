/*
 * Shows a number in a small box and changes it by dragging. A press sets up m_drag, each move asks
 * it for a value, setValue stores that and refits the box, and then the action is called. A
 * release that m_drag reports as a click selects the table row instead. One pointer shared by all
 * boxes marks the dragged one, so that hovering over others does not light them up meanwhile.
 */
#include "ui/controls/QMTableEditableTextField.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QLocale>
#include <QMouseEvent>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "platform/TextLayout.h"
#include "ui/controls/QMControlCursors.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMTableView.h"
#include "ui/controls/QMVariableCellStyle.h"

namespace {

QMTableEditableTextField *valueFieldBeingDragged = nullptr;

// Used for measuring in preferredSize and for drawing, so the width always fits the font that is
// drawn.
QMArtworkDrawing::TextStyle valueFieldTextStyle(bool editable)
{
    QMArtworkDrawing::TextStyle style;
    style.font = QMArtworkDrawing::systemFont(10);
    style.color = QMVariableCellStyle::text(editable);
    style.alignment = qm::TextAlignment::Center;
    return style;
}

} // namespace

QMTableEditableTextField::QMTableEditableTextField(QWidget *parent) : QWidget(parent)
{
    QMControlDrawing::installLivePointer();
    // Moves without a pressed button arrive only with tracking on; mouseMoveEvent uses them to
    // repaint.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    updateCursor();
}

QMTableEditableTextField::~QMTableEditableTextField()
{
    // Other boxes read the shared pointer and draggedField() hands it out, so it must not outlive
    // the box.
    if (valueFieldBeingDragged == this)
        valueFieldBeingDragged = nullptr;
}

QMTableEditableTextField *QMTableEditableTextField::draggedField()
{
    return valueFieldBeingDragged;
}

// Neither resizes nor repaints; the width follows at the next setValue.
void QMTableEditableTextField::setFractionDigits(quint64 min, quint64 max)
{
    m_minFractionDigits = min;
    m_maxFractionDigits = max;
}

void QMTableEditableTextField::setEditable(bool editable)
{
    m_editable = editable;
    updateCursor();
    update();
}

void QMTableEditableTextField::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void QMTableEditableTextField::updateCursor()
{
    if (m_editable)
        setCursor(QMControlCursors::resizeCursorWithAngle(0, devicePixelRatioF()));
    else
        unsetCursor();
}

QString QMTableEditableTextField::string() const
{
    // Fraction digits beyond what a double holds only add noise.
    const int maxDigits = int(std::min<quint64>(m_maxFractionDigits, 17));
    // A minimum above the maximum is lowered to it, since the text has no more digits to keep.
    const int minDigits = int(std::min<quint64>(m_minFractionDigits, quint64(maxDigits)));
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(m_value, 'f', maxDigits);
    const QString point = locale.decimalPoint();
    const qsizetype dot = text.indexOf(point);
    // Trims trailing zeros down to the minimum, and the decimal point if no digit is left after
    // it. With 0 to 2 digits 1.50 becomes 1.5 and 2.00 becomes 2; with a minimum of 1, 2.00
    // becomes 2.0. Text without a point, such as 100 at 0 digits, keeps its zeros.
    if (dot >= 0) {
        qsizetype keep = text.size();
        while (keep > dot + point.size() + minDigits && text.at(keep - 1) == QLatin1Char('0'))
            --keep;
        if (keep == dot + point.size())
            keep = dot;
        text.truncate(keep);
    }
    return text + m_suffix;
}

qm::Size QMTableEditableTextField::preferredSize() const
{
    const QMArtworkDrawing::TextStyle style = valueFieldTextStyle(m_editable);
    qm::TextAttributes attributes;
    attributes.font = style.font;
    const qm::TextLayout layout(qm::AttributedString(string(), attributes));
    // With a minimum of 40, text 35.2 wide gives 44 and text 20 wide gives 40.
    const double width = std::max(m_minWidth, std::ceil(layout.usedRect().width() + 8));
    return {width, 16};
}

QSize QMTableEditableTextField::sizeHint() const
{
    const qm::Size size = preferredSize();
    return {int(std::lround(size.width)), int(size.height)};
}

// Does not hold the value to m_min and m_max; those are only passed to the drag.
void QMTableEditableTextField::setValue(double value)
{
    m_value = value;
    double w = preferredSize().width;
    if (m_syncWidthTextField)
        w = std::max(w, m_syncWidthTextField->preferredSize().width);
    // Going from 40 to 46 wide gives d = 6: the box starts 6 further left, so its right edge
    // stays, and the left neighbour moves by the same 6. A shrinking box gives a negative d and
    // moves both right.
    const int d = int(std::lround(w)) - width();
    if (d != 0) {
        setGeometry(x() - d, y(), width() + d, height());
        if (m_leftTextField)
            m_leftTextField->move(m_leftTextField->x() - d, m_leftTextField->y());
    }
    update();
}

QMTableView *QMTableEditableTextField::enclosingTableView() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *table = qobject_cast<QMTableView *>(w))
            return table;
    return nullptr;
}

void QMTableEditableTextField::drawControl(qm::DrawingContext &c) const
{
    const double w = width(), h = height();
    const qm::Rect bounds(0, 0, w, h);
    // During a drag only the dragged box is lit, even when the mouse has left it.
    const bool hot = m_editable && ((m_beingHovered && !valueFieldBeingDragged) || valueFieldBeingDragged == this);
    const qm::Color fill = hot ? QMVariableCellStyle::pressedFill() : QMVariableCellStyle::fill();
    const qm::Color border = QMVariableCellStyle::border(m_editable);

    // Joined sides are stretched by 10 so that their round corners fall outside the widget. A left
    // box 40 wide gets a path from 0.5 to 49.5, which leaves its right side open. As y points up,
    // a top box stretches towards lower y.
    qm::Rect r = bounds.insetBy(0.5, 0.5);
    if (m_style & Top) {
        r.origin.y -= 10;
        r.size.height += 10;
    }
    if (m_style & Bottom)
        r.size.height += 10;
    if (m_style & Left)
        r.size.width += 10;
    if (m_style & Right) {
        r.origin.x -= 10;
        r.size.width += 10;
    }
    QMArtworkDrawing::stroke(c, qm::BezierPath::roundedRect(r, 3.5, 3.5), border);

    // Keeps the fill 1 away from the edges, except that left and top boxes fill right up to the
    // shared edge. At height 16 a top box is filled from y 0 to 15, any other from 1 to 15.
    qm::Rect clip(0, 0, w + ((m_style & Left) ? 1 : 0), h + ((m_style & Top) ? 1 : 0));
    clip = clip.insetBy(1, 1);
    if (m_style & Top)
        clip.origin.y -= 1;
    c.saveGState();
    c.clipToRect(clip);
    QMArtworkDrawing::fill(c, qm::BezierPath::roundedRect(r.insetBy(0.5, 0.5), 3, 3), fill);
    c.restoreGState();

    // Only bottom and right boxes draw a separator, in the strip their fill leaves free, so a
    // shared edge gets one line and not two.
    const qm::Color separator = qm::Color::rgb(0, 0, 0, 0.1);
    if (m_style & Bottom)
        QMArtworkDrawing::strokeLine(c, {bounds.minX() + ((m_style & Left) ? 1 : 0), bounds.maxY() - 0.5},
                                     {bounds.maxX() - ((m_style & Right) ? 1 : 0), bounds.maxY() - 0.5}, separator);
    // In a top right box the line runs down to y 0 to meet the box below; otherwise it stops 1
    // short of the lower edge.
    if (m_style & Right)
        QMArtworkDrawing::strokeLine(c, {bounds.minX() + 0.5, bounds.minY() + (((m_style & Top) && !(m_style & Bottom)) ? 0 : 1)},
                                     {bounds.minX() + 0.5, bounds.maxY() - 1}, separator);

    // The saved state limits the fading of a locked box to its text.
    c.saveGState();
    if (!m_editable)
        c.setAlpha(0.6);
    const qm::Rect textRect(0, (m_style & Top) ? -5 : -4, w, 18);
    QMArtworkDrawing::drawTextFromTop(c, string(), textRect, valueFieldTextStyle(m_editable));
    c.restoreGState();
}

void QMTableEditableTextField::paintEvent(QPaintEvent *event)
{
    QMControlDrawing::paint(this, false, event->rect(), [this](qm::DrawingContext &c, const qm::Rect &) { drawControl(c); });
}

void QMTableEditableTextField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Set for a locked box as well, so that a click on it still selects the row.
    m_pressed = true;
    // Made anew at each press, as the range or slider length may have changed since the last one.
    m_drag = QMValueFieldDrag(m_min, m_max, m_sliderLength);
    m_drag.press(m_value, QMControlDrawing::screenPoint(event), m_editable);
    if (m_editable) {
        m_beingEdited = true;
        valueFieldBeingDragged = this;
        update();
    }
}

void QMTableEditableTextField::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        if (m_editable)
            update();
        return;
    }
    // No value means nothing to change, so the action is not called. Otherwise it runs after
    // setValue and sees the new number and width.
    if (const std::optional<double> value = m_drag.move(QMControlDrawing::screenPoint(event))) {
        setValue(*value);
        if (m_action)
            m_action(this);
    }
}

void QMTableEditableTextField::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (m_editable) {
        // The highlight goes out even if the mouse is still over the box; only enterEvent sets the
        // flag again.
        m_beingHovered = false;
        m_beingEdited = false;
        if (valueFieldBeingDragged == this)
            valueFieldBeingDragged = nullptr;
        update();
    }
    // Comes last, so that whatever reacts to the new selection finds no drag under way.
    if (m_drag.release(QMControlDrawing::screenPoint(event)))
        selectRowAt(event);
}

void QMTableEditableTextField::selectRowAt(const QMouseEvent *event)
{
    QMTableView *table = enclosingTableView();
    if (!table)
        return;
    // rowAt counts from the top of the viewport, while the box may lie at any depth inside it,
    // hence the way through global coordinates.
    const QPoint inViewport = table->viewport()->mapFromGlobal(event->globalPosition().toPoint());
    const int row = table->rowAt(inViewport.y());
    // Below the last row rowAt gives -1; the selection then stays, but the table still takes the
    // focus.
    if (row >= 0)
        table->selectRow(row);
    table->setFocus(Qt::MouseFocusReason);
}

// Qt sends this in place of the second press, so m_pressed stays false and the release that
// follows does nothing.
void QMTableEditableTextField::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The table treats it as a double click on its row.
    if (QMTableView *table = enclosingTableView()) {
        const QPointF at = table->viewport()->mapFromGlobal(event->globalPosition());
        QMouseEvent forwarded(QEvent::MouseButtonDblClick, at, event->globalPosition(), event->button(),
                              event->buttons(), event->modifiers());
        QCoreApplication::sendEvent(table->viewport(), &forwarded);
    }
}

void QMTableEditableTextField::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // Kept for a locked box too, so that the highlight is right if the box becomes editable under
    // the mouse.
    m_beingHovered = true;
    if (m_editable)
        update();
}

void QMTableEditableTextField::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_beingHovered = false;
    if (m_editable)
        update();
}
