#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "document/QMGeneratedCode.h"
#include "foundation/StringAdditions.h"
#include "platform/Color.h"

// One colour over a range of UTF-16 units.
struct QMColorRun {
    qsizetype location = 0;
    qsizetype length = 0;
    qm::Color color;

    friend bool operator==(const QMColorRun &, const QMColorRun &) = default;
};

// A text with its colours: the runs follow one another without gaps, cover the whole text
// and never repeat the colour of the run before. An empty text has no runs.
struct QMHighlightedString {
    QString string;
    std::vector<QMColorRun> runs;
};

// The part of a shown text that a new text changes: the range of the old text to replace and
// the coloured text that replaces it.
struct QMHighlightedChange {
    qm::StringRange rangeToReplace;
    QMHighlightedString replacement;
};

// Colour keys ("STRING_COLOR", …) to colours.
using QMHighlighterColors = QHash<QString, qm::Color>;

// Syntax colouring of generated code. A highlighter scans one text once, forward, with one
// character of look-ahead, and colours its tokens; the subclass for a file-name extension
// knows the language. Any text can be coloured: there are no errors, and every position at
// or beyond the end reads as a space.
//
// Highlighters are independent of widgets and threads: each scan owns its state, and the
// colour tables and word sets of the classes are built once, on first use from any thread,
// and then shared.
class QMHighlighter {
public:
    QMHighlighter(const QString &source, const QMCodeIdentifiers &identifiers);
    virtual ~QMHighlighter();
    QMHighlighter(const QMHighlighter &) = delete;
    QMHighlighter &operator=(const QMHighlighter &) = delete;

    // The text coloured by the highlighter of the extension (without the dot, compared
    // exactly): "m" and "h", "cs", "swift", "html" and "svg", "css", "js"; any other colours
    // everything in black. Words in the identifier set keep the base colour.
    static QMHighlightedString highlightedStringForString(const QString &string, const QString &extension,
                                                          const QMCodeIdentifiers &identifiers);
    // A new highlighter over the string, of the class the extension selects.
    static std::unique_ptr<QMHighlighter> highlighterWithString(const QString &string, const QString &extension,
                                                                const QMCodeIdentifiers &identifiers);
    // What a view showing the old text must replace to show the new one: the lines from the
    // line feed before the first difference through the end of the last differing line,
    // coloured on their own. Nothing when the texts give no such range.
    static std::optional<QMHighlightedChange> highlightedChangeForOldSource(const QString &oldSource,
                                                                            const QString &newSource,
                                                                            const QString &extension,
                                                                            const QMCodeIdentifiers &identifiers);

    // Colours the whole text in the base colour, then token after token.
    void colorEntireSource();
    QMHighlightedString coloredSource() const;

    // The class's colour table, shared by all its highlighters; empty here.
    virtual const QMHighlighterColors &colorDictionary() const;
    // The colour of text outside tokens; black here.
    virtual qm::Color baseColor() const;

protected:
    // One token step; here it ends the scan.
    virtual void colorNextTokenWithColors(const QMHighlighterColors &colors);

    void colorRange(qsizetype location, qsizetype length, const qm::Color &color);
    // The colour of a key, or the base colour when the table lacks it.
    qm::Color colorForKey(const QMHighlighterColors &colors, const QString &key) const;
    QChar characterAt(qsizetype position) const
    {
        return position >= 0 && position < m_count ? m_source.at(position) : QChar(u' ');
    }
    // Moves the cursor to the end, which ends the scan.
    void endScan() { m_index = m_count; }

    static bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
    static bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    static bool isWordCharacter(QChar c) { return isLetter(c) || isDigit(c) || c == u'_'; }

    const QString m_source;
    const QMCodeIdentifiers &m_identifiers;
    qsizetype m_index = -1; // the scan cursor
    const qsizetype m_count;

private:
    // Each UTF-16 unit's colour as an index into the palette.
    std::vector<qm::Color> m_palette;
    std::vector<std::uint8_t> m_colorIndexes;
};
