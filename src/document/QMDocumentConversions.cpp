// Turning shapes into free-form beziers: outlines, stroke areas, text glyphs, and boolean
// combinations of several shapes.
#include <functional>

#include "graphics/handles/QMMagnetController.h"
#include "document/QMCanvas.h"
#include "document/QMCanvasViewInterface.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "foundation/BezierPathBoolean.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPath.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMNullItem.h"
#include "platform/Logger.h"

namespace {

// The selected shapes of the canvas (neither groups nor frames), in canvas order.
std::vector<QMGraphic::Ptr> selectedShapesOfCanvas(const QMCanvas &canvas)
{
    std::vector<QMGraphic::Ptr> shapes;
    const auto &selection = canvas.selection();
    // The loop runs over the canvas and asks the selection only for membership, because the order
    // of the result must come from the canvas and not from the selection.
    for (const auto &shape : canvas.allShapes())
        if (selection.contains(shape))
            shapes.push_back(shape);
    return shapes;
}

// A new graphic keeps its anchor at its default corner, and the end of the change batch puts
// it back there; an anchor placed elsewhere on purpose must stay.
void keepAnchorWhereItIs(QMBezier &bezier)
{
    if (!bezier.hasDefaultOrigin())
        bezier.setIsKeepingAnchorAtDefaultPosition(false);
}

std::function<void()> &beepHandler()
{
    // One handler serves all documents. It is empty until setBeepHandler is called, and beep is
    // silent as long as it is.
    static std::function<void()> handler;
    return handler;
}

} // namespace

std::function<void()> QMDocument::setBeepHandler(std::function<void()> handler)
{
    // The old handler is moved out before the new one takes its place, so that the caller gets it
    // back and can install it again later.
    std::function<void()> previous = std::move(beepHandler());
    beepHandler() = std::move(handler);
    return previous;
}

void QMDocument::beep()
{
    if (beepHandler())
        beepHandler()();
}

// ---- Conversions -----------------------------------------------------------------------------

void QMDocument::convertSelectionToBezier(qm::ActionSender *)
{
    convertSelection(ConversionSource::Outline, "Convert %1 to Bezier", "Convert Shapes to Beziers");
}

void QMDocument::convertSelectionStrokeToBezier(qm::ActionSender *)
{
    convertSelection(ConversionSource::Stroke, "Convert %1 Stroke to Bezier", "Convert Stroke of Shapes to Beziers");
}

void QMDocument::convertSelectionTextToBezier(qm::ActionSender *)
{
    convertSelection(ConversionSource::Text, "Convert %1 Text to Bezier", "Convert Texts of Shapes to Beziers");
}

// Shared body of the three conversion commands. Each selected shape is replaced by a bezier made
// from the path that source names, within one change batch. oneShapeFormat must contain %1 for the
// shape's name; pluralName is used as it is.
void QMDocument::convertSelection(ConversionSource source, const char *oneShapeFormat, const char *pluralName)
{
    const std::shared_ptr<QMCanvas> canvas = singleSelectedCanvas();
    if (!canvas)
        return;
    const std::vector<QMGraphic::Ptr> shapes = selectedShapesOfCanvas(*canvas);
    // The name depends on how many shapes are selected, not on how many can be converted: two
    // selected shapes give the plural form even if one of them is skipped below.
    const QString actionName = shapes.size() == 1 ? QString::fromLatin1(oneShapeFormat).arg(shapes.front()->name())
                                                  : QString::fromLatin1(pluralName);
    bool converted = false;
    canvas->beginChanges();
    for (const QMGraphic::Ptr &shape : shapes) {
        auto *pathGraphic = dynamic_cast<QMPathGraphic *>(shape.get());
        // Skipped shapes leave the loop body with continue rather than return, so that endChanges
        // below is reached and the batch is closed.
        if (!pathGraphic || !shape->group())
            continue;
        std::optional<qm::BezierPath> path;
        switch (source) {
        case ConversionSource::Outline:
            path = pathGraphic->bezierPathForConversion();
            break;
        case ConversionSource::Stroke:
            path = pathGraphic->strokeBezierPathForConversion();
            break;
        case ConversionSource::Text:
            path = pathGraphic->textBezierPathForConversion();
            break;
        }
        // Nothing to draw (no glyphs, a degenerate outline): the shape stays as it is.
        QMBezier::Ptr bezier = path ? QMBezier::bezierWithBezierPath(*path, canvas.get()) : nullptr;
        if (!bezier)
            continue;
        // The style is copied as a whole first; the stroke and text cases below then override the
        // fill and stroke colour, so this call has to stay ahead of them.
        bezier->takeStyleFromGraphic(*shape);
        // Name and anchor are read while the shape is still in its place on the canvas. The shapes
        // vector keeps the replaced shape alive, which is why pathGraphic can still be asked for
        // its font colour further down.
        const QString name = shape->name();
        const qm::Point anchor = pathGraphic->anchor();
        canvas->replaceShape(shape.get(), {bezier});
        bezier->setName(name);
        // Leaving the text tool ends any editing of the text that is gone.
        if (source == ConversionSource::Text && m_canvasView)
            m_canvasView->setTool(0);
        // The anchor has to be set before keepAnchorWhereItIs, which looks at where the anchor now
        // lies to decide whether it must be kept there.
        bezier->setAnchorWithoutMovingCanvasShapeTo(anchor);
        keepAnchorWhereItIs(*bezier);
        if (source == ConversionSource::Stroke) {
            // The outline of the stroke is now an area, so the former stroke colour becomes its
            // fill. The order matters: the next line replaces the stroke colour with the null
            // item, and reading it after that would lose the colour.
            bezier->setFill(bezier->strokeColor());
            bezier->setStrokeColor(m_library->nullItem());
        } else if (source == ConversionSource::Text) {
            // Glyphs are painted in the font colour, which the bezier does not get as its fill
            // from the copied style; it is read from the old shape.
            bezier->setFill(pathGraphic->fontColor());
            bezier->setStrokeColor(m_library->nullItem());
        }
        canvas->selectGraphic(bezier);
        converted = true;
    }
    canvas->endChanges();
    // Naming without a step of our own would rename the user's previous step.
    if (converted)
        m_undoManager->setActionName(actionName);
}

// ---- Boolean operations -------------------------------------------------------------------------

qm::BezierPath QMDocument::binaryApplyBooleanOperation(int operation, const std::vector<qm::BezierPath> &shapes)
{
    // Only an outside caller can get here with an empty list: the recursion splits lists of two or
    // more, so both halves hold at least one path.
    if (shapes.empty()) {
        QM_ASSERT_PARAM(!shapes.empty());
        return {};
    }
    if (shapes.size() == 1)
        return shapes.front();
    // Five paths a to e split into two and three, which gives (a op b) op (c op (d op e)). This
    // grouping suits operations where grouping does not change the result; booleanOperation
    // handles the difference itself for that reason.
    const auto k = std::ptrdiff_t(shapes.size() / 2);
    const qm::BezierPath left = binaryApplyBooleanOperation(operation, {shapes.begin(), shapes.begin() + k});
    const qm::BezierPath right = binaryApplyBooleanOperation(operation, {shapes.begin() + k, shapes.end()});
    // An operation that yields no value counts as an empty path, and the combination goes on with
    // that.
    return qm::bezierPathByApplyingOperation(left, operation, right).value_or(qm::BezierPath());
}

void QMDocument::booleanOperation(qm::ActionSender *sender)
{
    const std::shared_ptr<QMCanvas> canvas = singleSelectedCanvas();
    QMGroup *group = canvas ? canvas->activeGroup() : nullptr;
    if (!group)
        return;
    std::vector<QMGraphic::Ptr> candidates;
    std::vector<qm::BezierPath> closedPaths;
    std::vector<qm::BezierPath> openPaths;
    // Only direct members of the active group take part. Their order in the group decides which
    // shape is the first operand and which one gives its style, whatever order they were selected
    // in.
    for (const QMGraphic::Ptr &shape : group->shapes()) {
        auto *pathGraphic = dynamic_cast<QMPathGraphic *>(shape.get());
        if (!pathGraphic || !shape->isSelected())
            continue;
        candidates.push_back(shape);
        qm::BezierPath closed;
        qm::BezierPath open;
        // If no path can be built, both results stay empty. The shape is already a candidate by
        // then, so it can still give its style and is removed with the others at the end.
        if (auto path = QMPath::pathFromBezierPath(pathGraphic->bezierPathForConversion()))
            path->closedContoursForBoolean(&closed, &open, pathGraphic->hasFill());
        // A shape without area (a line) takes no part in combining areas: it would empty
        // every intersection and any difference it is the first of.
        if (!closed.isEmpty())
            closedPaths.push_back(std::move(closed));
        if (!open.isEmpty())
            openPaths.push_back(std::move(open));
    }
    if (candidates.empty())
        return;
    const QMGraphic::Ptr styleSource = candidates.front();
    // Without a sender the operation is 0; otherwise the sender's tag is the operation code
    // itself.
    const int operation = sender ? sender->tag : 0;

    qm::BezierPath result;
    if (closedPaths.empty()) {
        // Lines only: a union still gathers them.
    } else if (operation == qm::QMBooleanOperationDifference) {
        // A difference depends on order and is taken from left to right: A, B and C give (A - B) -
        // C. Halving the list would give A - (B - C), which leaves in the parts of B that C
        // covers.
        result = closedPaths.front();
        for (std::size_t i = 1; i < closedPaths.size(); ++i)
            result = qm::bezierPathByApplyingOperation(result, operation, closedPaths[i]).value_or(qm::BezierPath());
    } else {
        result = binaryApplyBooleanOperation(operation, closedPaths);
    }
    // Lines have no area to combine; a union keeps them as they are.
    if (operation == qm::QMBooleanOperationUnion)
        for (const qm::BezierPath &open : openPaths)
            result.append(open);

    // Everything up to here only reads the shapes; the document changes from this point on, inside
    // one batch.
    canvas->beginChanges();
    QMBezier::Ptr bezier = QMBezier::bezierWithBezierPath(result, canvas.get());
    // An empty result leaves the selected shapes untouched and only beeps. The batch must still be
    // closed before returning, and no action name is set because there is no step to name.
    if (!bezier) {
        beep();
        canvas->endChanges();
        return;
    }
    bezier->takeStyleFromGraphic(*styleSource);
    // The bezier joins the group first, since its frame is then asked for in that group's space.
    // The anchor goes to the middle of the frame: origin (10, 20) and size 100 by 40 give (60,
    // 40).
    group->addGraphic(bezier);
    const qm::Rect frame = bezier->rectInGroupSpace();
    bezier->setAnchorWithoutMovingCanvasShapeTo(
        {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2});
    keepAnchorWhereItIs(*bezier);
    // With the Option key down at this moment the source shapes stay and the result is added
    // beside them.
    if (!(QMMagnetController::currentModifierFlags() & QMMagnetController::OptionKey))
        canvas->deleteGraphics(QMCanvas::GraphicSet(candidates.begin(), candidates.end()));
    canvas->setSelection(QMCanvas::GraphicSet{bezier});
    m_undoManager->setActionName(QStringLiteral("Boolean Operation"));
    canvas->endChanges();
}
