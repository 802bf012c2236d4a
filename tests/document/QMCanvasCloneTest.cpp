// Canvas clones: a private copy of a canvas, shown the way a symbol shows it, and a symbol
// replaced by that copy's graphics in one undo step.
#include "CanvasTestSupport.h"
#include "document/QMCanvasClone.h"
#include "graphics/QMSymbol.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"

namespace {

// The flattened clone made the slow way: each nested symbol replaced by itself.
QMCanvasClone::Ptr cloneUnpackingOneSymbolAtATime(QMCanvas &canvas, QMDocument &document)
{
    // The fourth argument is false, so nested symbols arrive in the clone still as symbols. The
    // loop below then takes them out by separate unpackContentOfSymbol calls, whereas a clone made
    // with true comes back already flat.
    auto clone = QMCanvasClone::cloneOfCanvas(canvas, nullptr, {}, false, &document);
    if (clone)
        for (const auto &graphic : clone->canvas()->allGraphics())
            if (auto *nested = dynamic_cast<QMSymbol *>(graphic.get()))
                clone->unpackContentOfSymbol(*nested, true, &document);
    return clone;
}

// Fixture with three canvases linked by provider IDs: the host canvas shows badge through symbol,
// and badge shows dot through nested. The members are the originals, so a test can alter dot or
// badge before cloning and afterwards check that the clone holds other objects and left these as
// they were.
class CanvasCloneTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        QMSymbol::registerArchiveClasses();
        // The provider: 100 × 50 with a symbol frame over all of it, a rectangle in a colour
        // parameter, a hidden rectangle and a nested symbol showing a red 20 × 20 dot.
        dot = addCanvas("Dot", qm::Size(20, 20));
        red = library().addColorWithName("Red", qm::Color::rgb(1, 0, 0));
        addRectangleTo(*dot, qm::Rect(0, 0, 20, 20), red);

        badge = addCanvas("Badge", qm::Size(100, 50));
        tint = library().addColorWithName("Tint", qm::Color::rgb(0, 1, 0));
        // Tint must be a parameter before the host symbol gets its provider; a parameter made
        // later needs updateVirtualProperties on the symbol, as the variable test does.
        tint->setUsage(QMLibraryItemUsageParameter);
        // Frame and host symbol are both 100 × 50, so the badge is shown unscaled and a point in
        // it lands at the symbol's corner plus its own coordinates.
        frame = QMFrame::frameWithCanvas(badge.get());
        frame->setFrame(qm::Rect(0, 0, 100, 50));
        badge->rootGroup()->addGraphic(frame);
        addRectangleTo(*badge, qm::Rect(10, 10, 30, 20), tint);
        // Hidden, it still counts among the badge's four graphics (frame, two rectangles, nested
        // symbol) but has to be absent once the symbol is replaced by what it draws.
        addRectangleTo(*badge, qm::Rect(0, 0, 5, 5), red)->setIsHidden(true);
        nested = QMSymbol::symbolWithCanvas(badge.get());
        nested->setFrame(qm::Rect(60, 10, 20, 20));
        badge->rootGroup()->addGraphic(nested);
        nested->setSymbolProviderID(dot->symbolProviderID());

        // The host shows the badge at anchor (150, 80) with offset (20, 10), in blue.
        blue = library().addColorWithName("Blue", qm::Color::rgb(0, 0, 1));
        symbol = QMSymbol::symbolWithCanvas(canvas.get());
        // Canvas position is anchor plus offset: 150 + 20 = 170 and 80 + 10 = 90, the corner that
        // the replacement test starts from.
        symbol->setAnchorX(150);
        symbol->setAnchorY(80);
        symbol->setFrame(qm::Rect(20, 10, 100, 50));
        canvas->rootGroup()->addGraphic(symbol);
        symbol->setSymbolProviderID(badge->symbolProviderID());
        // A parameter's value is stored on the symbol under VIRTUAL__ plus the parameter's
        // identifier. Only this symbol turns blue; the tint colour in the library stays green.
        symbol->setValueForKey(qm::Value(blue), QStringLiteral("VIRTUAL__") + tint->identifier());
        // Drops the steps recorded while building, so a test may expect canUndo to be false after
        // undoing its own single step.
        resetUndo(*document);
    }
    QMLibrary &library() { return *document->library(); }
    std::shared_ptr<QMRectangle> addRectangleTo(QMCanvas &on, const qm::Rect &r, const QMLibraryItemPtr &fill)
    {
        auto rect = QMRectangle::rectangleWithCanvas(&on);
        rect->setFrame(r);
        rect->setFill(fill);
        on.rootGroup()->addGraphic(rect);
        return rect;
    }
    // The shapes of a canvas as (fill colour, rectangle in canvas space), at every depth.
    struct Shape {
        // Held by value because a clone's library has colour objects of its own, which would not
        // compare equal by pointer.
        qm::Color fill;
        qm::Rect rect;
    };
    // Rectangles whose fill is not a QMColor, and shapes that are no rectangles, are left out
    // without notice, so a size check on the result counts just the colour-filled rectangles.
    static std::vector<Shape> shapesOf(const QMCanvas &c)
    {
        std::vector<Shape> result;
        for (const auto &graphic : c.allShapes())
            if (auto rect = std::dynamic_pointer_cast<QMRectangle>(graphic))
                if (auto color = std::dynamic_pointer_cast<QMColor>(rect->fill()))
                    result.push_back({color->nsColor(), rect->rectInCanvasSpace()});
        return result;
    }
    static int countOf(const QMCanvas &c, const std::function<bool(QMGraphic &)> &test)
    {
        int n = 0;
        for (const auto &graphic : c.allGraphics())
            n += test(*graphic) ? 1 : 0;
        return n;
    }
    static void expectRect(const qm::Rect &actual, const qm::Rect &expected)
    {
        EXPECT_TRUE(actual.isClose(expected)) << actual.origin.x << ", " << actual.origin.y << ", "
                                              << actual.size.width << ", " << actual.size.height;
    }

    std::shared_ptr<QMCanvas> dot;
    std::shared_ptr<QMCanvas> badge;
    QMLibraryItemPtr red;
    QMLibraryItemPtr tint;
    QMLibraryItemPtr blue;
    std::shared_ptr<QMFrame> frame;
    std::shared_ptr<QMSymbol> nested;
    std::shared_ptr<QMSymbol> symbol;
};

TEST_F(CanvasCloneTest, ACloneWithoutSymbolIsAnUnchangedCopyInADocumentOfItsOwn)
{
    // Watches the clone's document without owning it. The inner block ends the clone's life, after
    // which expired() shows that nothing else still holds the temporary document.
    std::weak_ptr<void> temporary;
    {
        auto clone = QMCanvasClone::cloneOfCanvas(*badge, nullptr, {}, false, document.get());
        ASSERT_TRUE(clone);
        temporary = clone->document()->weak_from_this();
        QMCanvas &copy = *clone->canvas();
        EXPECT_EQ(copy.name(), "Badge");
        EXPECT_EQ(copy.identifier(), badge->identifier());
        EXPECT_EQ(clone->document()->desks().front()->canvases().at(1).get(), &copy);
        EXPECT_EQ(copy.allGraphics().size(), badge->allGraphics().size());
        for (std::size_t i = 0; i < copy.allGraphics().size(); ++i) {
            EXPECT_NE(copy.allGraphics()[i], badge->allGraphics()[i]);
            expectRect(copy.allGraphics()[i]->rectInCanvasSpace(), badge->allGraphics()[i]->rectInCanvasSpace());
        }
        // Its items are copies in its own library.
        auto copiedTint = clone->library()->itemWithIdentifier(tint->identifier());
        // Copies keep their identifiers, which is how the tint can be looked up in another
        // library; the checks below then show that it is a separate object.
        ASSERT_TRUE(copiedTint);
        EXPECT_NE(copiedTint, tint);
        EXPECT_EQ(copiedTint->library(), clone->library());
    }
    EXPECT_TRUE(temporary.expired());
    EXPECT_EQ(badge->allGraphics().size(), 4u);
}

TEST_F(CanvasCloneTest, CopiedGraphicsHaveTheirAnchorsAtTheDefaultPlaceAsPastedOnesDo)
{
    // Anchors away from their default place, in the host and in the dot it shows.
    auto offAnchor = [&](QMCanvas &on) {
        auto rect = addRectangleTo(on, qm::Rect(5, 6, 10, 10), red);
        rect->setAnchorX(30);
        rect->setAnchorY(40);
        return rect;
    };
    auto hostRect = offAnchor(*canvas);
    offAnchor(*dot);
    auto dotSymbol = QMSymbol::symbolWithCanvas(canvas.get());
    dotSymbol->setFrame(qm::Rect(200, 0, 20, 20));
    canvas->rootGroup()->addGraphic(dotSymbol);
    dotSymbol->setSymbolProviderID(dot->symbolProviderID());
    // Measured before cloning: moving an anchor to its default place must be made up for
    // elsewhere, so the copy has to cover this same rectangle in canvas space.
    const qm::Rect placed = hostRect->rectInCanvasSpace();

    // Groups are checked as well as shapes: if a member's anchor moved without the group being
    // measured anew, the group's stored x, y, width and height could disagree with bounds().
    auto expectAnchorsAtDefaultPlace = [](const QMCanvas &copy) {
        // Groups whose members moved measure them again.
        for (const auto &graphic : copy.allGroups()) {
            const QMGroup &group = *graphic->asGroup();
            EXPECT_EQ(qm::Rect(group.x(), group.y(), group.width(), group.height()), group.bounds())
                << group.name().toStdString();
        }
        for (const auto &graphic : copy.allShapes()) {
            auto *rect = dynamic_cast<QMRectangle *>(graphic.get());
            // ASSERT in a lambda leaves just the lambda, which must return void for it; the test
            // itself goes on after the call.
            ASSERT_TRUE(rect);
            SCOPED_TRACE(rect->name().toStdString());
            EXPECT_FALSE(rect->hasDirtyAnchor());
            EXPECT_EQ(rect->x(), 0);
            // The default place depends on the canvas direction: a rectangle 10 high has y = 0 on
            // an unflipped canvas and y = −10 on a flipped one.
            EXPECT_EQ(rect->y(), copy.isFlipped() ? -rect->height() : 0);
        }
    };
    // A copy whose import renames nothing, and one with symbols replaced.
    auto plain = QMCanvasClone::cloneOfCanvas(*dot, nullptr, {}, false, document.get());
    ASSERT_TRUE(plain);
    expectAnchorsAtDefaultPlace(*plain->canvas());
    auto flattened = QMCanvasClone::cloneOfCanvas(*canvas, nullptr, {}, true, document.get());
    ASSERT_TRUE(flattened);
    expectAnchorsAtDefaultPlace(*flattened->canvas());
    const auto &root = flattened->canvas()->rootGroup()->shapesAndGroups();
    // The host rectangle keeps its name in this copy, so it is found by name among the root's
    // direct members. The result is checked against end before it is read.
    auto copied = std::find_if(root.begin(), root.end(), [&](const auto &g) { return g->name() == hostRect->name(); });
    ASSERT_NE(copied, root.end());
    expectRect((*copied)->rectInCanvasSpace(), placed);
}

TEST_F(CanvasCloneTest, ASymbolBecomesPlainGraphicsThatDrawTheSameInOneUndoStep)
{
    const qm::Rect place = symbol->rectInCanvasSpace();
    expectRect(place, qm::Rect(170, 90, 100, 50));
    const std::size_t colours = library().colors().size();

    QMUndoManager &undo = *document->undoManager();
    undo.beginUndoGrouping();
    qm::MenuItem menu;
    // One entry is already present, so the symbol's own additions are seen after it: index 1 is
    // the separator and index 2 the command, three in all.
    menu.submenu.push_back(qm::MenuItem::make("Cut", "cut:"));
    symbol->populatePopUpMenu(menu);
    ASSERT_EQ(menu.submenu.size(), 3u);
    EXPECT_TRUE(menu.submenu[1]->isSeparator);
    EXPECT_EQ(menu.submenu[2]->title, "Replace Symbol With Its Content");
    EXPECT_EQ(menu.submenu[2]->action, "replaceSymbolWithContent");
    symbol->replaceSymbolWithContent();
    undo.endUndoGrouping();

    EXPECT_EQ(countOf(*canvas, [](QMGraphic &g) { return dynamic_cast<QMSymbol *>(&g) != nullptr; }), 0);
    EXPECT_EQ(countOf(*canvas, [](QMGraphic &g) { return dynamic_cast<QMFrame *>(&g) != nullptr; }), 0);
    ASSERT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
    const auto shapes = shapesOf(*canvas);
    ASSERT_EQ(shapes.size(), 2u); // the hidden rectangle is gone
    // The two shapes are told apart by colour, not by order: blue lands at 170 + 10 = 180, 90 + 10
    // = 100, and the dot's red at 170 + 60 = 230, 100.
    for (const Shape &shape : shapes) {
        if (shape.fill == qm::Color::rgb(0, 0, 1)) {
            expectRect(shape.rect, qm::Rect(place.origin.x + 10, place.origin.y + 10, 30, 20));
        } else {
            EXPECT_EQ(shape.fill, qm::Color::rgb(1, 0, 0));
            expectRect(shape.rect, qm::Rect(place.origin.x + 60, place.origin.y + 10, 20, 20));
        }
    }
    // The parameter's value came along as a colour of its own; the provider is untouched.
    EXPECT_GT(library().colors().size(), colours);
    EXPECT_EQ(std::dynamic_pointer_cast<QMColor>(tint)->nsColor(), qm::Color::rgb(0, 1, 0));
    EXPECT_EQ(badge->allGraphics().size(), 4u);
    // Compared exactly, and the undo name's capitals differ from those of the menu title above, so
    // the two texts are checked separately.
    EXPECT_EQ(undo.undoActionName(), "Replace Symbol with its Content");

    undo.undo();
    // Graphics holds pointers, so equality means that the original symbol object is back, not an
    // equal one made anew.
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups(), (QMGroup::Graphics{symbol}));
    EXPECT_FALSE(undo.canUndo());
}

// Width drives displayWidth of a bar that is 10 wide in the badge, and the host symbol gives it
// 70. The clone must have that number written into the bar itself, since no parameter variable may
// be left there to supply it.
TEST_F(CanvasCloneTest, AVariableParameterIsWrittenIntoTheCopyAndThenRemoved)
{
    auto width = library().addVariableWithName("Width", QMVariableKindNumber);
    width->setUsage(QMLibraryItemUsageParameter);
    auto bar = addRectangleTo(*badge, qm::Rect(0, 40, 10, 5), red);
    bar->useVariable(width, "displayWidth");
    // The symbol got its provider in SetUp, before Width existed, so its virtual properties are
    // brought up to date before a value is set for the new key.
    symbol->updateVirtualProperties();
    symbol->setValueForKey(qm::Value(70.0), QStringLiteral("VIRTUAL__") + width->identifier());

    QMCanvasClone::ParameterValues values;
    for (const auto &parameter : badge->symbolParameters())
        values[parameter->identifier()] = symbol->currentValueOfParameter(*parameter);
    auto clone = QMCanvasClone::cloneOfCanvas(*badge, symbol.get(), values, true, document.get());
    ASSERT_TRUE(clone);
    for (const auto &variable : clone->library()->variables())
        EXPECT_NE(variable->usage(), QMLibraryItemUsageParameter);
    bool found = false;
    for (const auto &graphic : clone->canvas()->allShapes())
        if (auto rect = std::dynamic_pointer_cast<QMRectangle>(graphic); rect && rect->width() == 70)
            found = true;
    EXPECT_TRUE(found);
    EXPECT_EQ(countOf(*clone->canvas(), [](QMGraphic &g) { return dynamic_cast<QMSymbol *>(&g) != nullptr; }), 0);
}

TEST_F(CanvasCloneTest, BoundingRectSkipsGraphicsWithoutArea)
{
    auto empty = addGroup(); // an empty group has no area
    // These two span 10 to 40 by 20 to 60 and 50 to 60 by 0 to 10, so the union runs from (10, 0)
    // to (60, 60), that is 50 × 60.
    auto box = addRectangle(10, 20, 30, 40);
    auto other = addRectangle(50, 0, 10, 10);
    EXPECT_EQ(QMCanvasClone::boundingRectOfGraphics({empty}), qm::Rect());
    expectRect(QMCanvasClone::boundingRectOfGraphics({empty, box, other}), qm::Rect(10, 0, 50, 60));
}

TEST_F(CanvasCloneTest, FlatteningNamesThePastesAsOnePasteAtATimeWould)
{
    // The host holds "Rectangle" and "Rectangle 3" and three dots, the first named
    // "Rectangle 2": once it is replaced its number is free for the next paste. Each dot
    // becomes a group holding its rectangle.
    canvas->rootGroup()->removeGraphics({symbol.get()});
    addRectangleTo(*canvas, qm::Rect(0, 0, 5, 5), red)->setName("Rectangle");
    addRectangleTo(*canvas, qm::Rect(10, 0, 5, 5), red)->setName("Rectangle 3");
    dot->allGraphics().front()->setName("Rectangle");
    for (int i = 0; i < 3; ++i) {
        auto dotSymbol = QMSymbol::symbolWithCanvas(canvas.get());
        dotSymbol->setFrame(qm::Rect(30 * i, 40, 20, 20));
        canvas->rootGroup()->addGraphic(dotSymbol);
        dotSymbol->setSymbolProviderID(dot->symbolProviderID());
        if (i == 0)
            dotSymbol->setName("Rectangle 2");
    }
    auto namesOf = [](const QMCanvas &c) {
        QStringList names;
        for (const auto &graphic : c.allGraphics())
            names << graphic->name();
        return names;
    };
    auto flattened = QMCanvasClone::cloneOfCanvas(*canvas, nullptr, {}, true, document.get());
    ASSERT_TRUE(flattened);
    // Each replacement by itself, every paste naming afresh.
    auto oneByOne = cloneUnpackingOneSymbolAtATime(*canvas, *document);
    ASSERT_TRUE(oneByOne);
    EXPECT_EQ(namesOf(*flattened->canvas()), namesOf(*oneByOne->canvas()));
    // Traced: the first paste finds Rectangle, Rectangle 2 (the symbol being replaced) and
    // Rectangle 3 taken and becomes 4; with that symbol gone the second takes 2; the third skips
    // 2, 3 and 4 and becomes 5. The literal list also catches both ways going wrong alike.
    EXPECT_EQ(namesOf(*flattened->canvas()),
              QStringList({"Rectangle", "Rectangle 3", "Group", "Group 2", "Group 3", "Rectangle 4", "Rectangle 2",
                           "Rectangle 5"}));
}

TEST_F(CanvasCloneTest, FlatteningPlacesTheContentAsReplacingOneSymbolAtATimeWould)
{
    // Around the badge, a dot before and after it in the root group and one in a subgroup
    // between two rectangles.
    auto addDot = [&](QMGroup &into, const qm::Rect &r) {
        auto dotSymbol = QMSymbol::symbolWithCanvas(canvas.get());
        dotSymbol->setFrame(r);
        into.addGraphic(dotSymbol);
        dotSymbol->setSymbolProviderID(dot->symbolProviderID());
        return dotSymbol;
    };
    QMGroup &root = *canvas->rootGroup();
    addDot(root, qm::Rect(0, 0, 20, 20));
    root.sendToBack({root.shapesAndGroups().back().get()});
    auto group = QMGroup::groupWithCanvas(canvas.get());
    root.addGraphic(group);
    auto first = addRectangleTo(*canvas, qm::Rect(0, 100, 5, 5), red);
    auto last = addRectangleTo(*canvas, qm::Rect(50, 100, 5, 5), blue);
    // addRectangleTo put both in the root. The shared pointers first and last keep them alive
    // between leaving the root and entering the group. Adding them around the dot gives the order
    // rectangle, dot, rectangle.
    root.removeGraphics({first.get(), last.get()});
    group->addGraphic(first);
    // The 20 × 20 dot canvas is shown at half size here and at double size for atEnd, so scaling
    // is tried as well as position.
    const qm::Rect inGroup = addDot(*group, qm::Rect(20, 100, 10, 10))->rectInCanvasSpace();
    group->addGraphic(last);
    const qm::Rect atEnd = addDot(root, qm::Rect(300, 0, 40, 40))->rectInCanvasSpace();

    // Every graphic, depth first: its name, its group's name, its place and its fill.
    auto layoutOf = [](const QMCanvas &c) {
        QStringList layout;
        for (const auto &graphic : c.allGraphics()) {
            const qm::Rect r = graphic->rectInCanvasSpace();
            QString fill;
            if (auto rect = std::dynamic_pointer_cast<QMRectangle>(graphic))
                if (auto color = std::dynamic_pointer_cast<QMColor>(rect->fill()))
                    fill = color->name();
            // The arg call with two strings fills %1 and %2 in a single pass; each later call
            // fills the lowest number left, so x, y, width, height and fill must follow in this
            // order.
            layout << QStringLiteral("%1 in %2 at %3,%4 %5x%6 %7")
                          .arg(graphic->name(), graphic->group() ? graphic->group()->name() : QString())
                          .arg(r.origin.x)
                          .arg(r.origin.y)
                          .arg(r.size.width)
                          .arg(r.size.height)
                          .arg(fill);
        }
        return layout;
    };
    auto flattened = QMCanvasClone::cloneOfCanvas(*canvas, nullptr, {}, true, document.get());
    ASSERT_TRUE(flattened);
    auto oneByOne = cloneUnpackingOneSymbolAtATime(*canvas, *document);
    ASSERT_TRUE(oneByOne);
    EXPECT_EQ(layoutOf(*flattened->canvas()), layoutOf(*oneByOne->canvas()));
    EXPECT_EQ(countOf(*flattened->canvas(), [](QMGraphic &g) { return dynamic_cast<QMSymbol *>(&g) != nullptr; }), 0);
    // The root holds the first dot, the badge, the subgroup and the last dot, in that order;
    // the subgroup's dot stays between its rectangles.
    const auto &members = flattened->canvas()->rootGroup()->shapesAndGroups();
    // ASSERT, since the indexing below would otherwise read past the end. Index 2 is the subgroup:
    // the first dot is 0 and the badge 1.
    ASSERT_EQ(members.size(), 4u);
    auto *subgroup = dynamic_cast<QMGroup *>(members[2].get());
    ASSERT_TRUE(subgroup);
    ASSERT_EQ(subgroup->shapesAndGroups().size(), 3u);
    EXPECT_TRUE(dynamic_cast<QMRectangle *>(subgroup->shapesAndGroups()[0].get()));
    EXPECT_TRUE(dynamic_cast<QMGroup *>(subgroup->shapesAndGroups()[1].get()));
    EXPECT_TRUE(dynamic_cast<QMRectangle *>(subgroup->shapesAndGroups()[2].get()));
    expectRect(subgroup->shapesAndGroups()[1]->rectInCanvasSpace(), inGroup);
    expectRect(members[3]->rectInCanvasSpace(), atEnd);
}

TEST_F(CanvasCloneTest, FlatteningNamesNewItemsAsReplacingOneSymbolAtATimeWould)
{
    // The second badge, in red, brings a colour of its own. The first badge's name is free by
    // then, as when that badge has already been replaced.
    symbol->setName("Tint 2");
    auto second = QMSymbol::symbolWithCanvas(canvas.get());
    second->setFrame(qm::Rect(20, 100, 100, 50));
    canvas->rootGroup()->addGraphic(second);
    second->setSymbolProviderID(badge->symbolProviderID());
    // Blue in one badge and red in the other: a single colour could not stand for tint in both, so
    // the second brings one more that needs a name next to the first.
    second->setValueForKey(qm::Value(red), QStringLiteral("VIRTUAL__") + tint->identifier());
    auto namesOf = [](const QMCanvasClone &clone) {
        QStringList names;
        for (const auto &graphic : clone.canvas()->allGraphics())
            names << graphic->name();
        for (const auto &color : clone.library()->colors())
            names << color->name();
        return names;
    };
    auto flattened = QMCanvasClone::cloneOfCanvas(*canvas, nullptr, {}, true, document.get());
    ASSERT_TRUE(flattened);
    auto oneByOne = cloneUnpackingOneSymbolAtATime(*canvas, *document);
    ASSERT_TRUE(oneByOne);
    EXPECT_EQ(namesOf(*flattened).join(", "), namesOf(*oneByOne).join(", "));
    // No symbol is left in the flattened clone, so this name was given anew, after the symbol that
    // held it was out of the way.
    EXPECT_TRUE(namesOf(*flattened).contains("Tint 2"));
}

TEST_F(CanvasCloneTest, CanvasesShowingOneAnotherInACircleStopWithASymbol)
{
    // A damaged document: the dot shows the badge, which shows the dot.
    auto back = QMSymbol::symbolWithCanvas(dot.get());
    back->setFrame(qm::Rect(0, 0, 10, 10));
    dot->rootGroup()->addGraphic(back);
    back->setSymbolProviderID(badge->symbolProviderID());
    resetUndo(*document);

    symbol->replaceSymbolWithContent();
    // Traced: the badge gives the blue rectangle, the dot inside it gives the red one, and back,
    // which would show the badge a second time, stays a symbol. Hence one symbol and two shapes.
    EXPECT_EQ(countOf(*canvas, [](QMGraphic &g) { return dynamic_cast<QMSymbol *>(&g) != nullptr; }), 1);
    EXPECT_EQ(shapesOf(*canvas).size(), 2u);
}

} // namespace
