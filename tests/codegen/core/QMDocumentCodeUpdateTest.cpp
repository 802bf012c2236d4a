/*
 * Exercises how a document keeps its code pane current: which changes cause a generation, when it
 * is put off, what becomes of the code it replaces and which warnings go with it. A test edits the
 * box or a setting, the document generates through the registered generator and language maker,
 * and a fake pane records what arrives for the checks. Tests about timing put in a manual clock,
 * so they never wait for real time. Generators and makers are registered statically and outlive a
 * test, so set-up and tear-down must stay matched.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>

#include "CodeTestSupport.h"
#include "codegen/core/QMCodeDocumentGenerator.h"
#include "codegen/core/QMCodeWarning.h"
#include "document/ActionTestSupport.h"
#include "document/QMDesk.h"
#include "foundation/QMManualClock.h"
#include "platform/Pasteboard.h"

using qm::Rect;

namespace {

// A code pane that remembers what it was shown.
class RecordingCodeView : public QMCodeViewInterface {
public:
    struct Shown {
        QMCodeResources resources;
        QString mainResource;
        QMCodeIdentifiers identifiers;
    };
    bool isFirstResponder() const override { return false; }
    void setResources(const QMCodeResources &resources, const QString &mainResource,
                      const QMCodeIdentifiers &identifiers) override
    {
        // The entry holds its own values, not the references passed in, so a test can still read
        // an early entry after later updates have replaced that code.
        shown.push_back({resources, mainResource, identifiers});
    }
    // One list is kept per call, even an empty one, so the size of this vector counts warning
    // updates and not warnings.
    void setWarnings(const QMCodeWarningList &list) override { warnings.push_back(list); }
    // Reads the newest list only. The result is empty both when no list has come and when the last
    // one held no warnings; the size of warnings tells the two apart.
    QStringList lastMessages() const
    {
        QStringList messages;
        if (!warnings.empty())
            for (const auto &warning : warnings.back())
                messages.append(warning->message());
        return messages;
    }
    // Held until the test says the pane shows what it was given.
    void afterShowingCode(std::function<void()> then) override { afterShowing.push_back(std::move(then)); }
    void showGivenCode()
    {
        // The calls are moved out before they run, so one that registers a further call adds to an
        // emptied vector and does not disturb the loop. The further call then waits for the next
        // showGivenCode().
        const auto calls = std::move(afterShowing);
        afterShowing.clear();
        for (const auto &then : calls)
            then();
    }
    std::vector<Shown> shown;
    std::vector<QMCodeWarningList> warnings;
    std::vector<std::function<void()>> afterShowing;
};

// A finished Stylebook, as the Stylebook generator will answer.
class FakeStylebook : public QMGeneratedCode {
public:
    // The key has to equal what mainResource() returns, since shownText() looks the main text up
    // under that name.
    FakeStylebook() { m_resources.emplace(QStringLiteral("Book.m"), QStringLiteral("@implementation Book")); }
    const QMCodeResources &resources() const override { return m_resources; }
    QString mainResource() const override { return QStringLiteral("Book.m"); }
    QString resourceForCopy() const override { return mainResource(); }
    const QMCodeWarningList &warnings() const override { return m_warnings; }
    const QMCodeIdentifiers &allIdentifiers() const override { return m_identifiers; }

private:
    QMCodeResources m_resources;
    QMCodeIdentifiers m_identifiers{QStringLiteral("Book")};
    QMCodeWarningList m_warnings{QMCodeWarning::warningWithMessage("from the Stylebook", {})};
};

// Only the Stylebook answer is replaced. Canvas code still comes from the base generator, which
// the Stylebook test relies on once it switches to a target without a Stylebook.
class StylebookGenerator : public QMCodeDocumentGenerator {
public:
    std::shared_ptr<QMGeneratedCode> stylebookCode(QMDocument &) override { return std::make_shared<FakeStylebook>(); }
};

// The test language with a warning of its own.
class WarningLanguage : public QMCodeTestLanguage {
public:
    using QMCodeTestLanguage::QMCodeTestLanguage;
    void generate() override
    {
        // The base writes its code first, so the warning accompanies a complete text and does not
        // replace it.
        QMCodeTestLanguage::generate();
        addWarningWithMessage("from the generator", {}, false);
    }
};

// The test language that runs out of memory while it writes, as a huge picture's encoding can.
class StarvedLanguage : public QMCodeTestLanguage {
public:
    using QMCodeTestLanguage::QMCodeTestLanguage;
    // Throws before anything is written, so the update has no text at all to show.
    void generate() override { throw std::bad_alloc(); }
};

// Gives each test a document with a 20 by 20 rectangle named box, the test language as target 1
// and a recording pane. The document holds plain pointers to the pane, so they are taken back in
// TearDown, before the fixture's own members are destroyed.
class QMDocumentCodeUpdateTest : public CodeTest {
protected:
    void SetUp() override
    {
        CodeTest::SetUp();
        // The target has to exist before the document generates anything. Tests that swap the
        // language register their maker under this same number 1.
        target = std::make_unique<ScopedTestLanguageTarget>(1);
        document->setCodeViewController(&codeView);
        document->startObservingChanges();
        box = rectangleAt("box", Rect(0, 0, 20, 20));
        // The document already observes changes when the box is added, so that edit may have shown
        // code. Clearing the records lets tests count from zero.
        codeView.shown.clear();
        codeView.warnings.clear();
    }
    void TearDown() override
    {
        if (document) { // a test may close it
            document->setCodeViewController(nullptr);
            document->setCanvasView(nullptr);
        }
        // Some tests register a generator of their own, and the registration is shared by the
        // whole program. Putting the plain one back keeps a slow or Stylebook generator out of the
        // next test.
        QMDocumentCodeGenerator::registerGenerator(std::make_shared<QMCodeDocumentGenerator>());
        target.reset();
        CodeTest::TearDown();
    }
    // Both lookups and the std::get throw on a wrong index, an unknown name or a resource that is
    // not text. Tests therefore assert the number of entries before they read one.
    QString shownText(std::size_t index) const
    {
        const auto &shown = codeView.shown.at(index);
        return std::get<QString>(shown.resources.at(shown.mainResource));
    }

    // Held by pointer so that a test can drop the target early, as the copy test does; a second
    // reset in TearDown then does nothing.
    std::unique_ptr<ScopedTestLanguageTarget> target;
    RecordingCodeView codeView;
    std::shared_ptr<QMRectangle> box;
};

} // namespace

TEST_F(QMDocumentCodeUpdateTest, ABatchThatTouchesTheCodeShowsItOnceAndOneThatDoesNotShowsNothing)
{
    box->setWidth(30);
    ASSERT_EQ(codeView.shown.size(), 1u);
    EXPECT_EQ(codeView.shown[0].mainResource, "main.c");
    // The whole text is compared, so only the 30 taken from the new width may differ from what the
    // untouched box would give.
    EXPECT_EQ(shownText(0), "//// Begin\n//// Color Declarations\nColor* grayColor = namedColor(\"grayColor\");\n\n"
                            "//// box Drawing\nPath* boxPath = roundedRectPath(makeRect(0, 0, 30, 20), 0);\n"
                            "fill(box, grayColor);\n//// End\n");
    EXPECT_TRUE(codeView.shown[0].identifiers.contains("grayColor"));
    EXPECT_EQ(codeView.warnings.size(), 1u);
    ASSERT_TRUE(document->code());
    EXPECT_EQ(document->code()->mainResource(), "main.c");

    canvas->setEnabledMagnets(1); // the canvas's guides: its interface only
    EXPECT_EQ(codeView.shown.size(), 1u);
    EXPECT_EQ(codeView.warnings.size(), 1u);
}

TEST_F(QMDocumentCodeUpdateTest, TheRegenerateRuleReadsTheChangeRecord)
{
    auto otherDesk = document->addNewDesk();
    auto otherCanvas = otherDesk->canvases().front();
    // Adding a desk may have changed the selection. The first desk is selected again so that
    // canvas lies on the selected desk and otherCanvas does not, which the two name cases depend
    // on.
    document->setSelectedDesk(document->desks().front());
    auto record = [] { return QMDocumentChanges::documentChanges(); };
    auto color = library()->addColorWithName("Brand", qm::Color::rgb(1, 0, 0));
    struct Case {
        const char *name;
        std::function<void(QMDocumentChanges &)> fill;
        bool regenerates;
    };
    // Each case fills a single field of the record. A changed canvas name counts only on the
    // selected desk, while a changed size or selected canvas counts on the other desk too.
    const Case cases[] = {
        {"library values", [&](QMDocumentChanges &c) { c.libraryItemsWithChangedValue.insert(color); }, true},
        {"graphic names", [&](QMDocumentChanges &c) { c.graphicsWithChangedNameInCanvases[canvas->key()].insert(box); }, true},
        {"canvas name on the selected desk", [&](QMDocumentChanges &c) { c.canvasesWithChangedName.insert(canvas); }, true},
        {"canvas name on another desk", [&](QMDocumentChanges &c) { c.canvasesWithChangedName.insert(otherCanvas); }, false},
        {"canvas interface", [&](QMDocumentChanges &c) { c.canvasesWithChangedInterfaces.insert(canvas); }, false},
        {"canvas size", [&](QMDocumentChanges &c) { c.canvasesWithChangedSize.insert(otherCanvas); }, true},
        {"selected canvas of a desk", [&](QMDocumentChanges &c) { c.desksWithChangedSelectedCanvas.insert(otherDesk); }, true},
        {"code generation setting", [&](QMDocumentChanges &c) { c.codeGenerationAttributeDidChange = true; }, true},
        {"inspector", [&](QMDocumentChanges &c) { c.inspectorDidChange = true; }, false},
        {"nothing", [&](QMDocumentChanges &) {}, false},
    };
    for (const Case &c : cases) {
        // A fresh record for each case keeps the fields of earlier cases from deciding the result.
        auto changes = record();
        c.fill(*changes);
        EXPECT_EQ(document->changesRequireCodeUpdate(*changes), c.regenerates) << c.name;
        codeView.shown.clear();
        // The record is handed over directly, without a real edit, so the rule and the update it
        // leads to are checked on the same input: one showing where the rule says yes, none where
        // it says no.
        document->documentDidChange(*changes);
        EXPECT_EQ(codeView.shown.size(), c.regenerates ? 1u : 0u) << c.name;
    }
}

// A generator whose every run takes the given time on the document's manual clock.
class SlowGenerator : public QMCodeDocumentGenerator {
public:
    SlowGenerator(std::shared_ptr<QMManualClock> clock, double seconds) : m_clock(std::move(clock)), m_seconds(seconds) {}
    std::shared_ptr<QMGeneratedCode> codeForCanvasUpdate(QMDocument &document, const std::shared_ptr<QMCanvas> &canvas,
                                                         std::shared_ptr<qm::Object> &cache) override
    {
        // The clock has to move inside the call. The document then sees an update that took
        // m_seconds, although the test itself runs without delay.
        m_clock->setNow(m_clock->now() + m_seconds);
        return QMCodeDocumentGenerator::codeForCanvasUpdate(document, canvas, cache);
    }

private:
    std::shared_ptr<QMManualClock> m_clock;
    double m_seconds;
};

TEST_F(QMDocumentCodeUpdateTest, EditsDuringAGestureOrAnImportAreShownOnceAfterIt)
{
    const QString last = "Path* boxPath = roundedRectPath(makeRect(0, 0, 33, 20), 0);";
    for (const bool gesture : {true, false}) {
        SCOPED_TRACE(gesture ? "gesture" : "import");
        auto clock = std::make_shared<QMManualClock>(10);
        document->setCodeUpdateClock(clock);
        codeView.shown.clear();
        document->beginDeferringCodeUpdates(gesture);
        document->beginDeferringCodeUpdates(); // nested, as an import's finishing step
        // Three separate edits, of which only the last may reach the pane. The second round starts
        // from the 30 set at the end of the first, so 31 is a real change there too.
        for (double width : {31.0, 32.0, 33.0})
            box->setWidth(width);
        EXPECT_TRUE(codeView.shown.empty());
        EXPECT_TRUE(document->isCodeUpdatePending());
        // A gesture's pause shows the code; an import waits for its end.
        EXPECT_EQ(clock->runningTimers(), gesture ? 1 : 0);
        // The inner deferral ends first and the outer one last, with the same flag it began with.
        // Only the outer end releases the update.
        document->endDeferringCodeUpdates();
        document->endDeferringCodeUpdates(gesture);
        EXPECT_TRUE(codeView.shown.empty()); // on the next turn: the end's own work goes first
        ASSERT_EQ(clock->runningTimers(), 1);
        // For a gesture this also shows that the pause timer has been replaced: there is still one
        // timer, but its interval is now 0.
        EXPECT_EQ(clock->lastInterval(), 0);
        // The time stays at 10. A timer with interval 0 is already due, so this only lets it fire.
        clock->advanceTo(10);
        ASSERT_EQ(codeView.shown.size(), 1u);
        EXPECT_TRUE(shownText(0).contains(last)) << shownText(0).toStdString();
        EXPECT_EQ(clock->runningTimers(), 0);
        EXPECT_FALSE(document->isCodeUpdatePending());
        box->setWidth(30);
        EXPECT_EQ(codeView.shown.size(), 2u); // afterwards each edit shows at once again
    }
}

TEST_F(QMDocumentCodeUpdateTest, EditsFasterThanASlowUpdateWaitForAPauseOfAFrame)
{
    auto clock = std::make_shared<QMManualClock>(10);
    document->setCodeUpdateClock(clock);
    struct Case {
        double updateTakes, nextEditAfter;
        bool paced, waits;
    };
    // In the second row the edit comes 0.05 after an update that took 0.1, so it waits; in the
    // third it comes 0.15 after, which is longer than 0.1, so it shows at once. The first row
    // never waits, even with no gap, because 0.02 is short enough.
    const Case cases[] = {
        {0.02, 0, true, false},    // an update of about a frame follows every edit
        {0.1, 0.05, true, true},   // the edit came while a slow update would still be running
        {0.1, 0.15, true, false},  // the hand paused longer than the update took
        {0.1, 0.05, false, false}, // a document without a window shows every batch's code
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.updateTakes << " " << c.nextEditAfter << " " << c.paced);
        document->setPacesCodeUpdates(c.paced);
        QMDocumentCodeGenerator::registerGenerator(std::make_shared<SlowGenerator>(clock, c.updateTakes));
        box->setWidth(40);
        // The edit above may itself be held back, since it can follow closely on the previous
        // case's slow update. Running it now makes every case start right after a finished update
        // of the given length.
        document->updateCodeIfNeeded();
        codeView.shown.clear();
        clock->setNow(clock->now() + c.nextEditAfter);
        box->setWidth(41);
        if (c.waits) {
            box->setWidth(42); // joins the update due
            EXPECT_TRUE(codeView.shown.empty());
            ASSERT_EQ(clock->runningTimers(), 1);
            // One frame is the whole wait, so this is the earliest moment at which the joined
            // update may run.
            clock->advanceTo(clock->now() + QMDocument::kCodeUpdateFrame);
        }
        ASSERT_EQ(codeView.shown.size(), 1u);
        // After a wait the text must carry 42, the newer of the two widths, in the one showing
        // that covers both edits.
        EXPECT_TRUE(shownText(0).contains(c.waits ? "makeRect(0, 0, 42, 20)" : "makeRect(0, 0, 41, 20)"));
        EXPECT_EQ(clock->runningTimers(), 0);
    }
}

// A gesture's pause outlasts a slow update twice over, so the update never lands between two
// steps of a hand that moves slower than the drawing can follow.
TEST_F(QMDocumentCodeUpdateTest, AGesturesPauseOutlastsASlowUpdate)
{
    auto clock = std::make_shared<QMManualClock>(10);
    document->setCodeUpdateClock(clock);
    for (const double updateTakes : {0.5, 0.02}) {
        SCOPED_TRACE(updateTakes);
        QMDocumentCodeGenerator::registerGenerator(std::make_shared<SlowGenerator>(clock, updateTakes));
        // Gives 40.5 and then 40.02, so the later change to 41 is a real edit in both rounds.
        box->setWidth(40 + updateTakes);
        document->updateCodeIfNeeded();
        codeView.shown.clear();
        document->beginDeferringCodeUpdates(true);
        box->setWidth(41);
        EXPECT_TRUE(codeView.shown.empty());
        ASSERT_EQ(clock->runningTimers(), 1);
        // An update of 0.5 asks for 2 * 0.5 = 1, one of 0.02 for only 0.04, and the fixed pause is
        // the lower limit. Advancing by 1 below is just enough for the first round, so the fixed
        // pause must not exceed 1.
        EXPECT_DOUBLE_EQ(clock->lastInterval(), std::max(QMDocument::kCodeUpdateGesturePause, 2 * updateTakes));
        clock->advanceTo(clock->now() + 1);
        ASSERT_EQ(codeView.shown.size(), 1u);
        EXPECT_TRUE(shownText(0).contains("makeRect(0, 0, 41, 20)"));
        document->endDeferringCodeUpdates(true);
        // The pause has already shown the last edit, so the end of the gesture has nothing pending
        // and must not show it again.
        EXPECT_EQ(codeView.shown.size(), 1u);
    }
}

// The code an update replaced is freed once the pane shows the new one, not on the way; an
// update before that frees it at once, and a document closed meanwhile is gone.
TEST_F(QMDocumentCodeUpdateTest, TheReplacedCodeIsFreedOnceThePaneShowsTheNewOne)
{
    box->setWidth(30);
    codeView.showGivenCode();
    // Weak pointers watch the code without keeping it alive; a shared one here would make the
    // expiry checks fail.
    std::weak_ptr<QMGeneratedCode> first = document->code();
    box->setWidth(31);
    std::weak_ptr<QMGeneratedCode> second = document->code();
    // Delivers whatever is queued for the event loop. The old code has to survive that, because
    // only the pane's answer may release it.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(first.expired());
    codeView.showGivenCode();
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(document->code(), second.lock());

    // Edits that land before the pane shows them: one replaced code waits at most.
    box->setWidth(32);
    box->setWidth(33);
    // The code for 31 was waiting when 32 replaced it. The edit to 33 then needs that place for
    // the code of 32, so the code for 31 goes at once, without an answer from the pane.
    EXPECT_TRUE(second.expired());
    ASSERT_EQ(codeView.shown.size(), 4u);
    EXPECT_TRUE(shownText(3).contains("makeRect(0, 0, 33, 20)"));
    // Undone, the code is the one a fresh generation writes.
    document->undoManager()->closeEventGroup();
    document->undoManager()->undo();
    ASSERT_EQ(codeView.shown.size(), 5u);
    // Compared with a fresh generation rather than a fixed text, so the check does not depend on
    // which width the undo brings back.
    EXPECT_EQ(shownText(4), mainText(wholeCanvas()));
    EXPECT_FALSE(shownText(4).contains("makeRect(0, 0, 33, 20)"));

    std::weak_ptr<QMGeneratedCode> replaced = document->code();
    box->setWidth(34);
    // The pane is detached by hand because TearDown skips this step once the document is gone.
    document->setCodeViewController(nullptr);
    document.reset();
    // The pane still holds the call registered for the edit to 34. The code must be gone all the
    // same, so that call may not own it.
    EXPECT_TRUE(replaced.expired());
    codeView.showGivenCode(); // nothing left to free
}

TEST_F(QMDocumentCodeUpdateTest, WithoutLiveGenerationOrACanvasOnlyTheWarningsAreShown)
{
    box->setWidth(30);
    const auto previous = document->code();
    codeView.shown.clear();
    document->setShouldGenerateCode(false);
    EXPECT_TRUE(codeView.shown.empty());
    // One list came with the edit to 30 and one with the switch, so warnings are refreshed even
    // when no code is generated.
    EXPECT_EQ(codeView.warnings.size(), 2u);
    EXPECT_EQ(document->code(), previous);

    document->setShouldGenerateCode(true);
    // Turning generation back on shows the code by itself, without a further edit.
    EXPECT_EQ(codeView.shown.size(), 1u);

    // Two selected canvases and no canvas view: no canvas to generate, the last code stays.
    auto second = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(second);
    const auto kept = document->code();
    // Adding the canvas may have caused an update of its own, so the records are cleared only now
    // and the counts below belong to the selection change.
    codeView.shown.clear();
    codeView.warnings.clear();
    desk->setSelectedCanvases({canvas, second});
    EXPECT_TRUE(codeView.shown.empty());
    EXPECT_EQ(codeView.warnings.size(), 1u);
    EXPECT_EQ(document->code(), kept);
}

TEST_F(QMDocumentCodeUpdateTest, WithoutASingleSelectedCanvasTheViewsPreviewCanvasIsGenerated)
{
    struct PreviewView : FakeCanvasView {
        std::shared_ptr<QMCanvas> preview;
        int updates = 0;
        // Counts the requests, so the test can tell that one update asks the view to refresh its
        // preview canvas exactly once.
        void updateCanvasForPreview() override { ++updates; }
        std::shared_ptr<QMCanvas> canvasForPreview() const override { return preview; }
    } previewView;
    previewView.preview = canvas;
    document->setCanvasView(&previewView);
    auto second = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(second);
    desk->setSelectedCanvases({canvas, second});
    ASSERT_FALSE(desk->singleSelectedCanvas());
    codeView.shown.clear();
    // Selecting the canvases may already have asked for the preview, so the count restarts before
    // the update under test.
    previewView.updates = 0;
    document->updateCode();
    EXPECT_EQ(previewView.updates, 1);
    ASSERT_EQ(codeView.shown.size(), 1u);
    EXPECT_TRUE(shownText(0).contains("fill(box, grayColor);"));
}

TEST_F(QMDocumentCodeUpdateTest, StylebookModeShowsTheStylebookForItsTargetsOnly)
{
    box->setWidth(30);
    ASSERT_TRUE(document->code());
    codeView.shown.clear();
    document->setShowCanvas(false); // no Stylebook generator yet: nothing to show
    // Here the code is dropped, unlike the case of two selected canvases without a view, where the
    // last code stays.
    EXPECT_FALSE(document->code());
    EXPECT_TRUE(codeView.shown.empty());

    QMDocumentCodeGenerator::registerGenerator(std::make_shared<StylebookGenerator>());
    document->updateCode();
    ASSERT_EQ(codeView.shown.size(), 1u);
    EXPECT_EQ(codeView.shown[0].mainResource, "Book.m");
    EXPECT_EQ(codeView.lastMessages(), QStringList{"from the Stylebook"});

    // SVG has no Stylebook: its canvas code is generated instead.
    ScopedTestLanguageTarget svg(32);
    document->setOperatingSystem(32);
    ASSERT_EQ(document->operatingSystem(), 32);
    // Reads the last entry and no count, since only the final state after the change of target
    // matters here.
    EXPECT_EQ(codeView.shown.back().mainResource, "main.c");
    EXPECT_TRUE(document->code());
}

TEST_F(QMDocumentCodeUpdateTest, TheDocumentsWarningsComeFirstThenTheGenerators)
{
    QMCode::registerMaker(1, [](const QMCode::Request &request) { return std::make_shared<WarningLanguage>(request); });
    canvas->setUsage(2);
    canvas->setImageRenderingMode(1);
    document->setIosVersion(60);
    auto bound = rectangleAt("bound", Rect(40, 0, 10, 10));
    box->setVisibilityMode(2);
    bound->setVisibilityMode(3);
    // The box has a visibility mode and no variable, so it is warned about. This rectangle is
    // bound to a variable and must not appear in the list.
    bound->useVariable(numberVariable("flag", 1), "visibilityMode");

    document->updateCode();
    EXPECT_EQ(codeView.lastMessages(),
              (QStringList{"Custom UIImage rendering mode for canvas is only supported on iOS 7 and higher.",
                           "This visibility mode is no longer supported. Use Boolean variable instead in 'box'.",
                           "from the generator"}));
    // The objects are checked as well as the texts: the first warning has to lead to the canvas
    // and the second to the box.
    EXPECT_EQ(codeView.warnings.back()[0]->affectedObjects().values(), std::vector<std::shared_ptr<qm::Object>>{canvas});
    EXPECT_EQ(codeView.warnings.back()[1]->affectedObjects().values(), std::vector<std::shared_ptr<qm::Object>>{box});

    // At 60 the rendering mode is too new and at 70 it is supported, so the first warning
    // disappears. The setting starts the update itself.
    document->setIosVersion(70);
    EXPECT_EQ(codeView.lastMessages().first(),
              "This visibility mode is no longer supported. Use Boolean variable instead in 'box'.");
}

// An allocation failure in the update after a change ends that update, not the program: the
// change stays, the pane keeps its text and says why, and the next update writes again.
TEST_F(QMDocumentCodeUpdateTest, AnUpdateThatRunsOutOfMemoryEndsWithAWarningAndTheDocumentIntact)
{
    box->setWidth(30);
    ASSERT_EQ(codeView.shown.size(), 1u);
    QMCode::registerMaker(1, [](const QMCode::Request &request) { return std::make_shared<StarvedLanguage>(request); });
    // The update runs inside setWidth(), so an exception that was not caught there would come out
    // of this call.
    EXPECT_NO_THROW(box->setWidth(40));
    EXPECT_EQ(box->width(), 40);
    EXPECT_EQ(codeView.shown.size(), 1u);
    EXPECT_EQ(codeView.lastMessages(), QStringList{"Not enough memory to generate the code for this canvas."});
    // The pane keeps its old text but the document keeps no code, so nothing outdated is offered
    // as current.
    EXPECT_FALSE(document->code());

    QMCode::registerMaker(1, [](const QMCode::Request &request) { return std::make_shared<QMCodeTestLanguage>(request); });
    box->setWidth(50);
    // An ordinary edit is enough to recover; the failed update leaves no state behind that must be
    // reset first.
    ASSERT_EQ(codeView.shown.size(), 2u);
    EXPECT_TRUE(shownText(1).contains("makeRect(0, 0, 50, 20)"));
    EXPECT_TRUE(codeView.lastMessages().isEmpty());
}

TEST_F(QMDocumentCodeUpdateTest, CopyPutsTheCodeOfTheSelectionOnThePasteboardAsText)
{
    auto board = std::make_shared<qm::MemoryPasteboard>();
    document->setPasteboard(board);
    // Lies outside the selection, so nothing about it may appear in the copied text.
    rectangleAt("other", Rect(40, 0, 10, 10));
    canvas->setSelection({box});
    document->copy();
    // The order counts too: the graphics come first and the text second.
    EXPECT_EQ(board->types(), (QStringList{QMDocument::graphicsPasteboardType(), qm::Pasteboard::stringType()}));
    EXPECT_EQ(board->stringForType(qm::Pasteboard::stringType()),
              "//// Begin\n//// Color Declarations\nColor* grayColor = namedColor(\"grayColor\");\n\n"
              "//// box Drawing\nPath* boxPath = roundedRectPath(makeRect(0, 0, 20, 20), 0);\n"
              "fill(box, grayColor);\n//// End\n");

    target.reset(); // no generator for the target: no text
    document->copy();
    EXPECT_EQ(board->types(), QStringList{QMDocument::graphicsPasteboardType()});
}
