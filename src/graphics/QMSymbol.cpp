#include "graphics/QMSymbol.h"

QString QMSymbol::migratedVirtualPropertyKey(const QString &key)
{
    static const QString oldPrefix = QStringLiteral("VIRTUAL_");
    static const QString newPrefix = QStringLiteral("VIRTUAL__");
    static const QString valueSuffix = QStringLiteral("__value");
    QString result = key;
    if (result.startsWith(oldPrefix) && !result.startsWith(newPrefix))
        result = newPrefix + result.mid(oldPrefix.size());
    if (result.endsWith(valueSuffix))
        result.chop(valueSuffix.size());
    return result;
}
