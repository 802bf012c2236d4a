/*
 * Checks two window-modal progress sheets: one that is fed progress reports and can be cancelled,
 * and a plain indeterminate one kept once per window. The first runs on a clock the fixture holds
 * still, so a test decides when a report is due to let waiting events through by advancing that
 * time. Small counters record which posted events, shows and paints really happened. An operation
 * shows the sheet, sends its reports and hides it, and hiding clears the cancelled state for the
 * next one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "canvas/view/QMCanvasView.h"
#include "ui/QMProgressBarWindowController.h"
#include "ui/QMProgressWindowController.h"

namespace {

using namespace std::chrono_literals;
using SteadyTime = std::chrono::steady_clock::time_point;

// Counts the events posted to it that the event loop has delivered.
class DeliveryCounter : public QObject {
public:
    int delivered = 0;
    bool event(QEvent *event) override
    {
        // Only the posted user events count; anything else Qt sends to the object takes its normal
        // way.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ++delivered;
        return true;
    }
    // The queue takes ownership of the event, which stays undelivered until something runs event
    // processing.
    void post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
};

// Counts the events of one type a widget gets (shows, paints).
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : m_type(type) {}
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        // Returning false passes the event on, so the watched widget still shows or paints as
        // usual.
        return false;
    }

private:
    QEvent::Type m_type;
};

class ProgressSheet : public testing::Test {
protected:
    void SetUp() override
    {
        window.resize(640, 400);
        window.show();
        QApplication::processEvents();
    }
    // Ends the sheet while the window is still alive, and lets the events this causes run before
    // the next test.
    void TearDown() override
    {
        sheet.hideProgressPanel();
        QApplication::processEvents();
    }

    // Moves only when a test adds to it. It is declared before the sheet because the sheet's clock
    // reads it, so it exists first and goes last.
    SteadyTime now{};
    QMainWindow window;
    QMProgressWindowController sheet{{}, [this] { return now; }};
};

TEST_F(ProgressSheet, ReportsSetTextBarAndCancel)
{
    struct Case {
        double progress;
        QString message;
        QString text;
        bool indeterminate;
        int value;
    };
    // A null message gives the default text, while an empty but non-null one is shown as it is.
    // Below 1 the bar takes thousandths, so 0.25 becomes 250; from 1 on it turns indeterminate and
    // Cancel is disabled. NaN counts as 0, not as the final phase. The value in the indeterminate
    // rows is not checked.
    const Case cases[] = {
        {0.25, QString(), QStringLiteral("Preparing\u2026"), false, 250},
        {0.5, QStringLiteral("Importing a.svg \u2026"), QStringLiteral("Importing a.svg \u2026"), false, 500},
        {0.0, QStringLiteral(""), QStringLiteral(""), false, 0},
        {1.0, QStringLiteral("Saving files"), QStringLiteral("Saving files"), true, 0},
        {1.5, QString(), QStringLiteral("Preparing\u2026"), true, 0},
        {std::nan(""), QString(), QStringLiteral("Preparing\u2026"), false, 0},
        // Back below 1 after the final phase: Cancel comes back.
        {0.75, QString(), QStringLiteral("Preparing\u2026"), false, 750},
    };
    sheet.showProgressPanelOnWidget(&window);
    // All cases go to the same sheet in this order, so each one also checks that the state of the
    // one before is undone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.progress);
        sheet.updateProgress(c.progress, c.message);
        EXPECT_EQ(sheet.statusLabel()->text(), c.text);
        // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator instead of a
        // value.
        const bool indeterminate = sheet.indicator()->minimum() == 0 && sheet.indicator()->maximum() == 0;
        EXPECT_EQ(indeterminate, c.indeterminate);
        if (!c.indeterminate) {
            EXPECT_EQ(sheet.indicator()->value(), c.value);
        }
        EXPECT_EQ(sheet.cancelButton()->isEnabled(), !c.indeterminate);
    }
}

TEST_F(ProgressSheet, ShowsWindowModalOnItsWindowWithProgressZero)
{
    QPushButton *behind = new QPushButton(QStringLiteral("Behind"), &window);
    behind->setGeometry(20, 300, 100, 30);
    behind->show();
    QSignalSpy behindClicks(behind, &QPushButton::clicked);
    sheet.showProgressPanelOnWidget(&window);
    ASSERT_TRUE(sheet.isProgressPanelVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.window()));
    EXPECT_EQ(sheet.window()->parentWidget(), &window);
    EXPECT_EQ(sheet.window()->windowModality(), Qt::WindowModal);
    // Although it has the window as its parent, the sheet must be a window of its own for modality
    // to apply.
    EXPECT_TRUE(sheet.window()->isWindow());
    EXPECT_EQ(sheet.statusLabel()->text(), QStringLiteral("Preparing\u2026"));
    EXPECT_EQ(sheet.indicator()->value(), 0);
    // The window under the sheet takes no clicks; the sheet does.
    // Through the window system, where modality applies.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, behind->geometry().center());
    QApplication::processEvents();
    EXPECT_EQ(behindClicks.count(), 0);
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet.didClickCancel());
}

TEST_F(ProgressSheet, LetsEventsThroughAtMostOncePerThirtiethOfASecond)
{
    DeliveryCounter counter;
    sheet.showProgressPanelOnWidget(&window);
    // Waiting for exposure processes events itself, so the counter's events are posted only
    // afterwards.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.window()));
    // Shown just now: nothing is due yet.
    counter.post();
    sheet.updateProgress(0.1, QString());
    EXPECT_EQ(counter.delivered, 0);
    // A thirtieth of a second is 33.3 ms, so 34 ms is just enough.
    now += 34ms;
    sheet.updateProgress(0.2, QString());
    EXPECT_EQ(counter.delivered, 1);
    // A second report within 1/30 s lets nothing through.
    counter.post();
    now += 20ms;
    sheet.updateProgress(0.3, QString());
    EXPECT_EQ(counter.delivered, 1);
    // 20 + 13 = 33 ms since events last passed, still just short of 33.3 ms.
    now += 13ms;
    sheet.updateProgress(0.4, QString());
    EXPECT_EQ(counter.delivered, 1);
    // Now 34 ms have gone by since events last passed. Had the two reports that let nothing
    // through restarted the interval, only 1 ms would count and the event would still wait.
    now += 1ms;
    sheet.updateProgress(0.5, QString());
    EXPECT_EQ(counter.delivered, 2);
}

TEST_F(ProgressSheet, ACancelClickWaitingInTheQueueIsSeenByTheNextReport)
{
    sheet.showProgressPanelOnWidget(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.window()));
    QPushButton *cancel = sheet.cancelButton();
    const QPoint centre = cancel->rect().center();
    const QPoint global = cancel->mapToGlobal(centre);
    // Posted rather than sent, so the click sits in the queue like a user's click during a long
    // operation, until a report lets events through.
    QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(cancel, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
    // The clock has not moved since the sheet was shown, so this report leaves the click waiting.
    sheet.updateProgress(0.3, QStringLiteral("Working"));
    EXPECT_FALSE(sheet.didClickCancel());
    now += 40ms;
    // 40 ms exceed the interval, so the click is delivered inside this call and the caller can ask
    // for it right afterwards.
    sheet.updateProgress(0.4, QStringLiteral("Working"));
    EXPECT_TRUE(sheet.didClickCancel());
}

TEST_F(ProgressSheet, AfterCancelReportsChangeNothingUntilTheSheetEnds)
{
    sheet.showProgressPanelOnWidget(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.window()));
    sheet.updateProgress(0.4, QStringLiteral("Importing"));
    QTest::keyClick(sheet.window(), Qt::Key_Escape);
    EXPECT_TRUE(sheet.didClickCancel());
    EXPECT_TRUE(sheet.window()->isVisible()) << "Escape cancels; the sheet stays until the operation ends it";
    // Without the cancel, 0.6 would move the bar to 600 and 1.0 would make it indeterminate; it
    // has to stay at the 400 of the last report before Escape.
    for (const double progress : {0.6, 1.0}) {
        now += 100ms;
        sheet.updateProgress(progress, QStringLiteral("Importing more"));
        EXPECT_EQ(sheet.statusLabel()->text(), QStringLiteral("Cancelling\u2026"));
        EXPECT_EQ(sheet.indicator()->value(), 400);
        EXPECT_EQ(sheet.indicator()->maximum(), 1000);
        EXPECT_FALSE(sheet.cancelButton()->isEnabled());
        EXPECT_TRUE(sheet.didClickCancel());
    }
    sheet.hideProgressPanel();
    EXPECT_FALSE(sheet.window()->isVisible());
    EXPECT_FALSE(sheet.isProgressPanelVisible());
    // Hiding forgets the cancel, so an operation must ask didClickCancel before it hides the
    // sheet.
    EXPECT_FALSE(sheet.didClickCancel());
    // The next operation starts afresh.
    sheet.showProgressPanelOnWidget(&window);
    EXPECT_EQ(sheet.statusLabel()->text(), QStringLiteral("Preparing\u2026"));
    EXPECT_TRUE(sheet.cancelButton()->isEnabled());
}

TEST_F(ProgressSheet, ShowingTwiceBeginsOneSheet)
{
    EventCounter shows(QEvent::Show);
    // The sheet's window exists before it is first shown, so the filter catches the very first
    // show event.
    sheet.window()->installEventFilter(&shows);
    sheet.showProgressPanelOnWidget(&window);
    sheet.updateProgress(0.5, QStringLiteral("Half"));
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    // A nested operation shows the sheet again: nothing restarts, Cancel stays seen.
    sheet.showProgressPanelOnWidget(&window);
    EXPECT_EQ(shows.count, 1);
    EXPECT_TRUE(sheet.didClickCancel());
    EXPECT_EQ(sheet.statusLabel()->text(), QStringLiteral("Cancelling\u2026"));
}

TEST_F(ProgressSheet, WithoutAWindowNothingIsShownAndNoEventsPass)
{
    DeliveryCounter counter;
    sheet.showProgressPanelOnWidget(nullptr);
    counter.post();
    // Far more than the interval, so the event is held back because there is no sheet, not because
    // it is too early.
    now += 1s;
    sheet.updateProgress(0.5, QString());
    EXPECT_FALSE(sheet.window()->isVisible());
    EXPECT_EQ(counter.delivered, 0);
    QApplication::processEvents();
}

TEST_F(ProgressSheet, OutlivesTheWindowItWasShownOn)
{
    auto *other = new QMainWindow();
    other->show();
    sheet.showProgressPanelOnWidget(other);
    sheet.hideProgressPanel();
    delete other; // takes the sheet's widgets with it
    // The controller must notice that its widgets were destroyed with their parent window; showing
    // it again then builds new ones.
    EXPECT_EQ(sheet.window(), nullptr);
    sheet.showProgressPanelOnWidget(&window);
    ASSERT_NE(sheet.window(), nullptr);
    EXPECT_TRUE(sheet.window()->isVisible());
    EXPECT_EQ(sheet.statusLabel()->text(), QStringLiteral("Preparing\u2026"));
}

// An import grows the drawing under the sheet: drawing it at every report would cost more than
// the import. The canvas is painted once the sheet goes; other widgets keep being painted.
TEST_F(ProgressSheet, CanvasViewsUnderTheSheetArePaintedOnceItGoes)
{
    auto *view = new QMCanvasView();
    auto *label = new QLabel(QStringLiteral("status"));
    auto *panel = new QWidget();
    auto *layout = new QHBoxLayout(panel);
    layout->addWidget(view);
    layout->addWidget(label);
    window.setCentralWidget(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Gets the first paints over with before the counters are installed.
    QApplication::processEvents();
    EventCounter canvasPaints(QEvent::Paint), labelPaints(QEvent::Paint);
    view->installEventFilter(&canvasPaints);
    label->installEventFilter(&labelPaints);

    // The second round shows that painting is stopped and resumed again for each operation, not
    // only for the first.
    for (int round = 0; round < 2; ++round) {
        canvasPaints.count = labelPaints.count = 0;
        sheet.showProgressPanelOnWidget(&window);
        for (int report = 1; report <= 3; ++report) {
            view->update();
            label->setText(QStringLiteral("report %1").arg(report));
            // Longer than the interval, so every report lets events through and a pending canvas
            // paint would have its chance to run.
            now += 40ms;
            sheet.updateProgress(0.25 * report, QString());
        }
        EXPECT_EQ(canvasPaints.count, 0);
        // Proves that paint events did get through, so the canvas count of 0 comes from that view
        // being held back.
        EXPECT_GT(labelPaints.count, 0);
        sheet.hideProgressPanel();
        EXPECT_TRUE(view->updatesEnabled());
        // The resumed paint arrives through the event loop, so it has to be waited for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvasPaints.count > 0; }, 5000));
    }

    // A view someone else stopped stays stopped.
    view->setUpdatesEnabled(false);
    sheet.showProgressPanelOnWidget(&window);
    sheet.hideProgressPanel();
    // The sheet may switch updates back on only for views it switched off itself.
    EXPECT_FALSE(view->updatesEnabled());
    view->setUpdatesEnabled(true);
}

TEST(ProgressBarSheet, OneSheetPerWindowShownAndHidden)
{
    QMainWindow window;
    window.resize(500, 300);
    window.show();
    QMProgressBarWindowController *sheet = QMProgressBarWindowController::showOnWindow(&window);
    ASSERT_TRUE(sheet);
    // A second request for the same window returns the sheet already there, and the child count
    // below confirms that no other was made.
    EXPECT_EQ(QMProgressBarWindowController::showOnWindow(&window), sheet);
    EXPECT_EQ(window.findChildren<QMProgressBarWindowController *>().size(), 1);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->indicator()->maximum(), 0) << "indeterminate";
    // Escape would reject an ordinary QDialog; here it must leave the sheet up.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet->isVisible()) << "only whoever showed it ends it";
    QMProgressBarWindowController::hideOnWindow(&window);
    // The pointer is still used after hiding, so hideOnWindow must not delete the sheet on the
    // spot.
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(QMProgressBarWindowController::showOnWindow(nullptr), nullptr);
}

} // namespace
