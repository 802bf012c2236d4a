// The desk tabs, the code header bar and the preview window in the window under Xvfb, by real
// X input: add, rename, drag and close tabs, switch the target, open the preview from the View
// menu and compare it, in web mode and in bitmap mode, with pictures of the canvas drawn here.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPainter>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "common/CanvasPlacementTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"

namespace {

using qmtest::ApplicationWindowTest;
using qmtest::GeometryMap;
using qmtest::readGeometryMap;

class DeskTabsEndToEndTest : public ApplicationWindowTest {
protected:
    // The desk names of the file once they are the expected ones (each check saves first).
    QStringList savedDesksOnceThey(const qmtest::XSession &session, const QString &file, const QStringList &expected) const
    {
        QElapsedTimer timer;
        timer.start();
        QStringList names;
        do {
            session.key(QStringLiteral("ctrl+s"));
            QThread::msleep(500);
            names.clear();
            if (const auto document = QMDocument::makeDocumentWithContentsOfPath(file, QMDocument::flatType()))
                for (const auto &desk : document->desks())
                    names << desk->name();
        } while (names != expected && timer.elapsed() < 30000);
        return names;
    }
};

// The pixels of the preview that differ from the canvas drawn here (its background and the red
// rectangle, away from the rectangle's antialiased edges), once there are none or after 30 s.
int differentPixelsOnceTheSame(const qmtest::XSession &session, const QRect &preview, const QColor &background)
{
    QImage picture(preview.size(), QImage::Format_ARGB32);
    picture.fill(background);
    QPainter(&picture).fillRect(QRect(40, 150 - 30 - 50, 80, 50), Qt::red);
    const QRect edge(38, 68, 84, 54);
    QElapsedTimer timer;
    timer.start();
    int different = 0;
    do {
        if (different)
            QThread::msleep(300);
        const QImage shot = session.screenshot(preview);
        different = 0;
        for (int y = 2; y < picture.height() - 2; y += 3)
            for (int x = 2; x < picture.width() - 2; x += 3) {
                if (edge.contains(x, y) && !edge.adjusted(4, 4, -4, -4).contains(x, y))
                    continue;
                const QRgb a = shot.pixel(x, y), b = picture.pixel(x, y);
                different += std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8
                             || std::abs(qBlue(a) - qBlue(b)) > 8;
            }
        if (qEnvironmentVariableIsSet("QM_KEEP_SCREENSHOT"))
            shot.save(qEnvironmentVariable("QM_KEEP_SCREENSHOT"));
    } while (different && timer.elapsed() < 30000);
    return different;
}

// The top-level windows shown on the screen, with their names and frames.
QStringList shownWindowsOnScreen(const qmtest::XSession &session)
{
    QByteArray out;
    session.xdotool({QStringLiteral("search"), QStringLiteral("--maxdepth"), QStringLiteral("1"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), QStringLiteral(".*")},
                    &out);
    QStringList shown;
    const QRect screen(QPoint(0, 0), session.screenSize());
    for (const QByteArray &line : out.trimmed().split('\n')) {
        const quint64 id = line.toULongLong();
        if (!id)
            continue;
        const QRect frame = session.windowGeometry(id);
        if (!frame.intersects(screen))
            continue;
        QByteArray name;
        session.xdotool({QStringLiteral("getwindowname"), QString::number(id)}, &name);
        // The search starts at the root window, which covers the screen without a name.
        if (frame == screen && name.trimmed().isEmpty())
            continue;
        shown << QStringLiteral("%1 %2x%3+%4+%5")
                     .arg(QString::fromUtf8(name.trimmed()))
                     .arg(frame.width())
                     .arg(frame.height())
                     .arg(frame.x())
                     .arg(frame.y());
    }
    return shown;
}

// Canvas 200 × 150, pale blue, with a red rectangle at (40, 30, 80, 50) in canvas points (y up).
void saveDocument(const QString &path)
{
    auto document = QMDocument::makeDocument();
    const auto desk = document->desks().front();
    desk->setName(QStringLiteral("Main"));
    const auto canvas = desk->canvases().front();
    canvas->setSize(qm::Size(200, 150));
    canvas->setBackgroundColor(qm::Color::rgb(0.75, 0.85, 1.0));
    auto red = QMColor::colorWithName(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0), document->library());
    document->library()->addLibraryItem(red);
    auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
    rectangle->setFill(red);
    canvas->rootGroup()->addGraphic(rectangle);
    qmtest::placeInCanvasSpace(*rectangle, qm::Rect(40, 30, 80, 50));
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    desk->setSelectedCanvases(selected);
    ASSERT_TRUE(document->saveToPath(path, QMDocument::flatType()));
}

TEST_F(DeskTabsEndToEndTest, TabsHeaderAndPreviewFollowTheUser)
{
    const QString file = path(QStringLiteral("tabs.qmvd"));
    saveDocument(file);
    ASSERT_FALSE(HasFatalFailure());
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = launchWindow(session, file, &map);
    ASSERT_TRUE(window);
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("deskTab_0")); });
    ASSERT_TRUE(map.contains(QStringLiteral("addDeskTab")));

    // Add a desk and rename it by a double click.
    session.click(map.value(QStringLiteral("addDeskTab")).center());
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("deskTab_1")); });
    const QRect second = map.value(QStringLiteral("deskTab_1"));
    ASSERT_TRUE(second.isValid());
    session.mouseMove(second.center());
    session.xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                     QStringLiteral("60"), QStringLiteral("1")});
    QThread::msleep(500);
    session.key(QStringLiteral("ctrl+a"));
    session.type(QStringLiteral("Icons"));
    session.key(QStringLiteral("Return"));
    EXPECT_EQ(savedDesksOnceThey(session, file, {"Main", "Icons"}), QStringList({"Main", "Icons"}));

    // The tab bar against a picture: two desk tabs of 200 points after the Stylebook tab.
    map = readGeometryMap(mapPath());
    const QRect bar = map.value(QStringLiteral("tabBar"));
    EXPECT_EQ(map.value(QStringLiteral("deskTab_0")).width(), 201);
    EXPECT_EQ(map.value(QStringLiteral("deskTab_0")).left() - bar.left(), 199);

    // Drag the new tab left past half a tab.
    const QRect icons = map.value(QStringLiteral("deskTab_1"));
    session.drag(icons.center(), icons.center() - QPoint(int(icons.width() * 0.7), 0), 14);
    EXPECT_EQ(savedDesksOnceThey(session, file, {"Icons", "Main"}), QStringList({"Icons", "Main"}));

    // Close the first tab through its close button and the question's first button.
    QThread::msleep(600);
    map = readGeometryMap(mapPath());
    const QRect first = map.value(QStringLiteral("deskTab_0"));
    session.mouseMove(first.center());
    QThread::msleep(200);
    session.click(first.topLeft() + QPoint(12, 12));
    // Without a window manager the question does not take the focus by itself.
    const quint64 question = session.waitForWindow(QStringLiteral("^Delete Tab$"));
    ASSERT_NE(question, 0u) << "no question before deleting";
    session.focus(question);
    session.key(QStringLiteral("Return"));
    QThread::msleep(500);
    session.focus(session.waitForWindow(QStringLiteral("tabs.qmvd")));
    EXPECT_EQ(savedDesksOnceThey(session, file, {"Main"}), QStringList({"Main"}));

    // Switch the target to SVG from the header: its pop-ups and the code pane follow.
    map = readGeometryMap(mapPath());
    EXPECT_TRUE(map.contains(QStringLiteral("header_iosVersionPopUpButton")));
    session.click(map.value(QStringLiteral("header_targetPopUpButton")).center());
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("menuItem_tag32")); });
    ASSERT_TRUE(map.contains(QStringLiteral("menuItem_tag32")));
    session.click(map.value(QStringLiteral("menuItem_tag32")).center());
    map = mapOnceIt([](const GeometryMap &m) { return !m.contains(QStringLiteral("header_iosVersionPopUpButton")); });
    EXPECT_FALSE(map.contains(QStringLiteral("header_iosVersionPopUpButton")));
    EXPECT_FALSE(map.contains(QStringLiteral("header_memoryPopUpButton")));
    EXPECT_TRUE(map.contains(QStringLiteral("header_originPopUpButton")));
    QElapsedTimer timer;
    timer.start();
    QString code = codePaneText(session, map);
    while (!code.contains(QLatin1String("<svg")) && timer.elapsed() < 30000) {
        QThread::msleep(1000);
        code = codePaneText(session, map);
    }
    EXPECT_TRUE(code.contains(QLatin1String("<svg"))) << code.left(200).toStdString();

    // The View menu opens the preview window; the item is checked while it shows.
    session.click(map.value(QStringLiteral("menuBar_View")).center());
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("menuItem_togglePreviewWindow:")); });
    EXPECT_FALSE(map.contains(QStringLiteral("menuItemChecked_togglePreviewWindow:")));
    session.click(map.value(QStringLiteral("menuItem_togglePreviewWindow:")).center());
    // The view is mapped before the window manager's size reaches it: wait for its size.
    map = mapOnceIt([](const GeometryMap &m) { return m.value(QStringLiteral("previewView")).size() == QSize(200, 150); });
    const QRect preview = map.value(QStringLiteral("previewView"));
    ASSERT_EQ(preview.size(), QSize(200, 150));
    // The SVG target opens in web mode: the web engine's picture of the generated document,
    // which has no background, on white.
    EXPECT_TRUE(map.contains(QStringLiteral("previewWebMode")));
    EXPECT_EQ(differentPixelsOnceTheSame(session, preview, Qt::white), 0) << "web mode";
    // The switch's other side: the canvas renderer's picture, background and all.
    session.click(map.value(QStringLiteral("previewBitmapMode")).center());
    EXPECT_EQ(differentPixelsOnceTheSame(session, preview, QColor::fromRgbF(0.75f, 0.85f, 1.0f)), 0) << "bitmap mode";
    session.click(map.value(QStringLiteral("previewWebMode")).center());
    EXPECT_EQ(differentPixelsOnceTheSame(session, preview, Qt::white), 0) << "web mode again";
    // Nothing the capture uses is on the screen: only the document window and the preview.
    QStringList others;
    for (const QString &shown : shownWindowsOnScreen(session))
        if (!shown.contains(QLatin1String("tabs.qmvd")) && !shown.startsWith(QLatin1String("Preview ")))
            others << shown;
    EXPECT_TRUE(others.isEmpty()) << others.join(QStringLiteral(", ")).toStdString();
    map = readGeometryMap(mapPath());
    session.click(map.value(QStringLiteral("menuBar_View")).center());
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("menuItem_togglePreviewWindow:")); });
    EXPECT_TRUE(map.contains(QStringLiteral("menuItemChecked_togglePreviewWindow:")));
    session.key(QStringLiteral("Escape"));
    window->terminate();
    window->waitForFinished(10000);
}

} // namespace
