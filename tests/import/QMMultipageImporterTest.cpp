// Importers with pages, the grid their canvases are laid out in, and imports nested in a run.
#include <stdexcept>

#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "foundation/QMProgress.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "import/QMMultipageImporter.h"
#include "import/QMUniformTypes.h"
#include "library/QMLibrary.h"

namespace {

using namespace importtest;

// Pages of given sizes, each drawing one rectangle; a page can throw or fail.
class PagedImporter : public QMMultipageImporter {
public:
    // The data and type only satisfy the base class; the overrides below answer from the sizes. In
    // the initialiser the argument hides the member of the same name, so the parameter is what
    // gets moved.
    PagedImporter(QMDocument &document, std::vector<qm::Size> sizes, QString title)
        : QMMultipageImporter(QByteArray("pages"), QStringLiteral("public.data"), document), sizes(std::move(sizes))
    {
        setTitle(title);
    }
    // One entry for each page, so its length is the page count and an empty list is a document
    // without pages.
    std::vector<qm::Size> sizes;
    // Zero-based. While it is empty the comparison with an index is false, so no page throws.
    std::optional<std::size_t> throwingPage;
    // Gains one entry as each page begins, before the page can throw, so its length tells how many
    // pages were started. The limit, cancel and exception tests count on that.
    std::vector<QString> progressTitles;
    // When given, each page draws one rectangle of each proposed name instead.
    QStringList graphicNames;

    std::size_t numberOfPages() const override { return sizes.size(); }
    qm::Size size() const override { return sizes.empty() ? qm::Size() : sizes.front(); }
    qm::Size sizeForPageAtIndex(std::size_t index) const override { return sizes[index]; }
    bool importPageAtIndex(std::size_t index) override
    {
        // Recorded first, so that a throwing page is counted as started too.
        progressTitles.push_back(mainProgress()->title());
        if (throwingPage == index)
            throw std::runtime_error("broken page");
        if (graphicNames.isEmpty())
            addGraphicToCanvas(createRectangleWithBounds({1, 1, 5, 5}, 0));
        // Each graphic joins the canvas before the next name is asked for. A name listed twice
        // therefore comes out numbered the second time, as "Oval" and "Oval 2".
        for (const QString &name : graphicNames) {
            auto rectangle = createRectangleWithBounds({1, 1, 5, 5}, 0);
            rectangle->setName(availableName(name, true, QStringLiteral("Graphic")));
            addGraphicToCanvas(rectangle);
        }
        return true;
    }
};

class QMMultipageImporterTest : public ImportTest {
protected:
    // Makes an importer whose pages all have one size. Tests that need mixed sizes build the
    // importer directly.
    std::shared_ptr<PagedImporter> pages(std::size_t count, const QString &title = QStringLiteral("report.pdf"),
                                         qm::Size size = {60, 40})
    {
        return std::make_shared<PagedImporter>(*document, std::vector<qm::Size>(count, size), title);
    }
    std::size_t canvasCount() const { return desk->canvases().size(); }
};

TEST_F(QMMultipageImporterTest, ADocumentWithoutPagesWarnsAndMakesNoCanvas)
{
    auto delegate = recorder();
    delegate->recordProgress = false;
    const std::size_t before = canvasCount();
    // The run starts and returns true even without pages; the emptiness is reported as an issue
    // when the import finishes, not as a failure.
    ASSERT_TRUE(QMImporter::runImporters({pages(0)}, nullptr, {}, delegate));
    finishImports();
    EXPECT_EQ(canvasCount(), before);
    ASSERT_EQ(delegate->lastIssues.size(), 1u);
    EXPECT_EQ(delegate->lastIssues[0].type(), "Empty Document");
    EXPECT_EQ(delegate->lastIssues[0].subject(), "report.pdf");
    EXPECT_EQ(delegate->lastIssues[0].message(), "Document is empty.");
    EXPECT_FALSE(delegate->failure);
}

TEST_F(QMMultipageImporterTest, OnePageGoesIntoTheDroppedOnCanvasThreeIntoNewOnes)
{
    const std::size_t before = canvasCount();
    // A single page behaves like a plain drawing and goes into the given canvas, so the desk gains
    // none.
    ASSERT_TRUE(QMImporter::runImporters({pages(1)}, canvas, {20, 20}, recorder()));
    finishImports();
    EXPECT_EQ(canvasCount(), before);
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);

    auto delegate = recorder();
    delegate->recordProgress = false;
    ASSERT_TRUE(QMImporter::runImporters({pages(3)}, canvas, {20, 20}, delegate));
    finishImports();
    EXPECT_EQ(canvasCount(), before + 3);
    // Still the one graphic from the first run: with several pages the given canvas is left alone.
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
    // All three canvases are created before the first page is finished. Later pages' canvas names
    // are thus taken while earlier pages still draw.
    EXPECT_EQ(delegate->outcome(), (std::vector<QString>{
                                       "willStartSequence 1",
                                       "willBegin |report.pdf",
                                       "createdCanvas report.pdf (Page 1) Canvas",
                                       "createdCanvas report.pdf (Page 2) Canvas",
                                       "createdCanvas report.pdf (Page 3) Canvas",
                                       "finishedCanvas report.pdf (Page 1) Canvas 1 {1, 41, 5, 5}",
                                       "finishedCanvas report.pdf (Page 2) Canvas 1 {1, 41, 5, 5}",
                                       "finishedCanvas report.pdf (Page 3) Canvas 1 {1, 41, 5, 5}",
                                       "finishedWithIssues []",
                                       "didEndSequence",
                                   }));
    closeEventGroup();
    EXPECT_EQ(document->undoManager()->undoActionName(), "Import");
}

// The command line writes one page: the pages past a delegate's limit get no canvas and are
// never read, and the first pages land as they would without a limit.
TEST_F(QMMultipageImporterTest, PagesPastTheDelegatesLimitAreNotImported)
{
    const std::size_t before = canvasCount();
    auto delegate = recorder();
    delegate->recordProgress = false;
    delegate->pageLimit = 2;
    // Kept in a variable so that its record of started pages can be read after the run.
    auto importer = pages(5);
    ASSERT_TRUE(QMImporter::runImporters({importer}, nullptr, {}, delegate));
    finishImports();
    EXPECT_EQ(canvasCount(), before + 2);
    // Counts the pages that were entered, which shows that pages 3 to 5 were not read and then
    // thrown away.
    EXPECT_EQ(importer->progressTitles.size(), 2u);
    EXPECT_EQ(delegate->outcome(), (std::vector<QString>{
                                       "willStartSequence 1",
                                       "willBegin |report.pdf",
                                       "createdCanvas report.pdf (Page 1) Canvas",
                                       "createdCanvas report.pdf (Page 2) Canvas",
                                       "finishedCanvas report.pdf (Page 1) Canvas 1 {1, 41, 5, 5}",
                                       "finishedCanvas report.pdf (Page 2) Canvas 1 {1, 41, 5, 5}",
                                       "finishedWithIssues []",
                                       "didEndSequence",
                                   }));
}

// Every page's graphics keep clear of the desks, of every canvas, the other pages' included,
// and of each other.
TEST_F(QMMultipageImporterTest, PageGraphicsAreNamedClearOfEveryDeskAndCanvas)
{
    // The graphics below compete for these two names, so the test first makes sure that they are
    // in use.
    ASSERT_EQ(canvas->name(), "Canvas 1");
    ASSERT_EQ(desk->name(), "Tab");
    auto importer = pages(3);
    // Covers a canvas's name, a desk's name, a repeat, the canvas name of a later page, and a
    // numbered name that is free. Being free, "Oval 7" keeps its number.
    importer->graphicNames = {"Canvas 1", "Tab", "Oval", "Oval", "report.pdf (Page 3) Canvas", "Oval 7"};
    ASSERT_TRUE(QMImporter::runImporters({importer}, nullptr, {}, recorder()));
    finishImports();
    const auto &canvases = desk->canvases();
    ASSERT_EQ(canvases.size(), 4u);
    // Index 0 is the fixture's canvas, so the index equals the page number. The expected names are
    // the same for each page: graphics on different pages do not push each other's numbers up.
    // Page 3's canvas name is already taken while page 1 draws, because the canvases are made
    // first.
    for (std::size_t page = 1; page < 4; ++page) {
        SCOPED_TRACE(page);
        QStringList names;
        for (const auto &graphic : canvases[page]->rootGroup()->shapesAndGroups())
            names << graphic->name();
        EXPECT_EQ(canvases[page]->name(), QStringLiteral("report.pdf (Page %1) Canvas").arg(page));
        // A taken name goes back to its base first ("Canvas 1" to "Canvas"), then is numbered.
        EXPECT_EQ(names, (QStringList{"Canvas", "Tab 2", "Oval", "Oval 2", "report.pdf (Page 3) Canvas 2", "Oval 7"}));
    }
}

TEST_F(QMMultipageImporterTest, ProgressTitlesNameThePage)
{
    // Without a title the page text stands by itself, with no brackets around it.
    for (const QString &title : {QStringLiteral("report.pdf"), QString()}) {
        auto importer = pages(5, title);
        ASSERT_TRUE(QMImporter::runImporters({importer}, nullptr, {}, recorder()));
        finishImports();
        ASSERT_EQ(importer->progressTitles.size(), 5u);
        // Page indexes count from 0 and titles from 1, so index 1 reads as page 2. The total
        // belongs to the progress title; titleForPageAtIndex() leaves it out.
        EXPECT_EQ(importer->progressTitles[1], title.isEmpty() ? "Page 2 of 5" : "report.pdf (Page 2 of 5)");
        EXPECT_EQ(importer->titleForPageAtIndex(2), title.isEmpty() ? "Page 3" : "report.pdf (Page 3)");
    }
}

TEST_F(QMMultipageImporterTest, CancelInPageTwoStopsAndUndoesTheImport)
{
    auto importer = pages(5);
    // Cancel is pressed while page 2 imports.
    class CancellingDelegate : public RecordingDelegate {
    public:
        // Does not own the importer; the test's own shared pointer keeps it alive until the run is
        // over.
        PagedImporter *importer = nullptr;
        bool importShouldCancel() override
        {
            // The base method still runs, but its answer is dropped in favour of the count below.
            RecordingDelegate::importShouldCancel();
            // The second title is stored as page 2 begins, so the answer turns to true during that
            // page and stays so.
            return importer->progressTitles.size() >= 2;
        }
    };
    auto delegate = std::make_shared<CancellingDelegate>();
    delegate->importer = importer.get();
    delegate->recordProgress = false;
    const std::size_t before = canvasCount();
    ASSERT_TRUE(QMImporter::runImporters({importer}, nullptr, {}, delegate));
    finishImports();
    // Page 3 was not started.
    EXPECT_EQ(importer->progressTitles.size(), 2u);
    EXPECT_EQ(canvasCount(), before);
    const auto outcome = delegate->outcome();
    // Page 2 is still completed and announced: the cancel takes effect after the page, not in the
    // middle of it.
    EXPECT_EQ(std::count(outcome.begin(), outcome.end(), "finishedCanvas report.pdf (Page 2) Canvas 1 {1, 41, 5, 5}"), 1);
    EXPECT_EQ(outcome[outcome.size() - 2], "didCancel");
    // The import is taken back without becoming something to redo, so the user cannot bring back
    // half of it.
    EXPECT_FALSE(document->undoManager()->canRedo());
}

TEST_F(QMMultipageImporterTest, AnExceptionInOnePageFailsTheImportAfterTheOtherPages)
{
    auto importer = pages(3);
    // Zero-based, so it is the middle page that throws, with one page before it and one after it.
    importer->throwingPage = 1;
    auto delegate = recorder();
    const std::size_t before = canvasCount();
    ASSERT_TRUE(QMImporter::runImporters({importer}, nullptr, {}, delegate));
    finishImports();
    // The error does not stop the run at once: page 3 is still started, and the failure is
    // reported afterwards.
    EXPECT_EQ(importer->progressTitles.size(), 3u);
    ASSERT_TRUE(delegate->failure);
    // The text of the exception is placed inside a general message.
    EXPECT_EQ(delegate->failure->message(), "Unexpected error happened: broken page.");
    EXPECT_EQ(canvasCount(), before);
    // The two good pages are taken back as well, leaving neither canvases nor an undo step.
    EXPECT_FALSE(document->undoManager()->canUndo());
}

// Pages of different sizes: each column is as wide and each row as high as its largest page.
TEST_F(QMMultipageImporterTest, PagesOfDifferentSizesDoNotOverlapInTheGrid)
{
    // Two portrait and landscape sets with a large middle page, then five pages that need a grid
    // of several rows and columns. With steps taken from the first page alone, the larger pages
    // would run into their neighbours.
    for (const std::vector<qm::Size> &sizes :
         {std::vector<qm::Size>{{40, 60}, {90, 120}, {40, 60}}, std::vector<qm::Size>{{60, 40}, {120, 90}, {60, 40}},
          std::vector<qm::Size>{{60, 40}, {60, 40}, {60, 40}, {130, 40}, {60, 95}}}) {
        auto importer = std::make_shared<PagedImporter>(*document, sizes, QStringLiteral("mixed.pdf"));
        const std::size_t before = canvasCount();
        // The progress controller is the delegate here because it is what lays out the canvases.
        ASSERT_TRUE(QMImporter::runImporters({importer}, nullptr, {},
                                             QMImportProgressController::forDocument(*document)));
        finishImports();
        ASSERT_EQ(canvasCount(), before + sizes.size());
        // Compares each pair once. The rounds share one document, so the new canvases are also
        // held against the fixture's canvas and those of earlier rounds.
        for (std::size_t i = 0; i < canvasCount(); ++i) {
            for (std::size_t j = i + 1; j < canvasCount(); ++j) {
                const qm::Rect a = desk->canvases()[i]->bounds(), b = desk->canvases()[j]->bounds();
                EXPECT_FALSE(a.intersects(b)) << i << " " << j << " " << rectText(a).toStdString() << " " << rectText(b).toStdString();
            }
        }
    }
}

// An importer that imports a converted form of its input inside its own run.
class NestingImporter : public QMImporter {
public:
    // The outer data are a dummy; what gets imported is the converted form.
    NestingImporter(QMDocument &document, QByteArray converted)
        : QMImporter(QByteArray("outer"), QStringLiteral("public.data"), document), converted(std::move(converted))
    {
        setTitle(QStringLiteral("outer.eps"));
    }
    QByteArray converted;
    // The outer importer draws nothing itself, so it asks for no canvas and no createdCanvas
    // message appears.
    bool wantsCanvas() const override { return false; }
    // The nested result is returned as the outer one, so a nested failure fails the outer import
    // too.
    bool import() override { return importNestedData(converted, QMUniformTypes::png()); }
};

TEST_F(QMMultipageImporterTest, ANestedImportRunsInsideTheOuterRun)
{
    auto delegate = recorder();
    delegate->recordProgress = false;
    const std::size_t before = canvasCount();
    auto outer = std::make_shared<NestingImporter>(*document, encoded(testPicture(8, 6), "png"));
    ASSERT_TRUE(QMImporter::runImporters({outer}, nullptr, {}, delegate));
    finishImports();
    // The nested import's image reaches the outer delegate before the outer importer
    // completes, and the whole is one undo step.
    EXPECT_EQ(delegate->outcome(), (std::vector<QString>{
                                       "willStartSequence 1",
                                       "willBegin |outer.eps",
                                       "resultedInImage outer new",
                                       "finishedWithIssues []",
                                       "didEndSequence",
                                   }));
    ASSERT_TRUE(delegate->image);
    // One image, so the nested run added its result once.
    EXPECT_EQ(document->library()->images().size(), 1u);
    closeEventGroup();
    EXPECT_EQ(document->undoManager()->undoActionName(), "Import");
    // A single undo empties the library, which shows that the nested import made no step of its
    // own.
    document->undoManager()->undo();
    EXPECT_TRUE(document->library()->images().empty());

    // A nested failure reaches the outer importer's delegate and undoes everything.
    auto failing = recorder();
    // The bytes are declared as PNG but are not one. The run still starts and returns true, and
    // the error arrives later through the delegate.
    ASSERT_TRUE(QMImporter::runImporters({std::make_shared<NestingImporter>(*document, "not a png")}, nullptr, {},
                                         failing));
    finishImports();
    ASSERT_TRUE(failing->failure);
    EXPECT_EQ(failing->failure->message(), "Cannot open the image. The image format is not supported.");
    // The count from the start of the test still holds after both runs, the good one and the
    // failed one.
    EXPECT_EQ(canvasCount(), before);
}

} // namespace
