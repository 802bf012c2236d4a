// The document window's commands as a user meets them: the tooltips and keys of the toolbar and
// the menus, the titles of Undo and Redo, the View menu's zoom and the notice of a finished export.
#include "ui/shell/ShellTestSupport.h"

#include <map>

#include <QComboBox>
#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>
#include <QListView>
#include <QLineEdit>
#include <QImage>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QMessageBox>
#include <QLabel>
#include <QMenuBar>
#include <QToolButton>

#include "canvas/view/QMCanvasScrollView.h"
#include "common/CanvasPlacementTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMCommandTable.h"
#include "document/QMDesk.h"
#include "document/QMUndoManager.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "import/QMImportSequence.h"
#include "import/pdf/QMPDFImporter.h"
#include "library/QMLibrary.h"
#include "graphics/handles/QMStaticMagnetLine.h"
#include "ui/controls/QMDarkPopUpButton.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/shell/QMDocumentEditedState.h"
#include "ui/shell/QMHeaderBarButton.h"
#include "ui/shell/QMMainToolbarButton.h"
#include "ui/shell/QMSplitViewEnablerButton.h"
#include "ui/shell/QMToolbarView.h"

namespace {

// Tests here reach commands through the real menu bar by object name and trigger them, so a
// command that loses its menu item fails as well as one that does the wrong thing.
class WindowCommandsTest : public ShellTest {
protected:
    QMDocumentWindow *openWindow()
    {
        QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
        // A fixed size, so that layout and the fitted zoom do not depend on the size a new window
        // happens to get.
        window->resize(1200, 800);
        settle();
        return window;
    }
    // Every command of the window's menu bar, its menus opened once (which validates them).
    static std::vector<QAction *> menuCommands(QMDocumentWindow *window)
    {
        std::vector<QAction *> commands;
        // The search is recursive, so a submenu is visited as a menu of its own. That is why the
        // item that merely opens it can be skipped below without losing its contents.
        for (QMenu *menu : window->menuBar()->findChildren<QMenu *>()) {
            emit menu->aboutToShow();
            for (QAction *action : menu->actions())
                if (!action->isSeparator() && !action->menu())
                    commands.push_back(action);
        }
        return commands;
    }
    // Returns the first match, or null when there is none. Several items can share an action name,
    // as the tools do, so this suits actions with a single item. Each call announces all the menus
    // again, which brings titles and enabled states up to date; read them from a fresh call after
    // a change.
    static QAction *command(QMDocumentWindow *window, const QString &action)
    {
        for (QAction *found : menuCommands(window))
            if (found->objectName() == action)
                return found;
        return nullptr;
    }
    // Two boxes side by side on the window's canvas, selected; nothing to undo.
    static void addTwoSelectedBoxes(QMDocumentWindow *window)
    {
        QMDocument &document = *window->document();
        const auto canvas = document.selectedDesk()->canvases().front();
        QMCanvas::GraphicSet both;
        // The boxes span 20 to 80 and 120 to 180, so they leave a gap of 40 and do not overlap.
        for (const double x : {20.0, 120.0}) {
            auto box = QMRectangle::rectangleWithCanvas(canvas.get());
            canvas->rootGroup()->addGraphic(box);
            qmtest::placeInCanvasSpace(*box, qm::Rect(x, 20, 60, 40));
            both.insert(box);
        }
        QMDesk::CanvasSet selected;
        selected.insert(canvas);
        document.selectedDesk()->setSelectedCanvases(selected);
        canvas->setSelection(both);
        settle();
        // Comes after settle(), so steps registered while the additions and the selection settle
        // are dropped too, and the next command becomes the first step to undo.
        document.undoManager()->removeAllActions();
    }
    // The Tools menu's items choose the tool by the canvas view's action or the document's.
    static bool isToolCommand(const QAction *action, const char *wanted)
    {
        // False for a wanted action other than changeTool:, so callers looking for an arbitrary
        // action compare the object name themselves as well.
        return QLatin1String(wanted) == QLatin1String("changeTool:")
               && (action->objectName() == QLatin1String("changeTool:")
                   || action->objectName() == QLatin1String("insertShape:"));
    }
    // Gives up quietly after ten seconds: a zoom that never ends shows as a wrong value in the
    // caller's next check, not as a hang.
    static void waitForZoom(QMCanvasView *view)
    {
        const QDeadlineTimer deadline(10000);
        while (view->isAnimating() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

TEST_F(WindowCommandsTest, EveryToolbarButtonNamesItsCommandAndTheKeyThatRunsIt)
{
    QMDocumentWindow *window = openWindow();
    struct Case {
        const char *tool;
        const char *tip;
        const char *action; // the menu command the key belongs to; empty for the button's own key
    };
    const Case cases[] = {
        {"rect", "Rectangle (R)", "changeTool:"},
        {"roundedrect", "Rounded Rectangle (U)", "changeTool:"},
        {"circle", "Oval (E)", "changeTool:"},
        {"text", "Text (T)", "changeTool:"},
        {"bezier", "Bezier (P)", "changeTool:"},
        {"polygon", "Polygon (Y)", "changeTool:"},
        {"star", "Star (S)", "changeTool:"},
        {"frame", "Frame (F)", "changeTool:"},
        {"symbol", "Add Symbol (K)", ""},
        {"toFront", "Bring to Front (Ctrl+Shift+])", "bringToFront:"},
        {"toBack", "Send to Back (Ctrl+Shift+[)", "sendToBack:"},
        {"group", "Group (Ctrl+G)", "group:"},
        {"ungroup", "Ungroup (Ctrl+Shift+G)", "ungroup:"},
        {"union", "Union (Ctrl+Alt+U)", "booleanOperation:"},
        {"intersection", "Intersection (Ctrl+Alt+I)", "booleanOperation:"},
        {"difference", "Difference (Ctrl+Alt+D)", "booleanOperation:"},
        {"flipH", "Flip Horizontally (Shift+H)", "flip:"},
        {"flipV", "Flip Vertically (Shift+V)", "flip:"},
        {"contract", "Contract (Ctrl+Alt+-)", "insetOrExpand:"},
        {"expand", "Expand (Ctrl+Alt+=)", "insetOrExpand:"},
    };
    // The map points into the array above, which has to outlive it. A tool listed twice would keep
    // its last case.
    std::map<QString, const Case *> byTool;
    for (const Case &c : cases)
        byTool[QString::fromLatin1(c.tool)] = &c;
    const std::vector<QAction *> commands = menuCommands(window);
    // The lookup in the loop finds a button without a case; the count also finds a case whose
    // button has gone.
    ASSERT_EQ(window->outlets().toolbarButtons.size(), std::size(cases)) << "a button without a case below";
    for (const QMMainToolbarButton *button : window->outlets().toolbarButtons) {
        const auto found = byTool.find(button->toolName());
        ASSERT_NE(found, byTool.end()) << button->toolName().toStdString();
        const Case &c = *found->second;
        // Checked before the key is cut out of it: "Bring to Front (Ctrl+Shift+])" gives
        // "Ctrl+Shift+])" after the last opening bracket, and "Ctrl+Shift+]" once the closing one
        // is chopped off.
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.tip)) << c.tool;
        // The key in the tip is the one that runs the button's command.
        const QString key = button->toolTip().section(QLatin1Char('('), -1).chopped(1);
        // The symbol button has an empty action: its key is compared with the button's own
        // shortcut, and the menus are not searched.
        if (!*c.action) {
            EXPECT_EQ(button->shortcut().toString(QKeySequence::NativeText), key) << c.tool;
            continue;
        }
        // Name and key must match on the same item. Union, Intersection and Difference share
        // booleanOperation:, so the name alone would accept the key of any of them. Both keys are
        // in native text, the form the tip is written in.
        const bool menuRunsIt = std::any_of(commands.begin(), commands.end(), [&](const QAction *action) {
            return (action->objectName() == QLatin1String(c.action) || isToolCommand(action, c.action))
                   && action->shortcut().toString(QKeySequence::NativeText) == key;
        });
        EXPECT_TRUE(menuRunsIt) << c.tool << ": no menu command " << c.action << " on " << key.toStdString();
    }
    // The other buttons of the window name their command and key too.
    const QMToolbarView *header = window->outlets().codeHeaderBar;
    const QMCanvasScrollView *scroll = window->outlets().canvasScrollView;
    // The list's type is spelled out because a range-for cannot deduce one from nested braces.
    // Both pairs of zoom buttons are listed, so the header bar and the canvas cannot drift apart
    // in wording.
    for (const auto &[widget, tip] : std::initializer_list<std::pair<const QWidget *, const char *>>{
             {header->zoomInButton(), "Zoom In (Ctrl+=)"},
             {header->zoomOutButton(), "Zoom Out (Ctrl+-)"},
             {scroll->zoomInButton(), "Zoom In (Ctrl+=)"},
             {scroll->zoomOutButton(), "Zoom Out (Ctrl+-)"},
             {header->exportButton(), "Export (Ctrl+E)"},
             {window->outlets().libraryButton, "Show or Hide the Library (Ctrl+Alt+L)"},
             {window->outlets().codeButton, "Show or Hide the Code (Ctrl+Alt+C)"}})
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(tip));
}

TEST_F(WindowCommandsTest, NoTwoCommandsShareAKeyAndEveryToolHasOne)
{
    QMDocumentWindow *window = openWindow();
    std::map<QString, QString> owner;
    // emplace leaves the first owner in place when the key is taken, so the failure message can
    // name both claimants. Portable text gives equal sequences equal map keys.
    const auto claim = [&owner](const QKeySequence &key, const QString &what) {
        // Without this, all the commands that have no shortcut would collide on the empty string.
        if (key.isEmpty())
            return;
        const QString text = key.toString(QKeySequence::PortableText);
        const auto [at, inserted] = owner.emplace(text, what);
        EXPECT_TRUE(inserted) << text.toStdString() << ": " << at->second.toStdString() << " and " << what.toStdString();
    };
    int tools = 0;
    for (const QAction *action : menuCommands(window)) {
        claim(action->shortcut(), action->text());
        if (isToolCommand(action, "changeTool:")) {
            ++tools;
            EXPECT_FALSE(action->shortcut().isEmpty()) << action->text().toStdString();
        }
    }
    // Counts the menu items of both tool actions, so a tool added to the menus or taken from them
    // has to be reflected here.
    EXPECT_EQ(tools, 10);
    // The buttons claim keys after the menus, in the same map. A button whose key belongs to a
    // menu item must therefore leave its own shortcut empty: R on both the Rectangle item and its
    // button would be reported as shared.
    for (const QMMainToolbarButton *button : window->outlets().toolbarButtons)
        claim(button->shortcut(), button->toolName());
    // The View menu's zoom, as the desktop's other programs have it.
    for (const auto &[action, key] : std::initializer_list<std::pair<const char *, const char *>>{
             {"zoomIn:", "Ctrl+="}, {"zoomOut:", "Ctrl+-"}, {"zoomActual:", "Ctrl+1"}, {"zoomToFitDesk:", "Ctrl+0"}}) {
        const QAction *zoom = command(window, QString::fromLatin1(action));
        ASSERT_TRUE(zoom) << action;
        EXPECT_EQ(zoom->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(key));
    }
}

TEST_F(WindowCommandsTest, EachGuideItemOfTheViewMenuAddsAGuideOfItsOwnOrientation)
{
    QMDocumentWindow *window = openWindow();
    QMDocument &document = *window->document();
    const auto canvas = document.selectedDesk()->canvases().front();
    // Selected and settled before the menus are read, because the items must be enabled under this
    // selection for trigger() to do anything.
    document.selectedDesk()->setSingleSelectedCanvas(canvas);
    settle();
    struct Case {
        const char *title;
        bool horizontal;
    };
    for (const Case &c : {Case{"Add Horizontal Guide", true}, Case{"Add Vertical Guide", false}}) {
        QAction *item = nullptr;
        // Found by the visible title, the one thing that tells the two cases apart here. The
        // search announces the menus anew on each pass, so the enabled state read below is
        // current.
        for (QAction *action : menuCommands(window))
            if (action->text() == QLatin1String(c.title))
                item = action;
        ASSERT_TRUE(item) << c.title;
        ASSERT_TRUE(item->isEnabled()) << c.title;
        // Counted on each pass, as the vertical guide is added to a canvas that already has the
        // horizontal one. Growth by one then lets back() be read as the new guide.
        const size_t before = canvas->customLineMagnets().size();
        item->trigger();
        settle();
        ASSERT_EQ(canvas->customLineMagnets().size(), before + 1) << c.title;
        const QMLine line = std::dynamic_pointer_cast<QMStaticMagnetLine>(canvas->customLineMagnets().back())->line();
        // A horizontal guide has equal y and different x, a vertical one the reverse. Checking
        // both coordinates also rejects a guide whose two ends coincide, which either check alone
        // could let through.
        EXPECT_EQ(line.start.y == line.end.y, c.horizontal) << c.title;
        EXPECT_EQ(line.start.x == line.end.x, !c.horizontal) << c.title;
    }
}

TEST_F(WindowCommandsTest, EveryCommandOfTheTableRunsSomethingAndTheMenusOfferEachOfItsItems)
{
    QMDocumentWindow *window = openWindow();
    // Items by action (validation renames some: Undo, Redo, the display mode).
    std::map<QString, int> offered, listed;
    // Counts items per action instead of noting their presence, so an action with several items,
    // such as the tools, must appear exactly as often as the table lists it.
    for (const QAction *action : menuCommands(window))
        ++offered[action->objectName()];
    for (const QMCommandTable::Command &command : QMCommandTable::commands()) {
        if (command.isSeparator())
            continue;
        EXPECT_TRUE(QMDocumentController::runs(command)) << command.action;
        // A command with an empty menu still has to run something, but it is not expected in the
        // menu bar.
        if (*command.menu)
            ++listed[QString::fromLatin1(command.action)];
    }
    // Comparing whole maps works in both directions: an item missing from the menus, one the table
    // does not know and a wrong number of items all fail.
    EXPECT_EQ(offered, listed);
}

TEST_F(WindowCommandsTest, UndoAndRedoNameTheStepTheyTakeBackAndAreOffWithoutOne)
{
    QMDocumentWindow *window = openWindow();
    addTwoSelectedBoxes(window);
    QMDocument &document = *window->document();
    // Looks both items up on every call, since that is what refreshes their titles. The result
    // reads as Undo's title and state, then Redo's.
    const auto titles = [&] {
        QAction *undo = command(window, QStringLiteral("undo:")), *redo = command(window, QStringLiteral("redo:"));
        return QStringList{undo->text(), undo->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"), redo->text(),
                           redo->isEnabled() ? QStringLiteral("on") : QStringLiteral("off")};
    };
    EXPECT_EQ(titles(), QStringList({"Undo", "off", "Redo", "off"}));

    // A menu command.
    command(window, QStringLiteral("group:"))->trigger();
    settle();
    EXPECT_EQ(titles(), QStringList({"Undo Group Selection", "on", "Redo", "off"}));
    // A setting chosen in the code header bar.
    QAction *svg = nullptr;
    // Picked by tag and not by title or position, because the tag is also the value the document
    // must report afterwards.
    for (QAction *item : window->outlets().codeHeaderBar->targetPopUpButton()->menu()->actions())
        if (menuItemTag(item) == 32)
            svg = item;
    ASSERT_TRUE(svg);
    svg->trigger();
    settle();
    // Asserted before the titles, so a choice that never reached the document is not mistaken for
    // a badly named undo step.
    ASSERT_EQ(document.operatingSystem(), 32);
    EXPECT_EQ(titles(), QStringList({"Undo Change Operating System", "on", "Redo", "off"}));
    // A key on the canvas.
    QMCanvasView *view = window->canvasView();
    // The key needs the canvas view focused and the boxes still selected, which neither the
    // grouping nor the pop-up may have undone.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    settle();
    EXPECT_EQ(titles(), QStringList({"Undo Move Selection", "on", "Redo", "off"}));

    command(window, QStringLiteral("undo:"))->trigger();
    settle();
    // Undoing the move uncovers the step before it, and the move itself becomes what Redo offers.
    EXPECT_EQ(titles(), QStringList({"Undo Change Operating System", "on", "Redo Move Selection", "on"}));
    // Two more undos take back the operating system and then the group, so all three steps are
    // undone. Redo then names the group, the last step taken back, and the operating system is
    // again what the new document had.
    command(window, QStringLiteral("undo:"))->trigger();
    command(window, QStringLiteral("undo:"))->trigger();
    settle();
    EXPECT_EQ(document.operatingSystem(), 2);
    EXPECT_EQ(titles(), QStringList({"Undo", "off", "Redo Group Selection", "on"}));
}

// A window is titled with its document's name, "Untitled" or the lowest free "Untitled N", and
// " — Edited" follows it while the document has changes an undo has not taken back.
TEST_F(WindowCommandsTest, TheTitleNamesTheDocumentAndMarksUnsavedChanges)
{
    QMDocumentWindow *first = openWindow();
    QMDocumentWindow *second = openWindow();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Untitled"));
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Untitled 2"));
    // The helper changes the document and then empties its undo stack, so undo alone cannot return
    // it to the unedited state; the clearing below sets the new baseline.
    addTwoSelectedBoxes(first);
    // As if just saved with the boxes.
    first->editedState().clearChanges();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Untitled"));
    command(first, QStringLiteral("group:"))->trigger();
    settle();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Untitled \u2014 Edited"));
    // The edited mark belongs to one document: a change in the first must not show in the second's
    // title.
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Untitled 2"));
    command(first, QStringLiteral("undo:"))->trigger();
    settle();
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Untitled"));
    // The second document is unchanged, so it can close without a question, and its number becomes
    // free. The next window has to take 2 again and not go on to 3.
    second->close();
    settle();
    QMDocumentWindow *third = openWindow();
    EXPECT_EQ(third->windowTitle(), QStringLiteral("Untitled 2"));
}

// Help ▸ About Quillmark names the program, its version and its licence.
TEST_F(WindowCommandsTest, HelpAboutNamesTheProgramItsVersionAndLicence)
{
    QMDocumentWindow *window = openWindow();
    QAction *about = command(window, QStringLiteral("showAboutPanel:"));
    ASSERT_TRUE(about);
    EXPECT_EQ(about->text(), QStringLiteral("About Quillmark"));
    EXPECT_TRUE(about->isEnabled());
    about->trigger();
    settle();
    QMessageBox *panel = nullptr;
    // The panel is searched for among the visible top-level widgets by name, so it need not be a
    // child of the window that opened it.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("aboutPanel") && top->isVisible())
            panel = qobject_cast<QMessageBox *>(top);
    ASSERT_NE(panel, nullptr);
    // Asks for the name and a major and minor number at the start, whatever their values, so a new
    // version does not break the test.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Quillmark \\d+\\.\\d+")).match(panel->text()).hasMatch())
        << panel->text().toStdString();
    EXPECT_TRUE(panel->informativeText().contains(QStringLiteral("licence"))) << panel->informativeText().toStdString();
    panel->close();
}

// A help page that no browser opens is not a silent click: an alert gives its address.
TEST_F(WindowCommandsTest, AHelpPageNoBrowserOpensIsAnAlertWithItsAddress)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    {
        // The inner block closes the script before it is used: Linux refuses to execute a file
        // that is still open for writing. The script ends with a failure status, standing for a
        // desktop on which no browser opens.
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nexit 3\n");
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front, so the script is found before a real xdg-open, while the rest of
    // the path stays usable for everything else.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    QMDocumentWindow *window = openWindow();
    command(window, QStringLiteral("showDocumentation:"))->trigger();
    QMessageBox *alert = nullptr;
    // The failure is known only when the started process has ended, so the alert is polled for
    // while events run, for twenty seconds at most.
    const QDeadlineTimer deadline(20000);
    while (!alert && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("helpPageAlert") && top->isVisible())
                alert = qobject_cast<QMessageBox *>(top);
    }
    // Restored before the assertion, which leaves the function when it fails and would otherwise
    // hand the changed path to later tests.
    qputenv("PATH", path);
    ASSERT_NE(alert, nullptr) << "the failure went unsaid";
    EXPECT_TRUE(alert->informativeText().contains(QMDocumentController::helpPageURL(QStringLiteral("documentation")).toString()));
    alert->close();
}

TEST_F(WindowCommandsTest, ZoomCommandsAndThePopUpKeepTheCentreAndFitTheDesk)
{
    QMDocumentWindow *window = openWindow();
    QMCanvasView *view = window->canvasView();
    // A new window may still be animating its zoom; left running, that would overwrite the values
    // set next.
    waitForZoom(view);
    // Target and current zoom are both set, so the first step starts from 1 whichever of the two
    // it reads.
    view->setTargetZoom(1);
    view->setZoom(1);
    const qm::Point centre = view->offset();
    struct Step {
        const char *action;
        double zoom;
    };
    // The steps build on each other: 1 doubles to 2 and 4, halves to 2, and Actual Size returns it
    // to 1. Waiting after each one keeps a step from starting in the middle of an animation.
    for (const Step &s : {Step{"zoomIn:", 2}, Step{"zoomIn:", 4}, Step{"zoomOut:", 2}, Step{"zoomActual:", 1}}) {
        command(window, QString::fromLatin1(s.action))->trigger();
        waitForZoom(view);
        EXPECT_DOUBLE_EQ(view->zoom(), s.zoom) << s.action;
        EXPECT_NEAR(view->offset().x, centre.x, 1) << s.action;
        EXPECT_NEAR(view->offset().y, centre.y, 1) << s.action;
    }
    // The header bar's pop-up: 400 % about the same centre.
    QMDarkPopUpButton *popUp = window->outlets().codeHeaderBar->zoomPopUpButton();
    QAction *fourHundred = nullptr;
    // The tags of this menu are percentages, so 400 has to give a zoom of 4.
    for (QAction *item : popUp->menu()->actions())
        if (menuItemTag(item) == 400)
            fourHundred = item;
    ASSERT_TRUE(fourHundred);
    fourHundred->trigger();
    waitForZoom(view);
    EXPECT_DOUBLE_EQ(view->zoom(), 4);
    EXPECT_NEAR(view->offset().x, centre.x, 1);
    EXPECT_NEAR(view->offset().y, centre.y, 1);
    // Zoom to Fit is the fit of a new document's window.
    command(window, QStringLiteral("zoomToFitDesk:"))->trigger();
    waitForZoom(view);
    // Kept before the direct call below, which sets the view's zoom itself. Equal values show that
    // the command and the view use the same fit.
    const double fitted = view->zoom();
    view->zoomToFitDesk();
    EXPECT_DOUBLE_EQ(fitted, view->zoom());
    // The zoom was 4 before the command, so a lower value shows that it really moved.
    EXPECT_LT(fitted, 4);
}

TEST_F(WindowCommandsTest, AFinishedExportSaysWhereTheFilesWentAndAFailedOneWhy)
{
    QMDocumentWindow *window = openWindow();
    QMDocument &document = *window->document();
    const auto canvas = document.selectedDesk()->canvases().front();
    canvas->setIsExported(true);
    const QString folder = scratchPath(QStringLiteral("exported"));
    ASSERT_TRUE(QDir().mkpath(folder));
    document.exportImagesWithDestination(folder);
    settle();
    // The number of files is read from the folder, not assumed, so the notice is held to what was
    // written, singular or plural.
    const QStringList written = QDir(folder).entryList(QDir::Files);
    ASSERT_FALSE(written.isEmpty());
    QLabel *notice = window->notice();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->objectName(), QStringLiteral("exportNotice"));
    EXPECT_EQ(notice->text(), written.size() == 1
                                  ? QStringLiteral("Exported 1 file to \u201C%1\u201D.").arg(folder)
                                  : QStringLiteral("Exported %1 files to \u201C%2\u201D.").arg(written.size()).arg(folder));
    EXPECT_TRUE(window->rect().contains(notice->geometry()));

    // A file where the folder should be: the alert names the folder and the cause.
    const QString blocked = scratchPath(QStringLiteral("blocked"));
    // A plain file now has the name of the parent folder, so no directory can be made beneath it.
    // This makes the export fail without relying on permissions, which would not stop a test run
    // as root.
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    document.exportImagesWithDestination(blocked + QStringLiteral("/inside"));
    settle();
    QMessageBox *alert = window->findChild<QMessageBox *>(QStringLiteral("exportAlert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("Unable to create directory."));
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("\u201C%1\u201D is a file, not a folder.").arg(blocked)))
        << alert->informativeText().toStdString();
    alert->close();
}

TEST_F(WindowCommandsTest, ImportOffersOnlyTheFilesItCanImport)
{
    // As the application has it: Illustrator files are the PDF importer's.
    QMPDFImporter::registerImporterClass();
    QMDocumentWindow *window = openWindow();
    QMDocument &document = *window->document();
    const QString folder = scratchPath(QStringLiteral("import"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The one file with real contents, because it is the one imported in the end.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/logo.png")));
    // The contents are a single letter, so whether a file is offered can depend on its name alone.
    // The text file is the one that must be missing from the list.
    for (const char *name : {"notes.txt", "drawing.svg", "swatches.aco", "chart.ai"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // The dialog runs its own loop: read what it lists once the folder has loaded, then choose.
    QStringList listed;
    QTimer answer;
    answer.setInterval(100);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *chooser = qobject_cast<QFileDialog *>(top);
            // Skips other windows and a dialog that is not up yet; the timer simply tries again at
            // its next tick.
            if (!chooser || !chooser->isVisible() || chooser->windowTitle() != QLatin1String("Import"))
                continue;
            if (chooser->directory().absolutePath() != QDir(folder).absolutePath())
                chooser->setDirectory(folder);
            // The list and the name field are found by the object names Qt gives them in its own
            // file dialog; a native dialog would have neither.
            auto *view = chooser->findChild<QListView *>(QStringLiteral("listView"));
            ASSERT_NE(view, nullptr);
            QStringList names;
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                names << view->model()->index(row, 0, view->rootIndex()).data().toString();
            // The folder is read in the background, so the list may still be empty or partial.
            // Returning leaves the timer running for another look in 100 ms.
            if (!names.contains(QStringLiteral("logo.png")))
                return;
            // Stopped before the dialog is accepted, so a later tick cannot answer it a second
            // time.
            answer.stop();
            names.sort();
            listed = names;
            auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(folder + QStringLiteral("/logo.png"));
            // QFileDialog makes accept protected, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(chooser, "accept");
        }
    });
    // Has to run before the command is triggered, since trigger() does not return until the
    // dialog's own loop has ended.
    answer.start();
    QAction *import = command(window, QStringLiteral("importDocument:"));
    ASSERT_NE(import, nullptr);
    import->trigger();
    // The import goes on after the dialog closes, so the library is read once the sequence is
    // idle, or the test fails after 30 seconds.
    ASSERT_TRUE(QMImportSequence::processEventsUntilIdle(30000));
    settle();
    // Both sides are in sorted order, so the dialog's own sorting does not matter. A list that was
    // never read stays empty and fails here.
    EXPECT_EQ(listed, (QStringList{"chart.ai", "drawing.svg", "logo.png", "swatches.aco"}));
    // The chosen file came in.
    EXPECT_EQ(document.library()->images().size(), 1u);
}

} // namespace
