#pragma once

#include <functional>

#include "ui/controls/QMTableView.h"

// The list of the delete sheet: the dark table with a grey band and thin lines behind each
// group row, placed on the table's even grid of bands (a row and two points high).
class QMLibraryItemDeleteTableView : public QMTableView {
public:
    explicit QMLibraryItemDeleteTableView(QWidget *parent = nullptr);

    // The delegate's answer to whether a row is a group row.
    void setGroupRowPredicate(std::function<bool(int row)> isGroupRow) { m_isGroupRow = std::move(isGroupRow); }
    bool isGroupRow(int row) const { return m_isGroupRow && m_isGroupRow(row); }

    // Background colour, then the bands of the group rows over the whole table (y down).
    void drawBackgroundInClipRect(qm::DrawingContext &context, qm::Size viewport) const;
    void deselectRow(int row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<bool(int)> m_isGroupRow;
};
