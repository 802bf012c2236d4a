#pragma once

#include "platform/Color.h"
#include "ui/controls/QMTableRowView.h"

// The row of the small lists in sheets and popovers: colours its labels and the text fields of
// its cell views (the selected text colour on a selected row with a highlight) and, when
// drawsRowSeparators is set, draws a 1-point line of gridColor along its foot (the device list
// sets it on every row but its last).
class QMAuxiliaryTableRowView : public QMTableRowView {

public:
    explicit QMAuxiliaryTableRowView(QWidget *parent = nullptr);

    bool drawsRowSeparators() const { return m_drawsRowSeparators; }
    void setDrawsRowSeparators(bool draws);
    qm::Color gridColor() const { return m_gridColor; }
    void setGridColor(const qm::Color &color);

    // Gives each direct label child the table text colour the row's state calls for.
    void updateTextColorInSubviews();
    void drawControl(qm::DrawingContext &context) const override;

protected:
    void rowStateChanged() override { updateTextColorInSubviews(); }
    void childEvent(QChildEvent *event) override;
    // Colours again before drawing: a cell view may have been given its text field since.
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_drawsRowSeparators = false;
    qm::Color m_gridColor = qm::Color::white(0.5);
};
