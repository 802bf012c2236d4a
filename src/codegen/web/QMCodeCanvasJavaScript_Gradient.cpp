/*
 * Writes a gradient as a script function that takes a canvas gradient, adds the colour stops and
 * returns it, so one declaration serves fills of different geometry. Naming a gradient through
 * usageExpressionOfGradient requests that declaration, unless a variable supplies the gradient.
 */
#include "codegen/web/QMCodeCanvasJavaScript_Gradient.h"

#include <algorithm>

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "library/QMGradient.h"
#include "library/QMVariable.h"

QString QMCodeCanvasJavaScript_Gradient::declarationsOfGradient(QMGradient &gradient, QMCodeProcedural &code) const
{
    code.registerIdentifier(gradient.identifier());
    QStringList colors;
    std::vector<double> locations;
    // Fills both lists in parallel; the loop below pairs them by index and ends with the shorter
    // one.
    getGradientColors(colors, locations, gradient, code);
    QString text = code.line(QStringLiteral("function %1(g)").arg(gradient.identifier())) + code.line(QStringLiteral("{"));
    code.indent();
    // addColorStop throws outside 0...1 and the drawing stops there; the canvas clamps such stops.
    for (qsizetype i = 0; i < colors.size() && std::size_t(i) < locations.size(); ++i)
        text += code.line(
            QStringLiteral("g.addColorStop(%1, %2);")
                .arg(QMCodeProcedural::prettyFloat2(std::clamp(locations[std::size_t(i)], 0.0, 1.0)), colors.at(i)));
    text += code.line(QStringLiteral("return g;"));
    code.dedent();
    return text + code.line(QStringLiteral("}"));
}

QString QMCodeCanvasJavaScript_Gradient::usageExpressionOfGradient(QMGradient &gradient, QMVariable *variable,
                                                                   QMCodeProcedural &code) const
{
    // A variable without a generator class falls through to the gradient's own function.
    if (variable)
        if (const auto *cls = QMCodeProcedural_Variable::classOfVariable(variable, code))
            return cls->usageExpressionOfVariable(*variable, code);
    code.setGradientNeedsDeclaration(std::dynamic_pointer_cast<QMLibraryItem>(gradient.weak_from_this().lock()));
    return gradient.identifier();
}
