// Control desks: the state canvases each control kind starts with, their graphics and shared
// library colours, names derived from the desk, bound cap lines and the archive.
#include "DocumentTestSupport.h"

#include <QStringList>

#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "graphics/QMPath.h"
#include "graphics/QMRoundedRectangle.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "library/QMShadow.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "platform/Logger.h"

namespace {

// Builds control desks in a fresh document for each test. A desk lists its canvases in order of
// creation and also maps state keys to them, so the tests reach a canvas by index or by key and
// check that both lead to the same one.
class QMControlDeskTest : public DocumentTest {
protected:
    // The library item maker and the archive classes are put in place before the document is made.
    // Control desks fill its library with shared items, and the archive test reads a document
    // back.
    void SetUp() override
    {
        DocumentTest::SetUp();
        QMStandardLibraryItemMaker::install();
        QMDocument::registerArchiveClasses();
        document = QMDocument::makeDocument();
    }
    // Keeps the map's own order, which is the order of creation and not the alphabet: a text field
    // gives Normal before Disabled. Comparing two of these lists therefore checks the order too.
    static QStringList stateKeys(const QMDesk &desk)
    {
        QStringList keys;
        for (const auto &[key, canvas] : desk.specialCanvases())
            keys << key;
        return keys;
    }
    static QStringList canvasNames(const QMDesk &desk)
    {
        QStringList names;
        for (const auto &canvas : desk.canvases())
            names << canvas->name();
        return names;
    }
    // The comparison adds 0 or 1 per item. A result of 1 shows both that the item exists and that
    // it was not added twice.
    int countItemsNamed(const QString &name) const
    {
        int count = 0;
        for (const auto &item : document->library()->allItems())
            count += item->name() == name;
        return count;
    }
    std::shared_ptr<QMDocument> document;
};

// The size comes before the position here, while qm::Rect takes the position first, so the test
// that builds the expected bounds swaps the pairs. The last number is how many shapes and groups
// the canvas starts with.
struct StateCanvas {
    const char *key;
    double w, h, x, y;
    int graphics;
};

// A bounded set names canvases that share cap lines: moving a line in one moves it in the others.
// Canvases left out of the sets, such as the dividers of a segmented control, keep lines of their
// own.
struct ControlCase {
    int control;
    const char *deskName;
    std::vector<StateCanvas> canvases; // in the order of creation
    std::vector<std::vector<const char *>> boundedSets;
};

// Built once on first use and then shared by reference. The canvases have to stay in creation
// order because they are compared by index, while the order within a bounded set does not matter.
// For the button, canvases 60 high stand at 0, 100 and 200, which leaves 40 between them. For the
// segmented control the first divider column begins at 265, 40 past the 225 width of the states.
// The stepper has a desk but no canvases.
const std::vector<ControlCase> &controlCases()
{
    static const std::vector<ControlCase> cases = {
        {1, "Button",
         {{"Selected", 136, 60, 0, 0, 1}, {"Highlighted", 136, 60, 0, 100, 1}, {"Normal", 136, 60, 0, 200, 1}},
         {{"Normal", "Highlighted", "Selected"}}},
        {2, "Stepper", {}, {}},
        {3, "Progress View", {{"Progress", 180, 32, 0, 0, 1}, {"Track", 180, 32, 0, 62, 1}}, {}},
        {4, "Switch Control", {{"On", 81, 61, 0, 0, 2}, {"Off", 81, 61, 0, 91, 2}}, {}},
        {5, "Slider",
         {{"Thumb Normal", 64, 64, 11, 0, 1},
          {"Thumb Highlighted", 64, 64, 105, 0, 1},
          {"Track Minimum", 180, 32, 0, 94, 1},
          {"Track Maximum", 180, 32, 0, 156, 1}},
         {}},
        {6, "Segmented Control",
         {{"Selected", 225, 59, 0, 0, 1},
          {"Highlighted", 225, 59, 0, 99, 1},
          {"Normal", 225, 59, 0, 198, 1},
          {"Selected / Normal", 59, 59, 265, 198, 2},
          {"Normal / Normal", 59, 59, 364, 198, 2},
          {"Normal / Selected", 59, 59, 463, 198, 2},
          {"Selected / Highlighted", 59, 59, 265, 99, 2},
          {"Highlighted / Selected", 59, 59, 463, 99, 2},
          {"Normal / Highlighted", 59, 59, 265, 0, 2},
          {"Highlighted / Normal", 59, 59, 463, 0, 2}},
         {{"Normal", "Selected", "Highlighted"}}},
        {7, "Text Field", {{"Normal", 127, 60, 0, 90, 1}, {"Disabled", 127, 60, 0, 0, 1}}, {{"Normal", "Disabled"}}},
        {8, "Toolbar",
         {{"Background", 350, 74, 0, 120, 1}, {"Background Shadow", 350, 74, 0, 0, 1}},
         {{"Background", "Background Shadow"}}},
        {9, "Tab Bar",
         {{"Background", 350, 79, 0, 120, 1},
          {"Background Shadow", 350, 79, 0, 0, 1},
          {"Selection Indicator", 190, 69, 80, -120, 1}},
         {}},
        {10, "Navigation Bar",
         {{"Background", 350, 79, 0, 120, 1},
          {"Background Shadow", 350, 79, 0, 0, 1},
          {"Back Indicator", 110, 79, 360, 120, 2},
          {"Back Indicator Mask", 110, 79, 360, 0, 1}},
         {{"Background", "Background Shadow", "Back Indicator", "Back Indicator Mask"}}},
        {11, "Search Bar",
         {{"Background", 350, 74, 0, 120, 1},
          {"Scope Bar Background", 350, 74, 0, 16, 1},
          {"Search Field Background", 350, 74, 0, -88, 1},
          {"Search Field Background - Disabled", 350, 74, 0, -192, 1},
          {"Scope Button - Normal", 350, 74, 0, -296, 1},
          {"Scope Button - Selected", 350, 74, 0, -400, 1},
          {"Normal / Normal", 74, 74, 0, -504, 3},
          {"Selected / Normal", 74, 74, 138, -504, 3},
          {"Normal / Selected", 74, 74, 276, -504, 3},
          {"Search Icon - Normal", 74, 74, 380, 120, 2},
          {"Clear Icon - Normal", 74, 74, 484, 120, 1}},
         {{"Background", "Scope Bar Background", "Search Field Background", "Search Field Background - Disabled",
           "Scope Button - Normal", "Scope Button - Selected", "Normal / Normal", "Selected / Normal",
           "Normal / Selected", "Search Icon - Normal", "Clear Icon - Normal"}}},
        {12, "Bar Button Item",
         {{"Highlighted", 74, 74, 0, 0, 1}, {"Normal", 74, 74, 0, 100, 1}},
         {{"Normal", "Highlighted"}}},
        {13, "Back Bar Button Item",
         {{"Highlighted", 74, 74, 0, 0, 1}, {"Normal", 74, 74, 0, 100, 1}},
         {{"Normal", "Highlighted"}}},
    };
    return cases;
}

TEST_F(QMControlDeskTest, EachControlKindGetsItsStateCanvases)
{
    for (const ControlCase &c : controlCases()) {
        SCOPED_TRACE(c.deskName);
        // The desks pile up in one document, but each kind occurs once in the table, so no desk
        // name gets a number.
        auto desk = document->addNewDeskForControl(c.control);
        EXPECT_EQ(document->selectedDesk(), desk);
        EXPECT_EQ(desk->name(), c.deskName);
        // The sizes are asserted before the loop, so indexing by the table cannot run past the end
        // of the desk's list.
        ASSERT_EQ(desk->canvases().size(), c.canvases.size());
        ASSERT_EQ(desk->specialCanvases().size(), c.canvases.size());
        for (std::size_t i = 0; i < c.canvases.size(); ++i) {
            const StateCanvas &s = c.canvases[i];
            SCOPED_TRACE(s.key);
            const auto canvas = desk->canvases()[i];
            EXPECT_EQ(desk->specialCanvases().value(s.key), canvas);
            EXPECT_EQ(canvas->name(), QString::fromLatin1(c.deskName) + " - " + s.key);
            EXPECT_EQ(canvas->bounds(), qm::Rect(s.x, s.y, s.w, s.h));
            EXPECT_TRUE(canvas->isFlipped());
            EXPECT_EQ(canvas->usage(), 2);
            // The origin lies 15 in from the left and 15 short of the height. A button canvas 60
            // high has it at (15, 45), and a tab bar background 79 high at (15, 64).
            EXPECT_EQ(canvas->origin(), qm::Point(15, s.h - 15));
            EXPECT_TRUE(canvas->isControlStateCanvas());
            EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), std::size_t(s.graphics));
        }
        ASSERT_EQ(desk->setsOfBoundedCanvases().size(), c.boundedSets.size());
        for (std::size_t i = 0; i < c.boundedSets.size(); ++i) {
            // Filled by looking the keys up in this desk, so the sets are compared by canvas and
            // not by name.
            QMDesk::CanvasSet expected;
            for (const char *key : c.boundedSets[i])
                expected.insert(desk->specialCanvases().value(key));
            EXPECT_TRUE(desk->setsOfBoundedCanvases()[i].hasSameElements(expected));
        }
    }
}

TEST_F(QMControlDeskTest, CanvasesTakeTheirInsetsAndScissorsMode)
{
    struct Case {
        int control;
        const char *key;
        int scissorsMode;
        double top, left, bottom, right; // effective insets
    };
    // The insets alone do not tell these cases apart: the progress track and the divider both have
    // four zeros, but the track has scissors mode 3 and the divider 0.
    const Case cases[] = {
        {1, "Normal", 3, 14, 19, 14, 19},
        {6, "Normal", 3, 5, 5, 5, 5},
        {6, "Normal / Normal", 0, 0, 0, 0, 0}, // dividers drop their insets
        {9, "Background Shadow", 3, 39, 0, 0, 0},
        {12, "Highlighted", 3, 9, 5, 9, 5},
        {3, "Track", 3, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.control).arg(c.key).toStdString());
        // Kind 6 occurs twice, so its second desk gets a numbered name. The lookup goes by state
        // key, which the number does not touch.
        auto canvas = document->addNewDeskForControl(c.control)->specialCanvases().value(c.key);
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->scissorsMode(), c.scissorsMode);
        EXPECT_DOUBLE_EQ(canvas->capTopEffectivePosition(), c.top);
        EXPECT_DOUBLE_EQ(canvas->capLeftEffectivePosition(), c.left);
        EXPECT_DOUBLE_EQ(canvas->capBottomEffectivePosition(), c.bottom);
        EXPECT_DOUBLE_EQ(canvas->capRightEffectivePosition(), c.right);
    }
}

TEST_F(QMControlDeskTest, ButtonStatesAreStyledFromSharedColours)
{
    auto desk = document->addNewDeskForControl(1);
    QMLibrary &library = *document->library();
    auto base = library.itemWithIdentifier("baseColor");
    auto highlighted = library.itemWithIdentifier("highlightedColor");
    auto selected = library.itemWithIdentifier("selectedColor");
    // Checked before the static casts below, which do not verify anything at run time; a missing
    // item ends the test here.
    ASSERT_TRUE(base && highlighted && selected);
    EXPECT_EQ(base->name(), "Base Color");
    const qm::Color baseValue = std::static_pointer_cast<QMColor>(base)->nsColor();
    EXPECT_NEAR(baseValue.red, 0.031, 1e-9);
    EXPECT_NEAR(baseValue.green, 0.478, 1e-9);
    EXPECT_NEAR(baseValue.blue, 1.0, 1e-9);
    // The derived colours keep a link to the base and an amount, so their value must match the
    // base highlighted by that amount: 0.6 for the highlighted colour and 0.2 for the selected
    // one.
    for (const auto &[item, amount] : {std::pair{highlighted, 0.6}, std::pair{selected, 0.2}}) {
        auto color = std::static_pointer_cast<QMColor>(item);
        EXPECT_EQ(color->parentColor(), base);
        EXPECT_EQ(color->operation(), QMColor::OperationHighlight);
        EXPECT_DOUBLE_EQ(color->operationAmount(), amount);
        EXPECT_EQ(color->nsColor(), std::static_pointer_cast<QMColor>(base)->nsColorWithHighlight(amount));
    }

    struct Case {
        const char *key;
        QMLibraryItemPtr fill, stroke, text;
    };
    // Items are compared by identity, so a copy with the same colour would fail. A normal button
    // has no fill, which is expressed by the library's null item and not by a null pointer.
    const Case cases[] = {
        {"Selected", selected, selected, library.whiteColor()},
        {"Highlighted", highlighted, base, base},
        {"Normal", QMLibraryItemPtr(library.nullItem()), base, base},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const auto &shapes = desk->specialCanvases().value(c.key)->rootGroup()->shapesAndGroups();
        ASSERT_EQ(shapes.size(), 1u);
        auto rect = std::dynamic_pointer_cast<QMRoundedRectangle>(shapes.front());
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(qm::Rect(rect->displayAnchorX(), rect->displayAnchorY(), rect->displayWidth(), rect->displayHeight()),
                  qm::Rect(0.5, 0.5, 105, 29));
        EXPECT_EQ(rect->cornerRadius(), 14);
        EXPECT_EQ(rect->fill(), c.fill);
        EXPECT_EQ(rect->strokeColor(), c.stroke);
        EXPECT_EQ(rect->strokeWidth(), 1);
        EXPECT_EQ(rect->fontColor(), c.text);
        EXPECT_EQ(rect->text(), "Title");
        EXPECT_EQ(rect->fontSize(), 18);
        EXPECT_EQ(rect->verticalAlignment(), 1);
        EXPECT_TRUE(rect->fillOuterShadow()->isNull());
    }
}

TEST_F(QMControlDeskTest, ShapesWithoutTextAndWithShadowsAndGradients)
{
    QMLibrary &library = *document->library();
    auto progress = document->addNewDeskForControl(3)->specialCanvases().value("Track");
    auto bar = std::dynamic_pointer_cast<QMRoundedRectangle>(progress->rootGroup()->shapesAndGroups().front());
    ASSERT_NE(bar, nullptr);
    // A bar without a title has an empty text, and its absent stroke is an item that reports
    // itself as null, so it can be asked without a pointer check.
    EXPECT_EQ(bar->text(), "");
    EXPECT_EQ(bar->fill(), library.itemWithIdentifier("trackColor"));
    EXPECT_TRUE(bar->strokeColor()->isNull());

    auto on = document->addNewDeskForControl(4)->specialCanvases().value("On");
    // Shapes are listed from back to front, so the last of the two is the knob on top.
    auto knob = std::dynamic_pointer_cast<QMOval>(on->rootGroup()->shapesAndGroups().back());
    ASSERT_NE(knob, nullptr);
    auto shadow = std::dynamic_pointer_cast<QMShadow>(knob->fillOuterShadow());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->name(), "Switch Knob Shadow");
    EXPECT_EQ(shadow->yOffset(), -4);
    EXPECT_EQ(shadow->blurRadius(), 2.5);
    EXPECT_EQ(shadow->opacity(), 0.25);
    EXPECT_EQ(shadow->color(), library.blackColor());
    EXPECT_EQ(knob->fill(), library.whiteColor());

    auto toolbar = document->addNewDeskForControl(8)->specialCanvases().value("Background Shadow");
    auto gradient = std::dynamic_pointer_cast<QMGradient>(
        std::static_pointer_cast<QMPathGraphic>(toolbar->rootGroup()->shapesAndGroups().front())->fill());
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->name(), "Toolbar Shadow Gradient");
    // The two end colours are library items of their own, named after the gradient, and each must
    // be there exactly once.
    EXPECT_EQ(countItemsNamed("Toolbar Shadow Gradient Top Color"), 1);
    EXPECT_EQ(countItemsNamed("Toolbar Shadow Gradient Bottom Color"), 1);
}

TEST_F(QMControlDeskTest, SecondDeskReusesLibraryItemsAndNamesItsCanvasesAfterItself)
{
    auto first = document->addNewDeskForControl(1);
    // The library already holds the button colours by now, so the second desk takes them from
    // there, and the strokes of both desks are the same object. The name Button is taken, so the
    // desk gets a number and its canvases carry it too.
    auto second = document->addNewDeskForControl(1);
    EXPECT_EQ(second->name(), "Button 2");
    EXPECT_EQ(canvasNames(*second),
              QStringList({"Button 2 - Selected", "Button 2 - Highlighted", "Button 2 - Normal"}));
    for (const char *name : {"Base Color", "Highlighted Color", "Selected Color"})
        EXPECT_EQ(countItemsNamed(name), 1) << name;
    auto firstNormal = first->specialCanvases().value("Normal")->rootGroup()->shapesAndGroups().front();
    auto secondNormal = second->specialCanvases().value("Normal")->rootGroup()->shapesAndGroups().front();
    EXPECT_EQ(std::static_pointer_cast<QMPathGraphic>(firstNormal)->strokeColor(),
              std::static_pointer_cast<QMPathGraphic>(secondNormal)->strokeColor());

    // A slider needs the selected colour and the track colour: only the track colour is new.
    const std::size_t colors = document->library()->colors().size();
    document->addNewDeskForControl(5);
    EXPECT_EQ(document->library()->colors().size(), colors + 1);
    EXPECT_EQ(countItemsNamed("Selected Color"), 1);
}

TEST_F(QMControlDeskTest, ItemOfAnotherClassUnderTheIdentifierIsNotReused)
{
    // A shadow that happens to be called "Base Color".
    auto impostor = document->library()->addShadowWithName("Base Color", document->library()->blackColor(), 0, 0, 1, 1);
    // The premise of the test: the identifier follows from the name, so the shadow occupies the
    // one under which the base colour is expected. The same identifier must not be enough for
    // reuse, because the class differs.
    ASSERT_EQ(impostor->identifier(), "baseColor");
    auto desk = document->addNewDeskForControl(12);
    auto normal = std::static_pointer_cast<QMPathGraphic>(
        desk->specialCanvases().value("Normal")->rootGroup()->shapesAndGroups().front());
    EXPECT_NE(normal->fill(), impostor);
    EXPECT_EQ(normal->fill()->type(), 5);
    EXPECT_NE(normal->fill()->name(), "Base Color"); // the library found a free name
    // One stand-in serves every use in the set-up, the highlighted colour's parent included.
    int baseColors = 0;
    // This list holds colours only, so the shadow is not counted although its name fits. Matching
    // the start of the name finds the colour under whatever free name it was given.
    for (const auto &color : document->library()->colors())
        baseColors += color->name().startsWith("Base Color");
    EXPECT_EQ(baseColors, 1);
    auto highlighted = std::static_pointer_cast<QMPathGraphic>(
        desk->specialCanvases().value("Highlighted")->rootGroup()->shapesAndGroups().front());
    EXPECT_EQ(std::static_pointer_cast<QMColor>(highlighted->fill())->parentColor(), normal->fill());
    EXPECT_EQ(highlighted->strokeColor(), normal->fill());
}

TEST_F(QMControlDeskTest, RenamingTheDeskRenamesItsStateCanvases)
{
    auto desk = document->addNewDeskForControl(6);
    // Each state canvas gets a name built anew from the desk name and its key, so a key with a
    // slash such as "Selected / Normal" carries over unchanged.
    desk->setName("Tabs");
    EXPECT_EQ(desk->specialCanvases().value("Normal")->name(), "Tabs - Normal");
    EXPECT_EQ(desk->specialCanvases().value("Selected / Normal")->name(), "Tabs - Selected / Normal");
    for (const auto &canvas : desk->canvases())
        EXPECT_TRUE(canvas->name().startsWith("Tabs - ")) << canvas->name().toStdString();
    // State keys are capitalised in names, and names already taken are numbered.
    desk->setSpecialCanvases({{"normal", desk->canvases().front()}});
    // Only the first canvas, made for Selected, is mapped now. The former Normal canvas still
    // holds "Tabs - Normal", so this one becomes "Tabs - Normal 2". On the next rename the
    // unmapped canvases keep their old names, so "Pills - Normal" is free and needs no number.
    desk->syncNamesOfSpecialCanvasesWithDeskName();
    EXPECT_EQ(desk->canvases().front()->name(), "Tabs - Normal 2");
    desk->setName("Pills");
    EXPECT_EQ(desk->canvases().front()->name(), "Pills - Normal");
}

TEST_F(QMControlDeskTest, BoundStatesShareCapLinesAndDividersStayIndependent)
{
    auto button = document->addNewDeskForControl(1);
    auto normal = button->specialCanvases().value("Normal");
    auto highlighted = button->specialCanvases().value("Highlighted");
    auto selected = button->specialCanvases().value("Selected");
    // A canvas in a bounded set passes a new position on to the others, whichever of them is
    // changed: Normal sets the left line here, and Selected sets the top line further down. The
    // positions that were not touched must agree as well.
    normal->setCapLeftPosition(30);
    for (const auto &canvas : {highlighted, selected}) {
        EXPECT_EQ(canvas->capLeftPosition(), 30);
        EXPECT_EQ(canvas->capRightPosition(), normal->capRightPosition());
        EXPECT_EQ(canvas->capTopPosition(), normal->capTopPosition());
        EXPECT_EQ(canvas->capBottomPosition(), normal->capBottomPosition());
    }
    selected->setCapTopPosition(-12);
    EXPECT_EQ(normal->capTopPosition(), -12);
    // Once the positions have been passed on, the desk must no longer report an update in
    // progress.
    EXPECT_FALSE(button->updatingCanvasCapPositions());

    auto segmented = document->addNewDeskForControl(6);
    auto divider = segmented->specialCanvases().value("Normal / Normal");
    auto other = segmented->specialCanvases().value("Selected / Normal");
    const double before = other->capLeftPosition();
    // Adding 7 guarantees a value that differs from the other divider's, so a position copied
    // across by mistake would show.
    divider->setCapLeftPosition(before + 7);
    EXPECT_EQ(other->capLeftPosition(), before);
    EXPECT_EQ(segmented->specialCanvases().value("Normal")->capLeftPosition(),
              segmented->specialCanvases().value("Selected")->capLeftPosition());
}

TEST_F(QMControlDeskTest, BeziersAreMirroredVertically)
{
    auto desk = document->addNewDeskForControl(10);
    const auto &shapes = desk->specialCanvases().value("Back Indicator")->rootGroup()->shapesAndGroups();
    ASSERT_EQ(shapes.size(), 2u);
    for (const auto &shape : shapes) {
        auto bezier = std::dynamic_pointer_cast<QMBezier>(shape);
        ASSERT_NE(bezier, nullptr);
        // The path is relative to the anchor, so the anchor is added to get its place on the
        // canvas. Negating the y range of 24.5 to 54.5 gives -54.5 to -24.5, so the origin moves
        // to -54.5 while the height stays 30.
        qm::Rect bounds = bezier->path()->bezierPath().controlPointBounds();
        bounds.origin = qm::Point(bounds.origin.x + bezier->anchorX(), bounds.origin.y + bezier->anchorY());
        // (40.5…55.5, 24.5…54.5) with y negated.
        EXPECT_EQ(bounds, qm::Rect(40.5, -54.5, 15, 30));
        EXPECT_EQ(bezier->lineCapStyle(), 1);
        EXPECT_TRUE(bezier->fill()->isNull());
    }
    // Both curves have the same bounds and differ in width: the one at the back is 7 wide and the
    // one in front 5.
    EXPECT_EQ(std::static_pointer_cast<QMBezier>(shapes[0])->strokeWidth(), 7);
    EXPECT_EQ(std::static_pointer_cast<QMBezier>(shapes[1])->strokeWidth(), 5);
}

TEST_F(QMControlDeskTest, UnknownKindLogsAndCreatesNothing)
{
    qm::Logger::clear();
    // The known kinds in the table run from 1 to 13, so 14 is the first one beyond them. The desk
    // itself is still created and returned; it just stays without canvases.
    auto desk = document->addNewDeskForControl(14);
    EXPECT_TRUE(desk->canvases().empty());
    EXPECT_TRUE(desk->specialCanvases().empty());
    EXPECT_TRUE(qm::Logger::messages().join("\n").contains("Unknown Control - cannot setup canvases in desk."));
}

TEST_F(QMControlDeskTest, AddingAControlDeskIsOneUndoStep)
{
    resetUndo(*document);
    QMUndoManager &undo = *document->undoManager();
    const std::size_t colors = document->library()->colors().size();
    // The explicit group gathers the new desk, its canvases and the colours added to the library
    // into one step.
    undo.beginUndoGrouping();
    document->addNewDeskForControl(7);
    undo.endUndoGrouping();
    EXPECT_EQ(document->desks().size(), 2u);
    undo.undo();
    EXPECT_EQ(document->desks().size(), 1u);
    // A single undo has to take back the library colours along with the desk. Redo then restores
    // the canvases under their keys in the order of creation.
    EXPECT_EQ(document->library()->colors().size(), colors);
    undo.redo();
    ASSERT_EQ(document->desks().size(), 2u);
    EXPECT_EQ(stateKeys(*document->desks().back()), QStringList({"Normal", "Disabled"}));
}

TEST_F(QMControlDeskTest, ControlDeskSurvivesTheDocumentArchive)
{
    auto desk = document->addNewDeskForControl(6);
    desk->specialCanvases().value("Normal")->setCapLeftPosition(4);
    const QByteArray data = document->archivedData();

    auto read = QMDocument::makeDocument();
    ASSERT_TRUE(read->readFromData(data));
    // A new document starts with one desk. Reading replaces it, so there are the two archived
    // desks and not three.
    ASSERT_EQ(read->desks().size(), 2u);
    auto readDesk = read->desks().back();
    EXPECT_EQ(readDesk->control(), 6);
    EXPECT_EQ(readDesk->name(), "Segmented Control");
    EXPECT_EQ(stateKeys(*readDesk), stateKeys(*desk));
    EXPECT_EQ(canvasNames(*readDesk), canvasNames(*desk));
    for (const auto &[key, canvas] : readDesk->specialCanvases()) {
        // The canvas must point back to the desk that was read. Its bounds and number of graphics
        // are matched with the source desk by key.
        EXPECT_EQ(canvas->desk(), readDesk.get());
        EXPECT_EQ(canvas->bounds(), desk->specialCanvases().value(key)->bounds());
        EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(),
                  desk->specialCanvases().value(key)->rootGroup()->shapesAndGroups().size());
    }
    ASSERT_EQ(readDesk->setsOfBoundedCanvases().size(), 1u);
    EXPECT_TRUE(readDesk->setsOfBoundedCanvases()[0].hasSameElements(
        {readDesk->specialCanvases().value("Normal"), readDesk->specialCanvases().value("Selected"),
         readDesk->specialCanvases().value("Highlighted")}));
    // The bound states still move together after reading.
    readDesk->specialCanvases().value("Selected")->setCapLeftPosition(6);
    // The left line was 4 when the document was archived, so finding 6 here shows that the value
    // came over from Selected through the set that was read.
    EXPECT_EQ(readDesk->specialCanvases().value("Highlighted")->capLeftPosition(), 6);
    auto fill = std::static_pointer_cast<QMPathGraphic>(
                    readDesk->specialCanvases().value("Selected")->rootGroup()->shapesAndGroups().front())
                    ->fill();
    // The fill must be the very item in the library that was read, not a separate copy with the
    // same colour; the shape would otherwise be cut off from its library colour.
    EXPECT_EQ(fill, read->library()->itemWithIdentifier("baseColor"));
}

} // namespace
