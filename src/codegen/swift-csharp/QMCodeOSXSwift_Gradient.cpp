/*
 * Writes NSGradient expressions and the constants that hold them. Colours and locations arrive as
 * parallel lists from getGradientColors, and the shortest initialiser that fits them is chosen.
 */
#include "codegen/swift-csharp/QMCodeOSXSwift_Gradient.h"

#include <cmath>

#include "codegen/core/QMCodeProcedural.h"
#include "library/QMGradient.h"

QString QMCodeOSXSwift_Gradient::expressionOfGradient(QMGradient &gradient, QMCodeProcedural &code) const
{
    QStringList colors;
    std::vector<double> locations;
    getGradientColors(colors, locations, gradient, code);
    // The short form has no locations, so it fits only two stops lying exactly at 0 and 1.
    if (colors.size() == 2 && locations.front() == 0 && locations.back() == 1)
        return QStringLiteral("NSGradient(startingColor: %1, endingColor: %2)").arg(colors[0], colors[1]);
    QStringList kept;
    QStringList keptLocations;
    // With locations 0, 0 and 1, the first stop is skipped because the next is at 0, leaving the
    // second and third. Both kept lists grow together, so colours and locations stay paired.
    for (qsizetype i = 0; i < colors.size(); ++i) {
        // A stop followed by one at 0 would be hidden by it.
        if (i + 1 < colors.size() && std::abs(locations[std::size_t(i) + 1]) < 0.001)
            continue;
        kept.append(colors[i]);
        keptLocations.append(code.formattedPrettyFloatWithAtLeastOneZeroAfterDot(locations[std::size_t(i)]));
    }
    return QStringLiteral("NSGradient(colors: [%1], atLocations: [%2], colorSpace: NSColorSpace.genericRGBColorSpace())")
        .arg(kept.join(QStringLiteral(", ")), keptLocations.join(QStringLiteral(", ")));
}

QString QMCodeOSXSwift_Gradient::declarationsOfGradient(QMGradient &gradient, QMCodeProcedural &code) const
{
    if (gradient.usage() == QMLibraryItemUsageStylebook)
        return {};
    return code.line(code.declarationOfVariableWithIdentifier(gradient.identifier(), QStringLiteral("let"),
                                                               expressionOfGradient(gradient, code)));
}
