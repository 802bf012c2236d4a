// The corners section in the application window, under Xvfb with real X input: a rectangle
// selected on the canvas shows its name and radius fields, and its identity, corners, position
// and transformation sections show controls, not their names; a typed radius rounds the box on the canvas (compared with the rounded
// box the test draws) and in the code pane; one undo squares it again, and redo and undo after
// it bring back exactly the code of each.
#include <gtest/gtest.h>

#include <cmath>

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMRectangle.h"
#include "library/QMLibrary.h"

namespace {

using ShapeSectionsWindowTest = qmtest::ApplicationWindowTest;

// The box with rounded corners as the test expects it: red inside the outline, the canvas's
// white in the cut corners, nothing compared within 3 pixels of the outline, at the selection's
// handles or outside the area.
QImage pictureOfRoundedBox(QSize screen, const QRect &area, const QRect &box, double radius)
{
    QImage picture(screen, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(box).adjusted(3, 3, -3, -3), radius - 3, radius - 3);
    painter.fillPath(inner, Qt::red);
    QPainterPath outer;
    outer.addRoundedRect(QRectF(box).adjusted(-3, -3, 3, 3), radius + 3, radius + 3);
    QPainterPath corners;
    corners.addRect(QRectF(box).adjusted(2, 2, -2, -2));
    painter.fillPath(corners.subtracted(outer), Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (int x : {box.left(), box.center().x(), box.right()})
        for (int y : {box.top(), box.center().y(), box.bottom()})
            painter.fillRect(QRect(x - 8, y - 8, 17, 17), Qt::transparent);
    painter.setClipRegion(QRegion(picture.rect()).subtracted(area));
    painter.fillRect(picture.rect(), Qt::transparent);
    return picture;
}

TEST_F(ShapeSectionsWindowTest, TypedCornerRadiusRoundsTheBoxOnCanvasAndInCode)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Box"), qm::Color::rgb(1, 0, 0), qm::Rect(20, -100, 120, 60));
    // Unchanged by the edits: their code stays where it was in the text written over.
    for (int i = 0; i < 3; ++i)
        qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Tile %1").arg(i + 1), qm::Color::rgb(0, 0.4, 0.8),
                             qm::Rect(170 + 30 * i, -100, 20, 20));
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    document->desks().front()->setSelectedCanvases(selected);
    const QString saved = path(QStringLiteral("corners.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    qmtest::GeometryMap map;
    QProcess *window = launchWindow(session, saved, &map);
    ASSERT_TRUE(window) << "the window did not show";
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    const QRect red = qmtest::waitForColour(session, canvasArea, qRgb(255, 0, 0));
    ASSERT_FALSE(red.isEmpty()) << "the canvas never showed";
    const double zoom = red.width() / 120.0;

    // Selected on the canvas, the box shows its radius; its sections show controls, not names.
    session.click(red.center());
    const QRect radiusField = waitForPart(QStringLiteral("inspector_cornerRadius"));
    ASSERT_TRUE(radiusField.isValid()) << "the inspector shows no radius field";
    EXPECT_TRUE(waitForPart(QStringLiteral("inspector_name")).isValid()) << "no name field";
    const qmtest::GeometryMap shown = qmtest::readGeometryMap(mapPath());
    for (const char *section : {"QMIdentityInspector", "QMVisibilityInspector", "QMCornersInspector", "QMPositionInspector",
                                "QMTransformationInspector"})
        EXPECT_FALSE(shown.contains(QStringLiteral("inspectorPlaceholder_") + QString::fromLatin1(section))) << section;

    // The field takes a radius of 30: half the box's height, so its ends become half circles.
    session.click(radiusField.center());
    QThread::msleep(300);
    session.key(QStringLiteral("ctrl+a"));
    session.type(QStringLiteral("30"));
    session.key(QStringLiteral("Return"));
    const QPoint corner = red.topLeft() + QPoint(3, 3);
    const auto cornerIsRed = [&](const QImage &shot) {
        const QRgb p = shot.pixel(corner);
        return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
    };
    QImage shot = session.screenshot();
    QElapsedTimer timer;
    timer.start();
    while (cornerIsRed(shot) && timer.elapsed() < 30000) {
        QThread::msleep(300);
        shot = session.screenshot();
    }
    EXPECT_FALSE(cornerIsRed(shot)) << "the corner stayed square";
    const qmtest::PictureComparison match =
        qmtest::compareWithPicture(shot, pictureOfRoundedBox(shot.size(), canvasArea, red, 30 * zoom), 8);
    EXPECT_GT(match.compared, 400);
    EXPECT_LE(match.apart, match.compared / 500) << "of " << match.compared << " pixels";

    const QString rounded =
        codePaneTextOnce(session, map, [](const QString &text) { return text.contains(QLatin1String("Radius: 30")); });
    EXPECT_TRUE(rounded.contains(QLatin1String("bezierPathWithRoundedRect:"))) << rounded.toStdString();
    EXPECT_TRUE(rounded.contains(QLatin1String("Radius: 30"))) << rounded.toStdString();

    // One undo: square again on the canvas and in the code.
    session.key(QStringLiteral("ctrl+z"));
    timer.restart();
    do {
        QThread::msleep(300);
        shot = session.screenshot();
    } while (!cornerIsRed(shot) && timer.elapsed() < 30000);
    EXPECT_TRUE(cornerIsRed(shot)) << "the undo left the corner round";
    const QString square =
        codePaneTextOnce(session, map, [](const QString &text) { return !text.trimmed().isEmpty() && !text.contains(QLatin1String("Radius:")); });
    EXPECT_FALSE(square.contains(QLatin1String("RoundedRect"))) << square.toStdString();

    // Redo and undo again: from the third update on, the code is written over the text of the
    // update before last, and must read exactly as it did then.
    session.key(QStringLiteral("ctrl+shift+z"));
    EXPECT_EQ(codePaneTextOnceItIs(session, map, rounded).toStdString(), rounded.toStdString()) << "redone";
    session.key(QStringLiteral("ctrl+z"));
    EXPECT_EQ(codePaneTextOnceItIs(session, map, square).toStdString(), square.toStdString()) << "undone again";
}

} // namespace
