#pragma once

#include <algorithm>
#include <array>
#include <vector>
#include <cstdlib>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/XSessionTestSupport.h"
#include "document/CanvasTestSupport.h"

// A document to show in the canvas host on an X display of its own, with a scratch folder to
// save it into; skipped where no X server starts.
class CanvasHostTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        if (!session.isRunning())
            GTEST_SKIP() << session.error().toStdString();
        ASSERT_TRUE(folder.isValid());
        QMDocument::registerArchiveClasses();
    }

    qmtest::XSession session;
    QTemporaryDir folder;
};

using qmtest::PictureComparison;
using qmtest::compareWithPicture;

// Settings of the host's own in the folder, starting from target 1: the host keeps the last
// target used (any document it reads sets it), which would otherwise carry from one run to
// the next and decide how a new document's canvas is oriented.
inline bool giveHostSettingsOfItsOwn(const QTemporaryDir &folder, QProcessEnvironment &extra)
{
    const QByteArray json = "{\"target\": 1}";
    if (!folder.isValid() || !QDir(folder.path()).mkpath(QStringLiteral("Quillmark")))
        return false;
    QFile file(folder.filePath(QStringLiteral("Quillmark/Quillmark Canvas Host.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
        return false;
    extra.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path());
    return true;
}

// A host's archive read into a document of this process, which must give it back unchanged.
inline std::shared_ptr<QMDocument> documentFromHostArchive(const QByteArray &data)
{
    auto read = QMDocument::makeDocument();
    QMDocument::ReadError error;
    EXPECT_TRUE(read->readFromData(data, &error)) << error.message.toStdString();
    EXPECT_TRUE(read->archivedData() == data) << "the archive does not read back as it was";
    return read;
}

// The canvas host under an X session, taking commands on its standard input: starts it on a
// file, waits for its window and for the fitted desk to stay put, and asks it questions.
class CanvasHostSession {
public:
    explicit CanvasHostSession(qmtest::XSession &session) : m_session(session) {}

    // False with the host's error output in *error when no window shows or it never takes the
    // keyboard.
    bool start(const QString &file, const QString &windowName, QString *error, QProcessEnvironment extra = {})
    {
        extra.insert(QStringLiteral("QM_CANVAS_HOST_COMMANDS"), QStringLiteral("1"));
        if (!giveHostSettingsOfItsOwn(m_config, extra)) {
            *error = QStringLiteral("The host's settings could not be written.");
            return false;
        }
        m_host = m_session.start(QStringLiteral(QM_PROGRAM), {file}, extra);
        const quint64 window = m_session.waitForWindow(windowName, 90000);
        if (!window) {
            *error = QString::fromLocal8Bit(m_host->readAllStandardError());
            return false;
        }
        m_origin = m_session.windowGeometry(window).topLeft();
        m_session.focus(window);
        // Keys typed before the window takes the keyboard are lost.
        if (!waitFor("state", [](const QByteArray &state) { return state.startsWith('1'); })) {
            *error = QStringLiteral("The host's canvas view never took the keyboard.");
            return false;
        }
        // The host fits the desk at start: wait until the canvas stays put.
        QPoint corner;
        for (int i = 0; i < 40; ++i) {
            qmtest::XSession::settle(250);
            const QPoint now = screenPoint("point", 0, 0);
            if (now == corner && !now.isNull())
                break;
            corner = now;
        }
        return true;
    }

    // The answer to a command without its first word; "ok" answers tool, undo and redo.
    QByteArray ask(const QByteArray &command)
    {
        m_host->write(command + '\n');
        const QByteArray word = command.split(' ').front();
        const bool answersOk = word == "tool" || word == "undo" || word == "redo";
        for (QDeadlineTimer deadline(20000); !deadline.hasExpired();) {
            if (!m_host->canReadLine())
                m_host->waitForReadyRead(200);
            while (m_host->canReadLine()) {
                const QByteArray line = m_host->readLine().trimmed();
                if (answersOk && line == "ok")
                    return line;
                if (line == word || line.startsWith(word + ' '))
                    return line.mid(word.size() + 1);
            }
        }
        return {};
    }
    // The screen point of a point a command ("point" for the selected canvas, "deskpoint"
    // for the desk) places in the window; null when the host does not answer.
    QPoint screenPoint(const QByteArray &command, double x, double y)
    {
        const QList<QByteArray> words =
            ask(command + ' ' + QByteArray::number(x) + ' ' + QByteArray::number(y)).split(' ');
        return words.size() == 2 ? m_origin + QPoint(words[0].toInt(), words[1].toInt()) : QPoint();
    }
    QByteArray archive() { return QByteArray::fromBase64(ask("archive")); }
    // Asks again until the answer passes the check (a key or a click has been handled); false
    // when it does not within 30 s.
    template <typename Check>
    bool waitFor(const QByteArray &command, Check &&check)
    {
        for (QDeadlineTimer deadline(30000); !deadline.hasExpired(); qmtest::XSession::settle(100))
            if (check(ask(command)))
                return true;
        return false;
    }
    // The selected canvas's top-level graphics: x, y, width, height and 1 when selected.
    std::vector<std::array<double, 5>> graphics()
    {
        std::vector<std::array<double, 5>> found;
        for (const QByteArray &word : ask("graphics").split(' ')) {
            const QList<QByteArray> fields = word.split(',');
            if (fields.size() == 5)
                found.push_back({fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble(),
                                 fields[3].toDouble(), fields[4].toDouble()});
        }
        return found;
    }
    QProcess *process() const { return m_host; }

private:
    QTemporaryDir m_config;
    qmtest::XSession &m_session;
    QProcess *m_host = nullptr;
    QPoint m_origin;
};
