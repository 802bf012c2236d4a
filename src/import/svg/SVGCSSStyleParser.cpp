#include "import/svg/SVGCSSStyleParser.h"

#include "import/svg/SVGScanner.h"

std::optional<SVGAttributes> SVGCSSStyleParser::parseString(const QString &string)
{
    if (string.isNull())
        return std::nullopt;
    SVGAttributes entries;
    auto trimmed = [](QStringView s) {
        qsizetype start = 0, end = s.size();
        while (start < end && SVGScanner::isSpace(s.at(start)))
            ++start;
        while (end > start && SVGScanner::isSpace(s.at(end - 1)))
            --end;
        return s.mid(start, end - start);
    };
    for (QStringView declaration : QStringView(string).split(QLatin1Char(';'))) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QStringView name = trimmed(declaration.left(colon));
        const QStringView value = trimmed(declaration.mid(colon + 1));
        if (name.isEmpty() || value.isEmpty())
            continue;
        entries.insert(name.toString().toLower(), value.toString());
    }
    return entries;
}
