/*
 * Moves space between stacked panes by rewriting the splitter's size list. Going single stores the
 * first pane's share of the height, shrinks that pane and locks its divider; going double unlocks
 * it and applies the share to the current height. Both do nothing when already in that mode or
 * with fewer than two panes.
 */
#include "ui/inspectors/QMInspectorSplitView.h"

#include <algorithm>

QMInspectorSplitView::QMInspectorSplitView(QWidget *parent) : QSplitter(Qt::Vertical, parent)
{
    setHandleWidth(0);
    setChildrenCollapsible(false);
}

int QMInspectorSplitView::positionOfDivider(int index) const
{
    // The handles are 0 wide, so summed pane sizes are divider positions: sizes 100, 200, 300 put
    // divider 1 at 300.
    const QList<int> s = sizes();
    int position = 0;
    for (int i = 0; i <= index && i < s.size(); ++i)
        position += s[i];
    return position;
}

void QMInspectorSplitView::setPositionOfDivider(int index, int position)
{
    if (index < 0 || index >= numberOfDividers())
        return;
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
    // requires: at height 150 in double mode both are 100.
    position = std::clamp(position, minTopHeight(), std::max(minTopHeight(), height() - minTopHeight()));
    QList<int> s = sizes();
    const int before = index > 0 ? positionOfDivider(index - 1) : 0;
    const int end = positionOfDivider(index + 1);
    // The panes on either side of the divider share what they had between them.
    s[index] = std::max(0, position - before);
    s[index + 1] = std::max(0, end - position);
    setSizes(s);
}

void QMInspectorSplitView::lockFirstPane(bool locked)
{
    // While single the first pane keeps its header height through resizes and cannot be dragged.
    setStretchFactor(0, locked ? 0 : 1);
    for (int i = 1; i < count(); ++i)
        setStretchFactor(i, 1);
    if (QSplitterHandle *divider = handle(1))
        divider->setEnabled(!locked);
}

void QMInspectorSplitView::switchToSingleView()
{
    if (m_hasSingleView || count() < 2)
        return;
    // Measured before the sizes change: 240 of 600 gives 0.4, which at a later height of 800 asks
    // for 320.
    m_splitRatio = height() > 0 ? double(positionOfDivider(0)) / height() : 0;
    // Set before minTopHeight() is read below, which then answers 26 and not 100.
    m_hasSingleView = true;
    QList<int> s = sizes();
    const int total = s[0] + s[1];
    s[0] = minTopHeight();
    s[1] = std::max(0, total - s[0]);
    setSizes(s);
    lockFirstPane(true);
    emit singleViewDidChange(true);
}

void QMInspectorSplitView::switchToDoubleView()
{
    if (!m_hasSingleView || count() < 2)
        return;
    m_hasSingleView = false;
    lockFirstPane(false);
    QList<int> s = sizes();
    const int total = s[0] + s[1];
    s[0] = std::min(total, int(std::lround(m_splitRatio * height())));
    s[1] = total - s[0];
    setSizes(s);
    emit singleViewDidChange(false);
}
