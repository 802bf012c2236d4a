/*
 * Tests the provider that greets services reported by a browser and lists those that answer. A
 * reported service is first a candidate: a verifying client sends it a hello, and its reply moves
 * it to services() and may leave device information. The provider's state is reached through
 * static calls, so a LaunchedProvider scopes it to one test or one table row. The tests play the
 * browser's reports themselves, let WyrdDevice peers answer, and poll with waitUntil for whatever
 * arrives through the event loop. They also cover repeated greetings, the limit on simultaneous
 * greetings, malformed replies and the log.
 */
#include <set>

#include <QRegularExpression>
#include <QTcpServer>

#include <gtest/gtest.h>

#include "common/ExternalTool.h"
#include "common/WyrdDeviceTestSupport.h"
#include "platform/Logger.h"
#include "platform/NotificationCenter.h"
#include "preview/QMWyrdlinkServiceProvider.h"

namespace {

using Provider = QMWyrdlinkServiceProvider;
using qmtest::waitUntil;
using qmtest::WyrdDevice;

// Counts the provider's notifications.
struct NotificationCounter {
    // Must stay declared before the observer: it is then initialised before the first callback can
    // come and outlives the observer on destruction.
    int count = 0;
    // The callback captures this, so a counter must not be copied or moved while it observes.
    // Counting starts at construction, which lets a test leave out earlier notifications by
    // creating the counter late.
    qm::NotificationCenter::ScopedObserver observer{qm::NotificationCenter::defaultCenter(),
                                                   Provider::QMWyrdlinkServiceProviderDidChangeServicesNotification,
                                                   nullptr, [this](const qm::Notification &) { ++count; }};
};

// A complete answer, holding exactly the four keys that the provider keeps.
const QJsonObject kInfo{{"userAssignedDeviceName", "Ada's phone"},
                        {"modelCode", "iPhone7,2"},
                        {"deviceColorCode", "#3b3b3c"},
                        {"deviceEnclosureColorCode", "silver"}};

class WyrdlinkServiceProviderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here also keeps the test body from running. The log is process-wide, and
        // several tests search it, so lines from an earlier test must not remain.
        if (!qmtest::hasTool("python3"))
            GTEST_SKIP() << "python3 is not installed";
        qm::Logger::clear();
    }
};

// The static calls have to work without a launched provider and report emptiness, with a null
// browser. This also shows that no earlier test left a provider behind.
TEST_F(WyrdlinkServiceProviderTest, BeforeLaunchThereIsNothing)
{
    EXPECT_FALSE(Provider::isLaunched());
    EXPECT_TRUE(Provider::services().empty());
    EXPECT_FALSE(Provider::infoForService(WyrdNetService("A", Provider::kServiceType, Provider::kDomain)));
    EXPECT_EQ(Provider::browser(), nullptr);
}

TEST_F(WyrdlinkServiceProviderTest, GreetsANewServiceAndKeepsItsAnswer)
{
    qmtest::LaunchedProvider launched;
    EXPECT_EQ(launched.browser().searchedType, "_halvorinwyrdlinkMA._tcp.");
    EXPECT_EQ(launched.browser().searchedDomain, "local");
    WyrdDevice device;
    // Created before the service is found, so it sees the notifications of the whole exchange.
    NotificationCounter notifications;
    launched.browser().find(device.service("Ada"));
    ASSERT_TRUE(device.waitForMessages(1));
    EXPECT_EQ(device.messages(), (std::vector<QJsonValue>{QJsonObject{{"messageType", "hello"}}}));
    // Having received the greeting is not enough to be listed; until it answers, the service is
    // represented by its verifying client alone.
    EXPECT_TRUE(Provider::services().empty());
    EXPECT_EQ(Provider::verifyingClients().size(), 1u);

    // Unknown keys are not kept.
    QJsonObject reply = kInfo;
    reply["extra"] = "ignored";
    device.send(1, reply);
    // A service moves from the verifying clients to the list in one step, which is why both can be
    // checked after this single wait.
    ASSERT_TRUE(waitUntil([] { return !Provider::services().empty(); }));
    EXPECT_EQ(Provider::services(), std::vector<WyrdNetService>{device.service("Ada")});
    EXPECT_TRUE(Provider::verifyingClients().empty());
    const auto info = Provider::infoForService(device.service("Ada"));
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, (Provider::DeviceInfo{{"userAssignedDeviceName", "Ada's phone"},
                                           {"modelCode", "iPhone7,2"},
                                           {"deviceColorCode", "#3b3b3c"},
                                           {"deviceEnclosureColorCode", "silver"}}));
    // Two for the candidate report (nothing answered yet), one for the answer.
    EXPECT_EQ(notifications.count, 2);
    // Told a moment after the empty list before it, as one line of a burst.
    EXPECT_TRUE(waitUntil([] { return qm::Logger::messages().contains("Available services: (Ada._halvorinwyrdlinkMA._tcp.local)"); }));
    // The answered connection closes.
    EXPECT_TRUE(waitUntil([&] { return device.count("closed") == 1; }));
}

TEST_F(WyrdlinkServiceProviderTest, OnlyTheAnswerOnTheLatestGreetingCounts)
{
    qmtest::LaunchedProvider launched;
    WyrdDevice first;
    WyrdDevice second;
    launched.browser().find(first.service("First"));
    ASSERT_TRUE(first.waitForMessages(1));
    // A new report restarts the greeting of candidates that have not answered, so the first device
    // now has two connections.
    launched.browser().find(second.service("Second"));
    // The first is greeted again on a new connection; its first connection is closed.
    ASSERT_TRUE(first.waitForMessages(2));
    EXPECT_EQ(first.messages(2), (std::vector<QJsonValue>{QJsonObject{{"messageType", "hello"}}}));
    // Wait for the old connection to end, so that the answer sent on it below is certain to be
    // late.
    ASSERT_TRUE(waitUntil([&] { return !first.isOpen(1); }));
    ASSERT_TRUE(second.waitForMessages(1));
    first.send(1, kInfo);   // too late: nobody listens there any more
    // Gives the late answer a chance to be handled wrongly before its absence from the list is
    // checked.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(Provider::services().empty());
    first.send(2, kInfo);
    ASSERT_TRUE(waitUntil([] { return !Provider::services().empty(); }));
    EXPECT_EQ(Provider::services(), std::vector<WyrdNetService>{first.service("First")});
    // The answer removes the first service's client alone; the second is still being greeted.
    EXPECT_EQ(Provider::verifyingClients().size(), 1u);
    EXPECT_EQ(Provider::verifyingClients().front()->netService(), second.service("Second"));
}

TEST_F(WyrdlinkServiceProviderTest, AServiceThatGoesLosesItsInformation)
{
    qmtest::LaunchedProvider launched;
    WyrdDevice device;
    launched.browser().find(device.service("Ada"));
    ASSERT_TRUE(device.waitForMessages(1));
    device.send(1, kInfo);
    ASSERT_TRUE(waitUntil([] { return !Provider::services().empty(); }));
    // Created after the answer was handled, so the one notification expected below belongs to the
    // removal.
    NotificationCounter notifications;
    launched.browser().remove(device.service("Ada"));
    // No event processing lies between the removal and this check, so the provider must update its
    // list and notify before remove() returns.
    EXPECT_TRUE(Provider::services().empty());
    EXPECT_FALSE(Provider::infoForService(device.service("Ada")));
    EXPECT_EQ(notifications.count, 1);
    // Found again, it is a new candidate: greeted again, without information until it answers.
    launched.browser().find(device.service("Ada"));
    // The count runs over all connections of the device: the hello from before the removal plus
    // the new one.
    ASSERT_TRUE(device.waitForMessages(2));
    EXPECT_FALSE(Provider::infoForService(device.service("Ada")));
}

TEST_F(WyrdlinkServiceProviderTest, AReportWithNothingGoneStillReplacesTheListAndDropsWaitingClients)
{
    qmtest::LaunchedProvider launched;
    WyrdDevice answering;
    WyrdDevice silent;
    launched.browser().find(answering.service("Answering"));
    ASSERT_TRUE(answering.waitForMessages(1));
    answering.send(1, kInfo);
    ASSERT_TRUE(waitUntil([] { return Provider::services().size() == 1; }));
    launched.browser().find(silent.service("Silent"));
    ASSERT_TRUE(silent.waitForMessages(1));
    // Starts counting once both devices are settled, so just the repeated report is measured.
    NotificationCounter notifications;
    // The browser reports its unchanged list again.
    Provider::browser()->setServices(Provider::browser()->services());
    EXPECT_EQ(notifications.count, 1);
    // An answered service survives the repeated report without a new greeting, while an unanswered
    // one starts over.
    EXPECT_EQ(Provider::services(), std::vector<WyrdNetService>{answering.service("Answering")});
    // The silent one's first connection is dropped, and it is greeted afresh.
    EXPECT_TRUE(waitUntil([&] { return !silent.isOpen(1); }));
    ASSERT_TRUE(silent.waitForMessages(2));
    EXPECT_EQ(Provider::verifyingClients().size(), 1u);
}

// Sixteen candidates that take the greeting places without answering, silent or refusing the
// connection: each gives its place up, and the seventeenth, which answers, is listed.
TEST_F(WyrdlinkServiceProviderTest, CandidatesThatDoNotAnswerGiveTheirPlaceToTheNext)
{
    // Listening briefly obtains a free local port; once the probe is closed, connecting to that
    // port is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 refusing = probe.serverPort();
    probe.close();
    // The time limit isolates the cause under test. Silent candidates can give up their place only
    // when the short limit of 300 runs out, whereas for refusing ones 600000 is far too long to
    // help, so the refusal itself must free the place.
    struct Case {
        const char *name;
        bool silent;
        int timeLimit;
    };
    const Case cases[] = {{"silent", true, 300}, {"refusing", false, 600000}};
    // The limit is a static setting that outlives the launched provider, so the previous value is
    // kept and put back at the end.
    const int limit = Provider::greetingTimeLimit();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Provider::setGreetingTimeLimit(c.timeLimit);
        qmtest::LaunchedProvider launched;
        WyrdDevice silent;
        WyrdDevice late;
        std::vector<WyrdNetService> candidates;
        // Fills every greeting place, so the late service appended afterwards can be greeted only
        // once one of them is given up.
        for (int i = 0; i < int(Provider::kMaximumVerifyingClients); ++i)
            candidates.push_back(c.silent ? silent.service(QString("Silent %1").arg(i))
                                          : WyrdNetService(QString("Gone %1").arg(i), Provider::kServiceType,
                                                           Provider::kDomain, "127.0.0.1", refusing));
        candidates.push_back(late.service("Late"));
        Provider::browser()->setServices(candidates);
        ASSERT_TRUE(late.waitForMessages(1));
        EXPECT_EQ(late.messages(), (std::vector<QJsonValue>{QJsonObject{{"messageType", "hello"}}}));
        // All silent candidates lead to the same peer, which must have received one hello from
        // each of them before the late one got its turn.
        if (c.silent) {
            EXPECT_EQ(silent.messages().size(), Provider::kMaximumVerifyingClients);
        }
        late.send(1, kInfo);
        ASSERT_TRUE(waitUntil([] { return !Provider::services().empty(); }));
        EXPECT_EQ(Provider::services(), std::vector<WyrdNetService>{late.service("Late")});
        // The queue behind the greeting places must be empty too: candidates that gave up are not
        // lined up for another try.
        EXPECT_EQ(Provider::waitingCandidateCount(), 0u);
        // The silent ones were dropped: their connections close.
        if (c.silent) {
            EXPECT_TRUE(waitUntil([&] { return silent.count("closed") == int(Provider::kMaximumVerifyingClients); }));
        }
    }
    Provider::setGreetingTimeLimit(limit);
}

// Many devices announced at once, each answering its hello: every one is listed, and the log
// names only a few of them per line, in a few lines for the whole burst that end with its
// latest list.
TEST_F(WyrdlinkServiceProviderTest, EveryAnsweringDeviceIsListedAndLoggedInShort)
{
    qmtest::LaunchedProvider launched;
    WyrdDevice device;
    // With the sixteen places named above this makes 50 devices: three full rounds and two more,
    // so places must be reused repeatedly and the last round is not full.
    const int count = 3 * int(Provider::kMaximumVerifyingClients) + 2;
    std::vector<WyrdNetService> candidates;
    for (int i = 0; i < count; ++i)
        candidates.push_back(device.service(QString("Device %1").arg(i)));
    Provider::browser()->setServices(candidates);
    // The device answers each greeting as it comes.
    std::set<int> answered;
    // The polled condition does the answering as well. A record without an event name is a
    // received message, and insert().second is true only for a connection not seen before, so each
    // connection is answered once however often the condition runs.
    EXPECT_TRUE(waitUntil([&] {
        for (const auto &record : device.records())
            if (record.event.isEmpty() && answered.insert(record.conn).second)
                device.send(record.conn, kInfo);
        return Provider::services().size() == std::size_t(count);
    }));
    EXPECT_EQ(Provider::services().size(), std::size_t(count));
    // One connection per device: an answer arriving during the burst must not cause others to be
    // greeted again.
    EXPECT_EQ(int(answered.size()), count);
    // The candidate line names three devices and counts the rest, which for 50 devices is "and 47
    // more".
    const QStringList messages = qm::Logger::messages();
    EXPECT_TRUE(messages.contains(QString("Available Candidate Services: (Device 0._halvorinwyrdlinkMA._tcp.local, "
                                          "Device 1._halvorinwyrdlinkMA._tcp.local, "
                                          "Device 2._halvorinwyrdlinkMA._tcp.local and %1 more)")
                                      .arg(count - 3)))
        << messages.join('\n').toStdString();
    for (const QString &line : messages)
        EXPECT_LE(line.count(QStringLiteral("._halvorinwyrdlinkMA._tcp.")), Provider::kLoggedNames) << line.toStdString();
    // The list is logged with a delay that merges bursts, so the line for the final state may
    // still be outstanding when the last device is listed.
    const QString latest = "Available services: " + Provider::describeServices(Provider::services());
    EXPECT_TRUE(waitUntil([&] { return qm::Logger::messages().contains(latest); })) << latest.toStdString();
    // Both kinds of line are limited for the whole burst: at most 8 of each for 50 answers, where
    // one line per answer would give 50.
    for (const char *kind : {"Available services: ", "Dict "}) {
        SCOPED_TRACE(kind);
        const QStringList lines = qm::Logger::messages().filter(QRegularExpression('^' + QRegularExpression::escape(kind)));
        EXPECT_GE(lines.size(), 1);
        EXPECT_LE(lines.size(), 8) << lines.join('\n').toStdString();
    }
}

TEST_F(WyrdlinkServiceProviderTest, RepliesOfAnotherShapeLeaveNoInformation)
{
    struct Case {
        const char *name;
        QJsonValue reply;
    };
    // Each reply is valid JSON but holds no string under any of the four known keys.
    const Case cases[] = {
        {"a string", QJsonValue("iPhone7,2")},
        {"an array", QJsonArray{"userAssignedDeviceName", "Ada"}},
        {"a dictionary of numbers", QJsonObject{{"userAssignedDeviceName", 7}, {"modelCode", 1.5}}},
        {"a dictionary of nested values", QJsonObject{{"modelCode", QJsonArray{"iPhone7,2"}},
                                                      {"deviceColorCode", QJsonObject{{"a", "b"}}}}},
        {"a dictionary of other keys", QJsonObject{{"name", "Ada"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A provider of its own for each row, so that a service listed by the previous row cannot
        // satisfy the wait below.
        qmtest::LaunchedProvider launched;
        WyrdDevice device;
        launched.browser().find(device.service("Odd"));
        ASSERT_TRUE(device.waitForMessages(1));
        device.send(1, c.reply);
        // Any reply counts as an answer, so the service is listed even though no information is
        // kept for it.
        ASSERT_TRUE(waitUntil([] { return !Provider::services().empty(); }));
        EXPECT_FALSE(Provider::infoForService(device.service("Odd")));
    }
    // Of a mixed dictionary only the string values of the four keys stay.
    const auto info = Provider::deviceInfoFromObject(qm::ArchiveValue::dictionary(
        {{"userAssignedDeviceName", 3}, {"modelCode", "iPad2,4"}, {qm::ArchiveValue(5), "x"}}));
    ASSERT_TRUE(info);
    // The number 3 is dropped for its type and the entry under key 5 for its key, which leaves
    // modelCode. If nothing were left, the result would be an empty optional, as the rows above
    // show, and not an empty dictionary.
    EXPECT_EQ(*info, (Provider::DeviceInfo{{"modelCode", "iPad2,4"}}));
}

// A reply from any host: a name of a million characters with a line break, an escape sequence
// and a direction override is kept cut short, and reaches the log as one clipped, escaped line.
TEST_F(WyrdlinkServiceProviderTest, AHostileReplyIsCutShortAndLoggedOnOneEscapedLine)
{
    qmtest::LaunchedProvider launched;
    WyrdDevice device;
    launched.browser().find(device.service("Loud"));
    ASSERT_TRUE(device.waitForMessages(1));
    // The troublesome characters stand at the front so that they survive the cut; the million
    // characters behind them exercise the length limits.
    const QString name = QStringLiteral("Ada\n\x1b[31m\u202e") + QString(1000000, QChar('x'));
    device.send(1, QJsonObject{{"userAssignedDeviceName", name}, {"modelCode", "iPhone7,2"}});
    ASSERT_TRUE(waitUntil([] { return !Provider::services().empty(); }));
    const auto info = Provider::infoForService(device.service("Loud"));
    ASSERT_TRUE(info);
    // The kept value is shortened but otherwise unchanged, control characters included; escaping
    // is applied to the log line, so other users of the value get it raw.
    EXPECT_EQ(info->value("userAssignedDeviceName"), name.left(Provider::kMaximumInfoLength));
    // Ends up holding the last matching line; if there were none, it would stay empty and the next
    // check would fail.
    QString logged;
    for (const QString &line : qm::Logger::messages())
        if (line.startsWith(QLatin1String("Dict ")))
            logged = line;
    // The backslashes are doubled in this literal because the log must contain the escapes as
    // visible text, not the characters themselves.
    EXPECT_TRUE(logged.contains(QLatin1String("Ada\\n\\u001b[31m\\u202exxx"))) << logged.left(200).toStdString();
    EXPECT_LT(logged.size(), 1000);
    // Covers the whole line: nothing below 0x20 may occur, so no line break or escape character,
    // and no direction override.
    for (const QChar c : logged)
        EXPECT_TRUE(c.unicode() >= 0x20 && c.unicode() != 0x202e) << int(c.unicode());
}

} // namespace
