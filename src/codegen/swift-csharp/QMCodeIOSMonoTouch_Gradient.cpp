/*
 * Writes the C# text for gradients: one method gives the expression that drawing code uses, the
 * other the statements that create the gradient. Asking for the expression also marks the gradient
 * as needing a declaration, and both methods choose between a stylebook property and a local by
 * the same usage test, so the names agree.
 */
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Gradient.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/swift-csharp/QMCodeSwiftSupport.h"
#include "foundation/StringAdditions.h"
#include "library/QMGradient.h"

QString QMCodeIOSMonoTouch_Gradient::usageExpressionOfGradient(QMGradient &gradient, QMVariable *variable,
                                                               QMCodeProcedural &code) const
{
    // A variable stands in for the gradient here, so the gradient itself is not marked for
    // declaration.
    if (variable)
        return QMCodeSwiftSupport::usageOfVariable(*variable, code);
    code.setGradientNeedsDeclaration(QMCodeSwiftSupport::sharedItem(gradient));
    if (gradient.usage() == QMLibraryItemUsageStylebook)
        return QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), qm::stringWithCapitalizedFirstChar(gradient.identifier()));
    return gradient.identifier();
}

QString QMCodeIOSMonoTouch_Gradient::declarationsOfGradient(QMGradient &gradient, QMCodeProcedural &code) const
{
    QStringList colors;
    std::vector<double> locations;
    getGradientColors(colors, locations, gradient, code);
    // The constructor text below names the colorSpace local, so that local has to be requested.
    code.requestCGColorSpace();
    QStringList cgColors;
    QStringList numbers;
    // Colours and locations are parallel lists: entry i of one belongs to entry i of the other.
    for (qsizetype i = 0; i < colors.size(); ++i) {
        cgColors.append(colors[i] + QStringLiteral(".CGColor"));
        numbers.append(code.formattedPrettyFloat2(locations[std::size_t(i)]));
    }
    const QString id = gradient.identifier();
    const QString colorsName = id + QStringLiteral("Colors");
    const QString locationsName = id + QStringLiteral("Locations");
    QString text = code.line(code.declarationOfVariableWithIdentifier(
        colorsName, QStringLiteral("var"), QStringLiteral("new CGColor [] {%1}").arg(cgColors.join(QStringLiteral(", ")))));
    text += code.line(code.declarationOfVariableWithIdentifier(
        locationsName, QStringLiteral("var"), QStringLiteral("new nfloat [] {%1}").arg(numbers.join(QStringLiteral(", ")))));
    const QString expression = QStringLiteral("new CGGradient(colorSpace, %1, %2)").arg(colorsName, locationsName);
    // For identifier sky, a stylebook gradient is assigned to the property Sky, while any other
    // becomes a new local sky; both read skyColors and skyLocations.
    if (gradient.usage() == QMLibraryItemUsageStylebook)
        text += code.line(QStringLiteral("%1 = %2;").arg(qm::stringWithCapitalizedFirstChar(id), expression));
    else
        text += code.line(code.declarationOfVariableWithIdentifier(id, QStringLiteral("var"), expression));
    return text;
}
