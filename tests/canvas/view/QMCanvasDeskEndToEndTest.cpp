// Canvases moved and resized, the desk panned and a guide dragged off its canvas in the
// canvas host with real X input: each edit gives the archive the same edit through the
// model gives, and one undo restores the archive of before.
#include <cmath>
#include <functional>
#include <memory>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/view/QMCanvasView.h"
#include "CanvasHostTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "document/CanvasTestSupport.h"
#include "graphics/QMModelViewTransformer.h"

namespace {

class CanvasDeskEndToEndTest : public CanvasTest {
protected:
    QByteArray ask(const QByteArray &command) { return host->ask(command); }
    QByteArray archive() { return host->archive(); }
    QPoint deskPoint(double x, double y) { return host->screenPoint("deskpoint", x, y); }
    // The zoom and the canvases' bounds.
    double zoom() { return ask("desk").split(' ').value(0).toDouble(); }
    QByteArray canvasBounds() { return ask("desk").split(' ').mid(1).join(' '); }
    // The gesture changes the archive to what the model command gives; undo restores it.
    void expectSameAsModelEdit(const char *what, const std::function<void()> &gesture, const QByteArray &modelEdit)
    {
        const QByteArray before = archive();
        ASSERT_FALSE(before.isEmpty());
        gesture();
        qmtest::XSession::settle(300);
        const QByteArray after = archive();
        EXPECT_NE(after, before) << what;
        ask("undo");
        EXPECT_TRUE(archive() == before) << what << ": undo";
        ASSERT_EQ(ask(modelEdit), QByteArray()) << what;
        const QByteArray model = archive();
        EXPECT_TRUE(model == after) << what << ": model edit";
        documentFromHostArchive(after);
    }

    // The screen against a picture drawn here: the canvas's background inside its new place and
    // the desk's colour (a 5-level difference from white) in the strip it left, away from edges,
    // shadows, the origin marker and the guide.
    void expectMovedCanvasOnScreen(const qmtest::XSession &session, const qm::Rect &from, const qm::Rect &to,
                                   double guideX)
    {
        const QImage screen = session.screenshot();
        ASSERT_FALSE(screen.isNull());
        const auto screenRect = [&](const qm::Rect &r) {
            return QRect(deskPoint(r.minX(), r.maxY()), deskPoint(r.maxX(), r.minY())).normalized();
        };
        const QRect now = screenRect(to), before = screenRect(from);
        const int margin = 8;
        QImage expected(screen.size(), QImage::Format_ARGB32);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            painter.fillRect(now.adjusted(margin, margin, -margin, -margin), QColor(Qt::white));
            const QRect strip(QPoint(before.left() + margin, std::max(before.top(), now.top()) + margin),
                              QPoint(now.left() - margin, std::min(before.bottom(), now.bottom()) - margin));
            ASSERT_GT(strip.width(), 4);
            const qm::Color desk = QMCanvasView::backgroundColor();
            painter.fillRect(strip, QColor::fromRgbF(float(desk.red), float(desk.green), float(desk.blue)));
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            const int guide = deskPoint(to.minX() + guideX, to.midY()).x();
            painter.fillRect(QRect(guide - 4, 0, 9, expected.height()), Qt::transparent);
        }
        const PictureComparison match = compareWithPicture(screen, expected);
        EXPECT_GT(match.compared, 1000);
        EXPECT_EQ(match.apart, 0) << "of " << match.compared;
    }

    std::unique_ptr<CanvasHostSession> host;
};

TEST_F(CanvasDeskEndToEndTest, MoveAndResizeACanvasPanAndDragAGuideOffItsCanvas)
{
    qmtest::XSession session;
    if (!session.isRunning())
        GTEST_SKIP() << session.error().toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QMDocument::registerArchiveClasses();
    // A second canvas below and left of the first keeps the desk's origin where it is.
    canvas->setBounds(qm::Rect(0, 0, 300, 200));
    addCanvas(QStringLiteral("Corner"), qm::Size(100, 100))->setBounds(qm::Rect(-250, -250, 100, 100));
    document->setShowCustomGuides(true);
    canvas->addCustomLineMagnetWithLine({{150, 0}, {150, 1}});
    document->beginChanges();
    desk->setSingleSelectedCanvas(canvas);
    document->endChanges();
    const QString input = folder.filePath(QStringLiteral("desk-doc"));
    ASSERT_TRUE(document->writeToPath(input, QMDocument::packageType()));

    host = std::make_unique<CanvasHostSession>(session);
    QString error;
    ASSERT_TRUE(host->start(input, QStringLiteral("desk-doc"), &error)) << error.toStdString();
    const double z = zoom();
    ASSERT_GT(z, 0);
    ASSERT_EQ(canvasBounds(), "0,0,300,200 -250,-250,100,100");

    // The move band lies just above the top edge; screen y down is desk y negative.
    const double dx = std::round(40 / z), dy = std::round(20 / z);
    const QByteArray moved = QByteArray::number(dx) + ',' + QByteArray::number(dy) + ",300,200";
    expectSameAsModelEdit(
        "move",
        [&] {
            // Clear of the guide, whose line runs on through the band.
            const QPoint band = deskPoint(60, 200 + 6 / z);
            ASSERT_TRUE(session.drag(band, band + QPoint(40, -20)));
        },
        "setbounds 0 " + moved.split(',').join(' '));
    EXPECT_EQ(canvasBounds(), moved + " -250,-250,100,100");
    expectMovedCanvasOnScreen(session, {0, 0, 300, 200}, {dx, dy, 300, 200}, 150);

    // The right side handle, pressed on its pixel rather than its exact place.
    const double dw = std::round(30 / z);
    const QByteArray resized =
        QByteArray::number(dx) + ',' + QByteArray::number(dy) + ',' + QByteArray::number(300 + dw) + ",200";
    expectSameAsModelEdit(
        "resize",
        [&] {
            const QPoint handle = deskPoint(dx + 300, dy + 100);
            ASSERT_TRUE(session.drag(handle, handle + QPoint(30, 0)));
        },
        "setbounds 0 " + resized.split(',').join(' '));
    EXPECT_EQ(canvasBounds(), resized + " -250,-250,100,100");

    // Panning moves the desk on screen with the pointer and leaves the canvases.
    const QPoint start = deskPoint(dx + 100, dy + 100), cornerBefore = deskPoint(0, 0);
    ASSERT_TRUE(session.keyDown(QStringLiteral("space")));
    qmtest::XSession::settle(100);
    ASSERT_TRUE(session.drag(start, start + QPoint(-60, 40)));
    ASSERT_TRUE(session.keyUp(QStringLiteral("space")));
    qmtest::XSession::settle(300);
    const QPoint shift = deskPoint(0, 0) - cornerBefore;
    EXPECT_LE((shift - QPoint(-60, 40)).manhattanLength(), 2) << shift.x() << ", " << shift.y();
    EXPECT_EQ(canvasBounds(), resized + " -250,-250,100,100");
    EXPECT_EQ(ask("guides"), "150,0,150,1");

    // The guide, dragged left past the canvas's left edge, is gone.
    expectSameAsModelEdit(
        "guide",
        [&] {
            const QPoint guide = host->screenPoint("point", 150, 100);
            ASSERT_TRUE(session.drag(guide, guide - QPoint(int(std::ceil(200 * z)), 0)));
        },
        "removeguide 0");
    EXPECT_EQ(ask("guides"), QByteArray());
    EXPECT_EQ(host->process()->state(), QProcess::Running)
        << host->process()->readAllStandardError().toStdString();
}

} // namespace
