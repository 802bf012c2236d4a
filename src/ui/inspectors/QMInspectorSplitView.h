#pragma once

#include <QSplitter>

// The inspector column's panes, stacked top to bottom without visible dividers. It can shrink
// its first pane to its 26-point header (single) and give it back its share of the height
// (double): the share is what is kept, so resizes in between do not matter.
class QMInspectorSplitView : public QSplitter {
    Q_OBJECT

public:
    explicit QMInspectorSplitView(QWidget *parent = nullptr);

    bool hasSingleView() const { return m_hasSingleView; }
    double splitRatio() const { return m_splitRatio; }
    int minTopHeight() const { return m_hasSingleView ? 26 : 100; }

    void switchToSingleView();
    void switchToDoubleView();

    // Divider positions from the top; setting one keeps it between minTopHeight and the
    // height less minTopHeight.
    int positionOfDivider(int index) const;
    void setPositionOfDivider(int index, int position);
    int numberOfDividers() const { return count() > 0 ? count() - 1 : 0; }

signals:
    void singleViewDidChange(bool single);

private:
    void lockFirstPane(bool locked);

    bool m_hasSingleView = false;
    double m_splitRatio = 0;
};
