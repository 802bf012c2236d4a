/*
 * Resolves PostScript names, families and interface roles to Font values, and asks the text module
 * for their metrics and Pango descriptions. A name is looked up in FontList::shared() as a listed
 * PostScript name first and, failing that, split into a family and a face whose traits are read
 * from the words. FontResolution does this without regard to size; withName and withFamily set the
 * size on their own result afterwards, which lets withName cache by name alone. A font drawn by
 * another family keeps the names it was asked for and carries the installed one in
 * m_drawingFamily.
 */
#include "platform/Font.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/FontList.h"
#include "platform/TextModule.h"

namespace qm {

namespace {

// Infinity fails the first test and so gives 12 points, as NaN, zero and negative sizes do; only
// finite sizes reach the clamp, where 20000 becomes 10000.
double sanitizedSize(double size)
{
    if (!std::isfinite(size) || size <= 0)
        return Font::kDefaultSize;
    return std::min(size, Font::kMaxSize);
}

// The PostScript name's family part without the foundry suffixes that the original
// platform's names carry ("ArialMT", "TimesNewRomanPS").
QStringList baseCandidates(const QString &base)
{
    // The unshortened base comes first, so a family that really ends in such letters is preferred.
    // "TimesNewRomanPSMT" gives itself, "TimesNewRoman" and "TimesNewRomanPS". The length test
    // keeps a base that is only a suffix from producing an empty candidate.
    QStringList out{base};
    for (const char *suffix : {"PSMT", "MT", "PS"})
        if (base.endsWith(QLatin1String(suffix)) && base.size() > int(strlen(suffix)))
            out << base.chopped(int(strlen(suffix)));
    return out;
}

} // namespace

// Resolution of a name, without the size; filled by the lookups below.
struct FontResolution {
    static std::optional<Font> byName(const QString &name);
    static std::optional<Font> fromFamily(const FontFamily &family, const FontMember &member);
};

// The size stays at the default for the caller to set.
std::optional<Font> FontResolution::fromFamily(const FontFamily &family, const FontMember &member)
{
    // Blank must be used here: Font's default constructor resolves "Helvetica" through these same
    // functions and would re-enter the initialization of its own static.
    Font f{Font::Blank{}};
    f.m_fontName = member.postScriptName;
    f.m_familyName = family.name;
    f.m_faceName = member.faceName;
    f.m_weight = member.weight;
    f.m_italic = member.italic;
    f.m_condensed = member.condensed;
    f.m_fixedPitch = member.fixedPitch;
    f.m_substitute = family.substitute;
    f.m_drawingFamily = family.substitute ? family.substituteFamily : family.name;
    return f;
}

// A listed member wins. Otherwise "Avenir-HeavyOblique" is split into "Avenir" and "HeavyOblique",
// which reads as weight 800, italic.
std::optional<Font> FontResolution::byName(const QString &name)
{
    const FontList &list = FontList::shared();
    const FontFamily *family = nullptr;
    if (const FontMember *member = list.member(name, &family))
        return fromFamily(*family, *member);

    // A face of a known family, read from the name.
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    // Splitting at the last dash lets a family name contain dashes itself; a dash in first
    // position does not split.
    const QString base = dash > 0 ? name.left(dash) : name;
    QString face = dash > 0 ? name.mid(dash + 1) : QStringLiteral("Regular");
    if (face.endsWith(QLatin1String("MT")))
        face.chop(2);
    // Reached by a name ending in a dash, or by one whose face was only "MT".
    if (face.isEmpty())
        face = QStringLiteral("Regular");
    int weight = 400;
    bool italic = false, condensed = false;
    FontList::traitsFromFaceName(face, &weight, &italic, &condensed);
    for (const QString &candidate : baseCandidates(base)) {
        QString drawing;
        QString familyName = candidate;
        bool substitute = false;
        if (const FontFamily *known = list.familyLoosely(candidate)) {
            familyName = known->name;
            substitute = known->substitute;
            drawing = known->substitute ? known->substituteFamily : known->name;
        } else {
            // Here the family is not in the list but may still be known by name. The family name
            // then stays as the candidate was spelled, for example "GillSans" without its space.
            const QStringList substitutes = FontList::substitutesFor(candidate);
            if (substitutes.isEmpty())
                continue;
            drawing = substitutes.first();
            substitute = true;
        }
        Font f{Font::Blank{}};
        f.m_fontName = name;
        f.m_familyName = familyName;
        f.m_faceName = face;
        f.m_weight = weight;
        f.m_italic = italic;
        f.m_condensed = condensed;
        f.m_substitute = substitute;
        f.m_drawingFamily = drawing;
        // No member matched, so the pitch is taken from the first member of the drawing family,
        // and stays false if that family is not listed.
        if (const FontFamily *drawn = list.family(drawing))
            f.m_fixedPitch = !drawn->members.empty() && drawn->members.front().fixedPitch;
        return f;
    }
    return std::nullopt;
}

Font::Font()
{
    // The dereference relies on a result always being there: the list holds a Helvetica family
    // whether it is installed or built from the substitute table.
    static const Font helvetica = *FontResolution::byName(QStringLiteral("Helvetica"));
    *this = helvetica;
    m_size = kDefaultSize;
}

// Failed lookups are cached as empty values too, so an unknown name is resolved only once while it
// stays in the cache. The lock covers the resolution as well; the size is set on a copy and never
// enters the cache.
std::optional<Font> Font::withName(const QString &postScriptName, double pointSize)
{
    static std::mutex mutex;
    static std::map<QString, std::optional<Font>> cache;
    std::optional<Font> font;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = cache.find(postScriptName);
        // Names come from documents; a flood of distinct ones must not grow without bound.
        if (it == cache.end() && cache.size() >= 4096)
            cache.clear();
        if (it == cache.end())
            it = cache.emplace(postScriptName, FontResolution::byName(postScriptName)).first;
        font = it->second;
    }
    if (font)
        font->m_size = sanitizedSize(pointSize);
    return font;
}

std::optional<Font> Font::withFamily(const QString &family, int weight, bool italic, double pointSize, bool condensed)
{
    const FontList &list = FontList::shared();
    const FontFamily *known = list.family(family);
    if (!known)
        known = list.familyLoosely(family);
    std::optional<Font> font;
    if (known) {
        // A listed family without members gives no font.
        if (const FontMember *member = FontList::matchedMember(*known, weight, italic, condensed))
            font = FontResolution::fromFamily(*known, *member);
    } else {
        const QStringList substitutes = FontList::substitutesFor(family);
        if (substitutes.isEmpty())
            return std::nullopt;
        // A family known only by name: the face is made from the traits.
        QString face;
        // Weights from 301 to 599 add no word, so 500 is named like Regular while m_weight still
        // says 500. "Gill Sans" at 700 italic becomes face "Bold Italic" and name
        // "GillSans-BoldItalic"; with no traits the name is plain "GillSans".
        if (condensed)
            face += QStringLiteral("Condensed ");
        if (weight >= 600)
            face += QStringLiteral("Bold ");
        else if (weight <= 300)
            face += QStringLiteral("Light ");
        if (italic)
            face += QStringLiteral("Italic");
        face = face.trimmed();
        Font f{Font::Blank{}};
        f.m_familyName = family;
        f.m_faceName = face.isEmpty() ? QStringLiteral("Regular") : face;
        f.m_fontName = QString(family).remove(QLatin1Char(' '))
                       + (face.isEmpty() ? QString() : QLatin1Char('-') + QString(face).remove(QLatin1Char(' ')));
        f.m_weight = std::clamp(weight, 1, 1000);
        f.m_italic = italic;
        f.m_condensed = condensed;
        f.m_substitute = true;
        f.m_drawingFamily = substitutes.first();
        font = f;
    }
    if (font)
        font->m_size = sanitizedSize(pointSize);
    return font;
}

std::optional<Font> Font::systemFont(const QString &role)
{
    // Lucida Grande at the sizes the original platform gives each role.
    static const struct {
        const char *role;
        const char *name;
        double size;
    } roles[] = {
        {"systemFont", "LucidaGrande", 13},      {"boldSystemFont", "LucidaGrande-Bold", 13},
        {"controlContentFont", "LucidaGrande", 13}, {"labelFont", "LucidaGrande", 10},
        {"menuFont", "LucidaGrande", 14},        {"menuBarFont", "LucidaGrande", 14},
        {"messageFont", "LucidaGrande", 13},     {"paletteFont", "LucidaGrande", 11},
        {"titleBarFont", "LucidaGrande", 13},    {"toolTipsFont", "LucidaGrande", 11},
    };
    // Roles are compared exactly, including case.
    for (const auto &r : roles)
        if (role == QLatin1String(r.role))
            return withName(QString::fromLatin1(r.name), r.size);
    return std::nullopt;
}

Font Font::withSize(double pointSize) const
{
    Font f = *this;
    f.m_size = sanitizedSize(pointSize);
    return f;
}

// Null when the text module cannot be loaded.
PangoFontDescription *Font::newPangoDescription() const
{
    const TextModule *module = loadTextModule();
    return module ? static_cast<PangoFontDescription *>(module->newFontDescription(textFontSpec(*this))) : nullptr;
}

// All metrics stay 0 when the module is unavailable or cannot measure the font, so callers must
// not divide by them unchecked.
FontMetrics Font::metrics() const
{
    FontMetrics m;
    const TextModule *module = loadTextModule();
    TextFontMetricsOut out;
    if (!module || !module->fontMetrics(textFontSpec(*this), &out))
        return m;
    m.ascender = out.ascender;
    m.descender = out.descender;
    // The descender is negative, so subtracting it adds its depth: ascender 9, descender -3 and
    // height 11 give 12. A line is thus never lower than its glyph extents.
    m.lineHeight = std::max(out.height, m.ascender - m.descender);
    m.underlinePosition = out.underlinePosition;
    m.underlineThickness = out.underlineThickness;
    m.capHeight = out.capHeight;
    m.xHeight = out.xHeight;
    return m;
}

} // namespace qm
