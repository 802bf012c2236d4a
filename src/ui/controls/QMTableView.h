#pragma once

#include <utility>
#include <vector>

#include <QTableView>

#include "platform/Color.h"
#include "platform/Rect.h"

namespace qm {
class DrawingContext;
}

// The dark table: its background fills the whole view with stripes a row and two points high
// (bright tables white with a light line at each stripe's foot, dark ones in the inspector box
// colour) and draws its selection with the browser artwork, one highlight per run of
// consecutive selected rows, faded to 0.4 while the table is not the focus. Coordinates are
// the viewport's, y down, as the table's rows run.
class QMTableView : public QTableView {
    Q_OBJECT

public:
    explicit QMTableView(QWidget *parent = nullptr);

    bool isBright() const { return m_bright; }
    void setBright(bool bright);

    double rowHeight() const;
    double emptyRowHeight() const { return rowHeight() + 2; }
    // The stripes a clip rectangle meets: (first index, count).
    std::pair<int, int> rangeOfEmptyRowsInClipRect(const qm::Rect &clip) const;
    qm::Rect rectOfEmptyRow(int index) const;
    qm::Rect rectOfRow(int row) const;
    // The highlight rectangles of the selection: one per run of consecutive rows.
    std::vector<qm::Rect> selectionHighlightRects() const;
    bool isValidRowUnderMouse() const;
    // Reloads the model's rows and selects the rows selected before.
    void reloadDataAndPreserveSelection() { reloadPreservingSelection(*this); }
    // The same for any table: the selected rows that remain are selected again.
    static void reloadPreservingSelection(QAbstractItemView &view);

    // The shared selection drawing of the browsers: the row selection artwork in the rectangle
    // at alpha 1 when active, 0.4 when not, as one layer.
    static void drawHighlightInRect(qm::DrawingContext &context, const qm::Rect &rect, bool isActive);
    // The text colour of a row: light only on the full highlight of a selected row in an active
    // view; the pale inactive highlight and unselected rows take the dark text.
    static const qm::Color &rowTextColor(bool isSelected, bool isActive);
    // The stripes and the selection for a viewport of that size (y down).
    void drawBackground(qm::DrawingContext &context, qm::Size viewport) const;
    void drawSelection(qm::DrawingContext &context) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_bright = false;
};
