// What keeps a user's work in the window under Xvfb with real X input: Escape takes back a drag
// and a shape half drawn, Revert asks first, the title says when there are unsaved changes, a
// text typed on the canvas starts at the click and shows all its lines, the tool keys work again
// once the text is left, and packages save and open by name.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"

namespace {

using qmtest::ApplicationWindowTest;
using qmtest::GeometryMap;

// A canvas of 300 × 200 in light grey with a box of the colour at (40, 30) from its top left,
// 80 × 50; guides off, so that a drag moves the box by as much as the mouse.
void saveGreyBoxDocument(const QString &path, const QString &type, const qm::Color &colour = qm::Color::rgb(1, 0, 0))
{
    auto document = QMDocument::makeDocument();
    const auto desk = document->desks().front();
    const auto canvas = desk->canvases().front();
    canvas->setSize(qm::Size(300, 200));
    canvas->setBackgroundColor(qm::Color::rgb(230 / 255.0, 230 / 255.0, 230 / 255.0));
    qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Box"), colour, qm::Rect(40, -80, 80, 50));
    desk->setSingleSelectedCanvas(canvas);
    document->setUseGuides(false);
    ASSERT_TRUE(document->saveToPath(path, type));
}

class WindowSafeguardsTest : public ApplicationWindowTest {
protected:
    // Two places of the box alike but for the pixel the selection's outline may take.
    static bool alike(const QRect &shown, const QRect &expected)
    {
        return std::abs(shown.left() - expected.left()) <= 1 && std::abs(shown.top() - expected.top()) <= 1
               && std::abs(shown.right() - expected.right()) <= 1 && std::abs(shown.bottom() - expected.bottom()) <= 1;
    }
    // Whether the red box shows at the expected place, polling screenshots for up to 30 s.
    static bool redBoxShowsAt(const qmtest::XSession &session, const QRect &view, const QRect &expected)
    {
        QElapsedTimer timer;
        timer.start();
        do {
            const QImage shot = session.screenshot();
            if (alike(qmtest::redArea(shot, view.intersected(shot.rect())), expected))
                return true;
            QThread::msleep(300);
        } while (timer.elapsed() < 30000);
        return false;
    }
    // Whether a window of that exact title shows within 30 s.
    static bool titleShows(const qmtest::XSession &session, const QString &title)
    {
        return session.waitForWindow(QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$'), 30000) != 0;
    }
    static void expectRunningThenQuit(QProcess *window)
    {
        EXPECT_EQ(stillRunning(window), "");
        window->terminate();
        window->waitForFinished(10000);
    }
    // The grey box document saved and shown in a window that stays after a second window came
    // and went; view is where the canvas view lies, box where the red box shows.
    void openBoxWindow(qmtest::XSession &session, const QString &file, GeometryMap *map, QProcess **window,
                       QRect *view, QRect *box) const
    {
        saveGreyBoxDocument(file, QMDocument::flatType());
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(launchWindowAfterAnotherWent(session, file, map, window));
        *view = map->value(QStringLiteral("canvasView"));
        *box = qmtest::redArea(qmtest::screenshotOnceRed(session, *view), *view);
        ASSERT_FALSE(box->isEmpty()) << "the canvas shows no red box; " << stillRunning(*window);
    }
    static std::shared_ptr<QMDocument> read(const QString &file, const QString &type = QMDocument::flatType())
    {
        return QMDocument::makeDocumentWithContentsOfPath(file, type);
    }
    static std::vector<QMGraphic::Ptr> shapesOf(const QMDocument &document)
    {
        return document.desks().front()->canvases().front()->rootGroup()->shapes();
    }
};

TEST_F(WindowSafeguardsTest, EscapeTakesBackAGestureAndRevertAsksBeforeDroppingTheChanges)
{
    const QString file = path(QStringLiteral("box.qmvd"));
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = nullptr;
    QRect view, box;
    ASSERT_NO_FATAL_FAILURE(openBoxWindow(session, file, &map, &window, &view, &box));
    EXPECT_TRUE(titleShows(session, QStringLiteral("box.qmvd")));

    // The box dragged and, the button still down, Escape: the box goes back and the document
    // has no change to undo, so the title shows none.
    const QPoint by(60, 40);
    ASSERT_TRUE(session.mouseMove(box.center()) && session.mouseDown());
    for (int i = 1; i <= 6; ++i)
        session.mouseMove(box.center() + by * i / 6);
    ASSERT_TRUE(redBoxShowsAt(session, view, box.translated(by))) << "the drag did not move the box";
    ASSERT_TRUE(session.key(QStringLiteral("Escape")));
    session.mouseMove(box.center() + by + QPoint(10, 10));
    ASSERT_TRUE(session.mouseUp());
    EXPECT_TRUE(redBoxShowsAt(session, view, box)) << "the box stayed where Escape left it";

    // The rectangle tool, a drag on the free canvas and Escape before the release: no shape.
    const QPoint start = box.bottomRight() + QPoint(40, 20), end = start + QPoint(70, 45);
    ASSERT_TRUE(session.click(start - QPoint(15, 15)));
    map = mapOnceIt([](const GeometryMap &m) { return !m.contains(QStringLiteral("inspector_displayWidth")); });
    ASSERT_TRUE(session.key(QStringLiteral("r")));
    ASSERT_TRUE(session.mouseMove(start) && session.mouseDown());
    for (int i = 1; i <= 6; ++i)
        session.mouseMove(start + (end - start) * i / 6);
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("inspector_displayWidth")); });
    ASSERT_TRUE(map.contains(QStringLiteral("inspector_displayWidth"))) << "the drag made no shape to cancel";
    ASSERT_TRUE(session.key(QStringLiteral("Escape")));
    ASSERT_TRUE(session.mouseUp());
    map = mapOnceIt([](const GeometryMap &m) { return !m.contains(QStringLiteral("inspector_displayWidth")); });
    EXPECT_FALSE(map.contains(QStringLiteral("inspector_displayWidth"))) << "a shape stayed selected";
    const QDateTime before = QFileInfo(file).lastModified();
    ASSERT_TRUE(session.key(QStringLiteral("ctrl+s")));
    QElapsedTimer saving;
    saving.start();
    while (QFileInfo(file).lastModified() == before && saving.elapsed() < 30000)
        QThread::msleep(100);
    ASSERT_NE(QFileInfo(file).lastModified(), before) << "Ctrl+S saved nothing";
    EXPECT_TRUE(titleShows(session, QStringLiteral("box.qmvd"))) << "the document counts a change";
    ASSERT_TRUE(session.key(QStringLiteral("ctrl+z")));
    EXPECT_TRUE(redBoxShowsAt(session, view, box)) << "an undo found a step left by a cancelled gesture";
    auto saved = read(file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(shapesOf(*saved).size(), 1u) << "the cancelled rectangle was saved";

    // Escape once more chooses the arrow again; a drag that ends: the title says the document
    // has unsaved changes.
    ASSERT_TRUE(session.key(QStringLiteral("Escape")));
    ASSERT_TRUE(session.drag(box.center(), box.center() + by));
    ASSERT_TRUE(redBoxShowsAt(session, view, box.translated(by)));
    EXPECT_TRUE(titleShows(session, QStringLiteral("box.qmvd \u2014 Edited"))) << stillRunning(window);

    // Revert asks first: Escape answers Cancel and keeps the change, Return reverts.
    const quint64 main = session.waitForWindow(QStringLiteral("^box\\.qmvd"));
    for (const bool revert : {false, true}) {
        SCOPED_TRACE(revert ? "Revert" : "Cancel");
        ASSERT_TRUE(session.waitForFocus(main));
        choose(session, QStringLiteral("File"), {QStringLiteral("Revert to Saved")});
        const quint64 question = session.waitForWindow(QStringLiteral("^Revert to Saved$"));
        ASSERT_NE(question, 0u) << "Revert asked nothing; " << stillRunning(window);
        ASSERT_TRUE(session.waitForFocus(question));
        ASSERT_TRUE(session.key(revert ? QStringLiteral("Return") : QStringLiteral("Escape")));
        ASSERT_TRUE(session.waitForWindowGone(QStringLiteral("^Revert to Saved$")));
        const QRect expected = revert ? box : box.translated(by);
        EXPECT_TRUE(redBoxShowsAt(session, view, expected));
        EXPECT_TRUE(titleShows(session, revert ? QStringLiteral("box.qmvd") : QStringLiteral("box.qmvd \u2014 Edited")));
    }
    expectRunningThenQuit(window);
}

TEST_F(WindowSafeguardsTest, ATextStartsAtTheClickShowsItsLinesAndHandsTheKeysBackAfterEscape)
{
    const QString file = path(QStringLiteral("box.qmvd"));
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = nullptr;
    QRect view, box;
    ASSERT_NO_FATAL_FAILURE(openBoxWindow(session, file, &map, &window, &view, &box));

    // Two lines typed into a new text; Escape ends the typing and the tool keys work at once.
    const QPoint click = box.bottomLeft() + QPoint(0, 30);
    ASSERT_TRUE(session.key(QStringLiteral("t")));
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("toolOn_text")); });
    ASSERT_TRUE(map.contains(QStringLiteral("toolOn_text"))) << "the text tool is not on";
    ASSERT_TRUE(session.click(click));
    // The text tool gives way to editing once the click has made the text and its editor.
    map = mapOnceIt([](const GeometryMap &m) { return !m.contains(QStringLiteral("toolOn_text")); });
    ASSERT_FALSE(map.contains(QStringLiteral("toolOn_text"))) << "the click started no text";
    ASSERT_TRUE(session.type(QStringLiteral("Hamburg")));
    ASSERT_TRUE(session.key(QStringLiteral("Return")));
    ASSERT_TRUE(session.type(QStringLiteral("Bremen")));
    ASSERT_TRUE(session.key(QStringLiteral("Escape")));
    ASSERT_TRUE(session.key(QStringLiteral("r")));
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("toolOn_rect")); });
    EXPECT_TRUE(map.contains(QStringLiteral("toolOn_rect"))) << "R after Escape did not choose the rectangle tool";
    ASSERT_TRUE(session.key(QStringLiteral("Escape")));

    // Deselected, the text's ink lies right of and below the click, over two lines.
    ASSERT_TRUE(session.click(box.topRight() + QPoint(60, 0)));
    map = mapOnceIt([](const GeometryMap &m) { return !m.contains(QStringLiteral("inspector_displayWidth")); });
    const QRect around(click - QPoint(60, 60), QSize(260, 160));
    QElapsedTimer timer;
    timer.start();
    QRect ink;
    do {
        QThread::msleep(300);
        const QImage shot = session.screenshot();
        ink = qmtest::colourArea(shot, around.intersected(view), qRgb(0, 0, 0), 110);
    } while (ink.height() < 26 && timer.elapsed() < 30000);
    ASSERT_FALSE(ink.isEmpty()) << "no text shows near the click";
    EXPECT_GE(ink.left(), click.x() - 1);
    EXPECT_GE(ink.top(), click.y() - 1) << "the text starts above the click";
    EXPECT_LE(ink.top(), click.y() + 12);
    EXPECT_GE(ink.height(), 26) << "one line shows of two";

    ASSERT_TRUE(session.key(QStringLiteral("ctrl+s")));
    std::shared_ptr<QMRectangle> text;
    timer.restart();
    do {
        QThread::msleep(300);
        if (const auto saved = read(file))
            for (const auto &shape : shapesOf(*saved))
                if (auto rectangle = std::dynamic_pointer_cast<QMRectangle>(shape); rectangle && rectangle->name() != "Box")
                    text = rectangle;
    } while (!text && timer.elapsed() < 30000);
    ASSERT_TRUE(text) << "no text was saved; " << stillRunning(window);
    EXPECT_EQ(text->text(), QStringLiteral("Hamburg\nBremen"));
    expectRunningThenQuit(window);
}

TEST_F(WindowSafeguardsTest, PackagesSaveAndOpenByTheirNames)
{
    const QString file = path(QStringLiteral("box.qmvd")), package = path(QStringLiteral("kept.qmvd")),
                  other = path(QStringLiteral("other.qmvd"));
    saveGreyBoxDocument(file, QMDocument::flatType());
    saveGreyBoxDocument(package, QMDocument::packageType(), qm::Color::rgb(0, 0, 1));
    saveGreyBoxDocument(other, QMDocument::packageType(), qm::Color::rgb(0, 0.5, 0));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QFileInfo(package).isDir());
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(launchWindowAfterAnotherWent(session, file, &map, &window));

    // Save As the name of a package there is: the dialog asks to replace it and saves the
    // package, not entering the folder. A dialog mapped on a loaded machine may take keys only
    // a while after it has the focus: the name is typed again until the question comes.
    ASSERT_TRUE(session.key(QStringLiteral("ctrl+shift+s")));
    const quint64 dialog = session.waitForWindow(QStringLiteral("^Save$"));
    ASSERT_NE(dialog, 0u) << stillRunning(window);
    quint64 replace = 0;
    for (int attempt = 0; attempt < 3 && !replace; ++attempt) {
        ASSERT_TRUE(session.waitForFocus(dialog)) << "the dialog went without the question; " << stillRunning(window);
        ASSERT_TRUE(session.key(QStringLiteral("ctrl+a")) && session.type(package) && session.key(QStringLiteral("Return")));
        replace = session.waitForWindow(QStringLiteral("^Replace$"), 15000);
    }
    ASSERT_NE(replace, 0u) << "no question before the package is replaced; " << stillRunning(window);
    ASSERT_TRUE(session.waitForFocus(replace));
    ASSERT_TRUE(session.key(QStringLiteral("alt+y")));
    ASSERT_TRUE(titleShows(session, QStringLiteral("kept.qmvd"))) << stillRunning(window);
    ASSERT_TRUE(QFileInfo(package).isDir());
    const auto saved = read(package, QMDocument::packageType());
    ASSERT_TRUE(saved) << "the package does not read back";
    ASSERT_EQ(shapesOf(*saved).size(), 1u);
    const auto fill = QMColor::asColor(std::static_pointer_cast<QMRectangle>(shapesOf(*saved).front())->fill());
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->nsColor().red, 1) << "the package holds what it held before";

    // Open a package by its name: its own window, not a folder browsed into.
    choose(session, QStringLiteral("File"), {QStringLiteral("Open…")});
    ASSERT_TRUE(session.fillFileDialog(QStringLiteral("^Open$"), other)) << stillRunning(window);
    EXPECT_TRUE(titleShows(session, QStringLiteral("other.qmvd"))) << "the package did not open; " << stillRunning(window);
    expectRunningThenQuit(window);
}

} // namespace
