#pragma once

#include <QWidget>

namespace qm {
class DrawingContext;
}

// A table row drawing the dark selection: the shared highlight over its bounds, at full
// strength while the row is emphasized (its table has the focus). With the highlight style
// none it draws no selection.
class QMTableRowView : public QWidget {

public:
    enum SelectionHighlightStyle { HighlightNone, HighlightRegular };

    explicit QMTableRowView(QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isEmphasized() const { return m_emphasized; }
    void setEmphasized(bool emphasized);
    SelectionHighlightStyle selectionHighlightStyle() const { return m_style; }
    void setSelectionHighlightStyle(SelectionHighlightStyle style);

    // The row's picture (y down, as rows run).
    virtual void drawControl(qm::DrawingContext &context) const;
    void drawSelectionInRect(qm::DrawingContext &context) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    virtual void rowStateChanged() {}

private:
    bool m_selected = false;
    bool m_emphasized = false;
    SelectionHighlightStyle m_style = HighlightRegular;
};
