/*
 * Checks how edits to a canvas and its graphics are gathered into change records, undone and
 * announced to observers. Edits between beginChanges and endChanges reach the recorder as one
 * record, while a lone setter makes a record of its own. Closing a batch also puts dirty anchors
 * in place and delivers the key notices held back for selected graphics. Undo grouping is separate
 * from batching, so tests that undo an edit open a group around it, and many clear the undo
 * history or start the recorder only after their setup, to see just the edit under test.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QStringList>

#include "CanvasTestSupport.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMSymbol.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"
#include "platform/KVObserver.h"

namespace {

class CanvasChangesTest : public CanvasTest {};

// Keeps key paths in order of arrival, repeats included, so a test can count deliveries as well as
// see which keys came. Observers are registered by plain pointer, so each test removes its
// recorder before the recorder goes out of scope.
class KeyRecorder : public qm::KVObserver {
public:
    void observeValueForKeyPath(const QString &keyPath, qm::KVObject *, const qm::KVChange &, void *) override
    {
        keys.append(keyPath);
    }
    QStringList keys;
};

TEST_F(CanvasChangesTest, GraphicChangesInOneBatchPostOneRecordWithTheGraphicUnderItsCanvas)
{
    auto rect = addRectangle(0, 0, 10, 10);
    // Set by hand so that the check at the end can tell that the batch dropped the thumbnail.
    canvas->setHasCachedThumbnail(true);
    ChangeRecorder recorder(document.get());
    document->beginChanges();
    rect->setX(5);
    rect->setWidth(30);
    rect->setWidth(40);
    document->endChanges();
    ASSERT_EQ(recorder.records.size(), 1u);
    const QMDocumentChanges &changes = recorder.last();
    EXPECT_TRUE(changes.canvasesWithChangedContent.contains(canvas));
    EXPECT_TRUE(changes.canvasesWithInvalidatedSymbolCache.contains(canvas));
    ASSERT_TRUE(changes.graphicsWithChangedAppearanceInCanvases.contains(canvas->key()));
    EXPECT_TRUE(changes.graphicsWithChangedAppearanceInCanvases.value(canvas->key()).contains(rect));
    // Moving and resizing alter appearance only; structure is for graphics being added or taken
    // out.
    EXPECT_TRUE(changes.canvasesWithChangedStructure.empty());
    EXPECT_FALSE(canvas->hasCachedThumbnail());
}

// Each record lists a changed graphic once, in the order of first report, under the canvas
// it was in at each report; the next record starts afresh.
TEST_F(CanvasChangesTest, EachRecordListsAChangedGraphicOnceUnderEachCanvasItChangedIn)
{
    auto a = addRectangle(0, 0, 10, 10);
    auto b = addRectangle(20, 0, 10, 10);
    auto other = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(other);
    // The rectangles as listed, without the root groups that change with them.
    const auto listed = [&](const QMDocumentChanges &changes, const QMCanvas &in) {
        std::vector<std::shared_ptr<QMGraphic>> result;
        // A canvas without an entry gives a null pointer, and the result is then an empty list.
        // Otherwise the order of the record is kept, which the comparisons rely on.
        if (const auto *graphics = changes.graphicsWithChangedAppearanceInCanvases.get(in.key()))
            for (const auto &graphic : *graphics)
                if (graphic == a || graphic == b)
                    result.push_back(graphic);
        return result;
    };
    ChangeRecorder recorder(document.get());
    document->beginChanges();
    // The reports come in the order a, b, a, b, a. The record must hold a, b: a later report
    // neither adds a second entry nor moves the first one.
    a->setX(1);
    b->setX(21);
    a->setWidth(12);
    b->setWidth(12);
    a->setX(2);
    document->endChanges();
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_EQ(listed(recorder.last(), *canvas), (std::vector<std::shared_ptr<QMGraphic>>{a, b}));

    // No batch is open here, so this setter alone produces the second record, and b must not
    // linger in it from the first.
    a->setX(3);
    ASSERT_EQ(recorder.records.size(), 2u);
    EXPECT_EQ(listed(recorder.last(), *canvas), (std::vector<std::shared_ptr<QMGraphic>>{a}));

    document->beginChanges();
    a->setX(4);
    // The move happens between two changes of the same rectangle. The first is filed under the old
    // canvas and the second under the new one, so a single record names the rectangle twice, once
    // for each canvas.
    desk->moveGraphics({a}, canvas.get(), other.get());
    ASSERT_EQ(a->canvas(), other.get());
    a->setX(5);
    document->endChanges();
    ASSERT_EQ(recorder.records.size(), 3u);
    EXPECT_EQ(listed(recorder.last(), *canvas), (std::vector<std::shared_ptr<QMGraphic>>{a}));
    EXPECT_EQ(listed(recorder.last(), *other), (std::vector<std::shared_ptr<QMGraphic>>{a}));
}

// The end of a batch puts dirty anchors at their default place. A group whose anchor moves
// measures its members again; one whose anchors were all in place keeps its measure.
TEST_F(CanvasChangesTest, TheEndOfABatchPlacesDirtyAnchorsAndGroupsMeasureTheirMembers)
{
    // Reads the group's own position and size, to be compared with what bounds() gives.
    auto measure = [](const QMGroup &g) { return qm::Rect(g.x(), g.y(), g.width(), g.height()); };
    document->beginChanges();
    auto group = QMGroup::groupWithCanvas(canvas.get());
    canvas->rootGroup()->addGraphic(group);
    auto rect = addRectangle(0, 0, 10, 10, group.get());
    rect->setAnchorX(30);
    rect->setAnchorY(40);
    // Taken while the batch is open and the anchor is still off its default. Closing the batch may
    // change the numbers of the group, here from 30, 40 to 0, 0, but must not shift the rectangle
    // on the canvas.
    const qm::Rect placed = rect->rectInCanvasSpace();
    EXPECT_EQ(measure(*group), qm::Rect(30, 40, 10, 10));
    document->endChanges();
    EXPECT_EQ(measure(*group), qm::Rect(0, 0, 10, 10));
    EXPECT_EQ(measure(*group), group->bounds());
    EXPECT_TRUE(rect->rectInCanvasSpace().isClose(placed));

    document->beginChanges();
    // The anchor is already in place and is only flagged. Setting the fill to its present value
    // brings the rectangle into the batch without moving anything, so the flag must be cleared and
    // the group's measure must stay as it was.
    rect->setHasDirtyAnchor(true);
    rect->setFill(rect->fill());
    document->endChanges();
    EXPECT_FALSE(rect->hasDirtyAnchor());
    EXPECT_FALSE(group->hasDirtyAnchor());
    EXPECT_EQ(measure(*group), qm::Rect(0, 0, 10, 10));
    EXPECT_TRUE(rect->rectInCanvasSpace().isClose(placed));
}

// What the anchor walk decides of every graphic of the canvas.
std::string anchorState(QMCanvas &canvas)
{
    QStringList state;
    const auto note = [&state](QMGraphic &graphic) {
        auto *r = graphic.asRectangularGraphic();
        // Graphics that are not rectangular have none of the values noted below and are left out.
        if (!r)
            return;
        // Each arg call fills the lowest marker still open, so the calls must stay in the order of
        // the markers. A line holds the key, anchor, frame, six flexibility digits and, last, the
        // dirty flag.
        state << QStringLiteral("%1 %2,%3 %4,%5,%6,%7 %8%9%10%11%12%13 %14")
                     .arg(graphic.key())
                     .arg(r->anchorX())
                     .arg(r->anchorY())
                     .arg(r->x())
                     .arg(r->y())
                     .arg(r->width())
                     .arg(r->height())
                     .arg(int(r->flexibleMinX()))
                     .arg(int(r->flexibleMaxX()))
                     .arg(int(r->flexibleMinY()))
                     .arg(int(r->flexibleMaxY()))
                     .arg(int(r->flexibleWidth()))
                     .arg(int(r->flexibleHeight()))
                     .arg(int(r->hasDirtyAnchor()));
    };
    note(*canvas.rootGroup());
    canvas.forEachGraphic(note);
    return state.join(QLatin1Char('\n')).toStdString();
}

// Worked out afresh, from no kept answer: a group is as compatible as its least compatible
// member and itself.
int freshFrameCompatibility(QMGraphic &graphic)
{
    QMGroup *group = graphic.asGroup();
    // A graphic that is not a group ends the recursion with its own calculated value.
    if (!group)
        return graphic.calculatedFrameCompatibility();
    // The start value of 2 caps the result, and a group without members comes down to its own
    // value. With members at 2 and 1 and the group itself at 2, the answer is 1.
    int least = 2;
    for (const auto *members : {&group->shapesAndGroups(), &group->frames()})
        for (const auto &member : *members)
            least = std::min(least, freshFrameCompatibility(*member));
    // The qualified name calls the container's version directly, bypassing any override in the
    // group, since the members were already taken into account above.
    return std::min(least, group->QMGraphicContainer::calculatedFrameCompatibility());
}

// Each graphic's kept frame compatibility, and what it is.
std::string frameCompatibilities(QMCanvas &canvas)
{
    // Both lists are filled in the same visit, so entries at the same position belong to the same
    // graphic and the joined texts can be compared whole.
    QStringList kept, fresh;
    const auto note = [&](QMGraphic &graphic) {
        kept << QStringLiteral("%1 %2").arg(graphic.key()).arg(graphic.frameCompatibility());
        fresh << QStringLiteral("%1 %2").arg(graphic.key()).arg(freshFrameCompatibility(graphic));
    };
    note(*canvas.rootGroup());
    canvas.forEachGraphic(note);
    return (kept.join(QLatin1Char(' ')) + QStringLiteral(" | ") + fresh.join(QLatin1Char(' '))).toStdString();
}

// The end of a batch walks the graphics that changed since the last walk and the groups around
// them: a walk of every graphic afterwards finds each one as the batch left it.
TEST_F(CanvasChangesTest, TheAnchorWalkOfABatchLeavesNothingForAWalkOfEveryGraphic)
{
    // The tree starts with inner inside outer, two rectangles in inner and a bezier in outer,
    // while flat and second sit directly under the root group. Changes can thus happen at
    // different depths.
    auto outer = addGroup();
    auto inner = addGroup(outer.get());
    auto nested = addRectangle(10, 10, 20, 20, inner.get());
    auto beside = addRectangle(40, 40, 10, 10, inner.get());
    auto flat = addRectangle(60, 0, 5, 5);
    qm::BezierPath zigzag;
    zigzag.moveTo(qm::Point(0, 0));
    zigzag.lineTo(qm::Point(20, 30));
    zigzag.lineTo(qm::Point(40, 0));
    auto bezier = QMBezier::bezierWithBezierPath(zigzag, canvas.get());
    outer->addGraphic(bezier);
    auto second = addRectangle(80, 5, 5, 5);
    auto width = QMVariable::variableWithName(QStringLiteral("w"), QMVariableKindNumber, document->library());
    document->library()->setVariables({width});
    // Clears the steps made by the setup, so that the undo rows of the table reach only edits from
    // the table.
    resetUndo(*document);
    // The rows run in order on the same canvas, each starting from what the previous one left, so
    // moving or removing a row changes what later ones test. A null edit stands for an undo or a
    // redo of the row before it.
    const std::vector<std::pair<const char *, std::function<void()>>> edits = {
        {"a nested anchor made dirty", [&] { nested->setHasDirtyAnchor(true); nested->setX(15); }},
        {"a nested anchor made dirty by a change that moves nothing",
         [&] {
             beside->setHasDirtyAnchor(true);
             beside->setFill(beside->fill());
         }},
        {"nested flexibility cleared",
         [&] {
             beside->setFlexibleWidth(false);
             beside->setFlexibleMinX(false);
             beside->setFlexibleMaxX(false);
         }},
        {"a bezier's path moved",
         [&] {
             // The path is moved as a copy, so the bezier still holds its old path until setPath
             // receives the new one.
             auto moved = bezier->path()->copy();
             moved->moveByOffset({7, 9});
             bezier->setPath(moved);
         }},
        {"a graphic moved into a group",
         [&] {
             canvas->rootGroup()->removeGraphics({flat.get()});
             flat->setFlexibleMinY(false);
             flat->setFlexibleMaxY(false);
             inner->addGraphic(flat);
         }},
        {"the last change undone", nullptr},
        {"two graphics of the canvas changed in one batch",
         [&] {
             flat->setHasDirtyAnchor(true);
             flat->setX(62);
             second->setHasDirtyAnchor(true);
             second->setY(3);
         }},
        {"a graphic changed, then moved into a group in the same batch",
         [&] {
             // The change is reported while the rectangle is still under the root group, but by
             // the end of the batch it sits in outer. The walk has to deal with the groups around
             // it at its new place.
             second->setHasDirtyAnchor(true);
             second->setX(85);
             canvas->rootGroup()->removeGraphics({second.get()});
             outer->addGraphic(second);
         }},
        {"the move undone", nullptr},
        {"a nested position bound to a variable", [&] { nested->useLibraryItem(width, QStringLiteral("displayX")); }},
        {"the binding undone", nullptr},
        {"the binding redone", nullptr},
        {"flexibility cleared after the undo",
         [&] {
             nested->setFlexibleMinX(false);
             nested->setFlexibleMaxX(false);
         }},
    };
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        // An empty edit undoes the last one, or redoes what the one before it undid.
        if (!edit && document->undoManager()->canRedo() && std::string(name).find("redone") != std::string::npos) {
            // After any undo a redo is possible too, so the word "redone" in the row's name
            // decides. Without that word the row would undo one more step instead.
            document->undoManager()->redo();
        } else if (!edit) {
            document->undoManager()->undo();
        } else {
            // The undo group encloses the batch, so whatever endChanges registers while placing
            // anchors belongs to the same step as the edit.
            document->undoManager()->beginUndoGrouping();
            document->beginChanges();
            edit();
            document->endChanges();
            document->undoManager()->endUndoGrouping();
        }
        const std::string walked = anchorState(*canvas);
        // The extra walk must leave no undo step. If it registered one, the next null row would
        // undo the walk instead of the edit, and a pending redo would be lost.
        document->undoManager()->disableUndoRegistration();
        document->beginChanges();
        canvas->rootGroup()->updateDirtyAnchors();
        document->endChanges();
        document->undoManager()->enableUndoRegistration();
        EXPECT_EQ(walked, anchorState(*canvas));
        const std::string compatibilities = frameCompatibilities(*canvas);
        const auto split = compatibilities.find(" | ");
        // The separator is three characters long. In "7 2 | 7 2" it is found at 3, so the kept
        // half is the first three characters and the fresh half starts at 6.
        EXPECT_EQ(compatibilities.substr(0, split), compatibilities.substr(split + 3));
    }
}

TEST_F(CanvasChangesTest, AddingAGraphicIsAStructureChangeAndUndoTakesItOut)
{
    auto rect = QMRectangle::rectangleWithCanvas(canvas.get());
    // The rectangle exists before this point, so undo takes it out of the canvas but the test
    // still holds the same object, which redo must put back.
    resetUndo(*document);
    ChangeRecorder recorder(document.get());
    document->undoManager()->beginUndoGrouping();
    document->beginChanges();
    canvas->rootGroup()->addGraphic(rect);
    canvas->selectGraphic(rect);
    document->endChanges();
    document->undoManager()->endUndoGrouping();
    ASSERT_EQ(recorder.records.size(), 1u);
    const QMDocumentChanges &changes = recorder.last();
    EXPECT_TRUE(changes.canvasesWithChangedStructure.contains(canvas));
    ASSERT_TRUE(changes.changedSelectionInCanvases.contains(canvas->key()));
    EXPECT_TRUE(changes.changedSelectionInCanvases.value(canvas->key()).contains(rect));

    recorder.records.clear();
    document->undoManager()->undo();
    ASSERT_EQ(recorder.records.size(), 1u); // the undo is one batch
    EXPECT_TRUE(canvas->allGraphics().empty());
    // The selection made in the same group has to go along with the graphic it refers to.
    EXPECT_TRUE(canvas->selection().empty());
    EXPECT_TRUE(recorder.last().canvasesWithChangedStructure.contains(canvas));
    document->undoManager()->redo();
    EXPECT_EQ(canvas->allGraphics(), (QMCanvas::Graphics{rect}));
}

// A canvas added alone (as an import adds its pages) goes again on undo and returns on redo, and
// symbols elsewhere learn of it as a provider.
TEST_F(CanvasChangesTest, AnAddedCanvasUndoesAndRedoesAndProvidesSymbols)
{
    auto provider = QMCanvas::canvasWithDesk(desk.get());
    auto symbol = QMSymbol::symbolWithCanvas(canvas.get());
    canvas->rootGroup()->addGraphic(symbol);
    // The symbol stores an identifier while the canvas it names is not yet on the desk. Looking up
    // the provider therefore gives a canvas only while that canvas is on the desk: after the add,
    // not after the undo, and again after the redo.
    symbol->setSymbolProviderID(provider->symbolProviderID());
    resetUndo(*document);
    const QMDesk::CanvasList before = desk->canvases();

    document->undoManager()->beginUndoGrouping();
    desk->addCanvas(provider);
    document->undoManager()->endUndoGrouping();
    QMDesk::CanvasList after = before;
    after.push_back(provider);
    EXPECT_EQ(desk->canvases(), after);
    EXPECT_EQ(symbol->symbolProvider(), provider.get());
    document->undoManager()->undo();
    EXPECT_EQ(desk->canvases(), before);
    EXPECT_EQ(symbol->symbolProvider(), nullptr);
    document->undoManager()->redo();
    EXPECT_EQ(desk->canvases(), after);
    EXPECT_EQ(symbol->symbolProvider(), provider.get());
}

TEST_F(CanvasChangesTest, UndoRestoresAGraphicPropertyWithItsActionName)
{
    auto rect = addRectangle(0, 0, 10, 10);
    // The group makes the width change a step of its own, so undo brings back 10 and leaves the
    // rectangle on the canvas.
    document->undoManager()->beginUndoGrouping();
    rect->setWidth(25);
    document->undoManager()->endUndoGrouping();
    const QString name = document->undoManager()->undoActionName();
    EXPECT_FALSE(name.isEmpty());
    // Started after the edit, so the one expected record comes from the undo.
    ChangeRecorder recorder(document.get());
    document->undoManager()->undo();
    EXPECT_EQ(rect->width(), 10);
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_TRUE(recorder.last().graphicsWithChangedAppearanceInCanvases.value(canvas->key()).contains(rect));
    EXPECT_EQ(document->undoManager()->redoActionName(), name);
}

TEST_F(CanvasChangesTest, KeyNoticesReachObserversOnlyForSelectedGraphicsAndOncePerBatch)
{
    auto selected = addRectangle(0, 0, 10, 10);
    auto other = addRectangle(20, 0, 10, 10);
    canvas->setSelection(setOf({selected}));
    KeyRecorder selectedKeys, otherKeys;
    selected->addObserver(&selectedKeys, QStringLiteral("width"));
    other->addObserver(&otherKeys, QStringLiteral("width"));
    ChangeRecorder recorder(document.get());
    QStringList seenWhileBatchOpen;
    document->beginChanges();
    selected->setWidth(11);
    selected->setWidth(12);
    other->setWidth(13);
    // A copy taken before the batch closes; checking it later shows whether a notice went out too
    // early.
    seenWhileBatchOpen = selectedKeys.keys;
    // The count is of graphics, not of changes: two widths set on the selected rectangle count
    // once, and the unselected one does not count.
    EXPECT_EQ(canvas->numberOfGraphicsWithPendingKeyChanges(), 1u);
    document->endChanges();
    EXPECT_TRUE(seenWhileBatchOpen.empty()); // delivered when the document has finished
    EXPECT_EQ(selectedKeys.keys, QStringList{QStringLiteral("width")});
    EXPECT_TRUE(otherKeys.keys.isEmpty());
    EXPECT_EQ(canvas->numberOfGraphicsWithPendingKeyChanges(), 0u);
    selected->removeObserver(&selectedKeys, QStringLiteral("width"));
    other->removeObserver(&otherKeys, QStringLiteral("width"));
}

// A rename changes no content, yet the renamed selected graphic's deferred notice is delivered,
// alone or within a wider batch.
TEST_F(CanvasChangesTest, ARenamedSelectedGraphicsNameNoticeIsDelivered)
{
    auto selected = addRectangle(0, 0, 10, 10);
    canvas->setSelection(setOf({selected}));
    KeyRecorder keys;
    selected->addObserver(&keys, QStringLiteral("name"));
    selected->setName(QStringLiteral("Badge"));
    EXPECT_EQ(keys.keys, QStringList{QStringLiteral("name")});
    document->beginChanges();
    selected->setName(QStringLiteral("Seal"));
    document->endChanges();
    // The list runs on from the first rename, so two entries mean one notice for each rename.
    EXPECT_EQ(keys.keys, (QStringList{QStringLiteral("name"), QStringLiteral("name")}));
    EXPECT_EQ(canvas->numberOfGraphicsWithPendingKeyChanges(), 0u);
    selected->removeObserver(&keys, QStringLiteral("name"));
}

TEST_F(CanvasChangesTest, SizeChangesWidenToEntireContentInTheDocumentedOrder)
{
    ChangeRecorder recorder(document.get());
    // A new size touches everything drawn and the interfaces as well, so one call must put the
    // canvas in all three sets.
    canvas->setSize(qm::Size(100, 100));
    const QMDocumentChanges &changes = recorder.last();
    EXPECT_TRUE(changes.canvasesWithChangedSize.contains(canvas));
    EXPECT_TRUE(changes.canvasesWithChangedEntireContent.contains(canvas));
    EXPECT_TRUE(changes.canvasesWithChangedInterfaces.contains(canvas));
}

TEST_F(CanvasChangesTest, RenamingAFrameDropsTheSymbolCacheAndRenamesItsParameterInSymbols)
{
    auto frame = addFrame(0, 0, 50, 50);
    frame->setName(QStringLiteral("Box"));
    ASSERT_EQ(canvas->symbolParameters().size(), 1u);
    auto other = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(other);
    auto symbol = QMSymbol::symbolWithCanvas(other.get());
    other->rootGroup()->addGraphic(symbol);
    symbol->setSymbolProviderID(canvas->symbolProviderID());
    // The parameter key carries the frame's name in lower case. The value 80 differs from the
    // frame's width of 50, so reading 80 under the new key proves that the stored value was
    // carried over and did not come from the frame.
    symbol->setValueForKey(qm::Value(80.0), QStringLiteral("VIRTUAL__box__width"));

    ChangeRecorder recorder(document.get());
    frame->setName(QStringLiteral("Panel"));
    EXPECT_TRUE(recorder.last().canvasesWithInvalidatedSymbolCache.contains(canvas));
    EXPECT_TRUE(recorder.last().graphicsWithChangedNameInCanvases.value(canvas->key()).contains(frame));
    EXPECT_EQ(canvas->symbolParameters().front()->identifier(), "panel");
    EXPECT_EQ(symbol->valueForKey(QStringLiteral("VIRTUAL__panel__width")).toDouble(), 80.0);

    // A shape's rename only records the rename.
    auto rect = addRectangle(0, 0, 5, 5);
    // The result is not needed; the parameters are asked for so that they have been worked out
    // with the rectangle present before it is renamed.
    canvas->symbolParameters();
    recorder.records.clear();
    rect->setName(QStringLiteral("Dot"));
    EXPECT_TRUE(recorder.last().graphicsWithChangedNameInCanvases.value(canvas->key()).contains(rect));
    EXPECT_FALSE(recorder.last().canvasesWithInvalidatedSymbolCache.contains(canvas));
}

TEST_F(CanvasChangesTest, ADecodedCanvasWithoutDeskReportsNothing)
{
    // A canvas made this way has no desk and so no document. Setters on it and its graphics must
    // still work, with nothing to report to.
    auto loose = QMCanvas::makeForDecoding();
    auto rect = QMRectangle::rectangleWithCanvas(loose.get());
    EXPECT_EQ(loose->document(), nullptr);
    ChangeRecorder recorder(document.get());
    rect->setWidth(3);
    loose->setName(QStringLiteral("Loose"));
    EXPECT_TRUE(recorder.records.empty());
    // The edits must not leave the canvas marked as being in the middle of a change, since no
    // document will close one for it.
    EXPECT_FALSE(loose->isBeingChanged());
}

} // namespace
