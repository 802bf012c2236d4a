#pragma once

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/WyrdPeerTestSupport.h"
#include "preview/WyrdNetService.h"

// An Avahi daemon of the tests' own, on a D-Bus system bus of their own, for the link's
// discovery through the real local-network browser.
namespace qmtest {

// Avahi's clients reach the daemon over the D-Bus system bus, whose address libdbus reads once
// per process: every test of a process uses one private bus path, where a daemon listens only
// while a test runs one. Nothing of the machine's own bus or daemon is touched. Programs the
// tests start inherit the address.
inline QString privateBusPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString socket = dir.filePath("system_bus");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + socket.toLocal8Bit());
        qputenv("AVAHI_COMPAT_NOWARN", "1");
        return socket;
    }();
    return path;
}

inline QString findProgram(const QString &name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    return onPath.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"}) : onPath;
}

// A D-Bus system bus on the private path and an Avahi daemon on it, the daemon in network and
// mount namespaces of its own (only a loopback interface; its pid file on a private /run), so
// its multicast never leaves this process's tests and parallel runs do not meet. Clients stay
// in the test's own namespaces: the bus is a socket in the file system, and the addresses the
// daemon resolves (127.0.0.1) reach the test's own loopback.
class PrivateAvahi {
public:
    ~PrivateAvahi()
    {
        for (QProcess *process : {&m_publisher, &m_avahi, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(10000))
                    process->kill();
                process->waitForFinished(10000);
            }
        }
        QFile::remove(privateBusPath());
    }

    // Empty when both run, else why not.
    QString start()
    {
        for (const char *tool : {"avahi-daemon", "avahi-publish", "unshare", "ip", "mount"})
            if (findProgram(tool).isEmpty())
                return QString("%1 is missing").arg(tool);
        if (const QString why = startBus(); !why.isEmpty())
            return why;
        write("avahi-daemon.conf", "[server]\nhost-name=wyrdtest\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                                   "[wide-area]\nenable-wide-area=no\n"
                                   "[publish]\npublish-hinfo=no\npublish-workstation=no\n");
        // The daemon's static services are the test's own (addStaticService), none by default.
        QDir(m_dir.path()).mkpath("services");
        m_avahi.setProcessChannelMode(QProcess::MergedChannels);
        // Another user gets the namespaces through a user namespace of its own, as root there.
        // Only root is mapped there, so the daemon's own user (whom its runtime folder must
        // belong to) is root too, through a private user list.
        QStringList namespaces{"--mount", "--net"};
        QString users;
        if (::geteuid() != 0) {
            namespaces = QStringList{"--user", "--map-root-user"} + namespaces;
            write("passwd", "root:x:0:0:root:/root:/bin/sh\navahi:x:0:0::/:/bin/false\n");
            write("group", "root:x:0:\navahi:x:0:\n");
            users = QString("mount --bind '%1' /etc/passwd && mount --bind '%2' /etc/group && ")
                        .arg(m_dir.filePath("passwd"), m_dir.filePath("group"));
        }
        m_avahi.start(findProgram("unshare"),
                      namespaces + QStringList{"sh", "-c",
                       "ip link set lo up && mount -t tmpfs tmpfs /run && " + users +
                       "mkdir /run/avahi-daemon && mount --bind '" + m_dir.filePath("services") +
                       "' /etc/avahi/services && exec \"$0\" -f \"$1\" --no-drop-root --no-chroot --no-rlimits",
                       findProgram("avahi-daemon"), m_dir.filePath("avahi-daemon.conf")});
        QByteArray log;
        waitUntil([&] {
            log += m_avahi.readAll();
            return log.contains("Server startup complete") || m_avahi.state() == QProcess::NotRunning;
        });
        if (!log.contains("Server startup complete"))
            return "avahi-daemon did not start: " + QString::fromUtf8(log);
        // A daemon still busy announcing many services answers its clients late: a search begun
        // then may fail.
        const bool established = waitUntil([&] {
            log += m_avahi.readAll();
            return log.count("successfully established") >= m_staticServices || m_avahi.state() == QProcess::NotRunning;
        }, 180000);
        if (!established || m_avahi.state() == QProcess::NotRunning)
            return "avahi-daemon did not establish its services: " + QString::fromUtf8(log.right(2000));
        return {};
    }

    // A service of the link's type that the daemon announces from its start, as one of its static
    // services: any number of them come at once, without a client each. Before start.
    void addStaticService(const QString &name, quint16 port)
    {
        QString type = WyrdNetService::WyrdlinkServiceType;
        type.chop(1);
        QDir(m_dir.path()).mkpath("services");
        write(QString("services/%1.service").arg(m_staticServices++),
              QString("<?xml version=\"1.0\" standalone=\"no\"?>\n<service-group>\n  <name>%1</name>\n"
                      "  <service><type>%2</type><port>%3</port></service>\n</service-group>\n")
                  .arg(name.toHtmlEscaped(), type)
                  .arg(port));
    }

    // Announces a service of the link's type on the daemon, until unpublished or the end.
    bool publish(const QString &name, quint16 port)
    {
        // avahi-publish takes the type without its final dot.
        QString type = WyrdNetService::WyrdlinkServiceType;
        type.chop(1);
        m_publisher.setProcessChannelMode(QProcess::MergedChannels);
        m_publisher.start(findProgram("avahi-publish"), {"-s", name, type, QString::number(port)});
        QByteArray log;
        const bool ok = waitUntil([&] {
            log += m_publisher.readAll();
            return log.contains("Established") || m_publisher.state() == QProcess::NotRunning;
        });
        EXPECT_TRUE(log.contains("Established")) << log.toStdString();
        return ok && log.contains("Established");
    }
    void unpublish()
    {
        m_publisher.terminate();
        m_publisher.waitForFinished(10000);
    }

    // The bus alone, as on a machine where no Avahi daemon runs; empty when it runs, else why not.
    QString startBus()
    {
        if (findProgram("dbus-daemon").isEmpty())
            return "dbus-daemon is missing";
        const QString bus = privateBusPath();
        QFile::remove(bus);
        write("bus.conf", QString(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>%2
  <policy context="default">
    <allow user="*"/><allow own="*"/><allow send_destination="*"/><allow receive_sender="*"/>
  </policy>
</busconfig>
)").arg(bus,
        // A daemon in a user namespace claims uid 0, which the bus sees as this user: it is let
        // in anonymously (the bus is the tests' own).
        ::geteuid() == 0 ? QString() : QString("\n  <auth>ANONYMOUS</auth>\n  <allow_anonymous/>")));
        m_bus.setProcessChannelMode(QProcess::MergedChannels);
        m_bus.start(findProgram("dbus-daemon"), {"--config-file=" + m_dir.filePath("bus.conf"), "--nofork", "--print-address"});
        if (!waitUntil([&] { return QFile::exists(bus) || m_bus.state() == QProcess::NotRunning; }, 20000)
            || m_bus.state() == QProcess::NotRunning)
            return "dbus-daemon did not start: " + QString::fromUtf8(m_bus.readAll());
        return {};
    }

private:
    void write(const QString &name, const QString &text)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_avahi;
    QProcess m_publisher;
    int m_staticServices = 0;
};

} // namespace qmtest
