// The run of an import sequence as its delegate hears it, and its undo.
#include <stdexcept>

#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "foundation/QMProgress.h"
#include "import/QMImageImporter.h"
#include "library/QMLibrary.h"
#include "platform/Pasteboard.h"

namespace {

using namespace importtest;

// Each test builds importers, hands them to an entry point of QMImporter with a recorder() as
// delegate, and compares the strings the recorder collected with the expected conversation.
// Nothing is imported until finishImports() runs the queue, so a check on the document or on the
// full list of messages has to come after it.
class QMImportSequenceTest : public ImportTest {
protected:
    // An importer that draws one rectangle filled with a new library colour on a new canvas.
    std::shared_ptr<ScriptedImporter> drawing(const QString &title, std::function<void()> during = {})
    {
        // The script runs when the queue is worked off, long after this function has returned.
        // That is why `during` is captured by value.
        return std::make_shared<ScriptedImporter>(
            *document,
            [during](ScriptedImporter &importer) {
                auto rectangle = importer.createRectangleWithBounds({10, 10, 40, 20}, 0);
                // The colour goes into the library while the rectangle goes onto the canvas, so
                // undoing this import has to reach both places.
                rectangle->setFill(importer.libraryColorForNSColor(qm::Color::rgb(0.2, 0.4, 0.6), 1));
                importer.addGraphicToCanvas(rectangle);
                // The hook is called after the rectangle has been added. A hook that throws
                // therefore interrupts an import that has already changed the canvas and the
                // library.
                if (during)
                    during();
                return true;
            },
            title);
    }
};

TEST_F(QMImportSequenceTest, Success)
{
    auto delegate = recorder();
    // The null canvas makes the importer get a new one, named after its title without the
    // extension: "sketch.pdf" gives "sketch Canvas". The true result means that the sequence was
    // accepted, not that the import succeeded.
    ASSERT_TRUE(QMImporter::runImporters({drawing("sketch.pdf")}, nullptr, {}, delegate));
    // The entry point announces the sequence before it returns; the rest runs later.
    EXPECT_EQ(delegate->messages, std::vector<QString>{"willStartSequence 1"});
    finishImports();
    // The order is the contract here. Cancelling is offered four times, before and after each
    // stage, and each progress message directly follows such a question. The rectangle was drawn
    // at {10, 10} but is reported at {0, 0}, as the contents of a new canvas are moved to its
    // origin; the 1 before the bounds is the number of graphics.
    EXPECT_EQ(delegate->messages, (std::vector<QString>{
                                      "willStartSequence 1",
                                      "shouldCancel", // before the run
                                      "progress 0|sketch.pdf",
                                      "shouldCancel", // after setup
                                      "willBegin |sketch.pdf",
                                      "createdCanvas sketch Canvas",
                                      "finishedCanvas sketch Canvas 1 {0, 0, 40, 20}",
                                      "shouldCancel", // after import
                                      "progress 1|sketch.pdf",
                                      "shouldCancel", // for the completion message
                                      "finishedWithIssues []",
                                      "didEndSequence",
                                  }));
    // The new canvas, the rectangle and the colour are offered to the user under one action name.
    EXPECT_EQ(document->undoManager()->undoActionName(), "Import");
}

TEST_F(QMImportSequenceTest, FailingSetup)
{
    auto delegate = recorder();
    // With progress left out, the list below holds just the questions and the events.
    delegate->recordProgress = false;
    // The type is supported, so the call is accepted and returns true although the bytes are no
    // picture. That is discovered during setup, and the delegate still hears willBegin before the
    // failure, so it can pair the two. Raw data brings no file name, hence the empty title after
    // the bar.
    ASSERT_TRUE(QMImporter::importData("not an image", "public.png", *document, canvas, {}, delegate));
    finishImports();
    // Setup fails: no import, the canvas untouched.
    EXPECT_EQ(delegate->messages, (std::vector<QString>{
                                      "willStartSequence 1",
                                      "shouldCancel",
                                      "shouldCancel",
                                      "willBegin PNG Image|",
                                      "shouldCancel",
                                      "failed Import Failure: Cannot open the image. The image format is not supported.",
                                      "didEndSequence",
                                  }));
    EXPECT_TRUE(canvas->rootGroup()->shapesAndGroups().empty());
    // A failed setup must not leave an empty "Import" step that the user could undo.
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(QMImportSequenceTest, ExceptionInImportUndoesItsChanges)
{
    // The archive is the yardstick for the whole document. Comparing its bytes also catches
    // leftovers that a check of the canvas list or the library alone would miss.
    const QByteArray before = document->archivedData();
    // The two faults take different paths to their message: the text of a runtime_error is set
    // into a general sentence, while bad_alloc gets a sentence of its own without the text of the
    // exception.
    const struct {
        const char *name;
        std::function<void()> fault;
        QString message;
    } cases[] = {
        {"an error", [] { throw std::runtime_error("a read past the end"); }, "Unexpected error happened: a read past the end."},
        {"a failed allocation", [] { throw std::bad_alloc(); }, "Not enough memory to import the file."},
    };
    // Both cases use the same document and the same `before`, so the second one also depends on
    // the first having been undone completely.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto importer = drawing("broken.svg", c.fault);
        auto delegate = recorder();
        delegate->recordProgress = false;
        // The call still returns true, because the script throws later, inside finishImports().
        // The exception must not leave the queue; the delegate is told of it instead.
        ASSERT_TRUE(QMImporter::runImporters({importer}, nullptr, {}, delegate));
        finishImports();
        // outcome() is the list of messages without the cancel questions and the progress, which
        // keeps the expectation to the events that matter here.
        EXPECT_EQ(delegate->outcome(), (std::vector<QString>{
                                           "willStartSequence 1",
                                           "willBegin |broken.svg",
                                           "createdCanvas broken Canvas",
                                           // The canvas is completed before the import is undone.
                                           "finishedCanvas broken Canvas 1 {0, 0, 40, 20}",
                                           "failed Import Failure: " + c.message,
                                           "didEndSequence",
                                       }));
        // The failure names its place by the title of the importer, so that the user can tell
        // which file of a sequence it concerns.
        EXPECT_EQ(delegate->failure->place(), "broken.svg");
        EXPECT_EQ(document->archivedData(), before);
        EXPECT_FALSE(document->undoManager()->canUndo());
        // Taking back a failed import must not offer it for redo either, or the user could bring
        // the half-finished changes back.
        EXPECT_FALSE(document->undoManager()->canRedo());
    }
}

TEST_F(QMImportSequenceTest, CancelInTheFirstOfThree)
{
    // Taken before the run, since the first importer will have created a canvas and a rectangle by
    // the time the cancel arrives.
    const QByteArray before = document->archivedData();
    std::vector<QMImporter::Ptr> importers;
    for (const char *title : {"one", "two", "three"})
        importers.push_back(std::make_shared<ScriptedImporter>(
            *document,
            [](ScriptedImporter &importer) {
                // The rectangle is added before the question is asked, so there is something to
                // take back when the answer is Cancel.
                importer.addGraphicToCanvas(importer.createRectangleWithBounds({0, 0, 5, 5}, 0));
                return !importer.isCancelled(); // between objects
            },
            title));
    auto delegate = recorder();
    delegate->recordProgress = false;
    // The answers are used up in the order of the questions. The third question is the
    // isCancelled() call in the script of "one", which then returns false.
    delegate->cancelAnswers = {false, false, true}; // the start of the run, setup, then Cancel
    ASSERT_TRUE(QMImporter::runImporters(importers, nullptr, {}, delegate));
    finishImports();
    // The canvas of "one" is still finished, with its one rectangle, before didCancel is sent.
    // Neither a failure nor a list of issues follows, and "two" and "three" never begin, yet the
    // sequence is closed with didEndSequence as usual.
    EXPECT_EQ(delegate->messages, (std::vector<QString>{
                                      "willStartSequence 3",
                                      "shouldCancel",
                                      "shouldCancel",
                                      "willBegin |one",
                                      "createdCanvas one Canvas",
                                      "shouldCancel",
                                      "finishedCanvas one Canvas 1 {0, 0, 5, 5}",
                                      "didCancel",
                                      "didEndSequence",
                                  }));
    // The canvas that was reported as finished is gone again: cancelling undoes what the sequence
    // had done so far.
    EXPECT_EQ(document->archivedData(), before);
    EXPECT_FALSE(document->undoManager()->canRedo());
}

TEST_F(QMImportSequenceTest, UnsupportedDataFailsAlone)
{
    auto delegate = recorder();
    // The type is turned down before a sequence exists. The delegate gets the failure by itself,
    // without willStartSequence or didEndSequence, and the false result tells the caller not to
    // wait for an end.
    EXPECT_FALSE(QMImporter::importData("abc", "public.plain-text", *document, nullptr, {}, delegate));
    // Running the queue shows that nothing more is said later.
    finishImports();
    EXPECT_EQ(delegate->messages, std::vector<QString>{"failed Unsupported File Type: Cannot import TXT"});
    EXPECT_EQ(delegate->endedSequences, 0);
    // No importers at all: NO, and nothing is said.
    auto silent = recorder();
    EXPECT_FALSE(QMImporter::runImporters({}, nullptr, {}, silent));
    EXPECT_TRUE(silent->messages.empty());
}

// Two files with a selected canvas: the canvas is dropped, and images without a canvas go
// into the library alone.
TEST_F(QMImportSequenceTest, TwoFilesWithASelectedCanvas)
{
    write("a.png", encoded(testPicture(20, 10), "png"));
    write("b@2x.png", encoded(testPicture(40, 40), "png"));
    auto delegate = recorder();
    ASSERT_TRUE(QMImporter::importURLs({url("a.png"), url("b@2x.png")}, *document, canvas, {50, 50}, delegate));
    finishImports();
    EXPECT_EQ(delegate->messages, (std::vector<QString>{
                                      "willStartSequence 2",
                                      "shouldCancel",
                                      "progress 0|a.png",
                                      "shouldCancel",
                                      "willBegin PNG Image|a",
                                      "resultedInImage a new",
                                      "shouldCancel",
                                      "progress 0.5|a.png",
                                      "shouldCancel",
                                      "finishedWithIssues []",
                                      "shouldCancel",
                                      "progress 0.5|b@2x.png",
                                      "shouldCancel",
                                      "willBegin PNG Image|b",
                                      "resultedInImage b new",
                                      "shouldCancel",
                                      "progress 1|b@2x.png",
                                      "shouldCancel",
                                      "finishedWithIssues []",
                                      "didEndSequence",
                                  }));
    EXPECT_TRUE(canvas->rootGroup()->shapesAndGroups().empty());
    // The single canvas is the one that was there before; no new one was made for either picture.
    EXPECT_EQ(desk->canvases().size(), 1u);
    ASSERT_EQ(document->library()->images().size(), 2u);
}

TEST_F(QMImportSequenceTest, PasteboardItemWithAFileUrlAndPngData)
{
    // The file holds an 8 × 8 picture and the pasteboard data one of 30 × 20, so the reported size
    // tells which of the two was imported.
    write("file.png", encoded(testPicture(8, 8), "png"));
    qm::MemoryPasteboard board;
    // The file URL is declared first, and the picture data must be preferred all the same.
    board.declareTypes({QMImporter::fileURLUTI(), "public.png"});
    board.setString(url("file.png").toString(), QMImporter::fileURLUTI());
    board.setData(encoded(testPicture(30, 20), "png"), "public.png");
    auto delegate = recorder();
    delegate->recordProgress = false;
    // The point is where the centre of the picture goes. For 30 × 20 at {100, 60} the origin is
    // 100 - 15 = 85 and 60 - 10 = 50, which gives the {85, 50, 30, 20} below.
    ASSERT_TRUE(QMImporter::importPasteboard(board, *document, canvas, {100, 60}, delegate));
    finishImports();
    // The PNG data, not the file: no title, 30 × 20.
    EXPECT_EQ(delegate->outcome(), (std::vector<QString>{
                                       "willStartSequence 1",
                                       "willBegin PNG Image|",
                                       "resultedInImage Image new",
                                       "finishedCanvas Canvas 1 1 {85, 50, 30, 20}",
                                       "finishedWithIssues []",
                                       "didEndSequence",
                                   }));
    // A file URL alone imports the file, titled with its name.
    board.declareTypes({QMImporter::fileURLUTI()});
    board.setString(url("file.png").toString(), QMImporter::fileURLUTI());
    auto second = recorder();
    ASSERT_TRUE(QMImporter::importPasteboard(board, *document, nullptr, {}, second));
    finishImports();
    // Index 1 is the message after willStartSequence. It can be addressed this way because
    // outcome() drops the questions and the progress that come between them.
    EXPECT_EQ(second->outcome()[1], "willBegin PNG Image|file");
}

// Undoing "Import" gives back the document's archive byte for byte.
TEST_F(QMImportSequenceTest, UndoRestoresTheArchive)
{
    write("logo.png", encoded(testPicture(16, 16), "png"));
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    write("swatch.aco", QByteArray("\x00\x01\x00\x01\x00\x00\xff\xff\x00\x00\x00\x00\x00\x00", 14));
    // The four cases change different parts of the document: a new canvas with a drawing, a
    // picture on the existing canvas, a picture for the library alone, and colour swatches for the
    // library alone.
    const std::vector<std::function<void()>> imports = {
        [&] { QMImporter::runImporters({drawing("sketch")}, nullptr, {}, recorder()); },
        [&] { QMImporter::importURL(url("logo.png"), *document, canvas, {20, 20}, recorder()); },
        [&] { QMImporter::importURL(url("logo.png"), *document, nullptr, {}, recorder()); },
        [&] { QMImporter::importURL(url("swatch.aco"), *document, nullptr, {}, recorder()); },
    };
    for (std::size_t i = 0; i < imports.size(); ++i) {
        SCOPED_TRACE(i);
        const QByteArray before = document->archivedData();
        imports[i]();
        finishImports();
        closeEventGroup();
        // Without this check an import that did nothing would pass the comparison after undo().
        EXPECT_NE(document->archivedData(), before);
        ASSERT_EQ(document->undoManager()->undoActionName(), "Import");
        document->undoManager()->undo();
        EXPECT_EQ(document->archivedData(), before);
        // Redo has to bring the changes back, and the second undo returns the document to
        // `before`, so the next case starts from the same state.
        document->undoManager()->redo();
        EXPECT_NE(document->archivedData(), before);
        document->undoManager()->undo();
    }
}

// A failed import that changed nothing undoes nothing: the step before it stays.
TEST_F(QMImportSequenceTest, AFailureKeepsTheStepBefore)
{
    QMUndoManager &undo = *document->undoManager();
    // The rename supplies an undo step of known name, which the two imports below must neither
    // undo nor cover up.
    canvas->setName("Mine");
    // Closing the group keeps the rename a step of its own instead of letting it share one with
    // the import.
    closeEventGroup();
    const QByteArray before = document->archivedData();
    auto importer = std::make_shared<ScriptedImporter>(*document, [](ScriptedImporter &i) {
        i.registerImportFailure("Nothing in here.");
        return false;
    });
    // The importer asks for no canvas. Creating one would change the document, and then there
    // would be something to undo.
    importer->wants = false;
    QMImporter::runImporters({importer}, nullptr, {}, recorder());
    finishImports();
    EXPECT_EQ(document->archivedData(), before);
    // Had the failure undone one step regardless, the rename would have been lost here.
    EXPECT_EQ(canvas->name(), "Mine");
    EXPECT_EQ(undo.undoActionName(), "Change Canvas Name");
    // An import that succeeds without changing anything leaves no step either.
    auto idle = std::make_shared<ScriptedImporter>(*document, [](ScriptedImporter &) { return true; });
    idle->wants = false;
    QMImporter::runImporters({idle}, nullptr, {}, recorder());
    finishImports();
    EXPECT_EQ(undo.undoActionName(), "Change Canvas Name");
}

// A NO without a failure is reported with its warnings, and undone.
TEST_F(QMImportSequenceTest, NoWithoutAFailure)
{
    const QByteArray before = document->archivedData();
    auto importer = std::make_shared<ScriptedImporter>(*document, [](ScriptedImporter &i) {
        i.addGraphicToCanvas(i.createRectangleWithBounds({0, 0, 5, 5}, 0));
        // The last argument is the text the delegate receives in its list of issues.
        i.registerIssue(QMImportIssue(2, "Unsupported Feature", "x", {}, "Some features are not supported."));
        return false;
    });
    auto delegate = recorder();
    QMImporter::runImporters({importer}, nullptr, {}, delegate);
    finishImports();
    // The last message is didEndSequence, so the one before it is the verdict on the importer.
    // Returning false without registering a failure ends in finishedWithIssues, not in "failed".
    EXPECT_EQ(delegate->outcome()[delegate->outcome().size() - 2],
              "finishedWithIssues [Some features are not supported.]");
    // The result of the script decides about the changes: the rectangle and its canvas are gone
    // although no failure was reported.
    EXPECT_EQ(document->archivedData(), before);
}

TEST_F(QMImportSequenceTest, ProgressPhasesReachTheDelegate)
{
    auto importer = std::make_shared<ScriptedImporter>(*document, [](ScriptedImporter &i) {
        // The split announces two units of work. One is reported before the nested phase and one
        // after it, so the phase lies in the middle of its parent.
        auto pages = i.splitProgressTo("Pages", 2);
        pages->advanceWorkBy(1);
        auto phase = i.startProgressPhase("Phase", 0.5);
        phase->finish();
        EXPECT_EQ(i.currentProgress(), pages); // a finished phase gives way to its parent
        pages->advanceWorkBy(1);
        return true;
    });
    importer->wants = false;
    auto delegate = recorder();
    QMImporter::runImporters({importer}, nullptr, {}, delegate);
    finishImports();
    std::vector<QString> progress;
    // Only the progress is of interest here; the other messages would not parse as numbers below.
    for (const QString &m : delegate->messages)
        if (m.startsWith("progress"))
            progress.push_back(m);
    EXPECT_EQ(progress.front(), "progress 0|");
    EXPECT_EQ(progress.back(), "progress 1|");
    // mid(9) drops "progress " and section() keeps what stands before the bar, so "progress
    // 0.5|a.png" gives 0.5. Equal neighbours are allowed, but the value must not fall when a phase
    // hands over to its parent.
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i].mid(9).section('|', 0, 0).toDouble(), progress[i - 1].mid(9).section('|', 0, 0).toDouble());
}

// Sequences scheduled together run one after the other.
TEST_F(QMImportSequenceTest, TheQueueRunsOneSequenceAtATime)
{
    // Both scripts write to this local by reference, which works because finishImports() completes
    // them before the test returns.
    std::vector<QString> order;
    auto first = std::make_shared<ScriptedImporter>(*document, [&](ScriptedImporter &) {
        order.push_back("first begins");
        // A progress sheet lets events through; the next sequence must still wait.
        QMImportSequence::processEventsUntilIdle(50);
        order.push_back("first ends");
        return true;
    });
    auto second = std::make_shared<ScriptedImporter>(*document, [&](ScriptedImporter &) {
        order.push_back("second");
        return true;
    });
    first->wants = second->wants = false;
    // Both sequences are scheduled before either runs, so the second is already waiting when the
    // first script processes events.
    QMImporter::runImporters({first}, nullptr, {}, recorder());
    QMImporter::runImporters({second}, nullptr, {}, recorder());
    finishImports();
    // If the nested event loop started the waiting sequence, "second" would stand between "first
    // begins" and "first ends".
    EXPECT_EQ(order, (std::vector<QString>{"first begins", "first ends", "second"}));
}

} // namespace
