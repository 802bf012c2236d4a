/*
 * Draws one segment of a button row and keeps the line beside it in step with its checked state.
 * The flag travels from right to left: toggling, linking or drawing a segment passes its state to
 * the left neighbour, which stores it, schedules a repaint and draws the line at its own right
 * edge.
 */
#include "ui/inspectors/QMInspectorSegmentButtonCell.h"

#include "artwork/QMArtworkDrawing.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMControlDrawing.h"

using SegmentDrawing = QMArtworkDrawing;

QMInspectorSegmentButtonCell::QMInspectorSegmentButtonCell(QWidget *parent) : QMControlButton(parent)
{
    connect(this, &QAbstractButton::toggled, this, [this] { tellLeftNeighbour(); });
}

void QMInspectorSegmentButtonCell::setHasLeftSeparator(bool on)
{
    // The right-hand segment calls this on each of its draws, so without this check every paint
    // there would schedule another one here.
    if (on == m_hasLeftSeparator)
        return;
    m_hasLeftSeparator = on;
    update();
}

void QMInspectorSegmentButtonCell::setLeftAdjacentCell(QMInspectorSegmentButtonCell *cell)
{
    // Linking passes the state on at once, because toggled reports later changes and not the state
    // the segment already has.
    m_leftAdjacentCell = cell;
    tellLeftNeighbour();
}

void QMInspectorSegmentButtonCell::tellLeftNeighbour() const
{
    if (m_leftAdjacentCell)
        m_leftAdjacentCell->setHasLeftSeparator(!isChecked());
}

void QMInspectorSegmentButtonCell::drawControl(qm::DrawingContext &c) const
{
    const qm::Rect frame = bounds();
    const double w = frame.width(), h = frame.height();
    const bool on = isChecked();
    QMControlDrawing::beginEnabledLayer(c, isEnabled());
    if (on) {
        const qm::BezierPath box = qm::BezierPath::rect(frame);
        SegmentDrawing::fillWithGradient(c, box, QMStyle::buttonGradientHighlighted(), 90);
        SegmentDrawing::drawInnerShadow(c, box, QMStyle::buttonInnerShadow());
        SegmentDrawing::stroke(c, box, QMStyle::controlBorder(), 1);
    } else {
        // The band reaches 2 points past both sides, so the inner shadow's side edges fall outside
        // the cell and neighbouring segments look continuous: at width 60 it runs from -2 to 62.
        const qm::BezierPath band = qm::BezierPath::rect({frame.minX() - 2, frame.minY(), w + 4, h});
        SegmentDrawing::fillWithGradient(c, band, QMStyle::headerGradient(), 90);
        SegmentDrawing::drawInnerShadow(c, band, QMStyle::highlightInnerShadow());
        SegmentDrawing::strokeLine(c, {0, h - 0.5}, {w + 1, h - 0.5}, qm::Color::rgb(0, 0, 0), 0.5, qm::LineCap::Square);
        if (m_hasLeftSeparator)
            SegmentDrawing::strokeLine(c, {w - 0.5, 0}, {w - 0.5, h}, QMStyle::verticalSeparator(), 1);
    }
    // Also when drawn: the neighbour's separator follows this segment's state at once.
    tellLeftNeighbour();

    // Saved so that the title's shadow is gone again before the pressed tint is drawn.
    c.saveGState();
    if (!on)
        SegmentDrawing::setShadow(c, QMStyle::highlightInnerShadow()); // an engraved title
    SegmentDrawing::TextStyle style;
    style.font = SegmentDrawing::boldSystemFont(SegmentDrawing::kSystemFontSize);
    style.color = on ? qm::Color::rgb(1, 1, 1) : QMStyle::headerText();
    style.alignment = qm::TextAlignment::Center;
    style.singleLine = true;
    const qm::Rect titleRect(-0.5, 0.5, w, 17);
    QMControlDrawing::drawUpright(c, titleRect, [&] { SegmentDrawing::drawCenteredText(c, text(), titleRect, style); });
    c.restoreGState();

    if (isHighlighted())
        QMControlDrawing::darkenPressed(c, frame);
    QMControlDrawing::endEnabledLayer(c);
}
