/*
 * Percent-encodes the name part of a key, turning "a/b" into "a%2Fb".
 */
#include "ui/shell/QMShellSettings.h"

#include <QUrl>

QString QMShellSettings::escapedKey(const QString &group, const QString &name)
{
    return group + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name));
}
