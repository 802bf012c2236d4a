/*
 * Tests how the code pane spreads a set of resources over one or two text views, how the divider
 * between them keeps its place, when callbacks waiting for the code run, and which focus counts as
 * first responder. Most tests go through the fixture's setResources(), which returns once both
 * views are idle and the layout is done, so texts and widths can be read right after it. Several
 * tests hand the same pane one result after another, because what is left over from the earlier
 * result is part of what they check.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitterHandle>

#include "common/PaintCountTestSupport.h"
#include "ui/CodePaneTestSupport.h"
#include "ui/QMCodeSplitView.h"
#include "ui/QMCodeView.h"
#include "ui/QMCodeViewController.h"

using qmtest::waitUntilIdle;

namespace {

class CodePane : public testing::Test {
protected:
    void SetUp() override
    {
        // The drag and ratio tests count on this width of 600. The pane has to be shown, as
        // isVisible() is false for children of a hidden parent.
        pane.resize(600, 300);
        pane.show();
    }

    void setResources(const QMCodeResources &resources, const QString &mainResource)
    {
        pane.setResources(resources, mainResource, {});
        ASSERT_TRUE(waitUntilIdle(*pane.primaryCodeView()));
        ASSERT_TRUE(waitUntilIdle(*pane.secondaryCodeView()));
        // Layout requests are posted, not run at once; without this the widths could still be
        // those of the previous result.
        QApplication::sendPostedEvents(); // layout
    }

    int leftWidth() const { return pane.splitView()->sizes().at(0); }
    int rightWidth() const { return pane.splitView()->sizes().at(1); }

    // Drags the divider with the mouse to x in the split view's coordinates.
    void dragDividerTo(int x)
    {
        // QSplitter keeps handle 0 hidden; handle 1 is the one between the first and the second
        // pane.
        QSplitterHandle *handle = pane.splitView()->handle(1);
        const QPoint start = handle->rect().center();
        // Mapped while the handle is still at its old place, which is where the move event is
        // measured from.
        const QPoint end = handle->mapFrom(pane.splitView(), QPoint(x, start.y()));
        QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // A move has no button of its own, but the held left button must be in the button state or
        // the handle ignores it.
        QMouseEvent move(QEvent::MouseMove, end, handle->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, end, handle->mapToGlobal(end), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &press);
        QApplication::sendEvent(handle, &move);
        QApplication::sendEvent(handle, &release);
    }

    QMCodeViewController pane;
};

const QByteArray kImage = QByteArray::fromHex("89504e470d0a1a0a");

TEST_F(CodePane, ImagesAloneGiveOnePane)
{
    setResources({{u"main.m"_qs, u"int a;"_qs}, {u"icon.png"_qs, kImage}, {u"icon@2x.png"_qs, kImage}}, u"main.m"_qs);
    EXPECT_TRUE(pane.splitView()->hasSingleView());
    EXPECT_FALSE(pane.secondaryCodeView()->isVisible());
    EXPECT_FALSE(pane.splitView()->handle(1)->isVisible());
    EXPECT_EQ(pane.primaryCodeView()->toPlainText(), u"int a;"_qs);
    EXPECT_EQ(pane.primaryCodeView()->width(), pane.splitView()->width());
}

// Code whose main text arrives spliced, as a long text's update hands it over; reading every
// resource whole, which would join it on this thread, is counted.
class SplicedCode : public QMGeneratedCode {
public:
    // Returns a reference, so the result is kept in a mutable member that outlives the call. The
    // count goes up even though the method is const.
    const QMCodeResources &resources() const override
    {
        ++wholeReads;
        all = {{u"main.m"_qs, text.toString()}, {u"main.h"_qs, u"@interface A\n@end\n"_qs}};
        return all;
    }
    QString mainResource() const override { return u"main.m"_qs; }
    QString resourceForCopy() const override { return mainResource(); }
    const QMCodeWarningList &warnings() const override { return none; }
    const QMCodeIdentifiers &allIdentifiers() const override { return identifiers; }
    std::optional<qm::SplicedText> mainText() const override { return text; }
    QMCodeResources resourcesBesideMain() const override { return {{u"main.h"_qs, u"@interface A\n@end\n"_qs}}; }

    // Each splice gives an offset, a length and the new text. Offsets count in the original text:
    // the 2 of the second line is at 19 there, although replacing the 1 at 8 with 100 has moved it
    // to 21 in the joined text.
    qm::SplicedText text{u"int a = 1;\nint b = 2;\n"_qs, {{8, 1, u"100"_qs}, {19, 1, u"-2"_qs}}};
    mutable int wholeReads = 0;
    mutable QMCodeResources all;
    QMCodeWarningList none;
    QMCodeIdentifiers identifiers;
};

TEST_F(CodePane, ASplicedMainTextIsShownJoinedBesideItsCompanion)
{
    const SplicedCode code;
    pane.setCode(code);
    ASSERT_TRUE(waitUntilIdle(*pane.primaryCodeView()));
    ASSERT_TRUE(waitUntilIdle(*pane.secondaryCodeView()));
    EXPECT_EQ(pane.primaryCodeView()->toPlainText(), u"int a = 100;\nint b = -2;\n"_qs);
    EXPECT_EQ(pane.secondaryCodeView()->toPlainText(), u"@interface A\n@end\n"_qs);
    EXPECT_FALSE(pane.splitView()->hasSingleView());
    // Zero shows that the pane took its texts from mainText() and resourcesBesideMain() alone.
    EXPECT_EQ(code.wholeReads, 0);
}

TEST_F(CodePane, MarkupWithStyleSheetGivesTwoPanes)
{
    setResources({{u"index.html"_qs, u"<p>x</p>"_qs}, {u"images/a.png"_qs, kImage}, {u"style.css"_qs, u"p { a: b; }"_qs}},
                 u"index.html"_qs);
    EXPECT_FALSE(pane.splitView()->hasSingleView());
    EXPECT_TRUE(pane.secondaryCodeView()->isVisible());
    EXPECT_EQ(pane.primaryCodeView()->toPlainText(), u"<p>x</p>"_qs);
    EXPECT_EQ(pane.secondaryCodeView()->toPlainText(), u"p { a: b; }"_qs);
}

// The first other name in order that has a companion suffix wins, whatever the suffix.
TEST_F(CodePane, CompanionIsTheFirstNameWithASuffix)
{
    // Listed out of order on purpose: a.h wins over b.js by name, not by place in the list, and
    // 0.txt, which sorts before both, is passed over for its suffix.
    setResources({{u"main.m"_qs, u"m"_qs}, {u"b.js"_qs, u"js"_qs}, {u"a.h"_qs, u"h"_qs}, {u"0.txt"_qs, u"t"_qs}},
                 u"main.m"_qs);
    EXPECT_EQ(pane.secondaryCodeView()->toPlainText(), u"h"_qs);
    setResources({{u"Stylebook.m"_qs, u"m"_qs}, {u"Stylebook.h"_qs, u"header"_qs}}, u"Stylebook.m"_qs);
    EXPECT_EQ(pane.secondaryCodeView()->toPlainText(), u"header"_qs);
    // The secondary view keeps its text when one pane follows.
    setResources({{u"main.swift"_qs, u"s"_qs}}, u"main.swift"_qs);
    EXPECT_EQ(pane.secondaryCodeView()->toPlainText(), u"header"_qs);
}

TEST_F(CodePane, MainResourceThatIsNoTextShowsItsDescription)
{
    setResources({{u"a.png"_qs, kImage}}, u"a.png"_qs);
    // Bytes that are not text appear as hex in groups of four bytes between angle brackets.
    EXPECT_EQ(pane.primaryCodeView()->toPlainText(), u"<89504e47 0d0a1a0a>"_qs);
    // A main resource that is not there changes nothing.
    setResources({{u"b.m"_qs, u"b"_qs}}, u"main.m"_qs);
    EXPECT_EQ(pane.primaryCodeView()->toPlainText(), u"<89504e47 0d0a1a0a>"_qs);
}

TEST_F(CodePane, SplitRatioSurvivesTwoSinglePaneResults)
{
    const QMCodeResources two{{u"index.html"_qs, u"h"_qs}, {u"style.css"_qs, u"c"_qs}};
    const QMCodeResources one{{u"main.m"_qs, u"m"_qs}};
    setResources(two, u"index.html"_qs);
    // The two panes and the handle together fill the 600, so the left share is 180 / 600 = 0.3.
    pane.splitView()->setSizes({180, 600 - 180 - pane.splitView()->handleWidth()});
    ASSERT_EQ(leftWidth(), 180);

    setResources(one, u"main.m"_qs);
    EXPECT_DOUBLE_EQ(pane.splitView()->splitRatio(), 0.3);
    // A second single-pane result must not overwrite the stored ratio with the sizes of a split
    // that shows just one pane.
    setResources(one, u"main.m"_qs);
    EXPECT_DOUBLE_EQ(pane.splitView()->splitRatio(), 0.3);

    // Back to two panes: the left pane takes that share of the width it now has.
    pane.resize(800, 300);
    // Lets the layout take up the new width before the split returns.
    QApplication::sendPostedEvents();
    setResources(two, u"index.html"_qs);
    // 0.3 of the new width of 800, not the former 180.
    EXPECT_EQ(leftWidth(), 240);
}

TEST_F(CodePane, NeitherPaneNarrowerThan100)
{
    setResources({{u"index.html"_qs, u"h"_qs}, {u"style.css"_qs, u"c"_qs}}, u"index.html"_qs);
    // Would leave the left pane about 10 wide; the split stops it at the minimum. The drag to 590
    // does the same to the right pane.
    dragDividerTo(10);
    EXPECT_EQ(leftWidth(), QMCodeSplitView::kMinimumPaneWidth);
    dragDividerTo(590);
    EXPECT_EQ(rightWidth(), QMCodeSplitView::kMinimumPaneWidth);
    dragDividerTo(300);
    EXPECT_NEAR(leftWidth(), 300, 3); // less where in the grab area the press fell
}

TEST_F(CodePane, SplitViewWithoutWidthKeepsItsRatio)
{
    // Never shown or resized, so no layout has given the panes a share; going to a single view and
    // back has to leave the starting ratio of 0.5 alone. The split view owns the widgets added to
    // it.
    QMCodeSplitView split;
    split.addWidget(new QWidget);
    split.addWidget(new QWidget);
    split.switchToSingleView();
    split.switchToDoubleView();
    EXPECT_DOUBLE_EQ(split.splitRatio(), 0.5);
}

// What waits for the pane to show its code (the document freeing the code it replaced) runs
// once the view has put the text in place and painted it, never while it colours it.
TEST_F(CodePane, WhatWaitsForTheCodeRunsOnceTheViewHasPaintedIt)
{
    qmtest::PaintCounter counter;
    setResources({{u"main.m"_qs, u"int a;"_qs}}, u"main.m"_qs);
    // A scroll area paints its text on the viewport, so that is where paint events arrive.
    pane.primaryCodeView()->viewport()->installEventFilter(&counter);
    const QString source = qmtest::numberedLines(20000);
    QString seen;
    int calls = 0, paintsBefore = -1;
    // Gives up after 20 seconds, so a callback that never runs ends in a failed check and not in a
    // hang.
    const auto waitForCalls = [&](int count) {
        QElapsedTimer waited;
        waited.start();
        while (calls < count && waited.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    // Calls the pane directly, since the fixture's setResources() would wait for the colouring to
    // end before the callback could be registered.
    pane.setResources({{u"main.m"_qs, source}}, u"main.m"_qs, {});
    // Text and paint count are recorded inside the callback, as both may change before the test
    // looks again. With paintsBefore starting at -1, a callback that never ran fails the check
    // too.
    pane.afterShowingCode([&] {
        seen = pane.primaryCodeView()->shownText();
        paintsBefore = counter.paints;
        ++calls;
    });
    // Registering must not run the callback on the spot.
    EXPECT_EQ(calls, 0);
    waitForCalls(1);
    EXPECT_EQ(seen, source);
    EXPECT_GT(paintsBefore, 0);

    // With nothing to colour, after the event loop's pass, not at once.
    pane.afterShowingCode([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    waitForCalls(2);
    EXPECT_EQ(calls, 2);
}

TEST(CodePaneFocus, TextViewsAndFieldsOfTheWindowAreFirstResponders)
{
    // The window owns the widgets through its layout and deletes them at the end of the test.
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *pane = new QMCodeViewController;
    auto *field = new QLineEdit;
    auto *button = new QPushButton(u"B"_qs);
    layout->addWidget(pane);
    layout->addWidget(field);
    layout->addWidget(button);
    window.show();
    window.activateWindow();

    button->setFocus();
    EXPECT_FALSE(pane->isFirstResponder());
    field->setFocus();
    // The field lies outside the pane and still counts: the answer depends on what kind of widget
    // has the window's focus, not on whether it belongs to the pane.
    EXPECT_TRUE(pane->isFirstResponder());
    pane->secondaryCodeView()->setFocus();
    EXPECT_TRUE(pane->isFirstResponder());
}

} // namespace
