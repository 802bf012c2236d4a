#include "import/svg/SVGFontNameParser.h"

#include <QStringList>

#include "import/svg/SVGScanner.h"
#include "platform/FontList.h"

QString SVGFontNameParser::parseFontFromFamily(const QString &family)
{
    static const struct {
        const char *generic;
        const char *font;
    } generics[] = {
        {"sans-serif", "Helvetica"}, {"serif", "Times"},    {"monospace", "Courier"},
        {"cursive", "Comic Sans"},   {"fantasy", "Impact"},
    };
    const qm::FontList &fonts = qm::FontList::shared();
    for (const QString &entry : family.split(QLatin1Char(','))) {
        qsizetype start = 0, end = entry.size();
        auto strip = [](QChar c) { return SVGScanner::isSpace(c) || c == QLatin1Char('\'') || c == QLatin1Char('"'); };
        while (start < end && strip(entry.at(start)))
            ++start;
        while (end > start && strip(entry.at(end - 1)))
            --end;
        const QString name = entry.mid(start, end - start);
        if (name.isEmpty())
            continue;
        const QString lower = name.toLower();
        for (const auto &g : generics)
            if (lower == QLatin1String(g.generic))
                return QString::fromLatin1(g.font);
        if (fonts.family(name) || fonts.member(name))
            return name;
    }
    return QStringLiteral("Helvetica");
}
