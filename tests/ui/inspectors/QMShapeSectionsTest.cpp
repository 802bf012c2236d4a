/*
 * Checks the inspector sections for shapes from both sides: what the user does to a control must
 * reach the selected graphics, and what changes in the model must show in the control. Each test
 * builds a panel on a fresh canvas document, selects graphics, finds a control by its section and
 * object name and drives it with simulated clicks and keys. It then reads the graphics by key, and
 * in many cases closes the undo group and undoes once to see the change taken back. The group has
 * to be closed before the undo is examined, because that is what ends the step.
 */
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QTest>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMStar.h"
#include "graphics/QMSymbol.h"
#include "ui/controls/QMNameFormatter.h"
#include "ui/controls/QMPopUpButton.h"
#include "ui/controls/QMStringButton.h"
#include "ui/controls/QMStringButtonView.h"
#include "ui/controls/QMTextField.h"
#include "ui/inspectors/InspectorPanelTestSupport.h"
#include "ui/inspectors/QMInspectorView.h"
#include "ui/inspectors/QMInspectorViewController.h"
#include "ui/inspectors/QMItemInspectorController.h"

namespace shape_sections {

using Make = std::function<QMGraphic::Ptr(QMCanvas *)>;

// The document, desk and canvas come from the base class, which outlives the members here, so the
// panel is destroyed before the base lets go of what it shows.
struct ShapePanel : qmtest::CanvasDocument {
    ShapePanel()
    {
        desk->setSelectedCanvases({canvas});
        // The edit table asserts that the transformation section's fields are visible, so that box
        // is switched on before the panel is built.
        document->setVisibleInspectorBoxes(QSet<QString>{QStringLiteral("transformation")});
        panel = std::make_unique<QMInspectorViewController>(document);
        panel->resize(280, 800);
        panel->show();
    }
    // Two graphics of a kind, side by side, both selected; the undo stack starts empty.
    std::vector<QMGraphic::Ptr> selectTwo(const Make &make)
    {
        std::vector<QMGraphic::Ptr> made;
        QMCanvas::GraphicSet selection;
        // The first shape spans 10 to 90 and the second starts at 120, so they do not overlap. It
        // also gives the two different anchors, which a check after undo must respect.
        for (double x : {10.0, 120.0}) {
            QMGraphic::Ptr graphic = make(canvas.get());
            // Placed by the anchor, so the graphic needs no transformation of its own.
            if (auto *rectangular = dynamic_cast<QMRectangularGraphic *>(graphic.get())) {
                // Kinds that are not QMRectangularGraphic fail the cast and stay where their
                // factory put them.
                rectangular->setAnchor({x, 10});
                rectangular->setFrame(qm::Rect(0, 0, 80, 60));
            }
            canvas->rootGroup()->addGraphic(graphic);
            made.push_back(graphic);
            selection.insert(graphic);
        }
        // Both graphics are in the root group by now; selecting them is what makes the panel's
        // sections turn to them.
        canvas->setSelection(selection);
        document->undoManager()->closeEventGroup();
        // Without this an undo in a test could run into the creation of the graphics instead of
        // stopping at the edit.
        document->undoManager()->removeAllActions();
        return made;
    }
    QWidget *control(const QString &section, const QString &name) const
    {
        // Controls carry the model key as their object name, so one string serves for finding the
        // control and for reading the graphic. The result is null if either the section or the
        // control is missing, and callers check it before use.
        QMItemInspectorController *inspector = panel->inspectorNamed(section);
        return inspector ? inspector->view()->findChild<QWidget *>(name) : nullptr;
    }
    std::unique_ptr<QMInspectorViewController> panel;
};

// These return a maker rather than a graphic, since a graphic needs a canvas and each test creates
// its own later; selectTwo() calls the maker twice.
Make rectangles() { return [](QMCanvas *c) -> QMGraphic::Ptr { return QMRectangle::rectangleWithCanvas(c); }; }
Make polygons() { return [](QMCanvas *c) -> QMGraphic::Ptr { return QMPolygon::polygonWithCanvas(c); }; }
Make stars() { return [](QMCanvas *c) -> QMGraphic::Ptr { return QMStar::starWithCanvas(c); }; }
Make frames() { return [](QMCanvas *c) -> QMGraphic::Ptr { return QMFrame::frameWithCanvas(c); }; }
Make symbols() { return [](QMCanvas *c) -> QMGraphic::Ptr { return QMSymbol::symbolWithCanvas(c); }; }
Make groups()
{
    return [](QMCanvas *c) -> QMGraphic::Ptr {
        auto group = QMGroup::groupWithCanvas(c);
        auto inside = QMRectangle::rectangleWithCanvas(c);
        // A member of 20 by 20 keeps the group from being empty.
        inside->setFrame(qm::Rect(0, 0, 20, 20));
        group->addGraphic(inside);
        return group;
    };
}

// What a control shows, in the model's terms: a field's text, a box's state, a pop-up's index.
qm::Value shownValue(QWidget *control)
{
    if (auto *field = qobject_cast<QMTextField *>(control))
        return field->text();
    // A pop-up has to fall through this cast to reach the next one; taken for a box it would
    // report a checked state instead of its index.
    if (auto *box = qobject_cast<QAbstractButton *>(control))
        return box->isChecked();
    if (auto *popUp = qobject_cast<QMPopUpButton *>(control))
        return popUp->indexOfSelectedItem();
    // Any other control yields an empty value, so a new kind of control needs a branch of its own
    // here.
    return {};
}

bool sameValue(const qm::Value &a, const qm::Value &b)
{
    // One string is enough to compare as text, so a name is not turned into a number.
    if (a.type() == qm::Value::Type::String || b.type() == qm::Value::Type::String)
        return a.toString() == b.toString();
    // Everything else compares as a number, which lets a table row hold a plain 1 whether the
    // model answers with an integer, a double or a boolean.
    return a.toDouble() == b.toDouble();
}

// Types the text into a field, clicks a check box, or picks the titled item of a pop-up's menu.
void edit(QWidget *control, const QString &input)
{
    if (auto *field = qobject_cast<QMTextField *>(control)) {
        field->setFocus();
        // Selecting everything makes the typed text replace the old value, and Return at the end
        // commits it.
        field->selectAll();
        QTest::keyClicks(field, input);
        QTest::keyClick(field, Qt::Key_Return);
    } else if (auto *popUp = qobject_cast<QMPopUpButton *>(control)) {
        QTest::mouseClick(popUp, Qt::LeftButton, {}, QPoint(10, 10));
        QMenu *menu = popUp->menu();
        // The menu must be open as soon as the click returns. A failed ASSERT here leaves only
        // this helper, so the calling test goes on to its own checks.
        ASSERT_TRUE(menu && menu->isVisible());
        for (QAction *item : menu->actions())
            if (item->text() == input) {
                // The item is clicked through the menu's own geometry, the way a user would choose
                // it, rather than triggered in code.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
                return;
            }
        // Reached only when no item carries the text, because a match returns from inside the
        // loop.
        ADD_FAILURE() << "no item " << input.toStdString();
    } else {
        // A box ignores the input text: one click toggles it, whatever its state was.
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, 9));
    }
}

// Each row: a section, what it inspects, its control's key, what the user does, the value every
// selected graphic then holds, and a value set through the model that the control must show
// (with what the control shows for it).
struct Row {
    const char *section;
    Make make;
    const char *key;
    // Empty for check boxes, which edit() only clicks.
    QString input;
    qm::Value after;
    // Given to the first graphic and then to the second, so the control passes through a state
    // where the two differ.
    qm::Value modelValue;
    // Text for a field, a checked state for a box, an index for a pop-up, matching what
    // shownValue() returns.
    qm::Value shown;
};

TEST(QMShapeSections, ControlsEditEverySelectedGraphicWithOneUndoAndFollowTheModel)
{
    // For a box the value after the click also tells the state it starts in: a rounded corner goes
    // to false, so it starts ticked, while a flip goes to true, so it starts unticked.
    const Row rows[] = {
        // Position is the anchor; the offset of the shape from it is a transformation.
        {"QMPositionInspector", rectangles(), "displayAnchorX", "30", 30.0, 7.0, QStringLiteral("7")},
        {"QMPositionInspector", rectangles(), "displayAnchorY", "25", 25.0, 7.0, QStringLiteral("7")},
        {"QMPositionInspector", rectangles(), "displayWidth", "90", 90.0, 7.0, QStringLiteral("7")},
        {"QMTransformationInspector", rectangles(), "displayX", "5", 5.0, 7.0, QStringLiteral("7")},
        {"QMTransformationInspector", rectangles(), "displayY", "-4", -4.0, 7.0, QStringLiteral("7")},
        {"QMIdentityInspector", rectangles(), "name", "Badge", QStringLiteral("Badge"), QStringLiteral("Seal"), QStringLiteral("Seal")},
        {"QMCornersInspector", rectangles(), "cornerRadius", "12", 12.0, 7.0, QStringLiteral("7")},
        {"QMCornersInspector", rectangles(), "isTopLeftCornerRounded", {}, false, true, true},
        {"QMCornersInspector", rectangles(), "isBottomRightCornerRounded", {}, false, false, false},
        {"QMPolygonInspector", polygons(), "numberOfSides", "7", 7, 3, QStringLiteral("3")},
        {"QMPolygonInspector", stars(), "numberOfSides", "9", 9, 4, QStringLiteral("4")},
        {"QMPolygonInspector", polygons(), "isFlippedByHorizontalAxis", {}, true, true, true},
        {"QMPolygonInspector", polygons(), "isFlippedByVerticalAxis", {}, true, false, false},
        {"QMStarInspector", stars(), "innerRadiusPercentage", "35", 35.0, 80.0, QStringLiteral("80")},
        // Fractions are typed and shown in the user's locale.
        {"QMGroupInspector", groups(), "alpha", QLocale::system().toString(0.5), 0.5, 0.25, QLocale::system().toString(0.25)},
        {"QMGroupInspector", groups(), "blendMode", "Multiply", 1, 14, 14},
        {"QMFrameInspector", frames(), "isStrict", {}, true, true, true},
        {"QMSymbolInspector", symbols(), "showSymbolInterface", {}, false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.section) + " " + row.key);
        // A new panel and document for every row keep one row's edits and undo steps away from the
        // next.
        ShapePanel f;
        const std::vector<QMGraphic::Ptr> graphics = f.selectTwo(row.make);
        const QString section = QString::fromLatin1(row.section);
        QMItemInspectorController *inspector = f.panel->inspectorNamed(section);
        ASSERT_NE(inspector, nullptr);
        // A section with no items does not apply to the selection, so this shows that the row
        // pairs a section with a kind of graphic it handles.
        EXPECT_NE(inspector->items(), nullptr) << "shown for the selection";
        EXPECT_TRUE(inspector->view()->isVisible());
        EXPECT_EQ(inspector->view()->findChild<QWidget *>(QStringLiteral("placeholder")), nullptr);
        QWidget *control = f.control(section, QString::fromLatin1(row.key));
        ASSERT_NE(control, nullptr);
        // Clicks and focus need a visible control, so the row stops here if it is hidden.
        ASSERT_TRUE(control->isVisible());
        const QString key = QString::fromLatin1(row.key);
        // Kept per graphic because the two can differ: displayAnchorX is 10 for one and 120 for
        // the other, and undo must bring back each.
        std::vector<qm::Value> before;
        for (const auto &graphic : graphics)
            before.push_back(graphic->valueForKey(key));

        edit(control, row.input);
        for (const auto &graphic : graphics)
            EXPECT_TRUE(sameValue(graphic->valueForKey(key), row.after)) << graphic->valueForKey(key).toString().toStdString();
        // Ends the step, so that the single undo below covers the edit of both graphics.
        f.document->undoManager()->closeEventGroup();
        f.document->undoManager()->undo();
        for (size_t i = 0; i < graphics.size(); ++i)
            EXPECT_TRUE(sameValue(graphics[i]->valueForKey(key), before[i])) << "one undo takes back every graphic's change";

        // Differing values: a field shows nothing; the same value again shows it.
        graphics[0]->setValueForKey(row.modelValue, key);
        // Only fields are checked while the values differ; for boxes and pop-ups the row goes
        // straight on to the matching state.
        if (qobject_cast<QMTextField *>(control)) {
            EXPECT_TRUE(static_cast<QMTextField *>(control)->text().isEmpty());
        }
        // Now both hold the same value, for instance 7 and 7, and the field must go from empty to
        // "7" without being touched.
        graphics[1]->setValueForKey(row.modelValue, key);
        EXPECT_TRUE(sameValue(shownValue(control), row.shown)) << shownValue(control).toString().toStdString();
    }
}

// A canvas's name is edited in its own section; the identity section steps aside for canvases
// and comes back for graphics. None of these sections shows its name in place of controls.
TEST(QMShapeSections, IdentitySectionHidesForCanvasesAndNoSectionShowsItsName)
{
    // Nothing is selected on the canvas yet, so the panel starts out inspecting the canvas itself.
    ShapePanel f;
    QMItemInspectorController *identity = f.panel->inspectorNamed(QStringLiteral("QMIdentityInspector"));
    ASSERT_NE(identity, nullptr);
    EXPECT_FALSE(identity->view()->isVisible());
    EXPECT_FALSE(identity->view()->isActive());
    EXPECT_EQ(identity->view()->findChild<QWidget *>(QStringLiteral("placeholder")), nullptr);

    // One panel serves all six kinds in turn. Earlier graphics stay on the canvas, but each
    // selectTwo() replaces the selection, so the sections have to switch from kind to kind.
    for (const Make &make : {rectangles(), polygons(), stars(), groups(), frames(), symbols()}) {
        f.selectTwo(make);
        EXPECT_TRUE(identity->view()->isVisible());
        for (const char *name : {"QMIdentityInspector", "QMCornersInspector", "QMPolygonInspector", "QMStarInspector",
                                 "QMGroupInspector", "QMFrameInspector", "QMSymbolInspector"}) {
            QMItemInspectorController *section = f.panel->inspectorNamed(QString::fromLatin1(name));
            ASSERT_NE(section, nullptr);
            // Sections that do not fit the kind have no items, as with the star section for
            // rectangles, and are passed over.
            if (section->items()) {
                EXPECT_EQ(section->view()->findChild<QWidget *>(QStringLiteral("placeholder")), nullptr) << name;
            }
        }
    }
    // An empty selection hands the panel back to the canvas, which must hide the identity section
    // again.
    f.canvas->setSelection({});
    EXPECT_FALSE(identity->view()->isVisible()) << "back to the canvas";
}

// The springs of the position section: a click on each sets its flag on every selected graphic
// inside a frame with one undo; graphics that differ show the spring mixed.
TEST(QMShapeSections, SpringsSetHowEverySelectedGraphicFollowsItsFrame)
{
    struct Spring {
        const char *key;
        QPoint click; // in the 80-point picture, y down
        // The test clicks the picture but reads the state from the button, so each row names the
        // getter of the button its click should reach.
        QMStringButton *(QMStringButtonView::*button)() const;
    };
    // The edge springs are clicked 8 points in from their side, so 72 is 80 - 8. The picture's y
    // runs down while MaxY is the top edge, which is why flexibleMaxY is clicked at y 8 and
    // flexibleMinY at 72.
    const Spring springs[] = {
        {"flexibleMinX", {8, 40}, &QMStringButtonView::leftButton},
        {"flexibleMaxX", {72, 40}, &QMStringButtonView::rightButton},
        {"flexibleMaxY", {40, 8}, &QMStringButtonView::topButton},
        {"flexibleMinY", {40, 72}, &QMStringButtonView::bottomButton},
        {"flexibleWidth", {56, 40}, &QMStringButtonView::widthButton},
        {"flexibleHeight", {40, 27}, &QMStringButtonView::heightButton},
    };
    for (const Spring &spring : springs) {
        SCOPED_TRACE(spring.key);
        ShapePanel f;
        auto frame = QMFrame::frameWithCanvas(f.canvas.get());
        // Large enough to hold both rectangles, which reach from 10 to 200 across with their width
        // of 80. They are added to the root group, not to the frame, so they follow it by where
        // they lie.
        frame->setFrame(qm::Rect(0, 0, 300, 200));
        f.canvas->rootGroup()->addGraphic(frame);
        const std::vector<QMGraphic::Ptr> graphics = f.selectTwo(rectangles());
        auto *view = dynamic_cast<QMStringButtonView *>(f.control(QStringLiteral("QMPositionInspector"),
                                                                   QStringLiteral("resizingConstraints")));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->isVisible()) << "the rectangles follow the frame";
        ASSERT_TRUE(view->isEnabled());
        ASSERT_TRUE(view->isShapeMode()) << "the rectangles follow the frame fully";
        QMStringButton *button = (view->*spring.button)();
        const QString key = QString::fromLatin1(spring.key);
        // One graphic is enough to read, since both were made alike; the expectations are relative
        // to this, so the table needs no default for each spring.
        const bool before = graphics[0]->valueForKey(key).toBool();
        EXPECT_EQ(button->state(), before ? QMStringButton::On : QMStringButton::Off);

        // The click goes to the whole view, which has to work out from the point which spring was
        // meant.
        QTest::mouseClick(view, Qt::LeftButton, {}, spring.click);
        for (const auto &graphic : graphics)
            EXPECT_EQ(graphic->valueForKey(key).toBool(), !before);
        EXPECT_EQ(button->state(), before ? QMStringButton::Off : QMStringButton::On);
        f.document->undoManager()->closeEventGroup();
        f.document->undoManager()->undo();
        for (const auto &graphic : graphics)
            EXPECT_EQ(graphic->valueForKey(key).toBool(), before) << "one undo takes back every graphic's change";
        EXPECT_EQ(button->state(), before ? QMStringButton::On : QMStringButton::Off);

        // Only the first graphic changes, so the two now disagree and the spring can be neither on
        // nor off.
        graphics[0]->setValueForKey(!before, key);
        EXPECT_EQ(button->state(), QMStringButton::Mixed);
    }
}

// The group section's pop-up chooses the group's clip among its members, the symbol section's
// the canvas a symbol places; each choice is one undo step and the pop-ups follow the model.
TEST(QMShapeSections, PopUpsChooseTheGroupsClipAndTheSymbolsCanvas)
{
    ShapePanel f;
    auto group = QMGroup::groupWithCanvas(f.canvas.get());
    std::vector<std::shared_ptr<QMRectangle>> members;
    for (const char *name : {"Mask", "Body"}) {
        auto member = QMRectangle::rectangleWithCanvas(f.canvas.get());
        // The pop-up's items are picked by their text, so the members need names that tell them
        // apart.
        member->setName(QString::fromLatin1(name));
        member->setFrame(qm::Rect(0, 0, 20, 20));
        group->addGraphic(member);
        members.push_back(member);
    }
    f.canvas->rootGroup()->addGraphic(group);
    f.canvas->setSelection({group});
    f.document->undoManager()->closeEventGroup();
    f.document->undoManager()->removeAllActions();
    auto *clip = qobject_cast<QMPopUpButton *>(f.control(QStringLiteral("QMGroupInspector"), QStringLiteral("clip")));
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->isVisible());
    // The first item stands for no clip, so the members begin at index 1.
    EXPECT_EQ(clip->indexOfSelectedItem(), 0) << "No Clip";
    edit(clip, QStringLiteral("Mask"));
    EXPECT_EQ(group->clip(), members[0].get());
    f.document->undoManager()->closeEventGroup();
    EXPECT_EQ(f.document->undoManager()->undoActionName(), QStringLiteral("Change Group Clip Shape"));
    f.document->undoManager()->undo();
    EXPECT_EQ(group->clip(), nullptr);
    EXPECT_EQ(clip->indexOfSelectedItem(), 0);
    // Set through the model this time, to see the pop-up follow without a click.
    group->setClip(members[1]);
    const QMGroup::Graphics clips = group->validClips();
    // The position is looked up in validClips() so that the test does not depend on the order of
    // the members; the 1 skips the "No Clip" item. A member at position 1 is therefore item 2.
    EXPECT_EQ(clip->indexOfSelectedItem(), 1 + int(std::find(clips.begin(), clips.end(), members[1]) - clips.begin()));

    auto badge = QMCanvas::canvasWithDesk(f.desk.get());
    badge->setName(QStringLiteral("Badge"));
    f.desk->addCanvas(badge);
    // Marks the canvas as one that symbols may place, which the test does before it looks for
    // "Badge" in the pop-up.
    badge->setIsAvailableAsSymbol(true);
    auto symbol = QMSymbol::symbolWithCanvas(f.canvas.get());
    f.canvas->rootGroup()->addGraphic(symbol);
    f.canvas->setSelection({symbol});
    // The stack is emptied again, so the undo further down can only take back the choice of the
    // symbol's canvas.
    f.document->undoManager()->closeEventGroup();
    f.document->undoManager()->removeAllActions();
    auto *symbolPopUp =
        qobject_cast<QMPopUpButton *>(f.control(QStringLiteral("QMSymbolInspector"), QStringLiteral("symbolProviderID")));
    ASSERT_NE(symbolPopUp, nullptr);
    ASSERT_TRUE(symbolPopUp->isVisible());
    edit(symbolPopUp, QStringLiteral("Badge"));
    ASSERT_NE(symbol->symbolProviderID(), nullptr);
    // The two IDs are compared by content and not by address, so the symbol may hold an object of
    // its own.
    EXPECT_TRUE(symbol->symbolProviderID()->isEqual(*badge->symbolProviderID()));
    EXPECT_EQ(symbolPopUp->menu()->actions().value(symbolPopUp->indexOfSelectedItem())->text(), QStringLiteral("Badge"));
    f.document->undoManager()->closeEventGroup();
    f.document->undoManager()->undo();
    EXPECT_EQ(symbol->symbolProviderID(), nullptr);
    EXPECT_EQ(symbolPopUp->indexOfSelectedItem(), 0) << "No Symbol";
}

// A name that code generation cannot use is turned back: the graphic keeps its name, the field
// shows it again and gives way to a mark that says why; a usable name is stored trimmed and the
// mark goes. With several graphics selected the text is taken as typed.
TEST(QMShapeSections, TheNameFieldTurnsBackNamesCodeCannotUse)
{
    ShapePanel f;
    const std::vector<QMGraphic::Ptr> graphics = f.selectTwo(rectangles());
    // Narrowed to one graphic, because the checks on names apply to a single selection; the second
    // graphic is used further down.
    f.canvas->setSelection({graphics[0]});
    graphics[0]->setName(QStringLiteral("Badge"));
    auto *field = qobject_cast<QMTextField *>(f.control(QStringLiteral("QMIdentityInspector"), QStringLiteral("name")));
    QWidget *mark = f.control(QStringLiteral("QMIdentityInspector"), QStringLiteral("nameErrorLabel"));
    ASSERT_TRUE(field && mark);
    ASSERT_TRUE(field->isVisible());
    // Measured before any mark appears, as the width the field must return to once the mark goes.
    const int fullWidth = field->width();
    EXPECT_FALSE(mark->isVisible());
    struct Case {
        const char *typed, *stored;
        QString message; // empty: accepted
    };
    // The refused names come first, since each of them expects "Badge" to have survived; the
    // accepted one changes the stored name and so comes last. It loses two spaces in front and one
    // behind.
    for (const Case &c : {Case{"1st", "Badge", QMNameFormatter::invalidMessage()},
                          Case{"a__b", "Badge", QMNameFormatter::invalidMessage()},
                          Case{"", "Badge", QMNameFormatter::emptyMessage()},
                          Case{"  Seal ", "Seal", QString()}}) {
        SCOPED_TRACE(c.typed);
        field->setFocus();
        field->selectAll();
        // Clears the field by key, which the empty case needs because keyClicks() then types
        // nothing.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(graphics[0]->name(), QString::fromLatin1(c.stored));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.stored));
        EXPECT_EQ(mark->isVisible(), !c.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(mark->toolTip(), c.message);
            // QRect::right() is the last column inside the field, hence the 1 to reach the first
            // column of the mark.
            EXPECT_EQ(field->geometry().right() + 1, mark->x()); // the field ends where the mark begins
        } else {
            EXPECT_EQ(field->width(), fullWidth);
        }
    }
    // The mark of a name turned back for one graphic goes when another is selected.
    graphics[1]->setName(QStringLiteral("Plate"));
    // The stored name is "Seal" by now; "2nd" starts with a digit like "1st" and is turned back
    // the same way.
    edit(field, QStringLiteral("2nd"));
    ASSERT_TRUE(mark->isVisible());
    f.canvas->setSelection({graphics[1]});
    EXPECT_EQ(field->text(), QStringLiteral("Plate"));
    EXPECT_FALSE(mark->isVisible());
    EXPECT_EQ(field->width(), fullWidth);
    // With both selected, one entry must reach the two graphics, which held different names until
    // now.
    f.canvas->setSelection({graphics[0], graphics[1]});
    edit(field, QStringLiteral("Twin"));
    EXPECT_EQ(graphics[0]->name(), QStringLiteral("Twin"));
    EXPECT_EQ(graphics[1]->name(), QStringLiteral("Twin"));
}


// The Flip boxes are named as the Edit menu's Flip commands: Flip Horizontally (a mirror about
// the vertical axis) ticks "Horizontal", Flip Vertically ticks "Vertical".
TEST(QMShapeSections, TheFlipCommandsTickTheBoxesOfTheirNames)
{
    // Tag 0 asks for the horizontal flip and tag 1 for the vertical one; the sender plays the part
    // of the menu item.
    for (const int tag : {0, 1}) {
        SCOPED_TRACE(tag);
        ShapePanel f;
        f.selectTwo(polygons());
        qm::ActionSender sender;
        sender.tag = tag;
        f.document->flip(&sender);
        QMItemInspectorController *inspector = f.panel->inspectorNamed(QStringLiteral("QMPolygonInspector"));
        ASSERT_NE(inspector, nullptr);
        std::map<QString, bool> ticked;
        // The boxes are found by their label and not by their key, as it is the wording on screen
        // that has to agree with the command.
        for (QAbstractButton *box : inspector->view()->findChildren<QAbstractButton *>())
            if (box->text() == QLatin1String("Horizontal") || box->text() == QLatin1String("Vertical"))
                ticked[box->text()] = box->isChecked();
        // Both labels must have been found: reading a missing one from the map below would add it
        // as false and could pass unnoticed.
        ASSERT_EQ(ticked.size(), 2u);
        EXPECT_EQ(ticked[QStringLiteral("Horizontal")], tag == 0);
        EXPECT_EQ(ticked[QStringLiteral("Vertical")], tag == 1);
    }
}

// A size typed into the inspector is undone under the name of what changed.
TEST(QMShapeSections, ASizeTypedIsUndoneAsAChangeOfDimensions)
{
    // Width and height share one action name, so each gets a fresh panel in which its edit is the
    // only step.
    for (const char *key : {"displayWidth", "displayHeight"}) {
        SCOPED_TRACE(key);
        ShapePanel f;
        f.selectTwo(rectangles());
        QWidget *field = f.control(QStringLiteral("QMPositionInspector"), QString::fromLatin1(key));
        ASSERT_NE(field, nullptr);
        edit(field, QStringLiteral("42"));
        // The name is read from the finished step, so the group is closed first.
        f.document->undoManager()->closeEventGroup();
        EXPECT_EQ(f.document->undoManager()->undoActionName(), QStringLiteral("Change Dimensions"));
    }
}

} // namespace shape_sections
