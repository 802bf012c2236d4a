#pragma once

#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/ArchiveValue.h"
#include "platform/KeyedArchiver.h"
#include "preview/WyrdClient.h"
#include "preview/WyrdConnection.h"
#include "preview/WyrdThread.h"

// A peer of the live-preview link for the tests: a Python program on loopback (wyrd_peer.py)
// that frames by hand and records what it receives.
namespace qmtest {

inline bool waitUntil(const std::function<bool()> &done, int milliseconds = 30000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// The Python peer, with the plan it follows.
class WyrdPeer {
public:
    explicit WyrdPeer(const QJsonObject &plan)
    {
        QFile file(m_dir.filePath("plan.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(plan).toJson());
        file.close();
        m_process.start("python3", {QStringLiteral(QM_SOURCE_DIR "/tests/preview/wyrd_peer.py"),
                                    file.fileName(), m_dir.filePath("out.bin")});
        EXPECT_TRUE(m_process.waitForStarted(10000));
        EXPECT_TRUE(waitUntil([this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }));
        m_port = m_process.readLine().trimmed().toUShort();
        EXPECT_NE(m_port, 0) << m_process.readAllStandardError().toStdString();
    }
    ~WyrdPeer()
    {
        if (!m_process.waitForFinished(30000))
            m_process.kill();
    }
    quint16 port() const { return m_port; }
    // A line on the peer's input.
    void tell(const QByteArray &line) { m_process.write(line + '\n'); }
    bool finished() { return m_process.state() == QProcess::NotRunning; }
    bool sawClose() { return output().contains("closed"); }
    // How many times the peer has handed its frames to the system (with "progress").
    int timesSent()
    {
        const QList<QByteArray> lines = output().split('\n');
        int sent = 0;
        for (const QByteArray &line : lines)
            if (line.startsWith("sent "))
                sent = line.mid(5).toInt();
        return sent;
    }
    QByteArray received()
    {
        QFile file(m_dir.filePath("out.bin"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QByteArray output()
    {
        m_output += m_process.readAllStandardOutput();
        return m_output;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_output;
    quint16 m_port = 0;
};

// One frame of a plan: the payload, and optionally other reserved bytes and another length.
inline QJsonObject frame(const QByteArray &payload, const QByteArray &reserved = {}, const QString &length = {})
{
    QJsonObject f{{"payload", QString::fromLatin1(payload.toHex())}};
    if (!reserved.isEmpty())
        f["reserved"] = QString::fromLatin1(reserved.toHex());
    if (!length.isEmpty())
        f["length"] = length;
    return f;
}

// Destroys the client and waits for its stream thread to be gone.
inline void destroy(std::unique_ptr<WyrdClient> &client)
{
    QPointer<WyrdThread> thread = client->connection() ? client->connection()->thread() : nullptr;
    client.reset();
    EXPECT_TRUE(waitUntil([&] { return thread.isNull(); }));
}

inline QByteArray archived(const qm::ArchiveValue &value)
{
    return qm::KeyedArchiver::archivedDataWithRootObject(value);
}

} // namespace qmtest
