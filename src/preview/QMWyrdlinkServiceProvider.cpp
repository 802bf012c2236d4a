#include "preview/QMWyrdlinkServiceProvider.h"

#include <algorithm>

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
};

struct ProviderState {
    bool launched = false;
    std::vector<WyrdNetService> services;
    std::vector<std::unique_ptr<WyrdClient>> verifyingClients;
    std::unique_ptr<WyrdBrowser> browser;
    QMap<QString, QMWyrdlinkServiceProvider::DeviceInfo> info;
    QMWyrdlinkServiceProvider::ServiceBrowserFactory factory;
    ProviderDelegate delegate;
};

ProviderState &providerState()
{
    static ProviderState *state = new ProviderState();
    return *state;
}

bool listsService(const std::vector<WyrdNetService> &list, const WyrdNetService &service)
{
    return std::find(list.begin(), list.end(), service) != list.end();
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
    for (auto &client : clients)
        WyrdClient::dropLater(std::move(client));
}

} // namespace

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
    state.services.clear();
    state.info.clear();
}

const std::vector<WyrdNetService> &QMWyrdlinkServiceProvider::services()
{
    return providerState().services;
}

void QMWyrdlinkServiceProvider::setServices(std::vector<WyrdNetService> services)
{
    providerState().services = std::move(services);
    qm::Logger::log(QStringLiteral("Available services: %1").arg(describeServices(providerState().services)));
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
    qm::Logger::log(QStringLiteral("Available Candidate Services: %1").arg(describeServices(candidates)));
    std::vector<WyrdNetService> kept;
    std::vector<WyrdNetService> gone;
    for (const WyrdNetService &service : state.services)
        (listsService(candidates, service) ? kept : gone).push_back(service);
    std::vector<WyrdNetService> fresh;
    for (const WyrdNetService &candidate : candidates)
        if (!listsService(state.services, candidate))
            fresh.push_back(candidate);
    setServices(std::move(kept));
    for (const WyrdNetService &service : gone)
        state.info.remove(keyForNetService(service));
    // A candidate still waiting is greeted again on a fresh connection below.
    dropClients(std::move(state.verifyingClients));
    state.verifyingClients.clear();
    for (const WyrdNetService &service : fresh) {
        // Any host may announce services: the connections waiting for an answer are bounded.
        if (state.verifyingClients.size() >= kMaximumVerifyingClients)
            break;
        state.verifyingClients.push_back(WyrdClient::clientWithService(service, &state.delegate));
        state.verifyingClients.back()->sendObject(qm::ArchiveValue::dictionary({{"messageType", "hello"}}));
    }
}

void QMWyrdlinkServiceProvider::clientDidReceiveObject(WyrdClient *client, const qm::ArchiveValue &object)
{
    if (object.isNil())
        return;
    if (object.kind() == qm::ArchiveValue::Kind::Dictionary)
        qm::Logger::log(QStringLiteral("Dict %1").arg(describeObject(object)));
    ProviderState &state = providerState();
    const auto found = std::find_if(state.verifyingClients.begin(), state.verifyingClients.end(),
                                    [client](const auto &c) { return c.get() == client; });
    if (found == state.verifyingClients.end()) {
        qm::Logger::log(QStringLiteral("Received an info object, but not from verifying client!"));
        return;
    }
    std::unique_ptr<WyrdClient> answered = std::move(*found);
    state.verifyingClients.erase(found);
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
}

QString QMWyrdlinkServiceProvider::describeServices(const std::vector<WyrdNetService> &services)
{
    QStringList names;
    for (const WyrdNetService &service : services)
        names << qm::printableForLog(service.description());
    return QLatin1Char('(') + names.join(QStringLiteral(", ")) + QLatin1Char(')');
}
