// The library item editors' popover rules (Escape, outside clicks, focus, the eyedropper) and
// the colour editor: its panels and popover height, the parent pop-up's guess of operation and
// amount, and the picker writing the colour in one undo step.
#include <gtest/gtest.h>

#include <cmath>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSlider>
#include <QTest>

#include "document/QMDocument.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "ui/QMPopoverStatusUpdateProtocol.h"
#include "ui/controls/QMColorPreviewView.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMParentColorPopUpButton.h"
#include "ui/controls/QMPopover.h"
#include "ui/inspectors/QMColorPickerController.h"
#include "ui/inspectors/QMColorPickerMagnifier.h"
#include "ui/inspectors/QMColorPickerRampControl.h"
#include "ui/inspectors/QMColorViewController.h"
#include "ui/inspectors/QMInspectorViewController.h"

namespace {

// Stands in for the view that asked for editing, so a test can tell one report from none or from
// several.
class StopCounter : public QMPopoverStatusUpdateProtocol {
public:
    void editingWasStopped() override { ++stops; }
    int stops = 0;
};

class ColorEditor : public testing::Test {
protected:
    void SetUp() override
    {
        // Fresh defaults for each test, registered before the document is made, so settings
        // changed by one test do not reach the next.
        qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
        QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
        document = QMDocument::makeDocument();
        library = document->library();
        red = addColor(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0));
        host.setGeometry(0, 0, 40, 40);
        // Deleted by the host, its parent.
        anchor = new QWidget(&host);
        anchor->setGeometry(0, 0, 20, 20);
        host.show();
        outside.resize(10, 10);
        outside.show();
        editor = new QMColorViewController(&controller, document.get(), &host);
        editor->setPopoverStatusUpdateDelegate(&counter);
        // Adding the red colour is set-up, not a step of the test: with the history emptied, an
        // undo in a test takes back only what the test did.
        document->undoManager()->closeEventGroup();
        document->undoManager()->removeAllActions();
    }
    std::shared_ptr<QMColor> addColor(const QString &name, const qm::Color &value)
    {
        // Creating a colour for the library and adding it are two steps; both are needed before
        // the colour can be found among the library's items.
        auto color = QMColor::colorWithName(name, value, library);
        library->addLibraryItem(color);
        return color;
    }
    void open(const std::shared_ptr<QMColor> &color)
    {
        // The colour is selected before the popover is shown, so the editor already has its
        // subject when it appears.
        controller.setSelectedObjects({color});
        editor->popover()->showRelativeToRect(anchor->rect(), anchor, Qt::RightEdge);
        // A place on the screen the popover does not cover.
        const QRect popover = editor->popover()->geometry();
        // Each direction is tried on its own: 20 points beyond the popover if that stays below 780
        // or 580, otherwise 0. With a right edge at 300 the window goes to x 320; with one at 770,
        // 790 is too far and x becomes 0.
        outside.move(popover.right() + 20 < 780 ? popover.right() + 20 : 0, popover.bottom() + 20 < 580 ? popover.bottom() + 20 : 0);
        // The fallback to 0 can land under the popover. Then the window, 10 points wide, goes 30
        // points to the left of it, which leaves a gap of 20.
        if (popover.contains(outside.geometry()))
            outside.move(popover.left() - 30, popover.top());
    }
    void clickOutside() { QTest::mouseClick(&outside, Qt::LeftButton, {}, QPoint(5, 5)); }
    // Chooses without opening the menu, by telling the button directly which item was picked.
    // Items are matched by the address of the object they stand for, not by title, and the first
    // match wins.
    void chooseParent(const QMLibraryItemPtr &parent)
    {
        QAction *choice = nullptr;
        eachMenuItem(editor->parentColorPopUpButton()->menu(), [&](QAction *item) {
            if (!choice && representedObjectAddress(item) == parent.get())
                choice = item;
        });
        // A failed ASSERT leaves only this helper, not the test that called it, and needs a
        // function returning void.
        ASSERT_TRUE(choice) << "the parent menu lacks the colour";
        editor->parentColorPopUpButton()->menuDidChangeSelection(choice);
    }
    // The height of the content alone; the popover widget is taller by its border on both sides.
    int popoverHeight() const { return editor->popover()->contentSize().height(); }
    bool shown() const { return editor->popover()->isShown(); }

    std::shared_ptr<QMDocument> document;
    QMLibrary *library = nullptr;
    std::shared_ptr<QMColor> red;
    QMObjectController controller;
    StopCounter counter;
    // Declared after the document, the controller and the counter, and therefore destroyed before
    // them: the editor, which goes with the host, ends while the objects it was given still exist.
    QWidget host;
    QWidget *anchor = nullptr;
    QWidget outside;
    QMColorViewController *editor = nullptr; // the popover's content, ended with the host
};

TEST_F(ColorEditor, EscapeClosesAlsoWhileTheNameFieldEditsAndReportsOnce)
{
    open(red);
    ASSERT_TRUE(shown());
    QLineEdit *name = editor->nameField();
    EXPECT_EQ(name->text(), QStringLiteral("Red"));
    name->setFocus();
    // The typed text is left without Return, so the field is still being edited when Escape comes.
    QTest::keyClicks(name, QStringLiteral("dish"));
    // Escape is posted as a notification rather than as a key press, so it does not depend on
    // which widget has the focus.
    qm::NotificationCenter::defaultCenter().post(QStringLiteral("QMEscapeObservingContext"));
    EXPECT_FALSE(shown());
    EXPECT_EQ(counter.stops, 1);
    // Escape with the editor closed does nothing.
    qm::NotificationCenter::defaultCenter().post(QStringLiteral("QMEscapeObservingContext"));
    EXPECT_EQ(counter.stops, 1);
}

// Goes through the things that hold the popover open one after another: the name field, a library
// list, the eyedropper. Each is released before the next is tried, so a popover that stays open
// can be put down to a single cause.
TEST_F(ColorEditor, OutsideClicksCloseOnlyWhenNothingOfTheEditorHoldsTheFocus)
{
    open(red);
    QLineEdit *name = editor->nameField();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("X"));
    clickOutside();
    EXPECT_TRUE(shown()) << "a field being edited keeps the popover";
    // Return stores the name and ends the editing, which is what lets the next outside click close
    // the popover.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(red->name(), QStringLiteral("RedX"));
    clickOutside();
    EXPECT_FALSE(shown()) << "after editing the next outside click closes";
    EXPECT_EQ(counter.stops, 1);

    // A library list with the focus keeps it, as the eyedropper does.
    QListWidget table;
    table.show();
    editor->setTableView(&table);
    // The click before has closed the editor, so it is opened anew for the list's case.
    open(red);
    table.setFocus();
    clickOutside();
    EXPECT_TRUE(shown()) << "a focused library list keeps the popover";
    // Takes the list out of play, so that in the next step only the eyedropper can keep the
    // popover open. It also ends the editor's link to a widget that lives only in this test.
    editor->setTableView(nullptr);
    editor->colorPickerController()->openMagnifierPicker();
    ASSERT_TRUE(editor->colorPickerController()->pickerMagnifier()->isOpen());
    clickOutside();
    EXPECT_TRUE(shown()) << "the eyedropper's click must not close the colour editor";
    qm::NotificationCenter::defaultCenter().post(QStringLiteral("QMEscapeObservingContext"));
    EXPECT_TRUE(shown()) << "Escape belongs to the eyedropper while it is open";
    editor->colorPickerController()->pickerMagnifier()->magnifierCanceled();
    // The eyedropper may need further passes of the event loop to close; a click sent before that
    // would still be taken as its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->colorPickerController()->pickerMagnifier()->isOpen(); }));
    clickOutside();
    EXPECT_FALSE(shown());
}

// The parent pop-up's menu may lie outside the popover: a click on its item chooses the parent
// and the editor stays open.
TEST_F(ColorEditor, ChoosingAParentFromTheMenuKeepsTheEditorOpen)
{
    auto grey = addColor(QStringLiteral("Grey"), qm::Color::rgb(0.5, 0.5, 0.5));
    open(grey);
    QMParentColorPopUpButton *button = editor->parentColorPopUpButton();
    ASSERT_TRUE(button->isVisible());
    // Unlike chooseParent(), this goes through real clicks, because the question is whether the
    // click on the menu counts as one outside the popover.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QMenu *menu = button->menu();
    // The menu may appear only in a later pass of the event loop, so the test waits before asking
    // where its items are.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    QAction *choice = nullptr;
    eachMenuItem(menu, [&](QAction *item) {
        if (!choice && representedObjectAddress(item) == red.get())
            choice = item;
    });
    ASSERT_TRUE(choice);
    const QRect item = menu->actionGeometry(choice);
    // QMenu gives no valid rectangle for an action that is not directly in it. Without this check
    // the click would go to a meaningless place.
    ASSERT_TRUE(item.isValid()) << "the red item is in a submenu";
    QTest::mouseClick(menu, Qt::LeftButton, {}, item.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
    EXPECT_TRUE(shown()) << "the click on the menu item closed the editor";
    EXPECT_EQ(grey->parentColor().get(), red.get());
    // The popover being visible is not enough: a count of 0 shows that it was not reported as
    // closed in between either.
    EXPECT_EQ(counter.stops, 0);
}

TEST_F(ColorEditor, PanelsAndHeightFollowTheParentAndTheGuessKeepsTheLook)
{
    // Blue at 40 % with a highlight: its value is no longer that of the parent, and not opaque.
    auto blue = addColor(QStringLiteral("Blue"), qm::Color::rgb(0, 0, 1, 0.4));
    auto derived = addColor(QStringLiteral("Derived"), qm::Color::rgb(0, 0, 0));
    derived->setParentColor(blue);
    derived->setOperation(QMColor::OperationHighlight);
    derived->setOperationAmount(0.3);
    auto plainGrey = addColor(QStringLiteral("Grey"), qm::Color::rgb(0.5, 0.5, 0.5));

    open(plainGrey);
    EXPECT_TRUE(editor->colorBasicView()->isVisible());
    EXPECT_FALSE(editor->colorDerivedView()->isVisible());
    // The 76 points are the space around the basic panel, 8 of them below it, which leaves 68
    // above. A panel 200 high would give a popover content of 276.
    EXPECT_EQ(popoverHeight(), editor->colorBasicView()->height() + 76);
    // QRect::bottom() is the last row inside the rectangle, hence the 1 added to get the edge.
    EXPECT_EQ(editor->colorBasicView()->geometry().bottom() + 1, popoverHeight() - 8);

    // Choosing a parent derives the colour: the derived panel, 85 points more.
    chooseParent(red);
    EXPECT_TRUE(plainGrey->isDerived());
    EXPECT_TRUE(editor->colorDerivedView()->isVisible());
    EXPECT_FALSE(editor->colorBasicView()->isVisible());
    // Of these 85 points 10 lie below the panel and 75 above, so both margins differ from the
    // basic panel's.
    EXPECT_EQ(popoverHeight(), editor->colorDerivedView()->height() + 85);
    EXPECT_EQ(editor->colorDerivedView()->geometry().bottom() + 1, popoverHeight() - 10);
    EXPECT_EQ(editor->popover()->height(), popoverHeight() + 2 * QMPopover::kBorder);

    // No parent: the basic panel again, operation and amount untouched.
    plainGrey->setOperation(QMColor::OperationShadow);
    plainGrey->setOperationAmount(0.25);
    // No parent is an item of its own in the menu, so the null item is passed and not a null
    // pointer, which would match no such item.
    chooseParent(QMNullItem::nullItem());
    EXPECT_FALSE(plainGrey->isDerived());
    EXPECT_TRUE(editor->colorBasicView()->isVisible());
    EXPECT_EQ(popoverHeight(), editor->colorBasicView()->height() + 76);
    EXPECT_EQ(plainGrey->operation(), QMColor::OperationShadow);
    EXPECT_DOUBLE_EQ(plainGrey->operationAmount(), 0.25);
    editor->closeEditor();

    // A new parent that differs from the colour only in opacity: alpha with that opacity.
    open(derived);
    EXPECT_TRUE(editor->colorDerivedView()->isVisible());
    // Taken before the parent changes, as the look that the guess has to keep.
    const qm::Color look = derived->nsColor();
    // Makes sure the colour is clearly see-through; for a nearly opaque one the opacity would
    // hardly tell the two colours apart.
    ASSERT_LT(look.alpha, 0.9);
    // The same red, green and blue at full opacity, so alpha is the only difference left to
    // explain.
    auto opaque = addColor(QStringLiteral("Opaque"), qm::Color::rgb(look.red, look.green, look.blue, 1));
    // Closed and opened again because chooseParent() needs the colour just added to be in the
    // parent menu.
    editor->closeEditor();
    open(derived);
    chooseParent(opaque);
    EXPECT_EQ(derived->operation(), QMColor::OperationAlpha);
    EXPECT_NEAR(derived->operationAmount(), look.alpha, 1e-6);
    EXPECT_EQ(editor->operationMenu()->currentData().toInt(), QMColor::OperationAlpha);
    // The slider holds whole per cent, so an opacity of 0.4 reads 40.
    EXPECT_EQ(editor->slider()->value(), int(std::lround(look.alpha * 100)));

    // Operation 6 follows any new parent unchanged.
    derived->setOperation(QMColor::OperationNone);
    chooseParent(red);
    EXPECT_EQ(derived->operation(), QMColor::OperationNone);
    // Without an operation the derived colour is exactly its parent's, including the opacity: the
    // see-through look from before is gone.
    EXPECT_EQ(derived->nsColor(), red->nsColor());
}

TEST_F(ColorEditor, ThePickerWritesTheColourInOneUndoStepAndAClosedEditorLetsItBe)
{
    open(red);
    EXPECT_EQ(editor->colorPreviewView()->colorA(), qm::Color::rgb(1, 0, 0));
    QMColorPickerController *picker = editor->colorPickerController();
    ASSERT_TRUE(picker->isVisible());
    // One press and release on the ramp; the exact colour at that point does not matter, only that
    // it is no longer pure red.
    QTest::mouseClick(picker->rampControl(), Qt::LeftButton, {}, QPoint(90, 90));
    const qm::Color picked = red->nsColor();
    EXPECT_NE(picked, qm::Color::rgb(1, 0, 0));
    // Colour and picker must agree exactly, so the value is stored as picked.
    EXPECT_EQ(picked, picker->color());
    // Ends the group the click's changes went into, so that one undo covers them together. The
    // history was emptied in SetUp(), which makes this the latest step.
    document->undoManager()->closeEventGroup();
    document->undoManager()->undo();
    EXPECT_EQ(red->nsColor(), qm::Color::rgb(1, 0, 0)) << "one undo step takes the picked colour back";
    EXPECT_EQ(picker->color().red, 1) << "the picker follows the undo";

    // Closed, the editor no longer follows the colour; reopened on another it shows that one.
    editor->closeEditor();
    // Pure green has a red part of 0, so a picker still showing 1 proves that the change did not
    // reach it.
    red->setBasicNSColor(qm::Color::rgb(0, 1, 0));
    EXPECT_EQ(picker->color().red, 1);
    auto blue = addColor(QStringLiteral("Blue"), qm::Color::rgb(0, 0, 1));
    open(blue);
    // The same editor object is used again; name, preview and picker must all have moved on to
    // blue, with nothing left of red.
    EXPECT_EQ(editor->color(), blue);
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Blue"));
    EXPECT_EQ(editor->colorPreviewView()->colorA(), qm::Color::rgb(0, 0, 1));
    EXPECT_NEAR(picker->color().blue, 1, 1e-9);
}

// Here the inspector panel makes the editor and its popover itself, without the fixture, so this
// covers the way from a request to the report back.
TEST(QMInspectorPanelEditors, ThePanelOpensItsOwnColourEditorAndHearsItClose)
{
    auto document = QMDocument::makeDocument();
    QMInspectorViewController panel(document);
    auto color = QMColor::colorWithName(QStringLiteral("Teal"), qm::Color::rgb(0, 0.5, 0.5), document->library());
    document->library()->addLibraryItem(color);
    // Widget and listener in one object: the popover is placed beside it, and the same object is
    // told when editing stops.
    class Well : public QWidget, public QMPopoverStatusUpdateProtocol {
    public:
        void editingWasStopped() override { ++stops; }
        int stops = 0;
    } well;
    well.resize(20, 20);
    well.show();
    panel.editColor(color, &well);
    QMPopover *popover = panel.editorPopover(QMInspectorViewController::Editor::Color);
    ASSERT_TRUE(popover);
    auto *editor = qobject_cast<QWidget *>(popover->contentWidget());
    // The exact type is checked first, which makes the static_cast below valid.
    ASSERT_TRUE(dynamic_cast<QMColorViewController *>(editor));
    EXPECT_TRUE(popover->isShown());
    EXPECT_EQ(static_cast<QMColorViewController *>(editor)->color(), color);
    qm::NotificationCenter::defaultCenter().post(QStringLiteral("QMEscapeObservingContext"));
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(well.stops, 1);
    // After closing, the panel must have let go of the view as well as informed it.
    EXPECT_EQ(panel.lastViewUsedForEditingItem(), nullptr);
}

} // namespace
