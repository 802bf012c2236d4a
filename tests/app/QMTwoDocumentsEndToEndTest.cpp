// Two documents open at once in one program under Xvfb with real X input: each window's
// edit shows in its own canvas, code and file only; one closes through its save question and the
// other goes on editing, undoing, saving and reopening as before.
#include <gtest/gtest.h>

#include <optional>

#include <QFile>

#include "app/WindowEndToEndTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"

namespace {

using qmtest::ApplicationWindowTest;
using qmtest::GeometryMap;

constexpr QRgb kBoxRed = qRgb(255, 0, 0);
constexpr QRgb kBoxGreen = qRgb(0, 255, 0);

// A pale 400 × 300 canvas of that name with one 60 × 40 box "Box" of the colour at (20, −70),
// without guides, so that a drag moves the box by as much as the mouse.
void saveOneBoxDocument(const QString &file, const QString &canvasName, const qm::Color &colour)
{
    auto document = QMDocument::makeDocument();
    const auto desk = document->desks().front();
    const auto canvas = desk->canvases().front();
    canvas->setName(canvasName);
    canvas->setSize(qm::Size(400, 300));
    canvas->setBackgroundColor(qm::Color::rgb(191 / 255.0, 217 / 255.0, 1.0));
    qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Box"), colour, qm::Rect(20, -70, 60, 40));
    desk->setSingleSelectedCanvas(canvas);
    document->setUseGuides(false);
    ASSERT_TRUE(document->saveToPath(file, QMDocument::flatType()));
}

// The box's anchor and width in a document, if it has the box.
std::optional<qm::Rect> boxOf(QMDocument &document)
{
    for (const auto &shape : document.desks().front()->canvases().front()->rootGroup()->shapes())
        if (const auto box = std::dynamic_pointer_cast<QMRectangle>(shape); box && box->name() == QLatin1String("Box"))
            return qm::Rect(box->anchor().x, box->anchor().y, box->frame().width(), box->frame().height());
    return std::nullopt;
}

class TwoDocumentsEndToEndTest : public ApplicationWindowTest {
protected:
    // Brings the window up with the keyboard; the map then describes it (it follows the active
    // window) once it names the window's canvas.
    GeometryMap use(const qmtest::XSession &session, quint64 window, const QString &canvasName) const
    {
        session.xdotool({QStringLiteral("windowraise"), QString::number(window)});
        session.focus(window);
        const QString title = QStringLiteral("canvasTitle_") + canvasName;
        return mapOnceIt([&title](const GeometryMap &m) {
            return m.contains(title) && m.contains(QStringLiteral("canvasView")) && m.contains(QStringLiteral("codeView"));
        });
    }
};

TEST_F(TwoDocumentsEndToEndTest, EachWindowKeepsItsOwnEditsAndTheOtherGoesOnAfterOneCloses)
{
    const QString fileA = path(QStringLiteral("alpha.qmvd")), fileB = path(QStringLiteral("beta.qmvd"));
    saveOneBoxDocument(fileA, QStringLiteral("Alpha"), qm::Color::rgb(1, 0, 0));
    saveOneBoxDocument(fileB, QStringLiteral("Beta"), qm::Color::rgb(0, 1, 0));
    ASSERT_FALSE(HasFatalFailure());
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    QProcess *program = session.start(QStringLiteral(QM_PROGRAM), {fileA, fileB}, windowEnvironment());
    const quint64 windowA = session.waitForWindow(QStringLiteral("^alpha\\.qmvd"), 60000);
    const quint64 windowB = session.waitForWindow(QStringLiteral("^beta\\.qmvd"), 60000);
    ASSERT_TRUE(windowA && windowB) << stillRunning(program);

    // A: the red box dragged 40 right and 30 down.
    GeometryMap map = use(session, windowA, QStringLiteral("Alpha"));
    QRect viewA = map.value(QStringLiteral("canvasView"));
    const QRect red = qmtest::redArea(qmtest::screenshotOnceRed(session, viewA), viewA);
    ASSERT_FALSE(red.isEmpty()) << "window A shows no red box; " << stillRunning(program);
    ASSERT_NEAR(red.width(), 60, 2) << "the canvas is not shown at its size";
    ASSERT_TRUE(session.drag(red.center(), red.center() + QPoint(40, 30)));
    const QRect redMoved = red.translated(40, 30);
    qmtest::expectShownAt(qmtest::colourOnceAt(session, viewA, kBoxRed, redMoved), redMoved, "A's box after its drag");

    // B: the green box made 90 wide in the inspector.
    map = use(session, windowB, QStringLiteral("Beta"));
    const QRect viewB = map.value(QStringLiteral("canvasView"));
    const QRect green = qmtest::waitForColour(session, viewB, kBoxGreen);
    ASSERT_FALSE(green.isEmpty()) << "window B shows no green box; " << stillRunning(program);
    ASSERT_TRUE(session.click(green.center()));
    const QRect widthField = waitForPart(QStringLiteral("inspector_displayWidth"));
    ASSERT_TRUE(widthField.isValid()) << "B's inspector shows no width; " << stillRunning(program);
    session.click(widthField.center());
    session.key(QStringLiteral("ctrl+a"));
    session.type(QStringLiteral("90"));
    session.key(QStringLiteral("Return"));
    const QRect greenWide(green.left(), green.top(), 90, green.height());
    qmtest::expectShownAt(qmtest::colourOnceAt(session, viewB, kBoxGreen, greenWide), greenWide, "B's box after its new width");
    {
        const QImage shot = session.screenshot();
        EXPECT_TRUE(qmtest::colourArea(shot, viewB.intersected(shot.rect()), kBoxRed).isEmpty()) << "B shows A's box";
    }
    // B's file and code: its own width, its box where it was.
    ASSERT_TRUE(savedOnceIt(session, fileB, [](QMDocument &document) {
        const auto box = boxOf(document);
        return box && *box == qm::Rect(20, -70, 90, 40);
    })) << "B's file does not have the box at (20, -70), 90 wide; " << stillRunning(program);
    const QString codeB = qmtest::generatedMainText(fileB);
    EXPECT_EQ(codePaneTextOnceItIs(session, map, codeB), codeB) << "B's code pane";

    // A again: its moved box, its own code, nothing of B's.
    map = use(session, windowA, QStringLiteral("Alpha"));
    viewA = map.value(QStringLiteral("canvasView"));
    qmtest::expectShownAt(qmtest::colourOnceAt(session, viewA, kBoxRed, redMoved), redMoved, "A's box seen again");
    {
        const QImage shot = session.screenshot();
        EXPECT_TRUE(qmtest::colourArea(shot, viewA.intersected(shot.rect()), kBoxGreen).isEmpty()) << "A shows B's box";
    }
    const QString codeA = codePaneTextOnce(session, map, [](const QString &text) { return !text.trimmed().isEmpty(); });
    EXPECT_NE(codeA, codeB);

    // A closes through its question, answered Save (its default button, under Return).
    session.focus(windowA);
    ASSERT_TRUE(session.key(QStringLiteral("ctrl+w")));
    const quint64 question = session.waitForWindow(QStringLiteral("^Unsaved Changes$"), 30000);
    ASSERT_NE(question, 0u) << "closing A with changes asked nothing; " << stillRunning(program);
    session.focus(question);
    ASSERT_TRUE(session.key(QStringLiteral("Return")));
    ASSERT_TRUE(session.waitForWindowGone(QStringLiteral("^alpha\\.qmvd"))) << "A stayed";
    ASSERT_TRUE(session.waitForWindowGone(QStringLiteral("^Unsaved Changes$")));
    {
        auto savedA = QMDocument::makeDocumentWithContentsOfPath(fileA, QMDocument::flatType());
        ASSERT_TRUE(savedA);
        const auto box = boxOf(*savedA);
        ASSERT_TRUE(box);
        // The canvas's y points up: 30 down the screen is 30 less.
        EXPECT_EQ(*box, qm::Rect(60, -100, 60, 40)) << "A saved " << box->origin.x << ", " << box->origin.y << ", "
                                                    << box->size.width;
    }
    EXPECT_EQ(codeA, qmtest::generatedMainText(fileA)) << "A's code pane showed other code than A's saved document";

    // B goes on: two drags, the second undone, saved, and shown so when the file is opened again.
    map = use(session, windowB, QStringLiteral("Beta"));
    ASSERT_EQ(map.value(QStringLiteral("canvasView")), viewB) << "B's canvas moved";
    ASSERT_TRUE(session.drag(greenWide.center(), greenWide.center() + QPoint(0, 40)));
    const QRect greenDown = greenWide.translated(0, 40);
    qmtest::expectShownAt(qmtest::colourOnceAt(session, viewB, kBoxGreen, greenDown), greenDown, "B's box after its drag down");
    ASSERT_TRUE(session.drag(greenDown.center(), greenDown.center() + QPoint(50, 0)));
    qmtest::expectShownAt(qmtest::colourOnceAt(session, viewB, kBoxGreen, greenDown.translated(50, 0)), greenDown.translated(50, 0),
               "B's box after its drag right");
    session.key(QStringLiteral("ctrl+z"));
    qmtest::expectShownAt(qmtest::colourOnceAt(session, viewB, kBoxGreen, greenDown), greenDown, "B's box after Undo");
    ASSERT_TRUE(savedOnceIt(session, fileB, [](QMDocument &document) {
        const auto box = boxOf(document);
        return box && *box == qm::Rect(20, -110, 90, 40);
    })) << "B's file does not have the box at (20, -110), 90 wide; " << stillRunning(program);
    ASSERT_TRUE(session.key(QStringLiteral("ctrl+w")));
    ASSERT_TRUE(program->waitForFinished(30000)) << "closing the saved last window did not end the program";

    QFile::remove(mapPath()); // the map of the window that went
    program = session.start(QStringLiteral(QM_PROGRAM), {fileB}, windowEnvironment());
    const quint64 reopened = session.waitForWindow(QStringLiteral("^beta\\.qmvd"), 60000);
    ASSERT_NE(reopened, 0u) << stillRunning(program);
    map = use(session, reopened, QStringLiteral("Beta"));
    const QRect view = map.value(QStringLiteral("canvasView"));
    // Where B's box was in its view, the canvas placed in its view as before.
    const QRect expected = greenDown.translated(view.topLeft() - viewB.topLeft());
    qmtest::expectShownAt(qmtest::colourOnceAt(session, view, kBoxGreen, expected), expected, "the reopened box");
    program->terminate();
    program->waitForFinished(30000);
}

} // namespace
