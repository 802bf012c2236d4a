/*
 * Ties one service to one delegate over a connection of its own. Received objects, invalid objects
 * and the close come back as notifications from the connection and become delegate calls, while
 * outgoing objects go straight to the connection. The observers capture a plain pointer to the
 * client, so they are removed before the connection goes.
 */
#include "preview/WyrdClient.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/Logger.h"
#include "preview/WyrdConnection.h"
#include "preview/WyrdReceivedObject.h"

WyrdClient::WyrdClient(const WyrdNetService &service, WyrdClientDelegate *delegate)
    : m_delegate(delegate), m_netService(service)
{
    WyrdNetService::Stream input;
    WyrdNetService::Stream output;
    // On failure the client still exists but has no connection, and the delegate is not told;
    // callers can test connection() for null.
    if (!m_netService.getInputStream(&input, &output)) {
        qm::Logger::log(QStringLiteral("Failed to get input stream and output stream for net service: %1")
                            .arg(m_netService.description()));
        return;
    }
    m_connection = std::make_unique<WyrdConnection>(output);
    auto &center = qm::NotificationCenter::defaultCenter();
    const WyrdConnection *sender = m_connection.get();
    // Every connection posts under the same names to the shared center, so the sender filter keeps
    // other clients' deliveries out.
    m_observers.emplace_back(center, WyrdConnection::WyrdConnectionDidReceiveObjectNotification, sender,
                             [this](const qm::Notification &notification) {
                                 const auto received = notification.userInfo.at(WyrdConnection::ReceivedObjectKey)
                                                           .toObject<WyrdReceivedObject>();
                                 if (m_delegate && received)
                                     m_delegate->clientDidReceiveObject(this, received->value());
                             });
    m_observers.emplace_back(center, WyrdConnection::WyrdConnectionDidReceiveInvalidObjectNotification, sender,
                             [this](const qm::Notification &) {
                                 if (m_delegate)
                                     m_delegate->clientDidReceiveInvalidObject(this);
                             });
    m_observers.emplace_back(center, WyrdConnection::WyrdConnectionDidCloseNotification, sender,
                             [this](const qm::Notification &) {
                                 if (m_delegate)
                                     m_delegate->clientDidClose(this);
                             });
    // Opened last, so that no delivery can precede the observers.
    m_connection->open();
}

std::unique_ptr<WyrdClient> WyrdClient::clientWithService(const WyrdNetService &service,
                                                          WyrdClientDelegate *delegate)
{
    return std::make_unique<WyrdClient>(service, delegate);
}

WyrdClient::~WyrdClient()
{
    m_observers.clear();
    m_connection.reset();
}

void WyrdClient::sendObject(const qm::ArchiveValue &object)
{
    if (m_connection)
        m_connection->sendObject(object);
}

void WyrdClient::dropLater(std::unique_ptr<WyrdClient> client)
{
    if (!client)
        return;
    client->m_delegate = nullptr;
    client->m_observers.clear();
    // This waits for a started stream thread to end. The later close from the connection's
    // destructor then returns at once.
    if (client->m_connection)
        client->m_connection->close();
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;   // nothing can be delivering: the unique pointer deletes it here
    // The empty lambda only holds the client, which is deleted when the timer lets go of it, after
    // the delivery still on the stack has returned. A captured unique pointer would make the
    // lambda impossible to copy.
    QTimer::singleShot(0, application, [dropped = std::shared_ptr<WyrdClient>(std::move(client))] {});
}
