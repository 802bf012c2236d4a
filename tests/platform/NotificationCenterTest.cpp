/*
 * Pins down which observers a post reaches, in what order, and what happens when the set of
 * observers changes meanwhile. An observer registers with a name and a sender, and a
 * default-constructed name or a null sender leaves that part unfiltered. Posting runs the matching
 * callbacks before it returns, in the order of registration. The token from addObserver is what
 * removal needs, while a ScopedObserver ties the registration to its own lifetime.
 */
#include <gtest/gtest.h>

#include "platform/NotificationCenter.h"

using namespace qm;

TEST(NotificationCenter, MatchesNameAndSender)
{
    NotificationCenter center;
    // Just the addresses of these two count: they serve as sender identities.
    int a = 0, b = 0;
    std::vector<QString> heard;
    center.addObserver("Changed", &a, [&](const Notification &n) { heard.push_back("a:" + n.name); });
    center.addObserver("Changed", nullptr, [&](const Notification &n) { heard.push_back("any sender:" + n.name); });
    center.addObserver(QString(), &b, [&](const Notification &n) { heard.push_back("b:" + n.name); });
    center.post("Changed", &a, {{"changes", 3}});
    center.post("Changed", &b);
    center.post("Other", &b);
    center.post("Other", nullptr);
    // Post by post: "Changed" from a reaches the first two observers, "Changed" from b the last
    // two, "Other" from b only the last, and "Other" without a sender none, since the last
    // observer insists on b.
    EXPECT_EQ(heard, (std::vector<QString>{"a:Changed", "any sender:Changed", "any sender:Changed", "b:Changed",
                                           "b:Other"}));
}

TEST(NotificationCenter, DeliversUserInfoInRegistrationOrder)
{
    NotificationCenter center;
    std::vector<int> order;
    Value seen;
    center.addObserver(QString(), nullptr, [&](const Notification &) { order.push_back(1); });
    center.addObserver("N", nullptr, [&](const Notification &n) {
        order.push_back(2);
        seen = n.userInfo.at("changes");
    });
    center.addObserver(QString(), nullptr, [&](const Notification &) { order.push_back(3); });
    center.post("N", nullptr, {{"changes", QString("record")}});
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(seen.toString(), "record");
}

TEST(NotificationCenter, RemovalAndAdditionDuringDeliveryAreSafe)
{
    NotificationCenter center;
    std::vector<QString> heard;
    // These are declared ahead of the callbacks, which capture them by reference and read the
    // values assigned once addObserver has returned.
    NotificationCenter::Token second = 0, added = 0;
    NotificationCenter::Token self = 0;
    self = center.addObserver("N", nullptr, [&](const Notification &) {
        heard.push_back("first");
        center.removeObserver(self);   // itself, while running
        center.removeObserver(second); // a later observer of this very post
        added = center.addObserver("N", nullptr, [&](const Notification &) { heard.push_back("added"); });
    });
    second = center.addObserver("N", nullptr, [&](const Notification &) { heard.push_back("second"); });
    center.addObserver("N", nullptr, [&](const Notification &) { heard.push_back("third"); });

    center.post("N");
    // The second observer was registered when the post began but is skipped once removed, and the
    // one added during delivery has to wait for the next post.
    EXPECT_EQ(heard, (std::vector<QString>{"first", "third"}));
    heard.clear();
    center.post("N");
    // The first observer removed itself, so this post adds no further observer.
    EXPECT_EQ(heard, (std::vector<QString>{"third", "added"}));
    center.removeObserver(added);
    center.removeObserver(added); // twice does nothing
    center.removeObserver(12345);
    EXPECT_EQ(center.observerCount(), 1u);
}

TEST(NotificationCenter, ScopedObserversRemoveThemselves)
{
    int heard = 0;
    // Declared outside the block so that it is destroyed after the centre it observes.
    NotificationCenter::ScopedObserver outlived;
    {
        NotificationCenter center;
        {
            NotificationCenter::ScopedObserver scoped(center, "N", nullptr, [&](const Notification &) { ++heard; });
            // The move hands over the registration without duplicating it: one post is heard once
            // and the count stays at 1.
            NotificationCenter::ScopedObserver moved = std::move(scoped);
            EXPECT_FALSE(scoped.isActive());
            center.post("N");
            EXPECT_EQ(center.observerCount(), 1u);
        }
        EXPECT_EQ(center.observerCount(), 0u);
        center.post("N");
        outlived = NotificationCenter::ScopedObserver(center, "N", nullptr, [](const Notification &) {});
    }
    EXPECT_FALSE(outlived.isActive()); // its centre is gone; destroying it is harmless
    EXPECT_EQ(heard, 1);
}
