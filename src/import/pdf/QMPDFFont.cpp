#include "import/pdf/QMPDFFont.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFDescribe.h"
#include "import/pdf/QMPDFPage.h"
#include "import/pdf/QMPDFParser.h"
#include "import/pdf/QMPDFStream.h"
#include "import/pdf/QMPDFTextBuilder.h"
#include "import/pdf/QMPDFTextState.h"
#include "platform/FontList.h"

namespace {

// Embedded font programs are rarely past a few hundred kilobytes.
constexpr qint64 kMaxFontProgramBytes = qint64(16) << 20;

// A missing key and a value of another type both give an empty string, so callers compare the
// result without checking the type first.
QString pdfFontName(const QMPDFObject &object)
{
    return object.isString() ? object.toString() : QString();
}

// Content without a page has nowhere to report to, so the limitation is then passed over silently.
void reportTextEncodings(const QMPDFContent &content)
{
    if (content.page())
        content.page()->reportLimitedSupport(QStringLiteral("Text Encodings"));
}

// The family standing in for a font known only by its traits.
QString familyForTraits(uint32_t symbolic)
{
    // Fixed pitch is tested before the class: a monospaced sans serif becomes Courier, not
    // Helvetica.
    if (symbolic & QMPDFFont::kMonospaceTrait)
        return QStringLiteral("Courier");
    // The class is a number in the top four bits, not a set of flags. Scripts (10) and sans serif
    // (8) share a bit, so the masked value must be compared whole; a plain bit test would take a
    // script for a sans serif.
    if ((symbolic & QMPDFFont::kClassMask) == QMPDFFont::kScriptsClass)
        return QStringLiteral("Zapf Chancery");
    if ((symbolic & QMPDFFont::kClassMask) == QMPDFFont::kSansSerifClass)
        return QStringLiteral("Helvetica");
    return QStringLiteral("Times");
}

// The OpenType weight (100 … 900) of a weight of −1 … 1.
int openTypeWeight(double weight)
{
    // The two halves have different slopes so that 0 is regular: −1 gives 100, 0 gives 400, 0.6
    // gives 700 and 1 gives 900. This undoes weightForFontWeight.
    return int(std::lround(weight < 0 ? 400 + 300 * weight : 400 + 500 * weight));
}

bool wantsItalic(const QMPDFFont::Traits &traits)
{
    // Slant is the italic angle over 30, so an angle of more than 3 degrees counts as italic even
    // when the italic flag is not set.
    return (traits.symbolic & QMPDFFont::kItalicTrait) || traits.slant > 0.1;
}

// fontconfig always answers a best match, so the traits asked for are checked on the answer.
bool fontHasTraits(const qm::Font &font, const QMPDFFont::Traits &traits)
{
    // Italic must agree both ways, so an italic answer to an upright request is refused too. Fixed
    // pitch and condensed are checked only when they were asked for.
    if (wantsItalic(traits) != font.isItalic())
        return false;
    if ((traits.symbolic & QMPDFFont::kMonospaceTrait) && !font.isFixedPitch())
        return false;
    if ((traits.symbolic & QMPDFFont::kCondensedTrait) && !font.isCondensed())
        return false;
    // Bold also has to agree both ways, with the line at 600: a FontWeight of 600 needs a bold
    // face, while 500 needs one that is not bold.
    return (openTypeWeight(traits.weight) >= 600) == font.isBold();
}

// Hands the embedded font program, as FreeType reads it, to use; nothing when it cannot be read.
void withFontProgram(QMPDFStream &program, const std::function<void(FT_Face)> &use)
{
    // The limit is set before the stream is first asked for its data.
    program.setDataLimit(kMaxFontProgramBytes);
    if (!program.hasData())
        return;
    // FreeType reads from this buffer without copying it, so the array must stay alive until the
    // face is done.
    const QByteArray data = program.data();
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte *>(data.constData()), FT_Long(data.size()), 0,
                           &face) == 0) {
        // The face is valid only during this call. The callback has to copy whatever it wants to
        // keep, as the ones here do by making QStrings.
        use(face);
        FT_Done_Face(face);
    }
    // Released after the face that belongs to it, and also when no face could be opened.
    FT_Done_FreeType(library);
}

// The family the embedded font program names itself, and whether it says it is bold; an
// empty name without a program FreeType reads.
std::pair<QString, bool> embeddedFamily(const QMPDFObject &descriptor)
{
    for (const char *key : {"FontFile", "FontFile2", "FontFile3"}) {
        // The first key that holds a stream decides. If FreeType cannot read that program, the
        // later keys are not tried and the name stays empty.
        std::shared_ptr<QMPDFStream> program = descriptor.value(QString::fromLatin1(key)).toStream();
        if (!program)
            continue;
        std::pair<QString, bool> family;
        withFontProgram(*program, [&family](FT_Face face) {
            // FreeType leaves the family name null when the program has none; the bold flag is
            // then dropped along with it.
            if (face->family_name)
                family = {QString::fromUtf8(face->family_name), (face->style_flags & FT_STYLE_FLAG_BOLD) != 0};
        });
        return family;
    }
    return {};
}

// The free PostScript fonts under their first names (NimbusSanL-Bold): fontconfig knows those
// families by their long names only ("Nimbus Sans L"), and draws them with today's faces.
struct LegacyFamily {
    // Compared with the whole part before the hyphen, not as a leading substring.
    const char *prefix;
    const char *family;
};
constexpr LegacyFamily kLegacyFamilies[] = {
    {"NimbusSanL", "Nimbus Sans L"},       {"NimbusRomNo9L", "Nimbus Roman No9 L"},
    {"NimbusMonL", "Nimbus Mono L"},       {"URWGothicL", "URW Gothic L"},
    {"URWBookmanL", "URW Bookman L"},      {"CenturySchL", "Century Schoolbook L"},
    {"URWPalladioL", "URW Palladio L"},    {"URWChanceryL", "URW Chancery L"},
    {"StandardSymL", "Standard Symbols L"},
};

// An installed face for such a name, its weight and slant read from the style after the hyphen
// (Regu, Medi, Bold, ReguItal, BoldCond, …).
std::optional<qm::Font> standInForLegacyName(const QString &postScriptName)
{
    // Without a hyphen the index is −1, for which left() returns the whole name; the style is then
    // empty and gives a regular upright face.
    const qsizetype hyphen = postScriptName.indexOf(QLatin1Char('-'));
    const QString prefix = postScriptName.left(hyphen), style = hyphen < 0 ? QString() : postScriptName.mid(hyphen + 1);
    for (const LegacyFamily &legacy : kLegacyFamilies) {
        if (prefix != QLatin1String(legacy.prefix))
            continue;
        const QString standIn = qm::FontList::standInFamily(QString::fromLatin1(legacy.family));
        if (standIn.isEmpty())
            return std::nullopt;
        // Style words run together, so each is searched for anywhere in the style: ReguItal gives
        // weight 400 and italic, BoldCond gives 700 and condensed. Medi and Demi count as heavy
        // and also ask for 700.
        const bool heavy = style.contains(QLatin1String("Bold")) || style.contains(QLatin1String("Medi"))
                           || style.contains(QLatin1String("Demi"));
        const bool italic = style.contains(QLatin1String("Ital")) || style.contains(QLatin1String("Obli"));
        return qm::Font::withFamily(standIn, heavy ? 700 : 400, italic, 1, style.contains(QLatin1String("Cond")));
    }
    return std::nullopt;
}

} // namespace

QMPDFObject QMPDFFont::fontDictionaryForName(const QMPDFContent &content, const QString &name)
{
    return content.resource(QStringLiteral("Font"), name);
}

qm::Font QMPDFFont::defaultFont()
{
    // Looked up on the first call and kept for the life of the program. If there is no system
    // font, a default-constructed font at size 1 takes its place.
    static const qm::Font font = qm::Font::systemFont(QStringLiteral("systemFont")).value_or(qm::Font()).withSize(1);
    return font;
}

QString QMPDFFont::fontNameByRemovingSubsetTag(const QString &name)
{
    // Eight characters are six letters, the plus sign and at least one letter of the real name. A
    // bare "ABCDEF+" is therefore returned unchanged and never becomes an empty name.
    if (name.size() < 8 || name[6] != QLatin1Char('+'))
        return name;
    for (int i = 0; i < 6; ++i) {
        if (name[i] < QLatin1Char('A') || name[i] > QLatin1Char('Z'))
            return name;
    }
    return name.mid(7);
}

qm::Font QMPDFFont::fontFromFontDictionary(const QMPDFContent &content, const QMPDFObject &dictionary)
{
    // Composite fonts nest through their descendants; a hostile file may nest them in a cycle.
    const QMPDFObject *current = &dictionary;
    // Four levels are looked at: the font itself and up to three descendants.
    for (int depth = 0; depth < 4; ++depth) {
        const QMPDFObject &type = current->value(QStringLiteral("Type"));
        if (!current->isDictionary() || pdfFontName(type) != QLatin1String("Font")) {
            QMPDFLogImportError(QStringLiteral("Invalid Font dictionary with type %1")
                                    .arg(QMPDFDescribeQuoted(pdfFontName(type))));
            return defaultFont();
        }
        const QString name = fontNameByRemovingSubsetTag(pdfFontName(current->value(QStringLiteral("BaseFont"))));
        // An installed font with the exact name wins at once, without comparing its traits with
        // the descriptor.
        if (!name.isEmpty()) {
            if (std::optional<qm::Font> font = qm::Font::withName(name, 1))
                return *font;
        }
        // A composite font whose own name is not installed is judged by its first descendant: the
        // loop starts over with that dictionary's name and descriptor. The steps below are thus
        // reached only by a font without descendants.
        const QMPDFObject &descendants = current->value(QStringLiteral("DescendantFonts"));
        if (descendants.isArray() && descendants.count() > 0) {
            current = &descendants.at(0);
            continue;
        }
        const QMPDFObject &descriptor = current->value(QStringLiteral("FontDescriptor"));
        if (std::optional<qm::Font> font = fontDescriptorFromDictionary(descriptor))
            return *font;
        if (std::optional<qm::Font> font = standInFontForDescriptor(descriptor))
            return *font;
        if (std::optional<qm::Font> font = standInForLegacyName(name))
            return *font;
        // A font without a name (Type 3) is reported under the page's placeholder.
        if (content.page())
            content.page()->reportMissingFont(name.isEmpty() ? QString() : name);
        return defaultFont();
    }
    // Reached only when the fourth level still names a descendant. The default font is returned
    // here without a missing font report.
    return defaultFont();
}

double QMPDFFont::weightForFontWeight(double w)
{
    // Maps 100 … 900 to −1 … 1 with 400 at 0: 300 gives about −0.33 and 700 gives 0.6. Values
    // outside that range go straight to the clamp, so 0, which stands for a missing FontWeight,
    // stays regular and 950 becomes 1. NaN gives 0.
    double weight = w;
    if (w >= 100 && w < 400)
        weight = (w - 100) / 300 - 1;
    else if (w > 400 && w <= 900)
        weight = (w - 400) / 500;
    else if (w == 400)
        weight = 0;
    return std::isfinite(weight) ? std::clamp(weight, -1.0, 1.0) : 0;
}

uint32_t QMPDFFont::symbolicTraitsForFontStretch(const QString &name)
{
    // Only these exact spellings count; a missing, normal or unknown stretch gives no trait.
    static const QStringList condensed{QStringLiteral("UltraCondensed"), QStringLiteral("ExtraCondensed"),
                                       QStringLiteral("Condensed"), QStringLiteral("SemiCondensed")};
    static const QStringList expanded{QStringLiteral("UltraExpanded"), QStringLiteral("ExtraExpanded"),
                                      QStringLiteral("Expanded"), QStringLiteral("SemiExpanded")};
    if (condensed.contains(name))
        return kCondensedTrait;
    if (expanded.contains(name))
        return kExpandedTrait;
    return 0;
}

uint32_t QMPDFFont::symbolicTraitsForFlags(uint32_t flags)
{
    uint32_t traits = 0;
    if (flags & 1)
        traits |= kMonospaceTrait;
    if (flags & 64)
        traits |= kItalicTrait;
    // Only one class may be set, since combining two would form a different class number; script
    // wins over serif. With neither flag the font counts as sans serif, so flags 32 lead to
    // Helvetica, whereas 34 sets no class and leads to Times.
    if (flags & 8)
        traits |= kScriptsClass;
    else if (!(flags & 2))
        traits |= kSansSerifClass;
    return traits;
}

QMPDFFont::Traits QMPDFFont::traitsFromDescriptor(const QMPDFObject &descriptor)
{
    Traits traits;
    traits.weight = weightForFontWeight(descriptor.value(QStringLiteral("FontWeight")).toDouble(0));
    double angle = descriptor.value(QStringLiteral("ItalicAngle")).toDouble(0);
    // PDF angles are negative for a lean to the right, so the sign is turned: −12 gives a slant of
    // 0.4. Angles steeper than 30 degrees are held at the limit.
    traits.slant = std::isfinite(angle) ? std::clamp(-angle, -30.0, 30.0) / 30 : 0;
    // Stretch, style and class occupy different bits, so the two results can be joined without
    // disturbing each other.
    traits.symbolic = symbolicTraitsForFontStretch(pdfFontName(descriptor.value(QStringLiteral("FontStretch"))))
                      | symbolicTraitsForFlags(uint32_t(descriptor.value(QStringLiteral("Flags")).toInteger(0)));
    return traits;
}

std::optional<qm::Font> QMPDFFont::fontDescriptorFromDictionary(const QMPDFObject &descriptor)
{
    if (!descriptor.isDictionary())
        return std::nullopt;
    const QMPDFObject &fontName = descriptor.value(QStringLiteral("FontName"));
    // No name differs from an empty one here: only a missing name lets fontDescriptorForName
    // choose a family by traits.
    std::optional<QString> name;
    if (fontName.isString())
        name = fontNameByRemovingSubsetTag(fontName.toString());
    const Traits traits = traitsFromDescriptor(descriptor);
    // A face that fits both name and traits is preferred, then the name alone is enough. Without a
    // FontName the second attempt has nothing to search by and gives none.
    if (std::optional<qm::Font> font = fontDescriptorForName(name, traits))
        return font;
    return fontDescriptorForName(name, std::nullopt);
}

std::optional<qm::Font> QMPDFFont::standInFontForDescriptor(const QMPDFObject &descriptor)
{
    if (!descriptor.isDictionary())
        return std::nullopt;
    const Traits traits = traitsFromDescriptor(descriptor);
    // This opens the embedded program with FreeType on each call, which makes it far costlier than
    // the lookups by name.
    const auto [programFamily, programBold] = embeddedFamily(descriptor);
    // FontFamily is a byte string.
    const QMPDFObject &named = descriptor.value(QStringLiteral("FontFamily"));
    const QString namedFamily = named.isData()     ? QMPDFParser::textFromString(named.toData())
                                : named.isString() ? named.toString()
                                                   : QString();
    // The family the descriptor states is tried before the one the program names itself.
    for (const QString &family : {namedFamily, programFamily}) {
        const QString standIn = qm::FontList::standInFamily(family);
        if (standIn.isEmpty())
            continue;
        // A bold program raises the weight to at least 700, which matters when the descriptor has
        // no FontWeight and would give 400. A heavier declared weight, such as 900, is kept.
        const int weight = programBold ? std::max(700, openTypeWeight(traits.weight)) : openTypeWeight(traits.weight);
        if (std::optional<qm::Font> font = qm::Font::withFamily(standIn, weight, wantsItalic(traits), 1,
                                                                traits.symbolic & kCondensedTrait))
            return font;
    }
    return std::nullopt;
}

std::optional<qm::Font> QMPDFFont::fontDescriptorForName(const std::optional<QString> &name,
                                                         const std::optional<Traits> &traits)
{
    std::optional<qm::Font> font;
    // With a name the traits do not guide the search; they only accept or refuse its result below.
    if (name)
        font = qm::Font::withName(*name, 1);
    else if (traits)
        font = qm::Font::withFamily(familyForTraits(traits->symbolic), openTypeWeight(traits->weight),
                                    wantsItalic(*traits), 1, traits->symbolic & kCondensedTrait);
    if (font && traits && !fontHasTraits(*font, *traits))
        return std::nullopt;
    return font;
}

QMPDFTextEncoding QMPDFFont::encodingForName(const QMPDFContent &content, const QString &name)
{
    // An encoding dictionary without a BaseEncoding ends up here. That is ordinary, so nothing is
    // reported.
    if (name.isEmpty())
        return QMPDFTextEncoding::MacRoman;
    if (name == QLatin1String("MacRomanEncoding") || name == QLatin1String("MacExpertEncoding"))
        return QMPDFTextEncoding::MacRoman;
    if (name == QLatin1String("WinAnsiEncoding"))
        return QMPDFTextEncoding::WindowsLatin1;
    if (name == QLatin1String("Identity-H") || name == QLatin1String("Identity-V"))
        return QMPDFTextEncoding::UTF16BigEndian;
    // An unknown name is reported, but the text is still decoded, as Mac Roman.
    reportTextEncodings(content);
    return QMPDFTextEncoding::MacRoman;
}

QMPDFTextEncoding QMPDFFont::encodingFromFontDictionary(const QMPDFContent &content, const QMPDFObject &dictionary)
{
    // Encoding may be a name or a dictionary with a BaseEncoding. Anything else, including no
    // entry, gives Mac Roman without a report.
    const QMPDFObject &encoding = dictionary.value(QStringLiteral("Encoding"));
    if (encoding.isString())
        return encodingForName(content, encoding.toString());
    if (encoding.isDictionary())
        return encodingForName(content, pdfFontName(encoding.value(QStringLiteral("BaseEncoding"))));
    return QMPDFTextEncoding::MacRoman;
}

std::shared_ptr<QMPDFUnicodeMap> QMPDFFont::unicodeMapFromFontDictionary(const QMPDFContent &content,
                                                                        const QMPDFObject &dictionary)
{
    std::shared_ptr<QMPDFStream> cmap = dictionary.value(QStringLiteral("ToUnicode")).toStream();
    auto map = QMPDFUnicodeMap::unicodeMapWithEncoding(encodingFromFontDictionary(content, dictionary), cmap);
    // A ToUnicode stream was there but yielded no map, so only the encoding is left to decode
    // with.
    if (cmap && !map->map())
        reportTextEncodings(content);
    // Differences: [code /name /name … code /name …], each name at the next code, over the
    // embedded program's own encoding when no base encoding is named and nothing maps to Unicode.
    const QMPDFObject &encoding = dictionary.value(QStringLiteral("Encoding"));
    const QMPDFObject &differences = encoding.value(QStringLiteral("Differences"));
    std::map<quint8, QString> names;
    // The program's own glyph names serve as the base only when nothing else provides one: no
    // ToUnicode stream, no named encoding and no BaseEncoding.
    if (!cmap && !encoding.isString() && encoding.value(QStringLiteral("BaseEncoding")).isNone())
        names = builtinGlyphNamesFromFontDictionary(dictionary);
    if (differences.isArray() || !names.empty()) {
        // Starts at −1 so that names before the first number are ignored. [65 /A /B 97 /a] sets 65
        // to A, 66 to B and 97 to a, replacing any built-in names at those codes. Past 255 names
        // are skipped, because the cast to quint8 would wrap them round to code 0.
        qint64 code = -1;
        for (const QMPDFObject &entry : differences.toArray()) {
            if (entry.isNumber())
                code = entry.toInteger(-1);
            else if (entry.isString() && code >= 0 && code <= 255)
                names[quint8(code++)] = entry.toString();
        }
        map->setDifferences(names);
    }
    return map;
}

void QMPDFFont::useFontDictionary(QMPDFContent &content, const QMPDFObject &dictionary, double size)
{
    // Font and map are made together from the same dictionary, so the face and the decoding of its
    // strings belong to each other. The callback holds references to this call's arguments.
    QMPDFTextBuilder::FontEntry entry = content.textBuilder().fontEntry(dictionary, [&] {
        return QMPDFTextBuilder::FontEntry{fontFromFontDictionary(content, dictionary),
                                           unicodeMapFromFontDictionary(content, dictionary)};
    });
    QMPDFTextState &text = *content.graphicsState()->text();
    // The size loses its sign here, and one that is not finite becomes 0.
    text.setFont(entry.font, std::isfinite(size) ? std::abs(size) : 0);
    text.setUnicodeMap(entry.map);
}

std::map<quint8, QString> QMPDFFont::builtinGlyphNamesFromFontDictionary(const QMPDFObject &dictionary)
{
    const QString subtype = pdfFontName(dictionary.value(QStringLiteral("Subtype")));
    // Other subtypes give no names, even when they embed a program.
    if (subtype != QLatin1String("Type1") && subtype != QLatin1String("MMType1"))
        return {};
    const QMPDFObject &descriptor = dictionary.value(QStringLiteral("FontDescriptor"));
    std::shared_ptr<QMPDFStream> program = descriptor.value(QStringLiteral("FontFile")).toStream();
    if (!program) {
        program = descriptor.value(QStringLiteral("FontFile3")).toStream();
        // Without a program the iterator is only a placeholder; the check of program below keeps
        // it from being compared or read.
        auto kind = program ? program->dictionary().find(QStringLiteral("Subtype")) : QMPDFDictionary::const_iterator();
        // FontFile3 can hold several formats, and only one marked Type1C is accepted; a missing
        // Subtype rules it out as well.
        if (program && (kind == program->dictionary().end() || pdfFontName(kind->second) != QLatin1String("Type1C")))
            program.reset();
    }
    if (!program)
        return {};
    std::map<quint8, QString> names;
    withFontProgram(*program, [&names](FT_Face face) {
        // The program's own encoding is its Adobe charmap (standard, expert or custom).
        for (FT_Int i = 0; i < face->num_charmaps; ++i) {
            // FreeType selects a Unicode charmap by default when it has one, so the program's own
            // charmap must be selected explicitly. The first Adobe charmap found is taken.
            FT_CharMap charmap = face->charmaps[i];
            if (charmap->encoding == FT_ENCODING_ADOBE_CUSTOM || charmap->encoding == FT_ENCODING_ADOBE_STANDARD ||
                charmap->encoding == FT_ENCODING_ADOBE_EXPERT) {
                FT_Set_Charmap(face, charmap);
                break;
            }
        }
        // If no Adobe charmap was found, the Unicode one may still be selected. Its codes are
        // characters rather than the font's string codes, so no names are taken from it.
        if (face->charmap && face->charmap->encoding != FT_ENCODING_UNICODE && FT_HAS_GLYPH_NAMES(face)) {
            for (FT_ULong code = 0; code < 256; ++code) {
                FT_UInt glyph = FT_Get_Char_Index(face, code);
                char name[64] = {};
                // Glyph 0 means the code has no glyph. Codes without a usable name are left out of
                // the map instead of getting an empty entry.
                if (glyph != 0 && FT_Get_Glyph_Name(face, glyph, name, sizeof name) == 0 && name[0] &&
                    qstrcmp(name, ".notdef") != 0)
                    names[quint8(code)] = QString::fromLatin1(name);
            }
        }
    });
    return names;
}
