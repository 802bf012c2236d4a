/*
 * Runs the code header bar inside an untitled document window, or alone for the narrowing test,
 * and checks both directions of its work. Changes to the document's target, shown canvas or desk
 * must appear in the bar's controls, while menu choices, drags and clicks on the bar must reach
 * the document or the split view. Warnings go from their controller to the button's badge and the
 * popover's table, and ignoring one is recorded in the document under its message. The last test
 * compares the eye's outline pixel by pixel with an external renderer.
 */
#include "ui/shell/ShellTestSupport.h"

#include <QProcess>
#include <QTableWidget>

#include "artwork/QMArtworkDrawing.h"
#include "codegen/core/QMCodeWarning.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"
#include "ui/controls/QMDarkPopUpButton.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMPopover.h"
#include "ui/shell/DeskTabsTestSupport.h"
#include "ui/shell/QMCanvasCodeSplitView.h"
#include "ui/shell/QMHeaderBarButton.h"
#include "ui/shell/QMShowWarningButtonCell.h"
#include "ui/shell/QMToolbarView.h"
#include "ui/shell/QMWarningsButton.h"
#include "ui/shell/QMWarningsViewController.h"

namespace {

class CodeHeaderBarTest : public ShellTest {
protected:
    // A chosen target seeds new documents: later tests expect the default.
    void TearDown() override
    {
        ShellTest::TearDown();
        qm::UserDefaults::standardUserDefaults().setInteger(2, QStringLiteral("target"));
    }
    QMDocumentWindow *openWindow()
    {
        QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
        settle();
        return window;
    }
    // Canvases, graphics and library colours all go in through their common base class, so one
    // helper serves every kind of warning the tests need.
    static std::shared_ptr<QMCodeWarning> warning(const QString &message,
                                                 std::initializer_list<std::shared_ptr<qm::Object>> objects)
    {
        QMCodeAffectedObjects affected;
        for (const auto &object : objects)
            affected.insert(object);
        return std::make_shared<QMCodeWarning>(message, affected);
    }
};

TEST_F(CodeHeaderBarTest, ShowsTheSettingsOfTheTarget)
{
    QMDocumentWindow *window = openWindow();
    QMDocument &document = *window->document();
    QMToolbarView *bar = window->outlets().codeHeaderBar;
    ASSERT_TRUE(bar);
    // Lists the visible left-hand controls by object name without the "PopUpButton" ending, and on
    // the way checks that each begins where the one before it ended. All six candidates are
    // walked, so a control that wrongly appears shows up as an extra name.
    const auto shown = [bar] {
        QStringList names;
        std::vector<QWidget *> left = {bar->targetPopUpButton(),  bar->iosVersionPopUpButton(),
                                       bar->osxVersionPopUpButton(), bar->memoryPopUpButton(),
                                       bar->resolutionPopUpButton(), bar->originPopUpButton()};
        int x = 0;
        for (QWidget *control : left)
            if (control->isVisibleTo(bar)) {
                EXPECT_EQ(control->x(), x) << "packed without gaps";
                x += control->width();
                names << control->objectName().remove(QStringLiteral("PopUpButton"));
            }
        return names;
    };
    struct Case {
        int target;
        QStringList controls;
    };
    // Target and origin stand in every row, and the middle controls depend on the target. The
    // resolution control is expected in none of them.
    const Case cases[] = {
        {32, {"target", "origin"}},
        {4, {"target", "iosVersion", "origin"}},
        {64, {"target", "osxVersion", "origin"}},
        {1, {"target", "osxVersion", "memory", "origin"}},
        {2, {"target", "iosVersion", "memory", "origin"}},
    };
    for (const Case &c : cases) {
        // The bar is read straight after the change, with no settle() between, so it has to follow
        // the document synchronously.
        document.setOperatingSystem(c.target);
        EXPECT_EQ(shown(), c.controls) << c.target;
        EXPECT_EQ(menuItemTag(bar->targetPopUpButton()->selectedItem()), c.target);
    }
    // Choosing from the target menu sets the document's target.
    QAction *svg = nullptr;
    for (QAction *item : bar->targetPopUpButton()->menu()->actions())
        if (item->text() == QStringLiteral("Web \u25B8 SVG"))
            svg = item;
    ASSERT_TRUE(svg);
    // The last table row left the target at 2, so reading 32 afterwards proves that the menu entry
    // did the work.
    svg->trigger();
    EXPECT_EQ(document.operatingSystem(), 32);
    // No selected canvas (the Stylebook), or a control-state canvas: no origin.
    document.setShowCanvas(false);
    // The target is still 32, which gave target and origin in the table; hiding the canvas must
    // remove origin alone.
    EXPECT_EQ(shown(), QStringList({"target"}));
    document.setShowCanvas(true);
    // Target 2 ends with origin in the table above, and the canvas is shown again, so a missing
    // origin here can only come from the control desk.
    document.setOperatingSystem(2);
    document.addNewDeskForControl(1);
    EXPECT_FALSE(bar->originPopUpButton()->isVisibleTo(bar));
}

TEST_F(CodeHeaderBarTest, NarrowingDropsTheRightHandControlsFromTheirLeftEnd)
{
    // The bar holds a plain pointer to the document, so the document is declared first and
    // outlives it.
    auto document = QMDocument::makeDocument();
    QMToolbarView bar;
    bar.setDocument(document.get());
    bar.warningsButton()->setNumberOfWarnings(2);
    bar.resize(2000, 24);
    bar.show();
    settle();
    // Measured at 2000 points, where nothing is squeezed out: the room the left-hand controls
    // take, which the right-hand ones must leave free.
    double left = 0;
    for (QWidget *control : {static_cast<QWidget *>(bar.targetPopUpButton()), static_cast<QWidget *>(bar.iosVersionPopUpButton()),
                             static_cast<QWidget *>(bar.memoryPopUpButton()), static_cast<QWidget *>(bar.originPopUpButton())})
        if (control->isVisible())
            left += control->width();
    // Ordered from the right edge inwards. The bar gives up the last of these first as it narrows,
    // so each step of the loop needs room only for the controls already placed plus the current
    // one.
    const std::vector<QWidget *> right = {bar.zoomInButton(), bar.zoomPopUpButton(), bar.zoomOutButton(),
                                          bar.retinaButton(),  bar.exportButton(),    bar.warningsButton()};
    double placed = 0;
    for (QWidget *control : right) {
        // Exactly width + 5 of room is not enough; one more point is.
        const int tight = int(left + placed + control->width() + QMToolbarView::kRightSlack);
        bar.resize(tight, 24);
        EXPECT_FALSE(control->isVisible()) << control->objectName().toStdString();
        // The controls nearer the right edge must survive at the width that drops the current one.
        for (QWidget *earlier : right) {
            if (earlier == control)
                break;
            EXPECT_TRUE(earlier->isVisible()) << earlier->objectName().toStdString();
        }
        bar.resize(tight + 1, 24);
        EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
        // The control's right edge sits against those already placed: with 60 points placed and a
        // bar 500 wide, it must end at 440.
        EXPECT_EQ(control->x() + control->width(), int(tight + 1 - placed));
        placed += control->width();
    }
    EXPECT_EQ(bar.positionOfLeftDividerOfButtonsOnTheRight(), bar.width() - placed);
    // Without warnings the button takes no room.
    bar.warningsButton()->setNumberOfWarnings(0);
    // The loop ended at a width where the warnings button just fits, so its absence after this
    // call is due to the count of zero and not to lack of room.
    bar.refreshButtons();
    EXPECT_FALSE(bar.warningsButton()->isVisible());
}

TEST_F(CodeHeaderBarTest, DraggingTheStretchMovesTheDividerAndADoubleClickToggles)
{
    QMDocumentWindow *window = openWindow();
    QMToolbarView *bar = window->outlets().codeHeaderBar;
    QMCanvasCodeSplitView *split = window->outlets().codeSplitView;
    // The point is in the bar's own coordinates, and the same one serves for every press and
    // double click below.
    const QPoint handle = bar->handleRect().center();
    ASSERT_GT(bar->handleRect().width(), 0);
    const int before = split->dividerPosition();
    QTest::mousePress(bar, Qt::LeftButton, {}, handle);
    EXPECT_TRUE(bar->isDragging());
    qmtest::dragMove(bar, handle - QPoint(0, 50));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, handle - QPoint(0, 50));
    settle();
    // y grows downwards, so a pointer moved 50 points up lowers the divider's position by 50. The
    // exact match needs the divider to start at least 50 above its minimum.
    EXPECT_EQ(split->dividerPosition(), before - 50);
    // Held within the split's limits.
    QTest::mousePress(bar, Qt::LeftButton, {}, handle);
    qmtest::dragMove(bar, handle - QPoint(0, 5000));
    // The release is back at the starting point, yet the divider must stay where the last move put
    // it.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, handle);
    settle();
    EXPECT_EQ(split->dividerPosition(), QMCanvasCodeSplitView::kMinimumPartHeight);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, handle);
    settle();
    EXPECT_TRUE(split->isCodePartCollapsed());
    QTest::mouseDClick(bar, Qt::LeftButton, {}, handle);
    settle();
    EXPECT_FALSE(split->isCodePartCollapsed());
}

TEST_F(CodeHeaderBarTest, WarningsBadgeCountsIgnoredWarningsStayAndHide)
{
    QMDocumentWindow *window = openWindow();
    QMDocument &document = *window->document();
    QMWarningsViewController *warnings = window->outlets().warningsController;
    QMWarningsButton *button = window->outlets().codeHeaderBar->warningsButton();
    const auto canvas = document.selectedDesk()->canvases().front();
    // Reads one pixel of the button's picture to tell the badge's colour. The picture is in device
    // pixels, so points are multiplied by its ratio: at a ratio of 2 the sample lies 13 pixels
    // from the left and 23 from the bottom, 5 points left of the badge's centre.
    const auto badgeColour = [button] {
        const QImage image = button->grab().toImage();
        // Left of the digit, inside the badge (centred 11.5 points from the left and the bottom).
        const double scale = image.devicePixelRatio();
        return image.pixelColor(int(6.5 * scale), int(image.height() - 11.5 * scale));
    };
    warnings->setWarnings({warning(QStringLiteral("Blend mode"), {canvas})});
    EXPECT_TRUE(button->isVisibleTo(window));
    EXPECT_EQ(button->text(), QStringLiteral("Warning"));
    QColor badge = badgeColour();
    // Strong red and green with little blue make the yellow of an active warning.
    EXPECT_GT(badge.red(), 200);
    EXPECT_GT(badge.green(), 120);
    EXPECT_LT(badge.blue(), 90);
    // Ignored from the popover's eye: white 1 without badge, still shown.
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    ASSERT_TRUE(warnings->popover()->isShown());
    EXPECT_TRUE(button->isChecked());
    // The cast gives null if the first cell holds another kind of widget, and the assertion then
    // stops the test before the eye is used.
    auto *eye = dynamic_cast<QMShowWarningButtonCell *>(warnings->tableView()->cellWidget(0, 0));
    ASSERT_TRUE(eye);
    EXPECT_TRUE(eye->isChecked());
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_TRUE(document.ignoredWarnings().contains(QStringLiteral("Blend mode")));
    // The button counts active warnings apart from all warnings: none is active here, but one
    // still exists, so the button stays visible.
    EXPECT_EQ(button->numberOfActiveWarnings(), 0);
    EXPECT_TRUE(button->isVisibleTo(window));
    badge = badgeColour();
    // The yellow badge accepted earlier has red above 200 and blue below 90, a gap of more than
    // 110, so a gap under 40 rules it out.
    EXPECT_LT(std::abs(badge.red() - badge.blue()), 40) << "no yellow badge";
    // No warnings: hidden, popover closed.
    warnings->setWarnings({});
    EXPECT_FALSE(button->isVisibleTo(window));
    EXPECT_FALSE(warnings->popover()->isShown());
    EXPECT_FALSE(button->isChecked());
}

TEST_F(CodeHeaderBarTest, IgnoringAMessageUnchecksItsRowsAndIsSaved)
{
    QMDocumentWindow *window = openWindow();
    QMDocument &document = *window->document();
    QMWarningsViewController *warnings = window->outlets().warningsController;
    const auto canvas = document.selectedDesk()->canvases().front();
    // Rows 0 and 2 share a message and row 1 differs, which shows whether ignoring works by row or
    // by message.
    warnings->setWarnings({warning(QStringLiteral("Same"), {canvas}), warning(QStringLiteral("Other"), {canvas}),
                           warning(QStringLiteral("Same"), {canvas})});
    // Only row 2 is switched off, but row 0 must follow, both in the value the controller reports
    // and in the eye button already built for it.
    warnings->setObjectValueForRow(2, false);
    EXPECT_EQ(warnings->objectValueForRow(0), 0);
    EXPECT_EQ(warnings->objectValueForRow(1), 1);
    EXPECT_EQ(warnings->objectValueForRow(2), 0);
    EXPECT_FALSE(dynamic_cast<QAbstractButton *>(warnings->tableView()->cellWidget(0, 0))->isChecked());
    // A second document read from the first one's archived data shows that the ignored messages
    // are part of the saved file.
    auto reopened = QMDocument::makeDocument();
    ASSERT_TRUE(reopened->readFromData(document.archivedData()));
    EXPECT_TRUE(reopened->ignoredWarnings().contains(QStringLiteral("Same")));
    EXPECT_FALSE(reopened->ignoredWarnings().contains(QStringLiteral("Other")));
    // Switching on through the other row must bring row 2 back as well, since both stand for one
    // message.
    warnings->setObjectValueForRow(0, true);
    EXPECT_EQ(warnings->objectValueForRow(2), 1);
}

TEST_F(CodeHeaderBarTest, ChoosingAWarningGoesToItsObjects)
{
    QMDocumentWindow *window = openWindow();
    QMDocument &document = *window->document();
    QMWarningsViewController *warnings = window->outlets().warningsController;
    const auto first = document.selectedDesk()->canvases().front();
    // Graphics in two groups: only those in the first one's group, which becomes active.
    auto group = QMGroup::groupWithCanvas(first.get());
    auto inner = QMRectangle::rectangleWithCanvas(first.get());
    auto inner2 = QMRectangle::rectangleWithCanvas(first.get());
    auto outer = QMRectangle::rectangleWithCanvas(first.get());
    document.beginChanges();
    first->rootGroup()->addGraphic(group);
    group->addGraphic(inner);
    group->addGraphic(inner2);
    first->rootGroup()->addGraphic(outer);
    document.endChanges();
    // The first object decides the group. It is inner, so outer is passed over although it comes
    // second, and inner2 is still taken from behind it.
    warnings->setWarnings({warning(QStringLiteral("Graphics"), {inner, outer, inner2})});
    warnings->selectWarning(0);
    EXPECT_EQ(first->activeGroup(), group.get());
    EXPECT_EQ(first->selection().size(), 2u);
    EXPECT_TRUE(first->selection().contains(inner));
    EXPECT_TRUE(first->selection().contains(inner2));
    // A canvas on another desk, from the Stylebook view.
    const auto desk = document.addNewDesk();
    // Both the desk and the view are set away from the target, so that choosing the warning has to
    // switch each of them back.
    document.setSelectedDesk(document.desks().front());
    document.setShowCanvas(false);
    const auto other = desk->canvases().front();
    warnings->setWarnings({warning(QStringLiteral("Canvas"), {other})});
    warnings->selectWarning(0);
    EXPECT_TRUE(document.showCanvas());
    EXPECT_EQ(document.selectedDesk(), desk);
    EXPECT_EQ(desk->singleSelectedCanvas(), other);
    // The canvas itself is selected on its desk, with no graphic selected inside it.
    EXPECT_TRUE(other->selection().empty());
    // A colour: its editor opens in the library; no selection changes.
    const auto colour = document.library()->addColorWithName(QStringLiteral("Tint"), qm::Color::rgb(1, 0, 0));
    qm::Value item;
    bool edit = false;
    // The observer must be in place before the warning is chosen. It writes into item and edit by
    // reference, so both are declared ahead of it and outlive it.
    qm::NotificationCenter::ScopedObserver observer(
        qm::NotificationCenter::defaultCenter(), QString::fromLatin1(QMWarningsViewController::kSelectLibraryItemNotification),
        &document, [&](const qm::Notification &notification) {
            item = notification.userInfo.at(QStringLiteral("item"));
            edit = notification.userInfo.at(QStringLiteral("edit")).toBool();
        });
    warnings->setWarnings({warning(QStringLiteral("Colour"), {colour})});
    warnings->selectWarning(0);
    EXPECT_EQ(item.toObject(), std::static_pointer_cast<qm::Object>(colour));
    EXPECT_TRUE(edit);
    // The desk chosen by the canvas warning above must still be the selected one.
    EXPECT_EQ(document.selectedDesk(), desk);
}

// The eye's lens against rsvg-convert's picture of the same curves.
TEST_F(CodeHeaderBarTest, EyeOutlineMatchesRsvgConvert)
{
    constexpr int kScale = 4;
    const qm::Rect frame(0, 0, 22, 16);
    // At scale 4 the frame of 22 by 16 points becomes 88 by 64 pixels, the same size that is asked
    // of rsvg-convert below.
    auto context = qm::DrawingContext::makeBitmapForSize(frame.size, kScale);
    ASSERT_TRUE(context);
    QMArtworkDrawing::fill(*context, QMShowWarningButtonCell::eyeOutline(frame), qm::Color{0, 0, 0, 1});
    const QImage ours = qm::toQImage(context->makeImage());
    // The frame inset by (−2, 2.5) and moved by (2.5, 0.5): x0 0.5, y1 14 in y up, 2 from the top.
    const auto p = [](double dx, double dy) { return QStringLiteral("%1 %2").arg(0.5 + dx).arg(2 + dy); };
    // The path starts at the right tip, (20, 8.5) after the shift, and runs through the bottom
    // middle, the left tip and the top middle back to the start. At both tips a control point
    // coincides with the end point.
    const QString d = QStringLiteral("M %1 C %1 %2 %3 C %4 %5 %5 C %5 %6 %7 C %8 %1 %1 Z")
                          .arg(p(19.5, 6.5), p(15.25, 11), p(11, 11), p(6.75, 11), p(2.5, 6.5), p(6.75, 2), p(11, 2),
                               p(15.25, 2));
    const QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='22' height='16' "
                                       "viewBox='0 0 22 16'><path fill='black' d='%1'/></svg>")
                            .arg(d);
    QProcess rsvg;
    rsvg.start(QStringLiteral("rsvg-convert"), {QStringLiteral("-w"), QString::number(22 * kScale), QStringLiteral("-h"),
                                                QString::number(16 * kScale)});
    // The tool has to be installed and on the path; without it the test fails rather than being
    // skipped.
    ASSERT_TRUE(rsvg.waitForStarted(20000));
    rsvg.write(svg.toUtf8());
    // Closing the channel gives the tool its end of input. Without that it would go on waiting for
    // more, and the wait below would run into its limit.
    rsvg.closeWriteChannel();
    ASSERT_TRUE(rsvg.waitForFinished(60000));
    QImage theirs;
    ASSERT_TRUE(theirs.loadFromData(rsvg.readAllStandardOutput(), "PNG"));
    ASSERT_EQ(theirs.size(), ours.size());
    int different = 0, covered = 0;
    for (int py = 0; py < ours.height(); ++py)
        for (int px = 0; px < ours.width(); ++px) {
            // Both pictures are black on transparent, so alpha alone carries the shape. A pixel
            // counts as covered above half alpha, and as different only beyond 96 of 255, which
            // lets the two renderers smooth edges in their own ways.
            const int a = qAlpha(ours.pixel(px, py)), b = qAlpha(theirs.pixel(px, py));
            covered += b > 127;
            different += std::abs(a - b) > 96;
        }
    // The box of 17 by 9 points holds 2448 pixels at this scale, so more than 1224 must be
    // covered. This also keeps an empty picture from passing.
    EXPECT_GT(covered, 17 * 9 * kScale * kScale / 2) << "a lens about 17 by 9 points";
    // Fewer than one pixel in fifty may differ: with 1500 covered, at most 29.
    EXPECT_LT(different, covered / 50);
}

} // namespace
