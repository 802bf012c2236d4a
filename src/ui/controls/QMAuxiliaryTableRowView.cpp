#include "ui/controls/QMAuxiliaryTableRowView.h"

#include <QChildEvent>
#include <QLabel>
#include <QLineEdit>

#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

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
    const bool selectedLook = selectionHighlightStyle() != HighlightNone && isSelected();
    const qm::Color &c = selectedLook ? QMStylebook::tableTextColorSelected() : QMStylebook::tableTextColor();
    const QColor color = QMControlDrawing::qColor(c);
    for (QObject *child : children()) {
        QWidget *label = qobject_cast<QLabel *>(child);
        if (!label)
            label = qobject_cast<QLineEdit *>(child);
        if (!label)
            continue;
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color);
        p.setColor(QPalette::Text, color);
        label->setPalette(p);
    }
}

void QMAuxiliaryTableRowView::childEvent(QChildEvent *event)
{
    QMTableRowView::childEvent(event);
    if (event->added())
        updateTextColorInSubviews();
}

void QMAuxiliaryTableRowView::drawControl(qm::DrawingContext &c) const
{
    QMTableRowView::drawControl(c);
    if (m_drawsRowSeparators) {
        c.setFillColor(m_gridColor);
        c.fillRect({0, double(height()) - 1, double(width()), 1});
    }
}
