/*
 * Drives whole document windows the way a user would, with mouse events, menu actions and edits to
 * the document, and then compares the window's panes, buttons and generated code with the state
 * behind them. Most windows come from the shared document controller, and changes are announced
 * through the default notification center, so observers are scoped and tied to one object. Layout,
 * repainting and code display follow a change only after events have run, which is why the tests
 * settle or wait before they look. Counters are set back to zero just before the step they
 * measure.
 */
#include "ui/shell/ShellTestSupport.h"

#include <functional>
#include <set>

#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollArea>
#include <QTest>

#include "ui/shell/QMDocumentInterface.h"
#include "document/QMCanvas.h"
#include "document/QMCommandTable.h"
#include "document/QMDesk.h"
#include "document/QMDocumentChanges.h"
#include "document/QMDocumentWindowSetUp.h"
#include "document/QMUndoManager.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "platform/Gradient.h"
#include "ui/QMCodeView.h"
#include "ui/QMCodeViewController.h"
#include "common/PaintCountTestSupport.h"
#include "ui/inspectors/QMInspectorViewController.h"
#include "artwork/QMStylebook.h"
#include "codegen/objc/QMCodeIOSObjectiveC.h"
#include "canvas/view/QMCanvasScrollView.h"
#include "ui/shell/QMCanvasCodeSplitView.h"
#include "ui/shell/QMLibrarySplitView.h"
#include "ui/shell/QMMainToolbarButton.h"
#include "ui/shell/QMMainInterface.h"
#include "ui/shell/QMMenuBridge.h"
#include "ui/shell/QMSplitViewEnablerButton.h"
#include "ui/shell/QMWindowAreaVisibilityController.h"

namespace {

class DocumentWindowTest : public ShellTest {
protected:
    QMDocumentWindow *openWindow()
    {
        QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
        settle();
        return window;
    }
};

// Drags a splitter's handle with real mouse events, by delta along the split.
void dragHandle(QSplitter *split, int index, int delta)
{
    // Handle 1 lies between the first and second widget of a splitter and handle 2 between the
    // second and third. The delta is added to y in a vertical split and to x in a horizontal one.
    QSplitterHandle *handle = split->handle(index);
    const QPoint start = handle->rect().center();
    const QPoint end = split->orientation() == Qt::Vertical ? start + QPoint(0, delta) : start + QPoint(delta, 0);
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // Built by hand so that the event says the left button is held, because a splitter handle
    // ignores moves without it.
    QMouseEvent move(QEvent::MouseMove, QPointF(end), handle->mapToGlobal(QPointF(end)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, end);
}

TEST_F(DocumentWindowTest, CodePartLimitsTogglesAndNotifications)
{
    QMDocumentWindow *window = openWindow();
    QMCanvasCodeSplitView *split = window->outlets().codeSplitView;
    QMDocument &document = *window->document();
    const int height = split->height();
    // Leaves enough room for the drags below, which put the divider near the top and then 100
    // points above the bottom, without the two limits meeting.
    ASSERT_GT(height, 400);
    EXPECT_TRUE(document.shouldGenerateCode());

    // A drag by the whole height aims beyond the top, so the divider has to stop at the minimum
    // height of the canvas part.
    dragHandle(split, 1, -height);
    EXPECT_EQ(split->dividerPosition(), QMCanvasCodeSplitView::kMinimumPartHeight);
    // The delta is the target less the present position. With a height of 600 the target is 500,
    // and from a position of 80 the drag is 420 points down.
    dragHandle(split, 1, height - 100 - split->dividerPosition());
    EXPECT_NEAR(split->dividerPosition(), height - 100, 2);
    // From about 100 points above the bottom, 90 more would leave the code part 10 points. That is
    // below its minimum of 78, so it may either stop there or collapse, and both count as right.
    dragHandle(split, 1, 90);
    EXPECT_TRUE(split->dividerPosition() == height - 78 || split->isCodePartCollapsed()) << split->dividerPosition();

    int notifications = 0;
    qm::NotificationCenter::ScopedObserver observer(
        qm::NotificationCenter::defaultCenter(),
        QString::fromLatin1(QMCanvasCodeSplitView::kCollapseStatusDidChangeNotification), split,
        [&notifications](const qm::Notification &) { ++notifications; });
    // The drag above may have collapsed the code part, so it is opened again to give the toggles a
    // known start. The counter is reset afterwards to leave this toggle out.
    if (split->isCodePartCollapsed())
        split->toggleCodePart();
    notifications = 0;
    split->toggleCodePart();
    EXPECT_TRUE(split->isCodePartCollapsed());
    EXPECT_FALSE(window->areaVisibilityController()->isCodeVisible());
    EXPECT_FALSE(window->outlets().codeButton->isChecked());
    EXPECT_FALSE(document.shouldGenerateCode()) << "no code while the code part is collapsed";
    // Resizing while collapsed lays the split out again, yet the count has to stay at the 1 from
    // the toggle.
    window->resize(window->width(), window->height() + 40);
    settle();
    EXPECT_EQ(notifications, 1) << "resizing without a change of state posts nothing";
    split->toggleCodePart();
    EXPECT_EQ(notifications, 2);
    // Reopening gives the code part its minimum height.
    EXPECT_EQ(split->sizes().value(1), QMCanvasCodeSplitView::kMinimumPartHeight);
    EXPECT_TRUE(document.shouldGenerateCode());
    EXPECT_TRUE(window->outlets().codeButton->isChecked());

    // The second code button, above the code pane, follows and toggles the same part.
    QMSplitViewEnablerButton *second = window->outlets().codeButton2;
    ASSERT_TRUE(second);
    EXPECT_EQ(second->side(), QStringLiteral("bottom"));
    EXPECT_TRUE(second->isChecked());
    // A click on either button goes through the same split, so the other button has to change with
    // it and the notification count rises by exactly one, from 2 to 3.
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_TRUE(split->isCodePartCollapsed());
    EXPECT_FALSE(window->outlets().codeButton->isChecked());
    EXPECT_FALSE(second->isChecked());
    EXPECT_EQ(notifications, 3);
    QTest::mouseClick(window->outlets().codeButton, Qt::LeftButton);
    EXPECT_FALSE(split->isCodePartCollapsed());
    EXPECT_TRUE(second->isChecked());

    // Only the canvas part takes a taller window.
    const int code = split->sizes().value(1);
    window->resize(window->width(), window->height() + 100);
    settle();
    EXPECT_EQ(split->sizes().value(1), code);
}

TEST_F(DocumentWindowTest, LibraryAndInspectorPanes)
{
    QMDocumentWindow *window = openWindow();
    QMLibrarySplitView *split = window->outlets().librarySplitView;
    // The pane may be wider than the constant, which is only a lower bound, but its real width
    // must be the one the split reports.
    EXPECT_EQ(window->outlets().inspectorPane->width(), split->inspectorPartWidth());
    EXPECT_GE(split->inspectorPartWidth(), QMLibrarySplitView::kInspectorWidth);
    EXPECT_EQ(window->outlets().libraryPane->minimumWidth(), QMLibrarySplitView::kLibraryMinimumWidth);

    // The toggles below need an open library to start from. The observer is created afterwards, so
    // this toggle isn't counted.
    if (split->isLibraryPartCollapsed())
        split->toggleLibraryPart();
    int notifications = 0;
    qm::NotificationCenter::ScopedObserver observer(
        qm::NotificationCenter::defaultCenter(),
        QString::fromLatin1(QMLibrarySplitView::kCollapseStatusDidChangeNotification), split,
        [&notifications](const qm::Notification &) { ++notifications; });
    // The action takes a sender, and null must do, since the button's state is set from the split
    // and not from whoever asked.
    window->areaVisibilityController()->toggleLibraryPart(nullptr);
    EXPECT_EQ(split->libraryWidth(), 0);
    EXPECT_FALSE(window->outlets().libraryButton->isChecked());
    window->areaVisibilityController()->toggleLibraryPart(nullptr);
    // Reopening uses a fixed width, so the result does not depend on how wide the library was
    // before.
    EXPECT_EQ(split->libraryWidth(), QMLibrarySplitView::kLibraryReopenedWidth);
    EXPECT_TRUE(window->outlets().libraryButton->isChecked());
    EXPECT_EQ(notifications, 2);

    // A wider window widens only the middle.
    const QList<int> before = split->sizes();
    window->resize(window->width() + 120, window->height());
    settle();
    // The sizes run library, middle, inspector. All of the 120 points have to appear in the second
    // entry.
    const QList<int> after = split->sizes();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(after[1], before[1] + 120);

    // Dragging the library's divider stops at 116 and 400 points; far to the left it collapses
    // the library, with one notification; the inspector's divider does not move.
    const int inspector = split->sizes().value(2);
    notifications = 0;
    struct Row {
        int target;
        int width;
    };
    // The rows run in order on the same split: 300 and 130 lie within the limits and are reached,
    // 520 is cut to the maximum and 100 is raised to the minimum.
    for (const Row &row : {Row{300, 300}, Row{520, QMLibrarySplitView::kLibraryMaximumWidth}, Row{130, 130},
                           Row{100, QMLibrarySplitView::kLibraryMinimumWidth}}) {
        SCOPED_TRACE(row.target);
        // Measured from the width really reached, not from the last target. After 520 stopped at
        // 400, the next target of 130 gives a drag of about -270.
        dragHandle(split, 1, row.target - split->libraryWidth());
        // The thin divider is grabbed through a wider handle, which may lose its margin.
        EXPECT_NEAR(split->libraryWidth(), row.width, 2);
        EXPECT_EQ(window->outlets().libraryPane->width(), split->libraryWidth());
        EXPECT_EQ(split->sizes().value(2), inspector);
    }
    // Stopping at a limit is no collapse, so none of the four drags may have posted anything.
    EXPECT_EQ(notifications, 0);
    // Aims 200 points beyond the left edge, well past the minimum width, where the library
    // collapses instead of stopping.
    dragHandle(split, 1, -split->libraryWidth() - 200);
    EXPECT_EQ(split->libraryWidth(), 0);
    EXPECT_FALSE(window->outlets().libraryButton->isChecked());
    EXPECT_EQ(notifications, 1);
    // Pulls the divider between the middle and the inspector 150 points to the left, which must
    // not widen the inspector.
    dragHandle(split, 2, -150);
    EXPECT_EQ(split->sizes().value(2), inspector);
}

// With a text selected and its box open, the default window shows every field of the text
// sections, the multi-line text among them, without scrolling the inspector.
TEST_F(DocumentWindowTest, TheTextSectionsFitTheInspectorOfTheDefaultWindow)
{
    QMDocumentWindow *window = openWindow();
    // The fit is promised for the default size only, so a window of another size would make the
    // rest meaningless.
    ASSERT_EQ(window->size(), QSize(QMDocumentInterface::kWindowWidth, QMDocumentInterface::kWindowHeight));
    const auto document = window->document();
    // Naming just this one box keeps other open boxes from taking height above or below the text
    // fields.
    document->setVisibleInspectorBoxes(QSet<QString>{QStringLiteral("text")});
    const auto canvas = document->desks().front()->canvases().front();
    auto text = QMRectangle::rectangleWithCanvas(canvas.get());
    text->setFrame(qm::Rect(20, 20, 96, 22));
    text->setText(QStringLiteral("Hello, World!"));
    // The shape is added and selected within one group of changes, so the inspector is brought up
    // to date for a canvas that already has its selection.
    document->beginChanges();
    canvas->rootGroup()->addGraphic(text);
    canvas->setSelection({text});
    document->endChanges();
    settle(6);
    // The outlet is cast without a check, so this relies on the inspector pane being the
    // inspector's view controller itself.
    QScrollArea *scroll = static_cast<QMInspectorViewController *>(window->outlets().inspectorPane)->scrollView();
    // The viewport and each field are mapped to window coordinates, so the rectangles can be
    // compared directly. A field that is cut off even by one point isn't contained and fails.
    const QRect visible(scroll->viewport()->mapTo(window, QPoint(0, 0)), scroll->viewport()->size());
    for (const char *name : {"text", "fontFamily", "fontFace", "fontSize", "fontSizes", "horizontalAlignment",
                             "textInsetHorizontal", "textInsetVertical"}) {
        SCOPED_TRACE(name);
        QWidget *field = scroll->widget()->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisible());
        EXPECT_TRUE(visible.contains(QRect(field->mapTo(window, QPoint(0, 0)), field->size())))
            << field->mapTo(window, QPoint(0, 0)).y() + field->height() << " below " << visible.bottom();
    }
}

TEST_F(DocumentWindowTest, SidebarSectionsKeepTwentyTwoPoints)
{
    QMLibrarySidebarSplitView sidebar;
    for (int i = 0; i < 3; ++i)
        sidebar.addSection(new QWidget());
    sidebar.resize(100, 300);
    sidebar.show();
    settle();
    // Asks for 280, 10 and 10 of the 300 points. The last two are under the limit and have to be
    // raised, with the room taken from the first.
    sidebar.setSizes({280, 10, 10});
    for (int size : sidebar.sizes())
        EXPECT_GE(size, QMLibrarySidebarSplitView::kMinimumSectionHeight);
}

TEST_F(DocumentWindowTest, DividerIsRestoredPerDocumentFile)
{
    const QString path = scratchPath(QStringLiteral("divided.qmvd"));
    ASSERT_TRUE(QMDocument::makeDocument()->saveToPath(path, QMDocument::flatType()));
    // QSettings reads every '/' in a key as a group separator. The path has several, so they must
    // be replaced before the key is built, leaving one.
    EXPECT_EQ(QMCanvasCodeSplitView::settingsKeyForAutosaveName(path + QStringLiteral("/codeSplitView")).count('/'), 1)
        << "the file's path opens no settings groups";
    QMDocumentController &controller = QMDocumentController::shared();
    QMDocumentWindow *first = controller.openDocumentAtPath(path);
    ASSERT_TRUE(first);
    settle();
    QMCanvasCodeSplitView *split = first->outlets().codeSplitView;
    EXPECT_EQ(split->autosaveName(), path + QStringLiteral("/codeSplitView"));
    // Puts the divider 300 points above the bottom. With a height of 700 and the divider at 622,
    // the delta is 700 - 300 - 622 = -222.
    dragHandle(split, 1, split->height() - 300 - split->dividerPosition());
    // The pane's own size is kept for the comparison, because the handle also takes some of those
    // 300 points.
    const int code = split->sizes().value(1);
    // With the first window gone, the next one for this path can get its divider only from what
    // was stored.
    delete first;

    // A window without a file uses a name without a path. Opened after the divider was moved, it
    // must not pick up the position kept for the file.
    QMDocumentWindow *untitled = openWindow();
    EXPECT_EQ(untitled->outlets().codeSplitView->autosaveName(), QStringLiteral("QMCanvasCodeSplitView"));
    QMDocumentWindow *second = controller.openDocumentAtPath(path);
    settle();
    EXPECT_EQ(second->outlets().codeSplitView->sizes().value(1), code);
    EXPECT_NE(untitled->outlets().codeSplitView->sizes().value(1), code);
}

// A pipe given as a document is never opened to peek at it (that would wait for a writer for
// ever); a document of a newer version says so.
TEST_F(DocumentWindowTest, OpeningAPipeNeverWaitsAndANewerDocumentSaysWhy)
{
    const QString pipe = scratchPath(QStringLiteral("pipe.qmvd"));
    // Nothing ever writes to this pipe, so opening it for reading would block the test. That the
    // next call returns at all is part of what is checked.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(QMDocumentController::isOwnDocumentFile(pipe));

    QString error;
    // A refused file gives a null window and puts the reason in the error string passed along.
    EXPECT_FALSE(QMDocumentController::shared().openDocumentAtPath(QStringLiteral(QM_TEST_DATA "/hostile/version-huge.qmvd"),
                                                                   &error));
    EXPECT_TRUE(error.contains(QLatin1String("created by a newer version"))) << error.toStdString();
}

TEST_F(DocumentWindowTest, OpeningPostsOneChangeAndRegistersNoUndo)
{
    auto document = QMDocument::makeDocument();
    int changes = 0;
    bool namesEverything = false;
    // Registered before the window is made, so a change posted at any point of the opening is
    // counted.
    qm::NotificationCenter::ScopedObserver observer(
        qm::NotificationCenter::defaultCenter(), QString::fromLatin1(QMDocumentDidChangeNotification), document.get(),
        [&](const qm::Notification &notification) {
            ++changes;
            const auto found = notification.userInfo.find(QStringLiteral("changes"));
            // A notification without a change record still counts, but it can't set the flag.
            if (found == notification.userInfo.end())
                return;
            // The flag is overwritten by each record. Since exactly one notification is expected,
            // it describes that one.
            if (const auto record = found->second.toObject<QMDocumentChanges>())
                namesEverything = record->desksStructureDidChange && record->selectedDeskDidChange
                                  && record->codeGenerationAttributeDidChange
                                  && record->libraryClassesWithChangedStructure.size() == 5;
        });
    // The window is made directly here, without the controller, so the loading step is called by
    // hand after showing it.
    QMDocumentWindow *window = QMDocumentInterface::makeWindow(document);
    window->show();
    window->windowControllerDidLoadNib();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(namesEverything);
    // Setting up the window changes the document's state, but the user must not find a step to
    // undo in a document just opened.
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled"));
    EXPECT_EQ(QMDocumentWindowSetUp::defaultDisplayName(), QStringLiteral("Stylebook"));

    // A new document fits its desk: zooming to fit again changes nothing.
    const double fitted = window->canvasView()->zoom();
    window->canvasView()->zoomToFitDesk();
    EXPECT_DOUBLE_EQ(window->canvasView()->zoom(), fitted);
    // The test made this window itself and so also deletes it.
    delete window;
}

// In the window the code an edit replaced lives on until the code pane has put the new code in
// place and painted it: freeing a large drawing's code must not hold the new text back.
TEST_F(DocumentWindowTest, TheReplacedCodeLivesUntilTheCodePaneHasPaintedTheNewCode)
{
    QMCodeIOSObjectiveC::install(); // the default target
    QMDocumentWindow *window = openWindow();
    // A collapsed code part stops code generation, so without this there would be no code to
    // replace.
    if (window->outlets().codeSplitView->isCodePartCollapsed())
        window->outlets().codeSplitView->toggleCodePart();
    const auto document = window->document();
    const auto canvas = document->desks().front()->canvases().front();
    auto box = QMRectangle::rectangleWithCanvas(canvas.get());
    box->setFrame(qm::Rect(20, 20, 40, 30));
    document->beginChanges();
    canvas->rootGroup()->addGraphic(box);
    canvas->desk()->setSelectedCanvases({canvas});
    document->endChanges();
    QMCodeView *view = window->outlets().codeViewController->primaryCodeView();
    const QDeadlineTimer shown(20000);
    // Waits until the box's size appears in the pane and highlighting is done. Both are needed,
    // since work still running on the first code could otherwise mix with the edit below. The
    // deadline of 20 seconds turns an endless wait into a failure.
    while ((view->isHighlighting() || !view->shownText().contains(QStringLiteral("40, 30"))) && !shown.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_TRUE(view->shownText().contains(QStringLiteral("40, 30"))) << "the pane never showed the box";
    settle(6);

    // Installed after the first code is shown and settled, so the paints counted belong to the
    // edit.
    qmtest::PaintCounter counter;
    view->viewport()->installEventFilter(&counter);
    // A weak pointer watches the old code without keeping it alive. A shared one would itself
    // prevent the freeing that the test waits for.
    const std::weak_ptr<QMGeneratedCode> replaced = document->code();
    box->setWidth(41);
    // The new code object is already in place when the setter returns. If the old one were freed
    // at once, lock() would give null and this check would pass, which is why the next one asks
    // for the expiry separately.
    ASSERT_NE(document->code(), replaced.lock()) << "the edit made no new code";
    EXPECT_FALSE(replaced.expired()) << "freed before the pane showed the new code";
    const QDeadlineTimer freed(20000);
    // Runs events until the last owner lets go of the old code. The checks after the loop look at
    // the pane at that moment: if the new text is there and a paint was counted, the freeing came
    // last.
    while (!replaced.expired() && !freed.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    EXPECT_TRUE(replaced.expired()) << "the replaced code was never freed";
    EXPECT_TRUE(view->shownText().contains(QStringLiteral("41, 30")));
    EXPECT_GT(counter.paints, 0) << "freed before the pane painted";
    view->viewport()->removeEventFilter(&counter);
}

TEST_F(DocumentWindowTest, ToggleVariablesAndPurgeRedo)
{
    auto document = QMDocument::makeDocument();
    document->setVariableShowMode(0);
    qm::MenuItem item;
    // The toggle switches between 0 and 1 and sets the menu item's state to match the new mode.
    QMDocumentWindowSetUp::toggleVariables(*document, &item);
    EXPECT_EQ(document->variableShowMode(), 1);
    EXPECT_EQ(item.state, 1);
    QMDocumentWindowSetUp::toggleVariables(*document, &item);
    EXPECT_EQ(document->variableShowMode(), 0);
    EXPECT_EQ(item.state, 0);
    // Only mode 1 is switched off. From 2 the toggle goes to 1 rather than to 0.
    document->setVariableShowMode(2);
    QMDocumentWindowSetUp::toggleVariables(*document, &item);
    EXPECT_EQ(document->variableShowMode(), 1);

    QMUndoManager &undo = *document->undoManager();
    int value = 0;
    // An action that registers its inverse, as the model's setters do, so undo makes redo.
    std::function<void()> flip = [&] {
        // Each run swaps 0 and 1 and registers itself again. When the manager runs it during an
        // undo, that registration becomes the redo step.
        value = 1 - value;
        undo.registerUndo(&value, flip);
    };
    // Two separate groups, so that after a single undo one is left to undo and one to redo. With
    // only one group the test could not tell whether the purge spares the undo side.
    for (int step = 0; step < 2; ++step) {
        undo.beginUndoGrouping();
        undo.registerUndo(&value, flip);
        undo.endUndoGrouping();
    }
    undo.undo();
    // Noted before the purge, which must empty the redo side and leave this answer as it was.
    const bool couldUndo = undo.canUndo();
    ASSERT_TRUE(undo.canRedo());
    QMDocumentWindowSetUp::purgeRedo(*document);
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(undo.canUndo(), couldUndo);
}

TEST_F(DocumentWindowTest, MenusCarryEveryDocumentCommandAndHideTheDefaultSize)
{
    const qm::MenuItem::Ptr model = QMMainInterface::makeMainMenu();
    std::set<QString> actions;
    // Collects the names into a set, so a command that several menu items share appears once and
    // the order of the menus doesn't matter.
    QMMenuBridge::forEachActionItem(*model, [&actions](const qm::MenuItem::Ptr &item) { actions.insert(item->action); });
    for (const char *action : {"group:", "ungroup:", "bringToFront:", "sendToBack:", "bringForward:", "sendBackward:",
                               "insetOrExpand:", "flip:", "sharpen:", "selectAll:", "distributeHorizontally:",
                               "distributeVertically:", "alignToTop:", "alignToCenterVertically:", "alignToBottom:",
                               "alignToLeft:", "alignToCenterHorizontally:", "alignToRight:",
                               "convertSelectionToBezier:", "convertSelectionStrokeToBezier:",
                               "convertSelectionTextToBezier:", "booleanOperation:", "delete:", "addSymbol:",
                               "insertShape:", "addCustomLineGuide:", "toggleDisplayMode:", "toggleDocumentCodePart:",
                               "toggleDocumentLibraryPart:", "toggleGrid:", "toggleDrawOutlinesOnly:",
                               "toggleUsePixelGrid:", "toggleUseGuides:", "toggleCustomGuides:",
                               "toggleShowContourOrientation:", "toggleVariables:", "copy:", "cut:", "paste:",
                               "duplicate:", "addNewCanvas:", "zoomIn:", "zoomOut:", "zoomActual:", "exportAgain:",
                               "openExportSheet:", "undo:", "redo:", "saveDocument:"}) {
        EXPECT_TRUE(actions.count(QString::fromLatin1(action))) << action;
        const QMCommandTable::Command *command = QMCommandTable::find(QString::fromLatin1(action));
        // Each name must be in the command table. Those that start with "toggle" must also have a
        // function to perform, while the others may do without one.
        EXPECT_TRUE(command && (command->perform || !QString::fromLatin1(action).startsWith(QLatin1String("toggle"))))
            << action;
    }

    QMDocumentWindow *window = openWindow();
    QAction *defaultSize = nullptr, *grid = nullptr;
    for (QMenu *menu : window->menuBar()->findChildren<QMenu *>()) {
        // The signal is sent by hand, as if the user opened the menu, so that whatever is brought
        // up to date on opening is ready before the actions are read.
        emit menu->aboutToShow();
        for (QAction *action : menu->actions()) {
            // An action in the window's menus carries its command as its object name, which finds
            // it whatever its title is and even when it is hidden.
            if (action->objectName() == QLatin1String("changeToDefaultSize:"))
                defaultSize = action;
            if (action->objectName() == QLatin1String("toggleGrid:"))
                grid = action;
        }
    }
    ASSERT_TRUE(defaultSize && grid);
    EXPECT_FALSE(defaultSize->isVisible());
    EXPECT_FALSE(defaultSize->isEnabled());
    // The grid is compared with its earlier state, so the test does not depend on whether a new
    // document starts with it on.
    const bool before = window->document()->drawGrid();
    grid->trigger();
    EXPECT_NE(window->document()->drawGrid(), before);
    EXPECT_EQ(grid->isChecked(), window->document()->drawGrid());
}

// The names of the window's tool buttons that are on.
QStringList toolButtonsOn(const QMDocumentWindow &window)
{
    // Returns every button that is on, in toolbar order. Comparing the whole list also catches a
    // second button left on by mistake.
    QStringList on;
    for (const QMMainToolbarButton *button : window.outlets().toolbarButtons)
        if (button->isChecked())
            on << button->toolName();
    return on;
}

// Null when no button has the name.
QMMainToolbarButton *toolButton(const QMDocumentWindow &window, const QString &name)
{
    for (QMMainToolbarButton *button : window.outlets().toolbarButtons)
        if (button->toolName() == name)
            return button;
    return nullptr;
}

TEST_F(DocumentWindowTest, ToolButtonsFollowTheToolOfTheirWindowsCanvasView)
{
    QMDocumentWindow *window = openWindow();
    QMDocumentWindow *other = openWindow();
    QMCanvasView *view = window->canvasView();
    // Goes from button to view: the click has to set tool 3 on the canvas view. The steps that
    // call setTool() test the opposite direction, from view to button.
    QTest::mouseClick(toolButton(*window, QStringLiteral("circle")), Qt::LeftButton);
    EXPECT_EQ(view->tool(), 3);
    EXPECT_EQ(toolButtonsOn(*window), QStringList({"circle"}));
    // Chosen by the view itself (from the Tools menu, or falling back after a shape is drawn).
    view->setTool(1);
    EXPECT_EQ(toolButtonsOn(*window), QStringList({"rect"}));
    // Tool 0 has no button of its own, so none stays on.
    view->setTool(0);
    EXPECT_EQ(toolButtonsOn(*window), QStringList());
    // A second click on the button of the tool in use keeps it on.
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(toolButton(*window, QStringLiteral("rect")), Qt::LeftButton);
    EXPECT_EQ(view->tool(), 1);
    EXPECT_EQ(toolButtonsOn(*window), QStringList({"rect"}));
    // The point-editing tool has no button; one refused leaves the buttons as they were.
    view->setTool(QMCanvasView::kEditTool);
    EXPECT_EQ(view->tool(), 1);
    EXPECT_EQ(toolButtonsOn(*window), QStringList({"rect"}));
    EXPECT_EQ(toolButtonsOn(*other), QStringList()) << "another window's buttons follow their own view";
}

// The symbol button is on only while its tool places a symbol: opening its menu leaves the
// tool in use, and the button, alone on.
TEST_F(DocumentWindowTest, OnlyTheCurrentToolsButtonIsOn)
{
    QMDocumentWindow *window = openWindow();
    QMCanvasView *view = window->canvasView();
    view->setTool(1);
    QTest::mouseClick(toolButton(*window, QStringLiteral("symbol")), Qt::LeftButton);
    // The click may leave a popup open, and it is closed without a choice, so no symbol has been
    // picked when the tool is checked.
    if (QWidget *menu = QApplication::activePopupWidget())
        menu->close();
    EXPECT_EQ(view->tool(), 1);
    EXPECT_EQ(toolButtonsOn(*window), QStringList({"rect"}));
    // Set directly, without the menu, to show that the button follows the tool itself.
    view->setTool(QMCanvasView::kSymbolTool);
    EXPECT_EQ(toolButtonsOn(*window), QStringList({"symbol"}));
    view->setTool(3);
    EXPECT_EQ(toolButtonsOn(*window), QStringList({"circle"}));
}

// The tool buttons draw fainter in a window that is not active: each repaints as its window
// gains or loses the focus, used or not.
TEST_F(DocumentWindowTest, ToolButtonsRepaintAsTheirWindowTurnsActiveOrNot)
{
    QMDocumentWindow *window = openWindow();
    window->activateWindow();
    // The window has to be active first, or the opacity of 1.0 checked below would have nothing to
    // fall from.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    qmtest::PaintCounter counter;
    // This button is never clicked, so its repainting can only come from the change of the active
    // window.
    QMMainToolbarButton *unused = toolButton(*window, QStringLiteral("star"));
    ASSERT_DOUBLE_EQ(unused->drawingOpacity(), 1.0);
    unused->installEventFilter(&counter);
    QMDocumentWindow *other = openWindow();
    other->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other));
    EXPECT_DOUBLE_EQ(unused->drawingOpacity(), 0.6);
    // A repaint is queued and comes some time after the activation, so the test waits for it
    // instead of reading the counter at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; })) << "drawn as in an active window still";
    // Back to zero, so that the second wait needs a fresh paint and isn't met by the earlier one.
    counter.paints = 0;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; })) << "drawn as in an inactive window still";
    unused->removeEventFilter(&counter);
}

TEST_F(DocumentWindowTest, ControlClickInTheCanvasReachesTheCanvasView)
{
    QMDocumentWindow *window = openWindow();
    QMCanvasView *view = window->canvasView();
    struct PressSpy : QObject {
        int presses = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Counts only presses with the Meta modifier, which is how Qt reports the Control key
            // on macOS.
            if (event->type() == QEvent::MouseButtonPress
                && (static_cast<QMouseEvent *>(event)->modifiers() & Qt::MetaModifier))
                ++presses;
            // False passes the event on, so the view still handles it as it would without the spy.
            return false;
        }
    } spy;
    view->installEventFilter(&spy);
    // A widget above the canvas view's area (the scroll view's own child) hands it on.
    QWidget *scroll = window->outlets().canvasScrollView;
    // The centre of the canvas view in the scroll view's own coordinates, converted by way of the
    // screen. The click is sent to the scroll view, so the spy on the canvas view sees it only if
    // it is handed on.
    const QPoint inside = scroll->mapFromGlobal(view->mapToGlobal(view->rect().center()));
    QTest::mouseClick(scroll, Qt::LeftButton, Qt::MetaModifier, inside);
    EXPECT_EQ(spy.presses, 1);
    // The same click on the inspector must not be handed on, so the count stays at 1.
    QTest::mouseClick(window->outlets().inspectorPane, Qt::LeftButton, Qt::MetaModifier, QPoint(5, 5));
    EXPECT_EQ(spy.presses, 1) << "outside the canvas a Control-click keeps its meaning";
}

TEST_F(DocumentWindowTest, BackgroundPatternMatchesTheGradientDrawnByRsvg)
{
    const QImage pattern = QMDocumentWindow::backgroundPatternImage(1);
    // The SVG below is written with the same 80 by 102, so the images can be compared pixel by
    // pixel.
    ASSERT_EQ(pattern.size(), QSize(80, 102));
    const qm::Gradient &gradient = QMStylebook::backgroundGradient();
    QString stops;
    for (size_t i = 0; i < gradient.colors.size(); ++i) {
        // Each colour becomes one SVG stop. The channels run from 0 to 1 and are scaled to 0 to
        // 255, so 0.5 gives 127.5 and is rounded to 128, while alpha and location are written as
        // they are.
        const qm::Color &c = gradient.colors[i];
        stops += QStringLiteral("<stop offset='%1' stop-color='rgb(%2,%3,%4)' stop-opacity='%5'/>")
                     .arg(gradient.locations[i])
                     .arg(qRound(c.red * 255))
                     .arg(qRound(c.green * 255))
                     .arg(qRound(c.blue * 255))
                     .arg(c.alpha);
    }
    // The gradient goes from y 0 to y 1 of the rectangle's own box, which is straight down over
    // all 102 rows with no change from left to right.
    const QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='80' height='102'>"
                                       "<defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'>%1</linearGradient>"
                                       "</defs><rect width='80' height='102' fill='url(#g)'/></svg>")
                            .arg(stops);
    const QString svgPath = scratchPath(QStringLiteral("pattern.svg"));
    const QString pngPath = scratchPath(QStringLiteral("pattern.png"));
    QFile file(svgPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(svg.toUtf8());
    // Closed before the converter starts, so that the buffered text is in the file when it is
    // read.
    file.close();
    QProcess rsvg;
    rsvg.start(QStringLiteral("rsvg-convert"), {QStringLiteral("-o"), pngPath, svgPath});
    // Waiting also fails when the program could not be started, so the test needs rsvg-convert
    // installed, and the message names the package.
    ASSERT_TRUE(rsvg.waitForFinished(20000) && rsvg.exitCode() == 0) << "rsvg-convert (librsvg2-bin)";
    // Both images are brought to the same format, so that the channels mean the same on either
    // side.
    const QImage expected = QImage(pngPath).convertToFormat(QImage::Format_ARGB32);
    const QImage ours = pattern.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(expected.size(), ours.size());
    // Takes every third row from 0 to 99 at the left edge, near the middle and at the right edge,
    // which makes 34 * 3 = 102 samples. A difference of 2 levels per channel is accepted, as two
    // renderers may round differently.
    for (int y = 0; y < 102; y += 3)
        for (int x : {0, 41, 79}) {
            const QRgb a = ours.pixel(x, y), b = expected.pixel(x, y);
            ASSERT_LE(std::abs(qRed(a) - qRed(b)), 2) << x << "," << y;
            ASSERT_LE(std::abs(qGreen(a) - qGreen(b)), 2) << x << "," << y;
            ASSERT_LE(std::abs(qBlue(a) - qBlue(b)), 2) << x << "," << y;
        }
}

} // namespace
