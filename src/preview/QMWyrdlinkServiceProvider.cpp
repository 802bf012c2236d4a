#include "preview/QMWyrdlinkServiceProvider.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <unordered_map>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

#include "platform/LogText.h"
#include "platform/Logger.h"
#include "platform/NotificationCenter.h"
#include "preview/WyrdNetService.h"

const QString QMWyrdlinkServiceProvider::QMWyrdlinkServiceProviderDidChangeServicesNotification =
    QStringLiteral("QMWyrdlinkServiceProviderDidChangeServicesNotification");
const QString QMWyrdlinkServiceProvider::kServiceType = WyrdNetService::WyrdlinkServiceType;
const QString QMWyrdlinkServiceProvider::kDomain = QStringLiteral("local");
const QString QMWyrdlinkServiceProvider::kUserAssignedDeviceName = QStringLiteral("userAssignedDeviceName");
const QString QMWyrdlinkServiceProvider::kModelCode = QStringLiteral("modelCode");
const QString QMWyrdlinkServiceProvider::kDeviceColorCode = QStringLiteral("deviceColorCode");
const QString QMWyrdlinkServiceProvider::kDeviceEnclosureColorCode = QStringLiteral("deviceEnclosureColorCode");

namespace {

// The provider's delegate roles, forwarded to its static functions.
struct ProviderDelegate : WyrdBrowserDelegate, WyrdClientDelegate {
    void browserDidChangeAvailableServices(WyrdBrowser *browser, const std::vector<WyrdNetService> &services) override
    {
        QMWyrdlinkServiceProvider::browserDidChangeAvailableServices(browser, services);
    }
    void clientDidReceiveObject(WyrdClient *client, const qm::ArchiveValue &object) override
    {
        QMWyrdlinkServiceProvider::clientDidReceiveObject(client, object);
    }
    void clientDidClose(WyrdClient *client) override { QMWyrdlinkServiceProvider::clientDidClose(client); }
};

// A kind of log line written at most once an interval, the latest text standing for those in
// between. The interval doubles, from a second up to a minute, while lines keep coming, and is a
// second again after a calm: a burst of a thousand announcements gives a few lines, however
// long it lasts.
class CoalescedLog {
public:
    // With a folding format, a line standing for several carries their number (%1).
    explicit CoalescedLog(QString folding = {})
        : m_folding(std::move(folding))
    {
    }

    void log(const QString &line)
    {
        m_latest = line;
        ++m_folded;
        if (m_timer && m_timer->isActive())
            return;
        if (m_written.isValid() && m_written.elapsed() < m_interval) {
            if (!m_timer) {
                m_timer = std::make_unique<QTimer>();
                m_timer->setSingleShot(true);
                QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { write(); });
            }
            m_timer->start(int(m_interval - m_written.elapsed()));
            return;
        }
        write();
    }

    // Writes what waits; the next line goes out at once.
    void flush()
    {
        if (m_folded)
            write();
        m_written.invalidate();
        m_interval = kFirstInterval;
    }

private:
    static constexpr qint64 kFirstInterval = 1000;
    static constexpr qint64 kLongestInterval = 60000;

    void write()
    {
        if (m_timer)
            m_timer->stop();
        const bool calm = !m_written.isValid() || m_written.elapsed() >= 2 * m_interval;
        m_interval = calm ? kFirstInterval : std::min(2 * m_interval, kLongestInterval);
        qm::Logger::log(m_folded > 1 && !m_folding.isEmpty() ? m_latest + m_folding.arg(m_folded) : m_latest);
        m_folded = 0;
        m_written.start();
    }

    QString m_folding;
    QString m_latest;
    int m_folded = 0;
    qint64 m_interval = kFirstInterval;
    QElapsedTimer m_written;
    std::unique_ptr<QTimer> m_timer;
};

struct ProviderState {
    bool launched = false;
    std::vector<WyrdNetService> services;
    std::vector<std::unique_ptr<WyrdClient>> verifyingClients;
    // Candidates not greeted yet in this round, in the browser's order.
    std::deque<WyrdNetService> waiting;
    // The greeting of each verifying client, so that a time-out meets only its own greeting.
    std::unordered_map<const WyrdClient *, quint64> greetings;
    quint64 nextGreeting = 0;
    // Owns the greetings' timers: gone with it, they never fire.
    std::unique_ptr<QObject> timers;
    std::unique_ptr<WyrdBrowser> browser;
    QMap<QString, QMWyrdlinkServiceProvider::DeviceInfo> info;
    QMWyrdlinkServiceProvider::ServiceBrowserFactory factory;
    ProviderDelegate delegate;
    // Greets the waiting candidates once the browser's reports pause.
    std::unique_ptr<QTimer> greetingTimer;
    QElapsedTimer greetingDeferred;
    CoalescedLog candidatesLog;
    CoalescedLog servicesLog;
    CoalescedLog repliesLog{QStringLiteral(" (the latest of %1 replies)")};
};

ProviderState &providerState()
{
    static ProviderState *state = new ProviderState();
    return *state;
}

std::atomic<int> &greetingTimeLimitStorage()
{
    static std::atomic<int> limit{5000};
    return limit;
}

QSet<QString> keysOf(const std::vector<WyrdNetService> &services)
{
    QSet<QString> keys;
    keys.reserve(services.size());
    for (const WyrdNetService &service : services)
        keys.insert(QMWyrdlinkServiceProvider::keyForNetService(service));
    return keys;
}

// "{key = value; …}" of a reply's top level; values other than strings by their kind.
QString describeObject(const qm::ArchiveValue &dictionary)
{
    QStringList entries;
    constexpr qsizetype kShownEntries = 32;
    for (const auto &[key, value] : dictionary.toDictionary()) {
        if (entries.size() == kShownEntries) {
            entries << QString(QChar(0x2026));
            break;
        }
        // A peer's strings reach the log clipped and escaped.
        const auto text = [](const qm::ArchiveValue &v) {
            return v.kind() == qm::ArchiveValue::Kind::String ? qm::printableForLog(v.toString())
                                                               : qm::ArchiveValue::kindName(v.kind());
        };
        entries << text(key) + QStringLiteral(" = ") + text(value);
    }
    return QLatin1Char('{') + entries.join(QStringLiteral("; ")) + QLatin1Char('}');
}

// Every client of the list goes, each closing its connection.
void dropClients(std::vector<std::unique_ptr<WyrdClient>> clients)
{
    providerState().greetings.clear();
    for (auto &client : clients)
        WyrdClient::dropLater(std::move(client));
}

// Takes a client out of the verifying ones; null when it is not one of them.
std::unique_ptr<WyrdClient> takeVerifyingClient(const WyrdClient *client)
{
    ProviderState &state = providerState();
    const auto found = std::find_if(state.verifyingClients.begin(), state.verifyingClients.end(),
                                    [client](const auto &c) { return c.get() == client; });
    if (found == state.verifyingClients.end())
        return nullptr;
    std::unique_ptr<WyrdClient> taken = std::move(*found);
    state.verifyingClients.erase(found);
    state.greetings.erase(client);
    return taken;
}

void greetWaitingCandidates();

// A greeted candidate that has not answered in time gives its place to the next.
void greetingTimedOut(const WyrdClient *client, quint64 greeting)
{
    ProviderState &state = providerState();
    const auto found = state.greetings.find(client);
    if (found == state.greetings.end() || found->second != greeting)
        return;
    WyrdClient::dropLater(takeVerifyingClient(client));
    greetWaitingCandidates();
}

// Greets waiting candidates while places are free. Any host may announce services: the
// connections waiting for an answer are bounded.
void greetWaitingCandidates()
{
    ProviderState &state = providerState();
    while (state.verifyingClients.size() < QMWyrdlinkServiceProvider::kMaximumVerifyingClients
           && !state.waiting.empty()) {
        const WyrdNetService service = state.waiting.front();
        state.waiting.pop_front();
        auto client = WyrdClient::clientWithService(service, &state.delegate);
        // Without a connection it can never answer: it takes no place.
        if (!client->connection())
            continue;
        client->sendObject(qm::ArchiveValue::dictionary({{"messageType", "hello"}}));
        const quint64 greeting = ++state.nextGreeting;
        state.greetings[client.get()] = greeting;
        if (!state.timers)
            state.timers = std::make_unique<QObject>();
        QTimer::singleShot(QMWyrdlinkServiceProvider::greetingTimeLimit(), state.timers.get(),
                           [client = client.get(), greeting] { greetingTimedOut(client, greeting); });
        state.verifyingClients.push_back(std::move(client));
    }
}

// A burst of announcements comes as one report per record, and each report drops the greetings
// of the one before: the candidates are greeted once the reports pause (for 100 ms, or after a
// second of them at the latest), not on fresh connections for every record.
void greetWhenReportsPause()
{
    ProviderState &state = providerState();
    if (!QCoreApplication::instance()) {
        greetWaitingCandidates();
        return;
    }
    if (!state.greetingTimer) {
        state.greetingTimer = std::make_unique<QTimer>();
        state.greetingTimer->setSingleShot(true);
        QObject::connect(state.greetingTimer.get(), &QTimer::timeout, state.greetingTimer.get(), greetWaitingCandidates);
    }
    if (!state.greetingTimer->isActive())
        state.greetingDeferred.start();
    else if (state.greetingDeferred.elapsed() >= 1000)
        return;
    state.greetingTimer->start(100);
}

} // namespace

int QMWyrdlinkServiceProvider::greetingTimeLimit()
{
    return greetingTimeLimitStorage().load();
}

void QMWyrdlinkServiceProvider::setGreetingTimeLimit(int milliseconds)
{
    greetingTimeLimitStorage() = milliseconds;
}

std::size_t QMWyrdlinkServiceProvider::waitingCandidateCount()
{
    return providerState().waiting.size();
}

void QMWyrdlinkServiceProvider::setServiceBrowserFactory(ServiceBrowserFactory factory)
{
    providerState().factory = std::move(factory);
}

void QMWyrdlinkServiceProvider::launch()
{
    ProviderState &state = providerState();
    if (state.launched)
        return;
    state.launched = true;
    state.services.clear();
    state.info.clear();
    state.browser = WyrdBrowser::browserWithDomain(kDomain, kServiceType, &state.delegate,
                                                   state.factory ? state.factory() : nullptr);
}

bool QMWyrdlinkServiceProvider::isLaunched()
{
    return providerState().launched;
}

void QMWyrdlinkServiceProvider::shutDown()
{
    ProviderState &state = providerState();
    state.launched = false;
    state.browser.reset();
    dropClients(std::move(state.verifyingClients));
    state.verifyingClients.clear();
    state.waiting.clear();
    state.greetingTimer.reset();
    state.timers.reset();
    state.services.clear();
    state.info.clear();
    for (CoalescedLog *log : {&state.candidatesLog, &state.servicesLog, &state.repliesLog})
        log->flush();
}

const std::vector<WyrdNetService> &QMWyrdlinkServiceProvider::services()
{
    return providerState().services;
}

void QMWyrdlinkServiceProvider::setServices(std::vector<WyrdNetService> services)
{
    providerState().services = std::move(services);
    providerState().servicesLog.log(QStringLiteral("Available services: %1").arg(describeServices(providerState().services)));
    qm::NotificationCenter::defaultCenter().post(QMWyrdlinkServiceProviderDidChangeServicesNotification);
}

const std::vector<std::unique_ptr<WyrdClient>> &QMWyrdlinkServiceProvider::verifyingClients()
{
    return providerState().verifyingClients;
}

std::optional<QMWyrdlinkServiceProvider::DeviceInfo> QMWyrdlinkServiceProvider::infoForService(
    const WyrdNetService &service)
{
    const auto &info = providerState().info;
    const auto found = info.constFind(keyForNetService(service));
    if (found == info.constEnd())
        return std::nullopt;
    return *found;
}

QString QMWyrdlinkServiceProvider::keyForNetService(const WyrdNetService &service)
{
    return service.description();
}

std::optional<QMWyrdlinkServiceProvider::DeviceInfo> QMWyrdlinkServiceProvider::deviceInfoFromObject(
    const qm::ArchiveValue &object)
{
    // Any host on the network can answer the hello: keep only what the device list reads.
    if (object.kind() != qm::ArchiveValue::Kind::Dictionary)
        return std::nullopt;
    static const QString keys[] = {kUserAssignedDeviceName, kModelCode, kDeviceColorCode, kDeviceEnclosureColorCode};
    DeviceInfo info;
    for (const auto &[key, value] : object.toDictionary()) {
        if (key.kind() != qm::ArchiveValue::Kind::String || value.kind() != qm::ArchiveValue::Kind::String)
            continue;
        const QString name = key.toString();
        if (std::find(std::begin(keys), std::end(keys), name) != std::end(keys))
            info.insert(name, value.toString().left(kMaximumInfoLength));
    }
    if (info.isEmpty())
        return std::nullopt;
    return info;
}

WyrdBrowser *QMWyrdlinkServiceProvider::browser()
{
    return providerState().browser.get();
}

void QMWyrdlinkServiceProvider::browserDidChangeAvailableServices(WyrdBrowser *,
                                                                  const std::vector<WyrdNetService> &candidates)
{
    ProviderState &state = providerState();
    state.candidatesLog.log(QStringLiteral("Available Candidate Services: %1").arg(describeServices(candidates)));
    // Sets of keys: a burst of announcements reports the list once per service.
    const QSet<QString> listed = keysOf(candidates);
    const QSet<QString> answered = keysOf(state.services);
    std::vector<WyrdNetService> kept;
    std::vector<WyrdNetService> gone;
    for (const WyrdNetService &service : state.services)
        (listed.contains(keyForNetService(service)) ? kept : gone).push_back(service);
    setServices(std::move(kept));
    for (const WyrdNetService &service : gone)
        state.info.remove(keyForNetService(service));
    // A candidate still waiting is greeted again on a fresh connection below.
    dropClients(std::move(state.verifyingClients));
    state.verifyingClients.clear();
    state.waiting.clear();
    for (const WyrdNetService &candidate : candidates)
        if (!answered.contains(keyForNetService(candidate)))
            state.waiting.push_back(candidate);
    greetWhenReportsPause();
}

void QMWyrdlinkServiceProvider::clientDidReceiveObject(WyrdClient *client, const qm::ArchiveValue &object)
{
    if (object.isNil())
        return;
    ProviderState &state = providerState();
    if (object.kind() == qm::ArchiveValue::Kind::Dictionary)
        state.repliesLog.log(QStringLiteral("Dict %1").arg(describeObject(object)));
    std::unique_ptr<WyrdClient> answered = takeVerifyingClient(client);
    if (!answered) {
        qm::Logger::log(QStringLiteral("Received an info object, but not from verifying client!"));
        return;
    }
    const WyrdNetService service = answered->netService();
    WyrdClient::dropLater(std::move(answered));
    const std::optional<DeviceInfo> info = deviceInfoFromObject(object);
    if (info)
        state.info.insert(keyForNetService(service), *info);
    else
        state.info.remove(keyForNetService(service));
    std::vector<WyrdNetService> services = state.services;
    services.push_back(service);
    setServices(std::move(services));
    greetWaitingCandidates();
}

void QMWyrdlinkServiceProvider::clientDidClose(WyrdClient *client)
{
    // Refused, unresolved or ended by the peer: it will not answer on this connection.
    if (std::unique_ptr<WyrdClient> closed = takeVerifyingClient(client)) {
        WyrdClient::dropLater(std::move(closed));
        greetWaitingCandidates();
    }
}

QString QMWyrdlinkServiceProvider::describeServices(const std::vector<WyrdNetService> &services)
{
    QStringList names;
    for (const WyrdNetService &service : services) {
        if (names.size() == kLoggedNames)
            break;
        names << qm::printableForLog(service.description());
    }
    QString text = names.join(QStringLiteral(", "));
    if (services.size() > std::size_t(kLoggedNames))
        text += QStringLiteral(" and %1 more").arg(services.size() - std::size_t(kLoggedNames));
    return QLatin1Char('(') + text + QLatin1Char(')');
}
