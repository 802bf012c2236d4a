// Canvases and placement of imported content, and the progress controller's layout.
#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"

namespace {

using namespace importtest;

class QMImporterPlacementTest : public ImportTest {
protected:
    // The base fixture goes first because it sets up the document, desk and canvas that the later
    // lines use.
    void SetUp() override
    {
        ImportTest::SetUp();
        // Canvases of the default origin have y up: coordinates read as they are.
        document->setOperatingSystem(1);
        // The open group is closed before the undo history is emptied, so the changes made here
        // are dropped with it and the tests that read an undo name see what their own imports
        // left.
        closeEventGroup();
        document->undoManager()->removeAllActions();
    }
    // An importer that adds a rectangle for each rect, in canvas coordinates.
    std::shared_ptr<ScriptedImporter> shapes(std::vector<qm::Rect> rects, const QString &title = QString(),
                                             qm::Size size = {})
    {
        // The rects are captured by value because the importer runs after this function has
        // returned. An empty list still returns true, so the import succeeds with no content.
        auto importer = std::make_shared<ScriptedImporter>(
            *document,
            [rects](ScriptedImporter &i) {
                for (const qm::Rect &r : rects)
                    i.addGraphicToCanvas(i.createRectangleWithBounds(r, 0));
                return true;
            },
            title);
        // With the default empty size the canvas takes the size of its content. A given size acts
        // as a page: the canvas gets that size and the content keeps its coordinates.
        importer->drawingSize = size;
        return importer;
    }
    // Runs the importers to their end before returning, so callers can read the desk and the
    // delegate's messages straight away. Without a preferred canvas each import makes its own.
    std::shared_ptr<RecordingDelegate> run(const std::vector<QMImporter::Ptr> &importers,
                                           std::shared_ptr<QMCanvas> preferred = nullptr, qm::Point position = {})
    {
        auto delegate = recorder();
        delegate->recordProgress = false;
        // EXPECT rather than ASSERT, since the fatal form needs a function that returns void.
        EXPECT_TRUE(QMImporter::runImporters(importers, std::move(preferred), position, delegate));
        finishImports();
        return delegate;
    }
    static std::vector<QString> names(const QMGroup &group)
    {
        std::vector<QString> result;
        for (const auto &g : group.shapesAndGroups())
            result.push_back(g->name());
        return result;
    }
};

TEST_F(QMImporterPlacementTest, OwnCanvasTakesTheContentAndGoesRightOfTheDesk)
{
    // Copied before the run, because the new canvas becomes part of the desk and would widen its
    // bounds.
    const qm::Rect deskBefore = desk->bounds();
    auto delegate = run({shapes({{30, 40, 10, 10}, {50, 60, 20, 5}}, "drawing")});
    ASSERT_EQ(desk->canvases().size(), 2u);
    const auto created = desk->canvases().back();
    EXPECT_EQ(created->name(), "drawing Canvas");
    // The rects together span x 30 to 70 and y 40 to 65, hence 40 × 25.
    EXPECT_EQ(created->size(), qm::Size(40, 25));
    // Right edge + 7, top-aligned with the desk's content.
    EXPECT_EQ(created->position(), qm::Point(deskBefore.maxX() + 7, deskBefore.maxY() - 25));
    // The content's corner (30, 40) becomes the canvas origin, so the first rect moves from (30,
    // 40) to (0, 0).
    EXPECT_EQ(created->rootGroup()->shapesAndGroups()[0]->rectInCanvasSpace(), qm::Rect(0, 0, 10, 10));
    EXPECT_EQ(delegate->outcome()[3], "finishedCanvas drawing Canvas 2 {0, 0, 40, 25}");
}

TEST_F(QMImporterPlacementTest, APageSizedImportKeepsItsCoordinates)
{
    // The 10 × 10 rect is far smaller than the page, so a canvas fitted to its content would show
    // up both in the size and in the rect's position.
    run({shapes({{30, 40, 10, 10}}, "report.pdf", {300, 200})});
    const auto created = desk->canvases().back();
    EXPECT_EQ(created->name(), "report Canvas");
    EXPECT_EQ(created->size(), qm::Size(300, 200));
    EXPECT_EQ(created->rootGroup()->shapesAndGroups()[0]->rectInCanvasSpace(), qm::Rect(30, 40, 10, 10));
}

TEST_F(QMImporterPlacementTest, IntoTheUsersCanvasCentredAndClamped)
{
    canvas->setSize({100, 100});
    closeEventGroup();
    // Read after the resize, so it is the baseline for the pastes alone.
    const qm::Point position = canvas->position();
    // Several objects, 40 × 20 in all, dropped at (95, 95): the wrapper lands at (60, 80).
    auto delegate = run({shapes({{0, 0, 10, 20}, {30, 0, 10, 20}}, "icons.svg")}, canvas, {95, 95});
    // The wrapper keeps the whole title, extension included, unlike the name of a new canvas.
    ASSERT_EQ(names(*canvas->rootGroup()), std::vector<QString>{"icons.svg Group"});
    // Centring would put the corner at (95 - 20, 95 - 10) = (75, 85). The largest corner that
    // keeps a 40 × 20 group inside is (60, 80), so both axes are clamped.
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups()[0]->rectInCanvasSpace(), qm::Rect(60, 80, 40, 20));
    EXPECT_EQ(canvas->size(), qm::Size(100, 100));
    EXPECT_EQ(canvas->position(), position); // a paste leaves its canvas where it is
    EXPECT_EQ(desk->canvases().size(), 1u);

    // One object lands without a wrapper, centred on the point.
    run({shapes({{500, 500, 40, 20}}, "one.svg")}, canvas, {50, 50});
    ASSERT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 2u);
    const auto single = canvas->rootGroup()->shapesAndGroups()[1];
    EXPECT_TRUE(std::dynamic_pointer_cast<QMRectangle>(single));
    // Half the size is taken off the point: 50 - 20 = 30 and 50 - 10 = 40. The rect's own origin
    // of (500, 500) plays no part.
    EXPECT_EQ(single->rectInCanvasSpace(), qm::Rect(30, 40, 40, 20));

    // Content larger than the canvas enlarges it, keeping its top edge; never shrinks it.
    const double top = canvas->position().y + canvas->height();
    run({shapes({{0, 0, 150, 30}})}, canvas, {50, 50});
    // Only the width grows, from 100 to 150; a height of 30 already fits in 100.
    EXPECT_EQ(canvas->size(), qm::Size(150, 100));
    EXPECT_EQ(canvas->position().y + canvas->height(), top);
    // Centred, y is 50 - 15 = 35. For x it would be 50 - 75 = -25, which is held at 0.
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().back()->rectInCanvasSpace(), qm::Rect(0, 35, 150, 30));
    EXPECT_EQ(canvas->position(), position);
}

TEST_F(QMImporterPlacementTest, NothingImportedLeavesNothingBehind)
{
    // Comparing the archived bytes at the end also catches leftovers that the counts of canvases
    // and shapes would not show.
    const QByteArray before = document->archivedData();
    auto delegate = run({shapes({}, "empty")});
    EXPECT_EQ(desk->canvases().size(), 1u);
    // The canvas is created and announced before the importer turns out to have no content, then
    // taken away again. No finishedCanvas message follows in that case.
    EXPECT_EQ(delegate->outcome(), (std::vector<QString>{"willStartSequence 1", "willBegin |empty",
                                                         "createdCanvas empty Canvas", "finishedWithIssues []",
                                                         "didEndSequence"}));
    // Into the user's canvas: no empty wrapper group is left.
    auto intoCanvas = run({shapes({}, "empty")}, canvas, {10, 10});
    EXPECT_TRUE(canvas->rootGroup()->shapesAndGroups().empty());
    EXPECT_EQ(document->archivedData(), before);
}

TEST_F(QMImporterPlacementTest, CanvasNamesStayUnique)
{
    run({shapes({{0, 0, 5, 5}}, "logo.png")});
    run({shapes({{0, 0, 5, 5}}, "logo.png")});
    // Index 0 is the fixture's own canvas, so the imports start at 1.
    EXPECT_EQ(desk->canvases()[1]->name(), "logo Canvas");
    EXPECT_EQ(desk->canvases()[2]->name(), "logo Canvas 2");
}

TEST_F(QMImporterPlacementTest, ACanvasIsNamedAfterTheTitleLessItsExtension)
{
    // Titles that a file gives itself are no paths: a slash in one is kept.
    const struct {
        const char *title, *canvas;
    } cases[] = {
        {"logo.png", "logo Canvas"},
        {"archive.tar.gz", "archive.tar Canvas"},
        {"Q3/Q4 results", "Q3/Q4 results Canvas"},
        {"v1.2/notes", "v1.2/notes Canvas"},
        {".hidden", ".hidden Canvas"},
    };
    // The part after the last dot is dropped, so "archive.tar.gz" keeps ".tar". A dot followed by
    // a slash, as in "v1.2/notes", or one that starts the title does not begin an extension. The
    // imports pile up in one document, so the expected names must differ or they would be
    // numbered.
    for (const auto &c : cases) {
        run({shapes({{0, 0, 5, 5}}, QString::fromUtf8(c.title))});
        EXPECT_EQ(desk->canvases().back()->name(), QString::fromUtf8(c.canvas)) << c.title;
    }
}

TEST_F(QMImporterPlacementTest, BoundingBoxes)
{
    // The rectangles are made but not added to the canvas; the bounding box is worked out from the
    // list that is passed in.
    auto importer = std::make_shared<ScriptedImporter>(*document, [](ScriptedImporter &i) {
        auto a = i.createRectangleWithBounds({0.4, 0.6, 10.2, 5.3}, 0);
        auto b = i.createRectangleWithBounds({-2.5, -3, 1, 1}, 0);
        // The union runs from -2.5 to 10.6 in x and from -3 to 5.9 in y, so 13.1 × 8.9. Rounding
        // the edges gives -3 to 11 and -3 to 6, a width of 14 where rounding 13.1 by itself would
        // give 13.
        EXPECT_TRUE(QMImporter::boundingBoxForGraphics({a, b}, false).isClose(qm::Rect(-2.5, -3, 13.1, 8.9), 1e-9));
        // Each edge rounded, halves away from zero; the size follows the edges.
        EXPECT_EQ(QMImporter::boundingBoxForGraphics({a, b}, true), qm::Rect(-3, -3, 14, 9));
        EXPECT_TRUE(QMImporter::boundingBoxForGraphics({}, true).isNull());
        return true;
    });
    run({importer});
}

// ---- The progress controller's layout of the canvases a sequence created --------------------------

class QMImportLayoutTest : public QMImporterPlacementTest {
protected:
    // Imports one page-sized canvas per entry with the progress controller as delegate, and
    // returns the canvases this call added. It relies on new canvases being appended to the desk's
    // list, so whatever lies past the old count is new.
    std::vector<std::shared_ptr<QMCanvas>> importCanvases(const std::vector<qm::Size> &sizes)
    {
        std::vector<QMImporter::Ptr> importers;
        for (std::size_t i = 0; i < sizes.size(); ++i)
            importers.push_back(shapes({{0, 0, 5, 5}}, QStringLiteral("page %1").arg(i + 1), sizes[i]));
        const std::size_t before = desk->canvases().size();
        EXPECT_TRUE(QMImporter::runImporters(importers, nullptr, {},
                                             QMImportProgressController::forDocument(*document)));
        // The run must be over before positions are read, as the controller lays out the canvases
        // of a whole sequence.
        finishImports();
        return {desk->canvases().begin() + std::ptrdiff_t(before), desk->canvases().end()};
    }
};

TEST_F(QMImportLayoutTest, FiveLandscapeCanvasesInTwoColumns)
{
    const qm::Rect deskBefore = desk->bounds();
    const auto canvases = importCanvases(std::vector<qm::Size>(5, {60, 40}));
    ASSERT_EQ(canvases.size(), 5u);
    const double left = deskBefore.maxX() + 7, top = deskBefore.maxY();
    // A column step is 60 + 7 and a row step 40 + 16; the last 40 leads from a canvas's top edge
    // to its position at the bottom. Canvas 3 is in column 1, row 1, at (left + 67, top - 96).
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(canvases[k]->position(), qm::Point(left + double(k % 2) * 67, top - double(k / 2) * 56 - 40)) << k;
    // The layout is an undo step of its own, after the imports.
    closeEventGroup();
    EXPECT_EQ(document->undoManager()->undoActionName(), "Change Canvas Position");
    document->undoManager()->undo();
    EXPECT_EQ(canvases[1]->position().y, top - 40); // back in the row the imports made
    EXPECT_EQ(document->undoManager()->undoActionName(), "Import");
}

TEST_F(QMImportLayoutTest, ThreePortraitCanvasesInARow)
{
    const qm::Rect deskBefore = desk->bounds();
    const auto canvases = importCanvases(std::vector<qm::Size>(3, {40, 60}));
    // The step is 40 + 7 = 47, so the third canvas starts 7 + 94 = 101 right of the old desk.
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(canvases[k]->position(), qm::Point(deskBefore.maxX() + 7 + double(k) * 47, deskBefore.maxY() - 60));
    // Three landscape ones stack in a column.
    const auto stacked = importCanvases(std::vector<qm::Size>(3, {60, 40}));
    // Each canvas is compared with the one before it, as the first import has already moved the
    // desk's right edge. The step is again 40 + 16.
    for (std::size_t k = 1; k < 3; ++k) {
        EXPECT_EQ(stacked[k]->position().x, stacked[0]->position().x);
        EXPECT_EQ(stacked[k]->position().y, stacked[k - 1]->position().y - 56);
    }
}

TEST_F(QMImportLayoutTest, CanvasesOfDifferentSizesStandLeftToRightTopAligned)
{
    const qm::Rect deskBefore = desk->bounds();
    const auto canvases = importCanvases({{30, 20}, {50, 70}, {40, 40}});
    // From the desk's old right edge the canvases start at 7, then 7 + 30 + 7 = 44, then 44 + 50 +
    // 7 = 101.
    double x = deskBefore.maxX() + 7;
    for (const auto &c : canvases) {
        EXPECT_EQ(c->position(), qm::Point(x, deskBefore.maxY() - c->height()));
        x += c->width() + 7;
    }
    // The smaller side of the grid comes first and the cells suffice for the count: 2 × 3 holds 5
    // and 3 × 4 holds 10. Landscape canvases take the smaller number as columns, as the five above
    // do.
    EXPECT_EQ(QMImportProgressController::gridForCanvasCount(5), std::make_pair(2u, 3u));
    EXPECT_EQ(QMImportProgressController::gridForCanvasCount(10), std::make_pair(3u, 4u));
    EXPECT_EQ(QMImportProgressController::gridForCanvasCount(2), std::make_pair(1u, 2u));
}

// A paste or drop does not move the canvas it went into, nor add an undo step for it.
TEST_F(QMImportLayoutTest, APasteLeavesItsCanvasInPlace)
{
    const qm::Point position = canvas->position();
    EXPECT_TRUE(QMImporter::runImporters({shapes({{0, 0, 5, 5}})}, canvas, {20, 20},
                                         QMImportProgressController::forDocument(*document)));
    finishImports();
    // The group is closed before the name is read; a layout step made after the import would then
    // be on top in its place.
    closeEventGroup();
    EXPECT_EQ(canvas->position(), position);
    EXPECT_EQ(document->undoManager()->undoActionName(), "Import");
}

} // namespace
