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
    // Services greeted at once; later candidates wait for the next change of the list.
    static constexpr std::size_t kMaximumVerifyingClients = 16;

    static WyrdBrowser *browser();
    static void browserDidChangeAvailableServices(WyrdBrowser *browser, const std::vector<WyrdNetService> &services);
    static void clientDidReceiveObject(WyrdClient *client, const qm::ArchiveValue &object);

    // "(a, b)" of the services' full names, for the log lines.
    static QString describeServices(const std::vector<WyrdNetService> &services);
};
