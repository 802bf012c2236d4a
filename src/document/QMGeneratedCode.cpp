#include "document/QMGeneratedCode.h"

QString QMGeneratedCode::textOfResourceForCopy() const
{
    const QMCodeResources &all = resources();
    const auto found = all.find(resourceForCopy());
    if (found == all.end())
        return {};
    if (const auto *text = std::get_if<QString>(&found->second))
        return *text;
    const QByteArray hex = std::get<QByteArray>(found->second).toHex();
    QString description = QStringLiteral("<");
    for (qsizetype i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            description += QLatin1Char(' ');
        description += QString::fromLatin1(hex.mid(i, 8));
    }
    return description + QLatin1Char('>');
}
