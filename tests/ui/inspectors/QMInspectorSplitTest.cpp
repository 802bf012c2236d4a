#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "ui/inspectors/QMInspectorHeaderButton.h"
#include "ui/inspectors/QMInspectorSplitView.h"

namespace {

QMInspectorSplitView *splitOfPanes(int panes, int height)
{
    auto *split = new QMInspectorSplitView();
    for (int i = 0; i < panes; ++i)
        split->addWidget(new QLabel(QStringLiteral("pane %1").arg(i)));
    split->resize(260, height);
    split->show();
    return split;
}

TEST(QMInspectorSplitView, SingleAndDoubleKeepTheShareAcrossResizes)
{
    std::unique_ptr<QMInspectorSplitView> split(splitOfPanes(2, 600));
    split->setSizes({400, 200});
    EXPECT_EQ(split->positionOfDivider(0), 400);
    split->switchToSingleView();
    EXPECT_TRUE(split->hasSingleView());
    EXPECT_EQ(split->positionOfDivider(0), 26);
    EXPECT_NEAR(split->splitRatio(), 400.0 / 600, 1e-9);
    split->switchToSingleView(); // a second switch keeps the first ratio
    EXPECT_NEAR(split->splitRatio(), 400.0 / 600, 1e-9);
    // Resizing while single leaves the first pane at its header.
    split->resize(260, 900);
    QApplication::processEvents();
    EXPECT_EQ(split->positionOfDivider(0), 26);
    split->switchToDoubleView();
    EXPECT_FALSE(split->hasSingleView());
    EXPECT_NEAR(split->positionOfDivider(0), 600, 1); // two thirds of 900
    split->switchToDoubleView();
    EXPECT_NEAR(split->positionOfDivider(0), 600, 1);
}

TEST(QMInspectorHeaderButton, PushesDividersAheadByAHeaderAndNeverPullsThemBack)
{
    // Dragging the second of three headers (divider 1) up pushes divider 0 so the first header
    // keeps 22 points; dragging back down leaves divider 0 where the drag began.
    const std::vector<int> start{100, 300};
    EXPECT_EQ(QMInspectorHeaderButton::dividerPositionsForDrag(start, 1, 110), (std::vector<int>{88, 110}));
    EXPECT_EQ(QMInspectorHeaderButton::dividerPositionsForDrag(start, 1, 250), (std::vector<int>{100, 250}));
    EXPECT_EQ(QMInspectorHeaderButton::dividerPositionsForDrag(start, 0, 290), (std::vector<int>{290, 312}));
    EXPECT_EQ(QMInspectorHeaderButton::dividerPositionsForDrag(start, 0, 50), (std::vector<int>{50, 300}));

    // The same on the real split view with mouse events; the header stands apart from the panes,
    // so the pointer's screen position is what moves (dividers stay at 100 points or more).
    std::unique_ptr<QMInspectorSplitView> split(splitOfPanes(3, 600));
    split->setSizes({200, 200, 200});
    QMInspectorHeaderButton header;
    header.setSplitView(split.get());
    header.setIndex(1);
    header.resize(260, 22);
    header.show();
    EXPECT_EQ(header.cursor().shape(), Qt::SizeVerCursor);
    QTest::mousePress(&header, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(&header, QPoint(100, 10 - 100)); // divider 1 to 300: divider 0 has room
    EXPECT_EQ(split->positionOfDivider(1), 300);
    EXPECT_EQ(split->positionOfDivider(0), 200);
    QTest::mouseMove(&header, QPoint(100, 10 - 190)); // 210: divider 0 goes to 188
    EXPECT_EQ(split->positionOfDivider(1), 210);
    EXPECT_EQ(split->positionOfDivider(0), 188);
    QTest::mouseMove(&header, QPoint(100, 10 + 50)); // back down to 450: divider 0 returns to 200 only
    EXPECT_EQ(split->positionOfDivider(1), 450);
    EXPECT_EQ(split->positionOfDivider(0), 200);
    QTest::mouseRelease(&header, Qt::LeftButton, {}, QPoint(100, 60));

    // While single: no resize cursor, and a drag moves nothing.
    split->switchToSingleView();
    EXPECT_EQ(header.cursor().shape(), Qt::ArrowCursor);
    const int before = split->positionOfDivider(1);
    QTest::mousePress(&header, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(&header, QPoint(100, 60));
    QTest::mouseRelease(&header, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(split->positionOfDivider(1), before);
}

} // namespace
