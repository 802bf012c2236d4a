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
    return qm::stringWithDataDescription(std::get<QByteArray>(found->second));
}
