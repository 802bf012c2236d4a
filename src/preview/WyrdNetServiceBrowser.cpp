/*
 * Turns DNS-SD browse replies into found and removed calls on a delegate. Starting a search opens
 * a browse reference and watches its socket; when data arrives, readable() lets the library parse
 * it, which runs replied() synchronously. That callback counts announcements and queues events,
 * and readable() passes them on after the library has returned. A failure stops the watch for
 * good, since a non-empty stored type blocks another search.
 */
#include "preview/WyrdNetServiceBrowser.h"

#include <map>
#include <tuple>
#include <vector>

#include <QSocketNotifier>

#include <dns_sd.h>

#include "platform/Logger.h"

struct WyrdNetServiceBrowser::Private {
    DNSServiceRef browse = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    WyrdServiceBrowserDelegate *delegate = nullptr;
    QString type;
    // A record is announced once per interface and protocol: it is found with the first
    // announcement and removed with the last.
    std::map<std::tuple<QString, QString, QString>, int> announcements;
    struct Event {
        bool found;
        WyrdNetService service;
        bool moreComing;
    };
    // Gathered while the library reads its socket, told once it has returned: a delegate may
    // destroy the browser.
    std::vector<Event> events;
    DNSServiceErrorType error = kDNSServiceErr_NoError;
    // Shared with readable(), whose copy outlives this object and tells it that a delegate
    // destroyed the browser.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    ~Private()
    {
        *alive = false;
        stop();
    }

    void stop()
    {
        // The notifier goes first, because deallocating the reference closes the socket it
        // watches.
        notifier.reset();
        if (browse)
            DNSServiceRefDeallocate(browse);
        browse = nullptr;
    }

    void failed(DNSServiceErrorType code)
    {
        stop();
        qm::Logger::log(QStringLiteral("Failed to browse for net services of type %1: DNS-SD error %2").arg(type).arg(code));
    }

    static void DNSSD_API replied(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType errorCode,
                                  const char *name, const char *type, const char *domain, void *context)
    {
        auto *self = static_cast<Private *>(context);
        if (errorCode != kDNSServiceErr_NoError) {
            self->error = errorCode;
            return;
        }
        const WyrdNetService service(QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(domain));
        const bool moreComing = flags & kDNSServiceFlagsMoreComing;
        // Seen on two interfaces, a record counts 1, 2 on arrival and 1, 0 on departure; events
        // are queued at the first 1 and at 0. A removal at count 0 queues nothing.
        int &count = self->announcements[{service.name(), service.type(), service.domain()}];
        if (flags & kDNSServiceFlagsAdd) {
            if (++count == 1)
                self->events.push_back({true, service, moreComing});
        } else if (count > 0 && --count == 0) {
            // Erasing ends the life of count, which is not read again.
            self->announcements.erase({service.name(), service.type(), service.domain()});
            self->events.push_back({false, service, moreComing});
        }
    }

    void readable()
    {
        const DNSServiceErrorType result = DNSServiceProcessResult(browse);
        if (result != kDNSServiceErr_NoError || error != kDNSServiceErr_NoError)
            failed(result != kDNSServiceErr_NoError ? result : error);
        // Moved to the stack so that the list survives if a delegate destroys this object. Events
        // queued before an error are still told.
        const std::vector<Event> told = std::exchange(events, {});
        const std::shared_ptr<bool> guard = alive;
        for (const Event &event : told) {
            // The guard is tested first: delegate is a member and is gone once the flag is false.
            if (!*guard || !delegate)
                return;
            if (event.found)
                delegate->netServiceBrowserDidFindService(event.service, event.moreComing);
            else
                delegate->netServiceBrowserDidRemoveService(event.service, event.moreComing);
        }
    }
};

WyrdNetServiceBrowser::WyrdNetServiceBrowser()
    : d(new Private)
{
}

WyrdNetServiceBrowser::~WyrdNetServiceBrowser() = default;

void WyrdNetServiceBrowser::searchForServicesOfType(const QString &type, const QString &domain,
                                                    WyrdServiceBrowserDelegate *delegate)
{
    if (d->browse || !d->type.isEmpty())
        return;
    d->delegate = delegate;
    d->type = type;
    const DNSServiceErrorType error = DNSServiceBrowse(&d->browse, 0, kDNSServiceInterfaceIndexAny,
                                                       type.toUtf8().constData(), domain.toUtf8().constData(),
                                                       Private::replied, d.get());
    if (error != kDNSServiceErr_NoError) {
        // Leaves stop() nothing to deallocate, as no reference was created.
        d->browse = nullptr;
        d->failed(error);
        return;
    }
    d->notifier = std::make_unique<QSocketNotifier>(DNSServiceRefSockFD(d->browse), QSocketNotifier::Read);
    QObject::connect(d->notifier.get(), &QSocketNotifier::activated, d->notifier.get(), [this] { d->readable(); });
}
