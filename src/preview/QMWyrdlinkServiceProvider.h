#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QMap>
#include <QString>

#include "preview/WyrdBrowser.h"
#include "preview/WyrdClient.h"

// Finds the companion device apps on the local network, greets each new one with "hello" on a
// connection of its own and keeps the device information it answers with. A service that has
// answered is available. One process-wide object of static state; main thread only.
class QMWyrdlinkServiceProvider {
public:
    QMWyrdlinkServiceProvider() = delete;

    static const QString QMWyrdlinkServiceProviderDidChangeServicesNotification;
    static const QString kServiceType;   // "_halvorinwyrdlinkMA._tcp."
    static const QString kDomain;        // "local"

    // The device information a row shows: only string values of these keys are kept.
    using DeviceInfo = QMap<QString, QString>;
    static const QString kUserAssignedDeviceName;
    static const QString kModelCode;
    static const QString kDeviceColorCode;
    static const QString kDeviceEnclosureColorCode;

    // What searches the network; launch asks it for one. Without one the browser finds nothing.
    using ServiceBrowserFactory = std::function<std::unique_ptr<WyrdServiceBrowser>()>;
    static void setServiceBrowserFactory(ServiceBrowserFactory factory);

    // Starts discovery once; later calls do nothing.
    static void launch();
    static bool isLaunched();
    // Drops the browser, the clients and every service and information (tests, and the end of the process).
    static void shutDown();

    static const std::vector<WyrdNetService> &services();
    static void setServices(std::vector<WyrdNetService> services);
    // The clients greeted and not yet answered.
    static const std::vector<std::unique_ptr<WyrdClient>> &verifyingClients();
    // The device information of the service, or none.
    static std::optional<DeviceInfo> infoForService(const WyrdNetService &service);
    // The key of the information map: records are values here, equal exactly when the browser
    // holds them as one service, so the record's full name identifies it.
    static QString keyForNetService(const WyrdNetService &service);
    // The four keys' string values of a reply, each cut after kMaximumInfoLength characters;
    // none when the reply is no dictionary or holds none.
    static std::optional<DeviceInfo> deviceInfoFromObject(const qm::ArchiveValue &object);
    static constexpr qsizetype kMaximumInfoLength = 256;
    // Services greeted at once; later candidates wait until one of these answers, fails or
    // stays silent past the greeting time limit.
    static constexpr std::size_t kMaximumVerifyingClients = 16;
    // How long a greeted candidate may take to answer (5 s unless changed); one that does not
    // is greeted again at the next change of the browser's list.
    static int greetingTimeLimit();
    static void setGreetingTimeLimit(int milliseconds);
    // Candidates of the latest report waiting for a free greeting.
    static std::size_t waitingCandidateCount();
    // Names shown in a log line of services; the rest are counted.
    static constexpr int kLoggedNames = 3;

    static WyrdBrowser *browser();
    static void browserDidChangeAvailableServices(WyrdBrowser *browser, const std::vector<WyrdNetService> &services);
    static void clientDidReceiveObject(WyrdClient *client, const qm::ArchiveValue &object);
    // A greeting connection that ended before its answer frees its place.
    static void clientDidClose(WyrdClient *client);

    // "(a, b)" of the services' full names for the log lines; past kLoggedNames names, the
    // first ones and the count of the rest: "(a, b, c and 997 more)".
    static QString describeServices(const std::vector<WyrdNetService> &services);
};
