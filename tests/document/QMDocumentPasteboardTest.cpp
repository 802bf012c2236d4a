// Copy, cut, duplicate and paste of graphics, canvases and library items within a document and
// between two documents, with the renames of library items on the way in; pasteboard data that
// another program could have put there is refused without touching the document.
#include "CanvasTestSupport.h"

#include "common/ExternalTool.h"
#include "document/QMKeyedUnarchiver.h"
#include "library/QMColor.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/ArchivedAffineTransform.h"
#include "platform/KeyedArchiver.h"
#include "platform/Logger.h"
#include "platform/Pasteboard.h"

namespace {

// Gives an empty string when the value provider is of another kind, so a wrong kind shows up as a
// failed comparison and not as a crash.
QString expressionOf(const QMVariable &variable)
{
    auto provider = std::dynamic_pointer_cast<QMValueProviderExpression>(variable.valueProvider());
    return provider ? provider->expression() : QString();
}

// The static cast relies on the variable being created with the expression kind. A result of
// setExpression that converts to true fails the test, but the variable is returned all the same
// because EXPECT doesn't stop the run.
std::shared_ptr<QMVariable> addExpression(QMLibrary &library, const QString &name, const QString &text)
{
    auto variable = library.addVariableWithName(name, QMVariableKindExpression);
    auto provider = std::static_pointer_cast<QMValueProviderExpression>(variable->valueProvider());
    EXPECT_FALSE(provider->setExpression(text, {}, nullptr));
    return variable;
}

// Both documents share one in-memory pasteboard, so what one copies the other can paste without
// touching the pasteboard of the system.
class QMDocumentPasteboardTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        QMDocument::registerArchiveClasses();
        board = std::make_shared<qm::MemoryPasteboard>();
        document->setPasteboard(board);
        other = QMDocument::makeDocument();
        other->setOperatingSystem(1);
        other->setPasteboard(board);
        otherCanvas = other->desks().front()->canvases().front();
        // Comes after the set-up changes, so that undo checks in the tests start from this state.
        resetUndo(*other);
    }
    void TearDown() override
    {
        // The generator is set on the class and would outlive the test. Clearing it here also
        // covers a test that a failed ASSERT ended early.
        QMDocument::setCodeForCopyGenerator({});
        CanvasTest::TearDown();
    }
    QMLibrary &library() { return *document->library(); }
    // A rectangle filled with a library colour, selected alone.
    std::shared_ptr<QMRectangle> selectedRectangle(const QMLibraryItemPtr &fill, qm::Rect frame = {10, 20, 30, 40})
    {
        // A null fill leaves the rectangle with the fill it was created with. The undo reset comes
        // last, so that adding, filling and selecting aren't among the steps a test later undoes.
        auto rect = addRectangle(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
        if (fill)
            rect->setFill(fill);
        canvas->setSelection(setOf({rect}));
        resetUndo(*document);
        return rect;
    }
    // Graphics of other kinds, such as groups, are skipped, so the counts in the tests are counts
    // of rectangles in the order allGraphics gives them.
    static std::vector<std::shared_ptr<QMRectangle>> rectanglesOf(const QMCanvas &c)
    {
        std::vector<std::shared_ptr<QMRectangle>> result;
        for (const auto &g : c.allGraphics())
            if (auto r = std::dynamic_pointer_cast<QMRectangle>(g))
                result.push_back(r);
        return result;
    }

    std::shared_ptr<qm::MemoryPasteboard> board;
    std::shared_ptr<QMDocument> other;
    std::shared_ptr<QMCanvas> otherCanvas;
};

// Formats ------------------------------------------------------------------------------------

TEST_F(QMDocumentPasteboardTest, CopyingGraphicsPutsTheArchiveThenTheirCode)
{
    selectedRectangle(nullptr);
    document->copy();
    EXPECT_EQ(board->types(), QStringList{QMDocument::graphicsPasteboardType()}); // no generator, no text

    // The generator's text follows the archive in the list of types, and the list comparison below
    // checks that order too. One rectangle is selected, so the text is "draw 1".
    QMDocument::setCodeForCopyGenerator([](QMDocument &, QMCanvas &c) {
        return QStringLiteral("draw %1").arg(c.selection().size());
    });
    document->copy();
    EXPECT_EQ(board->types(), (QStringList{"Halvorin Quillmark 2 Pasteboard Type", qm::Pasteboard::stringType()}));
    EXPECT_EQ(board->stringForType(qm::Pasteboard::stringType()), "draw 1");
}

TEST_F(QMDocumentPasteboardTest, CopyingWithNothingSelectedCopiesTheCanvas)
{
    addRectangle(0, 0, 5, 5);
    // Cleared explicitly, so the test doesn't depend on whether adding a rectangle selects it; a
    // selected graphic would make copy write the graphics type.
    canvas->setSelection({});
    document->copy();
    EXPECT_EQ(board->types(), QStringList{"Halvorin Quillmark 2 Canvases Pasteboard Type"});
}

TEST_F(QMDocumentPasteboardTest, GraphicsArchiveReadsInPlistlibWithItsKeys)
{
    if (!qmtest::hasTool("python3"))
        GTEST_SKIP() << "python3 is missing";
    auto brand = library().addColorWithName("Brand", qm::Color::rgb(1, 0, 0));
    auto rect = selectedRectangle(brand);
    canvas->setSize({64, 32});
    const QByteArray data = QMDocument::pasteboardDataWithGraphics({rect}, &library());
    // Decodes the bytes with Python's own property list reader, which shows the stored layout
    // where a round trip through the project's unarchiver could not. In the script, name() follows
    // a UID to its object and from there the $class UID to the class name; arrays and sets keep
    // the UIDs of their members under NS.objects.
    const QByteArray out = qmtest::runTool(
        "python3",
        {"-c", "import plistlib,sys\n"
               "p=plistlib.loads(sys.stdin.buffer.read())\n"
               "o=p['$objects']; t=p['$top']\n"
               "name=lambda u:o[o[u.data]['$class'].data]['$classname']\n"
               "print(sorted(t), name(t['canvasFromGroupTransform']), t['canvasSize'])\n"
               "print([name(u) for u in o[t['graphics'].data]['NS.objects']],"
               " name(t['libraryItems']), [name(u) for u in o[t['libraryItems'].data]['NS.objects']])"},
        data);
    // The canvas size prints as readable text because it sits directly in the top dictionary, not
    // behind a UID. The brand colour is not alone in the item set: a null item and another colour
    // travel with the rectangle as well.
    EXPECT_EQ(QString::fromUtf8(out),
              "['canvasFromGroupTransform', 'canvasSize', 'graphics', 'libraryItems'] NSAffineTransform "
              "{64, 32}\n['QMRectangle'] NSSet ['QMColor', 'QMNullItem', 'QMColor']\n")
        << out.constData();
}

TEST_F(QMDocumentPasteboardTest, FrameOfGraphicsOutsetsTheUnionByOnePoint)
{
    auto a = addRectangle(10, 10, 20, 20);
    // The outset adds one point on each side: origin 10 becomes 9 and width 20 becomes 22.
    EXPECT_EQ(QMDocument::frameOfGraphics({a}), qm::Rect(9, 9, 22, 22));
    auto b = addRectangle(40, 0, 5, 5);
    // The union spans x from 10 to 45 and y from 0 to 30, so it is 35 by 30 before the outset and
    // 37 by 32 after it.
    EXPECT_EQ(QMDocument::frameOfGraphics({a, b}), qm::Rect(9, -1, 37, 32));
    // With no graphics the result is the zero rectangle itself, not one outset to 2 by 2.
    EXPECT_EQ(QMDocument::frameOfGraphics({}), qm::Rect::zero());
}

// Graphics -----------------------------------------------------------------------------------

TEST_F(QMDocumentPasteboardTest, PastingGraphicsInTheSameCanvasOffsetsTheCopiesAndReusesTheirItems)
{
    auto brand = library().addColorWithName("Brand", qm::Color::rgb(1, 0, 0));
    auto rect = selectedRectangle(brand);
    // Counted once the brand colour exists, so the later comparison shows that pasting into the
    // same library adds no colour.
    const std::size_t colors = library().colors().size();
    document->copy();
    ASSERT_TRUE(document->paste());
    auto rects = rectanglesOf(*canvas);
    ASSERT_EQ(rects.size(), 2u);
    // Picks whichever rectangle isn't the source, so the order of the canvas's graphics doesn't
    // matter.
    auto copy = rects[0] == rect ? rects[1] : rects[0];
    EXPECT_EQ(copy->rectInCanvasSpace(), qm::Rect(20, 10, 30, 40)); // right and down by 10
    EXPECT_NE(copy->name(), rect->name());
    EXPECT_EQ(copy->fill(), brand);
    EXPECT_EQ(library().colors().size(), colors);
    EXPECT_EQ(canvas->selection(), setOf({copy}));
    EXPECT_EQ(document->undoManager()->undoActionName(), "Paste");

    // A second paste steps past both.
    document->paste();
    rects = rectanglesOf(*canvas);
    ASSERT_EQ(rects.size(), 3u);
    // The data still says (10, 20). One step of 10 leads to (20, 10), where the first copy lies,
    // so a second step leads to (30, 0).
    EXPECT_EQ((*canvas->selection().begin())->rectInCanvasSpace(), qm::Rect(30, 0, 30, 40));
}

TEST_F(QMDocumentPasteboardTest, PlacementArguments)
{
    auto rect = selectedRectangle(nullptr);
    const QByteArray data = QMDocument::pasteboardDataWithGraphics({rect}, &library());
    // The search for a free place moves by the given offset, so with offset 0 it can't leave the
    // source's position. Without the search the offset is applied once: 5 turns (10, 20) into (15,
    // 15). Centring is asked for in the last case but changes nothing for a rectangle already on
    // the canvas.
    struct Case {
        bool best;
        double offset;
        bool center;
        qm::Rect expected;
    } cases[] = {
        {false, 0, false, {10, 20, 30, 40}}, // where it was: the copies coincide with the source
        {true, 0, false, {10, 20, 30, 40}},
        {false, 5, false, {15, 15, 30, 40}},
        {true, 10, true, {20, 10, 30, 40}},
    };
    for (const Case &c : cases) {
        auto added = document->addGraphicsWithPasteboardData(data, c.best, c.offset, c.center);
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0]->rectInCanvasSpace(), c.expected) << c.best << " " << c.offset;
        // Takes the copy out again, so each case finds only the source on the canvas; a leftover
        // copy could occupy a place that the next search tries.
        canvas->rootGroup()->removeGraphics({added[0].get()});
    }
}

TEST_F(QMDocumentPasteboardTest, GraphicsOutsideTheTargetCanvasAreCentredOnIt)
{
    otherCanvas->setSize({100, 100});
    auto rect = selectedRectangle(nullptr, {300, 300, 20, 10});
    document->copy();
    ASSERT_TRUE(other->paste());
    auto rects = rectanglesOf(*otherCanvas);
    ASSERT_EQ(rects.size(), 1u);
    // The source lies wholly outside the 100 by 100 canvas. Centred, its origin is (100 - 20) / 2
    // = 40 and (100 - 10) / 2 = 45.
    EXPECT_EQ(rects[0]->rectInCanvasSpace(), qm::Rect(40, 45, 20, 10));
}

TEST_F(QMDocumentPasteboardTest, PastingGraphicsIntoAnotherDocumentBringsTheirItems)
{
    auto brand = library().addColorWithName("Brand", qm::Color::rgb(1, 0, 0));
    // The gradient refers to the brand colour, which is also the stroke below. The colour
    // therefore reaches the pasteboard by two routes, and both have to end at one pasted colour.
    auto ramp = library().addGradientWithName("Ramp", brand, library().whiteColor());
    auto rect = selectedRectangle(ramp);
    rect->setStrokeColor(brand);
    document->copy();

    // The other document has a colour of that name with another value.
    auto theirs = other->library()->addColorWithName("Brand", qm::Color::rgb(0, 0, 1));
    // Drops the step that added their colour, so the single undo at the end concerns the paste.
    resetUndo(*other);
    ASSERT_TRUE(other->paste());
    auto rects = rectanglesOf(*otherCanvas);
    ASSERT_EQ(rects.size(), 1u);
    auto pasted = rects[0];
    EXPECT_EQ(pasted->rectInCanvasSpace(), qm::Rect(10, 20, 30, 40)); // nothing there: in place
    EXPECT_EQ(pasted->canvas(), otherCanvas.get());
    auto fill = pasted->fill();
    auto stroke = std::dynamic_pointer_cast<QMColor>(pasted->strokeColor());
    ASSERT_TRUE(fill && stroke);
    EXPECT_EQ(fill->library(), other->library());
    EXPECT_EQ(stroke->library(), other->library());
    EXPECT_NE(stroke, theirs);
    // The identifier brand is taken by a blue colour, so the red one is added under the next free
    // identifier instead of being replaced by theirs.
    EXPECT_EQ(stroke->identifier(), "brand2");
    EXPECT_EQ(stroke->nsColor(), qm::Color::rgb(1, 0, 0));
    // The pasted gradient must use the very colour that the stroke uses, not a second copy and not
    // their "Brand".
    EXPECT_EQ(fill->usedLibraryItems().contains(stroke), true);
    // The source is untouched.
    EXPECT_EQ(rect->strokeColor(), brand);
    EXPECT_EQ(brand->library(), document->library());

    // Undo takes it all back.
    other->undoManager()->undo();
    EXPECT_TRUE(rectanglesOf(*otherCanvas).empty());
}

TEST_F(QMDocumentPasteboardTest, GraphicsPasteIntoTheActiveGroupAndKeepTheirPlaceOnTheCanvas)
{
    auto rect = selectedRectangle(nullptr, {50, 50, 10, 10});
    document->copy();
    auto group = QMGroup::groupWithCanvas(otherCanvas.get());
    otherCanvas->rootGroup()->addGraphic(group);
    auto inside = QMRectangle::rectangleWithCanvas(otherCanvas.get());
    inside->setFrame({0, 0, 4, 4});
    group->addGraphic(inside);
    // The rotation makes the group's coordinates differ from the canvas's. A paste that put the
    // archived coordinates straight into the group would show up elsewhere on the canvas.
    group->setRotation(90);
    otherCanvas->setActiveGroup(group.get());
    ASSERT_EQ(otherCanvas->activeGroup(), group.get());

    // Called directly with no search, no offset and no centring, so that the expected place is
    // exactly that of the source.
    auto added = other->addGraphicsWithPasteboardData(board->dataForType(QMDocument::graphicsPasteboardType()), false,
                                                      0, false);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->group(), group.get());
    // Going into the rotated group and back costs some rounding, hence the comparison with a
    // tolerance.
    EXPECT_TRUE(added[0]->rectInCanvasSpace().isClose({50, 50, 10, 10})) << added[0]->rectInCanvasSpace().origin.x;
}

TEST_F(QMDocumentPasteboardTest, PasteWithoutASingleSelectedCanvasDoesNothing)
{
    selectedRectangle(nullptr);
    document->copy();
    auto second = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(second);
    // With two canvases selected there is no single target. The direct call must refuse just as
    // paste does, and neither may leave an undo step.
    desk->setSelectedCanvases(QMDesk::CanvasSet{canvas, second});
    resetUndo(*document);
    EXPECT_FALSE(document->canPaste());
    EXPECT_FALSE(document->paste());
    EXPECT_TRUE(document->addGraphicsWithPasteboardData(board->dataForType(QMDocument::graphicsPasteboardType()),
                                                        true, 10, true)
                    .empty());
    EXPECT_EQ(rectanglesOf(*canvas).size(), 1u);
    EXPECT_TRUE(rectanglesOf(*second).empty());
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(QMDocumentPasteboardTest, GraphicsComeBeforeTextAndLibraryItems)
{
    QMDocument::setCodeForCopyGenerator([](QMDocument &, QMCanvas &) { return QStringLiteral("code"); });
    selectedRectangle(nullptr);
    document->copy();
    // Makes sure the text really is on the pasteboard; without it the paste below would say
    // nothing about which type goes first.
    ASSERT_EQ(board->types().size(), 2u);
    ASSERT_TRUE(other->paste());
    EXPECT_EQ(rectanglesOf(*otherCanvas).size(), 1u);
}

TEST_F(QMDocumentPasteboardTest, DuplicateLeavesThePasteboardAlone)
{
    selectedRectangle(nullptr);
    // An unchanged count shows that duplicating wrote nothing to the pasteboard, so whatever the
    // user copied earlier is still there.
    const int count = board->changeCount();
    document->duplicate();
    EXPECT_EQ(board->changeCount(), count);
    EXPECT_EQ(rectanglesOf(*canvas).size(), 2u);
    EXPECT_EQ(document->undoManager()->undoActionName(), "Duplicate");
}

TEST_F(QMDocumentPasteboardTest, CutGraphicsCopiesThenDeletesThemInOneUndoStep)
{
    auto brand = library().addColorWithName("Brand", qm::Color::rgb(1, 0, 0));
    selectedRectangle(brand);
    // The explicit group gathers what cut registers into one step, so the single undo further down
    // brings the rectangle back.
    document->undoManager()->beginUndoGrouping();
    document->cut();
    document->undoManager()->endUndoGrouping();
    EXPECT_TRUE(rectanglesOf(*canvas).empty());
    EXPECT_EQ(board->types(), QStringList{QMDocument::graphicsPasteboardType()});
    EXPECT_EQ(document->undoManager()->undoActionName(), "Cut");
    ASSERT_TRUE(other->paste());
    ASSERT_EQ(rectanglesOf(*otherCanvas).size(), 1u);
    // The other library has no brand yet, so the colour arrives under its own identifier. It also
    // shows that the archive holds the items themselves and doesn't depend on the deleted graphic.
    EXPECT_EQ(rectanglesOf(*otherCanvas)[0]->fill()->identifier(), "brand");
    document->undoManager()->undo();
    EXPECT_EQ(rectanglesOf(*canvas).size(), 1u);
}

// Canvases -----------------------------------------------------------------------------------

TEST_F(QMDocumentPasteboardTest, CanvasesTravelWithTheirGraphicsAndItems)
{
    auto brand = library().addColorWithName("Brand", qm::Color::rgb(1, 0, 0));
    selectedRectangle(brand);
    canvas->setName("Icon");
    // With a graphic still selected, copy would take the graphic and not the canvas.
    canvas->setSelection({});
    document->copy();

    // Gives the target a canvas of the same name, so the pasted one has to become "Icon 2" and the
    // next one "Icon 3".
    other->desks().front()->canvases().front()->setName("Icon");
    // Read before the paste, because the pasted canvas would widen the desk's bounds.
    const qm::Rect before = other->desks().front()->bounds();
    auto pasted = other->addCanvasesWithPasteboardData(board->dataForType(QMDocument::canvasesPasteboardType()), true);
    ASSERT_EQ(pasted.size(), 1u);
    auto c = pasted[0];
    EXPECT_EQ(c->desk(), other->desks().front().get());
    EXPECT_EQ(other->desks().front()->canvases().back(), c);
    EXPECT_EQ(c->name(), "Icon 2");
    EXPECT_GT(c->position().x, before.maxX()); // beside what was there
    EXPECT_EQ(other->selectedCanvases(), QMDesk::CanvasSet{c});
    auto rects = rectanglesOf(*c);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0]->canvas(), c.get());
    EXPECT_EQ(rects[0]->fill()->library(), other->library());
    EXPECT_EQ(rects[0]->fill()->name(), "Brand");
    EXPECT_EQ(rects[0]->rectInCanvasSpace(), qm::Rect(10, 20, 30, 40));

    // Without free-space placement the archived position stays.
    auto again = other->addCanvasesWithPasteboardData(board->dataForType(QMDocument::canvasesPasteboardType()), false);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->position(), canvas->position());
    EXPECT_EQ(again[0]->name(), "Icon 3");
}

TEST_F(QMDocumentPasteboardTest, CutOfCanvases)
{
    auto second = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(second);
    desk->setSelectedCanvases(QMDesk::CanvasSet{canvas, second});
    resetUndo(*document);
    const int count = board->changeCount();
    document->cut(); // every canvas of the desk: nothing happens, nothing is copied
    EXPECT_EQ(desk->canvases().size(), 2u);
    EXPECT_EQ(board->changeCount(), count);

    // One canvas of two leaves the desk with another, so this cut goes through where the cut of
    // both was refused.
    desk->setSelectedCanvases(QMDesk::CanvasSet{second});
    document->cut(); // a single canvas without selected graphics is cut as a canvas
    EXPECT_EQ(desk->canvases(), QMDesk::CanvasList{canvas});
    EXPECT_EQ(board->types(), QStringList{QMDocument::canvasesPasteboardType()});
    EXPECT_EQ(document->undoManager()->undoActionName(), "Cut");
}

// Library items ------------------------------------------------------------------------------

TEST_F(QMDocumentPasteboardTest, CopyingColoursPutsOneCodeExpressionPerLine)
{
    auto red = library().addColorWithName("Red", qm::Color::rgb(1, 0, 0));
    auto blue = library().addColorWithName("Blue", qm::Color::rgb(0, 0, 1));
    document->copyLibraryItems(QMLibraryItemSet{red, blue});
    EXPECT_EQ(board->types(), (QStringList{QMDocument::libraryPasteboardType(), qm::Pasteboard::stringType()}));
    const QString text = board->stringForType(qm::Pasteboard::stringType());
    const QStringList lines = text.split('\n');
    // A line break precedes each expression, so splitting two colours gives three parts, the first
    // of them empty. The lines are only compared with each other, so the test doesn't depend on
    // the order of the set.
    ASSERT_EQ(lines.size(), 3) << text.toStdString();
    EXPECT_EQ(lines[0], "");
    EXPECT_FALSE(lines[1].isEmpty());
    EXPECT_NE(lines[1], lines[2]);

    auto v = library().addVariableWithName("v", QMVariableKindNumber);
    // A variable has no code expression to offer, so only the archive type is declared and the
    // text of the previous copy is gone.
    document->copyLibraryItems(QMLibraryItemSet{v});
    EXPECT_EQ(board->types(), QStringList{QMDocument::libraryPasteboardType()});
}

TEST_F(QMDocumentPasteboardTest, DuplicatingADerivedColourAddsOnlyTheColour)
{
    auto parent = library().addColorWithName("Base", qm::Color::rgb(0.2, 0.4, 0.6));
    auto child = std::static_pointer_cast<QMColor>(library().addColorWithName("Light", qm::Color::rgb(0, 0, 0)));
    child->setParentColor(std::static_pointer_cast<QMColor>(parent));
    const std::size_t colors = library().colors().size();
    auto added = document->duplicateLibraryItems(QMLibraryItemSet{child});
    // Just one colour more: the parent that the copy refers to is found in the library and not
    // duplicated along with it.
    EXPECT_EQ(library().colors().size(), colors + 1);
    auto copy = std::dynamic_pointer_cast<QMColor>(library().colors().back());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, child);
    EXPECT_EQ(copy->identifier(), "light2");
    EXPECT_EQ(copy->parentColor(), parent);
}

TEST_F(QMDocumentPasteboardTest, PastingLibraryItemsElsewhereReusesEquivalentsAndRenamesClashes)
{
    auto same = library().addColorWithName("Same", qm::Color::rgb(0.5, 0.5, 0.5));
    auto n = library().addVariableWithName("n", QMVariableKindNumber);
    n->setDoubleValue(3);
    auto m = addExpression(library(), "m", "n + 1");
    auto theirSame = other->library()->addColorWithName("Same", qm::Color::rgb(0.5, 0.5, 0.5));
    auto theirN = other->library()->addVariableWithName("n", QMVariableKindNumber);
    theirN->setDoubleValue(100);
    const std::size_t colors = other->library()->colors().size();

    // The variable n isn't selected; it travels because the expression of m uses it.
    document->copyLibraryItems(QMLibraryItemSet{same, m});
    ASSERT_TRUE(other->paste());
    EXPECT_EQ(other->library()->colors().size(), colors); // the equivalent colour serves
    auto pastedM = std::dynamic_pointer_cast<QMVariable>(other->library()->itemWithIdentifier("m"));
    auto pastedN = std::dynamic_pointer_cast<QMVariable>(other->library()->itemWithIdentifier("n2"));
    ASSERT_TRUE(pastedM && pastedN);
    // Their n is 100, so the pasted n becomes n2 and the expression must follow. It then gives 3 +
    // 1 = 4; bound to their n it would give 101.
    EXPECT_EQ(expressionOf(*pastedM), "n2 + 1");
    EXPECT_EQ(pastedM->value().toDouble(), 4);
    EXPECT_EQ(theirN->doubleValue(), 100);
    EXPECT_EQ(other->undoManager()->undoActionName(), "Paste");
}

TEST_F(QMDocumentPasteboardTest, AVariableNamingARenamedColourBindsToThePastedColour)
{
    auto brand = library().addColorWithName("Brand", qm::Color::rgb(1, 0, 0));
    auto accent = addExpression(library(), "accent", "brand");
    other->library()->addColorWithName("Brand", qm::Color::rgb(0, 0, 1));

    // Only the variable is selected, and the colour comes along because the expression names it.
    document->copyLibraryItems(QMLibraryItemSet{accent});
    ASSERT_TRUE(other->paste());
    auto pastedBrand = other->library()->itemWithIdentifier("brand2");
    auto pasted = std::dynamic_pointer_cast<QMVariable>(other->library()->itemWithIdentifier("accent"));
    ASSERT_TRUE(pastedBrand && pasted);
    EXPECT_EQ(expressionOf(*pasted), "brand2");
    // Checks the link as well as the text: the variable must refer to the pasted red colour, not
    // to the blue one that kept the identifier brand.
    EXPECT_TRUE(pasted->usedLibraryItems().contains(pastedBrand));
}

TEST_F(QMDocumentPasteboardTest, OnlyTheSourceLibraryAddsSelectedItemsAnew)
{
    // Two documents with equal libraries: pasting a colour into its own library adds a copy,
    // into the other it finds the equivalent. The libraries' addresses play no part.
    auto mine = library().addColorWithName("Tint", qm::Color::rgb(0.1, 0.2, 0.3));
    other->library()->addColorWithName("Tint", qm::Color::rgb(0.1, 0.2, 0.3));
    // This is what tells two libraries of equal content apart. With equal tokens the other library
    // would pass for the source and gain a second "Tint".
    EXPECT_NE(library().pasteboardToken(), other->library()->pasteboardToken());
    document->copyLibraryItems(QMLibraryItemSet{mine});
    // Both counts are taken before either paste, so each comparison shows the effect of the paste
    // into that library alone.
    const std::size_t mineCount = library().colors().size(), theirCount = other->library()->colors().size();
    other->paste();
    EXPECT_EQ(other->library()->colors().size(), theirCount);
    document->paste();
    EXPECT_EQ(library().colors().size(), mineCount + 1);
}

// Outside data -------------------------------------------------------------------------------

QByteArray archiveWith(const std::function<void(qm::KeyedArchiver &)> &write)
{
    // The callback writes just the keys its case needs, which allows archives that are well formed
    // but hold values of the wrong kind.
    qm::KeyedArchiver archiver;
    write(archiver);
    return archiver.encodedData();
}

TEST_F(QMDocumentPasteboardTest, DamagedOrHostileContentsAreRefusedWholesale)
{
    auto rect = selectedRectangle(nullptr);
    auto color = std::static_pointer_cast<QMLibraryItem>(QMColor::colorWithName("Loose", qm::Color::rgb(1, 0, 0), nullptr));
    const auto transform = [](const qm::AffineTransform &t) {
        return qm::ArchiveValue(std::make_shared<qm::ArchivedAffineTransform>(t));
    };
    // The rectangle has no canvas and the colour no library, so writing them into archives doesn't
    // involve the document under test.
    auto loose = QMRectangle::rectangleWithCanvas(nullptr);
    struct Case {
        const char *name;
        QByteArray data;
    };
    const Case graphics[] = {
        {"not an archive", QByteArray("bplist00 garbage")},
        {"graphics is a string", archiveWith([](qm::KeyedArchiver &a) { a.encodeObject("x", "graphics"); })},
        {"graphic listed twice", archiveWith([&](qm::KeyedArchiver &a) {
             a.encodeObject(qm::ArchiveValue::array({loose, loose}), "graphics");
         })},
        {"item list holds a graphic", archiveWith([&](qm::KeyedArchiver &a) {
             a.encodeObject(qm::ArchiveValue::array({loose}), "graphics");
             a.encodeObject(qm::ArchiveValue::set({loose}), "libraryItems");
         })},
        {"singular transform", archiveWith([&](qm::KeyedArchiver &a) {
             a.encodeObject(qm::ArchiveValue::array({loose}), "graphics");
             // The determinant is 0 * 0 - 0 * 0 = 0, so the transform has no inverse.
             a.encodeObject(transform({0, 0, 0, 0, 5, 5}), "canvasFromGroupTransform");
         })},
        {"transform of the wrong class", archiveWith([&](qm::KeyedArchiver &a) {
             a.encodeObject(qm::ArchiveValue::array({loose}), "graphics");
             a.encodeObject(color, "canvasFromGroupTransform");
         })},
        // (The archiver writes no infinity: the size's text is changed in place.)
        {"infinite canvas size", archiveWith([&](qm::KeyedArchiver &a) {
             a.encodeObject(qm::ArchiveValue::array({loose}), "graphics");
             // The replacement is padded with two blanks to the same ten characters. A binary
             // property list finds its objects by byte offsets, so a text of another length would
             // damage the archive and test something else.
             a.encodeSize({12345, 1}, "canvasSize");
         }).replace("{12345, 1}", "{  inf, 1}")},
    };
    qm::Logger::clear();
    for (const Case &c : graphics) {
        // Each archive also goes to the entry points it wasn't made for. For library items an
        // empty result is demanded only of the data that is no archive; the other calls still run,
        // and the checks at the end cover what they did to the document.
        EXPECT_TRUE(document->addGraphicsWithPasteboardData(c.data, true, 10, true).empty()) << c.name;
        EXPECT_TRUE(document->addCanvasesWithPasteboardData(c.data, true).empty()) << c.name;
        EXPECT_TRUE(document->addLibraryItemsWithPasteboardData(c.data).empty() || QByteArray(c.name) != "not an archive")
            << c.name;
    }
    const Case items[] = {
        {"items hold a string", archiveWith([](qm::KeyedArchiver &a) {
             a.encodeObject(qm::ArchiveValue::array({"x"}), "libraryItems");
         })},
        {"items hold a graphic", archiveWith([&](qm::KeyedArchiver &a) {
             a.encodeObject(qm::ArchiveValue::array({loose}), "libraryItems");
         })},
        {"token is a string", archiveWith([&](qm::KeyedArchiver &a) {
             a.encodeObject("x", "libraryPointer");
             // The colour itself is sound, so the token of the wrong kind is the only ground for
             // refusing the contents.
             a.encodeObject(qm::ArchiveValue::array({color}), "libraryItems");
         })},
        {"canvases hold a graphic", archiveWith([&](qm::KeyedArchiver &a) {
             a.encodeObject(qm::ArchiveValue::array({loose}), "canvases");
         })},
    };
    for (const Case &c : items) {
        EXPECT_TRUE(document->addLibraryItemsWithPasteboardData(c.data).empty()) << c.name;
        EXPECT_TRUE(document->addCanvasesWithPasteboardData(c.data, true).empty()) << c.name;
    }
    EXPECT_FALSE(qm::Logger::messages().isEmpty());
    // Only the source rectangle may be left. Its helper reset the undo history, so a step found
    // below could only come from one of the refused calls.
    EXPECT_EQ(rectanglesOf(*canvas).size(), 1u);
    EXPECT_EQ(desk->canvases().size(), 1u);
    EXPECT_EQ(library().itemWithIdentifier("Loose"), nullptr);
    EXPECT_FALSE(document->undoManager()->canUndo());
    (void)rect;
}

TEST_F(QMDocumentPasteboardTest, ForeignContentsGoToTheImporter)
{
    board->declareTypes({"public.png"});
    board->setData("png", "public.png");
    EXPECT_FALSE(document->canPaste()); // no importer registered
    int calls = 0;
    bool supported = false;
    // The importer is a pair: the first function says whether it takes the contents, the second
    // does the import and reports success. The flag lets the test change the first answer without
    // registering anew.
    QMDocument::setPasteboardImporter({
        [&](const qm::Pasteboard &b) { return &b == board.get() && supported; },
        [&](qm::Pasteboard &b, QMDocument &d, QMCanvas *c, qm::Point) {
            ++calls;
            // Paste returns this result, so it succeeds only if the importer was given this very
            // pasteboard, document and selected canvas.
            return &b == board.get() && &d == document.get() && c == canvas.get();
        },
    });
    // Paste is offered only for contents the importers take.
    EXPECT_FALSE(document->canPaste());
    EXPECT_FALSE(document->paste());
    supported = true;
    EXPECT_TRUE(document->canPaste());
    // Leaves a step with a known name, so that the check after the import can tell whether paste
    // renamed it.
    document->undoManager()->beginUndoGrouping();
    canvas->setName("Before");
    document->undoManager()->endUndoGrouping();
    EXPECT_TRUE(document->paste());
    // One call in all, so the earlier refused paste never got as far as the import function.
    EXPECT_EQ(calls, 1);
    // The import names its own undo step; the last one keeps its name.
    EXPECT_EQ(document->undoManager()->undoActionName(), "Change Canvas Name");
    // The functions refer to local variables of this test, and TearDown clears only the code
    // generator, so the importer has to be removed before the test returns.
    QMDocument::setPasteboardImporter({});
}

} // namespace
