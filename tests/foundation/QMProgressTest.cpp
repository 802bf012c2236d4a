/*
 * Exercises progress trees, the stopwatch and their log output. Work done in a child is scaled to
 * its share of the parent and passed up, and callbacks on the nodes record what arrives and in
 * which order. A manual clock takes the place of real time wherever a duration is checked, so the
 * expected texts are exact. The stopwatch and the log capture keep static state, so their tests
 * set it up and put it back.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "foundation/QMManualClock.h"
#include "foundation/QMProgress.h"
#include "foundation/QMStopWatch.h"

namespace {

// One run of a callback: the node that it was handed and the work that was added, in that node's
// own units.
struct Call {
    QMProgress *node;
    double delta;
};

// Captures what is written to the log while it lives.
class LogCapture {
public:
    // The lines are static, so they are emptied here, or a second capture would begin with those
    // of the first. Captures must not be nested: an inner one would empty the list of the outer
    // one.
    LogCapture() { s_lines = {}; m_previous = qInstallMessageHandler(handler); }
    // Puts the earlier handler back; otherwise later messages would go on being collected instead
    // of logged.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    // Qt takes a plain function pointer as handler, without an object to go with it, so the lines
    // cannot be a normal member.
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace

TEST(QMProgress, ChildAdvancesRootByItsShare)
{
    auto root = QMProgress::progressWithTotalWork(2);
    // The child has 10 units of its own that stand for 1 of the root's 2. Advancing it by 5 is
    // half of that share: 0.5 for the root, which is 0.25 of its total.
    auto child = root->childForWork(1, 10);
    std::vector<Call> calls;
    root->addCallback([&](QMProgress *p, double d) { calls.push_back({p, d}); });
    child->addCallback([&](QMProgress *p, double d) { calls.push_back({p, d}); });
    child->advanceWorkBy(5);
    EXPECT_DOUBLE_EQ(root->completedWork(), 0.5);
    EXPECT_DOUBLE_EQ(root->progress(), 0.25);
    ASSERT_EQ(calls.size(), 2u);
    // For work the root's callback runs before the child's; a title change goes the other way,
    // from the leaf up.
    EXPECT_EQ(calls[0].node, root.get());
    EXPECT_DOUBLE_EQ(calls[0].delta, 0.5);
    EXPECT_EQ(calls[1].node, child.get());
    EXPECT_DOUBLE_EQ(calls[1].delta, 5);
    EXPECT_EQ(child->depth(), 1u);
    EXPECT_EQ(child->findUnfinishedParent(), root);
}

TEST(QMProgress, SharesAndMilestones)
{
    auto root = QMProgress::progressWithTotalWork(2);
    EXPECT_DOUBLE_EQ(root->childForWork(3, 1)->parentWork(), 2); // clamped to the remaining work
    EXPECT_DOUBLE_EQ(root->childForWork(-1, 1)->parentWork(), 0);

    // A child brings the node to 0.7; advancing by the child's share lands exactly on 1.
    auto node = QMProgress::make();
    // The child's share is the node's whole work, so 7 of 10 units bring the node to 0.7. The
    // advance by 1 would lead to 1.7; it is held at 1, and the callback gets the 0.3 really added.
    auto child = node->childForWork(1, 10);
    child->advanceWorkBy(7);
    EXPECT_DOUBLE_EQ(node->completedWork(), 0.7);
    std::vector<double> deltas;
    node->addCallback([&](QMProgress *, double d) { deltas.push_back(d); });
    node->advanceWorkBy(1);
    EXPECT_DOUBLE_EQ(node->completedWork(), 1);
    ASSERT_EQ(deltas.size(), 1u);
    EXPECT_NEAR(deltas[0], 0.3, 1e-12);

    // Work never goes back, never passes the total, and a smaller value runs no callback.
    deltas.clear();
    node->setCompletedWork(0.2);
    // The node is already at its total of 1, so the 5 is cut to 1, nothing changes and no callback
    // runs.
    node->setCompletedWork(5);
    EXPECT_TRUE(deltas.empty());
    EXPECT_DOUBLE_EQ(node->completedWork(), 1);
}

TEST(QMProgress, SplitWorkAddsUpAndFinishCompletesShare)
{
    // An import of three files of different weights, each split again.
    auto root = QMProgress::progressWithTotalWork(100);
    const double weights[] = {50, 30, 20};
    for (double w : weights) {
        auto file = root->childForWork(w, 4);
        for (int page = 0; page < 4; ++page) {
            // Each step stands for one of the file's four pages. Its first advance covers a third
            // of the page and finish() the rest.
            auto step = file->childForWork(1, 3);
            step->advanceWorkBy(1);
            step->finish();
            // The step has already completed this page when the file itself is advanced by it. The
            // root must still end at 100 and not beyond.
            file->advanceWorkBy(1);
        }
        file->finish();
        EXPECT_TRUE(file->isFinished());
    }
    // The shares 50 + 30 + 20 fill the root. The comparison is not exact because thirds of a page
    // leave rounding errors.
    EXPECT_NEAR(root->completedWork(), 100, 1e-9);
    EXPECT_FALSE(root->isFinished()); // finishing children does not finish the parent

    // Without any work to do, an advance is cut to nothing and completedWork stays 0.
    auto empty = QMProgress::progressWithTotalWork(0);
    empty->advanceWorkBy(3);
    EXPECT_EQ(empty->completedWork(), 0);
}

TEST(QMProgress, TitleReachesEveryAncestorWithZeroDelta)
{
    auto root = QMProgress::make();
    auto mid = root->childForWork(1, 1);
    auto leaf = mid->childForWork(1, 1);
    QStringList order;
    root->addCallback([&](QMProgress *, double d) { order << QStringLiteral("root %1").arg(d); });
    mid->addCallback([&](QMProgress *, double d) { order << QStringLiteral("mid %1").arg(d); });
    leaf->addCallback([&](QMProgress *, double d) { order << QStringLiteral("leaf %1").arg(d); });
    leaf->setTitle(QStringLiteral("Pages"));
    EXPECT_EQ(order, (QStringList{u"leaf 0"_qs, u"mid 0"_qs, u"root 0"_qs}));
}

TEST(QMProgress, Descriptions)
{
    // The nodes below share this clock, and a node's time counts from the moment it was made.
    auto clock = std::make_shared<QMManualClock>(100);
    auto node = QMProgress::progressWithTotalWork(4, clock);
    node->setTitle(QStringLiteral("Import"));
    node->advanceWorkBy(1);
    EXPECT_EQ(node->description(), u"Import: 1 of 4 (25%)"_qs);

    auto one = QMProgress::make(clock);
    one->setTitle(QStringLiteral("Import"));
    // The node was made at 100, so finishing now gives 102.5 - 100 = 2.5 seconds.
    clock->setNow(102.5);
    one->finish();
    clock->setNow(200); // the finish time holds
    EXPECT_EQ(one->description(), u"Import: Finished in 2.500s"_qs);

    auto three = QMProgress::progressWithTotalWork(3, clock);
    three->setTitle(QStringLiteral("Import"));
    three->finish();
    // A total other than 1 is named in the text; with a total of 1, as above, it is left out.
    EXPECT_TRUE(three->description().startsWith(u"Import: Finished (3 total) in "_qs));

    auto untitled = QMProgress::make(clock);
    EXPECT_TRUE(untitled->description().startsWith(u"("_qs));
    EXPECT_TRUE(untitled->description().endsWith(u"): 0 of 1 (0%)"_qs));
    EXPECT_TRUE(untitled->debugDescription().contains(u"; 0/1; running; 0 x (null)>"_qs));
}

TEST(QMProgress, LogIndentsByDepth)
{
    auto clock = std::make_shared<QMManualClock>(0);
    auto root = QMProgress::progressWithTotalWork(2, clock);
    // No variable holds the middle node, yet the leaf is logged at depth two, with two spaces for
    // each level.
    auto leaf = root->childForWork(1, 1)->childForWork(1, 4);
    leaf->setTitle(QStringLiteral("Leaf"));
    leaf->advanceWorkBy(1);
    // One of four units took 2 seconds, so the three that are left are expected to take 3 * 2 = 6
    // seconds.
    clock->setNow(2);
    LogCapture capture;
    leaf->logWithRemaining(true);
    leaf->log();
    ASSERT_EQ(capture.lines().size(), 2);
    EXPECT_EQ(capture.lines()[0], u"    Leaf: 1 of 4 (25%), remaining 6.000s"_qs);
    EXPECT_EQ(capture.lines()[1], u"    Leaf: 1 of 4 (25%)"_qs);
}

TEST(QMStopWatch, SumsAndAverages)
{
    auto clock = std::make_shared<QMManualClock>(10);
    // The stopwatch is used through static calls, so measurements from elsewhere are cleared
    // before the test counts its own.
    QMStopWatch::setClock(clock);
    QMStopWatch::clearMeasurements();
    QMStopWatch::beginMeasuring(u"draw"_qs);
    clock->setNow(11.5);
    QMStopWatch::endMeasuring(u"draw"_qs);
    QMStopWatch::beginMeasuring(u"draw"_qs);
    clock->setNow(12);
    QMStopWatch::endMeasuring(u"draw"_qs);
    // The two runs last from 10 to 11.5 and from 11.5 to 12. They are kept one by one in order;
    // the sum of 2 and the average of 1 are formed for the log.
    EXPECT_EQ(QMStopWatch::measurements().value(u"draw"_qs), (std::vector<double>{1.5, 0.5}));
    {
        // The inner scope ends the capture before the test goes on.
        LogCapture capture;
        QMStopWatch::logMeasurements();
        EXPECT_EQ(capture.lines(), (QStringList{u"--------------------\ndraw:\n"_qs, u"SUM: 2"_qs, u"AVERAGE: 1"_qs}));
    }
    QMStopWatch::clearMeasurements();
    EXPECT_TRUE(QMStopWatch::measurements().isEmpty());
    // Lets go of the manual clock, which the static stopwatch would otherwise keep for later
    // tests.
    QMStopWatch::setClock(nullptr);
}

TEST(QMProgressDeathTest, ProgrammingErrorsStop)
{
    // Parameter assertions stop debug builds only; release builds log them and go on.
    EXPECT_DEBUG_DEATH(QMProgress::make()->setCompletedWork(std::nan("")), "!isnan\\(rawCompletedWork\\)");
    EXPECT_DEBUG_DEATH(QMProgress::make()->advanceWorkBy(std::nan("")), "!isnan\\(advancement\\)");
    // These two checks must stop every build. The statement runs in a child process, so the
    // measurements it starts do not stay behind in this one. Here the first end closes the
    // measurement and the second finds none.
    EXPECT_DEATH(
        {
            QMStopWatch::beginMeasuring(u"x"_qs);
            QMStopWatch::endMeasuring(u"x"_qs);
            QMStopWatch::endMeasuring(u"x"_qs);
        },
        "Not measuring event with this name!");
    EXPECT_DEATH(
        {
            QMStopWatch::beginMeasuring(u"y"_qs);
            QMStopWatch::beginMeasuring(u"y"_qs);
        },
        "Already measuring this!");
}
