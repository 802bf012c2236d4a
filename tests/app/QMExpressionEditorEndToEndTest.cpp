// The expression editor in the application window under Xvfb with real X input: a rectangle
// shown while an expression variable holds true; choosing that variable again in the
// inspector's visibility pop-up opens its editor; a broken expression is marked, a click on the
// mark shows the yellow balloon (compared with its outline drawn here), the repair hides the
// rectangle on the canvas and changes the code pane, and one undo brings both back.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"

namespace {

// Polls screenshots until the area shows the colour (or, with absent, no longer shows it).
// Where the pixels within 6 of the colour in every channel are: the mark's tint is close to the
// white around it.
QRect tintArea(const QImage &shot, const QRect &area, QRgb colour)
{
    QRect found;
    const QRect inside = area.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) <= 6 && std::abs(qGreen(p) - qGreen(colour)) <= 6
                && std::abs(qBlue(p) - qBlue(colour)) <= 6)
                found |= QRect(x, y, 1, 1);
        }
    return found;
}

bool isBalloonYellow(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) > 150 && qBlue(p) < 170;
}

// The balloon's outline for a panel of that size, drawn from its geometry: a body 10 in from
// every side with corners of radius 5, and an arrow 14 wide whose tip is 3 below the top.
QImage balloonShape(QSize size)
{
    QImage shape(size, QImage::Format_ARGB32);
    shape.fill(Qt::black);
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(10, 10, size.width() - 20, size.height() - 20), 5, 5);
    const double middle = size.width() / 2.0;
    QPainterPath arrow;
    arrow.moveTo(middle - 7, 10.5);
    arrow.lineTo(middle, 3);
    arrow.lineTo(middle + 7, 10.5);
    arrow.closeSubpath();
    painter.fillPath(outline.united(arrow), Qt::white);
    return shape;
}

using ExpressionEditorWindowTest = qmtest::ApplicationWindowTest;

TEST_F(ExpressionEditorWindowTest, ABrokenExpressionShowsItsBalloonAndTheRepairReachesCanvasCodeAndUndo)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    QMLibrary &library = *document->library();
    auto fill = QMColor::colorWithName(QStringLiteral("Box Fill"), qm::Color::rgb(1, 0, 0), &library);
    library.addLibraryItem(fill);
    auto shown = QMVariable::variableWithName(QStringLiteral("shown"), QMVariableKindExpression, &library);
    library.addLibraryItem(shown);
    auto *expression = dynamic_cast<QMValueProviderExpression *>(shown->valueProvider().get());
    ASSERT_TRUE(expression);
    ASSERT_FALSE(expression->setExpression(QStringLiteral("1 < 2"), {}));
    auto box = QMRectangle::rectangleWithCanvas(canvas.get());
    box->setName(QStringLiteral("Box"));
    box->setAnchor({40, -120});
    box->setFrame(qm::Rect(0, 0, 140, 80));
    box->setFill(fill);
    canvas->rootGroup()->addGraphic(box);
    box->useLibraryItem(shown, QStringLiteral("visibilityMode"));
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    document->desks().front()->setSelectedCanvases(selected);
    const QString saved = path(QStringLiteral("shown.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
    const QString original = qmtest::generatedMainText(saved);

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    qmtest::GeometryMap map;
    QProcess *window = launchWindow(session, saved, &map);
    ASSERT_TRUE(window);
    const quint64 windowId = session.waitForWindow(QStringLiteral("shown\\.qmvd"));
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    const QRect red = qmtest::waitForColour(session, canvasArea, qRgb(255, 0, 0));
    ASSERT_FALSE(red.isEmpty()) << "the box is not shown while its expression is true";

    // The box selected, its visibility pop-up shows the variable; choosing it again opens its editor.
    session.click(red.center());
    const QRect popUp = waitForPart(QStringLiteral("inspector_visibilityMode__VAR"));
    ASSERT_FALSE(popUp.isEmpty()) << "the inspector shows no visibility pop-up";
    session.click(popUp.center());
    QThread::msleep(1500);
    session.click(popUp.center());
    ASSERT_NE(session.waitForWindow(QStringLiteral("^Variable Editor$")), 0u) << "no variable editor opened";
    const QRect text = waitForPart(QStringLiteral("inspector_expressionText"));
    ASSERT_FALSE(text.isEmpty()) << "the editor shows no expression text";

    // A broken expression: its last character is marked, and the model stays.
    session.click(text.center());
    QThread::msleep(300);
    session.key(QStringLiteral("ctrl+a"));
    session.type(QStringLiteral("1 > "));
    const QRgb markTint = qRgb(254, 236, 203); // the error colour at a quarter over white
    QRect mark;
    QElapsedTimer timer;
    timer.start();
    while (mark.isEmpty() && timer.elapsed() < 30000) {
        QThread::msleep(300);
        mark = tintArea(session.screenshot(), text, markTint);
    }
    ASSERT_FALSE(mark.isEmpty()) << "the error is not marked";
    EXPECT_LE(mark.width(), 12) << "more than the last character is marked";
    EXPECT_FALSE(qmtest::redArea(session.screenshot(), canvasArea).isEmpty()) << "a broken text changed the model";

    // A click on the mark shows the balloon under it, shaped as drawn here: what it changes on
    // the screen is inside that outline.
    const QImage before = session.screenshot();
    session.click(mark.center());
    const QRect balloon = waitForPart(QStringLiteral("inspector_errorPanel"));
    ASSERT_FALSE(balloon.isEmpty()) << "no balloon";
    QThread::msleep(800);
    EXPECT_NEAR(balloon.center().x(), mark.center().x(), 3) << "the arrow points at the mark";
    EXPECT_NEAR(balloon.top(), mark.bottom() + 1, 3);
    const QImage shot = session.screenshot().copy(balloon);
    const QImage behind = before.copy(balloon);
    const QImage shape = balloonShape(balloon.size());
    int inside = 0, yellowInside = 0, outside = 0, changedOutside = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            // Two pixels either side of the outline may go either way.
            bool edge = false;
            const bool in = qRed(shape.pixel(x, y)) > 127;
            for (int dy = -2; dy <= 2 && !edge; ++dy)
                for (int dx = -2; dx <= 2 && !edge; ++dx) {
                    const QPoint q(x + dx, y + dy);
                    edge = shape.rect().contains(q) && (qRed(shape.pixel(q)) > 127) != in;
                }
            if (edge)
                continue;
            const QRgb now = shot.pixel(x, y), then = behind.pixel(x, y);
            const bool changed = std::abs(qRed(now) - qRed(then)) > 40 || std::abs(qGreen(now) - qGreen(then)) > 40
                                 || std::abs(qBlue(now) - qBlue(then)) > 40;
            if (in) {
                ++inside;
                yellowInside += isBalloonYellow(now);
            } else {
                ++outside;
                changedOutside += changed;
            }
        }
    ASSERT_GT(inside, 0);
    EXPECT_GT(yellowInside, inside * 6 / 10) << "the body is not yellow (the message covers the rest)";
    EXPECT_LE(changedOutside, outside / 50) << "the balloon reaches outside the drawn outline";
    EXPECT_TRUE(isBalloonYellow(shot.pixel(balloon.width() / 2, 7))) << "no arrow above the body";
    EXPECT_EQ(shot.pixel(balloon.width() / 2 - 12, 5), behind.pixel(balloon.width() / 2 - 12, 5)) << "the arrow is too wide";

    // The repair: the expression is false now, the box goes from the canvas and the code changes.
    session.key(QStringLiteral("End"));
    session.type(QStringLiteral("2"));
    EXPECT_TRUE(qmtest::waitForColour(session, canvasArea, qRgb(255, 0, 0), true).isEmpty()) << "the canvas did not follow";
    session.key(QStringLiteral("Escape"));
    QThread::msleep(800);
    const QString repaired = codePaneText(session, map);
    EXPECT_NE(repaired, original);
    EXPECT_TRUE(repaired.contains(QLatin1String("1 > 2"))) << repaired.toStdString();

    // One undo brings the box and the code back.
    session.focus(windowId);
    QThread::msleep(500);
    session.key(QStringLiteral("ctrl+z"));
    EXPECT_FALSE(qmtest::waitForColour(session, canvasArea, qRgb(255, 0, 0)).isEmpty()) << "undo did not bring the box back";
    EXPECT_EQ(codePaneTextOnceItIs(session, map, original), original) << "undo did not take the code back";
    window->terminate();
    window->waitForFinished(10000);
}

} // namespace
