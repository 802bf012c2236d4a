#pragma once

#include <map>

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>

#include "import/pdf/QMPDFObject.h"
#include "import/pdf/QMPDFUnicodeMap.h"
#include "platform/Font.h"

class QMPDFContent;

// Matches the fonts of PDF font dictionaries to installed fonts (all at size 1) and finds the
// Unicode map that decodes their strings. A font that cannot be matched is reported as
// missing and drawn in the system font.
class QMPDFFont {
public:
    // Symbolic traits, as the original platform numbers them; the family class sits in the
    // top four bits.
    static constexpr uint32_t kItalicTrait = 1;
    static constexpr uint32_t kExpandedTrait = 32;
    static constexpr uint32_t kCondensedTrait = 64;
    static constexpr uint32_t kMonospaceTrait = 1024;
    static constexpr uint32_t kSansSerifClass = 8u << 28;
    static constexpr uint32_t kScriptsClass = 10u << 28;
    static constexpr uint32_t kClassMask = 15u << 28;

    struct Traits {
        uint32_t symbolic = 0;
        double weight = 0; // −1 … 1
        double slant = 0;  // −1 … 1
        friend bool operator==(const Traits &, const Traits &) = default;
    };

    // The entry of that name in the content's Font resources.
    static QMPDFObject fontDictionaryForName(const QMPDFContent &content, const QString &name);
    // The system font at size 1.
    static qm::Font defaultFont();
    // Never fails: a wrong dictionary is logged, an unmatched font reported; both give the
    // default font.
    static qm::Font fontFromFontDictionary(const QMPDFContent &content, const QMPDFObject &dictionary);
    // ABCDEF+Helvetica → Helvetica; any other name unchanged.
    static QString fontNameByRemovingSubsetTag(const QString &name);
    // The installed font a PDF font descriptor describes, or none.
    static std::optional<qm::Font> fontDescriptorFromDictionary(const QMPDFObject &descriptor);
    // The installed face fontconfig draws the descriptor's family with (its FontFamily, or the
    // family its embedded program names), in the descriptor's weight and slant; none when only
    // the last resort would draw it.
    static std::optional<qm::Font> standInFontForDescriptor(const QMPDFObject &descriptor);
    // The traits a PDF font descriptor declares.
    static Traits traitsFromDescriptor(const QMPDFObject &descriptor);
    // The first installed font with that PostScript name whose traits agree with the given
    // ones; by traits alone without a name.
    static std::optional<qm::Font> fontDescriptorForName(const std::optional<QString> &name,
                                                         const std::optional<Traits> &traits);
    static double weightForFontWeight(double fontWeight);
    static uint32_t symbolicTraitsForFontStretch(const QString &name);
    static uint32_t symbolicTraitsForFlags(uint32_t flags);

    static QMPDFTextEncoding encodingFromFontDictionary(const QMPDFContent &content, const QMPDFObject &dictionary);
    // Reports names outside the table as limited support of "Text Encodings".
    static QMPDFTextEncoding encodingForName(const QMPDFContent &content, const QString &name);
    static std::shared_ptr<QMPDFUnicodeMap> unicodeMapFromFontDictionary(const QMPDFContent &content,
                                                                         const QMPDFObject &dictionary);
    // The glyph names of the embedded Type 1 or CFF program's own encoding, by code; empty when
    // the font embeds no such program or it cannot be read.
    static std::map<quint8, QString> builtinGlyphNamesFromFontDictionary(const QMPDFObject &dictionary);
    // Tf: the font and map of the dictionary into the current text state at |size|.
    static void useFontDictionary(QMPDFContent &content, const QMPDFObject &dictionary, double size);
};
