/*
 * Checks what the progress controller shows during and after imports, using a fake user interface
 * and a fake canvas view that write calls down as lines of text. ScriptedImporter stands in for
 * real files: a script draws rectangles, registers issues or fails. The controller is passed to
 * QMImporter as the delegate, and finishImports() lets the run end before the lines are compared.
 * Sheet, alerts and warnings go into one list, so their order can be checked too.
 */
#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "document/QMCanvasViewInterface.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "import/QMImportUserInterface.h"
#include "platform/NotificationCenter.h"

namespace {

using namespace importtest;

// What the shell would show, as lines.
class FakeUserInterface : public QMImportUserInterface {
public:
    std::vector<QString> events;
    // The answer of the sheet to didClickCancel. Set before a run, it cancels from the first time
    // the controller asks.
    bool cancelled = false;

    class Sheet : public QMImportProgressSheet {
    public:
        explicit Sheet(FakeUserInterface &ui) : m_ui(ui) {}
        void showProgressPanelOnWindow(QMDocument &) override { m_ui.events.push_back("show"); }
        void updateProgress(double progress, const QString &message) override
        {
            m_ui.events.push_back(QStringLiteral("update %1 %2").arg(number(progress), message));
        }
        bool didClickCancel() const override { return m_ui.cancelled; }
        void hideProgressPanel() override { m_ui.events.push_back("hide"); }

    private:
        // A reference, so the user interface must outlive the sheets it makes.
        FakeUserInterface &m_ui;
    };

    std::unique_ptr<QMImportProgressSheet> makeProgressSheet(QMDocument &) override
    {
        // A new sheet on each call, but its lines go to the shared events list, where they stand
        // in order with alerts and warnings.
        return std::make_unique<Sheet>(*this);
    }
    void showAlert(QMDocument &, const QString &messageText, const QString &informativeText) override
    {
        events.push_back(QStringLiteral("alert %1 | %2").arg(messageText, informativeText));
    }
    void showWarnings(QMDocument &, const QString &text, bool foundNothing) override
    {
        events.push_back(QStringLiteral("warnings %1 | %2").arg(foundNothing ? "nothing" : "imported", text));
    }
};

// Records where the view is told to look; the other overrides do nothing and exist because the
// interface asks for them.
class FakeCanvasView : public QMCanvasViewInterface {
public:
    std::vector<QString> focus;
    int tool() const override { return 0; }
    void setTool(int) override {}
    std::shared_ptr<QMSymbolProviderID> symbolProviderIDForNewSymbol() const override { return nullptr; }
    void setSymbolProviderIDForNewSymbol(std::shared_ptr<QMSymbolProviderID>) override {}
    void deleteSelection() override {}
    void focusOnCanvas(QMCanvas *canvas, const qm::Rect &rect, double duration) override
    {
        focus.push_back(QStringLiteral("%1 %2 %3").arg(canvas->name(), rectText(rect), number(duration)));
    }
    void focusOnCanvases(const std::vector<QMCanvas *> &canvases, double) override
    {
        // The count alone is kept, which tells this call apart from focusing on a single canvas by
        // name.
        focus.push_back(QStringLiteral("%1 canvases").arg(canvases.size()));
    }
};

class QMImportProgressControllerTest : public ImportTest {
protected:
    // The base class goes first because it provides the document that the view and the controller
    // are attached to.
    void SetUp() override
    {
        ImportTest::SetUp();
        ui = std::make_shared<FakeUserInterface>();
        QMImportUserInterface::setShared(ui);
        document->setCanvasView(&view);
        controller = QMImportProgressController::forDocument(*document);
    }
    // The document holds a plain pointer to view, a member of this fixture, so it is taken away
    // before the fixture goes. The shared user interface is global and would otherwise carry over
    // into later tests. The document is still used after ImportTest::TearDown(), which must
    // therefore not release it.
    void TearDown() override
    {
        ImportTest::TearDown();
        document->setCanvasView(nullptr);
        QMImportUserInterface::setShared(nullptr);
    }
    std::shared_ptr<ScriptedImporter> drawing(const QString &title, std::vector<qm::Rect> rects = {{0, 0, 30, 10}})
    {
        // The script runs after this function has returned, so it holds its own copy of rects.
        return std::make_shared<ScriptedImporter>(
            *document,
            [rects](ScriptedImporter &i) {
                for (const qm::Rect &r : rects)
                    i.addGraphicToCanvas(i.createRectangleWithBounds(r, 0));
                // With rectangles the left side is true and the right side is not evaluated.
                // Without them the comma expression registers the failure and then gives false, so
                // the importer fails with a message.
                return !rects.empty() || (i.registerImportFailure("Nothing to draw."), false);
            },
            title);
    }

    std::shared_ptr<FakeUserInterface> ui;
    FakeCanvasView view;
    std::shared_ptr<QMImportProgressController> controller;
};

TEST_F(QMImportProgressControllerTest, StatusTexts)
{
    controller->importWillStartSequence(5);
    controller->importWillBeginWithType("PNG Image", "logo.png");
    // Finishing the first import moves the count on, so the next title is shown as 2 of 5.
    controller->importFinishedWithIssues({});
    EXPECT_EQ(controller->statusTextForTitle("logo.png"), "Importing 2 of 5: logo.png \u2026");
    controller->importDidEndSequence();
    // A sequence of one has no "1 of 1", and an empty title leaves out the space before the
    // ellipsis as well.
    controller->importWillStartSequence(1);
    EXPECT_EQ(controller->statusTextForTitle("report.pdf (Page 1 of 3)"), "Importing report.pdf (Page 1 of 3) \u2026");
    EXPECT_EQ(controller->statusTextForTitle(""), "Importing\u2026");
    controller->importDidEndSequence();
    finishImports();
}

TEST_F(QMImportProgressControllerTest, SheetFocusAndNoAlertOnSuccess)
{
    ASSERT_TRUE(QMImporter::runImporters({drawing("sketch.svg")}, nullptr, {}, controller));
    finishImports();
    // The whole list is compared, so an alert or a warning after a successful import would fail
    // here.
    EXPECT_EQ(ui->events, (std::vector<QString>{"show", "update 0 Importing sketch.svg \u2026",
                                                "update 1 Importing sketch.svg \u2026", "hide"}));
    // Without a canvas to import into, the importer makes one named after the title without its
    // extension, and the view moves to what was drawn on it.
    EXPECT_EQ(view.focus, std::vector<QString>{"sketch Canvas {0, 0, 30, 10} 0.3"});
    EXPECT_FALSE(controller->lastFailure());
    EXPECT_FALSE(controller->isImporting());

    // The view keeps adding to its list, so the first run has to be cleared away.
    view.focus.clear();
    QMImporter::runImporters({drawing("a"), drawing("b", {{0, 0, 40, 40}})}, nullptr, {}, controller);
    finishImports();
    EXPECT_EQ(view.focus, std::vector<QString>{"2 canvases"});
}

TEST_F(QMImportProgressControllerTest, AFailureIsShownInAnAlert)
{
    QMImporter::runImporters({drawing("empty.svg", {})}, nullptr, {}, controller);
    finishImports();
    ASSERT_FALSE(ui->events.empty());
    // The alert is the last event, after the sheet has been hidden, and puts the title before the
    // message.
    EXPECT_EQ(ui->events.back(), "alert Import Failure | empty.svg: Nothing to draw.");
    ASSERT_TRUE(controller->lastFailure());
    EXPECT_EQ(controller->lastFailure()->message(), "Nothing to draw.");
    EXPECT_TRUE(view.focus.empty()); // the undone canvas is not shown
    EXPECT_EQ(desk->canvases().size(), 1u);
    // The next sequence starts without it.
    QMImporter::runImporters({drawing("fine")}, nullptr, {}, controller);
    finishImports();
    EXPECT_FALSE(controller->lastFailure());
}

// A failure outside any sequence is shown at once, not at the end of the next import.
TEST_F(QMImportProgressControllerTest, AFailureOutsideASequenceIsShownAtOnce)
{
    write("notes.txt", "text");
    // finishImports() is not called before the events are checked: the file type is refused within
    // importURL itself, which returns false. No sheet appears either, as no sequence has begun.
    EXPECT_FALSE(QMImporter::importURL(url("notes.txt"), *document, nullptr, {}, controller));
    EXPECT_EQ(ui->events, std::vector<QString>{"alert Unsupported File Type | Cannot import TXT (notes.txt)"});
    ASSERT_TRUE(controller->lastFailure());
    EXPECT_EQ(controller->lastFailure()->message(), "Cannot import TXT (notes.txt)");
    ui->events.clear();
    // A later import that succeeds must not bring the old alert up again.
    QMImporter::runImporters({drawing("fine")}, nullptr, {}, controller);
    finishImports();
    for (const QString &event : ui->events)
        EXPECT_FALSE(event.startsWith("alert")) << event.toStdString();
}

// The warnings of a sequence are shown once, at its end: each message once, with its count
// when several importers said it, the rest counted past a few.
TEST_F(QMImportProgressControllerTest, WarningsAreShownOnceEachWithACount)
{
    const auto warning = [](const QString &subject, const QString &message, const QString &type = "Fallback") {
        return QMImportIssue(QMImportIssue::Warning, type, subject, QString(), message);
    };
    // A drawing that registers its warnings, or (none) an importer that finds nothing at all.
    const auto warner = [&](const QString &title, std::vector<QMImportIssue> issues, bool draws = true) {
        // The script takes copies of the issues and the flag, since it runs long after the call to
        // warner.
        auto importer = std::make_shared<ScriptedImporter>(
            *document,
            [issues, draws](ScriptedImporter &i) {
                for (const QMImportIssue &issue : issues)
                    i.registerIssue(issue);
                if (draws)
                    i.addGraphicToCanvas(i.createRectangleWithBounds({0, 0, 10, 10}, 0));
                // Returns true even if nothing was drawn: finding nothing is reported as a warning
                // and not as a failure.
                return true;
            },
            title);
        // With wants off the importer declares that it has nothing to import, which leads to the
        // "nothing" form of the notice.
        importer->wants = draws;
        return importer;
    };
    std::vector<QMImportIssue> many;
    // Eight different messages, two more than the notice lists. The expected text has six lines
    // and "2 more warnings.", 8 − 6.
    for (int k = 1; k <= 8; ++k)
        many.push_back(warning(QStringLiteral("F%1").arg(k), QStringLiteral("Font F%1 is missing on page 1.").arg(k), "Missing Font"));
    const QString unsupported = "Some SVG features are not supported.";
    struct Row {
        const char *name;
        std::vector<std::shared_ptr<QMImporter>> importers;
        QString shown; // empty: no notice
    };
    // In "repeated" the three SVG issues have different subjects and so are not equal as issues,
    // but their message is the same and is counted as one line with "(3 times)". The lines follow
    // the order in which messages first came up, so the one from a.svg stands before that of
    // b.psd.
    const Row rows[] = {
        {"none", {warner("a.svg", {})}, {}},
        {"repeated",
         {warner("a.svg", {warning("a.svg", unsupported)}), warner("b.psd", {warning("b.psd", "Imported as bitmap image.")}),
          warner("c.svg", {warning("c.svg", unsupported)}), warner("d.svg", {warning("d.svg", unsupported)})},
         "warnings imported | Some SVG features are not supported. (3 times)\nImported as bitmap image."},
        {"many",
         {warner("f.pdf", many)},
         "warnings imported | Font F1 is missing on page 1.\nFont F2 is missing on page 1.\nFont F3 is missing on page "
         "1.\nFont F4 is missing on page 1.\nFont F5 is missing on page 1.\nFont F6 is missing on page 1.\n2 more "
         "warnings."},
        {"nothing found",
         {warner("nopages.pdf", {warning("nopages.pdf", "Document is empty.", QMImportIssue::emptyDocument())}, false)},
         "warnings nothing | Document is empty."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ui->events.clear();
        ASSERT_TRUE(QMImporter::runImporters(row.importers, nullptr, {}, controller));
        finishImports();
        std::vector<QString> notices;
        // Events of the sheet are recorded as well, so the notices are picked out first. Comparing
        // the whole vector then also proves that there is at most one per sequence.
        std::copy_if(ui->events.begin(), ui->events.end(), std::back_inserter(notices),
                     [](const QString &event) { return event.startsWith("warnings"); });
        EXPECT_EQ(notices, row.shown.isEmpty() ? std::vector<QString>{} : std::vector<QString>{row.shown});
    }
    // A failure outside a sequence shows its alert alone, not the warnings shown before.
    ui->events.clear();
    // The last row has just left a warning behind, so a controller that kept it would show it
    // again here.
    write("notes.txt", "text");
    QMImporter::importURL(url("notes.txt"), *document, nullptr, {}, controller);
    for (const QString &event : ui->events)
        EXPECT_FALSE(event.startsWith("warnings")) << event.toStdString();
}

TEST_F(QMImportProgressControllerTest, CancelOnTheSheet)
{
    // The archived bytes stand for the complete document, so a canvas, an image or a name left by
    // the cancelled run would make them differ.
    const QByteArray before = document->archivedData();
    ui->cancelled = true;
    QMImporter::runImporters({drawing("one"), drawing("two")}, nullptr, {}, controller);
    finishImports();
    EXPECT_EQ(document->archivedData(), before);
    // Hiding the sheet comes last: cancelling is no failure and brings up no alert.
    EXPECT_EQ(ui->events.back(), "hide");
}

TEST_F(QMImportProgressControllerTest, ImportedImagesOpenTheirEditor)
{
    std::vector<QString> edited;
    // The observer stays registered as long as this object lives, and it listens for notifications
    // from this document alone. The list it writes to is declared before it and so outlives it.
    qm::NotificationCenter::ScopedObserver observer(
        qm::NotificationCenter::defaultCenter(), QMEditLibraryItemNotification, document.get(),
        [&](const qm::Notification &n) {
            edited.push_back(n.userInfo.at("item").toObject<QMImage>()->name());
        });
    write("logo.png", encoded(testPicture(10, 10), "png"));
    QMImporter::importURL(url("logo.png"), *document, nullptr, {}, controller);
    finishImports();
    EXPECT_EQ(edited, std::vector<QString>{"logo"});
    // Pasted into a canvas too.
    QMImporter::importData(encoded(testPicture(10, 10), "png"), "public.png", *document, canvas, {5, 5}, controller);
    finishImports();
    // Only the number is checked, so the name given to the second image is left open.
    EXPECT_EQ(edited.size(), 2u);
}

TEST_F(QMImportProgressControllerTest, TheInitialCanvasOfADocumentOpenedForAnImport)
{
    // An import that made a canvas replaces the empty initial one.
    controller->deleteInitialCanvasAfterImport();
    QMImporter::runImporters({drawing("picture.svg")}, nullptr, {}, controller);
    finishImports();
    // Still one canvas, but a different one: the new canvas took the place of the empty one, as
    // its name shows.
    ASSERT_EQ(desk->canvases().size(), 1u);
    EXPECT_EQ(desk->canvases()[0]->name(), "picture Canvas");

    // One that made none leaves the desk its only canvas.
    auto other = QMDocument::makeDocument();
    auto otherController = QMImportProgressController::forDocument(*other);
    otherController->deleteInitialCanvasAfterImport();
    write("logo.png", encoded(testPicture(10, 10), "png"));
    // Without a canvas to drop it on, an image goes to the library and makes no canvas, so
    // removing the initial one would leave the desk empty.
    QMImporter::importURL(url("logo.png"), *other, nullptr, {}, otherController);
    finishImports();
    EXPECT_EQ(other->desks()[0]->canvases().size(), 1u);

    // A canvas with content is never marked.
    auto third = QMDocument::makeDocument();
    auto thirdCanvas = third->desks()[0]->canvases()[0];
    // The rectangle has to be there before deleteInitialCanvasAfterImport(), since that call looks
    // at whether the canvas is empty.
    thirdCanvas->rootGroup()->addGraphic(QMRectangle::rectangleWithCanvas(thirdCanvas.get()));
    auto thirdController = QMImportProgressController::forDocument(*third);
    thirdController->deleteInitialCanvasAfterImport();
    // drawing() ties its importers to the document of the fixture, so this one is made by hand for
    // the third document.
    QMImporter::runImporters({std::make_shared<ScriptedImporter>(*third, [](ScriptedImporter &i) {
                                 i.addGraphicToCanvas(i.createRectangleWithBounds({0, 0, 5, 5}, 0));
                                 return true;
                             })},
                             nullptr, {}, thirdController);
    finishImports();
    // The canvas with the rectangle and the imported one are both kept.
    EXPECT_EQ(third->desks()[0]->canvases().size(), 2u);
}

TEST_F(QMImportProgressControllerTest, OnePerDocument)
{
    // SetUp has asked for the controller already; asking again must give the same object, or the
    // state of a running sequence would be split between two.
    EXPECT_EQ(QMImportProgressController::forDocument(*document), controller);
    EXPECT_EQ(document->importProgressController(), controller.get());
    auto other = QMDocument::makeDocument();
    EXPECT_NE(QMImportProgressController::forDocument(*other), controller);
}

} // namespace
