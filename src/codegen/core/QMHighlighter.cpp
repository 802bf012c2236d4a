/*
 * Turns source text into coloured runs, with a highlighter class picked by file extension.
 * Painting stores one palette index per character: the base colour goes over the whole text first,
 * then token colours overwrite parts of it. Equal neighbours are merged into runs only when the
 * result is read, so colouring must come before that. The base class finds no tokens and leaves
 * the text in one colour.
 */
#include "codegen/core/QMHighlighter.h"

#include <algorithm>

#include "codegen/core/QMHighlighter_CS.h"
#include "codegen/core/QMHighlighter_CSS.h"
#include "codegen/core/QMHighlighter_JS.h"
#include "codegen/core/QMHighlighter_M.h"
#include "codegen/core/QMHighlighter_SWIFT.h"
#include "codegen/core/QMHighlighter_XML.h"

QMHighlighter::QMHighlighter(const QString &source, const QMCodeIdentifiers &identifiers)
    : m_source(source), m_identifiers(identifiers), m_count(source.size())
{
}

QMHighlighter::~QMHighlighter() = default;

std::unique_ptr<QMHighlighter> QMHighlighter::highlighterWithString(const QString &string, const QString &extension,
                                                                    const QMCodeIdentifiers &identifiers)
{
    // Extensions are compared with case and without a dot: "M" or ".m" falls through to the plain
    // highlighter.
    if (extension == u"m" || extension == u"h")
        return std::make_unique<QMHighlighter_M>(string, identifiers);
    if (extension == u"cs")
        return std::make_unique<QMHighlighter_CS>(string, identifiers);
    if (extension == u"swift")
        return std::make_unique<QMHighlighter_SWIFT>(string, identifiers);
    if (extension == u"html" || extension == u"svg")
        return std::make_unique<QMHighlighter_XML>(string, identifiers);
    if (extension == u"css")
        return std::make_unique<QMHighlighter_CSS>(string, identifiers);
    if (extension == u"js")
        return std::make_unique<QMHighlighter_JS>(string, identifiers);
    return std::make_unique<QMHighlighter>(string, identifiers);
}

QMHighlightedString QMHighlighter::highlightedStringForString(const QString &string, const QString &extension,
                                                              const QMCodeIdentifiers &identifiers)
{
    const auto highlighter = highlighterWithString(string, extension, identifiers);
    highlighter->colorEntireSource();
    return highlighter->coloredSource();
}

std::optional<QMHighlightedChange> QMHighlighter::highlightedChangeForOldSource(const QString &oldSource,
                                                                                const QString &newSource,
                                                                                const QString &extension,
                                                                                const QMCodeIdentifiers &identifiers)
{
    std::optional<qm::StringRange> oldRange, newRange;
    qm::getLongestUncommonInnerRangesOfString1(oldSource, newSource, &oldRange, &newRange);
    if (!newRange)
        return std::nullopt;
    if (!oldRange)
        oldRange = qm::StringRange{0, oldSource.size()};
    // The new text is highlighted on its own, so run positions count from the start of the
    // replacement, not of newSource.
    return QMHighlightedChange{
        *oldRange,
        highlightedStringForString(newSource.mid(newRange->location, newRange->length), extension, identifiers)};
}

void QMHighlighter::colorEntireSource()
{
    colorRange(0, m_count, baseColor());
    const QMHighlighterColors &colors = colorDictionary();
    // Each call must move m_index forward or the loop never ends. It stops at the last character,
    // so a text of one character keeps the base colour.
    while (m_index < m_count - 1)
        colorNextTokenWithColors(colors);
}

QMHighlightedString QMHighlighter::coloredSource() const
{
    QMHighlightedString result{m_source, {}};
    const std::uint8_t *indexes = m_colorIndexes.data();
    const qsizetype count = qsizetype(m_colorIndexes.size());
    if (count == 0)
        return result;
    // Counted first: a text of megabytes has millions of runs, and a growing vector would copy
    // them and fault fresh memory in again at each step.
    std::size_t runs = 1;
    for (qsizetype i = 1; i < count; ++i)
        runs += indexes[i] != indexes[i - 1];
    result.runs.reserve(runs);
    qsizetype start = 0;
    // Runs one step past the end so that the last run is closed too. Indexes 0 0 1 1 1 0 give a
    // count of 3 above and the runs (0, 2), (2, 3) and (5, 1) as start and length.
    for (qsizetype i = 1; i <= count; ++i) {
        if (i < count && indexes[i] == indexes[start])
            continue;
        result.runs.push_back({start, i - start, m_palette[indexes[start]]});
        start = i;
    }
    return result;
}

const QMHighlighterColors &QMHighlighter::colorDictionary() const
{
    // Static because callers hold the reference throughout the colouring loop; an override must
    // return a table that lives as long.
    static const QMHighlighterColors none;
    return none;
}

qm::Color QMHighlighter::baseColor() const
{
    return qm::Color::rgb(0, 0, 0);
}

void QMHighlighter::colorNextTokenWithColors(const QMHighlighterColors &)
{
    // Jumps to the position where the loop in colorEntireSource() stops, so one call ends it.
    m_index = m_count - 1;
}

void QMHighlighter::colorRange(qsizetype location, qsizetype length, const qm::Color &color)
{
    // Ranges are cut to the text. With 10 characters, location 8 and length 5 paint 8 and 9;
    // location -3 and length 5 paint 0 and 1. A negative length paints nothing.
    const qsizetype begin = std::clamp<qsizetype>(location, 0, m_count);
    const qsizetype end = std::clamp<qsizetype>(location + std::max<qsizetype>(length, 0), begin, m_count);
    if (begin == end)
        return;
    if (m_colorIndexes.empty())
        m_colorIndexes.assign(size_t(m_count), 0);
    // Indexes are bytes, so 256 entries use 0 to 255. Beyond that a new colour is dropped and the
    // range keeps what it had, while known colours still paint.
    auto found = std::find(m_palette.begin(), m_palette.end(), color);
    if (found == m_palette.end()) {
        // The tables hold a dozen colours; a palette this full never occurs.
        if (m_palette.size() > 255)
            return;
        found = m_palette.insert(m_palette.end(), color);
    }
    std::fill(m_colorIndexes.begin() + begin, m_colorIndexes.begin() + end,
              std::uint8_t(found - m_palette.begin()));
}

qm::Color QMHighlighter::colorForKey(const QMHighlighterColors &colors, const QString &key) const
{
    const auto found = colors.constFind(key);
    // A key missing from the table gives the base colour, so a table need not cover every key.
    return found == colors.constEnd() ? baseColor() : *found;
}
