/*
 * Colours a style sheet in steps that each handle one construct at the cursor. A property name
 * leaves the cursor on its colon, and that colon sends the next step into colorValue, which in
 * turn stops on the semicolon. Brace depth is not tracked, so the same rules apply inside and
 * outside a block. An unclosed comment, a name without a colon or an unclosed quoted text ends the
 * scan, and the rest keeps the base colour.
 */
#include "codegen/core/QMHighlighter_CSS.h"

const QMHighlighterColors &QMHighlighter_CSS::colorDictionary() const
{
    static const QMHighlighterColors colors{
        {QStringLiteral("ATTRIBUTE_COLOR"), qm::Color::rgb(2 / 255.0, 69 / 255.0, 170 / 255.0)},
        {QStringLiteral("NUMBER_COLOR"), qm::Color::rgb(221 / 255.0, 36 / 255.0, 0)},
        {QStringLiteral("QUERY_COLOR"), qm::Color::rgb(222 / 255.0, 122 / 255.0, 49 / 255.0)},
        {QStringLiteral("QUERY_SELECTOR_COLOR"), qm::Color::rgb(90 / 255.0, 90 / 255.0, 90 / 255.0)},
        {QStringLiteral("PARAMETER_COLOR"), qm::Color::rgb(0, 116 / 255.0, 0)},
        {QStringLiteral("UNIT_COLOR"), qm::Color::rgb(100 / 255.0, 100 / 255.0, 100 / 255.0)},
        {QStringLiteral("COMMENT_COLOR"), qm::Color::rgb(100 / 255.0, 100 / 255.0, 100 / 255.0)},
    };
    return colors;
}

void QMHighlighter_CSS::colorNextTokenWithColors(const QMHighlighterColors &colors)
{
    if (m_index < 0)
        m_index = 0;
    QChar c = characterAt(m_index);
    // Positions past the end read as spaces, so the end check inside the loop is what stops it; an
    // empty text ends the scan here.
    while (c == u' ' || c == u'\n' || c == QChar(0)) {
        if (m_index >= m_count - 1)
            return endScan();
        c = characterAt(++m_index);
    }
    if (c == u'{' || c == u'}' || c == u';') {
        ++m_index;
    } else if (c == u'/' && characterAt(m_index + 1) == u'*') {
        const qsizetype close = m_source.indexOf(QStringLiteral("*/"), m_index + 2);
        if (close < 0)
            return endScan();
        colorRange(m_index, close + 2 - m_index, colorForKey(colors, QStringLiteral("COMMENT_COLOR")));
        m_index = close + 2;
    } else if (c == u'#') {
        // An identifier selector is left as it is.
        do
            ++m_index;
        while (m_index < m_count && characterAt(m_index) != u'\n' && characterAt(m_index) != u'{');
    } else if (isLetter(c) || c == u'_') {
        const qsizetype colon = m_source.indexOf(u':', m_index);
        if (colon < 0)
            return endScan();
        colorRange(m_index, colon - m_index, colorForKey(colors, QStringLiteral("ATTRIBUTE_COLOR")));
        m_index = colon;
    } else if (c == u'@') {
        const qsizetype start = m_index;
        do
            ++m_index;
        while (isLetter(characterAt(m_index)) || characterAt(m_index) == u'_');
        colorRange(start, m_index - start, colorForKey(colors, QStringLiteral("QUERY_COLOR")));
        const qsizetype brace = m_source.indexOf(u'{', m_index);
        const qsizetype end = brace < 0 ? m_count - 1 : brace;
        colorRange(m_index, end - m_index, colorForKey(colors, QStringLiteral("QUERY_SELECTOR_COLOR")));
        m_index = std::max(m_index, end);
    } else if (c == u':') {
        colorValue(colors);
    } else {
        ++m_index;
    }
}

void QMHighlighter_CSS::colorValue(const QMHighlighterColors &colors)
{
    const qm::Color parameter = colorForKey(colors, QStringLiteral("PARAMETER_COLOR"));
    ++m_index;
    qsizetype segment = m_index;
    // Captures by reference, so it colours from the latest segment start up to the current cursor.
    // Parameters are coloured late, once the character that ends them is reached.
    const auto closeSegment = [&] { colorRange(segment, m_index - segment, parameter); };
    if (characterAt(m_index) == u';')
        return;
    for (;;) {
        if (m_index >= m_count - 1)
            return endScan(); // the open segment stays uncoloured
        // In "Arial, serif;" this separates the segments "Arial" and "serif", and the comma and
        // space keep the base colour.
        if (characterAt(m_index) == u',' && characterAt(m_index + 1) == u' ') {
            closeSegment();
            m_index += 2;
            segment = m_index;
        }
        const QChar c = characterAt(m_index);
        // Tells a minus sign from a hyphen: in "sans-serif" letters touch it and it stays in the
        // segment, while in "-5" it starts a number.
        const bool letterAround = isLetter(characterAt(m_index + 1)) || isLetter(characterAt(m_index - 1));
        if (c == u';') {
            closeSegment();
            return;
        }
        if (isDigit(c) || (c == u'-' && !letterAround)) {
            closeSegment();
            const qsizetype number = m_index;
            for (QChar n = c; isLetter(n) || isDigit(n) || n == u'%' || n == u'-' || n == u'.'; n = characterAt(m_index)) {
                if (m_index >= m_count - 1)
                    return endScan(); // the number stays uncoloured
                ++m_index;
            }
            colorRange(number, m_index - number, colorForKey(colors, QStringLiteral("NUMBER_COLOR")));
            // Painted over the number colour just set: for "10px" all four characters get
            // NUMBER_COLOR first, then the last two get UNIT_COLOR.
            const qm::Color unit = colorForKey(colors, QStringLiteral("UNIT_COLOR"));
            if (m_index - number >= 2 && m_source.mid(m_index - 2, 2) == u"px")
                colorRange(m_index - 2, 2, unit);
            else if (characterAt(m_index - 1) == u'%')
                colorRange(m_index - 1, 1, unit);
            segment = m_index;
        } else if (c == u'(' || c == u')') {
            closeSegment();
            segment = ++m_index;
        } else if (c == u'\'') {
            const qsizetype close = m_source.indexOf(u'\'', m_index + 1);
            if (close < 0)
                return endScan();
            // Jumping past the closing quote keeps a semicolon or comma inside the quotes from
            // ending the segment, which stays open and takes in the quotes.
            m_index = close + 1;
        } else {
            ++m_index;
        }
    }
}
