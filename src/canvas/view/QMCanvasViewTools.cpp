// The command side of the canvas view: tools, keys, nudges, deleting, guides and the
// context menu.
#include <algorithm>
#include <any>
#include <cmath>
#include <iterator>
#include <typeinfo>

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

#include "artwork/QMStylebook.h"
#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/tiles/QMMoveCanvasGizmo.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMMenuItemCanvasAlignment.h"
#include "document/QMMenuItemCanvasSize.h"
#include "graphics/QMBezier.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMSymbol.h"
#include "platform/NotificationCenter.h"
#include "ui/controls/QMAlert.h"
#include "ui/controls/QMEditingTextView.h"

using qm::MenuItem;
using qm::Point;
using qm::Rect;

namespace {

// The codes passed to finishDeletingCanvases, by the alert as well as by a handler set in
// m_confirmDeletion. Just the first one deletes; another value leaves the canvases alone.
constexpr int kDeleteCanvasesButton = 1000;
constexpr int kCancelDeletingCanvasesButton = 1001;
// Menu pictures are drawn for screens of two pixels a point and shown at their size in points.
constexpr double kContextMenuImageScale = 2;

using DocumentAction = void (QMDocument::*)(qm::ActionSender *);
// Pairs the action text a menu item carries with the document method it runs, so performMenuItem
// can look the method up by text.
struct NamedDocumentAction {
    const char *action;
    DocumentAction perform;
};
// The texts must match those given to contextMenuItem in menuModelForPoint, colon included. An
// item whose text is not found here, and is not handled earlier in performMenuItem, does nothing
// when clicked.
const NamedDocumentAction kContextMenuDocumentActions[] = {
    {"alignToTop:", &QMDocument::alignToTop},
    {"alignToCenterVertically:", &QMDocument::alignToCenterVertically},
    {"alignToBottom:", &QMDocument::alignToBottom},
    {"alignToLeft:", &QMDocument::alignToLeft},
    {"alignToCenterHorizontally:", &QMDocument::alignToCenterHorizontally},
    {"alignToRight:", &QMDocument::alignToRight},
    {"distributeVertically:", &QMDocument::distributeVertically},
    {"distributeHorizontally:", &QMDocument::distributeHorizontally},
    {"convertSelectionToBezier:", &QMDocument::convertSelectionToBezier},
    {"convertSelectionStrokeToBezier:", &QMDocument::convertSelectionStrokeToBezier},
    {"convertSelectionTextToBezier:", &QMDocument::convertSelectionTextToBezier},
};

// The picture is optional: it is passed as a drawing function and rendered here at two pixels a
// point. Without one the item keeps its default image.
MenuItem::Ptr contextMenuItem(const QString &title, const char *action, qm::Image (*image)(double) = nullptr)
{
    auto item = MenuItem::make(title, QString::fromLatin1(action));
    if (image)
        item->image = image(kContextMenuImageScale);
    return item;
}

// Removes one separator at most, and copes with an empty menu. Afterwards a menu that held nothing
// else is empty, which menuModelForPoint takes as no menu at all.
void removeTrailingSeparator(MenuItem &menu)
{
    if (!menu.submenu.empty() && menu.submenu.back()->isSeparator)
        menu.submenu.pop_back();
}

// Every item, submenus included, enabled as the document's menu validation says.
void validateContextMenu(QMDocument &document, MenuItem &menu)
{
    for (const auto &item : menu.submenu) {
        if (item->isSeparator)
            continue;
        item->enabled = document.validateMenuItem(*item);
        validateContextMenu(document, *item);
    }
}

// Whole points for graphics that prefer them, so an Option nudge still moves them.
double roundedAwayFromHalf(double value)
{
    // Rounds the size and puts the sign back, so both directions behave alike: 0.5 gives 1 and
    // -0.5 gives -1. A plain floor(value + 0.5) would turn -0.5 into 0, and an Option nudge to the
    // left would not move.
    const double magnitude = std::floor(std::fabs(value) + 0.5);
    return value < 0 ? -magnitude : magnitude;
}

} // namespace

// ---- Tools ---------------------------------------------------------------------------------

void QMCanvasView::setTool(int tool)
{
    // The tool lives in the shared geometry object and is written near the end of this method.
    // Until then the old tool is still current for code called from here.
    const int current = m_geometry->tool;
    if (tool == current)
        return;
    // The chosen symbol provider matters to the symbol tool alone and is forgotten on a change to
    // another tool.
    if (tool != kSymbolTool)
        m_symbolProviderID.reset();
    if (desk())
        for (const auto &canvas : desk()->canvases())
            canvas->clearStaticMagnets();
    // Leaving the edit tool ends both kinds of editing. The bezier's magnets are emptied first,
    // because setEditedBezier(nullptr) drops the pointer to it and may also take a one-point path
    // out of its group.
    if (current == kEditTool) {
        if (m_editedBezier)
            m_editedBezier->setStaticMagnetsForEditing({});
        setEditedBezier(nullptr);
        setEditedText(nullptr);
    }
    // Editing needs exactly one selected graphic, a bezier or a shape that supports text. The
    // returns in this block come before the tool is stored, so a refused change keeps the previous
    // tool and posts no notification.
    if (tool == kEditTool) {
        QMCanvas *canvas = singleSelectedCanvas();
        if (!canvas || canvas->selection().size() != 1)
            return;
        const QMGraphic::Ptr graphic = canvas->selection().front();
        // Beziers are tested first, so one is edited by its points even if it would pass the test
        // for text too.
        if (auto bezier = std::dynamic_pointer_cast<QMBezier>(graphic)) {
            setEditedBezier(bezier);
        } else if (auto shape = std::dynamic_pointer_cast<QMPathGraphic>(graphic); shape && shape->supportsText()) {
            setEditedText(shape);
        } else {
            return;
        }
    }
    m_geometry->tool = tool;
    postToolDidChange();
    if (QMCanvas *canvas = singleSelectedCanvas())
        canvas->forceSelectionChange();
    refreshHovers();
}

// Posted with the window as the sender rather than the view, so an observer can tell the tool
// changes of one window from those of another.
void QMCanvasView::postToolDidChange()
{
    qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMCanvasViewToolDidChangeNotification), window(),
                                                 {{QStringLiteral("tool"), m_geometry->tool}});
}

// The sender's tag is the number of the tool to switch to; without a sender the tool stays.
void QMCanvasView::insertShape(const qm::ActionSender *sender)
{
    if (sender)
        setTool(sender->tag);
}

void QMCanvasView::editBezier()
{
    QMCanvas *canvas = singleSelectedCanvas();
    // Nothing happens unless a single graphic is selected and it is a bezier, so the command may
    // arrive with any selection.
    if (!canvas || canvas->selection().size() != 1)
        return;
    if (auto bezier = std::dynamic_pointer_cast<QMBezier>(canvas->selection().front())) {
        setEditedBezier(bezier);
        edit();
    }
}

void QMCanvasView::cancelOperation()
{
    // While editing, the active group is kept and setTool below just ends the edit. With another
    // tool the canvas also goes back to its root group, so leaving a group from inside an edit
    // takes two cancels.
    if (QMCanvas *canvas = singleSelectedCanvas(); canvas && tool() != kEditTool) {
        canvas->beginChanges();
        canvas->setActiveGroup(canvas->rootGroup());
        canvas->endChanges();
    }
    setTool(kSelectTool);
}

void QMCanvasView::setEditedBezier(const std::shared_ptr<QMBezier> &bezier)
{
    // A copy, because m_editedBezier is replaced below while the old bezier is still needed for
    // the check at the end. It also keeps that bezier alive if the view held the last reference.
    const std::shared_ptr<QMBezier> previous = m_editedBezier;
    QMCanvas *canvas = singleSelectedCanvas();
    if (canvas)
        canvas->beginChanges();
    // The old bezier is told before the new one, so passing the same bezier again ends with it
    // marked as being edited.
    if (previous)
        previous->setIsBeingEdited(false);
    m_editedBezier = bezier;
    if (bezier)
        bezier->setIsBeingEdited(true);
    if (canvas)
        canvas->endChanges();
    // A pen click that never became a path leaves no bezier behind.
    if (!bezier && previous && previous->path() && previous->path()->numberOfPathPointsInAllContours() == 1)
        removeUnfinishedBezier(previous);
}

// Taken out of its group without an undo step of its own, so what was done since the click
// stays as it is and redo keeps its steps; the steps of the bezier's own properties go with it.
void QMCanvasView::removeUnfinishedBezier(const std::shared_ptr<QMBezier> &bezier)
{
    // A bezier already out of its group or canvas needs no removal. The test comes before undo is
    // touched, so the early return leaves no group open and registration on.
    auto *group = dynamic_cast<QMGroup *>(bezier->group());
    auto *canvas = dynamic_cast<QMCanvas *>(bezier->canvas());
    if (!group || !canvas)
        return;
    auto *undo = canvas->undoManager();
    // The group, left empty and dropped, takes the action names the setters still give.
    if (undo) {
        // The group is opened while registration is still on and closed after it is on again
        // below. The four calls must stay in mirrored pairs, or later edits would go unrecorded or
        // fall into this group.
        undo->beginUndoGrouping();
        undo->disableUndoRegistration();
    }
    canvas->beginChanges();
    // The selection is edited as a copy and set back only if the bezier was in it. This happens
    // before the removal, so the canvas does not keep a selected graphic that has left its group.
    QMCanvas::GraphicSet remaining = canvas->selection();
    if (remaining.erase(bezier))
        canvas->setSelection(remaining);
    group->removeGraphics({bezier.get()});
    canvas->endChanges();
    if (undo) {
        undo->enableUndoRegistration();
        undo->endUndoGrouping();
        undo->removeAllActionsWithTarget(static_cast<const QMGraphic *>(bezier.get()));
    }
}

// ---- Keys ----------------------------------------------------------------------------------

bool QMCanvasView::isModifierPressed(Qt::KeyboardModifier modifier) const
{
    // Inside a key event the keys held with it are the event's own: the server's state may
    // already be that of keys pressed after it.
    if (m_keyEventModifiers)
        return bool(*m_keyEventModifiers & modifier);
    return bool(liveModifiers() & modifier);
}

// The stored modifiers are valid for the length of this handler only. The commands called from the
// switch read them through isModifierPressed, and they are cleared before the event goes on to
// QWidget.
void QMCanvasView::keyPressEvent(QKeyEvent *event)
{
    // The keys held with this one as the event saw them: an X server driven by synthetic
    // input does not report them when asked.
    m_keyEventModifiers = event->modifiers();
    bool handled = true;
    switch (event->key()) {
    // The press just updates the hovers and counts as handled; the selected graphic is entered in
    // keyReleaseEvent.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        refreshHovers();
        break;
    case Qt::Key_Space:
        // Repeats of a held Space are skipped, as the flag is already set by the first press and
        // stays until the real release.
        if (!event->isAutoRepeat()) {
            m_isSpacePressed = true;
            refreshHovers();
        }
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        deleteKey();
        break;
    case Qt::Key_Escape:
        // A running gesture takes the Escape for itself. The tool and the active group change only
        // when there was no gesture to cancel.
        if (!cancelGesture())
            cancelOperation();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Held down, the key nudges again and again: the tiles follow as in a drag.
        if (event->isAutoRepeat() && !m_isNudging && !isModifyingGraphics()) {
            setTilesFollowModifiedGraphics(true);
            m_isNudging = true;
        }
        if (event->key() == Qt::Key_Left)
            moveLeft();
        else if (event->key() == Qt::Key_Right)
            moveRight();
        else if (event->key() == Qt::Key_Up)
            moveUp();
        else
            moveDown();
        break;
    default:
        handled = false;
    }
    m_keyEventModifiers.reset();
    if (!handled)
        QWidget::keyPressEvent(event);
}

void QMCanvasView::keyReleaseEvent(QKeyEvent *event)
{
    // Some platforms send a release for each repeat of a held key. Taking these as real would end
    // the nudging after one step, let go of Space and enter the graphic again and again on a held
    // Return.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Ends what the first repeat began. A short press never set the flag, so there is nothing
        // to switch back.
        if (m_isNudging) {
            m_isNudging = false;
            setTilesFollowModifiedGraphics(false);
            refresh();
        }
        QWidget::keyReleaseEvent(event);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!enterSelectedGraphic())
            QWidget::keyReleaseEvent(event);
        return;
    case Qt::Key_Space:
        m_isSpacePressed = false;
        refreshHovers();
        return;
    default:
        QWidget::keyReleaseEvent(event);
    }
}

// A key held down when the focus leaves sends no release.
void QMCanvasView::focusOutEvent(QFocusEvent *event)
{
    if (m_isNudging) {
        m_isNudging = false;
        setTilesFollowModifiedGraphics(false);
        refresh();
    }
    QWidget::focusOutEvent(event);
}

// The delete keys send the document's delete command, which comes back to deleteSelection.
void QMCanvasView::deleteKey()
{
    if (m_document)
        m_document->delete_(nullptr);
    else
        deleteSelection();
}

// Return on the one selected graphic: edit its text, go into the group or edit the bezier.
bool QMCanvasView::enterSelectedGraphic()
{
    QMCanvas *canvas = singleSelectedCanvas();
    // Returning false lets keyReleaseEvent pass Return on to QWidget.
    if (!canvas || canvas->selection().size() != 1)
        return false;
    const QMGraphic::Ptr graphic = canvas->selection().front();
    // Text comes first, and only when there is some: a shape without text goes on to the tests
    // below. The text is set before the tool because setTool returns at once when the edit tool is
    // already current.
    if (auto shape = std::dynamic_pointer_cast<QMPathGraphic>(graphic); shape && shape->hasTextContent()) {
        setEditedText(shape);
        setTool(kEditTool);
        m_textView->moveCursor(QTextCursor::End);
        m_textView->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (auto *group = dynamic_cast<QMGroup *>(graphic.get())) {
        // The group becomes active with nothing selected in it. Both happen within one bracket of
        // changes, group first.
        canvas->beginChanges();
        canvas->setActiveGroup(group);
        canvas->setSelection({});
        canvas->endChanges();
        return true;
    }
    if (std::dynamic_pointer_cast<QMBezier>(graphic)) {
        editBezier();
        return true;
    }
    return false;
}

void QMCanvasView::moveLeft()
{
    nudgeOrStepPoints(Point(-1, 0), false);
}

void QMCanvasView::moveRight()
{
    nudgeOrStepPoints(Point(1, 0), true);
}

// Offsets count y upwards, so up is +1 and down is -1. When stepping through points, left and up
// go back while right and down go forward.
void QMCanvasView::moveUp()
{
    nudgeOrStepPoints(Point(0, 1), false);
}

void QMCanvasView::moveDown()
{
    nudgeOrStepPoints(Point(0, -1), true);
}

// With Command, the arrows walk the edited bezier's points instead.
void QMCanvasView::nudgeOrStepPoints(Point offset, bool forward)
{
    // Both conditions are needed: without an edited bezier the arrows move the selection even with
    // the modifier held.
    if (!m_editedBezier || !isModifierPressed(Qt::ControlModifier))
        fineMoveSelectionByOffset(offset);
    else if (forward)
        m_editedBezier->selectSubsequentPathPoint();
    else
        m_editedBezier->selectPreviousPathPoint();
}

void QMCanvasView::fineMoveSelectionByOffset(Point offset)
{
    QMCanvas *canvas = singleSelectedCanvas();
    if (!canvas || canvas->selection().empty())
        return;
    // One unit by default, half with Alt and ten with Shift; Alt wins when both are held. Right
    // gives (1, 0), (0.5, 0) or (10, 0).
    Point d = offset;
    if (isModifierPressed(Qt::AltModifier))
        d = Point(d.x * 0.5, d.y * 0.5);
    else if (isModifierPressed(Qt::ShiftModifier))
        d = Point(d.x * 10, d.y * 10);
    // A copy, so the loops below are not disturbed if the canvas's own selection changes while the
    // graphics move.
    const QMCanvas::GraphicSet selection = canvas->selection();
    // One graphic that prefers whole coordinates rounds the step for the whole selection, so the
    // graphics keep their distances to each other. With Alt, (0.5, 0) becomes (1, 0) for all of
    // them.
    if (std::any_of(selection.begin(), selection.end(),
                    [](const QMGraphic::Ptr &g) { return g->prefersIntegralCoordinates(); }))
        d = Point(roundedAwayFromHalf(d.x), roundedAwayFromHalf(d.y));
    // A frame's dependants follow the frame; moved on their own as well they would move twice.
    std::vector<const QMGraphic *> followers;
    // With Control held no followers are collected, and each selected graphic is moved directly.
    if (!isModifierPressed(Qt::ControlModifier))
        for (const auto &graphic : selection) {
            // The reference makes typeid report the object's real class. The comparison is exact,
            // so a class derived from QMFrame is not treated as a frame here.
            const QMGraphic &frame = *graphic;
            if (typeid(frame) != typeid(QMFrame))
                continue;
            // Looks through the frame's own group for members depending on it directly or through
            // others. Unselected members may land in the list too; that has no effect, since only
            // selected graphics are looked up in it. With a frame and a dependent shape both
            // selected, just the frame gets the offset.
            if (const auto *group = dynamic_cast<const QMGroup *>(frame.group()))
                for (const auto &member : group->shapesAndGroupsAndFrames())
                    if (member->transitivelyDependsOnFrame(&frame))
                        followers.push_back(member.get());
        }
    // The changes and the lock are nested pairs: the lock is released before the changes end.
    // There is no return between them, and none may be added without undoing both.
    canvas->beginChanges();
    canvas->lockAutoresizingOfGraphics();
    for (const auto &graphic : selection)
        if (std::find(followers.begin(), followers.end(), graphic.get()) == followers.end())
            graphic->fineMoveByOffset(d);
    canvas->unlockAutoresizing();
    canvas->endChanges();
    if (QMUndoManager *undo = canvas->undoManager())
        undo->setActionName(QStringLiteral("Move Selection"));
}

// ---- Deleting -------------------------------------------------------------------------------

void QMCanvasView::deleteSelection()
{
    // The target is chosen in order: points of the edited bezier, then selected graphics, then
    // selected canvases. The local copy keeps the bezier alive after setEditedBezier(nullptr) has
    // dropped the member.
    if (const std::shared_ptr<QMBezier> bezier = m_editedBezier) {
        bezier->deleteWhileEditing();
        // With its last point gone the whole bezier is deleted. A count of 0 also means that
        // setEditedBezier(nullptr) does not remove it a second time, as that is done for a count
        // of exactly 1.
        if (bezier->path()->numberOfPathPointsInAllContours() == 0) {
            if (auto *canvas = dynamic_cast<QMCanvas *>(bezier->canvas()))
                canvas->deleteGraphics({bezier});
            setEditedBezier(nullptr);
        } else if (auto *undo = bezier->undoManager()) {
            undo->setActionName(QStringLiteral("Delete Control Point"));
        }
    } else if (QMCanvas *canvas = singleSelectedCanvas(); canvas && !canvas->selection().empty()) {
        canvas->deleteSelection();
    } else if (desk() && !desk()->selectedCanvases().empty()) {
        deleteCanvases(desk()->selectedCanvases());
    }
}

void QMCanvasView::deleteCanvases(const QMDocumentChanges::Set<QMCanvas> &canvases)
{
    // The desk must keep at least one canvas: with three on it, deleting two is allowed and
    // deleting all three just beeps. The same happens where the desk does not let the user add or
    // remove canvases.
    if (!desk() || canvases.size() >= desk()->canvases().size() || !desk()->canUserAddOrRemoveCanvases()) {
        QMDocument::beep();
        return;
    }
    QStringList names;
    for (const auto &canvas : canvases)
        names << canvas->name();
    // The join puts closing and opening quotes between the names, so A and B read as canvases "A",
    // "B". Both values go into one arg call, which fills the places in a single pass, so a name
    // containing %1 stays as typed.
    const QString informative = QStringLiteral("Are you sure you want to delete canvas%1 \"%2\"?")
                                    .arg(canvases.size() >= 2 ? QStringLiteral("es") : QString(),
                                         names.join(QStringLiteral("\", \"")));
    // The set is captured by value. The parameter may refer to the desk's current selection, which
    // can change before the answer comes; the canvases named in the question are the ones to
    // delete.
    const auto done = [this, canvases](int returnCode) { finishDeletingCanvases(canvases, returnCode); };
    if (m_confirmDeletion) {
        m_confirmDeletion(QStringLiteral("Delete Canvas?"), informative, done);
        return;
    }
    // An alert of the application: its light look and a width that shows its whole title.
    auto *box = new QMAlert(window());
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Delete Canvas?"));
    box->setText(QStringLiteral("Delete Canvas?"));
    box->setInformativeText(informative);
    QPushButton *deleteButton = box->addButton(QStringLiteral("Delete"), QMessageBox::AcceptRole);
    QPushButton *cancelButton = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Return deletes, as the first button of the alert; Escape cancels.
    box->setDefaultButton(deleteButton);
    box->setEscapeButton(cancelButton);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Compares the button instead of reading the result, so closing the alert in another way
    // counts as Cancel. The view is the connection's context, so no answer reaches a view already
    // destroyed.
    connect(box, &QMessageBox::finished, this, [box, deleteButton, done](int) {
        done(box->clickedButton() == deleteButton ? kDeleteCanvasesButton : kCancelDeletingCanvasesButton);
    });
    box->open();
}

void QMCanvasView::finishDeletingCanvases(const QMDocumentChanges::Set<QMCanvas> &canvases, int returnCode)
{
    // The desk is checked again because the answer can arrive long after the question was put.
    if (returnCode != kDeleteCanvasesButton || !desk())
        return;
    desk()->deleteCanvases(canvases);
    if (QMUndoManager *undo = desk()->undoManager())
        undo->setActionName(QStringLiteral("Delete Canvas"));
}

// ---- Guides --------------------------------------------------------------------------------

void QMCanvasView::addCustomLineGuide(const qm::ActionSender *sender)
{
    QMCanvas *canvas = singleSelectedCanvas();
    if (!canvas)
        return;
    // The guide goes where the user is looking. If the canvas covers the middle of the view, it
    // goes there; if only part of the canvas shows, to the middle of that part; if none does, to
    // the middle of the canvas. With a view 0 to 800 wide and the canvas shown from 600 to 1000,
    // the shared part is 600 to 800 and the guide's x is at 700 in the view.
    const Rect visible = m_geometry->visibleViewRect();
    const Rect shown = m_geometry->viewRectForModelRect(Rect(Point(), canvas->size()), *canvas);
    const Rect both = visible.intersection(shown);
    Point position;
    if (both.isNull() || both.width() < 0.001 || both.height() < 0.001)
        position = Point(canvas->width() / 2, canvas->height() / 2);
    else if (both.contains(visible.center()))
        position = m_geometry->modelPointForViewPoint(visible.center(), *canvas);
    else
        position = m_geometry->modelPointForViewPoint(both.center(), *canvas);
    // A missing sender counts as tag 0.
    canvas->addCustomLineMagnetAtPosition(position, sender && sender->tag != 0);
    // Custom guides may be hidden in the document; they are switched on so the new one can be
    // seen.
    if (m_document)
        m_document->setShowCustomGuides(true);
    redisplay();
}

// ---- Context menu ----------------------------------------------------------------------------

// Whether a press there addresses a canvas: the edited bezier's, one with a graphic or handle
// at the point, or one whose rectangle holds it.
bool QMCanvasView::hasCanvasForMenuAtViewPoint(Point viewPoint)
{
    QMCanvas *single = singleSelectedCanvas();
    if (m_editedBezier && single)
        return true;
    // Handles count as part of a canvas with the select and edit tools only; with others a press
    // on one is treated as a press beside it.
    const bool hasHandles = tool() == kSelectTool || tool() == kEditTool;
    // The selected canvas is asked first and without regard to its rectangle, so a graphic
    // reaching over its edge still belongs to it.
    if (single) {
        const auto transformer = canvasViewTransformerForCanvas(single);
        if (single->graphicAtPoint(viewPoint, true, *transformer) || (hasHandles && single->gizmoAtPoint(viewPoint, *transformer)))
            return true;
    }
    if (!desk() || !m_geometry->visibleViewRect().contains(viewPoint))
        return false;
    for (const auto &canvas : desk()->canvases()) {
        // The point is converted for each canvas in turn, as each has its own coordinates,
        // starting at (0, 0).
        const Point p = m_geometry->modelPointForViewPoint(viewPoint, *canvas);
        if (Rect(Point(), canvas->size()).contains(p))
            return true;
        // Of the handles on the desk's canvases only the one for moving a canvas counts here.
        if (hasHandles
            && dynamic_cast<QMMoveCanvasGizmo *>(canvas->gizmoAtPoint(viewPoint, *canvasViewTransformerForCanvas(canvas.get())).get()))
            return true;
    }
    return false;
}

// The first matching case wins: several graphics selected, several canvases selected, a press
// beside the canvases, then the one selected graphic. Null means there is nothing to offer, and
// the callers then show no menu. The point matters only from the second case on; the first depends
// on the selection alone.
MenuItem::Ptr QMCanvasView::menuModelForPoint(Point viewPoint)
{
    if (!m_document || !desk())
        return nullptr;
    auto menu = MenuItem::make(QStringLiteral("Canvas Pop Up Menu"));
    QMCanvas *canvas = singleSelectedCanvas();
    if (canvas && canvas->selection().size() >= 2) {
        for (auto item : {contextMenuItem(QStringLiteral("Align to Top"), "alignToTop:", QMStylebook::imageOfAlignIconVerticalTop),
                          contextMenuItem(QStringLiteral("Align to Center"), "alignToCenterVertically:",
                                          QMStylebook::imageOfAlignIconVerticalCenter),
                          contextMenuItem(QStringLiteral("Align to Bottom"), "alignToBottom:",
                                          QMStylebook::imageOfAlignIconVerticalBottom),
                          MenuItem::separator(),
                          contextMenuItem(QStringLiteral("Align to Left"), "alignToLeft:",
                                          QMStylebook::imageOfAlignIconHorizontalLeft),
                          contextMenuItem(QStringLiteral("Align to Center"), "alignToCenterHorizontally:",
                                          QMStylebook::imageOfAlignIconHorizontalCenter),
                          contextMenuItem(QStringLiteral("Align to Right"), "alignToRight:",
                                          QMStylebook::imageOfAlignIconHorizontalRight),
                          MenuItem::separator(),
                          contextMenuItem(QStringLiteral("Distribute Vertically"), "distributeVertically:",
                                          QMStylebook::imageOfDistributeIconVertically),
                          contextMenuItem(QStringLiteral("Distribute Horizontally"), "distributeHorizontally:",
                                          QMStylebook::imageOfDistributeIconHorizontally)})
            menu->addSubmenuItem(item);
    } else if (desk()->selectedCanvases().size() >= 2) {
        // The desk's own menu replaces the empty one made above; its title is set so both kinds
        // are named alike.
        menu = desk()->menuForAlignmentOfCanvases(desk()->selectedCanvases(), m_geometry->modelPointForViewPoint(viewPoint));
        menu->title = QStringLiteral("Canvas Pop Up Menu");
    } else if (!hasCanvasForMenuAtViewPoint(viewPoint)) {
        if (!desk()->canUserAddOrRemoveCanvases())
            return nullptr;
        // The desk's size menu becomes the item's submenu.
        const MenuItem::Ptr add = desk()->menuForCanvasCreationAtPoint(m_geometry->modelPointForViewPoint(viewPoint));
        add->title = QStringLiteral("Add New Canvas");
        // The items were made for a top-level menu and now hang below this item, so their parent
        // is set to it. The parent is a plain pointer and does not keep the item alive.
        for (const auto &item : add->submenu)
            item->parentItem = add.get();
        menu->addSubmenuItem(add);
    } else {
        if (!canvas || canvas->selection().empty())
            return nullptr;
        // This is the only selected graphic: an empty selection has just returned, and two or more
        // were handled by the first case.
        const QMGraphic::Ptr graphic = canvas->selection().front();
        if (dynamic_cast<QMPathGraphic *>(graphic.get())) {
            const bool stroke = m_document->canConvertSelectionStrokeToBezier();
            const bool text = m_document->canConvertSelectionTextToBezier();
            if (m_document->canConvertSelectionToBezier()) {
                menu->addSubmenuItem(contextMenuItem(QStringLiteral("Convert to Bezier"), "convertSelectionToBezier:"));
                // The separator is added only if a further conversion follows it.
                if (stroke || text)
                    menu->addSubmenuItem(MenuItem::separator());
            }
            if (stroke)
                menu->addSubmenuItem(
                    contextMenuItem(QStringLiteral("Convert Stroke to Bezier"), "convertSelectionStrokeToBezier:"));
            if (text)
                menu->addSubmenuItem(contextMenuItem(QStringLiteral("Convert Text to Bezier"), "convertSelectionTextToBezier:"));
        }
        if (auto *bezier = dynamic_cast<QMBezier *>(graphic.get()))
            bezier->populatePopUpMenu(*menu);
        else if (auto *symbol = dynamic_cast<QMSymbol *>(graphic.get()))
            symbol->populatePopUpMenu(*menu);
        // The lists added by the bezier or symbol may end in a separator. It goes before the test
        // for emptiness, so a menu of one separator is not shown.
        removeTrailingSeparator(*menu);
        if (menu->submenu.empty())
            return nullptr;
    }
    // Links the top level in one place for all the cases, including items that came with the
    // desk's menu.
    for (const auto &item : menu->submenu)
        item->parentItem = menu.get();
    validateContextMenu(*m_document, *menu);
    return menu;
}

namespace {
QIcon iconOfMenuImage(const qm::Image &image)
{
    if (image.isNull())
        return {};
    // This constructor does not copy: the QImage reads the pixels of the given image. The stride
    // is passed because rows may be longer than their visible pixels.
    QImage pixels(image.constData(), image.pixelsWide(), image.pixelsHigh(), int(image.stride()),
                  QImage::Format_ARGB32_Premultiplied);
    // Makes the pixels the QImage's own, so the icon does not depend on how long the menu's image
    // lives.
    pixels = pixels.copy();
    // With the ratio set, an image of 32 pixels at scale 2 shows at 16 points. A scale of 0 or
    // less is taken as 1.
    pixels.setDevicePixelRatio(image.scale() > 0 ? image.scale() : 1);
    return QIcon(QPixmap::fromImage(pixels));
}

// Goes through the model recursively and adds one entry for each item in the same order. An item
// with a submenu gets no action of its own, so clicking it just opens the submenu.
void fillContextMenu(QMenu *menu, const MenuItem::Ptr &model, QMCanvasView *view)
{
    for (const auto &item : model->submenu) {
        if (item->isSeparator) {
            menu->addSeparator();
            continue;
        }
        const QIcon icon = iconOfMenuImage(item->image);
        if (!item->submenu.empty()) {
            QMenu *submenu = menu->addMenu(icon, item->title);
            submenu->setEnabled(item->enabled);
            fillContextMenu(submenu, item, view);
            continue;
        }
        QAction *action = menu->addAction(icon, item->title);
        action->setEnabled(item->enabled);
        // The shared pointer in the lambda keeps the item alive for as long as the action exists,
        // though the model goes out of scope in menuForEvent. The view as context ends the
        // connection with the view.
        QObject::connect(action, &QAction::triggered, view, [view, item] { view->performMenuItem(*item); });
    }
}
} // namespace

// The caller decides how long the menu lives; being a child of the view, it goes with the view at
// the latest. Null when the model has nothing to offer.
QMenu *QMCanvasView::menuForEvent(Point viewPoint)
{
    const MenuItem::Ptr model = menuModelForPoint(viewPoint);
    if (!model)
        return nullptr;
    auto *menu = new QMenu(model->title, this);
    menu->setObjectName(QStringLiteral("Canvas Pop Up Menu"));
    menu->setToolTipsVisible(false);
    fillContextMenu(menu, model, this);
    return menu;
}

void QMCanvasView::rightMouseDown(Point viewPoint)
{
    QMenu *menu = menuForEvent(viewPoint);
    if (!menu)
        return;
    // A new menu is built on each press, and popup returns before the user has chosen. The menu
    // therefore deletes itself on closing; otherwise old menus would pile up as children of the
    // view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(widgetPointForViewPoint(viewPoint).toPoint()));
}

// Items are told apart by class first, then by action text, then by the object they carry, and the
// document's table comes last. The result says whether the item was recognised, so a canvas item
// returns true even when it has no target to act on.
bool QMCanvasView::performMenuItem(MenuItem &item)
{
    if (auto *size = dynamic_cast<QMMenuItemCanvasSize *>(&item)) {
        // The item's own target goes before the view's document; with neither, nothing is added.
        if (QMDocument *target = size->target ? size->target : m_document)
            target->addNewCanvas(size);
        return true;
    }
    if (auto *alignment = dynamic_cast<QMMenuItemCanvasAlignment *>(&item)) {
        if (alignment->target)
            alignment->target->alignCanvases(*alignment);
        return true;
    }
    const QString &action = item.action;
    if (action == QLatin1String("edit") || action == QLatin1String("edit:")) {
        edit();
        return true;
    }
    // The pointer form of any_cast gives null for another type instead of throwing. The item holds
    // the bezier weakly: if it is gone by the time of the click, lock gives null and the result is
    // false.
    if (const auto *weak = std::any_cast<std::weak_ptr<QMBezier>>(&item.representedObject)) {
        const auto bezier = weak->lock();
        return bezier && bezier->performMenuAction(item);
    }
    if (const auto *weak = std::any_cast<std::weak_ptr<QMSymbol>>(&item.representedObject)) {
        // Unlike the bezier, which sorts out its own actions, a symbol has a single action here,
        // and other texts are refused.
        const auto symbol = weak->lock();
        if (!symbol || action != QLatin1String("replaceSymbolWithContent"))
            return false;
        symbol->replaceSymbolWithContent();
        return true;
    }
    if (!m_document)
        return false;
    // The item is passed on as the sender, so the document method can read the tag and other
    // values from it.
    for (const NamedDocumentAction &named : kContextMenuDocumentActions)
        if (action == QLatin1String(named.action)) {
            (m_document->*named.perform)(&item);
            return true;
        }
    return false;
}
