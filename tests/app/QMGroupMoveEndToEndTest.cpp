// A group moved in the application window under Xvfb with real X input, after a second window
// was opened and closed: clicked in place, dragged with the mouse, nudged with the arrow keys,
// then pressed, held and dragged again, the canvas shows its members where the saved model
// puts them and nothing where they were, compared with the boxes the test draws from the
// model. A box above the group stays drawn: the drag's tiles keep a picture of what lies above
// the moved graphics, and the release draws those tiles again.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMLibrary.h"

namespace {

using GroupMoveWindowTest = qmtest::ApplicationWindowTest;

// The model rectangles of the two members, by name, as the saved file has them.
std::map<QString, qm::Rect> memberRects(const QString &path)
{
    std::map<QString, qm::Rect> rects;
    auto document = QMDocument::makeDocumentWithContentsOfPath(path, QMDocument::flatType());
    if (!document)
        return rects;
    const auto canvas = document->desks().front()->canvases().front();
    for (const auto &graphic : canvas->allGraphics())
        if (auto *box = dynamic_cast<QMRectangle *>(graphic.get()))
            rects[box->name()] = box->rectInCanvasSpace();
    return rects;
}

// Screen = offset + scale × model, per axis, from the two boxes' model and screen centres.
struct AxisMap {
    double offset = 0, scale = 1;
    static AxisMap through(double model1, double screen1, double model2, double screen2)
    {
        AxisMap map;
        map.scale = (screen2 - screen1) / (model2 - model1);
        map.offset = screen1 - map.scale * model1;
        return map;
    }
    double operator()(double model) const { return offset + scale * model; }
};

TEST_F(GroupMoveWindowTest, ADraggedAndNudgedGroupIsDrawnWhereTheModelPutsItAndNowhereElse)
{
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    canvas->setSize(qm::Size(400, 300));
    QMLibrary &library = *document->library();
    auto left = qmtest::addFilledBox(*canvas, library, QStringLiteral("Left"), qm::Color::rgb(1, 0, 0), {30, -200, 60, 40});
    auto right = qmtest::addFilledBox(*canvas, library, QStringLiteral("Right"), qm::Color::rgb(0, 0, 1), {150, -140, 40, 40});
    ASSERT_TRUE(canvas->groupGraphics({left, right}));
    qmtest::addFilledBox(*canvas, library, QStringLiteral("Top"), qm::Color::rgb(0, 1, 0), {20, -50, 50, 40});
    canvas->setSelection({});
    QMDesk::CanvasSet selected;
    selected.insert(canvas);
    document->desks().front()->setSelectedCanvases(selected);
    const QString saved = path(QStringLiteral("group.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
    const std::map<QString, qm::Rect> before = memberRects(saved);
    ASSERT_EQ(before.size(), 3u);

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    qmtest::GeometryMap map;
    QProcess *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(launchWindowAfterAnotherWent(session, saved, &map, &window));
    const QRect canvasArea = map.value(QStringLiteral("canvasView"));
    const QRect red = qmtest::waitForColour(session, canvasArea, qRgb(255, 0, 0));
    const QRect blue = qmtest::waitForColour(session, canvasArea, qRgb(0, 0, 255));
    ASSERT_FALSE(red.isEmpty() || blue.isEmpty()) << "the canvas shows no boxes";
    const qm::Rect redModel = before.at(QStringLiteral("Left")), blueModel = before.at(QStringLiteral("Right"));
    const AxisMap x = AxisMap::through(redModel.midX(), red.center().x(), blueModel.midX(), blue.center().x());
    const AxisMap y = AxisMap::through(redModel.midY(), red.center().y(), blueModel.midY(), blue.center().y());
    const auto onScreen = [&](const qm::Rect &model) {
        const double x0 = x(model.minX()), x1 = x(model.maxX()), y0 = y(model.minY()), y1 = y(model.maxY());
        return QRect(QPoint(qRound(std::min(x0, x1)), qRound(std::min(y0, y1))),
                     QPoint(qRound(std::max(x0, x1)) - 1, qRound(std::max(y0, y1)) - 1));
    };
    ASSERT_LE(std::abs(onScreen(redModel).left() - red.left()), 2) << "the boxes do not map to the screen";

    // The tiles render on workers: the screen once it shows the boxes, or after a while.
    const auto screenOnceItShows = [&](const std::vector<qmtest::ExpectedBox> &boxes) {
        QElapsedTimer drawing;
        drawing.start();
        QImage shot = session.screenshot();
        while (drawing.elapsed() < 20000) {
            const auto match = qmtest::compareWithPicture(shot, qmtest::pictureOfBoxes(shot.size(), canvasArea, boxes), 8);
            if (match.apart <= match.compared / 500)
                break;
            QThread::msleep(500);
            shot = session.screenshot();
        }
        return shot;
    };

    // The screen against the boxes drawn where the saved model has them, the places they left
    // showing the canvas's white; the file is saved first so the model can be read.
    QRect redWas = red, blueWas = blue;
    const auto expectDrawnAsSaved = [&](const char *what) {
        const QDateTime modified = QFileInfo(saved).lastModified();
        session.key(QStringLiteral("ctrl+s"));
        QElapsedTimer saving;
        saving.start();
        while (QFileInfo(saved).lastModified() == modified && saving.elapsed() < 20000)
            QThread::msleep(200);
        QThread::msleep(500);
        const std::map<QString, qm::Rect> now = memberRects(saved);
        ASSERT_EQ(now.size(), 3u) << what;
        const QRect redNow = onScreen(now.at(QStringLiteral("Left"))), blueNow = onScreen(now.at(QStringLiteral("Right")));
        ASSERT_NE(redNow, redWas) << what << ": the group did not move in the model";
        std::vector<qmtest::ExpectedBox> boxes;
        for (const QRect &left : {redWas, blueWas})
            if (!left.adjusted(-16, -16, 16, 16).intersects(redNow) && !left.adjusted(-16, -16, 16, 16).intersects(blueNow))
                boxes.push_back({left, Qt::white});
        ASSERT_FALSE(boxes.empty()) << what << ": the group moved too little to leave a place";
        boxes.push_back({redNow, Qt::red});
        boxes.push_back({blueNow, Qt::blue});
        boxes.push_back({onScreen(now.at(QStringLiteral("Top"))), Qt::green});
        const QImage shot = screenOnceItShows(boxes);
        if (qEnvironmentVariableIsSet("QM_KEEP_SCREENSHOT"))
            shot.save(qEnvironmentVariable("QM_KEEP_SCREENSHOT") + QLatin1String(what) + QStringLiteral(".png"));
        qmtest::expectScreenShowsBoxes(shot, canvasArea, boxes, what);
        redWas = redNow;
        blueWas = blueNow;
    };

    // A click that moves nothing selects the group and leaves it drawn in its place.
    ASSERT_TRUE(session.click(red.center()));
    const std::vector<qmtest::ExpectedBox> inPlace = {
        {red, Qt::red}, {blue, Qt::blue}, {onScreen(before.at(QStringLiteral("Top"))), Qt::green}};
    const QImage clicked = screenOnceItShows(inPlace);
    qmtest::expectScreenShowsBoxes(clicked, canvasArea, inPlace, "clicked");

    // A drag on a member moves the whole group. Pressed again within the double-click time
    // (Qt's default, 400 ms), the click and the press would make a double click, which enters
    // the group: a user who drags waits a moment, and so does this test.
    QThread::msleep(600);
    ASSERT_TRUE(session.drag(red.center(), red.center() + QPoint(180, 90)));
    expectDrawnAsSaved("dragged");
    // Nudges: Shift+arrow moves ten units a press.
    for (int i = 0; i < 10; ++i)
        session.key(QStringLiteral("shift+Left"));
    expectDrawnAsSaved("nudged");
    // Pressed and held before it moves, as a hand often is: the tiles begin their pictures of
    // the other boxes at the press, and the moves draw from them.
    QThread::msleep(600);
    ASSERT_TRUE(session.mouseMove(redWas.center()) && session.mouseDown());
    QThread::msleep(500);
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(session.mouseMove(redWas.center() + QPoint(10 * i, -5 * i)));
        QThread::msleep(15);
    }
    ASSERT_TRUE(session.mouseUp());
    expectDrawnAsSaved("held, then dragged");
    window->terminate();
    window->waitForFinished(10000);
}

} // namespace
