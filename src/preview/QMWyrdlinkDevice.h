#pragma once

#include <memory>
#include <optional>

#include "platform/ArchiveValue.h"
#include "preview/QMWyrdlinkServiceProvider.h"
#include "preview/WyrdClient.h"

class QMWyrdlinkDevice;

// Hears of a device's connection ending, so the device list can show Connect again.
class QMWyrdlinkDeviceDelegate {
public:
    virtual ~QMWyrdlinkDeviceDelegate() = default;
    virtual void deviceDidDisconnect(QMWyrdlinkDevice *) {}
};

// One companion device of an available service: connected while it has a client, and with at
// most one object in flight; a newer one waits for the answer, only the newest kept.
// Main thread only.
class QMWyrdlinkDevice : public WyrdClientDelegate {
public:
    QMWyrdlinkDevice(const WyrdNetService &netService, QMWyrdlinkDeviceDelegate *delegate);
    static std::shared_ptr<QMWyrdlinkDevice> deviceWithNetService(const WyrdNetService &netService,
                                                                  QMWyrdlinkDeviceDelegate *delegate);
    ~QMWyrdlinkDevice() override;
    QMWyrdlinkDevice(const QMWyrdlinkDevice &) = delete;
    QMWyrdlinkDevice &operator=(const QMWyrdlinkDevice &) = delete;

    const WyrdNetService &netService() const { return m_netService; }
    QMWyrdlinkDeviceDelegate *delegate() const { return m_delegate; }
    void setDelegate(QMWyrdlinkDeviceDelegate *delegate) { m_delegate = delegate; }
    WyrdClient *client() const { return m_client.get(); }
    bool isWaitingForClientToRespond() const { return m_isWaitingForClientToRespond; }
    const std::optional<qm::ArchiveValue> &waitingObject() const { return m_waitingObject; }
    std::optional<QMWyrdlinkServiceProvider::DeviceInfo> info() const;
    bool isConnected() const { return m_client != nullptr; }

    // A new connection (an earlier one closes). The device starts idle: an answer to what
    // went over the old connection can no longer come.
    void connect();
    // Closes the connection and forgets anything in flight or held back.
    void disconnect();
    // Sends now, or holds the object back while an answer is awaited.
    void sendObject(const qm::ArchiveValue &object);
    void forceSendObject(const qm::ArchiveValue &object);

    void clientDidReceiveObject(WyrdClient *client, const qm::ArchiveValue &object) override;
    // The connection ended: the device is disconnected and idle.
    void clientDidClose(WyrdClient *client) override;

private:
    void resetSending();
    void dropClient();

    WyrdNetService m_netService;
    QMWyrdlinkDeviceDelegate *m_delegate = nullptr;
    std::unique_ptr<WyrdClient> m_client;
    bool m_isWaitingForClientToRespond = false;
    std::optional<qm::ArchiveValue> m_waitingObject;
};
