// The window's own title bar under Xvfb, by real X input: a light of a window that is not the
// active one acts on the first click, without a click to activate the window first.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "document/QMDocument.h"

namespace {

using qmtest::ApplicationWindowTest;

// Whether any pixel of the area is coloured rather than grey: the lights of an active or hovered
// title bar are, the inactive ones are not.
bool showsColour(const QImage &shot, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60)
                return true;
        }
    return false;
}

class OwnTitleBarEndToEndTest : public ApplicationWindowTest {};

TEST_F(OwnTitleBarEndToEndTest, ALightOfAnInactiveWindowActsOnTheFirstClick)
{
    const QString first = path(QStringLiteral("first.qmvd")), second = path(QStringLiteral("second.qmvd"));
    for (const QString &file : {first, second})
        ASSERT_TRUE(QMDocument::makeDocument()->saveToPath(file, QMDocument::flatType()));
    // The setting that turns the own title bar on, in the window's settings folder.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("config/Quillmark"))));
    QFile settings(path(QStringLiteral("config/Quillmark/Quillmark.conf")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nOwnTitleBar=true\n");
    settings.close();

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    QProcess *window = session.start(QStringLiteral(QM_PROGRAM), {first, second}, windowEnvironment());
    const quint64 firstId = session.waitForWindow(QStringLiteral("^first\\.qmvd"), 60000);
    const quint64 secondId = session.waitForWindow(QStringLiteral("^second\\.qmvd"), 60000);
    ASSERT_TRUE(firstId && secondId);
    // Apart, the second below and right of the first's lights, and the second one active.
    session.xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(firstId), QStringLiteral("0"),
                     QStringLiteral("0")});
    session.xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), QString::number(secondId),
                     QStringLiteral("300"), QStringLiteral("200")});
    session.mouseMove(QPoint(1390, 990));
    session.focus(secondId);
    const QRect firstFrame = session.windowGeometry(firstId);
    ASSERT_EQ(firstFrame.topLeft(), QPoint(0, 0));
    const QRect lights(5, 3, 65, 18);
    // The first window's lights turn grey once it is no longer the active one.
    QElapsedTimer timer;
    timer.start();
    while (showsColour(session.screenshot(lights), lights.translated(-lights.topLeft())) && timer.elapsed() < 30000)
        QThread::msleep(300);
    ASSERT_FALSE(showsColour(session.screenshot(lights), lights.translated(-lights.topLeft())))
        << "the first window still looks active";

    // One click on its close light closes it; the second stays.
    session.click(QPoint(5 + 12, 3 + 9));
    timer.restart();
    QByteArray found;
    while (session.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                            QStringLiteral("^first\\.qmvd")},
                           &found)
           && timer.elapsed() < 30000)
        QThread::msleep(200);
    EXPECT_FALSE(session.xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                  QStringLiteral("^first\\.qmvd")}))
        << "the first click did not close the window";
    EXPECT_NE(session.waitForWindow(QStringLiteral("^second\\.qmvd"), 5000), 0u);
    window->terminate();
    window->waitForFinished(10000);
}

} // namespace
