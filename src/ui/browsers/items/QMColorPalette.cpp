/*
 * Paints a grid of colours and lets the mouse scrub over it to choose one. Nothing is stored per
 * cell: colorForColumn computes the colour from column and row, both for painting and for picking,
 * so the two agree. Mouse positions are first flipped to y-up view coordinates, then mapped by
 * cellAt. A press starts a scrub, moves adjust the selection, and the release reports the final
 * choice to the delegate; hiding the palette ends a scrub without that report.
 */
#include "ui/browsers/items/QMColorPalette.h"

#include <cmath>

#include <QMouseEvent>

#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"

QMColorPalette::QMColorPalette(QWidget *parent) : QMControlView(parent)
{
    setMouseTracking(true);
}

void QMColorPalette::setGrid(unsigned rows, unsigned cols, unsigned squareSide)
{
    // Two rows and two columns at least: the formulas divide by rows - 2 and cols - 1.
    m_rows = std::max(3u, rows);
    m_cols = std::max(2u, cols);
    // cellAt divides by the side, so it must not be zero.
    m_squareSide = std::max(1u, squareSide);
    update();
}

void QMColorPalette::setSelectedColor(std::optional<qm::Color> color)
{
    m_selectedColor = color;
    update();
}

// In the default grid of 8 rows and 19 columns, column 18 runs from black in row 0 to white in row
// 6 (6 / 6), with the clear colour in row 7. In the other columns v goes from 0.1 to 0.9: row 0
// has full saturation at brightness 0.2, row 7 full brightness at saturation 0.2. The hue stops at
// 17/18, since hue 1 would repeat the red of column 0.
qm::Color QMColorPalette::colorForColumn(unsigned c, unsigned r) const
{
    if (c == m_cols - 1) {
        if (r == m_rows - 1)
            return qm::Color::rgb(0, 0, 0, 0);
        const double grey = double(r) / double(m_rows - 2);
        return qm::Color::rgb(grey, grey, grey);
    }
    const double v = double(r) / double(m_rows - 1) * 0.8 + 0.1;
    const double hue = double(c) / double(m_cols - 1);
    return v < 0.5 ? qm::Color::hsb(hue, 1, 2 * v) : qm::Color::hsb(hue, 2 * (1 - v), 1);
}

// Left and lower edges belong to a cell, right and upper ones to the next. With inset 5 and side
// 11, x = 16 falls in column 1, while x = 214, the end of 19 columns, is already outside.
std::optional<std::pair<unsigned, unsigned>> QMColorPalette::cellAt(qm::Point point) const
{
    const double x = point.x - m_inset.width, y = point.y - m_inset.height;
    const double side = m_squareSide;
    if (!(x >= 0 && y >= 0 && x < m_cols * side && y < m_rows * side))
        return std::nullopt;
    return std::pair{unsigned(std::floor(x / side)), unsigned(std::floor(y / side))};
}

qm::Point QMColorPalette::viewPoint(QPointF widgetPoint) const
{
    return {widgetPoint.x(), height() - widgetPoint.y()};
}

// The saved state keeps the shadow from spreading to whatever is drawn next.
void QMColorPalette::drawIndicator(qm::DrawingContext &context, const qm::Rect &rect, const qm::Color &color) const
{
    context.saveGState();
    context.setShadow({0, -1}, 2, qm::Color::rgb(0, 0, 0, 0.8));
    context.setStrokeColor(color);
    context.setLineWidth(2);
    context.strokePath(qm::BezierPath::roundedRect(rect, 1, 1));
    context.restoreGState();
}

void QMColorPalette::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    context.setFillColor(qm::Color::white(1.0, 0.95));
    context.fillRect(bounds());
    const double side = m_squareSide;
    // Only remembered in the loop and drawn at the end, because cells painted later would cover
    // the part of the frame that reaches over them. If several cells equal the selected colour,
    // the last one visited is marked.
    std::optional<qm::Rect> selected;
    for (unsigned c = 0; c < m_cols; ++c)
        for (unsigned r = 0; r < m_rows; ++r) {
            const qm::Color color = colorForColumn(c, r);
            const qm::Rect square{m_inset.width + c * side, m_inset.height + r * side, side, side};
            // The clear colour has nothing to show, so its cell is split along the diagonal into a
            // white upper left and a black lower right half.
            if (std::abs(color.alpha) < 0.001) {
                context.setFillColor(qm::Color::rgb(0, 0, 0));
                context.fillRect(square);
                qm::BezierPath triangle;
                triangle.moveTo({square.maxX(), square.maxY()});
                triangle.lineTo({square.minX(), square.maxY()});
                triangle.lineTo({square.minX(), square.minY()});
                triangle.closePath();
                context.setFillColor(qm::Color::rgb(1, 1, 1));
                context.fillPath(triangle);
            } else {
                // The darker blend fills the whole square and the colour then leaves one point
                // free at the right and top, which forms the lines between cells.
                context.setFillColor(color.blendedColorWithFraction(0.1, qm::Color::rgb(0, 0, 0)));
                context.fillRect(square);
                context.setFillColor(color);
                context.fillRect({square.minX(), square.minY(), side - 1, side - 1});
            }
            if (m_selectedColor && *m_selectedColor == color)
                selected = qm::Rect{square.minX(), square.minY(), side - 1, side - 1}.insetBy(-1, -1);
        }
    context.setStrokeColor(qm::Color::white(0.5));
    context.setLineWidth(0.25);
    context.strokeRect({m_inset.width + 0.5, m_inset.height + 0.5, m_cols * side - 1, m_rows * side - 1});
    if (m_mouse)
        if (const auto cell = cellAt(*m_mouse))
            drawIndicator(context,
                          {m_inset.width + cell->first * side - 1, m_inset.height + cell->second * side - 1, side + 1, side + 1},
                          qm::Color::white(1, 0.7));
    if (selected)
        drawIndicator(context, *selected, qm::Color::white(1, 0.9));
}

// Outside the grid the earlier selection stays and the delegate hears nothing. Inside, it is told
// at each call, even if the pointer is still in the same cell.
void QMColorPalette::actualizeSelection(qm::Point mouse)
{
    const auto cell = cellAt(mouse);
    if (!cell)
        return;
    m_selectedColor = colorForColumn(cell->first, cell->second);
    update();
    if (m_delegate)
        m_delegate->userAdjustedColorSelectionInPalette(this);
}

void QMColorPalette::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    m_scrubbing = true;
    m_mouse = viewPoint(event->position());
    actualizeSelection(*m_mouse);
}

// Moves without a scrub only shift the hover frame; the selection stays.
void QMColorPalette::mouseMoveEvent(QMouseEvent *event)
{
    m_mouse = viewPoint(event->position());
    if (m_scrubbing)
        actualizeSelection(*m_mouse);
    update();
}

void QMColorPalette::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A release whose press was elsewhere (the press that opened a menu shifted under the
    // pointer) chooses nothing.
    if (!m_scrubbing)
        return;
    m_mouse = viewPoint(event->position());
    actualizeSelection(*m_mouse);
    // The final report comes at every release, also outside the grid: the last choice stands.
    if (m_delegate)
        m_delegate->userFinalizedColorSelectionInPalette(this);
    // Cleared after the final report, so isColorScrubbingActive() is still true while the delegate
    // handles it.
    m_scrubbing = false;
}

void QMColorPalette::leaveEvent(QEvent *)
{
    m_mouse.reset();
    update();
}

// A palette hidden during a scrub may never get the release; a flag left set would make plain
// hovering select colours when it is shown again.
void QMColorPalette::hideEvent(QHideEvent *event)
{
    m_scrubbing = false;
    QMControlView::hideEvent(event);
}
