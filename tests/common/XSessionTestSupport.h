#pragma once

// End-to-end tests with real X input: an Xvfb server on a display it picks itself, programs
// started on it, xdotool for the pointer and keyboard, and screenshots of the root window.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace qmtest {

class XSession {
public:
    // Starts Xvfb with GLX (Mesa llvmpipe) on a free display; error() says why not.
    explicit XSession(QSize screen = {1280, 800})
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"),
                               QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                               QStringLiteral("+extension"), QStringLiteral("GLX"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-noreset"),
                               // A loaded machine can hold an xdotool key past the repeat delay.
                               QStringLiteral("-r")});
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        m_server.start();
        if (!m_server.waitForStarted(10000)) {
            m_error = QStringLiteral("Xvfb did not start (is it installed?)");
            return;
        }
        // With -displayfd the server writes its display number once it accepts connections.
        QByteArray number;
        const QDeadlineTimer deadline(20000);
        while (!number.contains('\n') && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
            m_server.waitForReadyRead(200);
            number += m_server.readAllStandardOutput();
        }
        if (!number.contains('\n')) {
            m_error = QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
            stopServer();
            return;
        }
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        m_screen = screen;
    }

    ~XSession()
    {
        for (auto &program : m_programs) {
            if (program->state() != QProcess::NotRunning) {
                program->terminate();
                if (!program->waitForFinished(3000)) {
                    program->kill();
                    program->waitForFinished(3000);
                }
            }
        }
        m_programs.clear();
        stopServer();
    }

    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    bool isRunning() const { return !m_display.isEmpty() && m_server.state() == QProcess::Running; }
    QString error() const { return m_error; }
    QString display() const { return m_display; }
    QSize screenSize() const { return m_screen; }

    // The environment of programs on this display: Qt's X11 platform, no pixel ratio guessing.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        env.remove(QStringLiteral("QT_SCREEN_SCALE_FACTORS"));
        env.insert(QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"), QStringLiteral("0"));
        // Sanitizer reports of a child end up in its stderr, which the test reads.
        return env;
    }

    // Starts a program on the display; it is ended with the session. Its output stays readable.
    QProcess *start(const QString &program, const QStringList &arguments, const QProcessEnvironment &extra = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = environment();
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        process->setProcessEnvironment(env);
        process->start(program, arguments);
        process->waitForStarted(10000);
        m_programs.push_back(std::move(process));
        return m_programs.back().get();
    }

    // Runs xdotool on the display; true when it ends with status 0. Output in *out.
    bool xdotool(const QStringList &arguments, QByteArray *out = nullptr, int timeoutMs = 30000) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), arguments);
        if (!tool.waitForStarted(10000))
            return false;
        if (!tool.waitForFinished(timeoutMs)) {
            tool.kill();
            tool.waitForFinished(3000);
            return false;
        }
        if (out)
            *out = tool.readAllStandardOutput();
        return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

    // The first visible window whose name matches the regular expression, waiting for it to
    // appear; 0 when none does in time.
    quint64 waitForWindow(const QString &namePattern, int timeoutMs = 20000) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (const QList<quint64> ids = visibleWindows(namePattern); !ids.isEmpty())
                return ids.front();
            QThread::msleep(100);
        }
        return 0;
    }

    // The window's frame in root coordinates (no window manager: it is where the program put it).
    QRect windowGeometry(quint64 window) const
    {
        QByteArray out;
        if (!xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)}, &out))
            return {};
        int x = 0, y = 0, w = 0, h = 0;
        for (const QByteArray &line : out.split('\n')) {
            const int eq = line.indexOf('=');
            if (eq < 0)
                continue;
            const QByteArray key = line.left(eq);
            const int value = line.mid(eq + 1).toInt();
            if (key == "X")
                x = value;
            else if (key == "Y")
                y = value;
            else if (key == "WIDTH")
                w = value;
            else if (key == "HEIGHT")
                h = value;
        }
        return QRect(x, y, w, h);
    }

    bool focus(quint64 window) const
    {
        return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
    }

    // Gives the window the keyboard and waits until the server says it has it; false when it
    // does not within the time (the window went, or a loaded program maps it late).
    bool waitForFocus(quint64 window, int timeoutMs = 30000) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        do {
            QByteArray out;
            if (focus(window) && xdotool({QStringLiteral("getwindowfocus")}, &out)
                && out.trimmed().toULongLong() == window)
                return true;
            QThread::msleep(200);
        } while (!deadline.hasExpired());
        return false;
    }

    // Whether no visible window's name matches any more within the time.
    bool waitForWindowGone(const QString &namePattern, int timeoutMs = 30000) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!visibleWindows(namePattern).isEmpty()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(200);
        }
        return true;
    }

    // Where the pointer is; (-1, -1) when xdotool cannot say.
    QPoint pointer() const
    {
        QByteArray out;
        if (!xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")}, &out))
            return {-1, -1};
        QPoint at(-1, -1);
        for (const QByteArray &line : out.split('\n')) {
            if (line.startsWith("X="))
                at.setX(line.mid(2).toInt());
            else if (line.startsWith("Y="))
                at.setY(line.mid(2).toInt());
        }
        return at;
    }

    bool mouseMove(QPoint p) const
    {
        // xdotool's --sync waits for the pointer to move, which it never does when it is
        // already there: the call would sit out xdotool's time-out.
        if (pointer() == p)
            return true;
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                        QString::number(p.y())});
    }
    bool mouseDown(int button = 1) const { return xdotool({QStringLiteral("mousedown"), QString::number(button)}); }
    bool mouseUp(int button = 1) const { return xdotool({QStringLiteral("mouseup"), QString::number(button)}); }
    bool click(QPoint p, int button = 1) const
    {
        return mouseMove(p) && xdotool({QStringLiteral("click"), QString::number(button)});
    }
    // Press at from, move in steps (each one a motion event), release at to.
    bool drag(QPoint from, QPoint to, int steps = 10, int button = 1) const
    {
        if (!mouseMove(from) || !mouseDown(button))
            return false;
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = from + (to - from) * i / steps;
            if (!mouseMove(p))
                return false;
            QThread::msleep(15);
        }
        return mouseUp(button);
    }
    // Key names as xdotool knows them: "Up", "shift+Tab", "Return", "a".
    bool key(const QString &keys) const { return xdotool({QStringLiteral("key"), keys}); }
    bool keyDown(const QString &keys) const { return xdotool({QStringLiteral("keydown"), keys}); }
    bool keyUp(const QString &keys) const { return xdotool({QStringLiteral("keyup"), keys}); }
    bool type(const QString &text) const { return xdotool({QStringLiteral("type"), text}); }

    // Waits for the file dialog whose title matches, types the path into its name field and
    // accepts it; false when no such dialog appears or it never takes the path. The path must be
    // one the dialog takes as it stands: a file to open that exists, a new file to save.
    bool fillFileDialog(const QString &titlePattern, const QString &path) const
    {
        const quint64 dialog = waitForWindow(titlePattern);
        if (!dialog)
            return false;
        // A loaded machine maps the dialog before its name field takes keys: typed too early,
        // the path is lost or arrives in part, and the dialog stays (in another folder, or
        // saying under its own title that no such file exists). Typed again then.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!focus(dialog))
                return attempt > 0;
            settle(1000 * (attempt + 1));
            if (!key(QStringLiteral("ctrl+a")) || !type(path) || !key(QStringLiteral("Return")))
                return false;
            const QDeadlineTimer deadline(15000);
            while (!deadline.hasExpired()) {
                const QList<quint64> shown = visibleWindows(titlePattern);
                if (!shown.contains(dialog))
                    return true;
                if (shown.size() > 1) {
                    for (const quint64 message : shown)
                        if (message != dialog && focus(message))
                            key(QStringLiteral("Escape"));
                    break;
                }
                QThread::msleep(200);
            }
        }
        return false;
    }

    // The visible windows whose name matches the regular expression, now.
    QList<quint64> visibleWindows(const QString &namePattern) const
    {
        QByteArray out;
        QList<quint64> ids;
        // xdotool's search ends with status 1 when nothing matches.
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), namePattern},
                &out);
        for (const QByteArray &line : out.trimmed().split('\n'))
            if (const quint64 id = line.toULongLong())
                ids.push_back(id);
        return ids;
    }

    // Every visible named window, bottom to top as the server stacks them, with its frame: what
    // a failed journey had on screen.
    QString describeVisibleWindows() const
    {
        QByteArray out;
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral(".")},
                &out);
        QStringList lines;
        for (const QByteArray &line : out.trimmed().split('\n')) {
            const quint64 id = line.toULongLong();
            if (!id)
                continue;
            QByteArray name;
            xdotool({QStringLiteral("getwindowname"), QString::number(id)}, &name);
            const QRect frame = windowGeometry(id);
            lines << QStringLiteral("%1 \"%2\" %3,%4 %5x%6")
                         .arg(id)
                         .arg(QString::fromUtf8(name.trimmed()))
                         .arg(frame.x())
                         .arg(frame.y())
                         .arg(frame.width())
                         .arg(frame.height());
        }
        return QStringLiteral("visible windows: ") + (lines.isEmpty() ? QStringLiteral("none") : lines.join(QStringLiteral("; ")));
    }

    // The root window's pixels (or the area of them); null when the capture fails.
    QImage screenshot(const QRect &area = {}) const
    {
        QProcess import;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        import.setProcessEnvironment(env);
        QStringList arguments{QStringLiteral("-window"), QStringLiteral("root")};
        if (area.isValid())
            arguments << QStringLiteral("-crop")
                      << QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
        arguments << QStringLiteral("png:-");
        import.start(QStringLiteral("/usr/bin/import"), arguments);
        if (!import.waitForFinished(30000) || import.exitCode() != 0)
            return {};
        QImage image;
        image.loadFromData(import.readAllStandardOutput(), "PNG");
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    // Lets the programs on the display catch up (paint, handle input) without a signal to wait on.
    static void settle(int ms = 200) { QThread::msleep(ms); }

private:
    void stopServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000)) {
                m_server.kill();
                m_server.waitForFinished(3000);
            }
        }
    }

    QProcess m_server;
    QString m_display;
    QString m_error;
    QSize m_screen;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

// How a screenshot matches a picture the test drew: only the picture's opaque pixels count,
// and one is apart when a channel differs by more than the tolerance.
struct PictureComparison {
    int compared = 0;
    int apart = 0;
};
inline PictureComparison compareWithPicture(const QImage &screen, const QImage &picture, int tolerance = 2)
{
    PictureComparison result;
    for (int y = 0; y < std::min(picture.height(), screen.height()); ++y)
        for (int x = 0; x < std::min(picture.width(), screen.width()); ++x) {
            const QRgb want = picture.pixel(x, y);
            if (qAlpha(want) != 255)
                continue;
            const QRgb got = screen.pixel(x, y);
            ++result.compared;
            if (std::abs(qRed(got) - qRed(want)) > tolerance || std::abs(qGreen(got) - qGreen(want)) > tolerance
                || std::abs(qBlue(got) - qBlue(want)) > tolerance)
                ++result.apart;
        }
    return result;
}

// The report lines of a child program, read as they come: waitFor gives the first line from
// now on that starts with the prefix (empty when none comes in time or the child ended).
class ChildLines {
public:
    explicit ChildLines(QProcess *child) : m_child(child) {}
    QString waitFor(const QString &prefix, int timeoutMs = 20000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            while (m_child->canReadLine()) {
                const QString line = QString::fromUtf8(m_child->readLine()).trimmed();
                m_seen << line;
                if (line.startsWith(prefix))
                    return line;
            }
            if (deadline.hasExpired() || m_child->state() == QProcess::NotRunning)
                return {};
            m_child->waitForReadyRead(100);
        }
    }
    // Every line read so far, for failure messages.
    const QStringList &seen() const { return m_seen; }
    std::string seenText() const { return m_seen.join(QLatin1Char('\n')).toStdString(); }

private:
    QProcess *m_child;
    QStringList m_seen;
};

} // namespace qmtest
