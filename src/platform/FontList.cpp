/*
 * Builds a sorted list of font families once and answers lookups by family, PostScript name and
 * traits. The constructor first collects the installed fonts from fontconfig, then adds families
 * from a built-in table for names that are not installed, each tied to an installed family that
 * draws it. Choosing that family goes through installedFamilies(), a separate cached scan, and not
 * through shared(), because the constructor needs the choice while the list is still incomplete.
 * Lookups hand out pointers into the list, which holds as long as the list is not changed after
 * construction.
 */
#include "platform/FontList.h"

#include <fontconfig/fontconfig.h>

#include <QStringList>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace qm {

namespace {

// Selects the order of preference in preferenceFor; Mono and MonoSans name the same two families
// in opposite order.
enum class Kind { Sans, Narrow, Serif, Mono, MonoSans };

// The families of the original platform that documents name most, the installed families
// that draw them, and their faces. A face is written "Face" (PostScript name: the family
// without spaces, "-", the face without spaces), "Face*" (the family without spaces alone)
// or "Face=PostScriptName".
struct SubstituteFamily {
    const char *name;
    Kind kind;
    // Entries are separated by '|'. Their order does not matter, since the constructor sorts the
    // members.
    const char *faces;
};

// A row becomes a listed family only if no installed family has exactly that name, but
// substitutesFor consults the rows in either case.
const SubstituteFamily kSubstitutes[] = {
    {"Helvetica", Kind::Sans, "Regular*|Oblique|Light|Light Oblique|Bold|Bold Oblique"},
    {"Helvetica Neue", Kind::Sans,
     "Regular*|Italic|UltraLight|UltraLight Italic|Thin|Thin Italic|Light|Light Italic|Medium|Medium Italic|"
     "Bold|Bold Italic|Condensed Bold|Condensed Black"},
    {"Arial", Kind::Sans,
     "Regular=ArialMT|Italic=Arial-ItalicMT|Bold=Arial-BoldMT|Bold Italic=Arial-BoldItalicMT"},
    {"Arial Narrow", Kind::Narrow, "Regular*|Italic|Bold|Bold Italic"},
    {"Lucida Grande", Kind::Sans, "Regular*|Bold"},
    {"Avenir", Kind::Sans,
     "Light|Light Oblique|Book|Book Oblique|Roman|Oblique|Medium|Medium Oblique|Heavy|Heavy Oblique|Black|"
     "Black Oblique"},
    {"Avenir Next", Kind::Sans,
     "UltraLight|UltraLight Italic|Regular|Italic|Medium|Medium Italic|Demi Bold=AvenirNext-DemiBold|"
     "Demi Bold Italic=AvenirNext-DemiBoldItalic|Bold|Bold Italic|Heavy|Heavy Italic"},
    {"Trebuchet MS", Kind::Sans,
     "Regular=TrebuchetMS|Italic=TrebuchetMS-Italic|Bold=TrebuchetMS-Bold|Bold Italic=Trebuchet-BoldItalic"},
    {"Geneva", Kind::Sans, "Regular*"},
    {"Verdana", Kind::Sans, "Regular*|Italic|Bold|Bold Italic"},
    {"Tahoma", Kind::Sans, "Regular*|Bold"},
    {"Times", Kind::Serif, "Roman|Italic|Bold|Bold Italic"},
    {"Times New Roman", Kind::Serif,
     "Regular=TimesNewRomanPSMT|Italic=TimesNewRomanPS-ItalicMT|Bold=TimesNewRomanPS-BoldMT|"
     "Bold Italic=TimesNewRomanPS-BoldItalicMT"},
    {"Georgia", Kind::Serif, "Regular*|Italic|Bold|Bold Italic"},
    {"Palatino", Kind::Serif, "Roman|Italic|Bold|Bold Italic"},
    {"Courier", Kind::Mono, "Regular*|Oblique|Bold|Bold Oblique"},
    {"Courier New", Kind::Mono,
     "Regular=CourierNewPSMT|Italic=CourierNewPS-ItalicMT|Bold=CourierNewPS-BoldMT|"
     "Bold Italic=CourierNewPS-BoldItalicMT"},
    {"Menlo", Kind::MonoSans, "Regular|Italic|Bold|Bold Italic"},
    {"Monaco", Kind::MonoSans, "Regular*"},
    {"Andale Mono", Kind::MonoSans, "Regular=AndaleMono"},
};

// Families of the original platform that are known only by name (their faces are taken
// from the PostScript name), grouped by what draws them.
const char *const kSerifNames[] = {"Baskerville", "Big Caslon", "Bodoni 72", "Bodoni 72 Oldstyle", "Bodoni 72 Smallcaps",
                                   "Book Antiqua", "Cochin", "Didot", "Garamond", "Hoefler Text", "Marion",
                                   "Optima", "Perpetua", "Cambria", "Lucida Bright", "New York"};
const char *const kSansNames[] = {"Gill Sans", "Futura", "Avenir Next Condensed", "Arial Rounded MT Bold",
                                  "Arial Black", "Calibri", "Candara", "Segoe UI", "Lucida Sans", "Myriad Pro",
                                  "San Francisco", "SF Pro Text", "SF Pro Display", "Chalkboard SE",
                                  "Marker Felt", "Noteworthy", "Kailasa", "Euphemia UCAS", "Heiti SC",
                                  "Heiti TC", "Thonburi", "Geeza Pro", "Arial Hebrew", "Copperplate", "Papyrus",
                                  "American Typewriter", "Apple Color Emoji"};
// These are drawn in the MonoSans order, so "DejaVu Sans Mono" is tried first. Like the two lists
// above, they add no family to the list; only substitutesFor knows them.
const char *const kMonoNames[] = {"SF Mono", "Consolas", "Lucida Console", "Lucida Sans Typewriter", "Source Code Pro"};

// Most wanted family first; firstInstalled takes the first one present.
QStringList preferenceFor(Kind kind)
{
    switch (kind) {
    case Kind::Sans: return {"Liberation Sans", "DejaVu Sans"};
    case Kind::Narrow: return {"Liberation Sans Narrow", "Liberation Sans", "DejaVu Sans"};
    case Kind::Serif: return {"Liberation Serif", "DejaVu Serif", "DejaVu Sans"};
    case Kind::Mono: return {"Liberation Mono", "DejaVu Sans Mono"};
    case Kind::MonoSans: return {"DejaVu Sans Mono", "Liberation Mono"};
    }
    return {};
}

// Key for loose comparison: "Times New Roman" and "timesnewroman" both give "timesnewroman". Only
// plain spaces are dropped, so hyphens still count.
QString squeezed(const QString &s)
{
    QString out = s;
    out.remove(QLatin1Char(' '));
    return out.toLower();
}

// Reads the first value only, and gives an empty string if there is none. The characters belong to
// the pattern, so they are copied into a QString that outlives it.
QString fcString(FcPattern *p, const char *object)
{
    FcChar8 *value = nullptr;
    if (FcPatternGetString(p, object, 0, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(value));
}

int fcInt(FcPattern *p, const char *object, int fallback)
{
    int value = 0;
    return FcPatternGetInteger(p, object, 0, &value) == FcResultMatch ? value : fallback;
}

// The empty pattern matches every font. The format filter must agree with the one in the
// constructor, or a family could be chosen for drawing that the list leaves out.
std::set<QString> installedFamilyNames()
{
    std::set<QString> names;
    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
    FcFontSet *set = FcFontList(nullptr, pattern, objects);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            const QString format = fcString(set->fonts[i], FC_FONTFORMAT);
            if (format != QLatin1String("TrueType") && format != QLatin1String("CFF"))
                continue;
            FcChar8 *value = nullptr;
            // A font can carry several family names, for example in different languages. All are
            // recorded here, while the constructor files a font under its first name only.
            for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &value) == FcResultMatch; ++k)
                names.insert(QString::fromUtf8(reinterpret_cast<const char *>(value)));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return names;
}

// Scanned on first use and then kept, so fonts installed later are not noticed by the running
// process.
const std::set<QString> &installedFamilies()
{
    static const std::set<QString> names = installedFamilyNames();
    return names;
}

// The last resort is returned without checking that it is installed, so the result is never empty.
QString firstInstalled(const QStringList &preference)
{
    for (const QString &name : preference)
        if (installedFamilies().count(name))
            return name;
    return FontList::lastResortFamily();
}

// Normal width before condensed, then light to heavy, upright before italic; the names settle the
// remaining ties so that the order is reproducible. closestMember relies on this order when two
// members score the same.
bool memberBefore(const FontMember &a, const FontMember &b)
{
    if (a.condensed != b.condensed)
        return !a.condensed;
    if (a.weight != b.weight)
        return a.weight < b.weight;
    if (a.italic != b.italic)
        return !a.italic;
    if (a.faceName != b.faceName)
        return a.faceName < b.faceName;
    return a.postScriptName < b.postScriptName;
}

// The case-sensitive comparison decides only between names that differ in case alone, which keeps
// their order fixed.
bool familyBefore(const FontFamily &a, const FontFamily &b)
{
    const int c = QString::compare(a.name, b.name, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.name < b.name;
}

} // namespace

// Looks for words anywhere in the squeezed face name: "Demi Bold Italic" becomes "demibolditalic"
// and gives 600, italic. Without a weight word, as in "Regular" or "Roman", the weight is 400.
// Each output may be null if the caller does not need it.
void FontList::traitsFromFaceName(const QString &face, int *weight, bool *italic, bool *condensed)
{
    const QString f = squeezed(face);
    // Longer words first, so that "ultralight" is not read as "light".
    static const std::pair<const char *, int> weights[] = {
        {"extrablack", 950}, {"ultrablack", 950}, {"ultralight", 200}, {"extralight", 200}, {"semibold", 600},
        {"demibold", 600},   {"extrabold", 800},  {"ultrabold", 800},  {"hairline", 100},   {"black", 900},
        {"heavy", 800},      {"bold", 700},       {"medium", 500},     {"light", 300},      {"thin", 100},
        {"demi", 600},       {"book", 400},
    };
    int w = 400;
    for (const auto &[word, value] : weights)
        if (f.contains(QLatin1String(word))) {
            // Caps the 950 of the extra and ultra blacks at 900.
            w = std::min(value, 900);
            break;
        }
    if (weight)
        *weight = w;
    // The short forms "it" and "ita" count only at the end, as in "BoldIt", because those letters
    // also occur inside other words.
    if (italic)
        *italic = f.contains(QLatin1String("italic")) || f.contains(QLatin1String("oblique"))
                  || f.endsWith(QLatin1String("it")) || f.endsWith(QLatin1String("ita"));
    if (condensed)
        *condensed = f.contains(QLatin1String("condensed")) || f.contains(QLatin1String("narrow"))
                     || f.contains(QLatin1String("compressed"));
}

QString FontList::lastResortFamily()
{
    return QStringLiteral("DejaVu Sans");
}

// Asks fontconfig which family it would draw the name with. fontconfig answers even for unknown
// names, so the answer is compared with the one for a made-up family, and an empty string means
// that it has nothing specific to offer.
QString FontList::standInFamily(const QString &familyName)
{
    auto matchedFamily = [](const QString &name) {
        FcInit();
        QString family;
        FcPattern *pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.toUtf8().constData()));
        // fontconfig expects both substitutions to have run on a pattern before FcFontMatch: the
        // first applies the configured rules, the second fills in what is still unset.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern *match = FcFontMatch(nullptr, pattern, &result)) {
            family = fcString(match, FC_FAMILY);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        return family;
    };
    if (familyName.trimmed().isEmpty())
        return {};
    // What a family no one has is drawn with.
    static const QString fallback = matchedFamily(QStringLiteral("Quillmark No Such Family"));
    const QString family = matchedFamily(familyName);
    // Getting the fallback is a real answer only if the fallback itself was asked for. If it is
    // "DejaVu Sans", then "dejavusans" returns it, while an unknown name that ends up there
    // returns empty.
    return family == fallback && squeezed(familyName) != squeezed(fallback) ? QString() : family;
}

// An empty result means that the family name is unknown, and callers test for that. Otherwise the
// family to draw with comes first and the rest keep their order, installed or not. For a Narrow
// family with only "Liberation Sans" installed, the result is "Liberation Sans", "Liberation Sans
// Narrow", "DejaVu Sans".
QStringList FontList::substitutesFor(const QString &familyName)
{
    const QString key = squeezed(familyName);
    auto ordered = [](Kind kind) {
        QStringList preference = preferenceFor(kind);
        const QString first = firstInstalled(preference);
        // If nothing preferred is installed, first is the last resort, which may not be in the
        // list at all; removing and prepending handles both cases.
        preference.removeAll(first);
        preference.prepend(first);
        return preference;
    };
    for (const SubstituteFamily &s : kSubstitutes)
        if (squeezed(QString::fromUtf8(s.name)) == key)
            return ordered(s.kind);
    for (const char *name : kSerifNames)
        if (squeezed(QString::fromUtf8(name)) == key)
            return ordered(Kind::Serif);
    for (const char *name : kSansNames)
        if (squeezed(QString::fromUtf8(name)) == key)
            return ordered(Kind::Sans);
    for (const char *name : kMonoNames)
        if (squeezed(QString::fromUtf8(name)) == key)
            return ordered(Kind::MonoSans);
    return {};
}

// The installed fonts must be collected before the table is read: the table pass skips families
// and PostScript names that the first pass has already taken.
FontList::FontList()
{
    FcInit();
    std::map<QString, FontFamily> byName;
    // Shared by both passes, so a PostScript name belongs to one member in the whole list and a
    // lookup by it is unambiguous.
    std::set<QString> seenPostScriptNames;

    FcPattern *pattern = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME, FC_WEIGHT, FC_SLANT, FC_WIDTH,
                                            FC_SPACING, FC_FONTFORMAT, FC_FILE, nullptr);
    FcFontSet *set = FcFontList(nullptr, pattern, objects);
    // If fontconfig returns no set, the list still gets the families of the table.
    if (set) {
        // The same face may be installed twice; the first file by path wins, so the
        // choice does not depend on the order fontconfig lists them.
        std::vector<FcPattern *> fonts(set->fonts, set->fonts + set->nfont);
        std::stable_sort(fonts.begin(), fonts.end(),
                         [](FcPattern *a, FcPattern *b) { return fcString(a, FC_FILE) < fcString(b, FC_FILE); });
        for (FcPattern *font : fonts) {
            const QString format = fcString(font, FC_FONTFORMAT);
            if (format != QLatin1String("TrueType") && format != QLatin1String("CFF"))
                continue; // Pango draws neither Type 1 nor bitmap fonts
            const QString family = fcString(font, FC_FAMILY);
            const QString postScriptName = fcString(font, FC_POSTSCRIPT_NAME);
            // The insertion is tested last on purpose: a font skipped for lacking a family name
            // must not reserve its PostScript name and shut out a usable one.
            if (family.isEmpty() || postScriptName.isEmpty() || !seenPostScriptNames.insert(postScriptName).second)
                continue;
            FontMember member;
            member.postScriptName = postScriptName;
            member.faceName = fcString(font, FC_STYLE);
            if (member.faceName.isEmpty())
                member.faceName = QStringLiteral("Regular");
            // fontconfig has its own weight scale, on which regular is 80 and bold is 200; the
            // conversion turns these into 400 and 700. A font that states no weight counts as
            // regular.
            member.weight = std::clamp(
                int(FcWeightToOpenTypeDouble(double(fcInt(font, FC_WEIGHT, FC_WEIGHT_REGULAR)))), 1, 1000);
            // Oblique counts as italic too, since anything other than roman does.
            member.italic = fcInt(font, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
            member.condensed = fcInt(font, FC_WIDTH, FC_WIDTH_NORMAL) < FC_WIDTH_NORMAL;
            // Character-cell fonts rank above FC_MONO and count as fixed pitch; dual-width fonts
            // rank below it and do not.
            member.fixedPitch = fcInt(font, FC_SPACING, FC_PROPORTIONAL) >= FC_MONO;
            FontFamily &f = byName[family];
            f.name = family;
            f.members.push_back(member);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);

    for (const SubstituteFamily &s : kSubstitutes) {
        const QString name = QString::fromUtf8(s.name);
        if (byName.count(name))
            continue; // the real family is installed
        FontFamily family;
        family.name = name;
        family.substitute = true;
        // The name comes from the table itself, so substitutesFor finds it and the list it returns
        // is not empty.
        family.substituteFamily = substitutesFor(name).value(0);
        QString base = name;
        base.remove(QLatin1Char(' '));
        for (const QString &entry : QString::fromUtf8(s.faces).split(QLatin1Char('|'))) {
            FontMember member;
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            // The '=' form is tested first because it gives the PostScript name outright. For
            // Helvetica, "Regular*" gives "Helvetica" and "Light Oblique" gives
            // "Helvetica-LightOblique".
            if (eq >= 0) {
                member.faceName = entry.left(eq);
                member.postScriptName = entry.mid(eq + 1);
            } else if (entry.endsWith(QLatin1Char('*'))) {
                member.faceName = entry.chopped(1);
                member.postScriptName = base;
            } else {
                member.faceName = entry;
                member.postScriptName = base + QLatin1Char('-') + QString(entry).remove(QLatin1Char(' '));
            }
            traitsFromFaceName(member.faceName, &member.weight, &member.italic, &member.condensed);
            member.fixedPitch = s.kind == Kind::Mono || s.kind == Kind::MonoSans;
            // An installed font may already hold this name under another family. That face is then
            // left out here, so a substitute family can have fewer faces than its row, or even
            // none.
            if (!seenPostScriptNames.insert(member.postScriptName).second)
                continue;
            family.members.push_back(member);
        }
        byName[name] = family;
    }

    // Moving the family out leaves an empty shell in the map, which is not read again. The map is
    // ordered by case-sensitive name, so the final sort is still needed.
    for (auto &[name, family] : byName) {
        std::stable_sort(family.members.begin(), family.members.end(), memberBefore);
        m_families.push_back(std::move(family));
    }
    std::stable_sort(m_families.begin(), m_families.end(), familyBefore);
}

// Built on the first call, with initialization that is safe across threads. The list is const from
// then on, so pointers obtained from it stay valid.
const FontList &FontList::shared()
{
    static const FontList list;
    return list;
}

// Exact match, including case and spaces; familyLoosely is the tolerant variant.
const FontFamily *FontList::family(const QString &name) const
{
    for (const FontFamily &f : m_families)
        if (f.name == name)
            return &f;
    return nullptr;
}

// For weights from 1 to 1000 the difference stays below 1000, so slant outranks width and width
// outranks weight. Asking for 700 italic where there are an upright 700 (score 10000) and an
// italic 400 (score 300) gives the italic. On a tie the earlier member stays, so 500 between 400
// and 600 gives 400. Null only for a family without members.
const FontMember *FontList::closestMember(const FontFamily &family, int weight, bool italic, bool condensed)
{
    const FontMember *best = nullptr;
    int bestScore = 0;
    for (const FontMember &m : family.members) {
        const int score = std::abs(m.weight - weight) + (m.italic != italic ? 10000 : 0)
                          + (m.condensed != condensed ? 5000 : 0);
        if (!best || score < bestScore) {
            best = &m;
            bestScore = score;
        }
    }
    return best;
}

const FontMember *FontList::matchedMember(const FontFamily &family, int weight, bool italic, bool condensed)
{
    if (family.members.empty())
        return nullptr;
    // Only installed families are put to fontconfig. It does not have a substitute family under
    // that name, so those go straight to closestMember.
    if (!family.substitute) {
        // fontconfig's answers do not change while the process runs; families and traits
        // asked for are few.
        static std::mutex mutex;
        static std::map<std::tuple<QString, int, bool, bool>, QString> answers;
        const auto key = std::make_tuple(family.name, weight, italic, condensed);
        // Stays empty when fontconfig answers with another family. The empty answer is cached as
        // well, so the question is not repeated.
        QString postScriptName;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto known = answers.find(key);
            if (known != answers.end()) {
                postScriptName = known->second;
            } else {
                FcPattern *pattern = FcPatternCreate();
                FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.name.toUtf8().constData()));
                FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(std::clamp(weight, 1, 1000)));
                FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
                FcPatternAddInteger(pattern, FC_WIDTH, condensed ? FC_WIDTH_CONDENSED : FC_WIDTH_NORMAL);
                // The configured rules can bring in other families, which is why the match is
                // accepted only if its family name is the one asked for.
                FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
                FcDefaultSubstitute(pattern);
                FcResult result = FcResultNoMatch;
                if (FcPattern *match = FcFontMatch(nullptr, pattern, &result)) {
                    if (fcString(match, FC_FAMILY) == family.name)
                        postScriptName = fcString(match, FC_POSTSCRIPT_NAME);
                    FcPatternDestroy(match);
                }
                FcPatternDestroy(pattern);
                if (answers.size() >= 4096)
                    answers.clear();
                answers.emplace(key, postScriptName);
            }
        }
        // The match may be a font that the constructor left out, for example because of its
        // format. No member is found then, and the closest one by traits is used instead.
        for (const FontMember &m : family.members)
            if (!postScriptName.isEmpty() && m.postScriptName == postScriptName)
                return &m;
    }
    return closestMember(family, weight, italic, condensed);
}

// The exact name is tried first, so families that differ only in case or spaces can still be told
// apart. Otherwise "LiberationSans" finds "Liberation Sans", which is what names taken from
// PostScript names need.
const FontFamily *FontList::familyLoosely(const QString &name) const
{
    if (const FontFamily *exact = family(name))
        return exact;
    const QString key = squeezed(name);
    for (const FontFamily &f : m_families)
        if (squeezed(f.name) == key)
            return &f;
    return nullptr;
}

// Installed families are searched before substitutes. familyOut is written only on a hit, so
// callers must not read it after a null result unless they set it beforehand.
const FontMember *FontList::member(const QString &postScriptName, const FontFamily **familyOut) const
{
    for (bool substitutes : {false, true})
        for (const FontFamily &f : m_families) {
            if (f.substitute != substitutes)
                continue;
            for (const FontMember &m : f.members)
                if (m.postScriptName == postScriptName) {
                    if (familyOut)
                        *familyOut = &f;
                    return &m;
                }
        }
    return nullptr;
}

} // namespace qm
