/*
 * Covers symbols in the canvas script: the shared rectangular transformation, a comment naming the
 * symbol in place of a drawing, and a clip to the symbol's rectangle.
 */
#include "codegen/web/QMCodeCanvasJavaScript_Symbol.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/web/QMCodeCanvasJavaScript_RectangularGraphic.h"
#include "document/QMCanvas.h"
#include "graphics/QMSymbol.h"

QString QMCodeCanvasJavaScript_Symbol::beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    // This class does not inherit from the canvas rectangular class, so it passes itself as the
    // source of the expressions.
    return QMCodeCanvasJavaScript_RectangularGraphic::beginTransform(*this, graphic, code);
}

QString QMCodeCanvasJavaScript_Symbol::drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    QMSymbol *symbol = graphic.asSymbol();
    if (!symbol)
        return {};
    // The provider's ID supplies the name first; the canvas is asked only if that is missing or
    // empty.
    QString name = symbol->symbolProviderID() ? symbol->symbolProviderID()->name() : QString();
    if (name.isEmpty())
        if (auto *provider = dynamic_cast<QMCanvas *>(symbol->symbolProvider()))
            name = provider->name();
    return code.line(QStringLiteral("//// Warning: Symbol '%1' is unavailable!").arg(QMCode::commentSafe(name)));
}

QString QMCodeCanvasJavaScript_Symbol::codeForClippingSymbol(QMGraphic &symbol, QMCodeProcedural &code) const
{
    // The clip line refers to the identifier plus "Rect", so that rectangle is requested first.
    code.requestRectForGraphic(symbol);
    code.requestCGContext();
    // Without beginPath, outlines left in the current path would become part of the clip.
    return code.line(QStringLiteral("context.beginPath();"))
           + code.line(QStringLiteral("context.rect(%1.x, %1.y, %1.w, %1.h);").arg(symbol.identifier() + QStringLiteral("Rect")))
           + code.line(QStringLiteral("context.clip();"));
}
