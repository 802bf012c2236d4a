/*
 * Answers the tokeniser's lookups with two small word sets of its own and a colour table borrowed
 * by reference, so a change to that table shows here too.
 */
#include "codegen/core/QMHighlighter_JS.h"

#include "codegen/core/QMHighlighter_M.h"

const QMHighlighterColors &QMHighlighter_JS::colorDictionary() const
{
    return QMHighlighter_M::objectiveCColors();
}

const QSet<QString> &QMHighlighter_JS::reservedWords() const
{
    static const QSet<QString> words{
        QStringLiteral("this"), QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("else"),
        QStringLiteral("if"), QStringLiteral("function"), QStringLiteral("var"), QStringLiteral("new"),
        QStringLiteral("return"),
    };
    return words;
}

const QSet<QString> &QMHighlighter_JS::types() const
{
    // Left out of this set, both names would count as ordinary capitalised words and not get
    // TYPE_COLOR.
    static const QSet<QString> words{QStringLiteral("Image"), QStringLiteral("Math")};
    return words;
}
