/*
 * Supplies the text by which generated code refers to a gradient, and the colour and location
 * lists a language needs to declare one. A reference either goes to a bound variable or names the
 * gradient itself, and the second case also asks the generator to declare it. Declaration and
 * clean-up return marked error texts here, to be overridden by the languages. Calls for a plain
 * library item are routed through classOfGradient, so the language's overrides apply.
 */
#include "codegen/core/QMCodeProcedural_Gradient.h"

#include <cmath>

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMGradientLinearityStep.h"
#include "library/QMGradientStep.h"
#include "library/QMVariable.h"

QMCodeIdentifiers QMCodeProcedural_Gradient::allIdentifierSuffixes() const
{
    return {QStringLiteral("Colors"), QStringLiteral("Locations")};
}

const QMCodeProcedural_Gradient &QMCodeProcedural_Gradient::classOfGradient(QMGradient &gradient,
                                                                            QMCodeProcedural &code)
{
    if (const auto *element = code.codeGenClassOfObject<QMCodeProcedural_Gradient>(&gradient))
        return *element;
    // A static instance, so the returned reference stays valid after the call.
    static const QMCodeProcedural_Gradient shared;
    return shared;
}

QString QMCodeProcedural_Gradient::declarationsOfGradient(QMGradient &, QMCodeProcedural &) const
{
    return QStringLiteral("!DeclarationsOfGradientCodeGenError!");
}

QString QMCodeProcedural_Gradient::cleanUpOfGradient(QMGradient &, QMCodeProcedural &) const
{
    return QStringLiteral("!CleanUpGradientCodeGenError!");
}

void QMCodeProcedural_Gradient::getGradientColors(QStringList &colors, std::vector<double> &locations,
                                                  QMGradient &gradient, QMCodeProcedural &code) const
{
    colors.clear();
    locations.clear();
    const QMGradient::StepList stops = gradient.sortedMainColors();
    const auto &midpoints = gradient.linearitySteps();
    // Each midpoint lies between two neighbouring stops, so there must be exactly one fewer of
    // them. An empty stop list fails this test as well, and past it there are at least two stops;
    // both lists stay empty on return.
    if (stops.size() != midpoints.size() + 1 || stops.size() == 1)
        return;
    const auto colorOf = [](const std::shared_ptr<QMGradientStep> &stop) {
        return stop ? dynamic_cast<QMColor *>(stop->color().get()) : nullptr;
    };
    // Appends to both lists even when the stop or its colour is missing, so that they keep the
    // same length and an index means the same stop in each.
    const auto add = [&](const std::shared_ptr<QMGradientStep> &stop) {
        QMColor *color = colorOf(stop);
        colors.append(color ? QMCodeProcedural_Color::classOfColor(*color, code).usageExpressionOfColor(*color, nullptr, code)
                            : QStringLiteral("!UsageExpressionCodeGenError!"));
        locations.push_back(stop ? stop->location() : 0);
    };
    // Each turn writes a stop and the midpoint after it; the last turn also writes the final stop.
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        const auto &next = stops[i + 1];
        // When the next stop lies at 0, the current one is dropped together with its midpoint:
        // stops at 0, 0 and 1 leave the second and third.
        if (keepsStopsSharingTheStart() || !(next && std::abs(next->location()) < 0.001)) {
            add(stops[i]);
            const auto &midpoint = midpoints[i];
            QMColor *color = colorOf(stops[i]);
            QMColor *nextColor = colorOf(next);
            // A midpoint at 0.5 is where an even blend reaches the halfway colour anyway, so it
            // needs no extra stop. One without a colour on both sides is passed over.
            if (midpoint && std::abs(midpoint->location() - 0.5) >= 0.001 && color && nextColor) {
                colors.append(QMCodeProcedural_Color::classOfColor(*color, code)
                                  .usageExpressionOfColorBlendedWithFraction(*color, 0.5, *nextColor, code));
                locations.push_back(gradient.gradientLocationForLinearityStepWithIndex(int(i)));
            }
        }
        if (i + 2 == stops.size())
            add(next);
    }
}

QString QMCodeProcedural_Gradient::usageExpressionOfGradient(QMGradient &gradient, QMVariable *variable,
                                                             QMCodeProcedural &code) const
{
    // Returns before the request below, so a gradient reached through its variable is not
    // requested here.
    if (variable)
        if (const auto *cls = QMCodeProcedural_Variable::classOfVariable(variable, code))
            return cls->usageExpressionOfVariable(*variable, code);
    // Comes before both returns, so a Stylebook gradient is requested too. The shared pointer is
    // null for a gradient that no shared_ptr owns.
    code.setGradientNeedsDeclaration(std::dynamic_pointer_cast<QMLibraryItem>(gradient.weak_from_this().lock()));
    if (gradient.usage() == QMLibraryItemUsageStylebook)
        return QStringLiteral("%1.%2").arg(code.stylebookIdentifier(), gradient.identifier());
    return gradient.identifier();
}

QString QMCodeProcedural_Gradient::usageExpressionOfLibraryItem(QMLibraryItem &item, QMCodeProcedural &code) const
{
    auto *gradient = dynamic_cast<QMGradient *>(&item);
    if (!gradient)
        return QStringLiteral("!UsageExpressionCodeGenError!");
    // Dispatches on the gradient's own class instead of this object, which may be the shared one.
    return classOfGradient(*gradient, code).usageExpressionOfGradient(*gradient, nullptr, code);
}
