/*
 * Drives a canvas view with key events, direct calls and menu items, then checks the tool it ends
 * in, what changed on the canvas or desk, and the undo steps left behind. The fixture selects the
 * canvas before each test and records the tool numbers the view posts, so state and notification
 * can be compared. Tools are plain numbers: 0 selects, 5 is the pen and 6 edits. Test graphics and
 * selections are set up first and the undo history is reset, so that an action name read
 * afterwards comes from the step under test.
 */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "CanvasViewTestSupport.h"
#include "document/QMCommandTable.h"
#include "graphics/QMOval.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMStar.h"
#include "graphics/handles/QMStaticMagnetLine.h"
#include "platform/NotificationCenter.h"

namespace {

class CanvasViewToolsTest : public CanvasViewTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the observer's callback reads the view and the lines
        // below need the document, desk and canvas.
        CanvasViewTest::SetUp();
        toolObserver = qm::NotificationCenter::ScopedObserver(
            qm::NotificationCenter::defaultCenter(), QString::fromLatin1(QMCanvasViewToolDidChangeNotification), nullptr,
            [this](const qm::Notification &n) {
                // Checked inside the callback, so a post from another sender fails the test in
                // which it arrives.
                EXPECT_EQ(n.sender, view->window());
                postedTools.push_back(n.userInfo.at(QStringLiteral("tool")).toInt());
            });
        // Selection changes are made between beginChanges and endChanges, here and in the tests
        // below.
        document->beginChanges();
        desk->setSingleSelectedCanvas(canvas);
        document->endChanges();
        resetUndo(*document);
    }
    // Replaces the whole selection rather than adding to it; an empty list clears it, which the
    // conversion menu test uses to show that no menu comes up.
    void select(std::initializer_list<QMGraphic::Ptr> graphics)
    {
        document->beginChanges();
        canvas->setSelection(setOf(graphics));
        document->endChanges();
        resetUndo(*document);
    }
    // Puts the bezier into the root group, whatever group is active, and leaves the selection
    // alone, so a test that wants to edit it has to select it too. The path is moved in and should
    // not be used by the caller afterwards.
    std::shared_ptr<QMBezier> addBezier(std::shared_ptr<QMPath> path)
    {
        auto bezier = QMBezier::bezierWithCanvas(canvas.get());
        bezier->setPath(std::move(path));
        canvas->rootGroup()->addGraphic(bezier);
        resetUndo(*document);
        return bezier;
    }
    // The view point over the canvas point.
    qm::Point viewPoint(qm::Point p) const { return view->geometry()->viewPointForModelPoint(p, *canvas); }
    // Goes one level deep: a submenu shows up by its own title alone. "Add New Canvas" is
    // therefore the single entry expected beside the canvases, although it holds a list of sizes.
    static std::vector<QString> titles(const qm::MenuItem &menu)
    {
        std::vector<QString> result;
        for (const auto &item : menu.submenu)
            result.push_back(item->isSeparator ? QStringLiteral("-") : item->title);
        return result;
    }

    // Tool numbers in the order they were posted. Nothing clears the list between steps, so a test
    // that wants exact contents clears it just before the call it checks.
    std::vector<int> postedTools;
    // Its callback writes to postedTools. Declared after that list, the observer is destroyed
    // before it, so no late notification can reach a dead vector.
    qm::NotificationCenter::ScopedObserver toolObserver;
};

TEST_F(CanvasViewToolsTest, TheEditToolTakesOneBezierOrTextGraphicAndIsRefusedOtherwise)
{
    const auto oval = add(QMOval::ovalWithCanvas(canvas.get()), {10, 10, 20, 20});
    const auto rectangle = addRectangle(40, 10, 20, 20);
    const auto polygon = add(QMPolygon::polygonWithCanvas(canvas.get()), {10, 40, 20, 20});
    const auto star = add(QMStar::starWithCanvas(canvas.get()), {40, 40, 20, 20});
    const auto group = addGroup();
    const auto bezier = addBezier(QMPath::pathFromBezierPath(qm::BezierPath::rect({70, 70, 20, 20})));
    struct Case {
        const char *name;
        std::vector<QMGraphic::Ptr> selection;
        // Decides all the checks of a row: an accepted selection takes the view from tool 3 to 6,
        // a refused one leaves it at 3 with nothing posted.
        bool accepted;
    };
    const Case cases[] = {
        {"oval", {oval}, true},
        {"rectangle", {rectangle}, true},
        {"bezier", {bezier}, true},
        {"polygon", {polygon}, false},
        {"star", {star}, false},
        {"group", {group}, false},
        {"two ovals", {oval, rectangle}, false},
        {"nothing", {}, false},
    };
    for (const Case &c : cases) {
        // Starting from tool 3 makes a refusal visible as an unchanged number, and also ends the
        // editing that an accepted row before this one began.
        view->setTool(3);
        document->beginChanges();
        canvas->setSelection(QMCanvas::GraphicSet(c.selection.begin(), c.selection.end()));
        document->endChanges();
        // Drops what setTool(3) has just posted, so that the list holds the result of edit()
        // alone: {6} or nothing.
        postedTools.clear();
        view->edit();
        EXPECT_EQ(view->tool(), c.accepted ? 6 : 3) << c.name;
        EXPECT_EQ(postedTools, c.accepted ? std::vector<int>{6} : std::vector<int>{}) << c.name;
        // Null for the rows with two graphics or none, and then both edited graphics are expected
        // to be null as well.
        const QMGraphic *sole = c.selection.size() == 1 ? c.selection.front().get() : nullptr;
        // An accepted bezier is edited by its points, while the accepted oval and rectangle are
        // edited as text, so one of the two getters answers and the other stays null.
        EXPECT_EQ(view->editedBezier().get(), c.accepted && sole == bezier.get() ? sole : nullptr) << c.name;
        EXPECT_EQ(view->editedText().get(), c.accepted && sole != bezier.get() ? sole : nullptr) << c.name;
        // The cast gives null for a null pointer, so rows without a single graphic skip this
        // check, as does a graphic of another type. Either flag counts, since the kind of editing
        // differs between the accepted shapes.
        if (auto *shape = dynamic_cast<const QMPathGraphic *>(sole)) {
            EXPECT_EQ(shape->isTextBeingEdited() || shape->isBeingEdited(), c.accepted) << c.name;
        }
    }
    // Leaving the edit tool ends the editing it started.
    select({oval});
    view->edit();
    view->setTool(0);
    EXPECT_EQ(view->editedText(), nullptr);
    EXPECT_FALSE(oval->isTextBeingEdited());
    // The list was last cleared in the loop's final row, so the 6 posted by edit() is still in
    // front of this 0.
    EXPECT_EQ(postedTools.back(), 0);
}

TEST_F(CanvasViewToolsTest, ReturnEntersTheSelectedGroupAndEscapeLeavesItUnlessEditing)
{
    const auto group = addGroup();
    const auto inner = addRectangle(10, 10, 20, 20, group.get());
    // Return works on the selection, so the group itself is selected here and not the rectangle in
    // it.
    select({group});
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(canvas->activeGroup(), group.get());
    EXPECT_TRUE(canvas->selection().empty());
    // The test never selects the group again, so the second Return below can enter it only if this
    // Escape leaves it selected.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(canvas->activeGroup(), canvas->rootGroup());
    EXPECT_EQ(view->tool(), 0);

    // While editing, Escape only returns to the select tool.
    QTest::keyClick(view.get(), Qt::Key_Return);
    // Entering the group emptied the selection, and edit() refuses a group, so the rectangle
    // inside is selected to be edited.
    select({inner});
    view->edit();
    ASSERT_EQ(view->tool(), 6);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(view->tool(), 0);
    // The same key left the group when the tool was 0; here the edit tool uses it up, and the
    // group stays active.
    EXPECT_EQ(canvas->activeGroup(), group.get());
}

// The step is 1 point, 10 with Shift and 0.5 with Alt, and Alt wins when both are held. A frame
// turns the half step into a whole one but keeps the step of 10. Up is towards larger y, so Shift
// and Down take a rectangle from y 20 to y 10.
TEST_F(CanvasViewToolsTest, ArrowKeysNudgeByModifierAndInWholePointsForGraphicsThatPreferThem)
{
    struct Case {
        bool whole; // a frame rather than a rectangle
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        // The offset from the starting origin (20, 20), not a position.
        qm::Point expected;
    };
    const Case cases[] = {
        {false, Qt::NoModifier, Qt::Key_Right, {1, 0}},
        {false, Qt::AltModifier, Qt::Key_Right, {0.5, 0}},
        {false, Qt::ShiftModifier, Qt::Key_Right, {10, 0}},
        {false, Qt::AltModifier | Qt::ShiftModifier, Qt::Key_Right, {0.5, 0}},
        {false, Qt::AltModifier, Qt::Key_Left, {-0.5, 0}},
        {false, Qt::NoModifier, Qt::Key_Up, {0, 1}},
        {false, Qt::ShiftModifier, Qt::Key_Down, {0, -10}},
        {true, Qt::AltModifier, Qt::Key_Right, {1, 0}},
        {true, Qt::AltModifier, Qt::Key_Down, {0, -1}},
        {true, Qt::ShiftModifier, Qt::Key_Left, {-10, 0}},
    };
    for (const Case &c : cases) {
        // Rows leave their graphics on the canvas, all starting at the same place. Selecting the
        // new one alone keeps the earlier ones out of the move. The explicit base pointer in the
        // first branch gives the conditional one type for frame and rectangle.
        const std::shared_ptr<QMRectangularGraphic> graphic =
            c.whole ? std::shared_ptr<QMRectangularGraphic>(addFrame(20, 20, 30, 30)) : addRectangle(20, 20, 30, 30);
        select({graphic});
        // The modifiers held on the server are set to match those of the event, so these rows
        // don't depend on which of the two the view reads; the late key below sets them apart.
        modifiers = c.modifiers;
        QTest::keyClick(view.get(), c.key, c.modifiers);
        const qm::Point moved = graphic->rectInCanvasSpace().origin;
        EXPECT_DOUBLE_EQ(moved.x, 20 + c.expected.x) << c.whole << " " << c.key << " " << int(c.modifiers);
        EXPECT_DOUBLE_EQ(moved.y, 20 + c.expected.y) << c.whole << " " << c.key << " " << int(c.modifiers);
        // The name is the same for all steps and directions, and select() reset the history, so it
        // belongs to this key.
        EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Move Selection"));
    }
    // A key handled late, when the server already holds Shift for the next one, moves by its
    // own keys.
    const auto late = addRectangle(20, 20, 30, 30);
    select({late});
    // Shift is held on the server but missing from the event. Reading the server would move the
    // rectangle to 30; reading the event gives 21.
    modifiers = Qt::ShiftModifier;
    QTest::keyClick(view.get(), Qt::Key_Right, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(late->rectInCanvasSpace().origin.x, 21);
}

// Held down, an arrow key repeats: the tiles keep pictures of the still graphics from the
// first repeat to the release, which leaves them showing what a whole render shows.
TEST_F(CanvasViewToolsTest, AHeldArrowKeyNudgesWithTileLayersUntilItsRelease)
{
    // One translucent rectangle is added before the moving one and another after it, both
    // overlapping it. Layers stacked in the wrong order or blended twice would then change pixels
    // in the comparison at the end.
    addRectangle(0, 0, 300, 300)->setFill(color(0.2, 0.4, 0.9, 0.6));
    const auto moved = addRectangle(40, 40, 60, 60);
    addRectangle(60, 20, 80, 80)->setFill(color(0.9, 0.3, 0.1, 0.5));
    select({moved});
    // Rendered once before any key, so the presses start from tiles that are already drawn.
    view->renderRegions();
    QMRegionManager *manager = view->regionManagerForCanvas(canvas.get());
    ASSERT_NE(manager, nullptr);
    // The events are built by hand because QTest's key functions offer no way to mark one as a
    // repeat. Rendering after each event lets the tiles follow every step rather than just the
    // last.
    const auto send = [this](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, Qt::Key_Right, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(view.get(), &event);
        view->renderRegions();
    };
    // A first press could still be a single tap, so it must not switch to layers.
    send(QEvent::KeyPress, false);
    EXPECT_FALSE(manager->isModifyingGraphics());
    for (int i = 0; i < 3; ++i) {
        // A repeat arrives as a release and a press, both marked as repeats. Taking this release
        // for the real one would end the layered drawing between two steps.
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
        EXPECT_TRUE(manager->isModifyingGraphics());
    }
    // Shows that layers were really drawn with; the flag alone would not prove it.
    EXPECT_GT(manager->layeredRenderCount(), 0u);
    send(QEvent::KeyRelease, false);
    EXPECT_FALSE(manager->isModifyingGraphics());
    // One press and three repeats make four steps of 1 point, from 40 to 44; the releases move
    // nothing.
    EXPECT_DOUBLE_EQ(moved->rectInCanvasSpace().origin.x, 44);
    // Without this the loop would pass on an empty list, having compared nothing.
    ASSERT_FALSE(view->canvasRegions().at(canvas->key()).empty());
    for (const auto &region : view->canvasRegions().at(canvas->key())) {
        const auto expected = canvasRenderer()->bitmapForRect(region->bitmapRect(), region->bitmapScale(), 3);
        ASSERT_TRUE(region->bitmap() && expected);
        // A difference of 1 is allowed, which leaves room for rounding where translucent layers
        // are blended separately.
        EXPECT_LE(maxPremultipliedDifference(qm::toQImage(region->bitmap()->makeImage()), qm::toQImage(expected->makeImage())), 1);
    }
}

TEST_F(CanvasViewToolsTest, AFramesDependantMovesWithItOnceWhetherOrNotCommandIsHeld)
{
    const auto frame = addFrame(0, 0, 60, 60);
    const auto inside = addRectangle(10, 10, 20, 20);
    // The rest of the test means something only while this holds: a rectangle independent of the
    // frame would move once in any case. Moved both by itself and along with its frame, it would
    // land at 12 instead of 11.
    ASSERT_TRUE(inside->transitivelyDependsOnFrame(frame.get()));
    select({frame, inside});
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(frame->rectInCanvasSpace().origin.x, 1);
    EXPECT_DOUBLE_EQ(inside->rectInCanvasSpace().origin.x, 11);
    // Command is Qt's ControlModifier here. This step goes on from 1 and 11, so one more point
    // gives 2 and 12.
    modifiers = Qt::ControlModifier;
    QTest::keyClick(view.get(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(frame->rectInCanvasSpace().origin.x, 2);
    EXPECT_DOUBLE_EQ(inside->rectInCanvasSpace().origin.x, 12);
}

TEST_F(CanvasViewToolsTest, TheSpaceBarIsHeldFromItsPressToItsLastRelease)
{
    // A press without a release, unlike keyClick, so the key stays down.
    QTest::keyPress(view.get(), Qt::Key_Space);
    EXPECT_TRUE(view->isSpacePressed());
    // Marked as a repeat, this release is part of holding the key down and must not count as
    // letting go.
    QKeyEvent repeatedRelease(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QCoreApplication::sendEvent(view.get(), &repeatedRelease);
    EXPECT_TRUE(view->isSpacePressed());
    QTest::keyRelease(view.get(), Qt::Key_Space);
    EXPECT_FALSE(view->isSpacePressed());
}

// The pen's first click makes a one-point bezier and starts editing it; whatever the user
// changes afterwards, leaving the edit tool takes that bezier away and nothing else.
TEST_F(CanvasViewToolsTest, LeavingAOnePointBezierRemovesItAndKeepsLaterUndoAndRedoSteps)
{
    // Done before the document is first turned into data, two lines below.
    QMDocument::registerArchiveClasses();
    const auto rectangle = addRectangle(10, 10, 20, 20);
    // Taken with the rectangle in place and before the bezier exists; undoing everything has to
    // lead back to exactly these bytes.
    const QByteArray before = document->dataOfType(QMDocument::packageType());
    auto *undo = document->undoManager();
    view->setTool(5);
    auto bezier = QMBezier::bezierWithCanvas(canvas.get());
    // Stands in for the pen's click: the one-point path, the insertion and the selection are made
    // as one change, then named and closed as one undo step.
    document->beginChanges();
    bezier->setPath(QMPath::pathStartingInPoint({20, 20}, {0, 0}));
    canvas->rootGroup()->addGraphic(bezier);
    canvas->setSelection(setOf({bezier}));
    document->endChanges();
    undo->setActionName(QStringLiteral("Create Bezier"));
    undo->closeEventGroup();
    view->setTool(6);
    ASSERT_EQ(view->editedBezier(), bezier);

    // An inspector change of the bezier, one of another graphic, and one taken back.
    bezier->setStrokeWidth(3);
    // Closing the group after each change makes it a step of its own. Left open, the changes would
    // run together, and the single undo below would take back more than the Y.
    undo->closeEventGroup();
    rectangle->setX(15);
    undo->setActionName(QStringLiteral("Change X"));
    undo->closeEventGroup();
    rectangle->setY(40);
    undo->closeEventGroup();
    // Takes back Y alone, from 40 to 10, which leaves a redo step waiting while the edit tool is
    // left.
    undo->undo();
    ASSERT_TRUE(undo->canRedo());

    view->setTool(0);
    EXPECT_EQ(bezier->group(), nullptr);
    EXPECT_FALSE(canvas->selection().contains(bezier));
    EXPECT_DOUBLE_EQ(rectangle->x(), 15);
    EXPECT_DOUBLE_EQ(rectangle->y(), 10);
    // Removing the bezier must not show up as a newer step: the X change is still the one to undo
    // next.
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Change X"));
    ASSERT_TRUE(undo->canRedo());
    // The waiting redo also survives the removal and still applies to the rectangle.
    undo->redo();
    EXPECT_DOUBLE_EQ(rectangle->y(), 40);

    // Back through every step: the document as it was, without the bezier.
    while (undo->canUndo())
        undo->undo();
    EXPECT_EQ(bezier->group(), nullptr);
    // Compares the whole archived document, so any trace of the bezier left in it would show.
    EXPECT_EQ(document->dataOfType(QMDocument::packageType()), before);
    while (undo->canRedo())
        undo->redo();
    // Its creation was once an undo step, yet redoing everything must not bring the bezier back.
    EXPECT_EQ(bezier->group(), nullptr);
    EXPECT_DOUBLE_EQ(rectangle->x(), 15);
    EXPECT_DOUBLE_EQ(rectangle->y(), 40);
}

TEST_F(CanvasViewToolsTest, DeletingEveryPointOfTheEditedBezierRemovesItAndEndsEditing)
{
    const auto bezier = addBezier(QMPath::pathFromBezierPath(qm::BezierPath::rect({10, 10, 20, 20})));
    const auto rectangle = addRectangle(40, 40, 10, 10);
    select({bezier});
    view->edit();
    // During point editing this selects the points of the bezier and not the graphics, which is
    // why the rectangle survives the Backspace.
    document->selectAll(nullptr);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    EXPECT_EQ(bezier->group(), nullptr);
    EXPECT_EQ(view->editedBezier(), nullptr);
    EXPECT_EQ(rectangle->group(), canvas->rootGroup());
    // One undo is enough to put the bezier back into its group.
    document->undoManager()->undo();
    EXPECT_EQ(bezier->group(), canvas->rootGroup());
}

TEST_F(CanvasViewToolsTest, DeletingCanvasesAsksWithTheirNamesAndTheLastOneBeeps)
{
    int beeps = 0;
    // The handler is shared by the whole process and this one refers to a local counter, so the
    // previous handler has to be put back before the test returns.
    const auto previousBeep = QMDocument::setBeepHandler([&beeps] { ++beeps; });
    QString asked;
    int answer = 1000;
    // Answers at once instead of showing a dialog. The answer is captured by reference, so the
    // test can change it between two key presses: 1001 declines and 1000 confirms.
    view->setDeleteCanvasesConfirmation(
        [&](const QString &message, const QString &informative, const std::function<void(int)> &done) {
            asked = message + QStringLiteral(" | ") + informative;
            done(answer);
        });
    view->deleteSelection();
    EXPECT_EQ(beeps, 1) << "the only canvas stays";
    EXPECT_TRUE(asked.isEmpty());

    canvas->setName(QStringLiteral("A"));
    const auto b = addCanvas(QStringLiteral("B"), {50, 50});
    // A third canvas that stays unselected, so that deleting the other two still leaves one on the
    // desk.
    addCanvas(QStringLiteral("C"), {50, 50});
    document->beginChanges();
    desk->setSelectedCanvases(QMDesk::CanvasSet{canvas, b});
    document->endChanges();
    answer = 1001;
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(asked, QStringLiteral("Delete Canvas? | Are you sure you want to delete canvases \"A\", \"B\"?"));
    EXPECT_EQ(desk->canvases().size(), 3u);
    // Declining left the selection as it was, so the same key asks about A and B again; three
    // canvases minus two leave one.
    answer = 1000;
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(desk->canvases().size(), 1u);
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Delete Canvas"));
    QMDocument::setBeepHandler(previousBeep);
}

TEST_F(CanvasViewToolsTest, ANewGuideGoesThroughTheVisibleCentreOrTheCanvasCentreWhenOutOfView)
{
    setCanvasSize(2000, 2000);
    // Half of the canvas would be 1000. Scrolled to 900 in y, the view has another centre, so the
    // guide's position tells which of the two was used.
    view->setOffset({700, 900});
    view->scrollToOffset();
    // Both directions go through the same method, and the item passed in tells it which one to
    // add.
    const auto horizontal = QMCommandTable::named(QStringLiteral("Add Horizontal Guide"))->makeItem();
    view->addCustomLineGuide(horizontal.get());
    // Reads the end of the list anew on each call, so after the second command it returns the
    // second guide.
    const auto guide = [this] {
        return std::dynamic_pointer_cast<QMStaticMagnetLine>(canvas->customLineMagnets().back())->line();
    };
    EXPECT_DOUBLE_EQ(guide().start.y, 900);
    EXPECT_DOUBLE_EQ(guide().end.y, 900);
    EXPECT_TRUE(document->showCustomGuides());

    const auto other = addCanvas(QStringLiteral("Far"), {100, 100});
    document->beginChanges();
    other->setPosition({5000, 5000});
    document->endChanges();
    document->beginChanges();
    // The first canvas is selected although the view will show the far one, since the guide
    // belongs to the selected canvas.
    desk->setSingleSelectedCanvas(canvas);
    document->endChanges();
    view->setOffset({5050, 5050});
    view->scrollToOffset();
    const auto vertical = QMCommandTable::named(QStringLiteral("Add Vertical Guide"))->makeItem();
    view->addCustomLineGuide(vertical.get());
    // Half of the width of 2000: the view at 5050 lies well outside this canvas, so its own centre
    // cannot be used.
    EXPECT_DOUBLE_EQ(guide().start.x, 1000);
    EXPECT_DOUBLE_EQ(guide().end.x, 1000);
}

TEST_F(CanvasViewToolsTest, TwoSelectedGraphicsGetTheAlignmentMenuWhoseItemsRunTheDocumentsActions)
{
    const auto left = addRectangle(10, 10, 20, 20);
    const auto right = addRectangle(50, 30, 20, 20);
    select({left, right});
    const auto model = view->menuModelForPoint(viewPoint({15, 15}));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->title, QStringLiteral("Canvas Pop Up Menu"));
    // "Align to Center" stands here twice, once for each direction, so a title does not identify
    // an item; the test below goes by position.
    const std::vector<QString> expected{"Align to Top",  "Align to Center", "Align to Bottom", "-",
                                        "Align to Left", "Align to Center", "Align to Right",  "-",
                                        "Distribute Vertically", "Distribute Horizontally"};
    EXPECT_EQ(titles(*model), expected);
    for (const auto &item : model->submenu)
        if (!item->isSeparator) {
            EXPECT_FALSE(item->image.isNull()) << item->title.toStdString();
            EXPECT_TRUE(item->enabled) << item->title.toStdString();
        }

    std::unique_ptr<QMenu> menu(view->menuForEvent(viewPoint({15, 15})));
    ASSERT_TRUE(menu);
    const QList<QAction *> actions = menu->actions();
    // Eight commands and two separators, which are actions too and count in the indices.
    ASSERT_EQ(actions.size(), 10);
    EXPECT_FALSE(actions[4]->isCheckable());
    EXPECT_FALSE(actions[4]->icon().isNull());
    // Index 4 is the first item after the first separator. The right rectangle moves from 50 to
    // the left one's edge at 10.
    actions[4]->trigger(); // Align to Left
    EXPECT_DOUBLE_EQ(right->rectInCanvasSpace().origin.x, 10);
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Align to Left"));
}

TEST_F(CanvasViewToolsTest, AGraphicsMenuOffersItsConversionsAndItsOwnCommandsValidatedByTheDocument)
{
    const auto rectangle = addRectangle(10, 10, 20, 20);
    // With no fill but a stroke and a text, the rectangle has something for each of the three
    // conversions to work on.
    rectangle->setFill(QMNullItem::nullItem());
    rectangle->setStrokeColor(color(1, 0, 0));
    rectangle->setText(QStringLiteral("Hi"));
    select({rectangle});
    auto model = view->menuModelForPoint(viewPoint({15, 15}));
    ASSERT_TRUE(model);
    EXPECT_EQ(titles(*model), (std::vector<QString>{"Convert to Bezier", "-", "Convert Stroke to Bezier",
                                                    "Convert Text to Bezier"}));
    // The document's validation is the word on every item.
    rectangle->setText(QString());
    // The model was built while stroke and text existed and is kept. Validation has to look at the
    // rectangle as it is now, which leaves just the conversion of its shape.
    rectangle->setStrokeColor(QMNullItem::nullItem());
    resetUndo(*document);
    for (const auto &item : model->submenu)
        if (!item->isSeparator) {
            EXPECT_EQ(document->validateMenuItem(*item), item->title == QStringLiteral("Convert to Bezier"))
                << item->title.toStdString();
        }

    // A bezier adds its commands; "Edit Bezier" starts point editing.
    const auto bezier = addBezier(QMPath::pathFromBezierPath(qm::BezierPath::rect({40, 40, 20, 20})));
    select({bezier});
    model = view->menuModelForPoint(viewPoint({50, 50}));
    ASSERT_TRUE(model);
    ASSERT_FALSE(model->submenu.empty());
    EXPECT_EQ(model->submenu.back()->title, QStringLiteral("Edit Bezier"));
    EXPECT_FALSE(model->submenu.back()->isSeparator);
    // Runs the command through the menu item, which has to reach the same state as calling edit()
    // with the bezier selected.
    EXPECT_TRUE(view->performMenuItem(*model->submenu.back()));
    EXPECT_EQ(view->tool(), 6);
    EXPECT_EQ(view->editedBezier(), bezier);

    // The bezier still lies under the clicked point, so the missing menu is due to the empty
    // selection.
    select({});
    view->setTool(0);
    EXPECT_EQ(view->menuModelForPoint(viewPoint({50, 50})), nullptr) << "nothing selected, no menu";
}

TEST_F(CanvasViewToolsTest, BesideEveryCanvasTheMenuAddsACanvasThereOnDesksThatAllowIt)
{
    const qm::Point outside = viewPoint({-150, 50});
    desk->setControl(1);
    EXPECT_EQ(view->menuModelForPoint(outside), nullptr) << "control desks add no canvases";
    desk->setControl(0);
    auto model = view->menuModelForPoint(outside);
    ASSERT_TRUE(model);
    ASSERT_EQ(titles(*model), std::vector<QString>{"Add New Canvas"});
    // Refers into the model, so it must not be used after the model is replaced further down.
    const auto &sizes = model->submenu.front()->submenu;
    ASSERT_FALSE(sizes.empty());
    EXPECT_TRUE(view->performMenuItem(*sizes.front()));
    ASSERT_EQ(desk->canvases().size(), 2u);
    EXPECT_LT(desk->canvases().back()->position().x, canvas->position().x) << "placed near the click, left of it";

    // Two selected canvases: the desk's arrangement menu.
    document->beginChanges();
    // The same point now gives another menu, because the selection of two canvases counts for more
    // than the empty place that was clicked.
    desk->setSelectedCanvases(QMDesk::CanvasSet(desk->canvases().begin(), desk->canvases().end()));
    document->endChanges();
    model = view->menuModelForPoint(outside);
    ASSERT_TRUE(model);
    EXPECT_EQ(titles(*model), (std::vector<QString>{"Arrange Canvases into Row", "Arrange Canvases into Column",
                                                    "Arrange Canvases into Grid"}));

}

TEST_F(CanvasViewToolsTest, ARightClickPopsTheMenuUp)
{
    const auto left = addRectangle(10, 10, 20, 20);
    const auto right = addRectangle(50, 30, 20, 20);
    select({left, right});
    // Has to return while the menu is still open: a call that waited for the menu to close would
    // never reach the checks below.
    view->rightMouseDown(viewPoint({15, 15}));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().size(), 10);
    // Closed here, because an open popup would remain the application's active one after the test.
    menu->close();
    settle();
}

} // namespace
