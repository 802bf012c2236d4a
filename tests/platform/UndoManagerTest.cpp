/*
 * Exercises UndoManager with closures that log what ran and with Holder, whose setter registers
 * the opposite change before it writes. The registered closure calls that same setter, so running
 * an undo registers the redo and running a redo registers the next undo. change() gives an edit a
 * group of its own; tests that call the setter with no group open rely on the automatic group,
 * which lasts until the event loop runs or undo() closes it. Tests that provoke assertion failures
 * hold a ScopedAssertionCapture, which collects them so they can be counted.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/Logger.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"

using namespace qm;

namespace {

// A model value whose setter registers its inverse, as model setters do.
struct Holder {
    // Not owned and not checked for null: it must be set before setValue, as makeHolder does.
    UndoManager *undo = nullptr;
    int value = 0;
    QString actionName = QStringLiteral("Change Value");

    void setValue(const std::shared_ptr<Holder> &self, int v)
    {
        // Read before the write below, so the closure restores the value held at registration.
        // Going from 1 to 2 registers a call that sets 1, and running that call registers one that
        // sets 2.
        const int old = value;
        undo->registerUndoWithTarget(self, [old](Holder &h) { h.setValue(h.shared(), old); });
        undo->setActionName(actionName);
        value = v;
    }
    // Weak because a shared pointer to itself would keep the holder alive for ever. The undo
    // closure receives only a Holder& and gets the shared pointer that setValue wants from here.
    std::weak_ptr<Holder> weakSelf;
    std::shared_ptr<Holder> shared() { return weakSelf.lock(); }
};

std::shared_ptr<Holder> makeHolder(UndoManager &undo, int value = 0)
{
    auto h = std::make_shared<Holder>();
    h->undo = &undo;
    // Written directly, not through setValue, so the starting value leaves no undo step.
    h->value = value;
    h->weakSelf = h;
    return h;
}

class UndoManagerTest : public testing::Test {
protected:
    // Declared before the manager that points to it, so it is destroyed after the manager.
    NotificationCenter center;
    UndoManager undo{&center};

    void change(const std::shared_ptr<Holder> &h, int v)
    {
        undo.beginUndoGrouping();
        h->setValue(h, v);
        undo.endUndoGrouping();
    }
};

} // namespace

TEST_F(UndoManagerTest, NestedGroupsUndoAsOneStepInReverseOrder)
{
    std::vector<QString> performed;
    undo.beginUndoGrouping();
    undo.registerUndo(nullptr, [&] { performed.push_back("a"); });
    undo.beginUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 2);
    undo.registerUndo(nullptr, [&] { performed.push_back("b1"); });
    undo.registerUndo(nullptr, [&] { performed.push_back("b2"); });
    undo.endUndoGrouping();
    undo.registerUndo(nullptr, [&] { performed.push_back("c"); });
    undo.endUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 0);

    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    // The nested group sits between "a" and "c" in its parent, so running backwards gives c, then
    // b2 and b1 from inside it, then a.
    EXPECT_EQ(performed, (std::vector<QString>{"c", "b2", "b1", "a"}));
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(UndoManagerTest, EmptyGroupsLeaveNoStep)
{
    // The inner group must leave no entry in the outer one when it closes; otherwise the outer
    // group would no longer be empty and would become a step.
    undo.beginUndoGrouping();
    undo.beginUndoGrouping();
    undo.endUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(UndoManagerTest, RedoIsBuiltFromRegistrationsMadeWhileUndoing)
{
    auto h = makeHolder(undo, 1);
    change(h, 2);
    change(h, 3);

    // The value went 1, 2, 3. This undo runs setValue(2), which registers setValue(3) for redo.
    undo.undo();
    EXPECT_EQ(h->value, 2);
    EXPECT_FALSE(undo.isUndoing());
    ASSERT_TRUE(undo.canRedo());
    undo.redo();
    EXPECT_EQ(h->value, 3);
    EXPECT_FALSE(undo.canRedo());

    undo.undo();
    undo.undo();
    EXPECT_EQ(h->value, 1);
    EXPECT_FALSE(undo.canUndo());
    undo.redo();
    EXPECT_EQ(h->value, 2);
    // In the middle of the history both directions are open: undo leads to 1, redo to 3.
    EXPECT_TRUE(undo.canRedo());
    EXPECT_TRUE(undo.canUndo());

    // A new change outside undo and redo empties the redo stack.
    change(h, 7);
    // The step to 3 is gone. What is left undoes 7 to 2 and then 2 to 1.
    EXPECT_FALSE(undo.canRedo());
    undo.undo();
    EXPECT_EQ(h->value, 2);
    undo.undo();
    EXPECT_EQ(h->value, 1);
}

TEST_F(UndoManagerTest, FlagsAreSetWhileActionsRun)
{
    bool sawUndoing = false, sawRedoing = false;
    undo.beginUndoGrouping();
    // The flags have to be read inside the closures, while the actions run. The inner closure is
    // registered during the undo, so it becomes the redo action.
    undo.registerUndo(nullptr, [&] {
        sawUndoing = undo.isUndoing() && !undo.isRedoing();
        undo.registerUndo(nullptr, [&] { sawRedoing = undo.isRedoing() && !undo.isUndoing(); });
    });
    undo.endUndoGrouping();
    undo.undo();
    undo.redo();
    EXPECT_TRUE(sawUndoing);
    EXPECT_TRUE(sawRedoing);
}

TEST_F(UndoManagerTest, DisabledRegistrationIsCounted)
{
    auto h = makeHolder(undo);
    // Two calls need two matching enables, so registration is still off after the first. The
    // changes to 1 and 2 write the value but leave no step, and the one undo after the change to 3
    // returns to 2.
    undo.disableUndoRegistration();
    undo.disableUndoRegistration();
    change(h, 1);
    undo.enableUndoRegistration();
    EXPECT_FALSE(undo.isUndoRegistrationEnabled());
    change(h, 2);
    undo.enableUndoRegistration();
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
    EXPECT_FALSE(undo.canUndo());
    change(h, 3);
    undo.undo();
    EXPECT_EQ(h->value, 2);

    Logger::ScopedAssertionCapture capture;
    undo.enableUndoRegistration(); // unmatched
    ASSERT_EQ(capture.failures().size(), 1u);
    // The expected text quotes the checked condition, member name included, so rewording that
    // condition means changing this line too.
    EXPECT_EQ(capture.failures()[0].message, "Invalid parameter not satisfying: m_disableCount > 0");
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
}

TEST_F(UndoManagerTest, RemovingATargetRemovesItsActionsFromBothStacks)
{
    auto a = makeHolder(undo, 0);
    auto b = makeHolder(undo, 0);
    change(a, 1);         // only a
    undo.beginUndoGrouping(); // both
    a->setValue(a, 2);
    b->setValue(b, 2);
    undo.endUndoGrouping();
    change(b, 3);         // only b, then undone onto the redo stack
    undo.undo();
    ASSERT_TRUE(undo.canRedo());

    // Before this call the undo stack holds a's first change and the mixed group, and the redo
    // stack holds b's change to 3. Removal empties the redo stack and cuts the mixed group down to
    // a's part, so the next undo takes a from 2 to 1 and leaves b at 2.
    undo.removeAllActionsWithTarget(b.get());
    EXPECT_FALSE(undo.canRedo());
    undo.undo(); // the mixed group keeps a's action
    EXPECT_EQ(a->value, 1);
    EXPECT_EQ(b->value, 2);
    undo.undo();
    EXPECT_EQ(a->value, 0);
    EXPECT_FALSE(undo.canUndo());
}

// The marker an import registers first goes, and the many steps after it keep their order,
// inside nested groups too; a nested group left empty goes with it.
TEST_F(UndoManagerTest, RemovingATargetKeepsTheOrderOfTheOtherSteps)
{
    // Only its address is used, as the target's identity; the value is never read.
    int marker = 0;
    std::vector<QString> performed;
    const auto log = [&](const char *name) { return [&performed, name] { performed.push_back(name); }; };
    undo.beginUndoGrouping();
    undo.registerUndo(&marker, log("marker"));
    undo.registerUndo(nullptr, log("a1"));
    undo.registerUndo(&marker, log("marker"));
    undo.beginUndoGrouping();
    undo.registerUndo(nullptr, log("a2"));
    undo.registerUndo(&marker, log("marker"));
    undo.registerUndo(nullptr, log("a3"));
    undo.endUndoGrouping();
    undo.beginUndoGrouping();
    undo.registerUndo(&marker, log("marker"));
    undo.endUndoGrouping();
    undo.registerUndo(nullptr, log("a4"));
    undo.registerUndo(&marker, log("marker"));
    undo.endUndoGrouping();

    // The marker's entries are first, last and between the others at both levels. Filling a gap
    // with the last entry instead of closing it up would change the order expected below.
    undo.removeAllActionsWithTarget(&marker);
    undo.undo();
    EXPECT_EQ(performed, (std::vector<QString>{"a4", "a3", "a2", "a1"}));
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(UndoManagerTest, RemoveAllActionsKeepsOpenGroupsBalanced)
{
    auto h = makeHolder(undo);
    change(h, 1);
    undo.beginUndoGrouping();
    h->setValue(h, 2);
    // Called with one finished step and one open group that already has an action, so both have to
    // be cleared.
    undo.removeAllActions();
    // The group itself stays open, so the endUndoGrouping below still has its match; being empty
    // by then, it leaves no step.
    EXPECT_EQ(undo.groupingLevel(), 1);
    undo.endUndoGrouping();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoManagerTest, OneAutomaticGroupPerEventLoopPass)
{
    auto h = makeHolder(undo);
    // With no group open, this registration opens the automatic one, and the next call joins it.
    h->setValue(h, 1);
    h->setValue(h, 2);
    EXPECT_EQ(undo.groupingLevel(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(undo.groupingLevel(), 0);

    h->setValue(h, 3);
    undo.closeEventGroup(); // what the event loop does, called directly
    EXPECT_EQ(undo.groupingLevel(), 0);
    QCoreApplication::processEvents(); // the pending close finds nothing to close

    // The first group covers 0 to 1 to 2 and the second 2 to 3, so the undos stop at 2 and then 0,
    // never at 1.
    undo.undo();
    EXPECT_EQ(h->value, 2);
    undo.undo();
    EXPECT_EQ(h->value, 0);
}

TEST_F(UndoManagerTest, EventPassLeavesExplicitGroupsOpen)
{
    auto h = makeHolder(undo);
    undo.beginUndoGrouping();
    h->setValue(h, 1);
    // Neither this call nor the event loop may close a group opened by hand, or the
    // endUndoGrouping below would have nothing to end.
    undo.closeEventGroup();
    QCoreApplication::processEvents();
    EXPECT_EQ(undo.groupingLevel(), 1);
    undo.endUndoGrouping();
    EXPECT_TRUE(undo.canUndo());
}

TEST_F(UndoManagerTest, UndoClosesAnOpenAutomaticGroupFirst)
{
    auto h = makeHolder(undo);
    h->setValue(h, 1);
    // The automatic group is still open here, yet its action and name already count.
    EXPECT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoActionName(), "Change Value");
    undo.undo();
    EXPECT_EQ(h->value, 0);
    EXPECT_EQ(undo.groupingLevel(), 0);
}

TEST_F(UndoManagerTest, RegistrationWithoutGroupNeedsGroupsByEvent)
{
    // With no open group and no automatic one, the action has nowhere to go: the call reports one
    // failure and registers nothing.
    undo.setGroupsByEvent(false);
    Logger::ScopedAssertionCapture capture;
    undo.registerUndo(nullptr, [] {});
    EXPECT_EQ(capture.failures().size(), 1u);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(UndoManagerTest, ActionNamesFollowTheSteps)
{
    auto h = makeHolder(undo);
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo");
    h->actionName = "Change Stroke Width";
    change(h, 1);
    h->actionName = "Change Canvas Name";
    change(h, 2);
    EXPECT_EQ(undo.undoActionName(), "Change Canvas Name");
    EXPECT_EQ(undo.undoMenuItemTitle(), "Undo Change Canvas Name");
    undo.undo();
    // The name travels with its step: undoing moves "Change Canvas Name" to the redo side and
    // uncovers the older name.
    EXPECT_EQ(undo.undoActionName(), "Change Stroke Width");
    EXPECT_EQ(undo.redoActionName(), "Change Canvas Name");
    EXPECT_EQ(undo.redoMenuItemTitle(), "Redo Change Canvas Name");
    undo.redo();
    EXPECT_EQ(undo.undoActionName(), "Change Canvas Name");
    EXPECT_EQ(undo.redoActionName(), "");
}

// The document wraps every undo in a group and a change batch of its own from the will/did
// notifications; the step must still land on the redo stack under the undone action's name.
TEST_F(UndoManagerTest, ObserversMayWrapUndoInAGroupOfTheirOwn)
{
    auto h = makeHolder(undo);
    h->actionName = "Change Canvas Name";
    change(h, 1);

    std::vector<QString> log;
    QString saved;
    auto willToken = center.addObserver(kUndoManagerWillUndoChangeNotification, &undo, [&](const Notification &) {
        log.push_back("will");
        EXPECT_TRUE(undo.isUndoing());
        // Read before the observer opens its group, while the undone step still supplies the name.
        saved = undo.undoActionName();
        undo.beginUndoGrouping();
    });
    auto didToken = center.addObserver(kUndoManagerDidUndoChangeNotification, &undo, [&](const Notification &) {
        log.push_back("did");
        EXPECT_TRUE(undo.isUndoing());
        // Must come before endUndoGrouping, while the group that becomes the redo step is still
        // open.
        undo.setActionName(saved);
        undo.endUndoGrouping();
    });
    auto closeToken = center.addObserver(kUndoManagerDidCloseUndoGroupNotification, &undo,
                                         [&](const Notification &) { log.push_back("close"); });

    undo.undo();
    EXPECT_EQ(h->value, 0);
    // The first "close" is the manager's own group around the undone actions, nested in the
    // observer's; the second is the observer's group, ended from the did notification.
    EXPECT_EQ(log, (std::vector<QString>{"will", "close", "did", "close"}));
    EXPECT_EQ(undo.groupingLevel(), 0);
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.redoActionName(), "Change Canvas Name");
    undo.redo();
    EXPECT_EQ(h->value, 1);
    EXPECT_EQ(undo.undoActionName(), "Change Canvas Name");
    // The observers capture locals by reference while the center belongs to the fixture and
    // outlives them, so they are removed before the test body ends.
    center.removeObserver(willToken);
    center.removeObserver(didToken);
    center.removeObserver(closeToken);
}

TEST_F(UndoManagerTest, GroupNotificationsAreSentByTheManager)
{
    std::vector<QString> names;
    // With neither a name nor a sender given, notifications of all names arrive here.
    auto token = center.addObserver(QString(), nullptr, [&](const Notification &n) {
        EXPECT_EQ(n.sender, &undo);
        names.push_back(n.name);
    });
    undo.beginUndoGrouping();
    undo.beginUndoGrouping();
    undo.registerUndo(nullptr, [] {});
    undo.endUndoGrouping();
    undo.endUndoGrouping();
    // The outermost begin posts no checkpoint; the nested begin and both ends post one first. The
    // registration itself posts nothing.
    EXPECT_EQ(names, (std::vector<QString>{
                         kUndoManagerDidOpenUndoGroupNotification,
                         kUndoManagerCheckpointNotification, kUndoManagerDidOpenUndoGroupNotification,
                         kUndoManagerCheckpointNotification, kUndoManagerWillCloseUndoGroupNotification,
                         kUndoManagerDidCloseUndoGroupNotification,
                         kUndoManagerCheckpointNotification, kUndoManagerWillCloseUndoGroupNotification,
                         kUndoManagerDidCloseUndoGroupNotification}));
    center.removeObserver(token);
}

namespace {
// Counts group boundaries, as the coalescing manager clears its record on each.
class CountingUndoManager : public UndoManager {
public:
    using UndoManager::UndoManager;
    int begins = 0, ends = 0;
    // Counts and then forwards to the base class, without which no group would open.
    void beginUndoGrouping() override
    {
        ++begins;
        UndoManager::beginUndoGrouping();
    }
    void endUndoGrouping() override
    {
        ++ends;
        UndoManager::endUndoGrouping();
    }
};
} // namespace

TEST(UndoManagerSubclass, UndoAndRedoOpenGroupsThroughTheHooks)
{
    NotificationCenter center;
    CountingUndoManager undo(&center);
    auto h = makeHolder(undo);
    h->setValue(h, 1); // automatic group
    undo.undo();       // closes it, then one group for the undo
    // One begin comes from the automatic group and one from undo(). The redo below adds a third,
    // so groups the manager opens itself also pass through the overrides.
    EXPECT_EQ(undo.begins, 2);
    EXPECT_EQ(undo.ends, 2);
    undo.redo();
    EXPECT_EQ(undo.begins, 3);
    EXPECT_EQ(undo.ends, 3);
    EXPECT_EQ(h->value, 1);
}

TEST_F(UndoManagerTest, LevelsOfUndoDropTheOldestSteps)
{
    auto h = makeHolder(undo);
    change(h, 1);
    change(h, 2);
    change(h, 3);
    // The new limit trims steps already recorded: 0 to 1 is dropped, so two undos end at 1, not 0.
    undo.setLevelsOfUndo(2);
    undo.undo();
    undo.undo();
    EXPECT_EQ(h->value, 1);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(UndoManagerTest, MisuseIsReportedNotFatal)
{
    Logger::ScopedAssertionCapture capture;
    undo.endUndoGrouping();
    undo.beginUndoGrouping();
    undo.beginUndoGrouping();
    undo.undo(); // inside a nested group
    // One failure is the end without a group, the other the undo at level 2. Neither changes the
    // level, so the two ends below still balance the two begins.
    EXPECT_EQ(capture.failures().size(), 2u);
    undo.endUndoGrouping();
    undo.endUndoGrouping();
    EXPECT_EQ(undo.groupingLevel(), 0);
}

TEST_F(UndoManagerTest, ClosuresKeepTheirTargetsAlive)
{
    std::weak_ptr<Holder> weak;
    {
        auto h = makeHolder(undo);
        weak = h;
        change(h, 5);
    }
    // The test's own pointer went with the inner scope; only the registered step holds the holder
    // now.
    ASSERT_FALSE(weak.expired());
    undo.undo();
    // The undo registered a redo step, which keeps the holder alive in turn until removeAllActions
    // drops it.
    EXPECT_EQ(weak.lock()->value, 0);
    undo.removeAllActions();
    EXPECT_TRUE(weak.expired());
}
