#pragma once

#include <QString>

// A service record of the local network: name, type and domain, and where known the host
// and port to connect to. Records are equal when name, type and domain are.
class WyrdNetService {
public:
    // The type the companion device apps announce.
    static inline const QString WyrdlinkServiceType = QStringLiteral("_halvorinwyrdlinkMA._tcp.");

    WyrdNetService() = default;
    WyrdNetService(const QString &name, const QString &type, const QString &domain,
                   const QString &hostName = {}, quint16 port = 0)
        : m_name(name), m_type(type), m_domain(domain), m_hostName(hostName), m_port(port)
    {
    }

    const QString &name() const { return m_name; }
    const QString &type() const { return m_type; }
    const QString &domain() const { return m_domain; }
    const QString &hostName() const { return m_hostName; }
    quint16 port() const { return m_port; }
    // "name.type.domain", for log lines.
    QString description() const;

    // The streams to the service, one endpoint each way over one TCP connection, unopened:
    // host and port, or without a host the record, whose address is found when they open.
    struct Stream {
        Stream() = default;
        Stream(const QString &hostName, quint16 port) : hostName(hostName), port(port) {}
        QString hostName;
        quint16 port = 0;
        QString name;
        QString type;
        QString domain;
    };
    // Fills the places given; false when neither is given or the record names no service.
    bool getInputStream(Stream *inputStream, Stream *outputStream) const;

    friend bool operator==(const WyrdNetService &a, const WyrdNetService &b)
    {
        return a.m_name == b.m_name && a.m_type == b.m_type && a.m_domain == b.m_domain;
    }

private:
    QString m_name;
    QString m_type;
    QString m_domain;
    QString m_hostName;
    quint16 m_port = 0;
};
