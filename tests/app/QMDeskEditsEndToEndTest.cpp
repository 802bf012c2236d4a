// Placing and removing on the desk in the window under Xvfb with real X input: a drag of the
// symbol tool sets the instance's rectangle, Cancel on the question after an origin drag takes
// back that drag alone, also with the symbol tool armed, and the "Delete Canvas?" alert answers
// Escape with Cancel and Return with Delete.
#include <gtest/gtest.h>

#include <cmath>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "common/CanvasPlacementTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMSymbol.h"
#include "library/QMLibrary.h"

namespace {

using qmtest::ApplicationWindowTest;
using qmtest::GeometryMap;

const QRgb kGreen = qRgb(0, 255, 0);

// A white canvas "Icon" of 300 × 200 with a red box at (40, 30) from its top left, 80 × 50,
// selected; right of it a canvas "Stamp" of 40 × 40 all green, available as a symbol, and a
// canvas "Spare". Guides off, so that a drag ends where the pointer does.
void saveDeskDocument(const QString &path)
{
    auto document = QMDocument::makeDocument();
    QMLibrary &library = *document->library();
    const auto desk = document->desks().front();
    const auto icon = desk->canvases().front();
    icon->setName(QStringLiteral("Icon"));
    icon->setSize(qm::Size(300, 200));
    icon->setBackgroundColor(qm::Color::rgb(1, 1, 1));
    qmtest::addFilledBox(*icon, library, QStringLiteral("Box"), qm::Color::rgb(1, 0, 0), qm::Rect(40, -80, 80, 50));
    const struct {
        const char *name;
        qm::Size size;
    } others[] = {{"Stamp", {40, 40}}, {"Spare", {60, 40}}};
    double x = icon->position().x + 340;
    for (const auto &other : others) {
        auto canvas = QMCanvas::canvasWithDesk(desk.get());
        canvas->setName(QString::fromLatin1(other.name));
        canvas->setSize(other.size);
        desk->addCanvas(canvas);
        canvas->setPosition(qm::Point(x, icon->position().y));
        x += other.size.width + 40;
    }
    const auto stamp = desk->canvases()[1];
    stamp->setIsAvailableAsSymbol(true);
    const auto green = qmtest::addFilledBox(*stamp, library, QStringLiteral("Stamp"), qm::Color::rgb(0, 1, 0),
                                            qm::Rect(0, 0, 40, 40));
    qmtest::placeInCanvasSpace(*green, qm::Rect(0, 0, 40, 40));
    desk->setSingleSelectedCanvas(icon);
    document->setUseGuides(false);
    ASSERT_TRUE(document->saveToPath(path, QMDocument::flatType()));
}

// The one symbol on the first canvas; null when there is none or more.
std::shared_ptr<QMSymbol> onlySymbol(QMDocument &document)
{
    const auto shapes = document.desks().front()->canvases().front()->rootGroup()->shapes();
    std::shared_ptr<QMSymbol> found;
    for (const auto &shape : shapes)
        if (auto symbol = std::dynamic_pointer_cast<QMSymbol>(shape)) {
            if (found)
                return nullptr;
            found = symbol;
        }
    return found;
}

// Where green shows in the area once it covers the expected rectangle to within the distance
// (corner to corner, across and down), or where it showed last after 30 s.
QRect greenOnceAt(const qmtest::XSession &session, const QRect &area, const QRect &expected, double distance)
{
    return qmtest::colourOnceIt(session, area, kGreen, [&](const QRect &found) {
        return (found.topLeft() - expected.topLeft()).manhattanLength() <= distance
               && (found.bottomRight() - expected.bottomRight()).manhattanLength() <= distance;
    });
}

class DeskEditsEndToEndTest : public ApplicationWindowTest {
protected:
    // Waits for the menu item of that title (blanks as underscores) and clicks it.
    void clickMenuItem(const qmtest::XSession &session, const QString &title) const
    {
        const QString name = QStringLiteral("menuItemTitled_") + title;
        const GeometryMap map = mapOnceIt([&name](const GeometryMap &m) { return m.contains(name); });
        ASSERT_TRUE(map.contains(name)) << name.toStdString();
        ASSERT_TRUE(session.click(map.value(name).center()));
    }
};

TEST_F(DeskEditsEndToEndTest, TheSymbolToolDrawsWhereDraggedOriginCancelKeepsItAndDeleteCanvasAnswersItsKeys)
{
    const QString file = path(QStringLiteral("desk.qmvd"));
    saveDeskDocument(file);
    ASSERT_FALSE(HasFatalFailure());
    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = nullptr;
    quint64 id = 0;
    QRect red;
    ASSERT_NO_FATAL_FAILURE(launchWindowShowingRed(session, file, &map, &window, &id, &red));
    const double zoom = red.width() / 80.0;
    const QRect icon(red.topLeft() - QPoint(std::lround(40 * zoom), std::lround(30 * zoom)),
                     QSize(std::lround(300 * zoom), std::lround(200 * zoom)));

    // The symbol button's menu arms the tool with the Stamp; a drag on the free canvas places
    // the instance over exactly the dragged rectangle.
    const QPoint start = red.bottomRight() + QPoint(40, 20), end = start + QPoint(90, 60);
    const QRect dragged(start, end);
    const std::vector<qmtest::ExpectedBox> boxes{{red, Qt::red}, {dragged, QColor(kGreen)}};
    QString placing;
    [&] {
        ASSERT_TRUE(session.click(map.value(QStringLiteral("tool_symbol")).center()));
        ASSERT_NO_FATAL_FAILURE(clickMenuItem(session, QStringLiteral("Stamp")));
        map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("toolOn_symbol")); });
        ASSERT_TRUE(map.contains(QStringLiteral("toolOn_symbol"))) << "the symbol tool is not on";
        ASSERT_TRUE(icon.contains(end));
        ASSERT_TRUE(session.drag(start, end));
        // The canvas may show the drag's last steps a while after the release.
        const QRect placed = greenOnceAt(session, icon, dragged, 2 + 2 * zoom);
        EXPECT_LE((placed.topLeft() - dragged.topLeft()).manhattanLength(), 2 + 2 * zoom)
            << "the instance does not start where the drag did";
        EXPECT_LE((placed.bottomRight() - dragged.bottomRight()).manhattanLength(), 2 + 2 * zoom)
            << "the instance does not end where the drag did: " << placed.width() << " × " << placed.height()
            << " for " << dragged.width() << " × " << dragged.height();
        qmtest::expectScreenShowsBoxes(session.screenshot(), icon, boxes, "the placed instance");
        const auto saved = savedOnceIt(session, file, [](QMDocument &document) { return onlySymbol(document) != nullptr; });
        ASSERT_TRUE(saved) << "no instance was saved; " << stillRunning(window);
        EXPECT_NEAR(onlySymbol(*saved)->width(), 90 / zoom, 1);
        EXPECT_NEAR(onlySymbol(*saved)->height(), 60 / zoom, 1);
        map = mapOnceIt([](const GeometryMap &m) { return !undoTitle(m).isEmpty(); });
        placing = undoTitle(map);
    }();
    session.key(QStringLiteral("Escape"));
    session.waitForFocus(id);

    // The canvas's origin, at its top left corner, dragged into the canvas: the question asks;
    // Cancel puts the origin back and leaves the instance and its undo step as they were.
    [&] {
        ASSERT_TRUE(session.drag(icon.topLeft(), icon.topLeft() + QPoint(30, 30)));
        const QString question = QStringLiteral("^Are you sure you want to move the origin");
        const quint64 alert = session.waitForWindow(question, 30000);
        ASSERT_NE(alert, 0u) << "the origin drag asked nothing; " << stillRunning(window);
        ASSERT_TRUE(session.waitForFocus(alert));
        ASSERT_TRUE(session.key(QStringLiteral("Escape")));
        ASSERT_TRUE(session.waitForWindowGone(question)) << "Escape did not cancel";
        ASSERT_TRUE(session.waitForFocus(id));
        EXPECT_FALSE(qmtest::waitForColour(session, icon, kGreen).isEmpty()) << "Cancel took the instance away";
        qmtest::expectScreenShowsBoxes(session.screenshot(), icon, boxes, "after Cancel");
        map = mapOnceIt([&placing](const GeometryMap &m) { return undoTitle(m) == placing; });
        EXPECT_EQ(undoTitle(map).toStdString(), placing.toStdString()) << "Cancel changed what Undo takes back";
        EXPECT_TRUE(savedOnceIt(session, file, [](QMDocument &document) { return onlySymbol(document) != nullptr; }))
            << "the instance went with the cancelled drag";
    }();
    session.key(QStringLiteral("Escape"));
    session.waitForFocus(id);

    // The symbol tool armed again and a drag from the same corner: the origin takes the press
    // before the tool, no preview of the symbol passes for an instance while the question asks,
    // and Cancel leaves no instance and no step.
    [&] {
        map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("tool_symbol")); });
        ASSERT_TRUE(session.click(map.value(QStringLiteral("tool_symbol")).center()));
        ASSERT_NO_FATAL_FAILURE(clickMenuItem(session, QStringLiteral("Stamp")));
        map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("toolOn_symbol")); });
        ASSERT_TRUE(map.contains(QStringLiteral("toolOn_symbol"))) << "the symbol tool is not on";
        ASSERT_TRUE(session.drag(icon.topLeft(), icon.topLeft() + QPoint(30, 30)));
        const QString question = QStringLiteral("^Are you sure you want to move the origin");
        const quint64 alert = session.waitForWindow(question, 30000);
        ASSERT_NE(alert, 0u) << "the origin drag with the symbol tool asked nothing; " << stillRunning(window);
        ASSERT_TRUE(session.waitForFocus(alert));
        // The corner of the canvas down to the red box, which the placed instance lies beyond.
        const QRect corner(icon.topLeft() + QPoint(2, 2), red.bottomRight());
        const QImage asking = session.screenshot();
        EXPECT_TRUE(qmtest::colourArea(asking, corner.intersected(asking.rect()), kGreen).isEmpty())
            << "a symbol shows at the pointer while the origin question asks";
        ASSERT_TRUE(session.key(QStringLiteral("Escape")));
        ASSERT_TRUE(session.waitForWindowGone(question)) << "Escape did not cancel";
        ASSERT_TRUE(session.waitForFocus(id));
        // Off the canvas the armed tool shows no preview either.
        ASSERT_TRUE(session.mouseMove(icon.bottomLeft() + QPoint(0, 60)));
        EXPECT_TRUE(qmtest::waitForColour(session, corner, kGreen, true).isEmpty()) << "a symbol stayed in the corner";
        qmtest::expectScreenShowsBoxes(session.screenshot(), icon, boxes, "after Cancel with the symbol tool");
        map = mapOnceIt([&placing](const GeometryMap &m) { return undoTitle(m) == placing; });
        EXPECT_EQ(undoTitle(map).toStdString(), placing.toStdString()) << "Cancel left a step behind";
        const auto saved = savedOnceIt(session, file, [](QMDocument &document) {
            return document.desks().front()->canvases().front()->rootGroup()->shapes().size() == 2;
        });
        ASSERT_TRUE(saved) << "the canvas does not hold just the box and the instance";
        ASSERT_TRUE(onlySymbol(*saved));
        EXPECT_NEAR(onlySymbol(*saved)->width(), 90 / zoom, 1) << "another instance stayed";
    }();
    session.key(QStringLiteral("Escape"));
    session.waitForFocus(id);

    // The Spare canvas selected by its title and Delete: the alert's Escape keeps it, its
    // Return deletes it.
    for (const bool deletes : {false, true}) [&] {
        SCOPED_TRACE(deletes ? "Return" : "Escape");
        map = mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("canvasTitle_Spare")); });
        ASSERT_TRUE(map.contains(QStringLiteral("canvasTitle_Spare")));
        ASSERT_TRUE(session.click(map.value(QStringLiteral("canvasTitle_Spare")).center()));
        ASSERT_TRUE(session.key(QStringLiteral("Delete")));
        const QString title = QStringLiteral("^Delete Canvas\\?$");
        const quint64 asked = session.waitForWindow(title, 30000);
        ASSERT_NE(asked, 0u) << "Delete asked nothing; " << stillRunning(window);
        ASSERT_TRUE(session.waitForFocus(asked));
        ASSERT_TRUE(session.key(deletes ? QStringLiteral("Return") : QStringLiteral("Escape")));
        EXPECT_TRUE(session.waitForWindowGone(title)) << "the alert ignored the key";
        ASSERT_TRUE(session.waitForFocus(id));
        const std::size_t left = deletes ? 2 : 3;
        EXPECT_TRUE(savedOnceIt(session, file, [left](QMDocument &document) {
            return document.desks().front()->canvases().size() == left;
        })) << "the desk does not hold " << left << " canvases";
    }();
    EXPECT_EQ(stillRunning(window), "");
}

} // namespace
