/*
 * Writes the script around a group's content. prefixOfGroup saves the context and, for a group
 * that needs it, opens a function that creates an offscreen canvas; the content's drawing code is
 * then meant to follow. suffixOfGroup closes that function, sets shadow, alpha and blend mode on
 * the outer context, draws the canvas there and restores the context. Both halves decide through
 * the same two helpers, isOffscreen and transformsItself, so that braces, indentation and
 * transformations stay balanced.
 */
#include "codegen/web/QMCodeCanvasJavaScript_Group.h"

#include <cmath>

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "codegen/web/QMCodeCanvasJavaScript.h"
#include "codegen/web/QMCodeCanvasJavaScript_Frame.h"
#include "codegen/web/QMCodeCanvasJavaScript_RectangularGraphic.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"

namespace {

// A group that was optimized away writes no transformation here, even though isOffscreen still
// gives it a canvas if it needs one.
bool transformsItself(QMGroup &group, QMCodeProcedural &code)
{
    return group.needsTransformation() && !code.groupsOptimizedAway().contains(group.key());
}

bool isOffscreen(QMGroup &group)
{
    return !group.isSimpleGroup() || group.needsTransformation();
}

bool isResolutionIndependent(QMCodeProcedural &code)
{
    const auto *script = dynamic_cast<const QMCodeCanvasJavaScript *>(&code);
    return script && script->isResolutionIndependent();
}

} // namespace

QMCodeIdentifiers QMCodeCanvasJavaScript_Group::allIdentifierSuffixes() const
{
    QMCodeIdentifiers suffixes = QMCodeProcedural_Group::allIdentifierSuffixes();
    suffixes.insert(QStringLiteral("Canvas"));
    return suffixes;
}

QString QMCodeCanvasJavaScript_Group::beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    return QMCodeCanvasJavaScript_RectangularGraphic::beginTransform(*this, graphic, code);
}

QString QMCodeCanvasJavaScript_Group::prefixOfGroup(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *group = graphic.asGroup();
    if (!group)
        return {};
    // Written before the function opens, so it saves the outer context; the restore at the end of
    // suffixOfGroup matches it.
    QString text = code.line(code.saveGraphicsState());
    if (isOffscreen(*group)) {
        const QString name = graphic.identifier();
        code.registerIdentifier(name);
        text += QLatin1Char('\n');
        text += code.line(QStringLiteral("function %1(width, height)").arg(name));
        text += code.line(QStringLiteral("{"));
        code.indent();
        text += code.line(code.declarationOfVariableWithIdentifier(QStringLiteral("canvas"), code.rectType(),
                                                                   QStringLiteral("document.createElement('canvas')")));
        text += code.line(QStringLiteral("canvas.width = width;"));
        text += code.line(QStringLiteral("canvas.height = height;"));
        // The backing store is in device pixels and the style size in points: with a pixelRatio of
        // 2, a canvas 400 wide is styled as 200px.
        if (isResolutionIndependent(code)) {
            text += code.line(QStringLiteral("canvas.style.width = canvas.width/pixelRatio + 'px';"));
            text += code.line(QStringLiteral("canvas.style.height = canvas.height/pixelRatio + 'px';"));
            text += code.line(QStringLiteral("canvas.marlinPixelRatio = pixelRatio;"));
        }
        // Inside the function, canvas and context hide the outer variables of the same names, so
        // content written with plain "context." lands on the offscreen canvas.
        text += code.line(code.declarationOfVariableWithIdentifier(QStringLiteral("context"), code.rectType(),
                                                                   QStringLiteral("canvas.getContext('2d')")));
        text += QLatin1Char('\n');
        // The backing store's scale comes before the group's own transformation, whose
        // numbers are in points.
        if (isResolutionIndependent(code))
            text += code.line(QStringLiteral("context.scale(pixelRatio, pixelRatio);"));
        if (transformsItself(*group, code))
            text += beginTransformOfGraphic(graphic, code);
    }
    // The shared drawing clips only by path graphics.
    if (auto *frame = dynamic_cast<QMFrame *>(group->clip()))
        if (const auto *cls = code.codeGenClassOfObject<QMCodeCanvasJavaScript_Frame>(frame))
            text += code.line(QStringLiteral("//// Clip %1").arg(QMCode::commentSafe(frame->name())))
                    + cls->clipOfGraphic(*frame, code);
    return text;
}

QString QMCodeCanvasJavaScript_Group::suffixOfGroup(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *group = graphic.asGroup();
    if (!group)
        return {};
    QString text;
    const bool offscreen = isOffscreen(*group);
    if (offscreen) {
        // The transformation has to be undone before the return statement, since script lines
        // after it would not run.
        if (transformsItself(*group, code))
            text += endTransformInCode(code);
        text += code.line(QStringLiteral("return canvas;"));
        code.dedent();
        text += code.line(QStringLiteral("}"));
    }
    text += QLatin1Char('\n');
    // From here the function is closed and context means the outer one again. Shadow, alpha and
    // blend mode therefore apply to the finished canvas as a whole, not to each graphic in it.
    if (auto shadow = std::dynamic_pointer_cast<QMShadow>(group->shadow()); shadow && !shadow->isNull())
        if (const auto *cls = code.codeGenClassOfObject<QMCodeProcedural_Shadow>(shadow.get())) {
            auto variable = std::dynamic_pointer_cast<QMVariable>(group->variableForProperty(QStringLiteral("shadow")));
            text += cls->setShadow(*shadow, variable.get(), code);
        }
    // An alpha within 0.001 of 1 is left out, unless a variable may change it at run time.
    if (std::fabs(group->alpha() - 1) >= 0.001 || group->hasVariableValueForProperty(QStringLiteral("alpha")))
        text += code.line(QStringLiteral("context.globalAlpha = %1;").arg(usageExpressionForAlphaOfGroup(graphic, code)));
    if (group->blendMode() != 0)
        text += code.line(QStringLiteral("context.globalCompositeOperation = %1;").arg(expressionForBlendModeOfGroup(graphic, code)));
    // Here canvas is the outer canvas, so the offscreen one gets the same pixel size. Its drawn
    // size is divided by pixelRatio because the context is scaled: 400 pixels at a ratio of 2 are
    // drawn 200 wide.
    if (offscreen)
        text += code.line(QStringLiteral("context.drawImage(%1(canvas.width, canvas.height), 0, 0%2);")
                              .arg(graphic.identifier(), isResolutionIndependent(code)
                                                             ? QStringLiteral(", canvas.width/pixelRatio, canvas.height/pixelRatio")
                                                             : QString()));
    text += code.line(code.restoreGraphicsState());
    return text;
}

QString QMCodeCanvasJavaScript_Group::expressionForBlendModeOfGroup(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *group = graphic.asGroup();
    const int mode = group ? group->blendMode() : 0;
    // Indexed by mode - 15 for modes 17 to 25: 17 gives index 2, "copy", and 25 gives index 10,
    // "xor". The first two entries are not reached that way.
    static const char *const operations[] = {"source-over", "source-over", "copy", "source-in", "source-out",
                                             "source-atop", "destination-over", "destination-in", "destination-out",
                                             "destination-atop", "xor"};
    QString operation;
    if (mode == 0)
        operation = QStringLiteral("source-over");
    else if (mode >= 17 && mode <= 25)
        operation = QString::fromLatin1(operations[mode - 15]);
    else if (mode == 27)
        operation = QStringLiteral("lighter");
    // Modes without a canvas operation, such as 1 or 26, raise a warning and are composited
    // normally.
    if (operation.isEmpty()) {
        code.addWarningWithMessage(QStringLiteral("Unsupported blend mode."), {graphic.shared_from_this()}, true);
        operation = QStringLiteral("source-over");
    }
    return QStringLiteral("'%1'").arg(operation);
}
