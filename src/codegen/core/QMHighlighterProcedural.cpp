/*
 * Splits text into C-like tokens, one per step, and colours each through colorRange. A step looks
 * at the character under the cursor and at most one neighbour to choose a helper; that helper
 * consumes the token and leaves m_index just past it. Words are sorted through the virtual sets,
 * so a language differs in its words and colours and not in its scanning.
 */
#include "codegen/core/QMHighlighterProcedural.h"

const QSet<QString> &QMHighlighterProcedural::reservedWords() const
{
    static const QSet<QString> none;
    return none;
}

const QSet<QString> &QMHighlighterProcedural::types() const
{
    static const QSet<QString> none;
    return none;
}

void QMHighlighterProcedural::colorNextTokenWithColors(const QMHighlighterColors &colors)
{
    // The cursor rests on the character after the last token, which this skips.
    ++m_index;
    for (;;) {
        const QChar ch = characterAt(m_index);
        if (isLineCommentAt(m_index))
            return colorRestOfLine(colorForKey(colors, QStringLiteral("COMMENT_COLOR")));
        // The look-behind reads the source itself, so it works even when the line feed was just
        // skipped as the character after a comment.
        if (ch == u'#' && m_index > 0 && characterAt(m_index - 1) == u'\n')
            return colorRestOfLine(colorForKey(colors, QStringLiteral("COMPILER_DIRECTIVE_COLOR")));
        if (isLetter(ch) || ch == u'_')
            return colorWord(colors);
        if (isDigit(ch))
            return colorNumber(colors);
        if (ch == u'"' || ch == u'\'' || ch == u'@')
            return colorStringOrAtWord(colors);
        // Tested after the token checks, so a token made of the last character alone is still
        // coloured. An empty text returns here at once.
        if (m_index >= m_count - 1)
            return;
        ++m_index;
    }
}

bool QMHighlighterProcedural::isLineCommentAt(qsizetype position) const
{
    return characterAt(position) == u'/' && characterAt(position + 1) == u'/';
}

void QMHighlighterProcedural::colorRestOfLine(const qm::Color &color)
{
    const qsizetype start = m_index;
    qsizetype end = m_source.indexOf(u'\n', start);
    if (end < 0)
        end = m_count;
    colorRange(start, end - start, color);
    m_index = end;
}

void QMHighlighterProcedural::colorWord(const QMHighlighterColors &colors)
{
    const qsizetype start = m_index;
    while (isWordCharacter(characterAt(m_index)))
        ++m_index;
    // Never empty, since the caller saw a letter or underscore here, which makes at(0) below
    // valid. The order of the tests decides for a word in several sets: reserved wins over type,
    // and both win over a declared identifier.
    const QString word = m_source.mid(start, m_index - start);
    if (reservedWords().contains(word))
        colorRange(start, word.size(), colorForKey(colors, QStringLiteral("RESERVED_COLOR")));
    else if (types().contains(word))
        colorRange(start, word.size(), colorForKey(colors, QStringLiteral("TYPE_COLOR")));
    else if (m_identifiers.contains(word))
        return; // declared by the generator: keeps the base colour
    else if (word.at(0) >= u'A' && word.at(0) <= u'Z')
        colorRange(start, word.size(), colorForKey(colors, QStringLiteral("FUNCTION_COLOR")));
    else
        colorRange(start, word.size(), colorForKey(colors, QStringLiteral("METHOD_COLOR")));
}

void QMHighlighterProcedural::colorNumber(const QMHighlighterColors &colors)
{
    const qsizetype start = m_index;
    while (isDigit(characterAt(m_index)))
        ++m_index;
    // A point belongs to the number only when a digit follows: "1.5f" is coloured as four
    // characters, while "12." stops after "12".
    if (characterAt(m_index) == u'.' && isDigit(characterAt(m_index + 1))) {
        ++m_index;
        while (isDigit(characterAt(m_index)))
            ++m_index;
        if (characterAt(m_index) == u'f')
            ++m_index;
    }
    colorRange(start, m_index - start, colorForKey(colors, QStringLiteral("NUMBER_COLOR")));
}

void QMHighlighterProcedural::colorStringOrAtWord(const QMHighlighterColors &colors)
{
    const qsizetype start = m_index;
    QChar quote = characterAt(m_index);
    if (quote == u'@') {
        if (characterAt(m_index + 1) != u'"') {
            ++m_index;
            while (isWordCharacter(characterAt(m_index)))
                ++m_index;
            colorRange(start, m_index - start, colorForKey(colors, QStringLiteral("RESERVED_COLOR")));
            return;
        }
        quote = u'"';
        ++m_index;
    }
    // Backslashes escape nothing; an open string runs to the end.
    const qsizetype close = m_source.indexOf(quote, m_index + 1);
    // For @"ab" the opening quote is at 1 and its match at 4, so the cursor ends at 5 and the
    // colour covers the "@" too.
    m_index = close < 0 ? m_count : close + 1;
    colorRange(start, m_index - start, colorForKey(colors, QStringLiteral("STRING_COLOR")));
}
