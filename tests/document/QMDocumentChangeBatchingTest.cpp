/*
 * Exercises how QMDocument gathers changes: beginChanges and endChanges nest, edits between them
 * collect in one QMDocumentChanges record, and the outermost end posts it in one notification.
 * Most tests prepare a document, attach a ChangeRecorder, make edits, then check how many records
 * arrived and what they hold. The recorder is attached after the setup edits, which would
 * otherwise add to its count. Two tests use canvases with hand-set providers to pin the dependency
 * order and the order of work at the outermost end.
 */
#include "DocumentTestSupport.h"

#include "platform/Logger.h"

#include "graphics/QMRectangle.h"
#include "graphics/QMSymbol.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"

namespace {

// Graphics are only compared by identity here: a stand-in pointer, never dereferenced.
std::shared_ptr<QMGraphic> stubGraphic()
{
    // The int only supplies a unique address. The aliasing constructor shares ownership of holder,
    // so the address stays reserved while a copy lives, and release frees an int without running a
    // QMGraphic destructor.
    auto holder = std::make_shared<int>(0);
    return std::shared_ptr<QMGraphic>(holder, reinterpret_cast<QMGraphic *>(holder.get()));
}

class ChangeBatchingTest : public DocumentTest {};

// A canvas that records the notices of the outermost end and can show other canvases.
class RecordingCanvas : public QMCanvas {
public:
    // Not owned, and the overrides write through it unchecked: point it at a vector that outlives
    // the notices before one can arrive.
    std::vector<QString> *log = nullptr;
    // Holds strong references, so canvases that list each other or themselves stay alive until a
    // test clears this set.
    CanvasSet providers;
    void symbolProvidersDidChange(const CanvasSet &) override { log->push_back("symbols " + name()); }
    void updateDirtyAnchors() override { log->push_back("anchors " + name()); }
    void documentFinishedAllModelChanges() override { log->push_back("finished " + name()); }
    void libraryDidChangeValuesOfItems(const QMDocumentChanges::Set<QMLibraryItem> &items) override
    {
        log->push_back("values " + name() + " " + QString::number(items.size()));
    }
    // Answers from the field instead of from drawn symbols, which lets a test set up any
    // dependency graph, cycles included.
    CanvasSet usedSymbolProviders() const override { return providers; }
};

TEST_F(ChangeBatchingTest, EmptyBatchPostsOneEmptyRecord)
{
    auto document = QMDocument::makeDocument();
    ChangeRecorder recorder(document.get());
    document->beginChanges();
    EXPECT_TRUE(document->isBeingChanged());
    EXPECT_NE(document->changes(), nullptr);
    document->endChanges();
    // A batch without edits still posts, so observers must cope with an empty record.
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_TRUE(recorder.last().isEmpty());
    EXPECT_FALSE(document->isBeingChanged());
    EXPECT_EQ(document->changes(), nullptr);
}

TEST_F(ChangeBatchingTest, NestedBatchesPostOnceAtTheOutermostEndAndListEachObjectOnce)
{
    auto document = QMDocument::makeDocument();
    auto desk = document->desks().front();
    auto canvas = desk->canvases().front();
    std::shared_ptr<QMGraphic> graphic = QMRectangle::rectangleWithCanvas(canvas.get());
    ChangeRecorder recorder(document.get());
    document->beginChanges();
    document->beginChanges();
    desk->setName("First");
    document->beginChanges();
    desk->setName("Second");
    // The same graphic is reported twice in one batch; the record must still hold it once under
    // the canvas key.
    document->canvasWillChangeGraphic(canvas.get(), graphic);
    document->canvasDidChangeGraphic(canvas.get(), graphic);
    document->canvasWillChangeGraphic(canvas.get(), graphic);
    document->canvasDidChangeGraphic(canvas.get(), graphic);
    document->endChanges();
    // Three begins less one end leave a depth of 2. Nothing is posted until the count is back at
    // 0.
    EXPECT_EQ(document->changeDepth(), 2u);
    document->endChanges();
    EXPECT_TRUE(recorder.records.empty());
    document->endChanges();
    ASSERT_EQ(recorder.records.size(), 1u);
    const auto &record = recorder.last();
    // Both renames fall into one batch, so the desk is listed once although its name changed at
    // two different depths.
    EXPECT_EQ(record.desksWithChangedName.values(), std::vector{desk});
    ASSERT_TRUE(record.graphicsWithChangedAppearanceInCanvases.contains(canvas->key()));
    EXPECT_EQ(record.graphicsWithChangedAppearanceInCanvases.get(canvas->key())->size(), 1u);
}

TEST_F(ChangeBatchingTest, EachKindOfChangeFillsItsFieldOfTheRecord)
{
    auto document = QMDocument::makeDocument();
    auto desk = document->desks().front();
    auto canvas = desk->canvases().front();
    auto library = document->library();
    auto variable = library->addVariableWithName("Speed", 0);
    QMLibraryItemPtr item = variable;
    // Shared by the cases and rising on each run, so repeated runs pass new values: the name case
    // uses 1 and 2, the value case 3 and 4, and the usage case then passes 0 and 1.
    int round = 0;
    struct Case {
        const char *name;
        std::function<void()> change;
        std::function<bool(const QMDocumentChanges &)> recorded;
    };
    // All cases work on the same document in the listed order, and each change runs twice, so it
    // must be repeatable and cope with what earlier cases left behind.
    const std::vector<Case> cases = {
        {"item name", [&] { item->setName(QString("Speed %1").arg(++round)); },
         [&](const QMDocumentChanges &r) { return r.libraryItemsWithChangedName.contains(item); }},
        {"item value", [&] { variable->setDoubleValue(++round); },
         [&](const QMDocumentChanges &r) { return r.libraryItemsWithChangedValue.contains(item); }},
        {"item usage", [&] { item->setUsage(round++ % 2); },
         [&](const QMDocumentChanges &r) { return r.libraryItemsWithChangedUsage.contains(item); }},
        // A kind change reports outside one library batch (three notifications alone), so it
        // runs inside a batch here.
        {"variable kind", [&] {
             document->beginChanges();
             variable->setKind(round++ % 2 ? 0 : 1);
             document->endChanges();
         },
         [&](const QMDocumentChanges &r) { return r.variablesWithChangedKind.values() == std::vector{variable}; }},
        {"item list", [&] { library->addVariableWithName("Width", 0); },
         [&](const QMDocumentChanges &r) {
             return r.libraryClassesWithChangedStructure.contains(QMLibrary::variableClassName());
         }},
        {"desk name", [&] { desk->setName("Renamed"); },
         [&](const QMDocumentChanges &r) { return r.desksWithChangedName.contains(desk); }},
        {"desk canvases", [&] {
             // The loop demands exactly one record per change, so the batch folds everything that
             // adding a canvas reports into one.
             document->beginChanges();
             desk->addCanvas(QMCanvas::canvasWithDesk(desk.get()));
             document->endChanges();
         },
         [&](const QMDocumentChanges &r) {
             // Canvases come and go: the library forgets its use counts.
             return r.desksWithChangedStructure.contains(desk) && r.libraryChangedUsageStructure;
         }},
        {"desk selection", [&] { desk->setSingleSelectedCanvas(canvas); },
         [&](const QMDocumentChanges &r) { return r.desksWithChangedSelectedCanvas.contains(desk); }},
        {"desk list", [&] { document->addNewDesk(); },
         [&](const QMDocumentChanges &r) { return r.desksStructureDidChange && r.selectedDeskDidChange; }},
        {"canvas name", [&] { canvas->setName("Board"); },
         [&](const QMDocumentChanges &r) {
             return r.canvasesWithChangedName.contains(canvas) && r.canvasesWithChangedInterfaces.contains(canvas);
         }},
        {"canvas size", [&] { canvas->setBounds(qm::Rect(0, 0, 50, 50)); },
         [&](const QMDocumentChanges &r) {
             return r.canvasesWithChangedSize.contains(canvas) && r.canvasesWithChangedEntireContent.contains(canvas);
         }},
        {"canvas content", [&] { canvas->setOrigin({3, 3}); },
         [&](const QMDocumentChanges &r) {
             return r.canvasesWithChangedContent.contains(canvas) && r.canvasesWithInvalidatedSymbolCache.contains(canvas);
         }},
        {"setting", [&] { document->setMemoryManagement(0); },
         [&](const QMDocumentChanges &r) { return r.codeGenerationAttributeDidChange; }},
        {"outlines", [&] { document->setDrawOutlinesOnly(true); },
         [&](const QMDocumentChanges &r) { return r.canvasesWithChangedEntireContent.size() == document->allCanvases().size(); }},
        {"inspector boxes", [&] { document->setVisibleInspectorBoxes(QMDocument::StringSet{"fill"}); },
         [&](const QMDocumentChanges &r) { return r.canvasesWithChangedInterfaces.contains(document->singleSelectedCanvas()); }},
        {"inspector refresh", [&] { document->beginInspectorRefresh(); document->endInspectorRefresh(); },
         [&](const QMDocumentChanges &r) { return r.inspectorDidChange; }},
        {"selection", [&] {
             auto g = stubGraphic();
             document->beginChanges();
             // The first pair reports an empty selection and the second one graphic, so a record
             // that kept the first would have size 0 instead of 1.
             document->canvasWillChangeSelectionTo(canvas.get(), {});
             document->canvasDidChangeSelectionTo(canvas.get(), {});
             document->canvasWillChangeSelectionTo(canvas.get(), {g});
             document->canvasDidChangeSelectionTo(canvas.get(), {g});
             document->endChanges();
         },
         [&](const QMDocumentChanges &r) {
             auto selection = r.changedSelectionInCanvases.get(canvas->key());
             return selection && selection->size() == 1; // the later selection wins
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ChangeRecorder recorder(document.get());
        c.change();
        // Stops the test when the count is wrong, since the next check reads the last record.
        ASSERT_EQ(recorder.records.size(), 1u);
        EXPECT_TRUE(c.recorded(recorder.last()));
        // Nested inside a larger batch the change joins it.
        ChangeRecorder nested(document.get());
        document->beginChanges();
        c.change();
        EXPECT_TRUE(nested.records.empty());
        document->endChanges();
        // An outer batch posts one record whatever it holds, so this pass shows that the change
        // posts nothing by itself, not which field it fills.
        EXPECT_EQ(nested.records.size(), 1u);
    }
}

TEST_F(ChangeBatchingTest, RemovedDesksAreNotAnnouncedButCanvasesStay)
{
    auto document = QMDocument::makeDocument();
    auto desk = document->addNewDesk();
    auto canvas = desk->canvases().front();
    ChangeRecorder recorder(document.get());
    document->beginChanges();
    // Both edits come before the removal, so the batch already knows the desk and its canvas when
    // the desk goes. The local pointers keep both alive for the checks.
    desk->setName("Going");
    canvas->setOrigin({5, 5});
    document->removeDesk(desk);
    document->endChanges();
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_FALSE(recorder.last().desksWithChangedName.contains(desk));
    EXPECT_TRUE(recorder.last().desksStructureDidChange);
    EXPECT_TRUE(recorder.last().canvasesWithChangedContent.contains(canvas));
}

TEST_F(ChangeBatchingTest, UnmatchedEndLogsAndPostsNothing)
{
    auto document = QMDocument::makeDocument();
    ChangeRecorder recorder(document.get());
    // The logger is shared by the whole process, so older messages are dropped before the text is
    // searched.
    qm::Logger::clear();
    document->endChanges();
    EXPECT_TRUE(recorder.records.empty());
    // The surplus end leaves the depth at 0 instead of counting below it.
    EXPECT_EQ(document->changeDepth(), 0u);
    EXPECT_TRUE(qm::Logger::messages().contains("ASSERT FAILED: [QMDocument endChanges] called too many times."));
}

TEST_F(ChangeBatchingTest, OutermostEndPropagatesBeforeAnnouncing)
{
    auto document = QMDocument::makeDocument();
    auto desk = document->desks().front();
    std::vector<QString> log;
    auto make = [&](const char *name) {
        auto canvas = QMCanvas::canvasWithDesk<RecordingCanvas>(desk.get());
        // Set before the canvas is named and added, because any notice from then on writes through
        // this pointer.
        canvas->log = &log;
        canvas->setName(name);
        desk->addCanvas(canvas);
        return canvas;
    };
    auto a = make("A"), b = make("B"), c = make("C"), d = make("D");
    a->providers = {b, c}; // A shows B, B shows C
    b->providers = {c};
    // Provider changes reach the canvases holding symbols; D holds none.
    for (const auto &canvas : {a, b, c})
        canvas->rootGroup()->addGraphic(QMSymbol::symbolWithCanvas(canvas.get()));
    ChangeRecorder recorder(document.get());
    // Writes to the same log as the canvases, which makes the position of the notification among
    // their calls visible.
    recorder.onChange = [&](QMDocumentChanges &) { log.push_back("notification"); };
    auto variable = document->library()->addVariableWithName("Speed", 0);
    // Drops what the setup edits logged, so the comparison covers only the batch below.
    log.clear();
    document->beginChanges();
    variable->setDoubleValue(2);
    c->setOrigin({1, 1});
    document->endChanges();
    // The variable reaches all four canvases in document order, one item each. Moving C then runs
    // from provider to user: C, then B, which shows C, then A, which shows both. Only C, whose own
    // content changed, gets the anchors and finished calls. The notification comes last, so
    // observers meet a document that is already up to date.
    const std::vector<QString> expected = {"values A 1", "values B 1", "values C 1", "values D 1", "symbols C",
                                           "symbols B",  "symbols A",  "anchors C",  "finished C", "notification"};
    EXPECT_EQ(log, expected);
    a->providers = {};
    b->providers = {};
}

TEST_F(ChangeBatchingTest, CircularSymbolProvidersFallBackToDocumentOrder)
{
    auto document = QMDocument::makeDocument();
    auto desk = document->desks().front();
    auto a = QMCanvas::canvasWithDesk<RecordingCanvas>(desk.get());
    auto b = QMCanvas::canvasWithDesk<RecordingCanvas>(desk.get());
    desk->addCanvas(a);
    desk->addCanvas(b);
    // A and B show each other, so no order puts providers first; A also lists itself.
    a->providers = {b, a};
    b->providers = {a};
    qm::Logger::clear();
    auto order = document->canvasesInDependencyOrder();
    // On a cycle the result is still complete: every canvas, in document order.
    EXPECT_EQ(order, document->allCanvases());
    EXPECT_TRUE(qm::Logger::messages().contains("circular dependency"));
    b->providers = {};
    qm::Logger::clear();
    order = document->canvasesInDependencyOrder(); // a canvas showing itself is no cycle
    EXPECT_FALSE(qm::Logger::messages().contains("circular dependency"));
    // A was added first but shows B, so B moving ahead proves that the sort took effect.
    EXPECT_LT(std::find(order.begin(), order.end(), b), std::find(order.begin(), order.end(), a));
    a->providers = {}; // the test's own references would keep the canvases alive
}

TEST_F(ChangeBatchingTest, ChangesOfObserversDuringTheNotificationAreRefusedAndAnnouncedInABatchOfTheirOwn)
{
    auto document = QMDocument::makeDocument();
    auto desk = document->desks().front();
    std::vector<QString> later;
    ChangeRecorder recorder(document.get());
    bool renamed = false;
    recorder.onChange = [&](QMDocumentChanges &) {
        // The rename leads to a second notification that calls this observer again; without the
        // flag it would rename on each one.
        if (!renamed) {
            renamed = true;
            desk->setName("From Observer");
        }
    };
    // A later observer sees the first record unchanged.
    qm::NotificationCenter::ScopedObserver second(
        qm::NotificationCenter::defaultCenter(), QMDocumentDidChangeNotification, document.get(),
        [&](const qm::Notification &n) {
            auto record = n.userInfo.at("changes").toObject<QMDocumentChanges>();
            later.push_back(record->desksWithChangedName.empty() ? "no desk" : "desk");
        });
    qm::Logger::ScopedAssertionCapture capture;
    document->setMemoryManagement(0);
    // The rename made while the first record is being announced raises one assertion, which the
    // capture collects. The edit itself is kept and arrives in a second record.
    ASSERT_EQ(capture.failures().size(), 1u);
    ASSERT_EQ(recorder.records.size(), 2u);
    EXPECT_TRUE(recorder.records[0]->codeGenerationAttributeDidChange);
    EXPECT_TRUE(recorder.records[0]->desksWithChangedName.empty());
    EXPECT_TRUE(recorder.records[1]->desksWithChangedName.contains(desk));
    EXPECT_FALSE(recorder.records[1]->codeGenerationAttributeDidChange);
    // This observer gets the records in order. Had the second been posted from inside the first
    // notification, it would have seen "desk" before "no desk".
    EXPECT_EQ(later, (std::vector<QString>{"no desk", "desk"}));
    EXPECT_FALSE(document->isBeingChanged());
}

TEST_F(ChangeBatchingTest, UndoAndRedoAreOneNotificationEachAndKeepTheActionName)
{
    auto document = QMDocument::makeDocument();
    auto canvas = document->allCanvases().front();
    resetUndo(*document);
    QMUndoManager &undo = *document->undoManager();
    // The explicit group makes the rename one undo step, closed before undo is called.
    undo.beginUndoGrouping();
    canvas->setName("Board");
    undo.endUndoGrouping();
    ASSERT_EQ(undo.undoActionName(), "Change Canvas Name");
    // Attached after the rename, so the count covers undo and redo alone: 1 after the undo, 2
    // after the redo.
    ChangeRecorder recorder(document.get());
    undo.undo();
    EXPECT_EQ(canvas->name(), "Canvas 1");
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_TRUE(recorder.last().canvasesWithChangedName.contains(canvas));
    // The name moves to the redo side with the undone step, and back again after the redo.
    EXPECT_EQ(undo.redoActionName(), "Change Canvas Name");
    undo.redo();
    EXPECT_EQ(canvas->name(), "Board");
    EXPECT_EQ(recorder.records.size(), 2u);
    EXPECT_EQ(undo.undoActionName(), "Change Canvas Name");
}

} // namespace
