/*
 * Gives symbols the affine-transform lines that rectangular graphics use, and a clip to the
 * symbol's rectangle.
 */
#include "codegen/objc/QMCodeObjectiveC_Symbol.h"

#include "codegen/objc/QMCodeObjectiveC.h"
#include "codegen/objc/QMCodeObjectiveC_RectangularGraphic.h"
#include "graphics/QMGraphic.h"

QString QMCodeObjectiveC_Symbol::declareAffineTransformForGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    return QMCodeObjectiveC_RectangularGraphic::affineTransformLines(*this, graphic, code);
}

QString QMCodeObjectiveC_Symbol::codeForClippingSymbol(QMGraphic &symbol, QMCodeProcedural &code) const
{
    // The clip line names the symbol's Rect variable, so the variable is requested first;
    // otherwise the generated code could use an undeclared name.
    code.requestRectForGraphic(symbol);
    return code.line(QString::fromLatin1(QMCodeObjectiveC::templatesOf(code).rectClip)
                         .arg(symbol.identifier() + QStringLiteral("Rect")));
}
