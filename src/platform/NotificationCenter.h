#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QHash>
#include <QString>

#include "platform/Value.h"

namespace qm {

struct Notification {
    QString name;
    const void *sender = nullptr; // compared by identity only
    ValueMap userInfo;
};

// Delivers named notifications synchronously to the observers registered for that name
// (or for any name) and that sender (or any sender), in the order they were added.
// An observer removed during a delivery is not called afterwards, not even by that
// delivery; one added during a delivery hears only later posts. Main thread only.
class NotificationCenter {
public:
    using Callback = std::function<void(const Notification &)>;
    using Token = std::uint64_t; // 0 is never a valid token

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter &) = delete;
    NotificationCenter &operator=(const NotificationCenter &) = delete;

    static NotificationCenter &defaultCenter();

    // An empty name observes every name; a null sender observes every sender.
    Token addObserver(const QString &name, const void *sender, Callback callback);
    // Removing an unknown or already removed token does nothing.
    void removeObserver(Token token);

    void post(const Notification &notification);
    void post(const QString &name, const void *sender = nullptr, const ValueMap &userInfo = {});

    size_t observerCount() const { return m_byToken.size(); }

    // Owns one observation and removes it when destroyed or reset; safe when the centre
    // has gone first. Movable.
    class ScopedObserver {
    public:
        ScopedObserver() = default;
        ScopedObserver(NotificationCenter &center, const QString &name, const void *sender, Callback callback);
        ScopedObserver(ScopedObserver &&other) noexcept;
        ScopedObserver &operator=(ScopedObserver &&other) noexcept;
        ScopedObserver(const ScopedObserver &) = delete;
        ScopedObserver &operator=(const ScopedObserver &) = delete;
        ~ScopedObserver() { reset(); }

        void reset();
        bool isActive() const { return m_token != 0 && !m_centerAlive.expired(); }

    private:
        NotificationCenter *m_center = nullptr;
        std::weak_ptr<void> m_centerAlive;
        Token m_token = 0;
    };

private:
    struct Entry {
        Token token;
        QString name;
        const void *sender;
        Callback callback;
        bool alive = true;
    };
    using EntryList = std::vector<std::shared_ptr<Entry>>;

    static void appendMatching(const EntryList &list, const void *sender, EntryList &out);

    Token m_nextToken = 1;
    QHash<Token, std::shared_ptr<Entry>> m_byToken;
    QHash<QString, EntryList> m_byName; // in token order
    EntryList m_anyName;                // in token order
    std::shared_ptr<void> m_alive = std::make_shared<int>(0); // watched by scoped observers
};

} // namespace qm
