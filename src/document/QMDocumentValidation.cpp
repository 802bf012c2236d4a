// Questions about the current canvas's selection and the rules that enable the edit actions.
#include <algorithm>
#include <cmath>

#include "document/QMAreaVisibilityController.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMMenuItemCanvasSize.h"
#include "graphics/QMBezier.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPathGraphic.h"
#include "platform/MenuItem.h"

namespace {

using GraphicSet = QMDocumentChanges::Set<QMGraphic>;

bool isNullItem(const QMLibraryItemPtr &item)
{
    // Item-valued attributes are never empty; a missing one counts as none all the same.
    return !item || item->isNull();
}

// The one selected graphic, or null.
QMGraphic *soleSelectedGraphic(const QMCanvas *canvas)
{
    // front() is reached only with exactly one graphic, so an empty or multiple selection gives
    // null, as a null canvas does.
    if (!canvas || canvas->selection().size() != 1)
        return nullptr;
    return canvas->selection().front().get();
}

// Whole points for a menu title: toward zero, kept in range.
long long truncatedForTitle(double value)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined, so
    // non-finite sizes show as 0.
    if (!std::isfinite(value))
        return 0;
    // The limit is exact as a double and well inside the range of long long, which keeps the cast
    // defined.
    constexpr double limit = 1e15;
    return static_cast<long long>(std::trunc(std::clamp(value, -limit, limit)));
}

QString canvasSizeTitle(double width, double height, const QString &name)
{
    // The name goes in last, so a "%1" inside it is not taken for a placeholder. A canvas "Icon"
    // of 100.7 by 50 gives "(100 × 50) Icon".
    return QStringLiteral("(%1 × %2) %3").arg(truncatedForTitle(width)).arg(truncatedForTitle(height)).arg(name);
}

} // namespace

// ---- Selection queries -------------------------------------------------------------------

QMDocumentChanges::Set<QMGraphic> QMDocument::selectedShapes() const
{
    GraphicSet result;
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return result;
    const GraphicSet &selection = canvas->selection();
    // Walking the canvas's shapes and testing each against the selection drops selected graphics
    // that are not among allShapes().
    for (const auto &shape : canvas->allShapes())
        if (selection.contains(shape))
            result.insert(shape);
    return result;
}

QMDocumentChanges::Set<QMGraphic> QMDocument::selectedShapesAndGroups() const
{
    GraphicSet result;
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return result;
    const GraphicSet &selection = canvas->selection();
    // Frames are excluded by type; any other selected graphic on the canvas counts, which lets
    // groups through where selectedShapes() works from the shapes alone.
    for (const auto &graphic : canvas->allGraphics())
        if (!dynamic_cast<const QMFrame *>(graphic.get()) && selection.contains(graphic))
            result.insert(graphic);
    return result;
}

bool QMDocument::hasShapeSelection() const
{
    return !selectedShapes().empty();
}

bool QMDocument::hasSelection() const
{
    const auto canvas = singleSelectedCanvas();
    // Any selected graphic counts here, including frames, unlike in the two queries above.
    return canvas && !canvas->selection().empty();
}

// ---- Availability rules ------------------------------------------------------------------

bool QMDocument::canCopySelection() const
{
    // The question is about canvases, not graphics: a selected canvas with nothing selected inside
    // it is enough. Cut, duplicate and delete use the same condition.
    return !selectedCanvases().empty();
}

bool QMDocument::canCutSelection() const
{
    return !selectedCanvases().empty();
}

bool QMDocument::canDuplicateSelection() const
{
    return !selectedCanvases().empty();
}

bool QMDocument::canDeleteSelection() const
{
    return !selectedCanvases().empty();
}

bool QMDocument::canEditSelection() const
{
    if (!hasSingleSelectedCanvas())
        return false;
    const QMGraphic *graphic = soleSelectedGraphic(singleSelectedCanvas().get());
    // The cast of a null graphic is null, so no selection or several graphics also give false.
    // Canvas view tool 6 turns editing off even with a bezier selected. The changeTool: item
    // follows this rule too.
    return dynamic_cast<const QMBezier *>(graphic) && canvasViewTool() != 6;
}

bool QMDocument::canSharpenSelection() const
{
    // This test comes first because the loop dereferences the single canvas without checking it.
    if (!hasSingleSelectedCanvas())
        return false;
    // One rectangular graphic is enough, whatever else is selected with it.
    for (const auto &graphic : singleSelectedCanvas()->selection())
        if (dynamic_cast<const QMRectangularGraphic *>(graphic.get()))
            return true;
    return false;
}

bool QMDocument::canChangeSelectionOrder() const
{
    return hasSingleSelectedCanvas() && hasShapeSelection();
}

namespace {
// Whether the group holding the graphics already has them at its front (or back). Without a
// group (cannot happen for selected graphics) the order can always change.
bool areAtEdgeOfTheirGroup(const GraphicSet &graphics, bool front)
{
    // The set must not be empty, since front() is read at once; both callers check that
    // beforehand. The group of the first graphic stands for the whole selection.
    const auto *group = dynamic_cast<const QMGroup *>(graphics.front()->group());
    if (!group)
        return false;
    std::vector<QMGraphic *> members;
    members.reserve(graphics.size());
    for (const auto &graphic : graphics)
        members.push_back(graphic.get());
    return front ? group->areFrontmostShapesAndGroups(members) : group->areBackmostShapesAndGroups(members);
}
} // namespace

bool QMDocument::canBringToFrontSelection() const
{
    if (!hasSingleSelectedCanvas())
        return false;
    const GraphicSet graphics = selectedShapesAndGroups();
    // The empty test has to stay on the left, because the helper reads the first graphic. A
    // selection already at the front of its group disables the action, as it has nowhere to go.
    return !graphics.empty() && !areAtEdgeOfTheirGroup(graphics, true);
}

bool QMDocument::canSendToBackSelection() const
{
    if (!hasSingleSelectedCanvas())
        return false;
    const GraphicSet graphics = selectedShapesAndGroups();
    return !graphics.empty() && !areAtEdgeOfTheirGroup(graphics, false);
}

bool QMDocument::canInsetOrExpandSelection() const
{
    // Only shapes count here, while flipping and grouping also accept a selection made of groups
    // alone.
    return hasSingleSelectedCanvas() && !selectedShapes().empty();
}

bool QMDocument::canFlipSelection() const
{
    return hasSingleSelectedCanvas() && !selectedShapesAndGroups().empty();
}

bool QMDocument::canGroupSelection() const
{
    // There is no minimum of two: a single shape or group can be grouped.
    return hasSingleSelectedCanvas() && !selectedShapesAndGroups().empty();
}

bool QMDocument::canUngroupSelection() const
{
    if (!hasSingleSelectedCanvas())
        return false;
    // One group in the selection is enough; the other graphics need not be groups.
    for (const auto &graphic : singleSelectedCanvas()->selection())
        if (dynamic_cast<const QMGroup *>(graphic.get()))
            return true;
    return false;
}

bool QMDocument::canConvertSelectionToBezier() const
{
    if (!hasSingleSelectedCanvas())
        return false;
    const QMGraphic *graphic = soleSelectedGraphic(singleSelectedCanvas().get());
    const auto *shape = dynamic_cast<const QMPathGraphic *>(graphic);
    // A graphic that is not a path and one that is already a bezier are both turned down.
    if (!shape || dynamic_cast<const QMBezier *>(shape))
        return false;
    // Either a stroke or a fill settles it, with or without text. With neither, a shape without
    // text still converts, but one with text does not.
    if (!isNullItem(shape->strokeColor()) || !isNullItem(shape->fill()))
        return true;
    // Text alone would convert to nothing: its outline is a conversion of its own.
    return !shape->hasTextContent();
}

bool QMDocument::canConvertSelectionStrokeToBezier() const
{
    if (!hasSingleSelectedCanvas())
        return false;
    const auto *shape = dynamic_cast<const QMPathGraphic *>(soleSelectedGraphic(singleSelectedCanvas().get()));
    // Only the stroke matters: fill and text are not looked at, and a bezier is not turned away as
    // it is in canConvertSelectionToBezier().
    return shape && !isNullItem(shape->strokeColor());
}

bool QMDocument::canConvertSelectionTextToBezier() const
{
    if (!hasSingleSelectedCanvas())
        return false;
    const auto *shape = dynamic_cast<const QMPathGraphic *>(soleSelectedGraphic(singleSelectedCanvas().get()));
    return shape && shape->supportsText() && shape->hasTextContent();
}

bool QMDocument::canPerformBooleanOperationOnSelection() const
{
    // Two shapes are the minimum, but the loop then checks the whole selection: two paths plus one
    // graphic that is not a path still give false.
    if (!hasSingleSelectedCanvas() || selectedShapes().size() < 2)
        return false;
    for (const auto &graphic : singleSelectedCanvas()->selection())
        if (!dynamic_cast<const QMPathGraphic *>(graphic.get()))
            return false;
    return true;
}

bool QMDocument::canAddSymbol() const
{
    // This asks whether the document has any provider at all. Which of them a particular canvas
    // may use is left to validSymbolProvidersForCanvas().
    return !allSymbolProviders().empty();
}

// ---- Menu validation ---------------------------------------------------------------------

namespace {
QString displayModeSwitchTitle(int mode, const QString &current)
{
    // The title names the density to switch to, not the current one. The modes do not run in
    // numeric order: 0 offers 2×, 1 offers 3×, 3 offers infinite density and 2 leads back to 1×.
    // An unknown mode keeps the present title.
    switch (mode) {
    case 0:
        return QStringLiteral("Switch to 2× Display");
    case 1:
        return QStringLiteral("Switch to 3× Display");
    case 3:
        return QStringLiteral("Switch to Infinite Density");
    case 2:
        return QStringLiteral("Switch to 1× Display");
    default:
        return current;
    }
}
} // namespace

// Returns whether the item is enabled and, on the way, may rewrite its state or title. The tests
// run from top to bottom and the first match decides, so a new rule must stand before any broader
// one that would also match.
bool QMDocument::validateMenuItem(qm::MenuItem &item)
{
    const QString &action = item.action;
    auto is = [&action](const char *selector) { return action == QLatin1String(selector); };
    // A toggle stays enabled whether it is on or off; only its check mark follows the setting.
    auto check = [&item](bool on) {
        item.state = on ? 1 : 0;
        return true;
    };

    if (is("changeTool:")) {
        // The mark is cleared on every validation, even when the item ends up disabled.
        item.state = 0;
        return canEditSelection();
    }
    if (is("addSymbol:"))
        return canAddSymbol();
    if (is("flip:"))
        return canFlipSelection();
    if (is("sharpen:"))
        return canSharpenSelection();
    if (is("convertSelectionToBezier:"))
        return canConvertSelectionToBezier();
    if (is("convertSelectionStrokeToBezier:"))
        return canConvertSelectionStrokeToBezier();
    if (is("convertSelectionTextToBezier:"))
        return canConvertSelectionTextToBezier();
    if (is("insetOrExpand:"))
        return canInsetOrExpandSelection();
    if (is("booleanOperation:"))
        return canPerformBooleanOperationOnSelection();
    if (is("group:"))
        return canGroupSelection();
    if (is("ungroup:"))
        return canUngroupSelection();
    // One step and all the way share a rule, since neither can move a selection that is already
    // frontmost.
    if (is("bringForward:") || is("bringToFront:"))
        return canBringToFrontSelection();
    if (is("sendToBack:") || is("sendBackward:"))
        return canSendToBackSelection();
    if (is("toggleGrid:"))
        return check(drawGrid());
    if (is("toggleVariables:"))
        return check(variableShowMode() != 0);
    if (is("toggleShowContourOrientation:"))
        return check(showContourOrientation());
    if (is("toggleCustomGuides:"))
        return check(showCustomGuides());
    if (is("toggleDrawOutlinesOnly:"))
        return check(drawOutlinesOnly());
    if (is("toggleUsePixelGrid:"))
        return check(usePixelGrid());
    if (is("toggleUseGuides:"))
        return check(useGuides());
    // Without a visibility controller the part counts as hidden and the item is shown unchecked.
    if (is("toggleDocumentCodePart:"))
        return check(m_areaVisibilityController && m_areaVisibilityController->isCodeVisible());
    if (is("toggleDocumentLibraryPart:"))
        return check(m_areaVisibilityController && m_areaVisibilityController->isLibraryVisible());
    if (is("copy:"))
        return canCopySelection();
    if (is("cut:"))
        return canCutSelection();
    if (is("duplicate:"))
        return canDuplicateSelection();
    if (is("delete:"))
        return canDeleteSelection();
    if (is("zoomIn:") || is("zoomOut:") || is("zoomActual:") || is("zoomToFitDesk:"))
        return showCanvas();
    // This item is recognised by its own title and its parent's, not by its action, so renaming or
    // translating either title would bypass the rule and leave the item enabled by the final
    // return.
    if (item.title == QLatin1String("New") && item.parentItem
        && item.parentItem->title == QLatin1String("Canvas"))
        return showCanvas() && m_selectedDesk && m_selectedDesk->canUserAddOrRemoveCanvases();
    if (is("toggleDisplayMode:")) {
        item.title = displayModeSwitchTitle(displayMode(), item.title);
        return true;
    }
    // Only the item with tag 1 is retitled; other addNewCanvas: items fall through and stay
    // enabled.
    if (is("addNewCanvas:") && item.tag == 1) {
        // The "same size" preset names the selected canvas of the selected desk.
        const auto canvas = m_selectedDesk ? m_selectedDesk->singleSelectedCanvas() : nullptr;
        // With no selected desk, or no single selected canvas in it, both sides take the default
        // size and the title says "Default".
        const double width = canvas ? canvas->width() : kDefaultNewCanvasSize;
        const double height = canvas ? canvas->height() : kDefaultNewCanvasSize;
        // The preset receives the size before truncation, so a width of 100.7 reads as 100 in the
        // title only. An item of another class still gets the title.
        if (auto *preset = dynamic_cast<QMMenuItemCanvasSize *>(&item)) {
            preset->canvasWidth = width;
            preset->canvasHeight = height;
        }
        item.title = canvasSizeTitle(width, height, canvas ? canvas->name() : QStringLiteral("Default"));
        return true;
    }
    // Actions not listed above are enabled, so an action that needs a condition must get its own
    // test.
    return true;
}
