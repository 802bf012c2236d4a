/*
 * Drives the whole inspector panel against a real document with two rectangles. Selecting on the
 * desk or canvas makes the panel lay out the matching sections; the tests then type, click or pick
 * colours in the controls they find by object name, and check the model, the undo stack and the
 * control's own display. Edits travel from control to model and return to the control by
 * observation, so undoing must refresh the fields too. Tests close the undo manager's event group
 * before undoing, so that an edit is a finished step. Popovers, window changes and the split
 * between the panes are covered the same way.
 */
#include <functional>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMBezier.h"
#include "graphics/QMRectangle.h"
#include "platform/NotificationCenter.h"
#include "ui/controls/QMClosePopovers.h"
#include "ui/controls/QMColorWell.h"
#include "ui/controls/QMImageView.h"
#include "platform/qt/QtImage.h"
#include "ui/controls/QMPopover.h"
#include "ui/controls/QMSelectingArrayController.h"
#include "ui/controls/QMSegmentedControl.h"
#include "ui/controls/QMStepper.h"
#include "ui/controls/QMTextField.h"
#include "library/QMColor.h"
#include "ui/inspectors/InspectorPanelTestSupport.h"
#include "ui/inspectors/QMInspectorCollapseHeader.h"
#include "ui/inspectors/QMInspectorHeaderButton.h"
#include "ui/inspectors/QMInspectorSplitView.h"
#include "ui/inspectors/QMInspectorSectionText.h"
#include "ui/inspectors/QMInspectorView.h"
#include "ui/inspectors/QMInspectorViewController.h"
#include "ui/inspectors/QMItemInspectorController.h"
#include "ui/inspectors/QMItemVirtualAttributeInspectorController.h"

namespace {

// Document, desk, canvas and rectangles come from the base. The panel is a member of the derived
// struct, so it is destroyed before the document it inspects. Tests that release it to a window
// declare that window after the fixture, which keeps the same order.
struct PanelFixture : qmtest::TwoRectanglesDocument {
    PanelFixture()
    {
        // The canvas is selected before the panel exists, so the panel has to pick up a selection
        // already in place.
        desk->setSelectedCanvases({canvas});
        panel = std::make_unique<QMInspectorViewController>(document);
        panel->resize(280, 600);
        // Each test's edits start a fresh undo stack.
        document->undoManager()->closeEventGroup();
        // Whatever building the document and panel registered is dropped here, so canUndo and
        // undoActionName speak of the test's own edits.
        document->undoManager()->removeAllActions();
    }
    // Looks a field up by object name, which equals the key it edits. The result is null when no
    // such field exists under the document view, as for displayWidth while the canvas itself is
    // inspected.
    QMTextField *field(const char *key) const
    {
        return panel->documentView()->findChild<QMTextField *>(QString::fromLatin1(key));
    }
    std::unique_ptr<QMInspectorViewController> panel;
};

// Selecting everything first makes the typed text replace the old value, and Return commits it. An
// empty text would type nothing and so leave the old value standing. The field must not be null.
void typeInto(QMTextField *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Walks one field through a single selection, undo, a mixed selection and unreadable input, then
// checks the column's layout. Both rectangles start 30 high but with different widths, 40 being
// the first one's.
TEST(QMInspectorPanel, FollowsTheSelectionAndEditsEverySelectedGraphic)
{
    PanelFixture f;
    f.panel->show();
    // The canvas itself is inspected while none of its graphics is selected.
    EXPECT_NE(f.panel->inspectorNamed(QStringLiteral("QMCanvasInspector"))->items(), nullptr);
    // The field for graphics does not exist yet, as opposed to being hidden.
    EXPECT_EQ(f.field("displayWidth"), nullptr);

    f.canvas->setSelection({f.rectangles[0]});
    // Null items mark a section that does not apply to the current selection.
    EXPECT_EQ(f.panel->inspectorNamed(QStringLiteral("QMCanvasInspector"))->items(), nullptr);
    QMTextField *width = f.field("displayWidth");
    ASSERT_NE(width, nullptr);
    EXPECT_TRUE(width->isVisible());
    EXPECT_EQ(width->doubleValue(), 40);
    // Written in the system locale because the decimal separator varies: 55.5 may have to be typed
    // as 55,5.
    typeInto(width, QLocale::system().toString(55.5));
    EXPECT_DOUBLE_EQ(f.rectangles[0]->width(), 55.5);
    // Ends the group holding the typed width; the undo below then takes back that edit.
    f.document->undoManager()->closeEventGroup();
    ASSERT_TRUE(f.document->undoManager()->canUndo());
    f.document->undoManager()->undo();
    EXPECT_DOUBLE_EQ(f.rectangles[0]->width(), 40);
    EXPECT_EQ(width->doubleValue(), 40); // the field follows the model

    // Two widths: an empty field; a typed width sets both.
    f.canvas->setSelection({f.rectangles[0], f.rectangles[1]});
    EXPECT_TRUE(f.field("displayWidth")->text().isEmpty());
    // Height is shared by both rectangles, so it is still shown while the differing widths leave
    // their field empty.
    EXPECT_EQ(f.field("displayHeight")->doubleValue(), 30);
    typeInto(f.field("displayWidth"), QStringLiteral("25"));
    EXPECT_DOUBLE_EQ(f.rectangles[0]->width(), 25);
    EXPECT_DOUBLE_EQ(f.rectangles[1]->width(), 25);
    EXPECT_EQ(f.field("displayWidth")->doubleValue(), 25);
    // What cannot be read as a number writes nothing and shows the model's value again.
    typeInto(f.field("displayWidth"), QStringLiteral("wide"));
    // The text is rejected for the second rectangle as well, and the field does not keep the word.
    EXPECT_DOUBLE_EQ(f.rectangles[1]->width(), 25);
    EXPECT_EQ(f.field("displayWidth")->doubleValue(), 25);

    // Stacked top-down in the 260-point column, the identity box first.
    const auto shown = f.panel->shownInspectors();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front()->identifier(), QStringLiteral("QMIdentityInspector"));
    // Each visible section must start more than y - 5, so a small overlap passes: after a section
    // at 100, the next may start at 96 but not at 95. Starting from -1 lets the first section sit
    // at 0.
    int y = -1;
    for (QMItemInspectorController *section : shown) {
        EXPECT_EQ(section->view()->width(), 260);
        // Hidden sections keep the column width but have no say in the stacking order.
        if (section->view()->isVisible()) {
            EXPECT_GT(section->view()->y(), y - 5) << section->identifier().toStdString();
            y = section->view()->y();
        }
    }
    EXPECT_EQ(f.panel->documentView()->width(), 260);
}

// Every document window has its panel: one made later (and gone again) leaves the fields of
// the first reading their values, the transformed ones too.
TEST(QMInspectorPanel, APanelMadeLaterLeavesTheFirstPanelsFieldsWorking)
{
    PanelFixture first;
    first.canvas->setSelection({first.rectangles[0]});
    {
        // The inner block ends the second panel's life before the first is used again, so anything
        // the two panels shared and the second tore down would show in the first.
        PanelFixture second;
        second.canvas->setSelection({second.rectangles[1]});
    }
    // The name is set while the other rectangle is selected, so the field has to read it from the
    // model when the selection changes.
    first.rectangles[1]->setName(QStringLiteral("Wide"));
    first.canvas->setSelection({first.rectangles[1]});
    QMTextField *name = first.field("name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Wide"));
}

// Edits one canvas first, then two at once. The canvas starts at 400 by 300 and no graphic is
// selected, so the fields belong to the canvas section.
TEST(QMInspectorPanel, CanvasSectionEditsNameAndSizeOfEverySelectedCanvas)
{
    PanelFixture f;
    f.panel->show();
    QMTextField *width = f.field("width");
    QMTextField *name = f.field("name");
    ASSERT_NE(width, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(width->isVisible());
    EXPECT_EQ(width->doubleValue(), 400);
    EXPECT_EQ(f.field("height")->doubleValue(), 300);
    EXPECT_EQ(name->text(), f.canvas->name());
    typeInto(width, QStringLiteral("320"));
    EXPECT_DOUBLE_EQ(f.canvas->width(), 320);
    typeInto(name, QStringLiteral("Badge"));
    EXPECT_EQ(f.canvas->name(), QStringLiteral("Badge"));
    // Undo takes each edit back, and the fields follow the model.
    f.document->undoManager()->closeEventGroup();
    // Undo runs backwards: the name, typed last, goes first and the width second. The two commits
    // are separate steps even though the group is closed just once, after both.
    f.document->undoManager()->undo();
    EXPECT_EQ(name->text(), f.canvas->name());
    EXPECT_NE(f.canvas->name(), QStringLiteral("Badge"));
    f.document->undoManager()->undo();
    EXPECT_DOUBLE_EQ(f.canvas->width(), 400);
    EXPECT_EQ(width->doubleValue(), 400);

    // Two canvases of different heights: an empty field; a typed height sets both.
    auto other = QMCanvas::canvasWithDesk(f.desk.get());
    f.desk->addCanvas(other);
    // Equal widths and differing heights, 300 and 120, let one selection show a filled field and
    // an empty one side by side.
    other->setSize({400, 120});
    f.desk->setSelectedCanvases({f.canvas, other});
    EXPECT_EQ(f.field("width")->doubleValue(), 400);
    EXPECT_TRUE(f.field("height")->text().isEmpty());
    typeInto(f.field("height"), QStringLiteral("90"));
    EXPECT_DOUBLE_EQ(f.canvas->height(), 90);
    EXPECT_DOUBLE_EQ(other->height(), 90);
    EXPECT_EQ(f.field("height")->doubleValue(), 90);
}

// A layout is expensive and would show half-changed state in the middle of a selection change, so
// refresh is held back in two situations. The layout counter tells a skipped refresh from a
// performed one.
TEST(QMInspectorPanel, RefreshWaitsWhilePendingOrSubstituting)
{
    PanelFixture f;
    const int before = f.panel->layoutCount();
    f.panel->setExplicitInspectorSubstitutionPending(true);
    f.panel->refresh();
    // The request is swallowed while the substitution is pending. Clearing the flag does not lay
    // out by itself either, since the count is still unchanged further down.
    EXPECT_EQ(f.panel->layoutCount(), before);
    f.panel->setExplicitInspectorSubstitutionPending(false);
    // A selection change is bracketed by the will and did calls; between them the controller
    // already holds the new objects but the panel must not lay out.
    f.panel->selectionWillChangeTo({f.rectangles[0]});
    f.panel->items().setSelectedObjects({f.rectangles[0]});
    EXPECT_TRUE(f.panel->isRefreshPending());
    f.panel->refresh();
    EXPECT_EQ(f.panel->layoutCount(), before);
    f.panel->selectionDidChangeTo({f.rectangles[0]});
    // The waiting requests collapse into one layout, hence exactly one more.
    EXPECT_EQ(f.panel->layoutCount(), before + 1);
}

// A section view forwards clicks in its left half to its toggle, and a click anywhere on it closes
// the popovers. Toggle state is compared with what it was at the start, so the test holds whether
// the box begins open or closed.
TEST(QMInspectorPanel, SectionViewLeftHalfClicksItsToggleAndEveryClickClosesPopovers)
{
    PanelFixture f;
    QMainWindow window;
    // The window takes ownership of the panel. From here the fixture's pointer is null and the
    // panel is reached through the local one.
    window.setCentralWidget(f.panel.release());
    auto *panel = static_cast<QMInspectorViewController *>(window.centralWidget());
    window.resize(300, 600);
    window.show();
    f.canvas->setSelection({f.rectangles[0]});
    QMItemInspectorController *header = panel->inspectorNamed(QStringLiteral("QMFillToggleInspector"));
    ASSERT_NE(header->items(), nullptr);
    QMInspectorView *view = header->view();
    QAbstractButton *toggle = view->clickDelegate();
    ASSERT_NE(toggle, nullptr);
    int closes = 0;
    // Observing with the window as the object counts the posts made for this window. The scoped
    // observer must live as long as the clicks that follow.
    qm::NotificationCenter::ScopedObserver counter(qm::NotificationCenter::defaultCenter(), QMClosePopoversNotification(),
                                                   &window, [&](const qm::Notification &) { ++closes; });
    QMPopover popover;
    popover.setContentWidget(new QWidget());
    panel->setEditorPopover(QMInspectorViewController::Editor::Color, &popover);
    // No colour is passed: the popover needs to be open, and the view serves as its anchor.
    panel->editColor(nullptr, view);
    ASSERT_TRUE(popover.isShown());
    const bool wasChecked = toggle->isChecked();
    const bool wasVisible = f.document->orderedVisibleInspectorBoxes().contains(QStringLiteral("fill"));
    // Press in the left half (off the check box itself), release elsewhere: one click.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(view->width() / 2 - 5, view->height() - 3));
    EXPECT_TRUE(toggle->isDown());
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->width() - 2, view->height() - 3));
    // Press and release together make one notification.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(popover.isShown());
    // The header is rebuilt with the panel, so ask the model.
    EXPECT_NE(f.document->orderedVisibleInspectorBoxes().contains(QStringLiteral("fill")), wasVisible);
    // The toggle fetched earlier may belong to the header before the rebuild, so it is fetched
    // again before its state is read.
    toggle = panel->inspectorNamed(QStringLiteral("QMFillToggleInspector"))->view()->clickDelegate();
    EXPECT_NE(toggle->isChecked(), wasChecked);
    // The right half: the popovers close, the toggle stays.
    view = panel->inspectorNamed(QStringLiteral("QMFillToggleInspector"))->view();
    // Ten points from the right edge, well inside the half that does not toggle.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() - 10, view->height() / 2));
    EXPECT_EQ(closes, 2);
    // Still the state after the first click: a second toggle would have brought it back to
    // wasChecked.
    EXPECT_NE(toggle->isChecked(), wasChecked);
}

// The close notification carries the window it is meant for. The panel is tried with no window, in
// a first window and after a move to a second, and each time posts for another window must leave
// the popover open.
TEST(QMInspectorPanel, ClosesItsPopoversOnlyForItsOwnWindowAndFollowsWindowChanges)
{
    PanelFixture f;
    QMInspectorViewController *panel = f.panel.get();
    auto *popover = new QMPopover();
    popover->setContentWidget(new QWidget());
    panel->addEditorPopover(popover);
    QWidget anchor;
    anchor.resize(20, 20);
    anchor.show();
    // No window yet: nobody's clicks reach it.
    panel->showEditorPopover(popover, &anchor);
    ASSERT_TRUE(popover->isShown());
    // The anchor is a top-level widget of its own, so this is a post for a window the panel is not
    // in.
    qm::NotificationCenter::defaultCenter().post(QMClosePopoversNotification(), &anchor);
    EXPECT_TRUE(popover->isShown());

    QMainWindow first, second;
    // Ownership passes to the first window; the local pointer is used from here on.
    first.setCentralWidget(f.panel.release());
    first.show();
    qm::NotificationCenter::defaultCenter().post(QMClosePopoversNotification(), &second);
    EXPECT_TRUE(popover->isShown());
    qm::NotificationCenter::defaultCenter().post(QMClosePopoversNotification(), &first);
    EXPECT_FALSE(popover->isShown());
    // Closing also forgets the anchor, so the panel does not hold on to a view that may be gone by
    // the next edit.
    EXPECT_EQ(panel->lastViewUsedForEditingItem(), nullptr);

    // Moved into another window, it hears that window only.
    panel->setParent(nullptr);
    // Detaching first takes the panel out of the first window, which would otherwise still own it.
    // setCentralWidget then hands it to the second.
    second.setCentralWidget(panel);
    second.show();
    panel->showEditorPopover(popover, &anchor);
    // A registration left over from the first window would close the popover here.
    qm::NotificationCenter::defaultCenter().post(QMClosePopoversNotification(), &first);
    EXPECT_TRUE(popover->isShown());
    qm::NotificationCenter::defaultCenter().post(QMClosePopoversNotification(), &second);
    EXPECT_FALSE(popover->isShown());
    // The popover was made without a parent and is deleted by the test.
    delete popover;
}

// Parameter sections are matched by identifier and not by object. The list goes from a, b to b, c,
// so the section for b must survive and move from index 1 to index 0.
TEST(QMInspectorPanel, ParameterSectionsAreReusedByIdentifier)
{
    PanelFixture f;
    // Builds a parameter whose name serves as its identifier; the type decides the editor, as type
    // 5 giving the colour editor and type 9 the point editor below.
    const auto parameter = [](const char *name, int type) {
        return QMGraphicAttribute::graphicAttributeWithName(QString::fromLatin1(name), QStringLiteral("d"), type, 0,
                                                            {{QString::fromLatin1(name), QStringLiteral("%@")}});
    };
    const auto a = parameter("VIRTUAL__a", 2), b = parameter("VIRTUAL__b", 5), c = parameter("VIRTUAL__c", 9);
    f.panel->updateVirtualInspectorsForParameters({a, b});
    ASSERT_EQ(f.panel->virtualAttributeInspectors().size(), 2u);
    // Kept as a raw pointer so that the later comparison proves it is the same section and not an
    // equal new one.
    auto *sectionB = f.panel->virtualAttributeInspectors()[1];
    EXPECT_EQ(sectionB->editorName(), QStringLiteral("QMColorAttributeInspector"));
    // A new parameter object with the same identifier keeps the section and its parameter.
    const auto bAgain = parameter("VIRTUAL__b", 5);
    f.panel->updateVirtualInspectorsForParameters({bAgain, c});
    ASSERT_EQ(f.panel->virtualAttributeInspectors().size(), 2u);
    EXPECT_EQ(f.panel->virtualAttributeInspectors()[0], sectionB);
    // The section stays with the first object, b, and does not switch to bAgain.
    EXPECT_EQ(sectionB->virtualAttribute(), b);
    EXPECT_EQ(f.panel->virtualAttributeInspectors()[1]->editorName(), QStringLiteral("QMPointAttributeInspector"));
    // The section is captioned with its parameter's description, capitalised.
    auto *label = sectionB->view()->findChild<QLabel *>(QStringLiteral("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("D"));
}

// Clicks flip the stroke box four times, open to closed and back twice if it started open, with
// the content, toggle and next header checked on the way. Nothing assumes the initial state: it is
// read from the document.
TEST(QMInspectorPanel, BoxContentFollowsItsCollapsibleHeader)
{
    PanelFixture f;
    f.panel->show();
    f.canvas->setSelection({f.rectangles[0]});
    QMInspectorView *header = f.panel->inspectorNamed(QStringLiteral("QMStrokeToggleInspector"))->view();
    QMInspectorView *settings = f.panel->inspectorNamed(QStringLiteral("QMStrokeSettingsInspector"))->view();
    QMInspectorView *dash = f.panel->inspectorNamed(QStringLiteral("QMDashPatternInspector"))->view();
    QMInspectorView *shadowsHeader = f.panel->inspectorNamed(QStringLiteral("QMShadowsToggleInspector"))->view();
    const bool open = f.document->orderedVisibleInspectorBoxes().contains(QStringLiteral("stroke"));
    // Checks one state in full. When shown, the dash section is the last with height and the
    // shadows header follows it; when closed, hidden content must take no room, so the shadows
    // header touches the stroke header.
    const auto expectContent = [&](bool shown) {
        for (QMInspectorView *content : {settings, dash}) {
            EXPECT_EQ(content->isActive(), shown);
            EXPECT_EQ(content->isVisible(), shown);
        }
        // The next box starts right under the last view that takes room.
        const QMInspectorView *last = shown ? dash : header;
        EXPECT_EQ(shadowsHeader->y(), last->y() + last->height());
        EXPECT_EQ(header->clickDelegate()->isChecked(), shown);
    };
    expectContent(open);
    const int layouts = f.panel->layoutCount();
    // x 20 is in the left half of the section view, the part that forwards to its toggle.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(20, header->height() / 2));
    EXPECT_NE(f.document->orderedVisibleInspectorBoxes().contains(QStringLiteral("stroke")), open);
    expectContent(!open);
    // Opening or closing a box has to lay the panel out again; the number of layouts is left open.
    EXPECT_GT(f.panel->layoutCount(), layouts);
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(20, header->height() / 2));
    expectContent(open);
    // The toggle is the box's disclosure header, titled by its section; a click on the header
    // itself toggles the box too.
    auto *disclosure = dynamic_cast<QMInspectorCollapseHeader *>(header->clickDelegate());
    ASSERT_NE(disclosure, nullptr);
    EXPECT_EQ(disclosure->text(), QStringLiteral("Stroke"));
    // This click goes to the disclosure button itself, bypassing the section view's forwarding.
    QTest::mouseClick(disclosure, Qt::LeftButton, {}, disclosure->rect().center());
    expectContent(!open);
    // Brings the box back to its starting state, which the last check of the test relies on.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(20, header->height() / 2));
    f.desk->setSelectedCanvases({f.canvas});
    // With no graphic selected the panel turns to the canvas, where the code export section
    // belongs.
    f.canvas->setSelection({});
    auto *codeExport = dynamic_cast<QMInspectorCollapseHeader *>(
        f.panel->inspectorNamed(QStringLiteral("QMCodeExportToggleInspector"))->view()->clickDelegate());
    ASSERT_NE(codeExport, nullptr);
    EXPECT_EQ(codeExport->text(), QStringLiteral("Code Export"));
    f.canvas->setSelection({f.rectangles[0]});
    // Another box's header leaves this box as it is.
    QMInspectorView *fillHeader = f.panel->inspectorNamed(QStringLiteral("QMFillToggleInspector"))->view();
    QTest::mouseClick(fillHeader, Qt::LeftButton, {}, QPoint(20, fillHeader->height() / 2));
    // The stroke views fetched at the start are still in use here, after the selection went to the
    // canvas and back.
    expectContent(open);
}

// A control that hears when its editor closes.
class EditingListener : public QWidget, public QMPopoverStatusUpdateProtocol {
public:
    // Counts instead of setting a flag, so being told twice would be noticed.
    void editingWasStopped() override { ++stops; }
    int stops = 0;
};

// Colour and gradient editors replace one another, while the variable editor may open on top of
// either since it is started from within them. Calls go in through a section, yet the popovers are
// registered with the panel, so the section has to pass them on.
TEST(QMInspectorPanel, EditorsOpenThroughSectionsOneAtATimeButTheVariableEditor)
{
    PanelFixture f;
    using Editor = QMInspectorViewController::Editor;
    // The map owns the popovers and the panel is handed plain pointers. Being declared after the
    // fixture, they are destroyed before it.
    std::map<Editor, std::unique_ptr<QMPopover>> popovers;
    for (Editor editor : {Editor::Color, Editor::Gradient, Editor::Variable}) {
        popovers[editor] = std::make_unique<QMPopover>();
        popovers[editor]->setContentWidget(new QWidget());
        f.panel->setEditorPopover(editor, popovers[editor].get());
    }
    EditingListener control, other;
    control.resize(20, 20);
    other.resize(20, 20);
    control.show();
    other.show();
    QMItemInspectorController *section = f.panel->inspectorNamed(QStringLiteral("QMFillSettingsInspector"));
    QMLibraryItemEditorProtocol &editor = *section; // what a section's controls hold

    auto color = QMColor::colorWithName(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0), f.document->library());
    // Opening an editor does three things checked here: it shows the popover, remembers the
    // control that asked, and makes the colour the selected object of that editor's controller.
    editor.editColor(color, &control);
    EXPECT_TRUE(popovers[Editor::Color]->isShown());
    EXPECT_EQ(editor.lastViewUsedForEditingItem(), &control);
    ASSERT_EQ(f.panel->editedItemController(Editor::Color).selectedObjects().size(), 1u);
    EXPECT_EQ(f.panel->editedItemController(Editor::Color).selectedObjects().front(), color);
    // Another editor closes the first; the variable editor opens over it.
    editor.editGradient(nullptr, &other);
    EXPECT_FALSE(popovers[Editor::Color]->isShown());
    EXPECT_TRUE(popovers[Editor::Gradient]->isShown());
    // The gradient editor must stay open beneath, unlike the colour editor a moment ago. The
    // control, not the other listener, is now the last view used.
    editor.editVariable(nullptr, &control);
    EXPECT_TRUE(popovers[Editor::Gradient]->isShown());
    EXPECT_TRUE(popovers[Editor::Variable]->isShown());
    // The control whose editor closes hears it once, and is forgotten.
    f.panel->editingWasStopped();
    // Counts run from the start of the test, so replacing the colour editor and this stop add up
    // to one message for the control.
    EXPECT_EQ(control.stops, 1);
    EXPECT_EQ(other.stops, 0);
    EXPECT_EQ(editor.lastViewUsedForEditingItem(), nullptr);
    // One call closes both popovers still open, the gradient and the variable one.
    editor.stopEditing();
    for (auto &[kind, popover] : popovers)
        EXPECT_FALSE(popover->isShown());
}

// Segment order and model values differ: the second picture (index 1) is the model's 2 and the
// third (index 2) is its 1. Mistaking the index for the value would set 2 on a click on the third
// picture.
TEST(QMInspectorPanel, AlignmentPicturesChooseTheTextAlignmentOfTheSelection)
{
    PanelFixture f;
    // Opening the text box beforehand makes its section active, so the segments have a place to be
    // clicked in.
    f.document->setVisibleInspectorBoxes(QSet<QString>{QStringLiteral("text")});
    f.panel->show();
    f.canvas->setSelection({f.rectangles[0], f.rectangles[1]});
    auto *horizontal = f.panel->documentView()->findChild<QMSegmentedControl *>(QStringLiteral("horizontalAlignment"));
    ASSERT_NE(horizontal, nullptr);
    // Fixes the starting value; if it were already 1, the click below would prove nothing.
    ASSERT_EQ(f.rectangles[0]->horizontalAlignment(), 2);
    EXPECT_EQ(horizontal->selectedSegment(), 1) << "centred, the model's 2, is the second picture";
    // The third picture is right alignment, the model's 1.
    const qm::Rect right = horizontal->frameForSegment(2, horizontal->bounds());
    // Segment frames count y from the bottom while Qt counts from the top, so y is turned round:
    // in a control 24 high a middle at 10 becomes 14.
    QTest::mouseClick(horizontal, Qt::LeftButton, {}, QPoint(int(right.midX()), horizontal->height() - int(right.midY())));
    EXPECT_EQ(f.rectangles[0]->horizontalAlignment(), 1);
    EXPECT_EQ(f.rectangles[1]->horizontalAlignment(), 1);
    // Changing one rectangle directly in the model gives values 2 and 1, and the control must
    // notice without a new selection.
    f.rectangles[0]->setHorizontalAlignment(2);
    EXPECT_EQ(horizontal->selectedSegment(), -1) << "differing alignments select nothing";
}

// Here a segment's index is the model value, unlike the text alignment. Both styles start at 0,
// are set by a click and come back to 0 by one undo.
TEST(QMInspectorPanel, CapAndJoinPicturesSetTheBeziersLineStyleWithUndo)
{
    PanelFixture f;
    f.document->setVisibleInspectorBoxes(QSet<QString>{QStringLiteral("stroke")});
    f.panel->show();
    auto bezier = QMBezier::bezierWithCanvas(f.canvas.get());
    f.canvas->rootGroup()->addGraphic(bezier);
    f.canvas->setSelection({bezier});
    // Keeps the added curve out of the next step; otherwise the first undo could remove the curve
    // along with its new style.
    f.document->undoManager()->closeEventGroup();
    struct Row {
        const char *key;
        int segment;
    };
    // Different segments for cap and join, so a control bound to the wrong style would fail.
    for (const Row &row : {Row{"lineCapStyle", 2}, Row{"lineJoinStyle", 1}}) {
        SCOPED_TRACE(row.key);
        auto *segments = f.panel->documentView()->findChild<QMSegmentedControl *>(QString::fromLatin1(row.key));
        ASSERT_NE(segments, nullptr);
        EXPECT_EQ(segments->selectedSegment(), 0);
        const qm::Rect frame = segments->frameForSegment(row.segment, segments->bounds());
        QTest::mouseClick(segments, Qt::LeftButton, {}, QPoint(int(frame.midX()), segments->height() - int(frame.midY())));
        // Reads the model anew at every call, picking the getter by the row's key; it is used both
        // after the click and after the undo.
        const auto style = [&] { return QString::fromLatin1(row.key) == QLatin1String("lineCapStyle") ? bezier->lineCapStyle() : bezier->lineJoinStyle(); };
        EXPECT_EQ(style(), row.segment);
        f.document->undoManager()->closeEventGroup();
        f.document->undoManager()->undo();
        EXPECT_EQ(style(), 0);
        EXPECT_EQ(segments->selectedSegment(), 0);
    }
}


// The canvas's symbol, code export, slicing and grid sections: each shows its own controls, a
// click reaches every selected canvas, and one undo takes it back.
TEST(QMInspectorPanel, CanvasSettingSectionsEditTheSelectedCanvasesWithUndo)
{
    PanelFixture f;
    f.panel->show();
    auto other = QMCanvas::canvasWithDesk(f.desk.get());
    f.desk->addCanvas(other);
    f.desk->setSelectedCanvases({f.canvas, other});
    f.document->undoManager()->closeEventGroup();
    // Adding the second canvas is setup as well, so its undo step is dropped before the edits
    // begin.
    f.document->undoManager()->removeAllActions();
    const auto control = [&](const QString &name) { return f.panel->documentView()->findChild<QWidget *>(name); };
    for (const char *section : {"QMCanvasSymbolInspector", "QMCodeExportInspector", "QMCanvasScissorsInspector", "QMCanvasGridInspector"}) {
        QMItemInspectorController *inspector = f.panel->inspectorNamed(QString::fromLatin1(section));
        ASSERT_NE(inspector, nullptr);
        EXPECT_NE(inspector->items(), nullptr) << section << " is shown for canvases";
        // A placeholder stands where a section has no controls of its own; finding none shows that
        // the section is built out.
        EXPECT_EQ(inspector->view()->findChild<QWidget *>(QStringLiteral("placeholder")), nullptr) << section;
        EXPECT_TRUE(inspector->view()->isVisible()) << section;
    }

    struct Row {
        const char *control;
        std::function<int(const QMCanvas &)> read;
        int before, after;
        bool checkedBefore;
        QString actionName;
    };
    // Usage is a pair of bits named by the control: adding 2 to 1 gives 3, and taking 1 away from
    // 1 gives 0. Every row is undone before the next, so each starts from the same values.
    const Row rows[] = {
        {"isAvailableAsSymbol", [](const QMCanvas &c) { return int(c.isAvailableAsSymbol()); }, 1, 0, true, "Change Canvas Symbol Support"},
        {"usage_2", [](const QMCanvas &c) { return c.usage(); }, 1, 3, false, "Change Canvas Usage"},
        {"usage_1", [](const QMCanvas &c) { return c.usage(); }, 1, 0, true, "Change Canvas Usage"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.control);
        auto *box = qobject_cast<QAbstractButton *>(control(QString::fromLatin1(row.control)));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), row.checkedBefore);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 9));
        EXPECT_EQ(row.read(*f.canvas), row.after);
        // The second canvas must change through the same click, and return through the same single
        // undo.
        EXPECT_EQ(row.read(*other), row.after);
        f.document->undoManager()->closeEventGroup();
        EXPECT_EQ(f.document->undoManager()->undoActionName(), row.actionName);
        f.document->undoManager()->undo();
        EXPECT_EQ(row.read(*f.canvas), row.before);
        EXPECT_EQ(row.read(*other), row.before);
        EXPECT_EQ(box->isChecked(), row.checkedBefore) << "the box follows the model";
    }

    // A usage bit keeps each canvas's other bit: an image method added to a drawing method and
    // to nothing.
    other->setUsage(0);
    auto *image = qobject_cast<QAbstractButton *>(control(QStringLiteral("usage_2")));
    EXPECT_FALSE(image->isChecked());
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(8, 9));
    EXPECT_EQ(f.canvas->usage(), 3);
    EXPECT_EQ(other->usage(), 2);
    EXPECT_TRUE(image->isChecked());

    // Slicing: only for canvases generated as images; the pictures set the mode, one undo each.
    auto *slicing = f.panel->documentView()->findChild<QMSegmentedControl *>(QStringLiteral("scissorsMode"));
    ASSERT_NE(slicing, nullptr);
    // Both canvases now have bit 2, the condition for slicing.
    EXPECT_TRUE(slicing->isEnabled());
    EXPECT_EQ(slicing->selectedSegment(), 0);
    f.document->undoManager()->closeEventGroup();
    // Every segment differs from the one before, so each click is a real change with its own step.
    // Ending on 2 after 1 makes one undo lead back to 1, not to the starting 0.
    for (int segment : {3, 1, 2}) {
        const qm::Rect frame = slicing->frameForSegment(segment, slicing->bounds());
        QTest::mouseClick(slicing, Qt::LeftButton, {}, QPoint(int(frame.midX()), slicing->height() - int(frame.midY())));
        EXPECT_EQ(f.canvas->scissorsMode(), segment);
        EXPECT_EQ(other->scissorsMode(), segment);
        f.document->undoManager()->closeEventGroup();
    }
    EXPECT_EQ(f.document->undoManager()->undoActionName(), QStringLiteral("Change Scissors Mode"));
    f.document->undoManager()->undo();
    EXPECT_EQ(f.canvas->scissorsMode(), 1);
    EXPECT_EQ(slicing->selectedSegment(), 1);
    // The other canvas still has usage 2, so one selected canvas without bit 2 is enough to
    // disable the control.
    f.canvas->setUsage(1);
    EXPECT_FALSE(slicing->isEnabled()) << "no cap insets without an image method";
    const qm::Rect none = slicing->frameForSegment(0, slicing->bounds());
    QTest::mouseClick(slicing, Qt::LeftButton, {}, QPoint(int(none.midX()), slicing->height() - int(none.midY())));
    // A click on the disabled control must not reach the model: the mode stays 1 and does not
    // become 0.
    EXPECT_EQ(f.canvas->scissorsMode(), 1);
}

// Picks a colour through the dialog the well opens, then lets a background change override it.
// Unlike the other canvas settings, no undo step may result.
TEST(QMInspectorPanel, GridSectionPicksTheGridColourOfTheSelectedCanvases)
{
    PanelFixture f;
    f.panel->show();
    auto *well = f.panel->documentView()->findChild<QWidget *>(QStringLiteral("gridColor"));
    ASSERT_NE(well, nullptr);
    // A known colour with different red and blue shows that the dialog opens on the canvas's
    // value. The undo stack is cleared afterwards to make the later canUndo check meaningful.
    f.canvas->setGridColor({0.2, 0.4, 0.6, 1});
    f.document->undoManager()->closeEventGroup();
    f.document->undoManager()->removeAllActions();
    QTest::mouseClick(well, Qt::LeftButton, {}, QPoint(10, 10));
    // The dialog is searched among the application's top-level widgets. Invisible ones are passed
    // over, since a closed dialog may still exist.
    QColorDialog *dialog = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *candidate = qobject_cast<QColorDialog *>(top); candidate && candidate->isVisible())
            dialog = candidate;
    ASSERT_NE(dialog, nullptr) << "the well opens the colour panel";
    const QColor shown = dialog->currentColor();
    // The tolerance leaves room for the dialog's rounding of colour components.
    EXPECT_NEAR(shown.redF(), 0.2, 0.01);
    EXPECT_NEAR(shown.blueF(), 0.6, 0.01);
    dialog->setCurrentColor(QColor::fromRgbF(1, 0, 0, 0.5));
    dialog->accept();
    EXPECT_NEAR(f.canvas->gridColor().red, 1, 1e-3);
    EXPECT_NEAR(f.canvas->gridColor().green, 0, 1e-3);
    EXPECT_NEAR(f.canvas->gridColor().alpha, 0.5, 1e-2);
    // The grid colour is interface state: no undo entry.
    f.document->undoManager()->closeEventGroup();
    EXPECT_FALSE(f.document->undoManager()->canUndo());
    // A new background recolours the grid; the well follows.
    f.canvas->setBackgroundColor({0, 0, 0, 1});
    // A black background leads to a grid red of 0.75, replacing the chosen red of 1; the well must
    // show the new value although nobody clicked it.
    EXPECT_NEAR(f.canvas->gridColor().red, 0.75, 1e-3);
    EXPECT_NEAR(static_cast<QMColorWell *>(well)->color().red, f.canvas->gridColor().red, 1e-6);
}

// The open background and guides boxes: typed numbers, check boxes and the colour panel reach
// the canvas, and the undoable ones go back in one step.
TEST(QMInspectorPanel, BackgroundAndGuidesSectionsEditTheCanvas)
{
    PanelFixture f;
    f.panel->show();
    // Their headers open the two boxes.
    for (const auto &[toggle, box] : {std::pair{"QMCanvasBackgroundToggleInspector", "background"},
                                      std::pair{"QMCanvasGuidesToggleInspector", "guides"}}) {
        // The header toggles, so clicking it for a box that is already open would close it.
        if (f.document->orderedVisibleInspectorBoxes().contains(QString::fromLatin1(box)))
            continue;
        QMInspectorView *header = f.panel->inspectorNamed(QString::fromLatin1(toggle))->view();
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(20, header->height() / 2));
        EXPECT_TRUE(f.document->orderedVisibleInspectorBoxes().contains(QString::fromLatin1(box)));
    }
    for (const char *section : {"QMCanvasBackgroundInspector", "QMCanvasColumnGuidesInspector", "QMCanvasRowGuidesInspector"}) {
        QMItemInspectorController *inspector = f.panel->inspectorNamed(QString::fromLatin1(section));
        ASSERT_NE(inspector, nullptr);
        EXPECT_EQ(inspector->view()->findChild<QWidget *>(QStringLiteral("placeholder")), nullptr) << section;
        EXPECT_TRUE(inspector->view()->isVisible()) << section;
    }
    struct Row {
        const char *field;
        std::function<double(const QMCanvas &)> read;
        double before, typed;
        const char *actionName;
    };
    // The before values are the canvas's own starting values, checked in the field before typing.
    // Each typed number differs from them, and -7 shows that offsets may be negative.
    const Row rows[] = {
        {"backgroundOffsetX", [](const QMCanvas &c) { return c.backgroundOffsetX(); }, 0, 12, "Change Background Image Offset"},
        {"backgroundOffsetY", [](const QMCanvas &c) { return c.backgroundOffsetY(); }, 0, -7, "Change Background Image Offset"},
        {"layoutMagnetColumnWidth", [](const QMCanvas &c) { return c.layoutMagnetColumnWidth(); }, 100, 80, "Change Column Width"},
        {"layoutMagnetGutterWidth", [](const QMCanvas &c) { return c.layoutMagnetGutterWidth(); }, 20, 6, "Change Gutter Width"},
        {"layoutMagnetRowHeight", [](const QMCanvas &c) { return c.layoutMagnetRowHeight(); }, 100, 44, "Change Row Height"},
        {"layoutMagnetGutterHeight", [](const QMCanvas &c) { return c.layoutMagnetGutterHeight(); }, 20, 8, "Change Gutter Height"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.field);
        QMTextField *field = f.field(row.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->doubleValue(), row.before);
        typeInto(field, QLocale::system().toString(row.typed));
        EXPECT_DOUBLE_EQ(row.read(*f.canvas), row.typed);
        f.document->undoManager()->closeEventGroup();
        EXPECT_EQ(f.document->undoManager()->undoActionName(), QString::fromLatin1(row.actionName));
        f.document->undoManager()->undo();
        EXPECT_DOUBLE_EQ(row.read(*f.canvas), row.before);
        // The field is read after the undo to see that it followed the model and does not still
        // show the typed number.
        EXPECT_EQ(field->doubleValue(), row.before);
    }

    // Clicks a check box or button by name and returns it for later state checks. ASSERT macros
    // cannot be used in a lambda that returns a value, so a missing control is reported by EXPECT
    // and the click skipped.
    const auto click = [&](const char *name) {
        auto *box = f.panel->documentView()->findChild<QAbstractButton *>(QString::fromLatin1(name));
        EXPECT_NE(box, nullptr) << name;
        if (box)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 9));
        return box;
    };
    QAbstractButton *image = click("useBackgroundImage");
    EXPECT_TRUE(f.canvas->useBackgroundImage());
    f.document->undoManager()->closeEventGroup();
    EXPECT_EQ(f.document->undoManager()->undoActionName(), QStringLiteral("Toggle Background Image"));
    f.document->undoManager()->undo();
    // Back to off, which the image test below needs: there the choice of a file has to switch it
    // on.
    EXPECT_FALSE(f.canvas->useBackgroundImage());
    EXPECT_FALSE(image->isChecked());

    // The button chooses a file for the image: the canvas shows it, and one undo takes it back.
    QTemporaryDir folder;
    // The temporary folder and the picture in it last until the end of the test.
    const QString file = folder.filePath(QStringLiteral("paper.png"));
    QImage paper(30, 20, QImage::Format_ARGB32);
    paper.fill(QColor(10, 200, 30));
    ASSERT_TRUE(paper.save(file));
    auto *imageWell = dynamic_cast<QMImageView *>(f.panel->documentView()->findChild<QWidget *>(QStringLiteral("backgroundImage")));
    ASSERT_NE(imageWell, nullptr);
    // Replaces the file dialog, which would block the test, with a fixed answer. The path is
    // captured by reference, so the hook must not run after the test's scope ends.
    imageWell->chooseFile = [&file] { return QUrl::fromLocalFile(file); };
    click("chooseBackgroundImage");
    ASSERT_FALSE(f.canvas->backgroundImage().isNull());
    // The sheet is one colour throughout, so a single pixel inside it, compared in the same
    // format, is enough to recognise it.
    EXPECT_EQ(qm::toQImage(f.canvas->backgroundImage()).convertToFormat(QImage::Format_ARGB32).pixel(4, 4), paper.pixel(4, 4));
    EXPECT_TRUE(f.canvas->useBackgroundImage()) << "a chosen image is shown";
    EXPECT_TRUE(image->isChecked());
    EXPECT_EQ(imageWell->image().size(), paper.size());
    f.document->undoManager()->closeEventGroup();
    // Choosing a file changes both the image and its switch, and one step must take the image back
    // out of the canvas and the well.
    f.document->undoManager()->undo();
    EXPECT_TRUE(f.canvas->backgroundImage().isNull());
    EXPECT_TRUE(imageWell->image().isNull());

    // A layout set switched on turns the icon figure off and keeps the other set; off leaves the rest.
    f.canvas->setEnabledMagnets(1);
    click("isColumnsLayoutMagnetEnabled");
    EXPECT_EQ(f.canvas->enabledMagnets(), 4);
    QAbstractButton *rows2 = click("isRowsLayoutMagnetEnabled");
    EXPECT_EQ(f.canvas->enabledMagnets(), 6);
    QAbstractButton *columns = click("isColumnsLayoutMagnetEnabled");
    EXPECT_EQ(f.canvas->enabledMagnets(), 2);
    EXPECT_FALSE(columns->isChecked());
    EXPECT_TRUE(rows2->isChecked());

    // The background colour through the colour panel, undone in one step; the well follows.
    auto *well = f.panel->documentView()->findChild<QMColorWell *>(QStringLiteral("backgroundColor"));
    ASSERT_NE(well, nullptr);
    // Ends the step of the magnet clicks, so that undoing the colour does not reach into them.
    f.document->undoManager()->closeEventGroup();
    QTest::mouseClick(well, Qt::LeftButton, {}, QPoint(10, 10));
    // This dialog is found by its object name under the panel's window, so no search through the
    // application's windows is needed.
    auto *dialog = f.panel->window()->findChild<QColorDialog *>(QStringLiteral("backgroundColorDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentColor(QColor::fromRgbF(0, 0, 1));
    dialog->accept();
    EXPECT_NEAR(f.canvas->backgroundColor().blue, 1, 1e-3);
    EXPECT_NEAR(f.canvas->backgroundColor().red, 0, 1e-3);
    EXPECT_NEAR(well->color().blue, 1, 1e-3);
    f.document->undoManager()->closeEventGroup();
    EXPECT_EQ(f.document->undoManager()->undoActionName(), QStringLiteral("Change Background Color"));
    f.document->undoManager()->undo();
    // Red tells the two colours apart: 0 in the chosen blue, 1 in the background that undo
    // restores.
    EXPECT_NEAR(f.canvas->backgroundColor().red, 1, 1e-3);
    EXPECT_NEAR(well->color().red, 1, 1e-3);
}

// Follows the first pane's height through a drag, the switch to Stylebook mode, a window resize in
// that mode and the return. The share of the column set by the drag must outlive the time the pane
// is collapsed.
TEST(QMInspectorPanel, StylebookModeShrinksTheFirstPaneToItsHeaderAndCanvasModeGivesBackItsShare)
{
    PanelFixture f;
    auto *first = new QLabel(QStringLiteral("first pane"));
    first->setMinimumHeight(22);
    f.panel->setFirstPane(first);
    f.panel->show();
    // Geometry and cursor are read below, so the test waits until the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.panel.get()));
    QMInspectorHeaderButton *header = f.panel->inspectorHeaderButton();
    ASSERT_TRUE(header->isVisible());
    EXPECT_EQ(header->cursor().shape(), Qt::SizeVerCursor);
    EXPECT_EQ(first->height(), QMInspectorViewController::kFirstPaneHeight);

    // The header drags the divider between the panes.
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(100, 10));
    // The drag runs from y 10 to y 70 in the header, moving the divider 60 points down to a first
    // pane of 170.
    QTest::mouseMove(header, QPoint(100, 70));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(100, 70));
    EXPECT_EQ(first->height(), 170);

    // Stylebook mode: the first pane keeps its header only, the sections show the Stylebook's.
    f.document->setShowCanvas(false);
    EXPECT_TRUE(f.panel->splitView()->hasSingleView());
    // The collapsed height is fixed at 26, above the label's minimum of 22, and does not depend on
    // the dragged 170.
    EXPECT_EQ(first->height(), 26);
    EXPECT_NE(f.panel->inspectorNamed(QStringLiteral("QMStylebookInspector"))->items(), nullptr);
    // The Stylebook's name names a class: one that makes no identifier is turned back.
    const QString name = f.document->stylebookName();
    QMTextField *stylebookName = f.field("stylebookName");
    ASSERT_NE(stylebookName, nullptr);
    // The text starts with a digit and contains a space, and neither is allowed in an identifier.
    // The model keeps its name, the field returns to it and the error label appears.
    typeInto(stylebookName, QStringLiteral("9 Lives"));
    EXPECT_EQ(f.document->stylebookName(), name);
    EXPECT_EQ(stylebookName->text(), name);
    EXPECT_TRUE(f.panel->documentView()->findChild<QWidget *>(QStringLiteral("stylebookNameErrorLabel"))->isVisible());
    typeInto(stylebookName, QStringLiteral("Lives"));
    EXPECT_EQ(f.document->stylebookName(), QStringLiteral("Lives"));
    EXPECT_EQ(header->cursor().shape(), Qt::ArrowCursor);
    // The same gesture as before, this time 190 points long, must do nothing while there is a
    // single view, as the plain arrow cursor announces.
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(header, QPoint(100, 200));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(100, 200));
    EXPECT_EQ(first->height(), 26);
    // A taller column while single leaves the first pane at its header.
    f.panel->resize(280, 900);
    // Lets the resize take effect before the height is read.
    QApplication::processEvents();
    EXPECT_EQ(first->height(), 26);

    // Back to the canvases: the first pane gets its share of the column again (170 of 600).
    f.document->setShowCanvas(true);
    EXPECT_FALSE(f.panel->splitView()->hasSingleView());
    // The share is 170 / 600, so a column of 900 gives 900 * 170 / 600 = 255, with one point
    // allowed for rounding. Remembering the height instead of the share would give 170.
    EXPECT_NEAR(first->height(), 255, 1);
    EXPECT_EQ(header->cursor().shape(), Qt::SizeVerCursor);
}

} // namespace
