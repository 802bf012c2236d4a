/*
 * Writes a frame's rectangle declaration and its clip, driven by the Texts that a subclass returns
 * from texts().
 */
#include "codegen/swift-csharp/QMCodeSwiftCSharp_Frame.h"

#include "codegen/core/QMCodeProcedural.h"
#include "graphics/QMGraphic.h"

QString QMCodeSwiftCSharp_Frame::declarationOfFrame(QMGraphic &frame, QMCodeProcedural &code) const
{
    if (!texts().declaresWithLet)
        return QMCodeProcedural_Frame::declarationOfFrame(frame, code);
    // The rectangle comes from the graphic's own class, so its override is respected.
    return code.line(code.declarationOfVariableWithIdentifier(frame.identifier(), QStringLiteral("let"),
                                                              classOfGraphic(frame, code).frameRectOfGraphic(frame, code)));
}

QString QMCodeSwiftCSharp_Frame::clipOfGraphic(QMGraphic &frame, QMCodeProcedural &code) const
{
    // Requested only when the clip text uses the context variable.
    if (texts().clipNeedsContext)
        code.requestCGContext();
    return code.line(QString::fromLatin1(texts().clip).arg(frame.identifier()));
}
