/*
 * Passes objects to a companion device and paces them by its answers. A send raises a flag, and
 * "update done" lowers it and releases the object held meanwhile. Connecting, disconnecting and a
 * close from the other end all drop the client and clear this state.
 */
#include "preview/QMWyrdlinkDevice.h"

#include "platform/Logger.h"

QMWyrdlinkDevice::QMWyrdlinkDevice(const WyrdNetService &netService, QMWyrdlinkDeviceDelegate *delegate)
    : m_netService(netService), m_delegate(delegate)
{
}

std::shared_ptr<QMWyrdlinkDevice> QMWyrdlinkDevice::deviceWithNetService(const WyrdNetService &netService,
                                                                         QMWyrdlinkDeviceDelegate *delegate)
{
    return std::make_shared<QMWyrdlinkDevice>(netService, delegate);
}

QMWyrdlinkDevice::~QMWyrdlinkDevice()
{
    dropClient();
}

std::optional<QMWyrdlinkServiceProvider::DeviceInfo> QMWyrdlinkDevice::info() const
{
    return QMWyrdlinkServiceProvider::infoForService(m_netService);
}

void QMWyrdlinkDevice::connect()
{
    dropClient();
    resetSending();
    m_client = WyrdClient::clientWithService(m_netService, this);
}

void QMWyrdlinkDevice::disconnect()
{
    dropClient();
    resetSending();
}

void QMWyrdlinkDevice::sendObject(const qm::ArchiveValue &object)
{
    if (m_isWaitingForClientToRespond) {
        m_waitingObject = object;
        return;
    }
    forceSendObject(object);
}

// Does not look at the flag, so it sends even while an answer is due, and leaves a held object in
// place.
void QMWyrdlinkDevice::forceSendObject(const qm::ArchiveValue &object)
{
    m_isWaitingForClientToRespond = true;
    if (m_client)
        m_client->sendObject(object);
}

void QMWyrdlinkDevice::clientDidReceiveObject(WyrdClient *, const qm::ArchiveValue &object)
{
    if (object.isNil())
        return;
    if (object == qm::ArchiveValue("update done")) {
        m_isWaitingForClientToRespond = false;
        if (m_waitingObject) {
            // The slot is emptied first, and the flag is already down, so sendObject() sends at
            // once and raises it again. If B and C came while A was in flight, only C goes out.
            const qm::ArchiveValue next = std::move(*m_waitingObject);
            m_waitingObject.reset();
            sendObject(next);
        }
    } else if (object == qm::ArchiveValue("unknown stylebook")) {
        qm::Logger::log(QStringLiteral("There is no Stylebook with this name on the device."));
    }
}

void QMWyrdlinkDevice::clientDidClose(WyrdClient *)
{
    // The state is cleared before the delegate hears of it, so a connect() made from the callback
    // is not undone here.
    dropClient();
    resetSending();
    if (m_delegate)
        m_delegate->deviceDidDisconnect(this);
}

void QMWyrdlinkDevice::resetSending()
{
    m_isWaitingForClientToRespond = false;
    m_waitingObject.reset();
}

void QMWyrdlinkDevice::dropClient()
{
    WyrdClient::dropLater(std::move(m_client));
}
