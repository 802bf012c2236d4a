// Every item of the window's menu bar, for five selections: enabled exactly as its validation
// says, and each enabled item, chosen, changes the document, changes the view or opens a
// window. The items are the real menu bar's actions, validated and triggered as a user's choice
// runs them.
#include "ui/shell/ShellTestSupport.h"

#include <map>
#include <set>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMUndoManager.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPath.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "platform/Pasteboard.h"
#include "ui/shell/QMPreviewController.h"
#include "ui/shell/QMWindowAreaVisibilityController.h"

namespace {

// The selections the audit runs with.
enum Selection { Nothing, OneCanvas, OneRectangle, EditedBezier, TwoShapes, kSelections };
const char *const kSelectionNames[kSelections] = {"nothing", "one canvas", "one rectangle", "bezier in point editing",
                                                  "two shapes"};

// What choosing an enabled item does: the tools become the view's tool (tool 0 stays it).
// External items leave the application (the web browser, quitting) and are only validated here.
enum class Outcome { Document, Pasteboard, View, Tool, Window, External };

struct ItemCase {
    const char *title;
    Outcome outcome;
    // Enabled with nothing, one canvas, one rectangle, the edited bezier, two shapes.
    bool enabled[kSelections];
    // Where choosing it has the outcome: items enabled by the document's rule whatever the
    // selection (the arrangement, Paste) have nothing to act on in the others.
    bool acts[kSelections];
};

using Mask = bool[kSelections];
constexpr Mask A = {true, true, true, true, true};       // always
constexpr Mask N = {false, false, false, false, false};  // never, with these selections
constexpr Mask C = {false, true, true, true, true};      // a single selected canvas
constexpr Mask S = {false, false, true, true, true};     // a selected graphic
constexpr Mask T = {false, false, false, false, true};   // two shapes
constexpr Mask R = {false, false, true, false, true};    // the rectangles (not the topmost bezier)
constexpr Mask B = {false, false, false, true, false};   // the bezier (not the bottom rectangle)
constexpr Mask E = {false, false, true, true, false};    // one bezier, or one shape that holds text
constexpr Mask O = {false, false, true, false, false};   // one rectangle

#define ROW(title, outcome, e) {title, Outcome::outcome, {e[0], e[1], e[2], e[3], e[4]}, {e[0], e[1], e[2], e[3], e[4]}}
#define ROW2(title, outcome, e, a) {title, Outcome::outcome, {e[0], e[1], e[2], e[3], e[4]}, {a[0], a[1], a[2], a[3], a[4]}}

const ItemCase kItems[] = {
    // File
    ROW("New", Window, A),
    ROW("Open…", Window, A),
    ROW("Import…", Window, A),
    ROW("Close", Window, A),
    ROW("Save", Window, A),
    ROW("Save As…", Window, A),
    ROW("Revert to Saved", Document, N), // the document was never saved
    ROW("Export…", Window, A),
    ROW("Export Again", Window, A),      // nothing exported yet: the export sheet
    ROW("Quit", External, A),
    // Edit: nothing to undo after the set-up.
    ROW("Undo", Document, N),
    ROW("Redo", Document, N),
    ROW2("Cut", Pasteboard, C, S),       // a desk's last canvas stays
    ROW("Copy", Pasteboard, C),
    ROW2("Paste", Document, A, C),
    ROW("Duplicate", Document, C),
    ROW2("Delete", Document, C, S),      // a desk's last canvas stays (a beep)
    ROW2("Select All", Document, A, C),
    // Object
    ROW("Group", Document, S),
    ROW("Ungroup", Document, N),
    ROW("Bring to Front", Document, R),
    ROW("Bring Forward", Document, R),
    ROW("Send Backward", Document, B),
    ROW("Send to Back", Document, B),
    ROW("Convert to Bezier", Document, O),        // not a bezier already
    ROW("Convert Stroke to Bezier", Document, B), // the only one with a stroke
    ROW("Convert Text to Bezier", Document, N),
    ROW("Sharpen", Document, S),
    ROW("Union", Document, T),
    ROW("Intersection", Document, T),
    ROW("Difference", Document, T),
    ROW("Flip Horizontally", Document, S),
    ROW("Flip Vertically", Document, S),
    ROW("Contract", Document, S),
    ROW("Expand", Document, S),
    ROW("Add Symbol", Window, A),        // the symbol menu under the toolbar's button
    // Tools: while the canvas view shows.
    ROW("Select", Tool, A),
    ROW("Rectangle", Tool, A),
    ROW("Rounded Rectangle", Tool, A),
    ROW("Oval", Tool, A),
    ROW("Text", Tool, A),
    ROW("Bezier", Tool, A),
    ROW("Edit Points", Tool, E),
    ROW("Polygon", Tool, A),
    ROW("Star", Tool, A),
    ROW("Frame", Tool, A),
    // Arrange: enabled whatever the selection; two shapes are aligned, three are distributed.
    ROW2("Align Left Edges", Document, A, T),
    ROW2("Align Horizontal Centers", Document, A, T),
    ROW2("Align Right Edges", Document, A, T),
    ROW2("Align Top Edges", Document, A, T),
    ROW2("Align Vertical Centers", Document, A, T),
    ROW2("Align Bottom Edges", Document, A, T),
    ROW2("Distribute Horizontally", Document, A, N),
    ROW2("Distribute Vertically", Document, A, N),
    ROW("New", Document, A), // Arrange ▸ Canvas ▸ New
    // View
    ROW("Zoom In", View, A),
    ROW("Zoom Out", View, A),
    ROW("Actual Size", View, A),
    ROW2("Zoom to Fit", View, A, N), // a new window is fitted to its desk already
    ROW("Show Grid", Document, A),
    ROW("Outlines Only", Document, A),
    ROW("Use Pixel Grid", Document, A),
    ROW("Use Guides", Document, A),
    ROW("Show Custom Guides", Document, A),
    ROW("Add Horizontal Guide", Document, C),
    ROW("Add Vertical Guide", Document, C),
    ROW("Show Contour Orientation", Document, A),
    ROW("Show Variables", Document, A),
    ROW("Switch to 2× Display", Document, A),
    ROW("Show Code", View, A),
    ROW("Show Library", View, A),
    ROW("Show Preview", Window, A),
    ROW("Default Size", View, N),
    // Help
    ROW("Documentation", External, A),
    ROW("Examples", External, A),
    ROW("Videos", External, A),
    ROW("About Quillmark", Window, A),
};

#undef ROW
#undef ROW2

// The menu bar's item actions in menu order, submenus included.
std::vector<QAction *> itemActions(QMenu *menu)
{
    std::vector<QAction *> found;
    emit menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (QMenu *sub = action->menu())
            for (QAction *inner : itemActions(sub))
                found.push_back(inner);
        else
            found.push_back(action);
    }
    return found;
}

std::vector<QAction *> menuBarItems(QMDocumentWindow &window)
{
    std::vector<QAction *> found;
    for (QAction *top : window.menuBar()->actions())
        if (QMenu *menu = top->menu())
            for (QAction *action : itemActions(menu))
                found.push_back(action);
    return found;
}

// What the audit compares before and after an item: the document, the view, the windows.
struct Snapshot {
    QByteArray archive;
    bool canUndo = false, canRedo = false;
    int pasteboardChanges = 0;
    int tool = 0;
    double zoom = 0;
    bool codeVisible = false, libraryVisible = false;
    std::set<QWidget *> windows;

    bool viewDiffers(const Snapshot &other) const
    {
        return tool != other.tool || zoom != other.zoom || codeVisible != other.codeVisible
               || libraryVisible != other.libraryVisible;
    }

    static Snapshot of(QMDocumentWindow &window)
    {
        Snapshot s;
        QMDocument &document = *window.document();
        s.archive = document.archivedData();
        s.canUndo = document.undoManager()->canUndo();
        s.canRedo = document.undoManager()->canRedo();
        s.pasteboardChanges = document.pasteboard().changeCount();
        s.tool = window.canvasView()->tool();
        s.zoom = window.canvasView()->zoom();
        s.codeVisible = window.areaVisibilityController()->isCodeVisible();
        s.libraryVisible = window.areaVisibilityController()->isLibraryVisible();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                s.windows.insert(top);
        return s;
    }
};

class MenuAuditTest : public ShellTest {
protected:
    // A window on a canvas holding a red rectangle, a second rectangle and a bezier, with the
    // selection made and no undo.
    QMDocumentWindow *openWindow(Selection selection)
    {
        QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
        settle();
        QMDocument &document = *window->document();
        const auto desk = document.selectedDesk();
        const auto canvas = desk->canvases().front();
        auto red = QMColor::colorWithName(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0), document.library());
        document.library()->addLibraryItem(red);
        std::vector<QMGraphic::Ptr> graphics;
        // Off the whole points, so that Sharpen has something to do.
        for (const qm::Rect frame : {qm::Rect(20.3, 20, 60, 40), qm::Rect(60.4, 40, 50, 50)}) {
            auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
            rectangle->setFrame(frame);
            rectangle->setFill(red);
            canvas->rootGroup()->addGraphic(rectangle);
            graphics.push_back(rectangle);
        }
        auto bezier = QMBezier::bezierWithCanvas(canvas.get());
        bezier->setPath(QMPath::pathFromBezierPath(qm::BezierPath::rect(qm::Rect(200, 20, 40, 60))));
        canvas->rootGroup()->addGraphic(bezier);
        document.beginChanges();
        switch (selection) {
        case Nothing:
            desk->setSelectedCanvases({});
            break;
        case OneCanvas:
            desk->setSingleSelectedCanvas(canvas);
            canvas->setSelection({});
            break;
        case OneRectangle:
            desk->setSingleSelectedCanvas(canvas);
            canvas->setSelection({graphics[0]});
            break;
        case EditedBezier:
            desk->setSingleSelectedCanvas(canvas);
            canvas->setSelection({bezier});
            break;
        case TwoShapes:
            desk->setSingleSelectedCanvas(canvas);
            canvas->setSelection({graphics[0], graphics[1]});
            break;
        default:
            break;
        }
        document.endChanges();
        if (selection == EditedBezier)
            window->canvasView()->setTool(QMCanvasView::kEditTool);
        settle();
        // The pasteboard holds a rectangle to paste.
        qm::Pasteboard &pasteboard = document.pasteboard();
        pasteboard.declareTypes({QMDocument::graphicsPasteboardType()});
        pasteboard.setData(QMDocument::pasteboardDataWithGraphics({graphics[1]}, document.library()),
                           QMDocument::graphicsPasteboardType());
        document.undoManager()->closeEventGroup();
        document.undoManager()->removeAllActions();
        return window;
    }

    static void closeAll()
    {
        for (QMDocumentWindow *window : QMDocumentController::shared().windows())
            delete window;
        if (QMPreviewController::shared().isPreviewWindowVisible())
            QMPreviewController::shared().togglePreviewWindow();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                top->close();
        settle();
    }
};

QAction *actionTitled(QMDocumentWindow &window, const QString &title, int occurrence)
{
    for (QAction *action : menuBarItems(window))
        if (action->text() == title && occurrence-- == 0)
            return action;
    return nullptr;
}

TEST_F(MenuAuditTest, EveryItemIsEnabledAsValidatedAndChoosingItDoesWhatItSays)
{
    for (int selection = 0; selection < kSelections; ++selection) {
        SCOPED_TRACE(kSelectionNames[selection]);
        // Enabled states: the whole menu bar, in the table's order.
        {
            QMDocumentWindow *window = openWindow(Selection(selection));
            std::vector<QAction *> shown;
            for (QAction *action : menuBarItems(*window))
                if (action->isVisible() || action->objectName() == QLatin1String("changeToDefaultSize:"))
                    shown.push_back(action);
            ASSERT_EQ(shown.size(), std::size(kItems));
            for (size_t i = 0; i < shown.size(); ++i) {
                EXPECT_EQ(shown[i]->text(), QString::fromUtf8(kItems[i].title)) << i;
                EXPECT_EQ(shown[i]->isEnabled(), kItems[i].enabled[selection]) << kItems[i].title;
            }
            closeAll();
        }
        // Each enabled item chosen in a window of its own.
        std::map<QString, int> seen;
        for (const ItemCase &item : kItems) {
            const int occurrence = seen[QString::fromUtf8(item.title)]++;
            if (!item.acts[selection] || item.outcome == Outcome::External)
                continue;
            SCOPED_TRACE(item.title);
            QPointer<QMDocumentWindow> window = openWindow(Selection(selection));
            QAction *action = actionTitled(*window, QString::fromUtf8(item.title), occurrence);
            ASSERT_TRUE(action);
            const Snapshot before = Snapshot::of(*window);
            // Dialogs that run their own loop are noted and dismissed.
            QStringList modal;
            QTimer dismiss;
            QObject::connect(&dismiss, &QTimer::timeout, [&modal] {
                if (QWidget *dialog = QApplication::activeModalWidget()) {
                    modal << dialog->metaObject()->className();
                    dialog->close();
                }
            });
            dismiss.start(20);
            action->trigger();
            settle();
            // The zoom commands animate: the view's state once they end.
            for (QDeadlineTimer deadline(3000); window && item.outcome == Outcome::View && !deadline.hasExpired()
                                                && !Snapshot::of(*window).viewDiffers(before);)
                settle(1);
            dismiss.stop();
            if (!window) {
                EXPECT_EQ(item.outcome, Outcome::Window) << "the window closed";
                closeAll();
                continue;
            }
            const Snapshot after = Snapshot::of(*window);
            const bool document = after.archive != before.archive || after.canUndo != before.canUndo
                                  || after.canRedo != before.canRedo;
            const bool view = after.viewDiffers(before);
            const bool opened = !modal.isEmpty() || after.windows != before.windows;
            switch (item.outcome) {
            case Outcome::Document:
                EXPECT_TRUE(document) << "the document stays as it was";
                break;
            case Outcome::Pasteboard:
                EXPECT_NE(after.pasteboardChanges, before.pasteboardChanges) << "nothing copied";
                break;
            case Outcome::View:
                EXPECT_TRUE(view) << "the view stays as it was";
                break;
            case Outcome::Tool: {
                // The Tools menu lists the tools in their order, but for the symbol tool.
                static const QStringList tools = {"Select", "Rectangle", "Rounded Rectangle", "Oval", "Text",
                                                  "Bezier", "Edit Points", "Polygon", "Star", "Frame"};
                EXPECT_EQ(window->canvasView()->tool(), tools.indexOf(QString::fromUtf8(item.title)));
                menuBarItems(*window); // validated again: the chosen tool's item is checked
                EXPECT_TRUE(action->isChecked());
                break;
            }
            case Outcome::Window:
                EXPECT_TRUE(opened) << "no window opened";
                break;
            case Outcome::External:
                break;
            }
            closeAll();
        }
    }
}

} // namespace
