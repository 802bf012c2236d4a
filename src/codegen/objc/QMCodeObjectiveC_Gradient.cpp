/*
 * Turns a library gradient into Objective-C text in two steps: a declaration before the drawing
 * and, where the generated code owns the object, a release after it. Platform, memory management
 * and the gradient's usage value choose the form. Both methods test these in the same way, so a
 * change to who owns the object in one has to be matched in the other.
 */
#include "codegen/objc/QMCodeObjectiveC_Gradient.h"

#include <cmath>

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/objc/QMCodeObjectiveC.h"
#include "library/QMGradient.h"

namespace {

bool isARCCode(QMCodeProcedural &code)
{
    auto *objc = dynamic_cast<QMCodeObjectiveC *>(&code);
    return objc && objc->isARC();
}

} // namespace

QString QMCodeObjectiveC_Gradient::declarationsOfGradient(QMGradient &gradient, QMCodeProcedural &code) const
{
    QStringList colors;
    std::vector<double> locations;
    getGradientColors(colors, locations, gradient, code);
    const QString id = gradient.identifier();
    const bool ios = QMCodeObjectiveC::templatesOf(code).isIOS;
    const bool arc = isARCCode(code);
    // For an identifier g this gives "_g = value;" under ARC and "_g = [value retain];" otherwise.
    // It is used only where the usage is not 0, and the clean-up writes nothing for such a
    // gradient.
    const auto cached = [&](const QString &value) {
        return arc ? QStringLiteral("_%1 = %2;").arg(id, value) : QStringLiteral("_%1 = [%2 retain];").arg(id, value);
    };
    if (!ios) {
        const qsizetype n = colors.size();
        QString value;
        // The short initializer takes no locations, so it fits only two colours placed at exactly
        // 0 and 1.
        if (n == 2 && locations.front() == 0 && locations.back() == 1) {
            value = QStringLiteral("[NSGradient.alloc initWithStartingColor: %1 endingColor: %2]").arg(colors[0], colors[1]);
        } else {
            QString entries;
            // With locations 0, 0, 1 the first stop is skipped because its successor is also at 0;
            // the second and third are written.
            for (qsizetype i = 0; i < n; ++i) {
                // Of several stops at 0 only the last is written.
                if (i + 1 < n && std::abs(locations[std::size_t(i) + 1]) < 0.001)
                    continue;
                // The locations are variadic arguments read as floating point, so a plain 0 would
                // be passed as an int. Hence the form with a digit after the dot.
                entries += QStringLiteral("\n%1    %2, %3, ")
                               .arg(code.indentString(), colors[i],
                                    QMCodeProcedural::prettyFloatWithAtLeastOneZeroAfterDot(locations[std::size_t(i)]));
            }
            value = QStringLiteral("[NSGradient.alloc initWithColorsAndLocations: %1nil]").arg(entries);
        }
        if (gradient.usage() != 0)
            return code.line(cached(value));
        return code.line(code.declarationOfVariableWithIdentifier(id, code.pointerTypeFromType(QStringLiteral("NSGradient")), value));
    }
    QStringList locationTexts;
    for (double location : locations)
        locationTexts << QMCodeProcedural::prettyFloat2(location);
    const QString locationsName = id + QStringLiteral("Locations");
    const QString text = code.line(code.declarationOfOpenArrayVariableWithIdentifier(
        locationsName, QStringLiteral("CGFloat"), QStringLiteral("{%1}").arg(locationTexts.join(QStringLiteral(", ")))));
    QString value;
    if (code.needsGradientClass()) {
        value = QStringLiteral("[QKGradient gradientWithColors: @[%1] locations: %2]")
                    .arg(colors.join(QStringLiteral(", ")), locationsName);
    } else {
        // Only this branch names a colour space, so only here is one requested.
        code.requestCGColorSpace();
        QStringList cgColors;
        for (const QString &color : colors)
            cgColors << QStringLiteral("(id)%1.CGColor").arg(color);
        value = QStringLiteral("CGGradientCreateWithColors(%1, (%2CFArrayRef)@[%3], %4)")
                    .arg(code.isGeneratingStylebookCache() ? QStringLiteral("_colorSpace") : QStringLiteral("colorSpace"),
                         arc ? QStringLiteral("__bridge ") : QString(), cgColors.join(QStringLiteral(", ")),
                         locationsName);
    }
    if (gradient.usage() != 0)
        return text + code.line(cached(value));
    const QString type = code.needsGradientClass() ? code.pointerTypeFromType(QStringLiteral("QKGradient"))
                                                   : QStringLiteral("CGGradientRef");
    return text + code.line(code.declarationOfVariableWithIdentifier(id, type, value));
}

QString QMCodeObjectiveC_Gradient::cleanUpOfGradient(QMGradient &gradient, QMCodeProcedural &code) const
{
    if (gradient.usage() != 0)
        return {};
    // ARC does not manage Core Graphics objects, so the created gradient is released in both
    // memory modes.
    if (QMCodeObjectiveC::templatesOf(code).isIOS)
        return code.needsGradientClass() ? QString()
                                         : code.line(QStringLiteral("CGGradientRelease(%1);").arg(gradient.identifier()));
    return isARCCode(code) ? QString() : code.line(QStringLiteral("[%1 release];").arg(gradient.identifier()));
}
