/*
 * Starts X sessions and checks what programs inside them see: a pointer move read back by xdotool,
 * screenshots of the size asked for, the GLX extension, and separate displays for two sessions
 * alive at once.
 */
#include <gtest/gtest.h>

#include "common/XSessionTestSupport.h"

namespace {

TEST(XSession, PointerMovesAndTheScreenIsCaptured)
{
    qmtest::XSession session({640, 480});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();

    ASSERT_TRUE(session.mouseMove({123, 45}));
    QByteArray where;
    ASSERT_TRUE(session.xdotool({u"getmouselocation"_qs, u"--shell"_qs}, &where));
    EXPECT_TRUE(where.contains("X=123\n")) << where.constData();
    EXPECT_TRUE(where.contains("Y=45\n")) << where.constData();

    const QImage whole = session.screenshot();
    EXPECT_EQ(whole.size(), QSize(640, 480));
    EXPECT_EQ(session.screenshot(QRect(10, 20, 30, 40)).size(), QSize(30, 40));
}

// The canvas's texture path needs GLX on the test display.
TEST(XSession, OffersGlx)
{
    qmtest::XSession session({320, 240});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    QProcess info;
    // xdpyinfo finds its display through the environment, so it needs the session's own; otherwise
    // it would describe whatever display the test process itself runs on.
    info.setProcessEnvironment(session.environment());
    info.start(u"xdpyinfo"_qs, {u"-queryExtensions"_qs});
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(info.readAllStandardOutput().contains("GLX"));
}

TEST(XSession, TwoSessionsGetTwoDisplays)
{
    qmtest::XSession a({64, 64});
    qmtest::XSession b({64, 64});
    ASSERT_TRUE(a.isRunning() && b.isRunning());
    EXPECT_NE(a.display(), b.display());
}

} // namespace
