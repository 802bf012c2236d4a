/*
 * Builds the value of context.font from the font's web style, weight and stack and a size
 * expression, as one literal or as a concatenation the script evaluates.
 */
#include "codegen/web/QMCodeCanvasJavaScript_Font.h"

#include "foundation/StringAdditions.h"
#include "library/QMFont.h"

QString QMCodeCanvasJavaScript_Font::stringForSizeExpression(const QString &, QMFont &, QMCodeProcedural &) const
{
    return QStringLiteral("!JSStringForSizeNotUsed!");
}

QString QMCodeCanvasJavaScript_Font::usageExpressionForSizeExpression(const QString &size, QMFont &font,
                                                                      QMCodeProcedural &) const
{
    QString stack, style, weight;
    font.getWebFontStack(&stack, &style, &weight);
    if (!style.isEmpty())
        style += QLatin1Char(' ');
    if (!weight.isEmpty())
        weight += QLatin1Char(' ');
    bool isNumber = false;
    size.toDouble(&isNumber);
    if (isNumber)
        return qm::sanitizedLiteralStringForJavaScript(style + weight + size + QStringLiteral("px ") + stack);
    // The parentheses keep a sum together: with w = 10, 'bold ' + (w + 1) + 'px' gives 11px, while
    // without them string joining gives 101px.
    return QStringLiteral("%1 + %2 + %3")
        .arg(qm::sanitizedLiteralStringForJavaScript(style + weight), size.startsWith(QLatin1Char('(')) ? size : QStringLiteral("(%1)").arg(size),
             qm::sanitizedLiteralStringForJavaScript(QStringLiteral("px ") + stack));
}
