/*
 * Looks up resources by the names the implementation reports, and answers a name without an entry
 * with an empty result.
 */
#include "document/QMGeneratedCode.h"

#include "foundation/StringAdditions.h"

QString QMGeneratedCode::textOfResourceForCopy() const
{
    const QMCodeResources &all = resources();
    const auto found = all.find(resourceForCopy());
    if (found == all.end())
        return {};
    if (const auto *text = std::get_if<QString>(&found->second))
        return *text;
    // The variant has just two alternatives, so what is not a QString holds a QByteArray.
    return qm::stringWithDataDescription(std::get<QByteArray>(found->second));
}

std::optional<qm::SplicedText> QMGeneratedCode::mainText() const
{
    const QMCodeResources &all = resources();
    const auto found = all.find(mainResource());
    if (found == all.end())
        return std::nullopt;
    if (const auto *text = std::get_if<QString>(&found->second))
        return qm::SplicedText(*text);
    return std::nullopt;
}

QMCodeResources QMGeneratedCode::resourcesBesideMain() const
{
    // A copy, because resources() hands out a reference to the implementation's map.
    QMCodeResources all = resources();
    all.erase(mainResource());
    return all;
}
