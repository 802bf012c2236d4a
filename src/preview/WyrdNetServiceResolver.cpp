/*
 * Resolves a service record to a numeric address and port in two asynchronous steps. resolve()
 * asks DNS-SD for the record; serviceReadable() runs its callback, which copies out host, port and
 * interface, then releases that query and calls resolveHost(). There an Avahi client, driven by
 * the Qt poll table below, looks up the host and calls hostResolved(). Either step can end in
 * fail(), the second also in succeed(); the reported flag lets the first outcome through as one
 * queued signal. The client and host resolver stay allocated until the destructor.
 */
#include "preview/WyrdNetServiceResolver.h"

#include <QDateTime>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/timeval.h>
#include <avahi-common/watch.h>
#include <dns_sd.h>

// Avahi's client library over the Qt event loop of the current thread: watches are socket
// notifiers, time-outs single-shot timers. Avahi may free a watch or time-out from inside its
// own callback, so the Qt objects go by deleteLater and nothing is touched after a callback.
struct AvahiWatch {
    QSocketNotifier *read = nullptr;
    QSocketNotifier *write = nullptr;
    AvahiWatchCallback callback = nullptr;
    void *userdata = nullptr;
    // The event being delivered, kept for watchGetEvents(), which Avahi may ask from inside the
    // callback.
    AvahiWatchEvent happened = AvahiWatchEvent(0);
};

struct AvahiTimeout {
    QTimer *timer = nullptr;
    AvahiTimeoutCallback callback = nullptr;
    void *userdata = nullptr;
};

namespace {

void watchUpdate(AvahiWatch *w, AvahiWatchEvent events)
{
    w->read->setEnabled(events & AVAHI_WATCH_IN);
    w->write->setEnabled(events & AVAHI_WATCH_OUT);
}

AvahiWatch *watchNew(const AvahiPoll *, int fd, AvahiWatchEvent events, AvahiWatchCallback callback, void *userdata)
{
    auto *w = new AvahiWatch{new QSocketNotifier(fd, QSocketNotifier::Read),
                             new QSocketNotifier(fd, QSocketNotifier::Write), callback, userdata};
    const auto fire = [w, fd](AvahiWatchEvent event) {
        w->happened = event;
        w->callback(w, fd, event, w->userdata);
    };
    QObject::connect(w->read, &QSocketNotifier::activated, w->read, [fire] { fire(AVAHI_WATCH_IN); });
    QObject::connect(w->write, &QSocketNotifier::activated, w->write, [fire] { fire(AVAHI_WATCH_OUT); });
    // New notifiers start enabled, so the wanted events are applied before the event loop runs
    // again.
    watchUpdate(w, events);
    return w;
}

AvahiWatchEvent watchGetEvents(AvahiWatch *w)
{
    return w->happened;
}

void watchFree(AvahiWatch *w)
{
    for (QSocketNotifier *notifier : {w->read, w->write}) {
        // deleteLater() acts when the loop runs again, while w is deleted now and Avahi may close
        // the descriptor; disabling keeps a late activation from using either.
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    delete w;
}

void timeoutUpdate(AvahiTimeout *t, const struct timeval *tv)
{
    t->timer->stop();
    if (!tv)
        return;
    // avahi_age is how long ago tv was, negative for a time to come.
    const AvahiUsec age = avahi_age(tv);
    // A time already past fires on the next pass. Otherwise microseconds round up: due in 1500,
    // age is -1500 and (1500 + 999) / 1000 gives 2 ms, not 1.
    t->timer->start(age >= 0 ? 0 : int((-age + 999) / 1000));
}

AvahiTimeout *timeoutNew(const AvahiPoll *, const struct timeval *tv, AvahiTimeoutCallback callback, void *userdata)
{
    auto *t = new AvahiTimeout{new QTimer, callback, userdata};
    t->timer->setSingleShot(true);
    QObject::connect(t->timer, &QTimer::timeout, t->timer, [t] { t->callback(t, t->userdata); });
    timeoutUpdate(t, tv);
    return t;
}

void timeoutFree(AvahiTimeout *t)
{
    // Stopped at once, as a timeout before the deferred deletion would call through the deleted t.
    t->timer->stop();
    t->timer->deleteLater();
    delete t;
}

// Filled by position in AvahiPoll's member order. The leading userdata is null because the
// functions here take no state from the poll object.
constexpr AvahiPoll kQtPoll = {nullptr,     watchNew,   watchUpdate,   watchGetEvents,
                               watchFree,   timeoutNew, timeoutUpdate, timeoutFree};

} // namespace

struct WyrdNetServiceResolver::Private {
    explicit Private(WyrdNetServiceResolver *q) : q(q) {}
    WyrdNetServiceResolver *q;
    DNSServiceRef service = nullptr;
    std::unique_ptr<QSocketNotifier> serviceNotifier;
    AvahiClient *client = nullptr;
    AvahiHostNameResolver *hostResolver = nullptr;
    // Set by the first outcome and never cleared: later ones are dropped and resolve() does
    // nothing more.
    bool reported = false;
    // What the record's resolution answered, taken up once its callback has returned.
    bool serviceAnswered = false;
    DNSServiceErrorType serviceError = kDNSServiceErr_NoError;
    QByteArray hostName;
    quint16 port = 0;
    uint32_t interfaceIndex = 0;

    void releaseService()
    {
        serviceNotifier.reset();
        if (service)
            DNSServiceRefDeallocate(service);
        service = nullptr;
    }
    void releaseHostResolver()
    {
        // Freeing the client also frees its resolvers, so the host resolver must go first or it
        // would be freed twice.
        if (hostResolver)
            avahi_host_name_resolver_free(hostResolver);
        hostResolver = nullptr;
        if (client)
            avahi_client_free(client);
        client = nullptr;
    }

    // Reports on a later pass of the event loop, never from inside a library callback.
    void fail(const QString &reason)
    {
        if (reported)
            return;
        reported = true;
        // With q as context, the queued call is discarded if the resolver is destroyed first.
        QMetaObject::invokeMethod(q, [q = q, reason] { emit q->failed(reason); }, Qt::QueuedConnection);
    }
    void succeed(const QString &address)
    {
        if (reported)
            return;
        reported = true;
        QMetaObject::invokeMethod(q, [q = q, address, port = port] { emit q->resolved(address, port); },
                                  Qt::QueuedConnection);
    }

    static void DNSSD_API serviceResolved(DNSServiceRef, DNSServiceFlags, uint32_t interfaceIndex,
                                          DNSServiceErrorType errorCode, const char *, const char *hostTarget,
                                          uint16_t port, uint16_t, const unsigned char *, void *context)
    {
        auto *self = static_cast<Private *>(context);
        self->serviceAnswered = true;
        self->serviceError = errorCode;
        if (errorCode != kDNSServiceErr_NoError)
            return;
        // Copied, because the query is released before resolveHost() uses the name.
        self->hostName = hostTarget;
        // DNS-SD gives the port in network byte order: 8080 is 0x1F90, which a little-endian
        // machine reads as 0x901F until swapped.
        self->port = ntohs(port);
        self->interfaceIndex = interfaceIndex;
    }

    void serviceReadable()
    {
        const DNSServiceErrorType error = DNSServiceProcessResult(service);
        if (error != kDNSServiceErr_NoError) {
            releaseService();
            fail(QStringLiteral("DNS-SD error %1").arg(error));
            return;
        }
        // The read may have brought no complete reply; the notifier stays for the next one.
        if (!serviceAnswered)
            return;
        releaseService();
        if (serviceError != kDNSServiceErr_NoError) {
            fail(QStringLiteral("DNS-SD error %1").arg(serviceError));
            return;
        }
        resolveHost();
    }

    void resolveHost()
    {
        int error = 0;
        client = avahi_client_new(&kQtPoll, AvahiClientFlags(0), nullptr, nullptr, &error);
        if (!client) {
            fail(QString::fromUtf8(avahi_strerror(error)));
            return;
        }
        // Index 0 means any interface, and DNS-SD's special indexes lie near the top of the
        // unsigned range; both become AVAHI_IF_UNSPEC, while 3 stays 3.
        const AvahiIfIndex interface = interfaceIndex > 0 && interfaceIndex < uint32_t(INT32_MAX)
                                           ? AvahiIfIndex(interfaceIndex)
                                           : AVAHI_IF_UNSPEC;
        hostResolver = avahi_host_name_resolver_new(client, interface, AVAHI_PROTO_UNSPEC, hostName.constData(),
                                                    AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0), hostResolved, this);
        // The client is left in place, as its errno holds the reason; the destructor frees it.
        if (!hostResolver)
            fail(QString::fromUtf8(avahi_strerror(avahi_client_errno(client))));
    }

    static void hostResolved(AvahiHostNameResolver *, AvahiIfIndex interface, AvahiProtocol,
                             AvahiResolverEvent event, const char *, const AvahiAddress *address,
                             AvahiLookupResultFlags, void *userdata)
    {
        auto *self = static_cast<Private *>(userdata);
        if (event != AVAHI_RESOLVER_FOUND || !address) {
            self->fail(QString::fromUtf8(avahi_strerror(avahi_client_errno(self->client))));
            return;
        }
        char text[AVAHI_ADDRESS_STR_MAX] = {};
        avahi_address_snprint(text, sizeof text, address);
        // For fe80::1 found on interface 3 the result is fe80::1%3.
        QString numeric = QString::fromLatin1(text);
        // A link-local IPv6 address means nothing without its interface.
        if (address->proto == AVAHI_PROTO_INET6 && numeric.startsWith(QLatin1String("fe80:"), Qt::CaseInsensitive))
            numeric += QLatin1Char('%') + QString::number(interface);
        self->succeed(numeric);
    }
};

WyrdNetServiceResolver::WyrdNetServiceResolver(QObject *parent)
    : QObject(parent), d(new Private(this))
{
}

WyrdNetServiceResolver::~WyrdNetServiceResolver()
{
    // Private has no destructor of its own, so the library handles are freed here, each release
    // skipping what was never made.
    d->releaseService();
    d->releaseHostResolver();
}

void WyrdNetServiceResolver::resolve(const QString &name, const QString &type, const QString &domain)
{
    // Refuses a second call during either step and after an outcome, so one object serves one
    // record.
    if (d->service || d->client || d->reported)
        return;
    const DNSServiceErrorType error =
        DNSServiceResolve(&d->service, 0, kDNSServiceInterfaceIndexAny, name.toUtf8().constData(),
                          type.toUtf8().constData(), domain.toUtf8().constData(), Private::serviceResolved, d.get());
    if (error != kDNSServiceErr_NoError) {
        d->service = nullptr;
        d->fail(QStringLiteral("DNS-SD error %1").arg(error));
        return;
    }
    d->serviceNotifier = std::make_unique<QSocketNotifier>(DNSServiceRefSockFD(d->service), QSocketNotifier::Read);
    connect(d->serviceNotifier.get(), &QSocketNotifier::activated, this, [this] { d->serviceReadable(); });
}
