#pragma once

// What the window's end-to-end tests share: the geometry map the window writes, the code it
// generates, the clipboard as another program reads it, and coloured areas of screenshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QRegularExpression>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "app/QMApplicationMain.h"
#include "app/WindowGeometryTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "document/QMGeneratedCode.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"

namespace qmtest {

// The main text the document generates for its selected canvas, as the code pane shows it.
inline QString generatedMainText(const QString &path)
{
    auto document = QMDocument::makeDocumentWithContentsOfPath(path, QMDocument::flatType());
    if (!document)
        return QStringLiteral("(unreadable)");
    document->setShouldGenerateCode(true);
    document->updateCode();
    const auto &code = document->code();
    if (!code)
        return QStringLiteral("(no code)");
    const auto found = code->resources().find(code->mainResource());
    if (found == code->resources().end() || !std::holds_alternative<QString>(found->second))
        return QString();
    return std::get<QString>(found->second);
}

// Reads the clipboard through xclip, as another program would.
inline QString clipboardText(const qmtest::XSession &session)
{
    QProcess xclip;
    xclip.setProcessEnvironment(session.environment());
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!xclip.waitForFinished(20000))
        return QStringLiteral("(xclip did not finish)");
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

// Where the pixels near that colour (each channel within the tolerance) are inside the area;
// empty when there are none.
inline QRect colourArea(const QImage &shot, const QRect &area, QRgb colour, int tolerance = 55)
{
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) <= tolerance && std::abs(qGreen(p) - qGreen(colour)) <= tolerance
                && std::abs(qBlue(p) - qBlue(colour)) <= tolerance)
                found |= QRect(x, y, 1, 1);
        }
    return found;
}

// A rectangle named after the box at the frame's place, filled with a library colour
// "<name> Fill", added on top of the canvas.
inline std::shared_ptr<QMRectangle> addFilledBox(QMCanvas &canvas, QMLibrary &library, const QString &name,
                                                 const qm::Color &colour, qm::Rect frame)
{
    auto fill = QMColor::colorWithName(name + QStringLiteral(" Fill"), colour, &library);
    library.addLibraryItem(fill);
    auto box = QMRectangle::rectangleWithCanvas(&canvas);
    box->setName(name);
    box->setAnchor(frame.origin);
    box->setFrame(qm::Rect(0, 0, frame.size.width, frame.size.height));
    box->setFill(fill);
    canvas.rootGroup()->addGraphic(box);
    return box;
}

// The area's most common colours with their shares, for a failure's message.
inline QString commonestColours(const QImage &shot, const QRect &area, int shown = 4)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xff000000u];
    QList<std::pair<int, QRgb>> ranked;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        ranked.append({it.value(), it.key()});
    std::sort(ranked.begin(), ranked.end(), std::greater<>());
    const double pixels = std::max(1.0, double(inside.width()) * inside.height());
    QStringList parts;
    for (int i = 0; i < ranked.size() && i < shown; ++i)
        parts << QStringLiteral("%1 %2 %").arg(QColor(ranked[i].second).name()).arg(100 * ranked[i].first / pixels, 0, 'f', 1);
    return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QStringLiteral(", "));
}

inline QRect redArea(const QImage &shot, const QRect &area)
{
    return colourArea(shot, area, qRgb(255, 0, 0));
}

// Where the colour shows in the area once the check holds for it, polling screenshots; where it
// was last seen (empty when never) after 30 s.
inline QRect colourOnceIt(const qmtest::XSession &session, const QRect &area, QRgb colour,
                          const std::function<bool(const QRect &)> &check, int tolerance = 55)
{
    QElapsedTimer timer;
    timer.start();
    QRect found;
    do {
        const QImage shot = session.screenshot();
        found = colourArea(shot, area.intersected(shot.rect()), colour, tolerance);
        if (check(found))
            break;
        QThread::msleep(300);
    } while (timer.elapsed() < 30000);
    return found;
}

// Where the colour shows in the area once it lies at the expected place (within a pixel) and size
// (within two), polling screenshots; where it was last seen after 30 s.
inline QRect colourOnceAt(const qmtest::XSession &session, const QRect &area, QRgb colour, const QRect &expected)
{
    return colourOnceIt(session, area, colour, [&expected](const QRect &shown) {
        return std::abs(shown.left() - expected.left()) <= 1 && std::abs(shown.top() - expected.top()) <= 1
               && std::abs(shown.width() - expected.width()) <= 2 && std::abs(shown.height() - expected.height()) <= 2;
    });
}

// The shown rectangle at the expected place (within a pixel) and size (within two).
inline void expectShownAt(const QRect &shown, const QRect &expected, const char *what)
{
    EXPECT_NEAR(shown.left(), expected.left(), 1) << what;
    EXPECT_NEAR(shown.top(), expected.top(), 1) << what;
    EXPECT_NEAR(shown.width(), expected.width(), 2) << what;
    EXPECT_NEAR(shown.height(), expected.height(), 2) << what;
}

// Where the colour shows in the area once it does (absent: once it is gone), polling screenshots
// for up to 30 s; empty when it never shows (absent: the last place it was seen).
inline QRect waitForColour(const qmtest::XSession &session, const QRect &area, QRgb colour, bool absent = false,
                           int tolerance = 55)
{
    return colourOnceIt(
        session, area, colour, [absent](const QRect &found) { return found.isEmpty() == absent; }, tolerance);
}

// A screenshot once the area shows red; a loaded machine may take a while to draw the canvas.
// The last screenshot when 30 s pass without.
inline QImage screenshotOnceRed(const qmtest::XSession &session, const QRect &area)
{
    QElapsedTimer timer;
    timer.start();
    QImage shot = session.screenshot();
    while (redArea(shot, area.intersected(shot.rect())).isEmpty() && timer.elapsed() < 30000) {
        QThread::msleep(500);
        shot = session.screenshot();
    }
    return shot;
}

// ---- Screenshots against pictures the tests draw ----
// A box a test expects on the canvas: its frame on the screen and its fill.
struct ExpectedBox {
    QRect frame;
    QColor fill;
};

// The boxes drawn as the test expects them: each fill inside its frame, and the canvas's white
// in strips beside its left and right edges, which pins its width; transparent (not compared)
// at the edges' antialiasing, at the selection's handles and outside the area.
inline QImage pictureOfBoxes(QSize screen, const QRegion &area, const std::vector<ExpectedBox> &boxes)
{
    QImage picture(screen, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    for (const ExpectedBox &box : boxes) {
        const QRect f = box.frame;
        const int top = f.top() + f.height() / 4, height = f.height() / 2;
        painter.fillRect(QRect(f.left() - 14, top, 6, height), Qt::white);
        painter.fillRect(QRect(f.right() + 9, top, 6, height), Qt::white);
        painter.fillRect(f.adjusted(8, 8, -8, -8), box.fill);
    }
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const ExpectedBox &box : boxes) {
        const QRect f = box.frame;
        for (int x : {f.left(), f.center().x(), f.right()})
            for (int y : {f.top(), f.center().y(), f.bottom()})
                painter.fillRect(QRect(x - 8, y - 8, 17, 17), Qt::transparent);
    }
    painter.setClipRegion(QRegion(picture.rect()).subtracted(area));
    painter.fillRect(picture.rect(), Qt::transparent);
    return picture;
}

// The opaque pixels of the picture within 8 levels on the screen, but for one in 500 (the
// canvas's own edge may cross a strip).
inline void expectScreenShowsBoxes(const QImage &shot, const QRegion &area, const std::vector<ExpectedBox> &boxes,
                                   const char *what)
{
    const PictureComparison match = compareWithPicture(shot, pictureOfBoxes(shot.size(), area, boxes), 8);
    EXPECT_GT(match.compared, 400) << what;
    EXPECT_LE(match.apart, match.compared / 500) << what << ": of " << match.compared << " pixels";
}

class ApplicationWindowTest : public testing::Test {
protected:
    // Empty while the window runs; else what it said as it ended.
    static std::string stillRunning(QProcess *window)
    {
        return window->state() == QProcess::Running ? std::string()
                                                    : "the window ended: " + window->readAllStandardError().toStdString();
    }

    // Opens a new window with Ctrl+N and closes it, unchanged and so without a question, with
    // Ctrl+W; then gives the first window the keyboard again. What stays must not observe what
    // went.
    static void openAndCloseAnUntitledWindow(const qmtest::XSession &session, QProcess *window, quint64 first)
    {
        const auto untitledShown = [&session](int count) {
            QElapsedTimer timer;
            timer.start();
            while (session.visibleWindows(QStringLiteral("^Untitled$")).size() != count && timer.elapsed() < 30000)
                QThread::msleep(200);
            return session.visibleWindows(QStringLiteral("^Untitled$")).size() == count;
        };
        ASSERT_TRUE(session.key(QStringLiteral("ctrl+n")));
        ASSERT_TRUE(untitledShown(1)) << stillRunning(window);
        session.focus(session.visibleWindows(QStringLiteral("^Untitled$")).front());
        ASSERT_TRUE(session.key(QStringLiteral("ctrl+w")));
        ASSERT_TRUE(untitledShown(0)) << stillRunning(window);
        session.focus(first);
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QMInstallApplicationServices();
    }

    QProcessEnvironment windowEnvironment() const
    {
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("QM_WINDOW_GEOMETRY_FILE"), mapPath());
        extra.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
        // D-Bus and a plug-in unloaded before the end keep buffers to the end of a window's
        // process: not ours, and the leak report would turn a window that ends by itself into
        // a failed one.
        extra.insert(QStringLiteral("ASAN_OPTIONS"), qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":detect_leaks=0"));
        return extra;
    }
    QString mapPath() const { return m_folder.filePath(QStringLiteral("geometry.txt")); }
    // Where the window's named part is once the map shows it; an empty rectangle after 30 s.
    QRect waitForPart(const QString &name) const
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000) {
            const GeometryMap map = readGeometryMap(mapPath());
            if (map.contains(name))
                return map.value(name);
            QThread::msleep(200);
        }
        return {};
    }
    QString path(const QString &name) const { return m_folder.filePath(name); }
    // The map once the check holds, or the last one read after 30 s.
    GeometryMap mapOnceIt(const std::function<bool(const GeometryMap &)> &check) const
    {
        QElapsedTimer timer;
        timer.start();
        GeometryMap map = readGeometryMap(mapPath());
        while (!check(map) && timer.elapsed() < 30000) {
            QThread::msleep(200);
            map = readGeometryMap(mapPath());
        }
        return map;
    }

    // The document as Ctrl+S saves it once the check holds (each try saves again), or null
    // after 30 s. The document's window must have the keyboard.
    static std::shared_ptr<QMDocument> savedOnceIt(const qmtest::XSession &session, const QString &file,
                                                   const std::function<bool(QMDocument &)> &check,
                                                   const QString &type = QMDocument::flatType())
    {
        QElapsedTimer timer;
        timer.start();
        do {
            session.key(QStringLiteral("ctrl+s"));
            QThread::msleep(300);
            auto document = QMDocument::makeDocumentWithContentsOfPath(file, type);
            if (document && check(*document))
                return document;
        } while (timer.elapsed() < 30000);
        return nullptr;
    }

    // The step Undo would take back, as the map names it ("Undo_Add_Symbol"); empty when none.
    static QString undoTitle(const GeometryMap &map)
    {
        for (auto part = map.constBegin(); part != map.constEnd(); ++part)
            if (part.key().startsWith(QLatin1String("undoTitle_")))
                return part.key().mid(10);
        return {};
    }

    // Opens the menu bar's menu and chooses the items of the titles in turn (submenus on the way).
    void choose(const qmtest::XSession &session, const QString &menu, const QStringList &titles) const
    {
        GeometryMap map = mapOnceIt([&menu](const GeometryMap &m) { return m.contains(QStringLiteral("menuBar_") + menu); });
        ASSERT_TRUE(map.contains(QStringLiteral("menuBar_") + menu)) << menu.toStdString();
        ASSERT_TRUE(session.click(map.value(QStringLiteral("menuBar_") + menu).center()));
        for (QString title : titles) {
            const QString name = QStringLiteral("menuItemTitled_") + title.replace(QLatin1Char(' '), QLatin1Char('_'));
            map = mapOnceIt([&name](const GeometryMap &m) { return m.contains(name); });
            ASSERT_TRUE(map.contains(name)) << name.toStdString();
            ASSERT_TRUE(session.click(map.value(name).center()));
        }
    }

    // launchWindow, then a second, untitled window opened and closed before the test goes on:
    // what stays must not observe what went. The window stays null when it does not show; id
    // is the first window's.
    void launchWindowAfterAnotherWent(qmtest::XSession &session, const QString &file, GeometryMap *map,
                                      QProcess **window, quint64 *id = nullptr) const
    {
        *window = launchWindow(session, file, map);
        ASSERT_TRUE(*window);
        const quint64 first = session.waitForWindow(QRegularExpression::escape(QFileInfo(file).fileName()));
        if (id)
            *id = first;
        ASSERT_NO_FATAL_FAILURE(openAndCloseAnUntitledWindow(session, *window, first));
    }

    // launchWindowAfterAnotherWent, then where the canvas shows red once it does (a fatal
    // failure when it never does).
    void launchWindowShowingRed(qmtest::XSession &session, const QString &file, GeometryMap *map, QProcess **window,
                                quint64 *id, QRect *red) const
    {
        ASSERT_NO_FATAL_FAILURE(launchWindowAfterAnotherWent(session, file, map, window, id));
        const QRect view = map->value(QStringLiteral("canvasView"));
        *red = redArea(screenshotOnceRed(session, view), view);
        ASSERT_FALSE(red->isEmpty()) << "the canvas shows no red box; " << stillRunning(*window);
    }

    // Copies the code pane's text through the clipboard; on a loaded machine the click, the keys or
    // the clipboard can lag, so an empty answer is tried again for a while.
    QString codePaneText(const qmtest::XSession &session, const GeometryMap &map) const
    {
        const QRect code = map.value(QStringLiteral("codeView"));
        QElapsedTimer timer;
        timer.start();
        QString text;
        do {
            session.click(code.center());
            QThread::msleep(300);
            session.key(QStringLiteral("ctrl+a"));
            session.key(QStringLiteral("ctrl+c"));
            QThread::msleep(500);
            text = clipboardText(session);
        } while (text.trimmed().isEmpty() && timer.elapsed() < 20000);
        return text;
    }

    // Starts the window on the file and waits until it shows, focused; null when it does not.
    QProcess *launchWindow(qmtest::XSession &session, const QString &file, GeometryMap *map) const
    {
        QFile::remove(mapPath());
        QProcess *window = session.start(QStringLiteral(QM_PROGRAM), {file}, windowEnvironment());
        *map = waitForGeometryMap(mapPath());
        const quint64 id = session.waitForWindow(QRegularExpression::escape(QFileInfo(file).fileName()));
        if (map->isEmpty() || !id)
            return nullptr;
        session.focus(id);
        return window;
    }

    // The code pane's text once it satisfies the test, or the last text read: the pane colours
    // new code on a worker before it shows it.
    template <typename Test>
    QString codePaneTextOnce(const qmtest::XSession &session, const GeometryMap &map, Test &&accept) const
    {
        QElapsedTimer timer;
        timer.start();
        QString text = codePaneText(session, map);
        while (!accept(text) && timer.elapsed() < 30000) {
            QThread::msleep(1000);
            text = codePaneText(session, map);
        }
        return text;
    }

    QString codePaneTextOnceItIs(const qmtest::XSession &session, const GeometryMap &map, const QString &expected) const
    {
        return codePaneTextOnce(session, map, [&expected](const QString &text) { return text == expected; });
    }

private:
    QTemporaryDir m_folder;
};

} // namespace qmtest
