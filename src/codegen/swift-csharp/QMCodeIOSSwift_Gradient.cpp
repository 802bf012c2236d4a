/*
 * Writes a gradient as a CGGradient built from an array of colours and an array of locations.
 */
#include "codegen/swift-csharp/QMCodeIOSSwift_Gradient.h"

#include "codegen/core/QMCodeProcedural.h"
#include "library/QMGradient.h"

QString QMCodeIOSSwift_Gradient::expressionOfGradient(QMGradient &gradient, QMCodeProcedural &code) const
{
    QStringList colors;
    std::vector<double> locations;
    getGradientColors(colors, locations, gradient, code);
    QStringList cgColors;
    QStringList numbers;
    // Both arrays are read with one index, so locations must hold at least as many entries as
    // colors. Core Graphics takes CGColor values, hence the suffix.
    for (qsizetype i = 0; i < colors.size(); ++i) {
        cgColors.append(colors[i] + QStringLiteral(".CGColor"));
        numbers.append(code.formattedPrettyFloat2(locations[std::size_t(i)]));
    }
    return QStringLiteral("CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB(), [%1], [%2])")
        .arg(cgColors.join(QStringLiteral(", ")), numbers.join(QStringLiteral(", ")));
}

QString QMCodeIOSSwift_Gradient::declarationsOfGradient(QMGradient &gradient, QMCodeProcedural &code) const
{
    // A Stylebook gradient gets no local constant, so the result is empty.
    if (gradient.usage() == QMLibraryItemUsageStylebook)
        return {};
    return code.line(code.declarationOfVariableWithIdentifier(gradient.identifier(), QStringLiteral("let"),
                                                               expressionOfGradient(gradient, code)));
}
