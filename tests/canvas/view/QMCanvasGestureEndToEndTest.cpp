// Drawing, copying and selecting in the canvas host with real X input: after each gesture
// the archive equals the one the same edit made through the model gives, and undo restores
// the archive of before byte for byte.
#include <functional>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

#include "CanvasHostTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "document/QMDesk.h"
#include "graphics/QMBezier.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMColor.h"
#include "platform/BezierPath.h"
#include "platform/Point.h"

namespace {

class CanvasGestureEndToEndTest : public CanvasHostTest {
protected:
    QByteArray ask(const QByteArray &command) { return host.ask(command); }
    QPoint screenPoint(qm::Point canvasPoint) { return host.screenPoint("point", canvasPoint.x, canvasPoint.y); }
    QByteArray archive() { return host.archive(); }
    std::string graphics() { return ask("graphics").toStdString(); }
    void dragCanvas(qm::Point from, qm::Point to) { ASSERT_TRUE(session.drag(screenPoint(from), screenPoint(to))); }
    void clickCanvas(qm::Point at)
    {
        ASSERT_TRUE(session.click(screenPoint(at)));
        qmtest::XSession::settle(150);
    }
    // The gesture gives the archive the model edit gives on the archive of before; undoing
    // its steps restores that archive, and redoing them the gesture's.
    void checkGesture(const char *what, const std::function<void()> &gesture,
                      const std::function<void(QMDocument &, QMCanvas &)> &modelEdit, int steps = 1)
    {
        const QByteArray before = archive();
        ASSERT_FALSE(before.isEmpty());
        gesture();
        qmtest::XSession::settle(300);
        const QByteArray after = archive();
        EXPECT_NE(after, before) << what << ": unchanged";
        const auto model = documentFromHostArchive(before);
        QMCanvas *canvas = model->selectedDesk()->singleSelectedCanvas().get();
        ASSERT_TRUE(canvas) << what;
        model->beginChanges();
        modelEdit(*model, *canvas);
        model->endChanges();
        EXPECT_TRUE(model->archivedData() == after) << what << ": the model edit";
        for (int i = 0; i < steps; ++i)
            ask("undo");
        EXPECT_TRUE(archive() == before) << what << ": undo";
        for (int i = 0; i < steps; ++i)
            ask("redo");
        EXPECT_TRUE(archive() == after) << what << ": redo";
    }
    // The canvas's top-level graphic at the index.
    static QMGraphic::Ptr graphicAt(QMCanvas &canvas, std::size_t index)
    {
        const auto &graphics = canvas.rootGroup()->shapesAndGroupsAndFrames();
        return index < graphics.size() ? graphics[index] : nullptr;
    }
    static std::shared_ptr<QMRectangle> addRectangle(QMCanvas &canvas, const qm::Rect &frame)
    {
        auto rectangle = QMRectangle::rectangleWithCanvas(&canvas);
        rectangle->setFrame(frame);
        // A drawn graphic's anchor is where the drag began.
        rectangle->setAnchorWithoutMovingCanvasShapeTo(frame.origin);
        canvas.activeGroup()->addGraphic(rectangle);
        canvas.setSelection({rectangle});
        return rectangle;
    }

    // The screen against a picture drawn here: the new rectangle's inside in its fill colour and
    // the canvas's white to its right, away from its outline, handles and the canvas's edges.
    void expectRectangleOnScreen(const qm::Rect &rect)
    {
        const auto shown = documentFromHostArchive(archive());
        QMCanvas *canvas = shown->selectedDesk()->singleSelectedCanvas().get();
        ASSERT_TRUE(canvas);
        const auto *drawn = dynamic_cast<QMPathGraphic *>(graphicAt(*canvas, 0).get());
        const QMColor *fill = drawn ? QMColor::asColor(drawn->fill()) : nullptr;
        ASSERT_TRUE(fill);
        const qm::Color c = fill->nsColor();
        const QImage screen = session.screenshot();
        ASSERT_FALSE(screen.isNull());
        const QRect onScreen = QRect(screenPoint(rect.origin), screenPoint({rect.maxX(), rect.maxY()})).normalized();
        const QRect canvasOnScreen =
            QRect(screenPoint({0, 0}), screenPoint({canvas->width(), canvas->height()})).normalized();
        const int margin = 8;
        QImage picture(screen.size(), QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            painter.fillRect(onScreen.adjusted(margin, margin, -margin, -margin),
                             QColor::fromRgbF(float(c.red), float(c.green), float(c.blue)));
            painter.fillRect(QRect(QPoint(onScreen.right() + 2 * margin, onScreen.top()),
                                   QPoint(canvasOnScreen.right() - margin, onScreen.bottom())),
                             QColor(Qt::white));
        }
        const PictureComparison match = compareWithPicture(screen, picture);
        EXPECT_GT(match.compared, 1000);
        EXPECT_EQ(match.apart, 0) << "of " << match.compared;
    }

    CanvasHostSession host{session};
};

TEST_F(CanvasGestureEndToEndTest, DrawARectangleASquareAndAPenPathCopyWithOptionAndSelectWithABand)
{
    const QString file = folder.filePath(QStringLiteral("blank.svg"));
    {
        QFile svg(file);
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\"></svg>");
    }
    QString error;
    ASSERT_TRUE(host.start(file, QStringLiteral("blank\\.svg"), &error)) << error.toStdString();

    checkGesture(
        "rectangle",
        [&] {
            ask("tool 1");
            dragCanvas({20, 20}, {100, 60});
        },
        [&](QMDocument &, QMCanvas &canvas) { addRectangle(canvas, {20, 20, 80, 40}); });
    EXPECT_EQ(graphics(), "20,20,80,40,1");
    expectRectangleOnScreen({20, 20, 80, 40});

    // 40 wide and 50 high: Shift squares it.
    checkGesture(
        "square",
        [&] {
            ask("tool 1");
            session.keyDown(QStringLiteral("Shift_L"));
            qmtest::XSession::settle(100);
            dragCanvas({130, 20}, {170, 70});
            // Steps read the keys live: the host takes the last motion before the key goes up.
            ask("graphics");
            session.keyUp(QStringLiteral("Shift_L"));
        },
        [&](QMDocument &, QMCanvas &canvas) { addRectangle(canvas, {130, 20, 50, 50}); });
    EXPECT_EQ(graphics(), "20,20,80,40,0 130,20,50,50,1");

    checkGesture(
        "copy",
        [&] {
            session.keyDown(QStringLiteral("alt"));
            qmtest::XSession::settle(100);
            dragCanvas({50, 40}, {60, 90});
            ask("graphics");
            session.keyUp(QStringLiteral("alt"));
        },
        [&](QMDocument &document, QMCanvas &canvas) {
            const auto copies = document.addGraphicsWithPasteboardData(
                QMDocument::pasteboardDataWithGraphics({graphicAt(canvas, 0)}, document.library()), true, 0, false);
            ASSERT_EQ(copies.size(), 1u);
            copies.front()->fineMoveByOffset({10, 50});
        });
    EXPECT_EQ(graphics(), "20,20,80,40,0 130,20,50,50,0 30,70,80,40,1");

    checkGesture(
        "band", [&] { dragCanvas({5, 5}, {115, 65}); },
        [&](QMDocument &, QMCanvas &canvas) { canvas.setSelection({graphicAt(canvas, 0)}); });
    EXPECT_EQ(graphics(), "20,20,80,40,1 130,20,50,50,0 30,70,80,40,0");

    // The pen's press makes the first point; each later click adds one, an undo step each.
    // The new document's canvas is 240 × 120: the path goes right of the graphics.
    const std::vector<qm::Point> points{{195, 30}, {230, 30}, {230, 100}};
    checkGesture(
        "pen path",
        [&] {
            ask("tool 5");
            for (const qm::Point &p : points)
                clickCanvas(p);
            ask("tool 0");
        },
        [&](QMDocument &, QMCanvas &canvas) {
            qm::BezierPath path;
            path.moveTo(points[0]);
            for (std::size_t i = 1; i < points.size(); ++i)
                path.lineTo(points[i]);
            auto bezier = QMBezier::bezierWithBezierPath(path, &canvas);
            ASSERT_TRUE(bezier);
            // New graphics take the style of the one selected graphic.
            ASSERT_TRUE(canvas.templateGraphic());
            bezier->takeStyleFromGraphic(*canvas.templateGraphic());
            canvas.activeGroup()->addGraphic(bezier);
            canvas.setSelection({bezier});
        },
        int(points.size()));
    EXPECT_EQ(graphics(), "20,20,80,40,0 130,20,50,50,0 30,70,80,40,0 195,30,35,70,1");
    EXPECT_EQ(host.process()->state(), QProcess::Running) << host.process()->readAllStandardError().toStdString();
}

} // namespace
