/*
 * Tests the list that WyrdBrowser keeps from found and removed events, and the streams that a
 * WyrdNetService hands out. An injected service browser captures the delegate that WyrdBrowser
 * registers, and the test then calls that delegate directly as if the network had reported
 * something. Each resulting list reaches a recorder and is compared with the expected sequence.
 * Everything runs synchronously, so no event loop or waiting is needed.
 */
#include <gtest/gtest.h>

#include "preview/WyrdBrowser.h"

namespace {

// Stands in for the network: the test plays the service browser's events.
class InjectedServiceBrowser : public WyrdServiceBrowser {
public:
    // WyrdBrowser takes ownership of this object, so what it learns is written through pointers to
    // the test's own variables, which must outlive the search call.
    explicit InjectedServiceBrowser(WyrdServiceBrowserDelegate **delegate, QStringList *search)
        : m_delegate(delegate), m_search(search)
    {
    }
    // Starts no search; it only records who wants the events and what was asked for.
    void searchForServicesOfType(const QString &type, const QString &domain,
                                 WyrdServiceBrowserDelegate *delegate) override
    {
        *m_delegate = delegate;
        *m_search = {type, domain};
    }

private:
    WyrdServiceBrowserDelegate **m_delegate;
    QStringList *m_search;
};

// Keeps every announced list in order, so a superfluous or missing announcement shows up as well
// as a wrong final list.
struct ListRecorder : WyrdBrowserDelegate {
    std::vector<QStringList> lists;   // the names of each list the browser announced
    void browserDidChangeAvailableServices(WyrdBrowser *, const std::vector<WyrdNetService> &services) override
    {
        QStringList names;
        for (const auto &service : services)
            names.append(service.name());
        lists.push_back(names);
    }
};

TEST(WyrdBrowserTest, AnnouncesEveryChangeOfTheListAndNothingElse)
{
    const QString type = QStringLiteral("_halvorinwyrdlinkMA._tcp.");
    auto service = [&](const char *name) { return WyrdNetService(name, type, "local."); };
    struct Event {
        bool found;
        WyrdNetService service;
        bool moreComing;
    };
    struct Case {
        const char *name;
        std::vector<Event> events;
        std::vector<QStringList> expected;
    };
    // Records are the same when name, type and domain agree: A with another host and port causes
    // no second announcement, but A in "example." is added. The moreComing flag does not delay
    // anything, so a burst of three gives three growing lists.
    const Case cases[] = {
        {"a record found twice", {{true, service("A"), false}, {true, WyrdNetService("A", type, "local.", "elsewhere", 9), false}}, {{"A"}}},
        {"removal of an absent record", {{true, service("A"), false}, {false, service("B"), false}}, {{"A"}}},
        {"a burst of three", {{true, service("A"), true}, {true, service("B"), true}, {true, service("C"), false}},
         {{"A"}, {"A", "B"}, {"A", "B", "C"}}},
        {"removal keeps the order of finding",
         {{true, service("A"), false}, {true, service("B"), false}, {true, service("C"), false}, {false, service("B"), false}},
         {{"A"}, {"A", "B"}, {"A", "B", "C"}, {"A", "C"}}},
        {"same name in another domain is another record",
         {{true, service("A"), false}, {true, WyrdNetService("A", type, "example."), false}}, {{"A"}, {"A", "A"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // These locals are declared before the browser and so outlive it, as do the recorder and
        // the strings it fills.
        WyrdServiceBrowserDelegate *events = nullptr;
        QStringList search;
        ListRecorder recorder;
        auto browser = WyrdBrowser::browserWithDomain("local.", type, &recorder,
                                                      std::make_unique<InjectedServiceBrowser>(&events, &search));
        // The browser must register itself as the delegate during construction. Stopping here
        // otherwise avoids calling through a null pointer in the loop below.
        ASSERT_EQ(events, browser.get());
        EXPECT_EQ(search, (QStringList{type, "local."}));
        // Starting a search announces nothing, not even an empty list.
        EXPECT_TRUE(recorder.lists.empty());
        for (const Event &e : c.events) {
            if (e.found)
                events->netServiceBrowserDidFindService(e.service, e.moreComing);
            else
                events->netServiceBrowserDidRemoveService(e.service, e.moreComing);
        }
        EXPECT_EQ(recorder.lists, c.expected);
    }
}

// A stream goes to the record's address, or, for a record found on the network, to the
// record, whose address the stream finds when it opens.
TEST(WyrdBrowserTest, GettingStreamsNeedsAPlaceAndAService)
{
    const WyrdNetService resolved("A", "_t._tcp.", "local.", "127.0.0.1", 4000);
    WyrdNetService::Stream input;
    WyrdNetService::Stream output;
    // At least one place for a stream is required; either of the two may be null on its own.
    EXPECT_FALSE(resolved.getInputStream(nullptr, nullptr));
    EXPECT_TRUE(resolved.getInputStream(&input, nullptr));
    EXPECT_EQ(input.port, 4000);
    EXPECT_TRUE(resolved.getInputStream(nullptr, &output));
    EXPECT_EQ(output.hostName, "127.0.0.1");
    // A stream with a known address carries no record name, so whoever opens it can tell the two
    // forms apart.
    EXPECT_TRUE(output.name.isEmpty());

    // Port 0 marks the address as not yet known, even though a host name is given. The streams
    // then name the record instead.
    const WyrdNetService found("A", "_t._tcp.", "local.", "host.local", 0);
    ASSERT_TRUE(found.getInputStream(&input, &output));
    for (const auto &stream : {input, output}) {
        EXPECT_TRUE(stream.hostName.isEmpty());
        EXPECT_EQ(QStringList({stream.name, stream.type, stream.domain}), QStringList({"A", "_t._tcp.", "local."}));
    }
    // A usable record does not lift the rule that at least one place must be passed.
    EXPECT_FALSE(found.getInputStream(nullptr, nullptr));
    EXPECT_FALSE(WyrdNetService("", "_t._tcp.", "local.").getInputStream(&input, &output));
    EXPECT_FALSE(WyrdNetService("A", "", "local.").getInputStream(&input, &output));
}

} // namespace
