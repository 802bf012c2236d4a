#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "foundation/QMClock.h"

// Progress of a long operation as a tree: each child stands for a share of its parent's
// work and has a total of its own. Advancing a node advances its ancestors by the matching
// fraction; callbacks run from the root down to the node that changed.
class QMProgress : public std::enable_shared_from_this<QMProgress> {
public:
    // (node that changed, growth of its completed work in its own units)
    using Callback = std::function<void(QMProgress *progress, double delta)>;

    // Children keep their parent alive; a root without clock uses the system clock,
    // children use their parent's.
    QMProgress(double totalWork, std::shared_ptr<QMProgress> parent, double parentWork,
               std::shared_ptr<QMClock> clock = nullptr);

    static std::shared_ptr<QMProgress> progressWithTotalWork(double totalWork, std::shared_ptr<QMClock> clock = nullptr);
    static std::shared_ptr<QMProgress> make(std::shared_ptr<QMClock> clock = nullptr); // total work 1

    std::shared_ptr<QMProgress> childForWork(double work, double childTotalWork);
    // The amount clamped to 0…maximum, as its absolute value.
    static double normalizeAdvancement(double advancement, double maximum);
    void advanceWorkBy(double amount);
    void setCompletedWork(double rawCompletedWork);
    void finish();
    std::shared_ptr<QMProgress> findUnfinishedParent() const;

    void addCallback(Callback callback);
    void invokeCallbacks(double delta);
    void propagateChange();

    bool isFinished() const { return m_isFinished; }
    double totalWork() const { return m_totalWork; }
    double completedWork() const { return m_completedWork; }
    const std::shared_ptr<QMProgress> &parent() const { return m_parent; }
    double parentWork() const { return m_parentWork; }
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    double dateStarted() const { return m_dateStarted; }
    std::optional<double> dateFinished() const { return m_dateFinished; }
    double lastWorkMilestone() const { return m_lastWorkMilestone; }
    unsigned depth() const { return m_depth; }

    // A node without work counts as done once finished.
    double progress() const;
    double remainingWork() const { return m_totalWork - m_completedWork; }
    double timeElapsed() const;
    double timeRemaining() const;

    QString description() const;
    QString debugDescription() const;
    void log() const { logWithRemaining(false); }
    void logWithRemaining(bool withRemaining) const;

private:
    bool m_isFinished = false;
    double m_totalWork;
    double m_completedWork = 0;
    std::shared_ptr<QMProgress> m_parent;
    double m_parentWork;
    QString m_title;
    std::shared_ptr<QMClock> m_clock;
    double m_dateStarted;
    std::optional<double> m_dateFinished;
    double m_lastWorkMilestone = 0;
    std::vector<Callback> m_callbacks;
    unsigned m_depth;
};
