/*
 * Writes the clip to a symbol's rectangle, first requesting the context (where the template needs
 * it) and the rectangle variable it names.
 */
#include "codegen/swift-csharp/QMCodeSwiftCSharp_Symbol.h"

#include "codegen/core/QMCodeProcedural.h"
#include "graphics/QMGraphic.h"

QString QMCodeSwiftCSharp_Symbol::codeForClippingSymbol(QMGraphic &symbol, QMCodeProcedural &code) const
{
    if (texts().clipNeedsContext)
        code.requestCGContext();
    code.requestRectForGraphic(symbol);
    // For the identifier "icon" the template receives "iconRect".
    return code.line(QString::fromLatin1(texts().clip).arg(symbol.identifier() + QStringLiteral("Rect")));
}
