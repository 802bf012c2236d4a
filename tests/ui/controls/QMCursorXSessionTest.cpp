// An artwork cursor on a real X server: a window of a child on Xvfb carries the platform cursor
// made from the 45° resize picture, the pointer is moved over it with xdotool, and the server's
// current cursor (read through XFixes) must be the picture's pixels with the hot spot (7, 7)
// points, at pixel ratios 1 and 2.
#include <cstdio>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "artwork/QMIcons.h"
#include "common/XCursorTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "ui/controls/QMCursorConversion.h"
#include "platform/qt/QtImage.h"

namespace {

const char kCursorProbeTitle[] = "QMCursorProbe";

TEST(CursorXSessionTest, TheServerShowsTheResizeCursorAtRatiosOneAndTwo)
{
    const qmtest::ServerCursorReader reader;
    ASSERT_TRUE(reader.isUsable()) << "libX11 or libXfixes could not be opened";
    for (int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        qmtest::XSession session({400, 300});
        ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
        QProcess *child = session.start(QCoreApplication::applicationFilePath(),
                                        {QStringLiteral("--gtest_also_run_disabled_tests"),
                                         QStringLiteral("--gtest_filter=CursorXSessionChild.DISABLED_ShowsTheResizeCursor")},
                                        extra);
        const quint64 window = session.waitForWindow(QString::fromLatin1(kCursorProbeTitle));
        ASSERT_NE(window, 0u) << child->readAllStandardError().constData();
        ASSERT_TRUE(session.mouseMove(session.windowGeometry(window).center()));

        const QImage expected = qm::toQImage(QMIcons::cursorResizeWithAngle(45, ratio).image);
        qmtest::ServerCursorReader::Cursor shown;
        const QDeadlineTimer deadline(10000);
        do {
            qmtest::XSession::settle(100);
            shown = reader.current(session.display());
        } while (shown.image.size() != expected.size() && !deadline.hasExpired());
        ASSERT_EQ(shown.image.size(), expected.size());
        EXPECT_EQ(shown.hotSpot, QPoint(7, 7) * ratio);
        EXPECT_LE(qmtest::largestChannelDifference(shown.image, expected), 1);

        // The widget's own account of its cursor: the pixmap at the ratio, and the hot spot in its
        // pixels, as the X11 platform takes it.
        QByteArray report = child->readAllStandardOutput();
        const QDeadlineTimer reportDeadline(10000);
        while (!report.contains('\n' + QByteArray("cursor ")) && !reportDeadline.hasExpired()) {
            child->waitForReadyRead(200);
            report += child->readAllStandardOutput();
        }
        EXPECT_TRUE(report.contains(
            QStringLiteral("hot=%1,%1 pixels=%2x%2 ratio=%3").arg(7 * ratio).arg(16 * ratio).arg(ratio).toLatin1()))
            << report.constData();
    }
}

// Run by the test above in a child on the X display: a window whose cursor is the resize
// picture at the window's pixel ratio, which reports that cursor and waits to be ended.
TEST(CursorXSessionChild, DISABLED_ShowsTheResizeCursor)
{
    QWidget widget;
    widget.setWindowTitle(QString::fromLatin1(kCursorProbeTitle));
    widget.resize(200, 150);
    const double ratio = widget.devicePixelRatioF();
    widget.setCursor(cursorFromArtwork(QMIcons::cursorResizeWithAngle(45, ratio), ratio));
    widget.show();
    const QCursor cursor = widget.cursor();
    std::printf("cursor hot=%d,%d pixels=%dx%d ratio=%g\n", cursor.hotSpot().x(), cursor.hotSpot().y(),
                cursor.pixmap().width(), cursor.pixmap().height(), cursor.pixmap().devicePixelRatio());
    std::fflush(stdout);
    QTimer::singleShot(60000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
}

} // namespace
