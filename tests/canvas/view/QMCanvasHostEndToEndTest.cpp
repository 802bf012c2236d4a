// The canvas view as a user meets it: the host window on a real X display, driven by
// xdotool, checked through screenshots.
#include <QDeadlineTimer>
#include <QDir>
#include <QHash>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

#include "CanvasHostTestSupport.h"
#include "common/XSessionTestSupport.h"

namespace {

// The share of pixels of `shown` (inside `area`) that differ by more than a few levels from
// `expected` moved by (dx, dy).
double shareApart(const QImage &shown, const QImage &expected, QRect area, int dx, int dy)
{
    long apart = 0, total = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int ex = x + dx, ey = y + dy;
            if (ex < 0 || ey < 0 || ex >= expected.width() || ey >= expected.height())
                continue;
            const QRgb a = shown.pixel(x, y), b = expected.pixel(ex, ey);
            ++total;
            apart += std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8
                     || std::abs(qBlue(a) - qBlue(b)) > 8;
        }
    return total ? double(apart) / double(total) : 1;
}

// The shift within ±range that brings `expected` closest to `shown`, and how close.
std::pair<QPoint, double> bestShift(const QImage &shown, const QImage &expected, QRect area, QRect range)
{
    std::pair<QPoint, double> best{QPoint(), 2};
    for (int dy = range.top(); dy <= range.bottom(); ++dy)
        for (int dx = range.left(); dx <= range.right(); ++dx) {
            const double share = shareApart(shown, expected, area, dx, dy);
            if (share < best.second)
                best = {QPoint(dx, dy), share};
        }
    return best;
}

// The area's next picture once it differs from `previous` and has stopped changing; a loaded
// machine may take seconds to animate and repaint.
QImage nextPicture(const qmtest::XSession &session, const QRect &area, const QImage &previous)
{
    const QRect all(QPoint(0, 0), area.size());
    QImage shot;
    const QDeadlineTimer deadline(30000);
    do {
        qmtest::XSession::settle(100);
        shot = session.screenshot(area);
    } while (!deadline.hasExpired() && (shot.isNull() || shareApart(shot, previous, all, 0, 0) < 0.001));
    for (QImage before = shot; !deadline.hasExpired(); before = shot) {
        qmtest::XSession::settle(300);
        shot = session.screenshot(area);
        if (!shot.isNull() && shareApart(shot, before, all, 0, 0) == 0)
            break;
    }
    return shot;
}

TEST(CanvasHostEndToEndTest, OpenZoomScrollAndSwitchDesks)
{
    qmtest::XSession session;
    if (!session.isRunning())
        GTEST_SKIP() << session.error().toStdString();
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QM_CANVAS_HOST_LAYOUT"), QStringLiteral("1"));
    // Mesa's software OpenGL, taken on request: the window journeys cover the painted path.
    extra.insert(QStringLiteral("QM_CANVAS_VIEW_GL"), QStringLiteral("1"));
    const QTemporaryDir settings;
    ASSERT_TRUE(giveHostSettingsOfItsOwn(settings, extra));
    QProcess *host = session.start(QStringLiteral(QM_PROGRAM),
                                   {QStringLiteral(QM_SOURCE_DIR "/examples/harbour.svg")}, extra);
    const quint64 window = session.waitForWindow(QStringLiteral("harbour\\.svg"));
    ASSERT_NE(window, 0u) << host->readAllStandardError().toStdString();
    QHash<QString, QRect> layout;
    QByteArray picture;
    for (int i = 0; i < 100 && picture.isEmpty(); ++i) {
        host->waitForReadyRead(200);
        while (host->canReadLine()) {
            const QList<QByteArray> words = host->readLine().trimmed().split(' ');
            if (words.size() == 2 && words[0] == "picture")
                picture = words[1];
            if (words.size() == 5)
                layout.insert(QString::fromLatin1(words[0]),
                              QRect(words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt()));
        }
    }
    ASSERT_EQ(layout.size(), 5);
    EXPECT_EQ(picture, "opengl") << "Mesa's OpenGL draws the tiles on request";
    const QPoint origin = session.windowGeometry(window).topLeft();
    for (QRect &r : layout)
        r.translate(origin);
    const QRect viewArea = layout.value(QStringLiteral("canvasView"));
    const auto centreOf = [&layout](const char *name) { return layout.value(QString::fromLatin1(name)).center(); };
    session.focus(window);

    // Fitted: the 320 × 200 drawing at 200 %, centred, shows the dusk sky (blue on top).
    QImage blank(viewArea.size(), QImage::Format_ARGB32);
    blank.fill(Qt::black);
    const QImage fitted = nextPicture(session, viewArea, blank);
    ASSERT_FALSE(fitted.isNull());
    const QPoint middle(viewArea.width() / 2, viewArea.height() / 2);
    const QRgb sky = fitted.pixel(middle.x(), middle.y() - 190);
    EXPECT_GT(qBlue(sky), qRed(sky)) << "the top of the drawing is the dusk's blue";
    EXPECT_EQ(fitted.pixel(middle.x() - 330, middle.y()), fitted.pixel(5, 5)) << "the desk's background left of it";
    EXPECT_NE(fitted.pixel(middle.x() - 310, middle.y()), fitted.pixel(5, 5)) << "the drawing begins 320 to the left";

    // Zoom in: the centre stays and every pixel of the drawing doubles.
    ASSERT_TRUE(session.click(centreOf("zoomInButton")));
    const QImage zoomed = nextPicture(session, viewArea, fitted);
    const QRect centre(middle - QPoint(100, 80), QSize(200, 160));
    QImage doubled = fitted.copy(QRect(middle - QPoint(50, 40), QSize(100, 80))).scaled(200, 160);
    QImage expectedZoom = zoomed.copy();
    {
        QPainter painter(&expectedZoom);
        painter.drawImage(centre.topLeft(), doubled);
    }
    const auto [zoomShift, zoomApart] = bestShift(zoomed, expectedZoom, centre, QRect(-3, -3, 7, 7));
    EXPECT_LT(zoomApart, 0.03) << "shifted by " << zoomShift.x() << ", " << zoomShift.y();
    EXPECT_GT(shareApart(zoomed, fitted, centre, 0, 0), 0.2) << "the picture did change";

    // Scroll with the wheel over the view: the picture moves up by whole steps. The pointer
    // over the view outlines the graphic under it first, which then scrolls with the rest.
    ASSERT_TRUE(session.mouseMove(viewArea.center()));
    qmtest::XSession::settle(1500);
    const QImage pointed = session.screenshot(viewArea);
    ASSERT_FALSE(pointed.isNull());
    ASSERT_TRUE(session.xdotool({QStringLiteral("click"), QStringLiteral("5")}));
    const QImage scrolled = nextPicture(session, viewArea, pointed);
    const QRect band(QPoint(100, 100), QSize(viewArea.width() - 200, viewArea.height() - 200));
    const auto [scrollShift, scrollApart] = bestShift(scrolled, pointed, band, QRect(0, 0, 1, 81));
    EXPECT_LT(scrollApart, 0.01);
    EXPECT_EQ(scrollShift.x(), 0);
    EXPECT_EQ(scrollShift.y(), 40) << "one wheel notch scrolls 40 pixels";

    // A new desk shows its own empty canvas; back on the first, zoom and scroll are as left.
    ASSERT_TRUE(session.click(centreOf("addDeskButton")));
    const QImage otherDesk = nextPicture(session, viewArea, scrolled);
    EXPECT_GT(shareApart(otherDesk, scrolled, band, 0, 0), 0.2);
    ASSERT_TRUE(session.click(centreOf("firstDeskTab")));
    const QImage back = nextPicture(session, viewArea, otherDesk);
    EXPECT_LT(shareApart(back, scrolled, QRect(QPoint(0, 0), viewArea.size()), 0, 0), 0.001);
    EXPECT_EQ(host->state(), QProcess::Running) << host->readAllStandardError().toStdString();
}

} // namespace
