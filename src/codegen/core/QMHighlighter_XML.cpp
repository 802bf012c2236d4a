/*
 * Colours markup tag by tag and leaves the text between tags in the base colour. A step looks for
 * the next "<", then either colours a declaration up to its ">" or hands over to colorTag, whose
 * false result ends the scan. colorTag first collects ranges and paints only at the end, so a tag
 * it gives up on stays wholly uncoloured. Later ranges are painted over earlier ones, from the
 * whole tag down to single items of a list.
 */
#include "codegen/core/QMHighlighter_XML.h"

#include <vector>

const QMHighlighterColors &QMHighlighter_XML::colorDictionary() const
{
    static const QMHighlighterColors colors{
        {QStringLiteral("TAG_COLOR"), qm::Color::rgb(2 / 255.0, 69 / 255.0, 170 / 255.0)},
        {QStringLiteral("ATTRIBUTE_COLOR"), qm::Color::rgb(0, 127 / 255.0, 183 / 255.0)},
        {QStringLiteral("VALUE_COLOR"), qm::Color::rgb(93 / 255.0, 143 / 255.0, 1 / 255.0)},
        {QStringLiteral("DOCTYPE_COLOR"), qm::Color::rgb(153 / 255.0, 153 / 255.0, 153 / 255.0)},
        {QStringLiteral("INATTRIBUTEVALUE_COLOR"), qm::Color::rgb(201 / 255.0, 26 / 255.0, 55 / 255.0)},
    };
    return colors;
}

void QMHighlighter_XML::colorNextTokenWithColors(const QMHighlighterColors &colors)
{
    if (m_index < 0)
        m_index = 0;
    while (characterAt(m_index) != u'<') {
        if (m_index >= m_count - 1)
            return endScan();
        ++m_index;
    }
    const QChar kind = characterAt(m_index + 1);
    if (kind == u'!' || kind == u'?') {
        // A comment ends at its first ">", even inside it.
        const qsizetype close = m_source.indexOf(u'>', m_index + 2);
        if (close < 0)
            return endScan();
        // In "<?xml?>" the ">" is at 6, so 7 characters are coloured, both brackets included.
        colorRange(m_index, close + 1 - m_index, colorForKey(colors, QStringLiteral("DOCTYPE_COLOR")));
        m_index = close + 1;
        return;
    }
    if (!colorTag(colors))
        endScan();
}

bool QMHighlighter_XML::colorTag(const QMHighlighterColors &colors)
{
    struct Range {
        qsizetype location, length;
    };
    std::vector<Range> attributes, values, innerValues;
    const qsizetype start = m_index;

    // The name, after any "/" of a closing tag.
    ++m_index;
    while (!isWordCharacter(characterAt(m_index))) {
        if (m_index >= m_count)
            return false;
        ++m_index;
    }
    while (isWordCharacter(characterAt(m_index)) || characterAt(m_index) == u'/')
        ++m_index;
    if (m_index >= m_count)
        return false;

    // True at once for a tag without attributes: "</g>" has its ">" at 3 and skips the loop.
    bool closed = characterAt(m_index) == u'>';
    while (!closed) {
        ++m_index;
        // Only word characters make a name, so "stroke-width" gives two ranges, "stroke" and
        // "width", and the hyphen keeps TAG_COLOR.
        if (isWordCharacter(characterAt(m_index))) {
            const qsizetype name = m_index;
            while (isWordCharacter(characterAt(m_index)))
                ++m_index;
            attributes.push_back({name, m_index - name});
        }
        if (characterAt(m_index) == u'=') {
            while (characterAt(m_index) != u'"') {
                if (m_index >= m_count)
                    return false;
                ++m_index;
            }
            const qsizetype value = m_index;
            ++m_index;
            while (characterAt(m_index) != u'"') {
                if (m_index >= m_count)
                    return false;
                if (characterAt(m_index) == u'(') {
                    // A list: its items are split at a comma followed by a space.
                    qsizetype item = ++m_index;
                    for (;;) {
                        if (m_index >= m_count)
                            return false;
                        const QChar c = characterAt(m_index);
                        // "rotate(45, 10)" gives the items "45" and "10", while "(3,4)" stays one
                        // item because no space follows the comma.
                        if (c == u',' && characterAt(m_index + 1) == u' ') {
                            innerValues.push_back({item, m_index - item});
                            m_index += 2;
                            item = m_index;
                        } else if (c == u')') {
                            innerValues.push_back({item, m_index - item});
                            ++m_index;
                            break;
                        } else {
                            ++m_index;
                        }
                    }
                    // The cursor is already past the ")", so the loop condition must see this
                    // character before any increment. After "scale(2)" it is often the closing
                    // quote, which one more step would miss.
                    continue;
                }
                ++m_index;
            }
            // Both quotes are included: in a="b" they stand at 2 and 4, which gives a length of 3.
            values.push_back({value, m_index + 1 - value});
            if (characterAt(m_index + 1) == u'>') {
                ++m_index;
                closed = true;
                break;
            }
            continue;
        }
        if (characterAt(m_index) == u'>') {
            closed = true;
            break;
        }
        if (m_index >= m_count - 1)
            break; // the text ends inside the tag: coloured up to where it stands
    }

    // In an unfinished "<a b" the cursor stands at 4, the length of the text, and the minimum
    // keeps the end at 4 instead of 5.
    qsizetype end = m_index;
    if (closed)
        m_index = end = m_index + 1;
    else
        end = std::min(m_index + 1, m_count);
    colorRange(start, end - start, colorForKey(colors, QStringLiteral("TAG_COLOR")));
    for (const Range &r : attributes)
        colorRange(r.location, r.length, colorForKey(colors, QStringLiteral("ATTRIBUTE_COLOR")));
    for (const Range &r : values)
        colorRange(r.location, r.length, colorForKey(colors, QStringLiteral("VALUE_COLOR")));
    for (const Range &r : innerValues)
        colorRange(r.location, r.length, colorForKey(colors, QStringLiteral("INATTRIBUTEVALUE_COLOR")));
    return true;
}
