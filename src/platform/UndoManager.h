#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QString>

class QObject;

namespace qm {

class NotificationCenter;

inline constexpr const char *kUndoManagerCheckpointNotification = "NSUndoManagerCheckpointNotification";
inline constexpr const char *kUndoManagerWillUndoChangeNotification = "NSUndoManagerWillUndoChangeNotification";
inline constexpr const char *kUndoManagerDidUndoChangeNotification = "NSUndoManagerDidUndoChangeNotification";
inline constexpr const char *kUndoManagerWillRedoChangeNotification = "NSUndoManagerWillRedoChangeNotification";
inline constexpr const char *kUndoManagerDidRedoChangeNotification = "NSUndoManagerDidRedoChangeNotification";
inline constexpr const char *kUndoManagerDidOpenUndoGroupNotification = "NSUndoManagerDidOpenUndoGroupNotification";
inline constexpr const char *kUndoManagerWillCloseUndoGroupNotification = "NSUndoManagerWillCloseUndoGroupNotification";
inline constexpr const char *kUndoManagerDidCloseUndoGroupNotification = "NSUndoManagerDidCloseUndoGroupNotification";

// An undo stack and a redo stack of groups of inverse actions.
//
// Actions are registered into the open group; with groupsByEvent (the default) the first
// registration outside any group opens an automatic group that closes at the end of the
// current pass of the Qt event loop (or when closeEventGroup() is called). Groups nest;
// a nested group becomes one step of its parent, and only top-level groups are undone.
// Empty groups are dropped when they close.
//
// undo() performs the top group's actions in reverse order inside a new group; whatever the
// actions register goes to the redo stack, and redo() does the same the other way round.
// Which stack a top-level group goes to is decided when it opens, so groups opened by
// observers of the will-undo notification land on the redo stack as well (isUndoing() is
// true from the will-undo through the did-undo notification). After performing, undo names
// its group after the undone one. A registration outside undo and redo empties the redo stack.
//
// Subclasses hook in by overriding beginUndoGrouping() / endUndoGrouping() (called for every
// group, also the ones undo and redo open). Main thread only.
class UndoManager {
public:
    using Action = std::function<void()>;

    // Notifications go to center (the default centre when null); the manager is their sender.
    explicit UndoManager(NotificationCenter *center = nullptr);
    virtual ~UndoManager();
    UndoManager(const UndoManager &) = delete;
    UndoManager &operator=(const UndoManager &) = delete;

    // Records action as the inverse of the current change. target identifies what the action
    // works on, for removeAllActionsWithTarget(); it may be null. Ignored while registration
    // is disabled.
    virtual void registerUndo(const void *target, Action action);
    // The closure keeps the target alive: handler(*target) runs on undo.
    template <class T, class Handler>
    void registerUndoWithTarget(const std::shared_ptr<T> &target, Handler handler)
    {
        registerUndo(target.get(), [target, handler = std::move(handler)]() mutable { handler(*target); });
    }

    virtual void beginUndoGrouping();
    virtual void endUndoGrouping();
    int groupingLevel() const { return int(m_openGroups.size()); }
    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool groupsByEvent) { m_groupsByEvent = groupsByEvent; }
    // The end of an event-loop pass: closes the automatic group when it is the only open
    // group. Driven by a zero timer; callable directly.
    void closeEventGroup();

    // Registration is off while the disable count is above zero.
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disableCount == 0; }

    bool isUndoing() const { return m_undoing; }
    bool isRedoing() const { return m_redoing; }
    // An open automatic group with actions counts as undoable, as it is closed by undo().
    bool canUndo() const;
    bool canRedo() const;
    virtual void undo();
    virtual void redo();

    // Names the outermost open group, or without one the group that was last closed onto
    // the stack registrations currently go to.
    void setActionName(const QString &name);
    QString undoActionName() const;
    QString redoActionName() const;
    // "Undo" or "Undo <name>"; likewise for redo.
    QString undoMenuItemTitle() const;
    QString redoMenuItemTitle() const;

    // Empties both stacks and the open groups (which stay open, so begin/end pairs stay
    // balanced); registration stays as it is.
    void removeAllActions();
    // Empties the redo stack.
    void removeAllRedoActions();
    // Removes every action registered with target, from both stacks and the open groups;
    // groups left empty disappear.
    void removeAllActionsWithTarget(const void *target);

    // Most groups kept on each stack; 0 (the default) for no limit.
    int levelsOfUndo() const { return m_levelsOfUndo; }
    // Groups put onto either stack so far: tells a closed group with steps from an empty one.
    std::uint64_t pushedGroupCount() const { return m_pushedGroupCount; }
    // Actions registered so far: a command that compares it before and after knows whether it
    // changed anything, and one that did not must leave the previous step's name alone.
    std::uint64_t registeredActionCount() const { return m_registeredActionCount; }
    // Names the step only when actions were registered since `count`.
    void setActionNameIfRegisteredSince(std::uint64_t count, const QString &name);
    void setLevelsOfUndo(int levels);

    NotificationCenter &notificationCenter() const { return *m_center; }

    // Per-group coalescing: which properties (identifiers) of which objects (their keys)
    // already registered an inverse in the current undo group. Emptied whenever a group
    // begins or ends, so one drag gives one undo step per property.
    bool isCoalescingObject(std::uint64_t objectKey, const QString &identifier) const;
    void coalesceObject(std::uint64_t objectKey, const QString &identifier);

private:
    struct Group;
    struct Step {
        const void *target = nullptr;
        Action action;                // one of action
        std::unique_ptr<Group> group; // or a nested group
    };
    struct Group {
        QString actionName;
        std::vector<Step> steps;
        bool toRedoStack = false; // for top-level groups: where closing puts it
        bool automatic = false;
    };
    using Stack = std::vector<std::unique_ptr<Group>>;

    void post(const char *name);
    void openAutomaticGroup();
    void pushGroup(std::unique_ptr<Group> group);
    void trim(Stack &stack);
    void perform(Group &group);
    // Undo or redo: pops from source, performs into the opposite stack.
    void undoOrRedo(bool undoing);
    bool openGroupsHaveSteps() const;
    static void removeTarget(Group &group, const void *target, std::vector<Step> &removed);

    NotificationCenter *m_center;
    std::map<std::uint64_t, std::set<QString>> m_coalescing;
    Stack m_undoStack;
    Stack m_redoStack;
    std::vector<std::unique_ptr<Group>> m_openGroups; // outermost first
    int m_disableCount = 0;
    int m_levelsOfUndo = 0;
    bool m_groupsByEvent = true;
    bool m_undoing = false;
    bool m_redoing = false;
    bool m_eventGroupClosePending = false;
    std::uint64_t m_pushedGroupCount = 0;
    std::uint64_t m_registeredActionCount = 0;
    std::unique_ptr<QObject> m_timerContext; // cancels a pending close when the manager goes
};

} // namespace qm
