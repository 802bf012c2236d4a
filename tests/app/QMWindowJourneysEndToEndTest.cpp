// Journeys through the whole window under Xvfb with real X input, where its parts meet: two
// files opened at once, a second window opened and closed before drawing, editing, undoing and
// adding to the library in the first (its code long, as a large drawing's), a file that fails to open, a tool chosen from the Tools
// menu and the toolbar following it, a canvas and guides added from the menus, a colour edited
// live under a shape that covers it, boxes of a flat drawing dragged again and again with the
// code pane's lines on the screen compared with the code the test draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QTextLayout>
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
using qmtest::readGeometryMap;

const QRgb kPaleBlue = qRgb(191, 217, 255);

// A canvas of 400 × 300 in pale blue with a red 60 × 40 box near its top left corner, and
// fillers small boxes in the canvas's own colour below it (one library colour for all), which
// leave the picture as it is but make the code long. A green 50 × 30 box among them, halfway,
// lies lower on the canvas than any; with it, guides are off, so that a drag moves a box by
// as much as the mouse and not to the nearest filler's edge.
void saveJourneyDocument(const QString &path, int fillers = 0, bool greenAmongFillers = false)
{
    auto document = QMDocument::makeDocument();
    const auto desk = document->desks().front();
    const auto canvas = desk->canvases().front();
    canvas->setSize(qm::Size(400, 300));
    const qm::Color pale = qm::Color::rgb(191 / 255.0, 217 / 255.0, 1.0);
    canvas->setBackgroundColor(pale);
    if (fillers > 0) {
        QMLibrary &library = *document->library();
        auto fill = QMColor::colorWithName(QStringLiteral("Filler"), pale, &library);
        library.addLibraryItem(fill);
        for (int i = 0; i < fillers; ++i) {
            if (greenAmongFillers && i == fillers / 2)
                qmtest::addFilledBox(*canvas, library, QStringLiteral("Mid"), qm::Color::rgb(0, 1, 0),
                                     qm::Rect(250, -200, 50, 30));
            auto box = QMRectangle::rectangleWithCanvas(canvas.get());
            box->setName(QStringLiteral("Filler %1").arg(i));
            box->setAnchor(qm::Point(10 + (i % 38) * 10, -10 - (i / 38) * 10));
            box->setFrame(qm::Rect(0, 0, 6, 6));
            box->setFill(fill);
            canvas->rootGroup()->addGraphic(box);
        }
    }
    qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Box"), qm::Color::rgb(1, 0, 0),
                         qm::Rect(20, -70, 60, 40));
    desk->setSingleSelectedCanvas(canvas);
    document->setUseGuides(!greenAmongFillers);
    ASSERT_TRUE(document->saveToPath(path, QMDocument::flatType()));
}

// A canvas of 400 × 300 in pale blue with a red box "Low" partly covered by a blue box "Top".
void saveOverlappingDocument(const QString &path)
{
    auto document = QMDocument::makeDocument();
    const auto desk = document->desks().front();
    const auto canvas = desk->canvases().front();
    canvas->setSize(qm::Size(400, 300));
    canvas->setBackgroundColor(qm::Color::rgb(191 / 255.0, 217 / 255.0, 1.0));
    qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Low"), qm::Color::rgb(1, 0, 0),
                         qm::Rect(20, -170, 180, 140));
    qmtest::addFilledBox(*canvas, *document->library(), QStringLiteral("Top"), qm::Color::rgb(0, 0, 1),
                         qm::Rect(120, -250, 180, 140));
    desk->setSingleSelectedCanvas(canvas);
    document->setVisibleInspectorBoxes(QMDocument::StringSet{QStringLiteral("fill")});
    ASSERT_TRUE(document->saveToPath(path, QMDocument::flatType()));
}

// The lower box in its colour where it shows and the upper box in blue over it; transparent (not
// compared) within 8 pixels of either box's edges, where antialiasing, the selection's outline
// and its handles fall, and outside the area.
QImage pictureOfOverlap(QSize screen, const QRegion &area, const QRect &low, QRgb lowColour, const QRect &top)
{
    QImage picture(screen, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.fillRect(low.adjusted(8, 8, -8, -8), QColor(lowColour));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(top.adjusted(-8, -8, 8, 8), Qt::transparent);
    painter.fillRect(top.adjusted(8, 8, -8, -8), Qt::blue);
    painter.setPen(QPen(Qt::transparent, 17));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(low);
    painter.setClipRegion(QRegion(picture.rect()).subtracted(area));
    painter.fillRect(picture.rect(), Qt::transparent);
    return picture;
}

// Ink of a pane's picture, whatever its colour: darker than grey in every channel.
std::vector<char> inkOf(const QImage &image, const QRect &area)
{
    std::vector<char> ink(std::size_t(area.width()) * area.height());
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QRgb p = image.pixel(area.left() + x, area.top() + y);
            ink[std::size_t(y) * area.width() + x] = std::min({qRed(p), qGreen(p), qBlue(p)}) < 150;
        }
    return ink;
}

// The offset into a longer ink profile (per row or column) that lies closest to a shorter one.
int closestOffset(const std::vector<int> &shown, const std::vector<int> &drawn)
{
    int closest = 0;
    long best = -1;
    for (std::size_t offset = 0; offset + shown.size() <= drawn.size(); ++offset) {
        long distance = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            distance += std::abs(shown[i] - drawn[offset + i]);
        if (best < 0 || distance < best)
            best = distance, closest = int(offset);
    }
    return closest;
}

// How the pane's last lines on the screen match those the test draws from the text.
struct PaneComparison {
    int cells = 0;  // character cells compared
    int apart = 0;  // cells whose ink differs
    QString where;  // the first line that differs, as drawn
};

// The last lines of the text, drawn in the pane's font at its line pitch in one colour, against
// the area of the screenshot (inside the pane's viewport, its last line in it). Lines and
// columns are aligned by their ink profiles; a character cell is apart when more than two
// fifths of the ink in it is on one side only (the pane's colours shift the edges of thin
// glyphs by up to a quarter; another digit moves more than half).
PaneComparison compareWithEndOfText(const QImage &shot, const QRect &area, const QString &text,
                                    const QString &savePrefix = {})
{
    // The pane's font: Menlo, or the system's fixed-pitch one, at 11 points.
    QFont font = QFontDatabase::hasFamily(QStringLiteral("Menlo")) ? QFont(QStringLiteral("Menlo"))
                                                                    : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(font).fixedPitch())
        font = QFont(QStringLiteral("monospace"));
    font.setPointSizeF(11);
    QTextLayout probe(QStringLiteral("0"), font);
    probe.beginLayout();
    const QTextLine probeLine = probe.createLine();
    probe.endLayout();
    const int pitch = qRound(probeLine.height()), ascent = qRound(probeLine.ascent());
    const int advance = qRound(probeLine.naturalTextWidth());
    QStringList lines = text.split(QLatin1Char('\n'));
    const int shownLines = area.height() / pitch + 4;
    lines = lines.mid(std::max<qsizetype>(0, lines.size() - shownLines));
    // Room for the alignment: a margin of 16 pixels left, and of a few lines below the text's end.
    constexpr int margin = 16;
    QImage picture(area.width() + 2 * margin, int(lines.size() + 3) * pitch, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(margin, double(i * pitch + ascent)), lines[i]);
    }
    const std::vector<char> screen = inkOf(shot, area), drawn = inkOf(picture, picture.rect());
    const int w = area.width(), h = area.height(), pw = picture.width(), ph = picture.height();
    // Rows: the picture's offset whose row profile is closest to the screen's.
    std::vector<int> screenRows(h), drawnRows(ph);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            screenRows[y] += screen[std::size_t(y) * w + x];
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            drawnRows[y] += drawn[std::size_t(y) * pw + x];
    const int dy = closestOffset(screenRows, drawnRows);
    // Columns, with the rows aligned.
    std::vector<int> screenColumns(w), drawnColumns(pw);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            screenColumns[x] += screen[std::size_t(y) * w + x];
        for (int x = 0; x < pw; ++x)
            drawnColumns[x] += drawn[std::size_t(y + dy) * pw + x];
    }
    const int dx = closestOffset(screenColumns, drawnColumns);
    if (!savePrefix.isEmpty()) {
        shot.copy(area).save(savePrefix + QStringLiteral("pane.png"));
        picture.copy(dx, dy, w, h).save(savePrefix + QStringLiteral("drawn.png"));
    }
    // Cells of the lines wholly in the area.
    PaneComparison result;
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const int top = int(line) * pitch - dy;
        if (top < 0 || top + pitch > h)
            continue;
        for (int left = margin - dx; left + advance <= w; left += advance) {
            if (left < 0)
                continue;
            int one = 0, both = 0;
            for (int y = top; y < top + pitch; ++y)
                for (int x = left; x < left + advance; ++x) {
                    const char s = screen[std::size_t(y) * w + x], d = drawn[std::size_t(y + dy) * pw + x + dx];
                    one += s != d;
                    both += s && d;
                }
            ++result.cells;
            if (one > 2 && one * 5 > (one + both) * 2) {
                if (!result.apart)
                    result.where = lines[line];
                ++result.apart;
            }
        }
    }
    return result;
}

// An SVG of one filled square.
void writeSquareSVG(const QString &path, const char *fill)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"120\">"
                          "<rect x=\"10\" y=\"10\" width=\"100\" height=\"100\" fill=\"")
               + fill + "\"/></svg>");
}

class WindowJourneyTest : public ApplicationWindowTest {
protected:
    // A free stretch of the canvas on the screen, right of and below the red box, once both show.
    QRect freeCanvasArea(const qmtest::XSession &session, const GeometryMap &map) const
    {
        const QRect view = map.value(QStringLiteral("canvasView"));
        const QImage shot = qmtest::screenshotOnceRed(session, view);
        const QRect box = qmtest::redArea(shot, view.intersected(shot.rect()));
        const QRect canvas = qmtest::colourArea(shot, view.intersected(shot.rect()), kPaleBlue, 8) | box;
        const QRect free(box.right() + 30, box.bottom() + 30, 80, 50);
        return !box.isEmpty() && canvas.adjusted(10, 10, -10, -10).contains(free) ? free : QRect();
    }

    // Whether the window's process is still there, its error output otherwise.
    // Ends a journey: the window survived all of it, and quits.
    static void expectRunningThenQuit(QProcess *window)
    {
        EXPECT_EQ(stillRunning(window), "");
        window->terminate();
        window->waitForFinished(10000);
    }

    // Draws a rectangle with the tool already chosen; waits until the inspector shows it.
    void drawRectangle(const qmtest::XSession &session, const QRect &area) const
    {
        ASSERT_TRUE(session.drag(area.bottomLeft(), area.topRight()));
        const GeometryMap map = mapOnceIt(
            [](const GeometryMap &m) { return m.contains(QStringLiteral("inspector_displayWidth")); });
        EXPECT_TRUE(map.contains(QStringLiteral("inspector_displayWidth"))) << "the inspector shows no shape";
    }
};

TEST_F(WindowJourneyTest, TwoFilesOpenAtOnceAndBothWindowsKeepWorking)
{
    const QString red = path(QStringLiteral("red.svg")), blue = path(QStringLiteral("blue.svg"));
    writeSquareSVG(red, "#ff0000");
    writeSquareSVG(blue, "#0000ff");
    ASSERT_FALSE(HasFatalFailure());
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    QProcess *window = session.start(QStringLiteral(QM_PROGRAM), {red, blue}, windowEnvironment());
    GeometryMap map = qmtest::waitForGeometryMap(mapPath());
    ASSERT_FALSE(map.isEmpty()) << stillRunning(window);
    // Both imports end (the later window shows its blue square on top) and the window lives on.
    QElapsedTimer timer;
    timer.start();
    while (session.visibleWindows(QStringLiteral("^Untitled")).size() < 2 && timer.elapsed() < 30000)
        QThread::msleep(200);
    ASSERT_EQ(session.visibleWindows(QStringLiteral("^Untitled")).size(), 2) << stillRunning(window);
    map = readGeometryMap(mapPath());
    const QRect square = qmtest::waitForColour(session, map.value(QStringLiteral("canvasView")), qRgb(0, 0, 255));
    ASSERT_FALSE(square.isEmpty()) << "no blue square; " << stillRunning(window);
    // Selecting what was imported in the top window shows other sections in the inspector.
    const auto inspectorParts = [](const GeometryMap &m) {
        QStringList parts;
        for (auto part = m.constBegin(); part != m.constEnd(); ++part)
            if (part.key().startsWith(QLatin1String("inspector")))
                parts << part.key();
        return parts;
    };
    const QStringList before = inspectorParts(readGeometryMap(mapPath()));
    session.focus(session.visibleWindows(QStringLiteral("^Untitled 2")).back());
    ASSERT_TRUE(session.click(square.center()));
    session.key(QStringLiteral("ctrl+a"));
    map = mapOnceIt([&](const GeometryMap &m) { return inspectorParts(m) != before; });
    EXPECT_NE(inspectorParts(map), before) << "the inspector shows the same; " << stillRunning(window);
    expectRunningThenQuit(window);
}

TEST_F(WindowJourneyTest, ASecondWindowOpenedAndClosedLeavesTheFirstWorking)
{
    const QString file = path(QStringLiteral("box.qmvd"));
    // Code long enough that the first edit writes over a copy of the text the pane holds.
    constexpr int fillers = 600;
    saveJourneyDocument(file, fillers);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(qmtest::generatedMainText(file).size(), 1 << 16);
    const int colours = int(QMDocument::makeDocumentWithContentsOfPath(file, QMDocument::flatType())->library()->colors().size());
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = nullptr;
    quint64 first = 0;
    ASSERT_NO_FATAL_FAILURE(launchWindowAfterAnotherWent(session, file, &map, &window, &first));
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("tool_rect")); });
    const QRect view = map.value(QStringLiteral("canvasView"));
    const auto boxOf = [](QMDocument &document) {
        for (const auto &shape : document.desks().front()->canvases().front()->rootGroup()->shapes())
            if (shape->name() == QLatin1String("Box"))
                return std::dynamic_pointer_cast<QMRectangle>(shape);
        return std::shared_ptr<QMRectangle>();
    };
    const auto codeFollows = [&](const char *what) {
        const QString expected = qmtest::generatedMainText(file);
        EXPECT_EQ(codePaneTextOnceItIs(session, map, expected), expected) << what;
    };

    // Draw: the document gains the rectangle and the code pane shows the saved document's code.
    const QRect free = freeCanvasArea(session, map);
    ASSERT_FALSE(free.isNull()) << "no room on the canvas beside the box; " << stillRunning(window);
    ASSERT_TRUE(session.click(map.value(QStringLiteral("tool_rect")).center()));
    drawRectangle(session, free);
    ASSERT_TRUE(savedOnceIt(session, file, [](QMDocument &document) {
        return document.desks().front()->canvases().front()->rootGroup()->shapes().size() == fillers + 2;
    })) << "the drawn rectangle is not in the document; " << stillRunning(window);
    codeFollows("after drawing");

    // An inspector edit: the box twice as wide on the screen and in the document.
    const QRect box = qmtest::redArea(session.screenshot(), view);
    ASSERT_FALSE(box.isEmpty());
    ASSERT_TRUE(session.click(box.center()));
    const QRect widthField = waitForPart(QStringLiteral("inspector_displayWidth"));
    ASSERT_TRUE(widthField.isValid()) << "the inspector shows no width; " << stillRunning(window);
    session.click(widthField.center());
    session.key(QStringLiteral("ctrl+a"));
    session.type(QStringLiteral("120"));
    session.key(QStringLiteral("Return"));
    const auto redWidthBecomes = [&](int width) {
        QElapsedTimer timer;
        timer.start();
        QRect red = qmtest::redArea(session.screenshot(), view);
        while (std::abs(red.width() - width) > 3 && timer.elapsed() < 30000) {
            QThread::msleep(300);
            red = qmtest::redArea(session.screenshot(), view);
        }
        return red;
    };
    const QRect wide = redWidthBecomes(box.width() * 2);
    EXPECT_NEAR(wide.width(), box.width() * 2, 3) << "the canvas does not show the new width";
    EXPECT_NEAR(wide.left(), box.left(), 1);
    EXPECT_NEAR(wide.height(), box.height(), 1);
    ASSERT_TRUE(savedOnceIt(session, file, [&](QMDocument &document) {
        const auto saved = boxOf(document);
        return saved && std::abs(saved->width() - 120) < 1e-6;
    })) << "the document does not have the new width; " << stillRunning(window);
    codeFollows("after the width edit");

    // Undo (the code pane has the keyboard, not the field): the box as it was.
    session.key(QStringLiteral("ctrl+z"));
    const QRect back = redWidthBecomes(box.width());
    EXPECT_NEAR(back.width(), box.width(), 1) << "undo did not take the width back on the canvas";
    EXPECT_NEAR(back.left(), box.left(), 1);
    ASSERT_TRUE(savedOnceIt(session, file, [&](QMDocument &document) {
        const auto saved = boxOf(document);
        return saved && std::abs(saved->width() - 60) < 1e-6
               && document.desks().front()->canvases().front()->rootGroup()->shapes().size() == fillers + 2;
    })) << "the document does not have the old width; " << stillRunning(window);
    codeFollows("after undo");

    // The library: a double click below the colour rows adds a colour (hue 0, saturation 0.6,
    // brightness 0.8), shown in its row and kept in the document.
    const QRect colourList = map.value(QStringLiteral("colorOutlineView"));
    constexpr int row = 24;
    ASSERT_GT(colourList.height(), (colours + 2) * row) << "the library pane shows no colour list";
    session.mouseMove(QPoint(colourList.center().x(), colourList.top() + (colours + 1) * row + row / 2));
    session.xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                     QStringLiteral("80"), QStringLiteral("1")});
    const QRect added(colourList.left(), colourList.top() + colours * row, colourList.width(), row);
    EXPECT_FALSE(qmtest::waitForColour(session, added, qRgb(204, 82, 82), false, 40).isEmpty())
        << "the new colour's row does not show; " << stillRunning(window);
    session.key(QStringLiteral("Escape")); // its editor
    session.focus(first);
    EXPECT_TRUE(savedOnceIt(session, file, [&](QMDocument &document) {
        return int(document.library()->colors().size()) == colours + 1;
    })) << "the document does not have the new colour; " << stillRunning(window);
    expectRunningThenQuit(window);
}

// A flat drawing (its shapes straight on the canvas) whose red box is dragged again and again,
// by distances that change the length of its numbers, undone and redone, then a green box
// lower in the stacking dragged once: after each step the box shows where the mouse put it,
// the saved file agrees, and the code pane shows exactly the code of the saved file; once its
// last lines are compared on the screen with the code drawn by the test.
TEST_F(WindowJourneyTest, BoxesDraggedAgainAndAgainOnAFlatDrawingShowTheirPlaceAndCode)
{
    const QString file = path(QStringLiteral("flat.qmvd"));
    constexpr int fillers = 300;
    saveJourneyDocument(file, fillers, true);
    ASSERT_FALSE(HasFatalFailure());
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    // A second window opened and closed first: the drags must not reach what went.
    QProcess *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(launchWindowAfterAnotherWent(session, file, &map, &window));
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("codeView")); });
    const QRect view = map.value(QStringLiteral("canvasView"));
    const QImage start = qmtest::screenshotOnceRed(session, view);
    const QRgb green = qRgb(0, 255, 0);
    QRect red = qmtest::redArea(start, view.intersected(start.rect()));
    QRect mid = qmtest::colourArea(start, view.intersected(start.rect()), green);
    ASSERT_FALSE(red.isEmpty() || mid.isEmpty()) << "the canvas shows no red or no green box; " << stillRunning(window);
    // The canvas at 100 %: a pixel of the mouse is a unit of the model, whose y may point up.
    ASSERT_NEAR(red.width(), 60, 2) << "the canvas is not shown at its size";
    const int ySign = mid.center().y() > red.center().y() ? -1 : 1;
    const qm::Point redStart(20, -70), midStart(250, -200);

    const auto anchorOf = [](QMDocument &document, const QString &name) {
        for (const auto &shape : document.desks().front()->canvases().front()->rootGroup()->shapes())
            if (const auto box = std::dynamic_pointer_cast<QMRectangle>(shape); box && box->name() == name)
                return std::optional<qm::Point>(box->anchor());
        return std::optional<qm::Point>();
    };
    // The boxes on the screen, in the file and in the pane after a step.
    QRect redWas = red;
    const auto expectStep = [&](const char *what, const QRect &redNow, const QRect &midNow) {
        SCOPED_TRACE(what);
        for (const auto &[colour, expected] : {std::pair{qRgb(255, 0, 0), redNow}, std::pair{green, midNow}}) {
            qmtest::expectShownAt(qmtest::colourOnceAt(session, view, colour, expected), expected, what);
        }
        const auto modelAt = [&](qm::Point start, const QRect &from, const QRect &now) {
            return qm::Point(start.x + (now.left() - from.left()), start.y + ySign * (now.top() - from.top()));
        };
        const qm::Point redModel = modelAt(redStart, red, redNow), midModel = modelAt(midStart, mid, midNow);
        ASSERT_TRUE(savedOnceIt(session, file, [&](QMDocument &document) -> bool {
            const auto r = anchorOf(document, QStringLiteral("Box")), m = anchorOf(document, QStringLiteral("Mid"));
            return r && m && *r == redModel && *m == midModel;
        })) << "the file does not have the boxes at (" << redModel.x << ", " << redModel.y << ") and (" << midModel.x
            << ", " << midModel.y << "); " << stillRunning(window);
        const QString expected = qmtest::generatedMainText(file);
        EXPECT_EQ(codePaneTextOnceItIs(session, map, expected), expected);
        // A click in the pane leaves it with no selection, as the screen is compared.
        session.click(map.value(QStringLiteral("codeView")).center());
        redWas = redNow;
    };
    const auto dragRed = [&](QPoint by) {
        EXPECT_TRUE(session.drag(redWas.center(), redWas.center() + by));
        return redWas.translated(by);
    };

    // 20 → 27 → 117 → 7 across: the numbers keep, gain and lose a digit.
    const QRect afterFirst = dragRed({7, 4});
    expectStep("after a drag of 7", afterFirst, mid);
    const QRect afterSecond = dragRed({90, -20});
    expectStep("after a drag of 90", afterSecond, mid);

    const QRect afterThird = dragRed({-110, 30});
    expectStep("after a drag of 110 back", afterThird, mid);
    session.key(QStringLiteral("ctrl+z"));
    session.key(QStringLiteral("ctrl+z"));
    expectStep("after undoing two drags", afterFirst, mid);
    const QString codeBeforeRedo = qmtest::generatedMainText(file);
    session.key(QStringLiteral("ctrl+shift+z"));
    expectStep("after a redo", afterSecond, mid);

    // The pane's last lines (the red box, drawn last, is written last) as the test draws them,
    // once a click on the canvas away from the boxes has taken the keyboard and the pane's
    // cursor with it.
    session.key(QStringLiteral("ctrl+End"));
    session.click(red.topLeft() + QPoint(330, 240));
    const QRect pane = map.value(QStringLiteral("codeView"));
    const QRect area = pane.adjusted(3, 3, -20, -20);
    const QString shownCode = qmtest::generatedMainText(file);
    ASSERT_NE(codeBeforeRedo, shownCode);
    QElapsedTimer timer;
    timer.start();
    const QString keep = qEnvironmentVariable("QM_KEEP_SCREENSHOT");
    PaneComparison match = compareWithEndOfText(session.screenshot(), area, shownCode, keep);
    while (match.apart > 0 && timer.elapsed() < 20000) {
        QThread::msleep(500);
        match = compareWithEndOfText(session.screenshot(), area, shownCode, keep);
    }
    EXPECT_GT(match.cells, 200);
    EXPECT_EQ(match.apart, 0) << "of " << match.cells << " character cells; the first at \"" << match.where.toStdString() << '"';

    // The same screen against the code before the redo, which differs in two numbers only.
    EXPECT_GT(compareWithEndOfText(session.screenshot(), area, codeBeforeRedo).apart, 0)
        << "the comparison cannot tell the code before the redo from the code after it";

    // Another stretch of the flat drawing changes.
    ASSERT_TRUE(session.drag(mid.center(), mid.center() + QPoint(-33, 21)));
    expectStep("after the green box's drag", afterSecond, mid.translated(-33, 21));
    expectRunningThenQuit(window);
}

TEST_F(WindowJourneyTest, AFileThatFailsToOpenLeavesNoWindowAndTheOpenOneWorks)
{
    const QString file = path(QStringLiteral("box.qmvd"));
    saveJourneyDocument(file);
    // Our own document damaged, and files to import that are not what their names say.
    const struct {
        const char *name;
        QByteArray contents;
    } failures[] = {
        {"bad.qmvd", "not a drawing\n"},
        {"x.svg", "plain text, not a drawing\n"},
        {"cut.pdf", "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R"},
    };
    for (const auto &failure : failures) {
        QFile written(path(QString::fromLatin1(failure.name)));
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(failure.contents);
    }
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = launchWindow(session, file, &map);
    ASSERT_TRUE(window);
    const quint64 first = session.waitForWindow(QStringLiteral("box\\.qmvd"));
    const auto noWindowLeft = [&session] {
        QElapsedTimer timer;
        timer.start();
        const auto none = [&session] {
            return session.visibleWindows(QStringLiteral("^Untitled")).isEmpty()
                   && session.visibleWindows(QStringLiteral("^Stylebook")).isEmpty();
        };
        while (!none() && timer.elapsed() < 10000)
            QThread::msleep(200);
        return none();
    };
    for (const auto &failure : failures) {
        SCOPED_TRACE(failure.name);
        const QString title = QLatin1Char('^') + QRegularExpression::escape(QString::fromLatin1(failure.name)) + QLatin1Char('$');
        session.focus(first);
        choose(session, QStringLiteral("File"), {QStringLiteral("Open…")});
        ASSERT_TRUE(session.fillFileDialog(QStringLiteral("^Open$"), path(QString::fromLatin1(failure.name))));
        // An alert names the file; no window is left for it.
        const quint64 alert = session.waitForWindow(title, 30000);
        ASSERT_NE(alert, 0u) << "no alert; " << stillRunning(window);
        EXPECT_TRUE(noWindowLeft()) << "a window was left for the file";
        ASSERT_TRUE(session.waitForFocus(alert)) << session.describeVisibleWindows().toStdString();
        session.key(QStringLiteral("Return"));
        ASSERT_TRUE(session.waitForWindowGone(title)) << session.describeVisibleWindows().toStdString();
        EXPECT_TRUE(noWindowLeft()) << "a window was left for the file";
    }

    // The box selected in the window that stayed, where it was: that window never moves.
    ASSERT_TRUE(session.waitForFocus(first)) << session.describeVisibleWindows().toStdString();
    const QRect canvas = map.value(QStringLiteral("canvasView"));
    const QRect box = qmtest::waitForColour(session, canvas, qRgb(255, 0, 0));
    ASSERT_FALSE(box.isEmpty()) << session.describeVisibleWindows().toStdString() << "; the canvas shows "
                                << qmtest::commonestColours(session.screenshot(), canvas).toStdString() << " at "
                                << canvas.x() << ',' << canvas.y() << ' ' << canvas.width() << 'x' << canvas.height()
                                << "; now named in the map: " << readGeometryMap(mapPath()).contains(QStringLiteral("canvasView"));
    ASSERT_TRUE(session.click(box.center()));
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("inspector_displayWidth")); });
    EXPECT_TRUE(map.contains(QStringLiteral("inspector_displayWidth")));

    // New windows are named "Untitled", then "Untitled 2".
    session.focus(first);
    ASSERT_TRUE(session.key(QStringLiteral("ctrl+n")));
    EXPECT_NE(session.waitForWindow(QStringLiteral("^Untitled$")), 0u);
    ASSERT_TRUE(session.key(QStringLiteral("ctrl+n")));
    EXPECT_NE(session.waitForWindow(QStringLiteral("^Untitled 2$")), 0u);
    expectRunningThenQuit(window);
}

TEST_F(WindowJourneyTest, AToolFromTheToolsMenuDrawsAndTheToolbarFollowsTheTool)
{
    const QString file = path(QStringLiteral("box.qmvd"));
    saveJourneyDocument(file);
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = launchWindow(session, file, &map);
    ASSERT_TRUE(window);
    const QRect free = freeCanvasArea(session, map);
    ASSERT_FALSE(free.isNull()) << "no room on the canvas beside the box";

    // Oval, then Rectangle: one button on at a time.
    choose(session, QStringLiteral("Tools"), {QStringLiteral("Oval")});
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("toolOn_circle")); });
    EXPECT_TRUE(map.contains(QStringLiteral("toolOn_circle")));
    choose(session, QStringLiteral("Tools"), {QStringLiteral("Rectangle")});
    map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("toolOn_rect")); });
    EXPECT_TRUE(map.contains(QStringLiteral("toolOn_rect")));
    EXPECT_FALSE(map.contains(QStringLiteral("toolOn_circle")));
    // The shape drawn, the tool falls back to selecting: no button stays on.
    drawRectangle(session, free);
    map = mapOnceIt([](const GeometryMap &m) { return !m.contains(QStringLiteral("toolOn_rect")); });
    for (auto part = map.constBegin(); part != map.constEnd(); ++part)
        EXPECT_FALSE(part.key().startsWith(QLatin1String("toolOn_"))) << part.key().toStdString();
    // The button, as drawn, matches an off button's picture.
    const QImage shot = session.screenshot();
    const QRect rectButton = map.value(QStringLiteral("tool_rect")), ovalButton = map.value(QStringLiteral("tool_circle"));
    const QImage rectPicture = shot.copy(rectButton), ovalPicture = shot.copy(ovalButton);
    int rectDark = 0, ovalDark = 0;
    for (int y = 0; y < rectPicture.height(); ++y)
        for (int x = 0; x < rectPicture.width(); ++x) {
            rectDark += qGray(rectPicture.pixel(x, y)) < 100;
            ovalDark += qGray(ovalPicture.pixel(x, y)) < 100;
        }
    EXPECT_NEAR(rectDark, ovalDark, std::max(20, ovalDark / 4)) << "the rectangle button looks unlike an off button";
    const auto saved = savedOnceIt(session, file, [](QMDocument &document) {
        return document.desks().front()->canvases().front()->rootGroup()->shapes().size() == 2;
    });
    EXPECT_TRUE(saved) << "the drawn rectangle was not saved";
    expectRunningThenQuit(window);
}

TEST_F(WindowJourneyTest, ArrangeCanvasNewAndViewAddGuideChangeTheDocument)
{
    const QString file = path(QStringLiteral("box.qmvd"));
    saveJourneyDocument(file);
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = launchWindow(session, file, &map);
    ASSERT_TRUE(window);

    // A horizontal guide from the menu, a vertical one by its key, on the selected canvas.
    choose(session, QStringLiteral("View"), {QStringLiteral("Add Horizontal Guide")});
    session.key(QStringLiteral("ctrl+alt+v"));
    auto saved = savedOnceIt(session, file, [](QMDocument &document) {
        return document.desks().front()->canvases().front()->customLineMagnets().size() == 2;
    });
    ASSERT_TRUE(saved) << "the guides were not added; " << stillRunning(window);
    EXPECT_TRUE(saved->showCustomGuides());

    // A canvas of the default size, selected alone.
    choose(session, QStringLiteral("Arrange"), {QStringLiteral("Canvas"), QStringLiteral("New")});
    saved = savedOnceIt(session, file, [](QMDocument &document) { return document.desks().front()->canvases().size() == 2; });
    ASSERT_TRUE(saved) << "no canvas was added; " << stillRunning(window);
    const auto desk = saved->desks().front();
    EXPECT_EQ(desk->canvases().back()->size(), qm::Size(200, 200));
    EXPECT_EQ(desk->singleSelectedCanvas(), desk->canvases().back());
    expectRunningThenQuit(window);
}

TEST_F(WindowJourneyTest, AColourEditedLiveKeepsTheShapeBelowTheShapesOverIt)
{
    const QString file = path(QStringLiteral("overlap.qmvd"));
    saveOverlappingDocument(file);
    ASSERT_FALSE(HasFatalFailure());
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = nullptr;
    ASSERT_NO_FATAL_FAILURE(launchWindowAfterAnotherWent(session, file, &map, &window));

    map = readGeometryMap(mapPath());
    const QRect view = map.value(QStringLiteral("canvasView"));
    const QImage before = qmtest::screenshotOnceRed(session, view);
    const QRect low = qmtest::redArea(before, view.intersected(before.rect()));
    const QRect top = qmtest::colourArea(before, view.intersected(before.rect()), qRgb(0, 0, 255), 40);
    ASSERT_FALSE(low.isEmpty()) << "the canvas shows no red box; " << stillRunning(window);
    ASSERT_FALSE(top.isEmpty()) << "the canvas shows no blue box";
    ASSERT_TRUE(low.intersects(top) && !top.contains(low)) << "the blue box does not cover part of the red one";

    // The lower box selected where it shows; its fill well opens the colour editor.
    const QPoint lowShows(low.left() + (top.left() - low.left()) / 2, low.top() + (top.top() - low.top()) / 2);
    ASSERT_TRUE(session.click(lowShows));
    const QString wellName = QStringLiteral("inspector_fill__VARWell");
    const QRect well = qmtest::waitForGeometryMap(mapPath(), {wellName}).value(wellName);
    ASSERT_FALSE(well.isEmpty()) << "the inspector shows no fill well; " << stillRunning(window);
    ASSERT_FALSE(qmtest::waitForColour(session, well, qRgb(255, 0, 0)).isEmpty()) << "the well does not show red";
    session.click(well.center());
    const quint64 editor = session.waitForWindow(QStringLiteral("^Color Editor$"));
    ASSERT_NE(editor, 0u) << "no colour editor opened; " << stillRunning(window);
    QRect popover;
    QElapsedTimer timer;
    timer.start();
    while (!(popover = session.windowGeometry(editor)).isValid() && timer.elapsed() < 30000)
        QThread::msleep(200);
    ASSERT_TRUE(popover.isValid());
    const QRegion beside = QRegion(view).subtracted(popover.adjusted(-20, -20, 20, 20));
    ASSERT_TRUE(QRegion(low.united(top)).subtracted(beside).isEmpty()) << "the colour editor lies over the boxes";

    // A held drag across the ramp (from half saturation and brightness to about four fifths of
    // each): mid-drag and after the release, the blue box keeps all its pixels over the recoloured one.
    const QPoint ramp = popover.topLeft() + QPoint(13 + 10, 13 + 68);
    const QPoint from = ramp + QPoint(90, 90), to = ramp + QPoint(135, 45);
    ASSERT_TRUE(session.mouseMove(from) && session.mouseDown());
    for (int i = 1; i <= 6; ++i) {
        session.mouseMove(from + (to - from) * i / 6);
        QThread::msleep(30);
    }
    const QRect lowAlone(low.left() + 8, low.top() + 8, top.left() - low.left() - 16, top.top() - low.top() - 16);
    const QRgb picked = qRgb(200, 44, 44);
    const auto expectOverlap = [&](const char *what) {
        ASSERT_FALSE(qmtest::waitForColour(session, lowAlone, picked, false, 12).isEmpty())
            << what << ": the red box does not take the picked colour; " << stillRunning(window);
        const QImage shot = session.screenshot();
        const QRgb shown = shot.pixel(lowAlone.center());
        const qmtest::PictureComparison match =
            qmtest::compareWithPicture(shot, pictureOfOverlap(shot.size(), beside, low, shown, top), 8);
        EXPECT_GT(match.compared, 400) << what;
        EXPECT_LE(match.apart, match.compared / 500) << what << ": of " << match.compared << " pixels";
        const QRect overlap = low.intersected(top).adjusted(8, 8, -8, -8);
        EXPECT_TRUE(qmtest::colourArea(shot, overlap, shown, 8).isEmpty()) << what << ": the edited box shows over the blue one";
    };
    expectOverlap("mid-drag");
    ASSERT_TRUE(session.mouseUp());
    expectOverlap("after the release");
    expectRunningThenQuit(window);
}

} // namespace
