#pragma once

#include <QSplitter>

// The two panes of the code view side by side. With one pane the right one is hidden and the
// divider cannot be dragged; with two each pane keeps at least 100 points. Going to one pane
// remembers the left pane's share of the width, and going back to two restores it.
class QMCodeSplitView : public QSplitter {

public:
    static constexpr int kMinimumPaneWidth = 100;

    explicit QMCodeSplitView(QWidget *parent = nullptr);

    bool hasSingleView() const { return m_hasSingleView; }
    double splitRatio() const { return m_splitRatio; }

    void switchToSingleView();
    void switchToDoubleView();

protected:
    QSplitterHandle *createHandle() override;
    void childEvent(QChildEvent *event) override;

private:
    bool m_hasSingleView = false;
    double m_splitRatio = 0.5;
};
