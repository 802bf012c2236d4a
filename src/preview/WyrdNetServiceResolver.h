#pragma once

#include <memory>

#include <QObject>
#include <QString>

// Finds where one service record of the local network listens: its host and port through
// Avahi's dns_sd compatibility API, then the host's address through Avahi's host-name
// resolver (the system resolver knows no ".local" names without nss-mdns). Works over the
// event loop of the thread that made it and reports once, later, by resolved or failed.
class WyrdNetServiceResolver : public QObject {
    Q_OBJECT
public:
    explicit WyrdNetServiceResolver(QObject *parent = nullptr);
    ~WyrdNetServiceResolver() override;

    void resolve(const QString &name, const QString &type, const QString &domain);

signals:
    // A numeric address (an IPv6 one with its interface) and the port.
    void resolved(const QString &address, quint16 port);
    void failed(const QString &reason);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
