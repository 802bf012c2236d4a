/*
 * Writes the script lines that clip the context to a frame's rectangle, and leaves a frame's
 * transformation to the helper for rectangular graphics.
 */
#include "codegen/web/QMCodeCanvasJavaScript_Frame.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/web/QMCodeCanvasJavaScript_RectangularGraphic.h"
#include "graphics/QMGraphic.h"

QString QMCodeCanvasJavaScript_Frame::beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    return QMCodeCanvasJavaScript_RectangularGraphic::beginTransform(*this, graphic, code);
}

QString QMCodeCanvasJavaScript_Frame::clipOfGraphic(QMGraphic &frame, QMCodeProcedural &code) const
{
    code.requestCGContext();
    // beginPath drops the earlier path, which would otherwise join the clip.
    return code.line(QStringLiteral("context.beginPath();"))
           + code.line(QStringLiteral("context.rect(%1.x, %1.y, %1.w, %1.h);").arg(frame.identifier()))
           + code.line(QStringLiteral("context.clip();"));
}
