// Connection drags in the application window under Xvfb with real X input: a variable's circle
// in the library pane dragged onto the inspector's width field binds the selected rectangle's
// width, and dragged onto the rectangle on the canvas binds the attribute picked from the menu
// there; the canvas, the code pane and undo follow, and while the pointer is held the overlay
// shows the connection the test draws on its own. The variables' new-item circle dragged onto
// the rotation field makes an angle variable holding the rotation, bound and open in its editor.
#include <gtest/gtest.h>

#include <cmath>

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "artwork/QMStylebook.h"
#include "common/XSessionTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"

namespace {

using ConnectionWindowTest = qmtest::ApplicationWindowTest;

QColor connectionColour()
{
    const qm::Color c = QMStylebook::connectionColor();
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
}

bool nearColour(QRgb pixel, const QColor &colour, int tolerance = 40)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The share of the pixels the pen covers fully in the test's own picture of the path that the
// screenshot shows in the connection colour.
double shareShown(const QImage &shot, const QPainterPath &path)
{
    QImage expected(shot.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawPath(path);
    painter.end();
    int covered = 0, shown = 0;
    const QColor colour = connectionColour();
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (qAlpha(expected.pixel(x, y)) == 255) {
                ++covered;
                // A pixel's neighbours allow for the antialiasing of a curve half a pixel off.
                bool any = false;
                for (int dy = -1; dy <= 1 && !any; ++dy)
                    for (int dx = -1; dx <= 1 && !any; ++dx)
                        any = shot.rect().contains(x + dx, y + dy) && nearColour(shot.pixel(x + dx, y + dy), colour);
                shown += any;
            }
    return covered ? double(shown) / covered : 0;
}

// The best share within 30 s: a loaded machine may draw the overlay late.
double shareShownOnceDrawn(const qmtest::XSession &session, const QPainterPath &path)
{
    double share = 0;
    QElapsedTimer timer;
    timer.start();
    do {
        share = std::max(share, shareShown(session.screenshot(), path));
        if (share > 0.9)
            break;
        QThread::msleep(500);
    } while (timer.elapsed() < 30000);
    return share;
}

// The connection's curve between two screen points, arriving level at the end.
QPainterPath connectionCurve(QPointF start, QPointF end)
{
    QPainterPath path(start);
    path.cubicTo(start, QPointF((start.x() + end.x()) / 2, end.y()), end);
    return path;
}

// How often Down is pressed to reach the attribute in the canvas's attribute menu: its entries
// are the graphic's attributes that take the type, in their order.
int menuStepsTo(const QMGraphic &graphic, const QString &name, int type)
{
    int steps = 0;
    for (const auto &attribute : graphic.attributes()) {
        if (!attribute->hasType(type))
            continue;
        ++steps;
        if (attribute->name() == name)
            return steps;
    }
    return -1;
}

TEST_F(ConnectionWindowTest, AVariablesCircleDraggedOntoAFieldAndAGraphicBindsThem)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    auto box = qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Box"), qm::Color::rgb(1, 0, 0),
                                    qm::Rect(20, -100, 120, 60));
    auto spread = QMVariable::variableWithName(QStringLiteral("Spread"), QMVariableKindNumber, document->library());
    document->library()->addLibraryItem(spread);
    spread->setDoubleValue(150);
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    document->desks().front()->setSelectedCanvases(selected);
    const QString saved = path(QStringLiteral("spread.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
    const QString original = qmtest::generatedMainText(saved);
    const int heightSteps = menuStepsTo(*box, QStringLiteral("displayHeight"), 2);
    ASSERT_GT(heightSteps, 0);

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    qmtest::GeometryMap map;
    QProcess *window = launchWindow(session, saved, &map);
    ASSERT_TRUE(window);
    QThread::msleep(3000);
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    const QRect circle = map.value(QStringLiteral("variableConnection0"));
    ASSERT_TRUE(circle.isValid()) << "the library pane shows no variable circle";
    QImage shot = qmtest::screenshotOnceRed(session, canvasArea);
    const QRect red = qmtest::redArea(shot, canvasArea.intersected(shot.rect()));
    ASSERT_FALSE(red.isEmpty());
    const double zoom = red.width() / 120.0;

    // Select the box: its width field shows.
    session.click(red.center());
    const QRect widthField = waitForPart(QStringLiteral("inspector_displayWidth"));
    ASSERT_TRUE(widthField.isValid()) << "the inspector shows no width field";
    QThread::msleep(500);

    // Held over the width field, the overlay shows the curve from the circle's centre to the
    // left middle of the field's outline.
    const QPoint from = circle.topLeft() + QPoint(8, 8);
    session.mouseMove(from);
    QThread::msleep(300);
    session.mouseDown();
    for (int step = 1; step <= 8; ++step) {
        session.mouseMove(from + (widthField.center() - from) * step / 8);
        QThread::msleep(100);
    }
    QThread::msleep(1200);
    const QPointF end(widthField.left() - 1, widthField.top() + widthField.height() / 2.0);
    EXPECT_GT(shareShownOnceDrawn(session, connectionCurve(from, end)), 0.9) << "the overlay does not show the expected connection";
    session.mouseUp();
    QThread::msleep(2000);

    // The width is bound: the canvas, the code pane and undo follow.
    shot = session.screenshot();
    EXPECT_NEAR(qmtest::redArea(shot, canvasArea.intersected(shot.rect())).width(), 150 * zoom, 3);
    const auto codeOnceItHas = [&](const QString &part) {
        QString text = codePaneText(session, map);
        for (QElapsedTimer timer; !text.contains(part) && (!timer.isValid() || timer.elapsed() < 30000);
             text = codePaneText(session, map))
            if (!timer.isValid())
                timer.start();
        return text;
    };
    const QString bound = codeOnceItHas(QStringLiteral("spread, 60)"));
    EXPECT_TRUE(bound.contains(QLatin1String("spread, 60)"))) << bound.toStdString();
    session.key(QStringLiteral("ctrl+z"));
    QThread::msleep(800);
    EXPECT_EQ(codePaneTextOnceItIs(session, map, original), original) << "one undo did not unbind the width";

    // Onto the box on the canvas: a circle of radius 4 round the pointer while held; released,
    // the menu of the box's attributes, whose Height takes the variable.
    shot = session.screenshot();
    const QRect again = qmtest::redArea(shot, canvasArea.intersected(shot.rect()));
    ASSERT_NEAR(again.width(), red.width(), 3);
    const QPoint target = again.center();
    session.mouseMove(from);
    QThread::msleep(300);
    session.mouseDown();
    for (int step = 1; step <= 8; ++step) {
        session.mouseMove(from + (target - from) * step / 8);
        QThread::msleep(100);
    }
    QThread::msleep(1200);
    const QPointF lineEnd(target.x() - 4, target.y());
    EXPECT_GT(shareShownOnceDrawn(session, connectionCurve(from, lineEnd)), 0.9) << "no connection to the pointer";
    QPainterPath ring;
    ring.addEllipse(QPointF(target), 4, 4);
    EXPECT_GT(shareShown(session.screenshot(), ring), 0.8) << "no circle round the pointer";
    session.mouseUp();
    QThread::msleep(1500);
    for (int step = 0; step < heightSteps; ++step)
        session.key(QStringLiteral("Down"));
    session.key(QStringLiteral("Return"));
    QThread::msleep(2000);
    shot = session.screenshot();
    const QRect tall = qmtest::redArea(shot, canvasArea.intersected(shot.rect()));
    // The canvas clips the taller box.
    EXPECT_GT(tall.height(), again.height() + 10) << "the height did not take the variable";
    EXPECT_NEAR(tall.width(), red.width(), 3);
    const QString heightBound = codeOnceItHas(QStringLiteral("120, spread)"));
    EXPECT_TRUE(heightBound.contains(QLatin1String("120, spread)"))) << heightBound.toStdString();
    session.key(QStringLiteral("ctrl+z"));
    QThread::msleep(800);
    EXPECT_EQ(codePaneTextOnceItIs(session, map, original), original) << "one undo did not unbind the height";
    window->terminate();
    window->waitForFinished(10000);
}

TEST_F(ConnectionWindowTest, TheNewVariableCircleDraggedOntoTheRotationFieldMakesABoundAngle)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    auto box = qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Box"), qm::Color::rgb(1, 0, 0),
                                    qm::Rect(20, -100, 120, 60));
    box->setRotation(30);
    // The inspector's transformation box open, so that the rotation field shows.
    document->setVisibleInspectorBoxes(QSet<QString>{QStringLiteral("transformation")});
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    document->desks().front()->setSelectedCanvases(selected);
    const QString saved = path(QStringLiteral("rotation.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
    const QString original = qmtest::generatedMainText(saved);
    // The new variable's name as a word of the code ("rectangle" holds it too).
    const QRegularExpression angleWord(QStringLiteral("\\bangle\\b"));
    ASSERT_FALSE(original.contains(angleWord));

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    qmtest::GeometryMap map;
    QProcess *window = launchWindow(session, saved, &map);
    ASSERT_TRUE(window);
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    const QRect circle = map.value(QStringLiteral("variableConnectionSourceView"));
    ASSERT_TRUE(circle.isValid()) << "the variables' title shows no new-item circle";
    for (const char *kind : {"color", "gradient", "shadow", "image"})
        EXPECT_TRUE(map.contains(QString::fromLatin1(kind) + QStringLiteral("ConnectionSourceView"))) << kind;
    const QImage shot = qmtest::screenshotOnceRed(session, canvasArea);
    const QRect red = qmtest::redArea(shot, canvasArea.intersected(shot.rect()));
    ASSERT_FALSE(red.isEmpty());
    session.click(red.center());
    const QRect rotationField = waitForPart(QStringLiteral("inspector_displayRotation"));
    ASSERT_TRUE(rotationField.isValid()) << "the inspector shows no rotation field";
    QThread::msleep(500);

    const QPoint from = circle.center();
    session.mouseMove(from);
    QThread::msleep(300);
    session.mouseDown();
    for (int step = 1; step <= 8; ++step) {
        session.mouseMove(from + (rotationField.center() - from) * step / 8);
        QThread::msleep(100);
    }
    QThread::msleep(800);
    session.mouseUp();

    // The new variable's editor opens beside its row.
    EXPECT_TRUE(waitForPart(QStringLiteral("variablePopover")).isValid()) << "the new variable's editor did not open";
    session.key(QStringLiteral("Escape"));
    QThread::msleep(500);
    // Saved and read back: an angle variable holding the rotation, bound to it.
    std::shared_ptr<QMDocument> bound;
    QElapsedTimer saving;
    saving.start();
    while (saving.elapsed() < 30000) {
        session.key(QStringLiteral("ctrl+s"));
        QThread::msleep(500);
        bound = QMDocument::makeDocumentWithContentsOfPath(saved, QMDocument::flatType());
        if (bound && !bound->library()->variables().empty())
            break;
    }
    ASSERT_TRUE(bound);
    ASSERT_EQ(bound->library()->variables().size(), 1u) << "no variable was made";
    const auto variable = bound->library()->variables().front();
    EXPECT_EQ(variable->kind(), QMVariableKindAngle);
    EXPECT_EQ(variable->name(), QStringLiteral("angle")) << "named after the kind it was made for";
    EXPECT_DOUBLE_EQ(variable->doubleValue(), 30);
    const auto shapes = bound->desks().front()->canvases().front()->rootGroup()->shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_TRUE(shapes.front()->hasVariableValueForAttribute(QStringLiteral("displayRotation")));
    EXPECT_TRUE(shapes.front()->usedLibraryItems().contains(variable)) << "the rotation is not bound to the variable";
    // The code pane names the variable; one undo unbinds and removes it.
    const QString withVariable = codePaneTextOnce(session, map, [&angleWord](const QString &text) {
        return text.contains(angleWord);
    });
    EXPECT_TRUE(withVariable.contains(angleWord)) << withVariable.toStdString();
    session.key(QStringLiteral("ctrl+z"));
    QThread::msleep(800);
    EXPECT_EQ(codePaneTextOnceItIs(session, map, original), original) << "one undo did not take the variable back";
    window->terminate();
    window->waitForFinished(10000);
}

} // namespace
