/*
 * Turns a library gradient into bytecode, either as a read of its name or as the declaration that
 * fills that name. A read through usageExpressionOfGradient also tells the compiler that the
 * gradient needs declaring. The declaration flattens stops and midpoints with getGradientColors,
 * hands them to MakeGradient as operands and stores the result under the gradient's identifier.
 * The global form fetches the gradient by name instead of building it.
 */
#include "bytecode/INKCompiler_Gradient.h"

#include <cmath>

#include "bytecode/INKBytecodeEmit.h"
#include "bytecode/INKCompiler.h"
#include "bytecode/INKCompiler_Color.h"
#include "bytecode/INKCompiler_Variable.h"
#include "foundation/GradientAdditions.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMGradientLinearityStep.h"
#include "library/QMGradientStep.h"

QMCodeIdentifiers INKCompiler_Gradient::allIdentifierSuffixes() const
{
    return QMCodeIdentifiers({QStringLiteral("Colors"), QStringLiteral("Locations")});
}

INKBytecode INKCompiler_Gradient::usageExpressionOfLibraryItem(const QMLibraryItemPtr &item, INKCompiler &code) const
{
    return usageExpressionOfGradient(item, nullptr, code);
}

// Fills the two vectors pairwise, so an index means the same stop in both. They stay empty when
// the item is no gradient, has fewer than two stops, or does not have exactly one linearity step
// for each gap between stops.
void INKCompiler_Gradient::getGradientColors(std::vector<INKBytecode> *colors, std::vector<INKBytecode> *locations,
                                             const QMLibraryItemPtr &item, bool forceColorConstants, INKCompiler &code)
{
    colors->clear();
    locations->clear();
    const auto *gradient = dynamic_cast<const QMGradient *>(item.get());
    if (!gradient)
        return;
    const auto stops = gradient->sortedMainColors();
    const auto &steps = gradient->linearitySteps();
    if (stops.size() != steps.size() + 1 || stops.size() == 1)
        return;
    const auto nsColorOf = [](const QMLibraryItemPtr &color) { return QMGradient::colorOfItem(color); };
    const auto stopColor = [&](const QMLibraryItemPtr &color) {
        return forceColorConstants ? INKCompiler_Color::colorExpressionOfNSColor(nsColorOf(color))
                                   : INKCompiler_Color::usageExpressionOfColor(color, nullptr, code);
    };
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        const auto &d = stops[i];
        const auto &e = stops[i + 1];
        // A stop is dropped when its successor lies within 0.001 of 0, since it would cover no
        // length: stops at 0, 0 and 1 give only the second and the third.
        if (std::fabs(e->location()) >= 0.001) {
            colors->push_back(stopColor(d->color()));
            locations->push_back(INKCompiler::prettyFloat2(d->location()));
            // A step away from the middle bends the blend, so the half-and-half colour becomes an
            // extra stop at the place the gradient computes for it. A step at 0.5 adds nothing, as
            // plain interpolation passes through that colour there anyway.
            if (steps[i] && std::fabs(steps[i]->location() - 0.5) >= 0.001) {
                colors->push_back(forceColorConstants
                                      ? INKCompiler_Color::colorExpressionOfNSColor(qm::interpolatedColorForColor1(
                                            nsColorOf(d->color()), nsColorOf(e->color()), 0.5))
                                      : INKCompiler_Color::usageExpressionOfColorBlended(d->color(), 0.5, e->color(),
                                                                                        code));
                locations->push_back(INKCompiler::prettyFloat2(gradient->gradientLocationForLinearityStepWithIndex(int(i))));
            }
        }
        // Each turn pushes the left stop of its pair, so the last stop has to be added separately.
        if (i + 2 == stops.size()) {
            colors->push_back(stopColor(e->color()));
            locations->push_back(INKCompiler::prettyFloat2(e->location()));
        }
    }
}

INKBytecode INKCompiler_Gradient::usageExpressionOfGradient(const QMLibraryItemPtr &gradient,
                                                            const QMLibraryItemPtr &variable, INKCompiler &code)
{
    // A bound variable wins, and the gradient itself is then not marked for declaration.
    if (variable)
        return INKCompiler_Variable::usageExpressionOfVariable(variable, code);
    if (!dynamic_cast<const QMGradient *>(gradient.get())) {
        code.requestMissingGradient();
        return code.id(QStringLiteral("missingGradient"));
    }
    code.setGradientNeedsDeclaration(gradient);
    return code.id(gradient->identifier());
}

INKBytecode INKCompiler_Gradient::valueOfGradient(const QMLibraryItemPtr &gradient, bool forceColorConstants,
                                                  INKCompiler &code)
{
    std::vector<INKBytecode> colors, locations;
    getGradientColors(&colors, &locations, gradient, forceColorConstants, code);
    // Colours go first, then locations, and the count is that of one list, not of both: three
    // stops push six operands and write 3.
    INKBytecode out = INKBytecodeByJoining(colors);
    out.appendData(INKBytecodeByJoining(locations));
    out.appendData(INKBytecodeWithInstructionAndCount(INKInstructionMakeGradient, std::uint32_t(colors.size())));
    return out;
}

INKBytecode INKCompiler_Gradient::declarationsOfGradient(const QMLibraryItemPtr &gradient, INKCompiler &code)
{
    return INKCompiler::join({valueOfGradient(gradient, false, code), code.set(gradient->identifier())});
}

INKBytecode INKCompiler_Gradient::globalDeclarationsOfGradient(const QMLibraryItemPtr &gradient, INKCompiler &code)
{
    return INKCompiler::join({INKCompiler::string(gradient->identifier()),
                              INKCompiler::op(INKInstructionGradientWithName), code.set(gradient->identifier())});
}
