/*
 * Compiles a group by wrapping the code of its children in whatever state the group needs.
 * drawingOfGraphic emits the scope, the prefix, the clip, the content and the suffix in that
 * order, and closes in reverse what it opened. The content step walks the children, gathers
 * neighbours of equal visibility into runs behind one conditional jump, and calls back into the
 * compiler class of each child, so nested groups recurse through the same path.
 */
#include "bytecode/INKCompiler_Group.h"

#include <cmath>

#include "bytecode/INKBytecodeEmit.h"
#include "bytecode/INKCompiler.h"
#include "bytecode/INKCompiler_Shadow.h"
#include "graphics/QMGroup.h"

namespace {

bool isNullItem(const QMLibraryItemPtr &item)
{
    return !item || item->isNull();
}

} // namespace

bool INKCompiler_Group::isFramed(QMGroup &group) const
{
    return !group.isSimpleGroup() || group.clip() || group.needsTransformation();
}

// Prefix and suffix both ask here, so a transform that was optimized away is missing from both and
// they stay paired.
bool INKCompiler_Group::transformsGroup(QMGroup &group, INKCompiler &code) const
{
    return group.needsTransformation() && !code.groupsOptimizedAway().contains(group.key());
}

INKBytecode INKCompiler_Group::declarationOfFrame(QMGraphic &graphic, INKCompiler &code) const
{
    return INKCompiler::join({frameRectOfGraphic(graphic, code), code.set(graphic.identifier())});
}

INKBytecode INKCompiler_Group::drawingOfGraphic(QMGraphic &graphic, INKCompiler &code) const
{
    QMGroup *group = graphic.asGroup();
    if (!group)
        return {};
    // An unselected group gets no scope, clip or layer of its own, yet its content is still
    // compiled, because selected graphics may lie inside it.
    const bool selected = code.isSelected(group);
    const bool scoped = selected && (!group->isRootGroup() || group->clip());
    const bool framed = selected && isFramed(*group);
    INKBytecode out;
    if (scoped)
        out.appendData(INKCompiler::op(INKInstructionBegin));
    if (framed) {
        out.appendData(prefixOfGroup(*group, code));
        // The clip follows the prefix so that it falls under the group's transform and, where
        // there is a layer, inside that layer.
        if (QMGraphic *clip = group->clip())
            if (const auto *element = code.elementOf<INKCompiler_Graphic>(clip))
                out.appendData(element->clipOfGraphic(*clip, code));
    }
    out.appendData(drawingOfContentOfGroup(*group, code));
    if (framed)
        out.appendData(suffixOfGroup(*group, code));
    if (scoped)
        out.appendData(INKCompiler::op(INKInstructionEnd));
    return out;
}

// Either a transform or a plain save opens the state, not both, and suffixOfGroup has to take the
// same branch to close it. A simple group gets its transform at most and no layer.
INKBytecode INKCompiler_Group::prefixOfGroup(QMGroup &group, INKCompiler &code) const
{
    INKBytecode out;
    if (transformsGroup(group, code))
        out.appendData(beginTransformOfGraphic(group, code));
    else if (!group.isSimpleGroup())
        out.appendData(INKCompiler::op(INKInstructionContextSave));
    if (group.isSimpleGroup())
        return out;
    // Shadow, alpha and blend mode are set before the layer begins so that, as in Core Graphics,
    // they act on the composited group and not on each child. Two overlapping children in a group
    // of alpha 0.5 therefore do not show through one another.
    if (!isNullItem(group.shadow()))
        out.appendData(
            INKCompiler_Shadow::setShadow(group.shadow(), group.variableForProperty(QStringLiteral("shadow")), code));
    // A bound alpha is written even when its present value is 1, because the variable can differ
    // at run time.
    if (std::fabs(group.alpha() - 1) >= 0.001 || group.hasVariableValueForProperty(QStringLiteral("alpha")))
        out.appendData(INKCompiler::op(INKInstructionContextSetAlpha, {usageExpressionForAlphaOfGroup(group, code)}));
    if (group.blendMode() != 0)
        out.appendData(INKCompiler::op(INKInstructionContextSetBlendMode, {expressionForBlendModeOfGroup(group)}));
    out.appendData(INKCompiler::op(INKInstructionContextBeginTransparencyLayer));
    return out;
}

INKBytecode INKCompiler_Group::suffixOfGroup(QMGroup &group, INKCompiler &code) const
{
    INKBytecode out;
    // The layer was opened last, so it ends before the transform or the saved state around it.
    if (!group.isSimpleGroup())
        out.appendData(INKCompiler::op(INKInstructionContextEndTransparencyLayer));
    if (transformsGroup(group, code))
        out.appendData(endTransform());
    else if (!group.isSimpleGroup())
        out.appendData(INKCompiler::op(INKInstructionContextRestore));
    return out;
}

INKBytecode INKCompiler_Group::expressionForBlendModeOfGroup(QMGroup &group) const
{
    return INKBytecodeWithInstructionAndByte(INKInstructionEnumBlendMode, std::uint8_t(group.blendMode()));
}

INKBytecode INKCompiler_Group::usageExpressionForAlphaOfGroup(QMGroup &group, INKCompiler &code) const
{
    if (group.hasVariableValueForProperty(QStringLiteral("alpha")))
        return usageExpressionForVariableProperty(QStringLiteral("alpha"), group, code);
    return INKCompiler::prettyFloat2(group.alpha());
}

// Decides whether two siblings can share one guarded run. Two nulls match and a single null does
// not, so the first child differs from the missing previous one.
bool INKCompiler_Group::hasGraphicSameVisibilityAsGraphic(QMGraphic *a, QMGraphic *b, INKCompiler &code) const
{
    if (!a || !b)
        return !a && !b;
    const QString key = QStringLiteral("visibilityMode");
    const bool boundA = a->hasVariableValueForProperty(key), boundB = b->hasVariableValueForProperty(key);
    if (a->visibilityMode() != b->visibilityMode() || a->isHidden() != b->isHidden() || boundA != boundB)
        return false;
    if (!boundA)
        return true;
    // Bound modes count as equal only when both compile to the same bytes.
    return usageExpressionForVariableProperty(key, *a, code).data()
           == usageExpressionForVariableProperty(key, *b, code).data();
}

// Emits the children with as few visibility tests as it can. For modes 2, 2, 3, 1 the first child
// opens a condition run, the second joins it, the third turns into its else run, and the fourth
// closes that and stands unguarded.
INKBytecode INKCompiler_Group::drawingOfContentOfGroup(QMGroup &group, INKCompiler &code) const
{
    using C = INKCompiler;
    INKBytecode out;
    QMGraphic *previous = nullptr;
    enum class Run { None, Condition, Else } run = Run::None;
    int runLabel = 0;
    bool lastOpenedWasCondition = false;
    int previousConditionLabel = -1; // the closed condition run an else run may follow
    const QString visibilityKey = QStringLiteral("visibilityMode");
    const auto closeRun = [&] {
        if (run == Run::None)
            return;
        // A label is the position just after a jump instruction, and the jump gets its distance
        // once the run's end is known. A closed condition run is remembered for a possible else
        // run; a closed else run is not, so else runs do not chain.
        INKUpdateJumpAtLabelToJumpToTheEndOfByteCode(out, runLabel);
        previousConditionLabel = run == Run::Condition ? runLabel : -1;
        run = Run::None;
    };
    for (const auto &childPtr : group.shapesAndGroups()) {
        QMGraphic *child = childPtr.get();
        // The clip serves as a mask and is not drawn as a child.
        if (!child || child == group.clip())
            continue;
        const bool selected = code.isSelected(child);
        if (selected) {
            if (!hasGraphicSameVisibilityAsGraphic(child, previous, code) && run != Run::None)
                closeRun();
            const bool boundMode = child->hasVariableValueForProperty(visibilityKey);
            if (run == Run::None && (child->visibilityMode() != 1 || boundMode)) {
                const int pm = previous ? previous->visibilityMode() : 0, cm = child->visibilityMode();
                // Modes 2 and 3 test the scale ratio for more than 1 and for at most 1, exact
                // opposites, so the second of two adjacent runs can reuse the first test. With a
                // bound mode the outcome is not known here, so it gets its own test.
                if (lastOpenedWasCondition && previous && previousConditionLabel >= 0
                    && !previous->hasVariableValueForProperty(visibilityKey) && !boundMode
                    && ((pm == 2 && cm == 3) || (pm == 3 && cm == 2))) {
                    // The previous condition run's JumpIfNo was patched to land here; it now
                    // lands after this Jump, which skips the else run.
                    out.appendData(INKBytecodeWithInstructionAndDelta(INKInstructionJump, 0));
                    runLabel = INKBytecodeLength(out);
                    INKUpdateJumpAtLabelToJumpToTheEndOfByteCode(out, previousConditionLabel);
                    run = Run::Else;
                    lastOpenedWasCondition = false;
                } else {
                    if (boundMode)
                        out.appendData(usageExpressionForVariableProperty(visibilityKey, *child, code));
                    else if (cm == 2)
                        out.appendData(C::join({C::op(INKInstructionContextAccessScaleRatio), C::prettyFloat2(1),
                                                C::op(INKInstructionMore)}));
                    else if (cm == 3)
                        out.appendData(C::join({C::op(INKInstructionContextAccessScaleRatio), C::prettyFloat2(1),
                                                C::op(INKInstructionLessOrEq)}));
                    else
                        out.appendData(usageExpressionForVariableProperty(visibilityKey, *child, code));
                    // Written with distance 0 as a placeholder; closeRun patches it through
                    // runLabel.
                    out.appendData(INKBytecodeWithInstructionAndDelta(INKInstructionJumpIfNo, 0));
                    runLabel = INKBytecodeLength(out);
                    run = Run::Condition;
                    lastOpenedWasCondition = true;
                }
                previousConditionLabel = -1;
            }
        }
        if (child->archiveClassName() == QStringLiteral("QMGroup")) {
            const auto *element = code.elementOf<INKCompiler_Graphic>(child);
            if (element) {
                // A group is compiled even when unselected, and emits its transform itself, in its
                // prefix. Its drawing is compiled before its declarations but placed after them.
                const INKBytecode drawing = element->drawingOfGraphic(*child, code);
                out.appendData(C::op(INKInstructionBegin));
                out.appendData(element->declarationsOfGraphic(*child, code));
                out.appendData(drawing);
                out.appendData(C::op(INKInstructionEnd));
            }
            previous = child;
        } else if (selected) {
            const auto *element = code.elementOf<INKCompiler_Graphic>(child);
            if (!element)
                continue;
            out.appendData(C::op(INKInstructionBegin));
            QMRectangularGraphic *rectangular = child->asRectangularGraphic();
            // Graphics other than groups get their transform here, around declarations and drawing
            // alike.
            const bool transforms = rectangular && rectangular->needsTransformation()
                                    && !code.groupsOptimizedAway().contains(child->key());
            const auto *rectElement = dynamic_cast<const INKCompiler_RectangularGraphic *>(element);
            if (transforms && rectElement)
                out.appendData(rectElement->beginTransformOfGraphic(*child, code));
            // Compiled first but emitted second: compiling the drawing can call
            // requestRectForGraphic, and the declarations compiled afterwards can then take that
            // request into account.
            const INKBytecode drawing = element->drawingOfGraphic(*child, code);
            out.appendData(element->declarationsOfGraphic(*child, code));
            out.appendData(drawing);
            if (transforms && rectElement)
                out.appendData(endTransform());
            out.appendData(C::op(INKInstructionEnd));
            previous = child;
        }
    }
    // A run that reaches the last child still has an unpatched jump.
    closeRun();
    return out;
}
