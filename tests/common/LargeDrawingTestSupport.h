#pragma once

#include <QByteArray>
#include <QLatin1Char>
#include <QString>

namespace qmtest {

// An SVG drawing of many filled paths in rows of perRow, 10 points apart: each is "M x y"
// followed by the relative path data, in a colour of its own among 4096. Large imports for
// tests that need one to run for a while.
inline QByteArray manyPathsSvg(int count, int perRow, const QString &relativePath, const QString &extra = {})
{
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + QByteArray::number(perRow * 10)
                     + "' height='" + QByteArray::number((count / perRow + 1) * 10) + "'>";
    for (int i = 0; i < count; ++i)
        svg += QStringLiteral("<path d='M%1 %2%3' fill='#%4'%5/>")
                   .arg((i % perRow) * 10)
                   .arg((i / perRow) * 10)
                   .arg(relativePath)
                   .arg(i % 4096, 3, 16, QLatin1Char('0'))
                   .arg(extra)
                   .toLatin1();
    return svg + "</svg>";
}

} // namespace qmtest
