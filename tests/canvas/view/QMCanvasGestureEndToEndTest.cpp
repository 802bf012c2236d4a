// Drawing, copying and selecting in the canvas host with real X input: after each gesture
// the model holds what the gesture means, and one undo restores the archive byte for byte.
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "CanvasHostTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "platform/Point.h"

namespace {

class CanvasGestureEndToEndTest : public ::testing::Test {
protected:
    QByteArray ask(const QByteArray &command) { return host.ask(command); }
    QPoint screenPoint(qm::Point canvasPoint) { return host.screenPoint("point", canvasPoint.x, canvasPoint.y); }
    QByteArray archive() { return host.archive(); }
    void dragCanvas(qm::Point from, qm::Point to) { ASSERT_TRUE(session.drag(screenPoint(from), screenPoint(to))); }
    // The gesture gives the graphics ("x,y,w,h,selected" in canvas space, bottom up) and one
    // undo the archive of before.
    void checkGesture(const char *what, const QByteArray &graphics, const std::function<void()> &gesture)
    {
        const QByteArray before = archive();
        ASSERT_FALSE(before.isEmpty());
        gesture();
        qmtest::XSession::settle(300);
        EXPECT_EQ(ask("graphics"), graphics) << what;
        const QByteArray after = archive();
        EXPECT_NE(after, before) << what << ": unchanged";
        ask("undo");
        EXPECT_EQ(archive(), before) << what << ": undo";
        // Again, so that the next gesture starts from this one's result.
        gesture();
        qmtest::XSession::settle(300);
    }

    qmtest::XSession session;
    CanvasHostSession host{session};
};

TEST_F(CanvasGestureEndToEndTest, DrawASquareCopyWithOptionAndSelectWithABand)
{
    if (!session.isRunning())
        GTEST_SKIP() << session.error().toStdString();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("blank.svg"));
    {
        QFile svg(file);
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\"></svg>");
    }
    QString error;
    ASSERT_TRUE(host.start(file, QStringLiteral("blank\\.svg"), &error)) << error.toStdString();

    checkGesture("rectangle", "20,20,80,40,1", [&] {
        ask("tool 1");
        dragCanvas({20, 20}, {100, 60});
    });
    // 40 wide and 50 high: Shift squares it.
    checkGesture("square", "20,20,80,40,0 130,20,50,50,1", [&] {
        ask("tool 1");
        session.keyDown(QStringLiteral("Shift_L"));
        qmtest::XSession::settle(100);
        dragCanvas({130, 20}, {170, 70});
        // Steps read the keys live: the host takes the last motion before the key goes up.
        ask("graphics");
        session.keyUp(QStringLiteral("Shift_L"));
    });
    checkGesture("copy", "20,20,80,40,0 130,20,50,50,0 30,70,80,40,1", [&] {
        session.keyDown(QStringLiteral("alt"));
        qmtest::XSession::settle(100);
        dragCanvas({50, 40}, {60, 90});
        ask("graphics");
        session.keyUp(QStringLiteral("alt"));
    });
    checkGesture("band", "20,20,80,40,1 130,20,50,50,0 30,70,80,40,0", [&] { dragCanvas({5, 5}, {115, 65}); });
}

} // namespace
