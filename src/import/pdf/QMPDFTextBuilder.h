#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>

#include "import/pdf/QMPDFAttributedText.h"
#include "import/pdf/QMPDFObject.h"
#include "platform/AffineTransform.h"
#include "platform/Font.h"

class QMPDFContent;
class QMPDFUnicodeMap;

// Collects the strings shown between the starts and ends of text runs into attributed text
// and turns each finished run into a text layer of its content.
class QMPDFTextBuilder {
public:
    struct ParagraphStyle {
        double lineHeightMultiple = 1;
        double headIndent = 0;
        double firstLineHeadIndent = 0;
    };
    struct FontEntry {
        qm::Font font;
        std::shared_ptr<QMPDFUnicodeMap> map;
    };
    // Fonts kept per content; more distinct font dictionaries are matched each time.
    static constexpr size_t kMaxCachedFonts = 256;
    // Longer texts keep their kerns as placed: measuring every pair of them would be slow.
    static constexpr int kMaxKernedLength = 2000;
    // Pairs kept per font name; a full cache starts afresh.
    static constexpr size_t kMaxCachedPairs = 1 << 16;

    explicit QMPDFTextBuilder(QMPDFContent &content);
    ~QMPDFTextBuilder();

    const std::optional<QMPDFAttributedText> &text() const { return m_text; }
    const std::optional<ParagraphStyle> &paragraphStyle() const { return m_paragraphStyle; }

    void beginText();
    void endText();
    std::optional<QString> decodeString(const QByteArray &data) const;
    void appendString(const std::optional<QString> &string);
    void appendSpace(double amount);
    // A gap as wide as a word space or wider: a space character, kerned to the gap's width.
    void appendWordGap(double amount);
    void appendNewLine();
    void setLeading(double leading, double indent);

    // The font and map of a font dictionary, made by make the first time.
    FontEntry fontEntry(const QMPDFObject &dictionary, const std::function<FontEntry()> &make);

    static void addWordSpacing(QMPDFAttributedText &text, double amount);
    static void expandSpace(QMPDFAttributedText &text, double amount, int index);
    static void expandFirstHeadIndent(QMPDFAttributedText &text, double amount);
    static void applyLastParagraph(QMPDFAttributedText &text, const ParagraphStyle &style);
    static void removeDefaultKerning(QMPDFAttributedText &text, double tolerance);
    static void addShadow(QMPDFAttributedText &text, const std::optional<qm::Shadow> &shadow);
    static void trimWhitespace(QMPDFAttributedText &text, bool includingNewLines);
    // A multiple from a line height in points; 1 where the font gives nothing to divide by.
    static double lineHeightMultiple(double leading, const std::optional<qm::Font> &font);

    // The font's own kerning of a pair of UTF-16 units, in points; measured once per pair
    // and PostScript name for the process.
    static double kerningOfString(const QString &pair, const qm::Font &font);
    // The advance of a space in the font, in points; measured once per PostScript name.
    static double spaceWidth(const qm::Font &font);
    // Ligature characters (U+FB00 to U+FB06) as the letters they join.
    static QString withLigaturesSpelledOut(const QString &text);
    // Typesetting runs made for kerning so far, for tests.
    static long kerningMeasurements();

private:
    QMPDFContent &m_content;
    std::optional<QMPDFAttributedText> m_text;
    std::optional<ParagraphStyle> m_paragraphStyle;
    double m_pendingIndent = 0;
    // The text matrix where the run began; line moves within the run leave the layer there.
    std::optional<qm::AffineTransform> m_runBaseline;
    std::map<const void *, std::pair<QMPDFObject, FontEntry>> m_fonts;
};
