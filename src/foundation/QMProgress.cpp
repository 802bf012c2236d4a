/*
 * Tracks completed work in a tree of nodes, where growth in a child is scaled to its share and
 * passed to the parent before the child's own callbacks run. Completed work only grows and stops
 * at the total, and a change that adds nothing ends there without callbacks. Title changes take a
 * separate route, from the node upwards with a delta of 0.
 */
#include "foundation/QMProgress.h"

#include <algorithm>
#include <cmath>

#include <QtGlobal>

#include "platform/Logger.h"

QMProgress::QMProgress(double totalWork, std::shared_ptr<QMProgress> parent, double parentWork,
                       std::shared_ptr<QMClock> clock)
    : m_totalWork(totalWork), m_parent(std::move(parent)), m_parentWork(parentWork)
{
    // Settled before the start time is read, so that a child's times and its parent's come from
    // one clock unless the caller passes another.
    if (!clock)
        clock = m_parent ? m_parent->m_clock : QMClock::systemClock();
    m_clock = std::move(clock);
    m_dateStarted = m_clock->now();
    m_depth = m_parent ? m_parent->m_depth + 1 : 0;
}

std::shared_ptr<QMProgress> QMProgress::progressWithTotalWork(double totalWork, std::shared_ptr<QMClock> clock)
{
    return std::make_shared<QMProgress>(totalWork, nullptr, 0, std::move(clock));
}

std::shared_ptr<QMProgress> QMProgress::make(std::shared_ptr<QMClock> clock)
{
    return progressWithTotalWork(1, std::move(clock));
}

std::shared_ptr<QMProgress> QMProgress::childForWork(double work, double childTotalWork)
{
    return std::make_shared<QMProgress>(childTotalWork, shared_from_this(), normalizeAdvancement(work, remainingWork()));
}

double QMProgress::normalizeAdvancement(double advancement, double maximum)
{
    using std::isnan;
    if (!QM_ASSERT_PARAM(!isnan(advancement)))
        return 0;
    return std::fabs(std::min(std::max(advancement, 0.0), maximum));
}

void QMProgress::advanceWorkBy(double amount)
{
    // The milestone counts only work advanced here, not growth reported by children. If children
    // brought completed work to 3, advancing by 2 leaves it at 3, and advancing by 4 more raises
    // it to 6.
    m_lastWorkMilestone += normalizeAdvancement(amount, m_totalWork - m_lastWorkMilestone);
    setCompletedWork(m_lastWorkMilestone);
}

void QMProgress::setCompletedWork(double rawCompletedWork)
{
    using std::isnan;
    if (!QM_ASSERT_PARAM(!isnan(rawCompletedWork)))
        return;
    const double completed = std::min(std::max(rawCompletedWork, m_completedWork), m_totalWork);
    const double delta = completed - m_completedWork;
    // Also keeps a total of 0 away from the division below, since completed work cannot grow then.
    if (!(delta > 0))
        return;
    m_completedWork = completed;
    // With a total of 4 and a parent share of 10, a delta of 1 adds 1 / 4 * 10 = 2.5 to the
    // parent.
    if (m_parent)
        m_parent->setCompletedWork(m_parent->m_completedWork + delta / m_totalWork * m_parentWork);
    invokeCallbacks(delta);
}

void QMProgress::finish()
{
    // Flag and date are set before the work is completed, so callbacks already see a finished
    // node. They do not run if the total had been reached earlier.
    m_isFinished = true;
    m_dateFinished = m_clock->now();
    m_lastWorkMilestone = m_totalWork;
    setCompletedWork(m_totalWork);
}

std::shared_ptr<QMProgress> QMProgress::findUnfinishedParent() const
{
    for (auto node = m_parent; node; node = node->m_parent)
        if (!node->m_isFinished)
            return node;
    return nullptr;
}

void QMProgress::addCallback(Callback callback)
{
    // An empty std::function would throw when called, so it is not stored.
    if (callback)
        m_callbacks.push_back(std::move(callback));
}

void QMProgress::invokeCallbacks(double delta)
{
    // A callback may add callbacks; those run from the next change on.
    const auto callbacks = m_callbacks;
    for (const auto &callback : callbacks)
        callback(this, delta);
}

void QMProgress::propagateChange()
{
    // Each node's callbacks receive that node itself, not the one where the change began.
    for (QMProgress *node = this; node; node = node->m_parent.get())
        node->invokeCallbacks(0);
}

void QMProgress::setTitle(const QString &title)
{
    m_title = title;
    propagateChange();
}

double QMProgress::progress() const
{
    if (m_totalWork == 0)
        return m_isFinished ? 1 : 0;
    return m_completedWork / m_totalWork;
}

double QMProgress::timeElapsed() const
{
    return m_dateFinished.value_or(m_clock->now()) - m_dateStarted;
}

double QMProgress::timeRemaining() const
{
    const double elapsed = timeElapsed();
    // Assumes the average rate so far continues: 3 of 10 done in 6 s gives 20 s overall, so 14 s
    // remain.
    return elapsed / m_completedWork * m_totalWork - elapsed;
}

QString QMProgress::description() const
{
    QString text = m_title.isEmpty() ? QString::asprintf("(%p)", static_cast<const void *>(this)) : m_title;
    text += QLatin1String(": ");
    if (m_isFinished) {
        text += QLatin1String("Finished");
        // The total is left out when it is 1, the value make() uses.
        if (m_totalWork != 1)
            text += QString::asprintf(" (%g total)", m_totalWork);
        text += QString::asprintf(" in %.3fs", timeElapsed());
    } else {
        text += QString::asprintf("%g of %g", m_completedWork, m_totalWork);
        text += QString::asprintf(" (%.0f%%)", progress() * 100);
    }
    return text;
}

QString QMProgress::debugDescription() const
{
    return QString::asprintf("<QMProgress %p: \"", static_cast<const void *>(this)) + m_title
           + QString::asprintf("\"; %g/%g; %s; %g x ", m_completedWork, m_totalWork,
                               m_isFinished ? "finished" : "running", m_parentWork)
           + (m_parent ? m_parent->description() : QStringLiteral("(null)")) + QLatin1Char('>');
}

void QMProgress::logWithRemaining(bool withRemaining) const
{
    QString line = QString(int(m_depth) * 2, QLatin1Char(' ')) + description();
    if (withRemaining)
        line += QString::asprintf(", remaining %.3fs", timeRemaining());
    qInfo("%s", qUtf8Printable(line));
}
