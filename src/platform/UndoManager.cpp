/*
 * Records undo actions as closures in nested groups and runs them backwards on undo and redo. An
 * action registered outside a group opens an automatic one, which a timer closes once control
 * returns to the event loop, or the next undo or redo closes first. Closing the outermost group
 * puts it on the undo stack, or on the redo stack if it was opened during an undo, so what actions
 * register while being undone becomes the redo. Observers of the notifications may change the
 * manager, so state is checked again after posting.
 */
#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include "platform/Logger.h"
#include "platform/NotificationCenter.h"

namespace qm {

UndoManager::UndoManager(NotificationCenter *center)
    : m_center(center ? center : &NotificationCenter::defaultCenter()), m_timerContext(std::make_unique<QObject>())
{
}

UndoManager::~UndoManager()
{
    // Closures may hold the last references to objects whose destructors call back into
    // this manager: let them go while the members are still intact.
    Stack undo, redo;
    undo.swap(m_undoStack);
    redo.swap(m_redoStack);
    std::vector<std::unique_ptr<Group>> open;
    open.swap(m_openGroups);
}

void UndoManager::post(const char *name)
{
    m_center->post(QString::fromLatin1(name), this);
}

void UndoManager::registerUndo(const void *target, Action action)
{
    if (m_disableCount > 0)
        return;
    if (!QM_ASSERT_PARAM(action))
        return;
    // Without automatic groups, an action registered outside a group is refused.
    if (m_openGroups.empty()) {
        if (!QM_ASSERT_PARAM(groupsByEvent()))
            return;
        openAutomaticGroup();
        // Opening a group posts notifications, and an observer may have closed it again.
        if (m_openGroups.empty())
            return;
    }
    // Redo steps build on the state the last undo left, so a fresh action makes them stale.
    // Actions registered by an undo or redo in progress must leave them alone. The swap empties
    // the member before the closures are destroyed.
    if (!m_undoing && !m_redoing && !m_redoStack.empty()) {
        Stack dropped;
        dropped.swap(m_redoStack);
    }
    Step step;
    step.target = target;
    step.action = std::move(action);
    m_openGroups.back()->steps.push_back(std::move(step));
    ++m_registeredActionCount;
}

void UndoManager::openAutomaticGroup()
{
    beginUndoGrouping();
    // Observers may have opened or closed groups meanwhile; only a lone group is marked automatic.
    if (m_openGroups.size() != 1)
        return;
    m_openGroups.front()->automatic = true;
    // The flag keeps it to one pending timer, however many groups open before it fires.
    if (!m_eventGroupClosePending && QCoreApplication::instance()) {
        m_eventGroupClosePending = true;
        // The timer is bound to the context object, so it is cancelled when that object goes and
        // never calls into a destroyed manager.
        QTimer::singleShot(0, m_timerContext.get(), [this] {
            m_eventGroupClosePending = false;
            closeEventGroup();
        });
    }
}

void UndoManager::closeEventGroup()
{
    // A group opened by hand stays open for its opener to close.
    if (m_openGroups.size() == 1 && m_openGroups.front()->automatic)
        endUndoGrouping();
}

bool UndoManager::isCoalescingObject(std::uint64_t objectKey, const QString &identifier) const
{
    auto it = m_coalescing.find(objectKey);
    return it != m_coalescing.end() && it->second.count(identifier) != 0;
}

void UndoManager::coalesceObject(std::uint64_t objectKey, const QString &identifier)
{
    m_coalescing[objectKey].insert(identifier);
}

void UndoManager::beginUndoGrouping()
{
    // Coalescing marks do not outlive a group boundary: opening and closing a group both drop
    // them.
    m_coalescing.clear();
    if (!m_openGroups.empty())
        post(kUndoManagerCheckpointNotification);
    auto group = std::make_unique<Group>();
    // Only the outermost group decides the stack; nested ones travel inside it.
    if (m_openGroups.empty())
        group->toRedoStack = m_undoing;
    m_openGroups.push_back(std::move(group));
    post(kUndoManagerDidOpenUndoGroupNotification);
}

void UndoManager::endUndoGrouping()
{
    if (!QM_ASSERT_PARAM(groupingLevel() > 0))
        return;
    m_coalescing.clear();
    post(kUndoManagerCheckpointNotification);
    post(kUndoManagerWillCloseUndoGroupNotification);
    if (m_openGroups.empty()) // an observer emptied the manager
        return;
    std::unique_ptr<Group> group = std::move(m_openGroups.back());
    m_openGroups.pop_back();
    // A group without steps is dropped, so it never becomes an undo that does nothing.
    if (!group->steps.empty()) {
        if (!m_openGroups.empty()) {
            // A nested group becomes one step of its parent and is undone together with it.
            Step step;
            step.group = std::move(group);
            m_openGroups.back()->steps.push_back(std::move(step));
        } else {
            pushGroup(std::move(group));
        }
    }
    post(kUndoManagerDidCloseUndoGroupNotification);
}

void UndoManager::pushGroup(std::unique_ptr<Group> group)
{
    Stack &stack = group->toRedoStack ? m_redoStack : m_undoStack;
    stack.push_back(std::move(group));
    ++m_pushedGroupCount;
    trim(stack);
}

// The oldest groups are at the front and go first; a limit of 0 keeps everything. With 3 levels
// and 5 groups, the excess of 2 moves to the local stack, which is destroyed after the member has
// been shortened.
void UndoManager::trim(Stack &stack)
{
    if (m_levelsOfUndo <= 0 || stack.size() <= size_t(m_levelsOfUndo))
        return;
    const auto excess = stack.size() - size_t(m_levelsOfUndo);
    Stack dropped(std::make_move_iterator(stack.begin()), std::make_move_iterator(stack.begin() + excess));
    stack.erase(stack.begin(), stack.begin() + excess);
}

void UndoManager::setLevelsOfUndo(int levels)
{
    m_levelsOfUndo = std::max(levels, 0);
    trim(m_undoStack);
    trim(m_redoStack);
}

void UndoManager::disableUndoRegistration()
{
    // Calls nest: after two disables, registration resumes at the second enable.
    ++m_disableCount;
}

void UndoManager::enableUndoRegistration()
{
    if (!QM_ASSERT_PARAM(m_disableCount > 0))
        return;
    --m_disableCount;
}

bool UndoManager::canUndo() const
{
    if (!m_undoStack.empty())
        return true;
    // Steps in an open group count as well, since undo closes a lone group first. A group bound
    // for the redo stack does not.
    return !m_openGroups.empty() && !m_openGroups.front()->toRedoStack && openGroupsHaveSteps();
}

bool UndoManager::canRedo() const
{
    return !m_redoStack.empty();
}

void UndoManager::undo()
{
    if (!QM_ASSERT_PARAM(!isUndoing() && !isRedoing()))
        return;
    // With nested groups open, the outer one is unfinished and cannot be undone yet.
    if (!QM_ASSERT_PARAM(groupingLevel() <= 1))
        return;
    // Closing the open group first makes its actions the ones undone.
    if (groupingLevel() == 1)
        endUndoGrouping();
    undoOrRedo(true);
}

void UndoManager::redo()
{
    if (!QM_ASSERT_PARAM(!isUndoing() && !isRedoing()))
        return;
    if (!QM_ASSERT_PARAM(groupingLevel() <= 1))
        return;
    if (groupingLevel() == 1)
        endUndoGrouping();
    undoOrRedo(false);
}

void UndoManager::undoOrRedo(bool undoing)
{
    Stack &source = undoing ? m_undoStack : m_redoStack;
    if (source.empty())
        return;
    post(kUndoManagerCheckpointNotification);
    bool &flag = undoing ? m_undoing : m_redoing;
    // Set before the group below is opened, because beginUndoGrouping reads m_undoing to choose
    // the stack.
    flag = true;
    // Clears the flag on each way out, an exception included; it is still set during the did
    // notification.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{flag};

    post(undoing ? kUndoManagerWillUndoChangeNotification : kUndoManagerWillRedoChangeNotification);
    // Observers of the will notification may have emptied the stack; the did notification
    // is posted all the same, so they can close what they opened.
    std::unique_ptr<Group> group;
    if (!source.empty()) {
        group = std::move(source.back());
        source.pop_back();
    }
    if (group) {
        const int level = groupingLevel();
        // This group collects what the actions register in turn. Undoing steps A, B runs B then A,
        // which register B', A'; redo then runs A' before B'.
        beginUndoGrouping();
        perform(*group);
        // The counter-group inherits the name, so "Undo Move" turns into "Redo Move".
        setActionName(group->actionName);
        // An action may have emptied or closed groups itself; only a group still open above the
        // earlier level is closed.
        if (groupingLevel() > level)
            endUndoGrouping();
    }
    post(undoing ? kUndoManagerDidUndoChangeNotification : kUndoManagerDidRedoChangeNotification);
}

void UndoManager::perform(Group &group)
{
    // Last registered runs first, since each step expects the state that its own change left
    // behind.
    for (auto it = group.steps.rbegin(); it != group.steps.rend(); ++it) {
        if (it->group)
            perform(*it->group);
        else if (it->action)
            it->action();
    }
}

void UndoManager::setActionName(const QString &name)
{
    // The name goes to the outermost group, the one that ends up on a stack and supplies the menu
    // title.
    if (!m_openGroups.empty()) {
        m_openGroups.front()->actionName = name;
        return;
    }
    Stack &stack = m_undoing ? m_redoStack : m_undoStack;
    if (!stack.empty())
        stack.back()->actionName = name;
}

void UndoManager::setActionNameIfRegisteredSince(std::uint64_t count, const QString &name)
{
    // An unchanged count means nothing was registered, and naming now could relabel an older
    // group.
    if (m_registeredActionCount != count)
        setActionName(name);
}

bool UndoManager::openGroupsHaveSteps() const
{
    // A nested open group is not yet a step of its parent, so every level is checked.
    for (const auto &group : m_openGroups)
        if (!group->steps.empty())
            return true;
    return false;
}

QString UndoManager::undoActionName() const
{
    // The same test as in canUndo, so the title names what undo would run.
    if (!m_openGroups.empty() && !m_openGroups.front()->toRedoStack && openGroupsHaveSteps())
        return m_openGroups.front()->actionName;
    return m_undoStack.empty() ? QString() : m_undoStack.back()->actionName;
}

QString UndoManager::redoActionName() const
{
    return m_redoStack.empty() ? QString() : m_redoStack.back()->actionName;
}

QString UndoManager::undoMenuItemTitle() const
{
    const QString name = undoActionName();
    return name.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + name;
}

QString UndoManager::redoMenuItemTitle() const
{
    const QString name = redoActionName();
    return name.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + name;
}

void UndoManager::removeAllRedoActions()
{
    Stack redo;
    redo.swap(m_redoStack); // destroyed after the member is empty: closures may reach back
}

void UndoManager::removeAllActions()
{
    Stack undo, redo;
    undo.swap(m_undoStack);
    redo.swap(m_redoStack);
    std::vector<std::vector<Step>> openSteps;
    // Only the steps are taken; the groups stay open so that their openers can still close them.
    for (auto &group : m_openGroups)
        openSteps.push_back(std::move(group->steps));
    for (auto &group : m_openGroups)
        group->steps.clear();
}

void UndoManager::removeTarget(Group &group, const void *target, std::vector<Step> &removed)
{
    // Compacted in place: an import's group holds a step per item, and a second vector of
    // them would be as large again.
    auto kept = group.steps.begin();
    for (auto step = group.steps.begin(); step != group.steps.end(); ++step) {
        bool remove = false;
        if (step->group) {
            removeTarget(*step->group, target, removed);
            // A nested group left without steps goes too.
            remove = step->group->steps.empty();
        } else {
            remove = step->target == target;
        }
        if (remove) {
            removed.push_back(std::move(*step));
        } else {
            // Skips moving a step onto itself. For targets A, B, A with A removed, B moves to the
            // first place and the erase drops the two places behind it.
            if (kept != step)
                *kept = std::move(*step);
            ++kept;
        }
    }
    group.steps.erase(kept, group.steps.end());
}

void UndoManager::removeAllActionsWithTarget(const void *target)
{
    // Removed closures are destroyed only once the stacks are consistent again.
    std::vector<Step> removed;
    std::vector<std::unique_ptr<Group>> emptied;
    for (Stack *stack : {&m_undoStack, &m_redoStack}) {
        Stack kept;
        for (auto &group : *stack) {
            removeTarget(*group, target, removed);
            if (group->steps.empty())
                emptied.push_back(std::move(group));
            else
                kept.push_back(std::move(group));
        }
        stack->swap(kept);
    }
    // Open groups stay open even when emptied; endUndoGrouping discards them if nothing is added.
    for (auto &group : m_openGroups)
        removeTarget(*group, target, removed);
}

} // namespace qm
