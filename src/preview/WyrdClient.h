#pragma once

#include <memory>
#include <vector>

#include "platform/ArchiveValue.h"
#include "platform/NotificationCenter.h"
#include "preview/WyrdNetService.h"

class WyrdClient;
class WyrdConnection;

class WyrdClientDelegate {
public:
    virtual ~WyrdClientDelegate() = default;
    virtual void clientDidReceiveObject(WyrdClient *client, const qm::ArchiveValue &object) = 0;
    virtual void clientDidReceiveInvalidObject(WyrdClient *client) {}
    // The connection ended: by an error, by the peer or by a broken frame.
    virtual void clientDidClose(WyrdClient *client) {}
};

// One connection to one found service, delivering each decoded object to its delegate.
// A client keeps its connection for life; to reconnect, make a new client. Main thread only.
class WyrdClient {
public:
    WyrdClient(const WyrdNetService &service, WyrdClientDelegate *delegate);
    static std::unique_ptr<WyrdClient> clientWithService(const WyrdNetService &service,
                                                         WyrdClientDelegate *delegate);
    // Stops observing, then closes the connection: nothing reaches the delegate afterwards.
    ~WyrdClient();
    WyrdClient(const WyrdClient &) = delete;
    WyrdClient &operator=(const WyrdClient &) = delete;

    WyrdClientDelegate *delegate() const { return m_delegate; }
    void setDelegate(WyrdClientDelegate *delegate) { m_delegate = delegate; }
    const WyrdNetService &netService() const { return m_netService; }
    // Null when no stream pair could be made.
    WyrdConnection *connection() const { return m_connection.get(); }

    // A client without a connection does nothing.
    void sendObject(const qm::ArchiveValue &object);

    // Drops a client from inside one of its own deliveries: it goes quiet and its connection
    // closes at once, and it is deleted once the event loop runs again.
    static void dropLater(std::unique_ptr<WyrdClient> client);

private:
    WyrdClientDelegate *m_delegate = nullptr;
    WyrdNetService m_netService;
    std::vector<qm::NotificationCenter::ScopedObserver> m_observers;
    std::unique_ptr<WyrdConnection> m_connection;
};
