/*
 * Writes the statements that confine drawing to a frame's rectangle. The frame's identifier is
 * used as the name of a rectangle variable, so that variable must exist in the generated code
 * before the clip.
 */
#include "codegen/objc/QMCodeObjectiveC_Frame.h"

#include "codegen/objc/QMCodeObjectiveC.h"
#include "codegen/objc/QMCodeObjectiveC_RectangularGraphic.h"
#include "graphics/QMGraphic.h"

QString QMCodeObjectiveC_Frame::declareAffineTransformForGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    return QMCodeObjectiveC_RectangularGraphic::affineTransformLines(*this, graphic, code);
}

QString QMCodeObjectiveC_Frame::clipOfGraphic(QMGraphic &frame, QMCodeProcedural &code) const
{
    if (QMCodeObjectiveC::templatesOf(code).isIOS) {
        code.requestCGContext();
        return code.line(QStringLiteral("CGContextClipToRect(context, %1);").arg(frame.identifier()));
    }
    return code.line(QStringLiteral("NSRectClip(%1);").arg(frame.identifier()));
}
