/*
 * Describes the OS X and iOS fonts a document can name and finds them by name, family, weight and
 * style. A font is either named (family, face, font name) or a system font known by its system
 * name; m_nsFont is the platform font it is drawn with. The tables are built on first use and
 * share their instances, among them the default font, which starts out without names and is filled
 * in by osxFonts(). A font read from an archive first gets its names, then is exchanged for an
 * equal known font or kept with a substitute.
 */
#include "library/QMFont.h"

#include <algorithm>
#include <functional>

#include "foundation/Precondition.h"
#include "library/ArchivedFont.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/BezierPathText.h"
#include "platform/FontList.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"

namespace {

// The iOS fonts, family by family in table order. A face is written "Face" (PostScript
// name: the family without spaces, "-", the face without spaces), "Face*" (the family
// without spaces alone) or "Face=PostScriptName".
const std::pair<const char *, const char *> kIOSFamilies[] = {
    {"Symbol", "Regular*"},
    {"Avenir", "Black|Black Oblique|Book|Book Oblique|Heavy|Heavy Oblique|Light|Light Oblique|Medium|"
               "Medium Oblique|Oblique|Roman"},
    {"AvenirNext", "Bold|Bold Italic|DemiBold|DemiBold Italic|Heavy|Heavy Italic|Italic|Medium|Medium Italic|"
                   "Regular|UltraLight|UltraLight Italic"},
    {"AvenirNextCondensed", "Bold|Bold Italic|DemiBold|DemiBold Italic|Heavy|Heavy Italic|Italic|Medium|"
                            "Medium Italic|Regular|UltraLight|UltraLight Italic"},
    {"Thonburi", "Bold|Regular*"},
    {"Snell Roundhand", "Bold|Black|Regular*"},
    {"Academy Engraved LET", "Plain=AcademyEngravedLetPlain"},
    {"Marker Felt", "Wide|Thin"},
    {"Geeza Pro", "Bold|Regular*"},
    {"Arial Rounded MT Bold", "Regular*"},
    {"Trebuchet MS", "Regular*|Bold|Italic|Bold Italic=Trebuchet-BoldItalic"},
    {"Arial", "Bold=Arial-BoldMT|Regular=ArialMT|Italic=Arial-ItalicMT|Bold Italic=Arial-BoldItalicMT"},
    {"Marion", "Regular|Bold|Italic"},
    {"Gurmukhi MN", "Regular*|Bold"},
    {"Malayalam Sangam MN", "Bold|Regular*"},
    {"Bradley Hand", "Bold=BradleyHandITCTT-Bold"},
    {"Kannada Sangam MN", "Regular*|Bold"},
    {"Bodoni 72 Oldstyle", "Book=BodoniSvtyTwoOSITCTT-Book|Bold=BodoniSvtyTwoOSITCTT-Bold|"
                           "Book Italic=BodoniSvtyTwoOSITCTT-BookIt"},
    {"Cochin", "Regular*|Bold Italic|Italic|Bold"},
    {"Sinhala Sangam MN", "Regular*|Bold"},
    {"Hiragino Kaku Gothic ProN", "Regular=HiraKakuProN-W6|Regular=HiraKakuProN-W3"},
    {"Papyrus", "Condensed|Regular*"},
    {"Verdana", "Regular*|Bold|Bold Italic|Italic"},
    {"Zapf Dingbats", "Regular=ZapfDingbatsITC"},
    {"Courier", "Bold|Regular*|Bold Oblique|Oblique"},
    {"Hoefler Text", "Black|Italic|Regular|Black Italic"},
    {"Euphemia UCAS", "Bold|Regular*|Italic"},
    {"Helvetica", "Light Oblique|Regular*|Oblique|Bold Oblique|Bold|Light"},
    {"Hiragino Mincho ProN", "Regular=HiraMinProN-W3|Regular=HiraMinProN-W6"},
    {"Bodoni Ornaments", "Regular=BodoniOrnamentsITCTT"},
    {"Apple Color Emoji", "Regular*"},
    {"Optima", "ExtraBlack|Italic|Regular|Bold Italic|Bold"},
    {"Gujarati Sangam MN", "Regular*|Bold"},
    {"Devanagari Sangam MN", "Regular*|Bold"},
    {"Times New Roman", "Italic=TimesNewRomanPS-ItalicMT|Bold=TimesNewRomanPS-BoldMT|Regular=TimesNewRomanPSMT|"
                        "Bold Italic=TimesNewRomanPS-BoldItalicMT"},
    {"Kailasa", "Regular*|Bold"},
    {"Telugu Sangam MN", "Bold|Regular*"},
    {"Heiti SC", "Medium=STHeitiSC-Medium|Light=STHeitiSC-Light"},
    {"Futura", "Medium|Condensed ExtraBold|Condensed Medium|Medium Italic"},
    {"Bodoni 72", "Book Italic=BodoniSvtyTwoITCTT-BookIta|Book=BodoniSvtyTwoITCTT-Book|Bold=BodoniSvtyTwoITCTT-Bold"},
    {"Baskerville", "SemiBold Italic|Bold|Italic|Bold Italic|SemiBold|Regular*"},
    {"Chalkboard SE", "Regular|Bold|Light"},
    {"Heiti TC", "Medium=STHeitiTC-Medium|Light=STHeitiTC-Light"},
    {"Copperplate", "Regular*|Light|Bold"},
    {"Party LET", "Plain=PartyLetPlain"},
    {"American Typewriter", "Condensed Light|Light|Bold|Regular*|Condensed Bold|Condensed"},
    {"AppleGothic", "Regular*"},
    {"Bangla Sangam MN", "Bold|Regular*"},
    {"Noteworthy", "Light|Bold"},
    {"Zapfino", "Regular*"},
    {"Tamil Sangam MN", "Regular*|Bold"},
    {"DB LCD Temp", "Black=DBLCDTempBlack"},
    {"Arial Hebrew", "Regular*|Bold"},
    {"Chalkduster", "Regular*"},
    {"Georgia", "Italic|Bold Italic|Bold|Regular*"},
    {"Helvetica Neue", "Bold|Condensed Black|Medium|Regular*|Light|Condensed Bold|Light Italic|UltraLight Italic|"
                       "UltraLight|Bold Italic|Italic"},
    {"Gill Sans", "Light Italic|Bold Italic|Italic|Regular*|Bold|Light"},
    {"Palatino", "Regular=Palatino-Roman|Bold|Bold Italic|Italic"},
    {"Courier New", "Regular=CourierNewPSMT|Bold=CourierNewPS-BoldMT|Bold Italic=CourierNewPS-BoldItalicMT|"
                    "Italic=CourierNewPS-ItalicMT"},
    {"Oriya Sangam MN", "Bold|Regular*"},
    {"Didot", "Italic|Regular*|Bold"},
    {"Bodoni 72 Smallcaps", "Book=BodoniSvtyTwoSCITCTT-Book"},
};

QString withoutSpaces(const QString &s)
{
    // remove() changes the string it is called on, so it works on a copy.
    return QString(s).remove(QLatin1Char(' '));
}

bool sameOptionalString(const QString &a, const QString &b)
{
    // Qt's == treats a null string and an empty one as equal. Here an absent name must differ from
    // an empty one, hence the separate null test.
    return a.isNull() == b.isNull() && a == b;
}

// An absent or empty word is contained in every face.
bool containsWord(const QString &face, const QString &word)
{
    return word.isEmpty() || face.contains(word);
}

// Fonts read from documents that no table knows; shared like the table fonts.
QMFont::FontList &unknownFonts()
{
    // Filled by awakeAfterUsingCoder() and searched by fontEquivalentWithFont() and allFonts(), so
    // a second document naming the same font gets the same object.
    static QMFont::FontList fonts;
    return fonts;
}

} // namespace

QMFont::QMFont() = default;

// enable_shared_from_this starts afresh: the copy belongs to its own shared pointer, not to the
// one that owns the source.
QMFont::QMFont(const QMFont &other)
    : qm::Archivable(other), std::enable_shared_from_this<QMFont>()
{
    // The source may still be deferred and without names, so it is resolved before its fields are
    // read. m_deferred itself is not copied.
    other.resolve();
    m_isSystemFont = other.m_isSystemFont;
    m_operatingSystem = other.m_operatingSystem;
    m_familyName = other.m_familyName;
    m_faceName = other.m_faceName;
    m_fontName = other.m_fontName;
    m_systemName = other.m_systemName;
    m_nsFont = other.m_nsFont;
}

QMFont::FontPtr QMFont::fontWithFamily(const QString &family, const QString &face, const QString &name,
                                       int operatingSystem)
{
    // A font belongs to exactly one system. Unlike a colour's system bits, the two values may not
    // be combined.
    QM_ASSERT_MESSAGE(operatingSystem == OSX || operatingSystem == IOS,
                      "Font must have either Mac OS X or iOS operating system specified");
    auto font = std::make_shared<QMFont>();
    font->makeNamed(family, face, name, operatingSystem);
    return font;
}

QMFont::FontPtr QMFont::systemFontWithName(const QString &systemName, int operatingSystem)
{
    QM_ASSERT_MESSAGE(operatingSystem == OSX || operatingSystem == IOS,
                      "Font must have either Mac OS X or iOS operating system specified");
    auto font = std::make_shared<QMFont>();
    font->makeSystem(systemName, operatingSystem);
    return font;
}

// Fills an existing object rather than creating one, which lets osxFonts() give the shared default
// font its names while others already hold it.
void QMFont::makeNamed(const QString &family, const QString &face, const QString &name, int operatingSystem)
{
    m_isSystemFont = false;
    m_operatingSystem = operatingSystem;
    m_familyName = family;
    m_faceName = face;
    m_fontName = name;
    // Null rather than empty, because isEqualTo() tells the two apart.
    m_systemName = QString();
    // An OS X font that is not installed ends up without a platform font. The iOS branch always
    // sets one, as nsFontForIOSFontName() falls back to Helvetica and then to the default font.
    if (operatingSystem == OSX)
        m_nsFont = qm::Font::withName(name, qm::Font::kDefaultSize);
    else
        m_nsFont = nsFontForIOSFontName(name);
}

void QMFont::makeSystem(const QString &systemName, int operatingSystem)
{
    m_isSystemFont = true;
    m_operatingSystem = operatingSystem;
    // A system font is known by its system name alone. The null family name also keeps it out of
    // the family dictionaries.
    m_familyName = m_faceName = m_fontName = QString();
    m_systemName = systemName;
    if (operatingSystem == OSX) {
        m_nsFont = qm::Font::systemFont(systemName);
    } else if (systemName == QLatin1String("systemFont")) {
        // The iOS system fonts are drawn with Helvetica faces; getFontFamily() reports the
        // matching family and faces, so the two must be changed together.
        m_nsFont = nsFontForIOSFontName(QStringLiteral("Helvetica"));
    } else if (systemName == QLatin1String("boldSystemFont")) {
        m_nsFont = nsFontForIOSFontName(QStringLiteral("Helvetica-Bold"));
    } else if (systemName == QLatin1String("italicSystemFont")) {
        m_nsFont = nsFontForIOSFontName(QStringLiteral("Helvetica-Oblique"));
    } else {
        // An unknown iOS system name gets no platform font here; for a font read from a document,
        // resolveSubstituteFont() supplies one later.
        m_nsFont.reset();
    }
}

void QMFont::resolveSubstituteFont()
{
    // Goes from the closest substitute to the most general and stops at the first that exists. A
    // font that already has its platform font is left alone.
    if (m_nsFont)
        return;
    if (!m_fontName.isEmpty())
        m_nsFont = qm::Font::withName(m_fontName, qm::Font::kDefaultSize);
    if (!m_nsFont && !m_familyName.isEmpty()) {
        // Regular weight, upright and not condensed are the starting values that
        // traitsFromFaceName() may change from the face name.
        int weight = 400;
        bool italic = false, condensed = false;
        qm::FontList::traitsFromFaceName(m_faceName, &weight, &italic, &condensed);
        m_nsFont = qm::Font::withFamily(m_familyName, weight, italic, qm::Font::kDefaultSize, condensed);
    }
    if (!m_nsFont && m_isSystemFont)
        m_nsFont = qm::Font::systemFont(QStringLiteral("systemFont"));
    // The last resort needs no lookup, so m_nsFont is set whenever this method returns.
    if (!m_nsFont)
        m_nsFont = qm::Font();
}

bool QMFont::isEqualTo(const QMFont &other) const
{
    resolve();
    other.resolve();
    // m_nsFont takes no part in the comparison. That lets a font just read, which has none yet,
    // match the table entry with the same names.
    return m_isSystemFont == other.m_isSystemFont && m_operatingSystem == other.m_operatingSystem
           && sameOptionalString(m_familyName, other.m_familyName)
           && sameOptionalString(m_faceName, other.m_faceName)
           && sameOptionalString(m_fontName, other.m_fontName)
           && sameOptionalString(m_systemName, other.m_systemName);
}

qm::Font QMFont::nsFontForIOSFontName(const QString &name)
{
    if (auto font = qm::Font::withName(name, qm::Font::kDefaultSize))
        return *font;
    if (auto helvetica = qm::Font::withName(QStringLiteral("Helvetica"), qm::Font::kDefaultSize))
        return *helvetica;
    return qm::Font();
}

QString QMFont::iosFontNameForNSFont(const qm::Font &font)
{
    return font.fontName();
}

QString QMFont::postScriptFontNameForFamily(const QString &family, const QString &face)
{
    for (const qm::FontFamily &f : qm::FontList::shared().families()) {
        if (f.name != family)
            continue;
        // Both names must match exactly, including case. If a family lists a face name twice, the
        // first member's PostScript name is the answer for both.
        for (const qm::FontMember &m : f.members)
            if (m.faceName == face)
                return m.postScriptName;
    }
    // Empty, not null, so a font made with this result counts as having a name that is empty.
    return QStringLiteral("");
}

const QMFont::FontList &QMFont::osxFonts()
{
    // Nothing in this closure may call osxFonts(), directly or through another method: entering
    // the initialisation of a static local again is undefined behaviour.
    static const FontList fonts = [] {
        FontList out;
        // The default font is Helvetica of this list; it may have been handed out already,
        // so its instance takes that place.
        const FontPtr &helvetica = defaultFont();
        bool placed = false;
        for (const qm::FontFamily &family : qm::FontList::shared().families())
            for (const qm::FontMember &member : family.members) {
                const QString name = postScriptFontNameForFamily(family.name, member.faceName);
                // Just the first face called "Helvetica" takes over the shared default object; a
                // later one of that name would become a font of its own.
                if (!placed && name == QLatin1String("Helvetica")) {
                    // Pointers to the default font handed out earlier refer to this same object,
                    // so they see these names too.
                    helvetica->makeNamed(family.name, member.faceName, name, OSX);
                    out.push_back(helvetica);
                    placed = true;
                } else {
                    out.push_back(fontWithFamily(family.name, member.faceName, name, OSX));
                }
            }
        if (!placed) {
            // The font list always carries Helvetica as a substitute family; should it not,
            // the text layer's own default stands in under the same names.
            const qm::Font fallback;
            helvetica->makeNamed(fallback.familyName(), fallback.faceName(), fallback.fontName(), OSX);
        }
        return out;
    }();
    return fonts;
}

const QStringList &QMFont::osxSystemFontNames()
{
    static const QStringList names{"boldSystemFont", "controlContentFont", "labelFont",   "menuFont",
                                   "menuBarFont",    "messageFont",        "paletteFont", "systemFont",
                                   "titleBarFont",   "toolTipsFont"};
    return names;
}

const QStringList &QMFont::iosSystemFontNames()
{
    // "systemFont" has to stay first, because iosSystemFont() takes the front of the list built
    // from these names.
    static const QStringList names{"systemFont", "boldSystemFont", "italicSystemFont"};
    return names;
}

const QMFont::FontList &QMFont::osxSystemFonts()
{
    static const FontList fonts = [] {
        FontList out;
        for (const QString &name : osxSystemFontNames())
            out.push_back(systemFontWithName(name, OSX));
        return out;
    }();
    return fonts;
}

const QMFont::FontList &QMFont::iosSystemFonts()
{
    static const FontList fonts = [] {
        FontList out;
        for (const QString &name : iosSystemFontNames())
            out.push_back(systemFontWithName(name, IOS));
        return out;
    }();
    return fonts;
}

const QMFont::FontList &QMFont::iosFonts()
{
    static const FontList fonts = [] {
        FontList out;
        for (const auto &[familyText, facesText] : kIOSFamilies) {
            const QString family = QString::fromUtf8(familyText);
            // The face is taken by value because the branches below cut the notation off it.
            for (QString face : QString::fromUtf8(facesText).split(QLatin1Char('|'))) {
                QString name;
                const qsizetype eq = face.indexOf(QLatin1Char('='));
                // "Book=BodoniSvtyTwoITCTT-Book" splits into the face "Book" and the name after
                // the sign. For "Snell Roundhand", "Regular*" gives the face "Regular" with the
                // name "SnellRoundhand", and "Black" gives "SnellRoundhand-Black".
                if (eq >= 0) {
                    // The name is read before the next line shortens the face to the part in front
                    // of the sign.
                    name = face.mid(eq + 1);
                    face = face.left(eq);
                } else if (face.endsWith(QLatin1Char('*'))) {
                    face.chop(1);
                    name = withoutSpaces(family);
                } else {
                    name = withoutSpaces(family) + QLatin1Char('-') + withoutSpaces(face);
                }
                out.push_back(fontWithFamily(family, face, name, IOS));
            }
        }
        return out;
    }();
    return fonts;
}

QMFont::FontDictionary QMFont::fontDictionaryForFonts(const FontList &fonts)
{
    FontDictionary dictionary;
    // Fonts keep their list order within a family, which bestFontInFamily() depends on when
    // several faces fit. Families come into being with their first font, so none is empty. Fonts
    // with a null family name, such as system fonts, are skipped.
    for (const FontPtr &font : fonts)
        if (!font->familyName().isNull())
            dictionary[font->familyName()].push_back(font);
    return dictionary;
}

const QMFont::FontDictionary &QMFont::osxFontsDictionary()
{
    // Holds the same font objects as the list, not copies, so a font found through either compares
    // equal by pointer.
    static const FontDictionary dictionary = fontDictionaryForFonts(osxFonts());
    return dictionary;
}

const QMFont::FontDictionary &QMFont::iosFontsDictionary()
{
    static const FontDictionary dictionary = fontDictionaryForFonts(iosFonts());
    return dictionary;
}

QMFont::FontList QMFont::allFonts()
{
    // The result is a copy, so it does not follow fonts added to the unknown ones later. The order
    // matters to fontByName(), which takes the first match: OS X fonts come before iOS fonts, and
    // fonts known from documents come last.
    FontList all = osxFonts();
    for (const FontList *list : std::initializer_list<const FontList *>{&osxSystemFonts(), &iosFonts(), &iosSystemFonts(), &unknownFonts()})
        all.insert(all.end(), list->begin(), list->end());
    return all;
}

QMFont::FontPtr QMFont::fontEquivalentWithFont(const QMFont &font)
{
    // Searches the shared lists in place, without the copy allFonts() makes. The result is the
    // shared object itself, or null when no list has an equal font.
    for (const FontList *list : std::initializer_list<const FontList *>{&osxFonts(), &osxSystemFonts(), &iosFonts(), &iosSystemFonts(), &unknownFonts()})
        for (const FontPtr &candidate : *list)
            if (candidate->isEqualTo(font))
                return candidate;
    return nullptr;
}

QMFont::FontPtr QMFont::defaultFont()
{
    static const FontPtr font = [] {
        // Only marked as deferred, without names. Building the list here would not work, since
        // osxFonts() calls this method while it builds that list.
        auto deferred = std::make_shared<QMFont>();
        deferred->m_deferred = true;
        return deferred;
    }();
    return font;
}

QMFont::FontPtr QMFont::osxSystemFont()
{
    // Found by name, since "systemFont" is not the first OS X system name. Null would mean that
    // the name is gone from osxSystemFontNames().
    for (const FontPtr &f : osxSystemFonts())
        if (f->systemName() == QLatin1String("systemFont"))
            return f;
    return nullptr;
}

QMFont::FontPtr QMFont::iosSystemFont()
{
    return iosSystemFonts().front();
}

void QMFont::getFontFamily(QString *family, QString *face) const
{
    resolve();
    QString fam, fac;
    if (!m_isSystemFont) {
        fam = m_familyName;
        fac = m_faceName;
    } else if (m_operatingSystem == OSX) {
        // The family of an OS X system font is whatever the platform font reports; without a
        // platform font it stays null. Of the OS X system fonts only "boldSystemFont" is given as
        // bold, and the others count as regular.
        if (m_nsFont)
            fam = m_nsFont->familyName();
        fac = m_systemName == QLatin1String("boldSystemFont") ? QStringLiteral("Bold") : QStringLiteral("Regular");
    } else {
        fam = QStringLiteral("Helvetica");
        if (m_systemName == QLatin1String("boldSystemFont"))
            fac = QStringLiteral("Bold");
        else if (m_systemName == QLatin1String("italicSystemFont"))
            fac = QStringLiteral("Oblique");
        else
            fac = QStringLiteral("Regular");
    }
    // Either pointer may be null when the caller wants just one of the two.
    if (family)
        *family = fam;
    if (face)
        *face = fac;
}

QString QMFont::genericWebFontFamily() const
{
    resolve();
    // Falls back to the default platform font, so the measurement below always has a font to work
    // with.
    const qm::Font font = m_nsFont ? *m_nsFont : qm::Font();
    if (font.isFixedPitch())
        return QStringLiteral("monospace");
    qm::TextAttributes attributes;
    attributes.font = font;
    const auto path = qm::bezierPathWithAttributedString(
        qm::AttributedString(QStringLiteral("T"), attributes), qm::Rect(0, 0, 1e6, 1e6), 1);
    // Tells serifs by the outline of a "T": its start points and straight segments are counted,
    // curves are not. A plain T has eight corners and stays below 12, while serifs add corners
    // that take it to 12 or more. No outline at all counts 0 and gives "sans-serif".
    int count = 0;
    if (path)
        for (const qm::PathElement &element : path->elements())
            if (element.type == qm::PathElementType::MoveTo || element.type == qm::PathElementType::LineTo)
                ++count;
    return count < 12 ? QStringLiteral("sans-serif") : QStringLiteral("serif");
}

const std::vector<std::pair<QString, QStringList>> &QMFont::webFontStacks()
{
    static const std::vector<std::pair<QString, QStringList>> stacks = [] {
        // The right-hand side lists the fallbacks in order of preference and leaves out the family
        // itself, which getWebFontStack() puts in front.
        static const std::pair<const char *, const char *> table[] = {
            {"Arial", "Helvetica Neue|Helvetica|sans-serif"},
            {"Arial Black", "Arial Bold|Gadget|sans-serif"},
            {"Arial Narrow", "Arial|sans-serif"},
            {"Arial Rounded MT Bold", "Helvetica Rounded|Arial|sans-serif"},
            {"Avant Garde", "Avantgarde|Century Gothic|CenturyGothic|AppleGothic|sans-serif"},
            {"Calibri", "Candara|Segoe|Segoe UI|Optima|Arial|sans-serif"},
            {"Candara", "Calibri|Segoe|Segoe UI|Optima|Arial|sans-serif"},
            {"Century Gothic", "CenturyGothic|AppleGothic|sans-serif"},
            {"Franklin Gothic Medium", "Franklin Gothic|ITC Franklin Gothic|Arial|sans-serif"},
            {"Futura", "Trebuchet MS|Arial|sans-serif"},
            {"Geneva", "Tahoma|Verdana|sans-serif"},
            {"Gill Sans", "Gill Sans MT|Calibri|sans-serif"},
            {"Helvetica Neue", "Helvetica|Arial|sans-serif"},
            {"Impact", "Haettenschweiler|Franklin Gothic Bold|Charcoal|Helvetica Inserat|Bitstream Vera Sans Bold|"
                       "Arial Black|sans-serif"},
            {"Lucida Grande", "Lucida Sans Unicode|Lucida Sans|Geneva|Verdana|sans-serif"},
            {"Optima", "Segoe|Segoe UI|Candara|Calibri|Arial|sans-serif"},
            {"Segoe UI", "Frutiger|Frutiger Linotype"},
            {"Tahoma", "Verdana|Segoe|sans-serif"},
            {"Trebuchet MS", "Lucida Grande|Lucida Sans Unicode|Lucida Sans|Tahoma|sans-serif"},
            {"Verdana", "Geneva|sans-serif"},
            {"Baskerville", "Baskerville Old Face|Hoefler Text|Garamond|Times New Roman|serif"},
            {"Big Caslon", "Book Antiqua|Palatino Linotype|Georgia|serif"},
            {"Bodoni MT", "Didot|Didot LT STD|Hoefler Text|Garamond|Times New Roman|serif"},
            {"Book Antiqua", "Palatino|Palatino Linotype|Palatino LT STD|Georgia|serif"},
            {"Calisto MT", "Bookman Old Style|Bookman|Goudy Old Style|Garamond|Hoefler Text|Bitstream Charter|"
                           "Georgia|serif"},
            {"Cambria", "Georgia|serif"},
            {"Didot", "Didot LT STD|Hoefler Text|Garamond|Times New Roman|serif"},
            {"Garamond", "Baskerville|Baskerville Old Face|Hoefler Text|Times New Roman|serif"},
            {"Georgia", "Times|Times New Roman|serif"},
            {"Goudy Old Style", "Garamond|Big Caslon|Times New Roman|serif"},
            {"Hoefler Text", "Baskerville old face|Garamond|Times New Roman|serif"},
            {"Lucida Bright", "Georgia|serif"},
            {"Palatino", "Palatino Linotype|Palatino LT STD|Book Antiqua|Georgia|serif"},
            {"Perpetua", "Baskerville|Big Caslon|Palatino Linotype|Palatino|URW Palladio L|Nimbus Roman No9 L|serif"},
            {"Rockwell", "Courier Bold|Courier|Georgia|Times|Times New Roman|serif"},
            {"Rockwell Extra Bold", "Rockwell Bold|monospace"},
            {"TimesNewRoman", "Times New Roman|Times|Baskerville|Georgia|serif"},
            {"Andale Mono", "AndaleMono|monospace"},
            {"Consolas", "monaco|monospace"},
            {"Courier New", "Courier|Lucida Sans Typewriter|Lucida Typewriter|monospace"},
            {"Lucida Console", "Lucida Sans Typewriter|Monaco|Bitstream Vera Sans Mono|monospace"},
            {"Lucida Sans Typewriter", "Lucida Console|Monaco|Bitstream Vera Sans Mono|monospace"},
            {"Monaco", "Consolas|Lucida Console|monospace"},
        };
        std::vector<std::pair<QString, QStringList>> out;
        for (const auto &[family, fallbacks] : table)
            out.emplace_back(QString::fromUtf8(family), QString::fromUtf8(fallbacks).split(QLatin1Char('|')));
        return out;
    }();
    return stacks;
}

void QMFont::getWebFontStack(QString *stack, QString *style, QString *weight) const
{
    resolve();
    QString family, face;
    getFontFamily(&family, &face);
    QM_ASSERT_MESSAGE(!family.isNull(), "Font Family must not be nil");
    QStringList list{family};
    bool found = false;
    // Families match by their exact name. The generic family is worked out from the outline only
    // when no entry is found, since that means laying out text.
    for (const auto &[key, fallbacks] : webFontStacks())
        if (key == family) {
            list += fallbacks;
            found = true;
            break;
        }
    if (!found)
        list << genericWebFontFamily();
    // Names with a space are put in quotes, as in "Helvetica Neue"; generic words such as serif
    // have none and stay bare, as CSS needs them to be.
    for (QString &entry : list)
        if (entry.contains(QLatin1Char(' ')))
            entry = QLatin1Char('"') + entry + QLatin1Char('"');
    // Lower case lets "DemiBold", "SemiBold" and "ExtraBlack" count as bold as well. A face with
    // none of these words leaves weight and style as null strings.
    const QString lower = face.toLower();
    QString w, s;
    if (lower.contains(QLatin1String("bold")) || lower.contains(QLatin1String("heavy"))
        || lower.contains(QLatin1String("black")))
        w = QStringLiteral("bold");
    if (lower.contains(QLatin1String("oblique")))
        s = QStringLiteral("oblique");
    else if (lower.contains(QLatin1String("italic")))
        s = QStringLiteral("italic");
    // The exact face goes first, unless its name is the same as the family.
    // HelveticaNeue-BoldItalic of Helvetica Neue gives HelveticaNeue-BoldItalic, "Helvetica Neue",
    // Helvetica, Arial, sans-serif, with the weight bold and the style italic.
    if (!m_isSystemFont && !m_fontName.isEmpty() && m_fontName != list.first())
        list.prepend(m_fontName);
    if (stack)
        *stack = list.join(QStringLiteral(", "));
    if (style)
        *style = s;
    if (weight)
        *weight = w;
}

QMFont::FontPtr QMFont::bestFontInFamily(const FontList &family, const QString &weight, const QString &style)
{
    if (family.empty())
        return nullptr;
    // Without weight or style every face passes the first test: take the regular face the
    // text layer matches for the family rather than the first in the table (its lightest).
    if (weight.isEmpty() && style.isEmpty())
        if (const qm::FontFamily *known = qm::FontList::shared().family(family.front()->familyName()))
            if (const qm::FontMember *regular = qm::FontList::matchedMember(*known, 400, false, false))
                for (const FontPtr &font : family)
                    if (font->faceName() == regular->faceName)
                        return font;
    // Ordered from strict to loose, and each test goes through the whole family before the next
    // one starts. Asked for "Bold", the iOS family Futura has no face that starts with it, so the
    // second test picks "Condensed ExtraBold", which contains it.
    const std::function<bool(const QString &)> tests[] = {
        [&](const QString &face) {
            return (weight.isEmpty() || face.startsWith(weight)) && containsWord(face, style);
        },
        [&](const QString &face) { return containsWord(face, weight) && containsWord(face, style); },
        [](const QString &face) { return face == QLatin1String("Regular"); },
        [](const QString &face) { return face == QLatin1String("Book"); },
    };
    for (const auto &test : tests)
        for (const FontPtr &font : family)
            if (test(font->faceName()))
                return font;
    // Nothing fitted, so the first face of the family stands in: Futura asked for "Light" gives
    // "Medium" from the iOS table.
    return family.front();
}

QMFont::FontPtr QMFont::fontByName(const QString &name, const QString &weight, const QString &style)
{
    // A family name settles the search here, with OS X asked before iOS, so a family that both
    // have gives its OS X font.
    for (const FontDictionary *dictionary : {&osxFontsDictionary(), &iosFontsDictionary()}) {
        auto it = dictionary->find(name);
        if (it != dictionary->end() && !it->second.empty())
            return bestFontInFamily(it->second, weight, style);
    }

    // The name may also be a font name, or a family that only a document has mentioned; neither is
    // a key in the dictionaries.
    const FontList all = allFonts();
    FontPtr start;
    for (const FontPtr &font : all)
        if (!font->isSystemFont() && (font->familyName() == name || font->fontName() == name)) {
            start = font;
            break;
        }
    // allFonts() has run by now and built the OS X list with it, so the default font already has
    // the names used below.
    if (!start)
        start = defaultFont();

    QString base = start->fontName();
    QM_ASSERT_MESSAGE(!base.isNull(), "fontNameWithoutSuffix must not be nil.");
    // Cuts the face off the font name: "HelveticaNeue-Light" becomes "HelveticaNeue". A name
    // without a dash is used whole.
    const qsizetype dash = base.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0)
        base = base.left(dash);
    // The base without its last two characters, meant for names ending in "MT"; the limit keeps a
    // shorter name from being cut by more than it has.
    const QString shortened = base.chopped(std::min<qsizetype>(2, base.size()));
    const bool endsWithMT = base.endsWith(QLatin1String("MT"));

    QStringList candidates;
    auto addPair = [&](const QString &suffix) {
        // Some names carry "MT" after the face. From "ArialMT" and "Bold" come "Arial-BoldMT",
        // which the iOS table has, and then "ArialMT-Bold".
        if (endsWithMT)
            candidates << shortened + QLatin1Char('-') + suffix + QStringLiteral("MT");
        candidates << base + QLatin1Char('-') + suffix;
    };
    // Weight and style together come first ("BoldItalic"), then the weight alone, then the style
    // alone, so the weight is kept in preference to the style.
    if (!weight.isEmpty() && !style.isEmpty())
        addPair(weight + style);
    if (!weight.isEmpty())
        addPair(weight);
    if (!style.isEmpty())
        addPair(style);
    // Candidates form the outer loop, so a better one wins wherever it stands in the font list.
    // Without weight and style there are no candidates, and the font found by name is returned in
    // its own face.
    for (const QString &candidate : candidates)
        for (const FontPtr &font : all)
            if (!font->isSystemFont() && font->fontName() == candidate)
                return font;
    return start;
}

void QMFont::registerArchiveClasses()
{
    qm::ArchiveClassRegistry::registerClass<QMFont>(QStringLiteral("QMFont"), QStringLiteral("NSObject"));
    // Archives of a QMFont contain an ArchivedFont under "nsFont", so both classes are registered
    // together.
    ArchivedFont::registerArchiveClass();
}

void QMFont::encodeWithCoder(qm::KeyedArchiver &coder)
{
    // A deferred default font has to have its names before they are written.
    resolve();
    coder.encodeInt(m_operatingSystem, QStringLiteral("operatingSystem"));
    coder.encodeBool(m_isSystemFont, QStringLiteral("isSystemFont"));
    // A null string is written as nil and an empty one as a string, which keeps the difference
    // isEqualTo() looks at.
    auto optional = [](const QString &s) { return s.isNull() ? qm::ArchiveValue() : qm::ArchiveValue(s); };
    coder.encodeObject(optional(m_familyName), QStringLiteral("familyName"));
    coder.encodeObject(optional(m_faceName), QStringLiteral("faceName"));
    coder.encodeObject(optional(m_fontName), QStringLiteral("fontName"));
    coder.encodeObject(optional(m_systemName), QStringLiteral("systemName"));
    coder.encodeObject(m_nsFont ? qm::ArchiveValue(std::make_shared<ArchivedFont>(*m_nsFont)) : qm::ArchiveValue(),
                       QStringLiteral("nsFont"));
}

void QMFont::initWithCoder(qm::KeyedUnarchiver &coder)
{
    m_operatingSystem = coder.decodeInt(QStringLiteral("operatingSystem"));
    if (m_operatingSystem != OSX && m_operatingSystem != IOS) {
        qm::Logger::log(QStringLiteral("A font of an unknown operating system (%1) reads as an OS X font")
                            .arg(m_operatingSystem));
        m_operatingSystem = OSX;
    }
    m_isSystemFont = coder.decodeBool(QStringLiteral("isSystemFont"));
    m_familyName = coder.decodeString(QStringLiteral("familyName"));
    m_faceName = coder.decodeString(QStringLiteral("faceName"));
    m_fontName = coder.decodeString(QStringLiteral("fontName"));
    m_systemName = coder.decodeString(QStringLiteral("systemName"));
    // The archived platform font is checked for its class but not used: the names decide.
    coder.decodeObjectOfClass<ArchivedFont>(QStringLiteral("nsFont"));
    // Left empty until awakeAfterUsingCoder() exchanges this object for a known font or gives a
    // copy of it a substitute.
    m_nsFont.reset();
}

std::shared_ptr<qm::Archivable> QMFont::awakeAfterUsingCoder(qm::KeyedUnarchiver &)
{
    // Returning the shared instance keeps one object for each known font, however many documents
    // or styles name it.
    if (FontPtr known = fontEquivalentWithFont(*this))
        return known;
    // Not installed here: keep it by name, so the next save writes it again, and draw it
    // with the closest substitute.
    auto font = std::make_shared<QMFont>(*this);
    font->resolveSubstituteFont();
    // Shared while there are few; a flood of distinct names from a hostile file must not
    // grow the process-wide list (or its searches) without bound.
    if (unknownFonts().size() < 4096)
        unknownFonts().push_back(font);
    // Past the limit the font is still returned and the document still loads; equal fonts read
    // afterwards are then separate objects.
    return font;
}

QString QMFont::description() const
{
    resolve();
    // The number in brackets is the operating system, which tells apart fonts that have the same
    // names on both systems.
    if (m_isSystemFont)
        return QStringLiteral("%1 (%2)").arg(m_systemName).arg(m_operatingSystem);
    return QStringLiteral("%1 %2 [%3] (%4)").arg(m_familyName, m_faceName, m_fontName).arg(m_operatingSystem);
}
