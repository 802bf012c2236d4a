#pragma once

#include <vector>

#include <QTableView>

#include "platform/Rect.h"

namespace qm {
class DrawingContext;
}

// The plain table of small lists in sheets and popovers: no grid, no focus ring, no
// background of its own. Its rows look like auxiliary row views: each selected row draws the
// shared highlight over its width (full strength while the table has the focus) and its text
// in the selected table text colour.
class QMAuxiliaryTableView : public QTableView {

public:
    explicit QMAuxiliaryTableView(QWidget *parent = nullptr);

    // The rectangles of the selected rows, one each, in the viewport (y down).
    std::vector<qm::Rect> selectedRowRects() const;
    void drawSelection(qm::DrawingContext &context) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
