/*
 * Registers callbacks under increasing tokens and calls the matching ones synchronously on each
 * post. Every entry is shared between a token index and either its name's list or the any-name
 * list. A post copies the matching entries first and checks each one's alive flag just before
 * calling it, so removal takes effect even in the middle of a delivery. Scoped observers watch the
 * centre's lifetime through a weak pointer.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>
#include <utility>

namespace qm {

NotificationCenter::NotificationCenter() = default;

NotificationCenter::~NotificationCenter()
{
    // Deliveries in progress hold entries; make sure none of them runs again.
    for (const auto &entry : std::as_const(m_byToken))
        entry->alive = false;
}

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString &name, const void *sender, Callback callback)
{
    // Tokens only grow and entries are appended, so each list stays sorted by token; the merge in
    // post() depends on that.
    auto entry = std::make_shared<Entry>(Entry{m_nextToken++, name, sender, std::move(callback)});
    m_byToken.insert(entry->token, entry);
    if (name.isEmpty())
        m_anyName.push_back(entry);
    else
        m_byName[name].push_back(entry);
    return entry->token;
}

void NotificationCenter::removeObserver(Token token)
{
    auto found = m_byToken.find(token);
    if (found == m_byToken.end())
        return;
    // Keeps the entry alive past the erase, since its name and address are still needed to find it
    // in the lists.
    std::shared_ptr<Entry> entry = found.value();
    m_byToken.erase(found);
    // Snapshots of deliveries in progress share this entry and skip it from now on.
    entry->alive = false;

    auto removeFrom = [&](EntryList &list) {
        list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    };
    if (entry->name.isEmpty()) {
        removeFrom(m_anyName);
    } else {
        auto named = m_byName.find(entry->name);
        if (named != m_byName.end()) {
            removeFrom(named.value());
            // Drops the empty list so that names no longer observed do not pile up in the hash.
            if (named.value().empty())
                m_byName.erase(named);
        }
    }
}

void NotificationCenter::appendMatching(const EntryList &list, const void *sender, EntryList &out)
{
    for (const auto &entry : list)
        if (!entry->sender || entry->sender == sender)
            out.push_back(entry);
}

void NotificationCenter::post(const Notification &notification)
{
    // A snapshot, so observers may add and remove observers while it is delivered.
    EntryList targets;
    auto named = m_byName.constFind(notification.name);
    if (named != m_byName.cend())
        appendMatching(named.value(), notification.sender, targets);
    if (!m_anyName.empty()) {
        const size_t namedCount = targets.size();
        appendMatching(m_anyName, notification.sender, targets);
        // Both halves are in token order, so merging restores the order of registration: named
        // tokens 1 and 4 with any-name token 2 are called as 1, 2, 4.
        std::inplace_merge(targets.begin(), targets.begin() + namedCount, targets.end(),
                           [](const auto &a, const auto &b) { return a->token < b->token; });
    }
    // Works on the local snapshot alone, whose shared pointers keep a callback's object in
    // existence even if it removes itself while running.
    for (const auto &entry : targets)
        if (entry->alive)
            entry->callback(notification);
}

void NotificationCenter::post(const QString &name, const void *sender, const ValueMap &userInfo)
{
    post(Notification{name, sender, userInfo});
}

NotificationCenter::ScopedObserver::ScopedObserver(NotificationCenter &center, const QString &name,
                                                   const void *sender, Callback callback)
    : m_center(&center), m_centerAlive(center.m_alive), m_token(center.addObserver(name, sender, std::move(callback)))
{
}

// The source is left with token 0, so its destructor removes nothing.
NotificationCenter::ScopedObserver::ScopedObserver(ScopedObserver &&other) noexcept
    : m_center(std::exchange(other.m_center, nullptr)), m_centerAlive(std::move(other.m_centerAlive)),
      m_token(std::exchange(other.m_token, 0))
{
}

NotificationCenter::ScopedObserver &NotificationCenter::ScopedObserver::operator=(ScopedObserver &&other) noexcept
{
    if (this != &other) {
        // Gives up the observation held so far, which would otherwise stay registered with no
        // owner.
        reset();
        m_center = std::exchange(other.m_center, nullptr);
        m_centerAlive = std::move(other.m_centerAlive);
        m_token = std::exchange(other.m_token, 0);
    }
    return *this;
}

void NotificationCenter::ScopedObserver::reset()
{
    // The weak pointer must be tested before m_center is used, as that pointer dangles once the
    // centre is destroyed.
    if (m_token != 0 && !m_centerAlive.expired())
        m_center->removeObserver(m_token);
    m_center = nullptr;
    m_centerAlive.reset();
    m_token = 0;
}

} // namespace qm
