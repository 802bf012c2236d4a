/*
 * Extends the table row with text colours that follow its selection and an optional separator
 * along the bottom edge. Colours are pushed into the palettes of the child text widgets when a
 * child is added and again before each paint, so a change of selection shows with the next paint.
 */
#include "ui/controls/QMAuxiliaryTableRowView.h"

#include <QChildEvent>
#include <QLabel>
#include <QLineEdit>

#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMTableCellView.h"

QMAuxiliaryTableRowView::QMAuxiliaryTableRowView(QWidget *parent) : QMTableRowView(parent) {}

void QMAuxiliaryTableRowView::setDrawsRowSeparators(bool draws)
{
    m_drawsRowSeparators = draws;
    update();
}

void QMAuxiliaryTableRowView::setGridColor(const qm::Color &color)
{
    m_gridColor = color;
    update();
}

void QMAuxiliaryTableRowView::updateTextColorInSubviews()
{
    // A selected row keeps the normal text colour when its highlight style is none, since no
    // highlight lies behind the text.
    const bool selectedLook = selectionHighlightStyle() != HighlightNone && isSelected();
    const qm::Color &c = selectedLook ? QMStylebook::tableTextColorSelected() : QMStylebook::tableTextColor();
    const QColor color = QMControlDrawing::qColor(c);
    for (QObject *child : children()) {
        // A cell view's text field, or a text child itself.
        QWidget *label = nullptr;
        if (auto *cell = qobject_cast<QMTableCellView *>(child))
            label = cell->textField();
        else if (!(label = qobject_cast<QLabel *>(child)))
            label = qobject_cast<QLineEdit *>(child);
        if (!label)
            continue;
        QPalette p = label->palette();
        // Labels draw with WindowText and line edits with Text, so both roles are set.
        p.setColor(QPalette::WindowText, color);
        p.setColor(QPalette::Text, color);
        label->setPalette(p);
    }
}

void QMAuxiliaryTableRowView::childEvent(QChildEvent *event)
{
    QMTableRowView::childEvent(event);
    // A child created with this row as its parent is announced while still under construction,
    // when the casts may not yet recognise its class. The pass in paintEvent colours it later.
    if (event->added())
        updateTextColorInSubviews();
}

void QMAuxiliaryTableRowView::paintEvent(QPaintEvent *event)
{
    updateTextColorInSubviews();
    QMTableRowView::paintEvent(event);
}

void QMAuxiliaryTableRowView::drawControl(qm::DrawingContext &c) const
{
    QMTableRowView::drawControl(c);
    if (m_drawsRowSeparators) {
        c.setFillColor(m_gridColor);
        // Drawn after the base row so that its background doesn't cover the line. In a row 24 high
        // it fills the last pixel row, y 23.
        c.fillRect({0, double(height()) - 1, double(width()), 1});
    }
}
