/*
 * Extends the Objective-C sets with further words and uses that colour table unchanged. Each union
 * is built on the first call and kept; operator+ makes a new set, so the shared originals stay as
 * they are.
 */
#include "codegen/core/QMHighlighter_SWIFT.h"

#include "codegen/core/QMHighlighter_M.h"

const QMHighlighterColors &QMHighlighter_SWIFT::colorDictionary() const
{
    return QMHighlighter_M::objectiveCColors();
}

const QSet<QString> &QMHighlighter_SWIFT::reservedWords() const
{
    static const QSet<QString> words = QMHighlighter_M::objectiveCReservedWords() + QSet<QString>{
        QStringLiteral("internal"), QStringLiteral("private"), QStringLiteral("public"),
        QStringLiteral("protocol"), QStringLiteral("convenience"), QStringLiteral("extension"),
        QStringLiteral("class"), QStringLiteral("import"), QStringLiteral("func"), QStringLiteral("let"),
        QStringLiteral("var"), QStringLiteral("struct"), QStringLiteral("override"), QStringLiteral("as"),
        QStringLiteral("get"), QStringLiteral("set"),
    };
    return words;
}

const QSet<QString> &QMHighlighter_SWIFT::types() const
{
    // "true" and "false" stand here, so they get TYPE_COLOR and not the colour of reserved words.
    static const QSet<QString> words = QMHighlighter_M::objectiveCTypes() + QSet<QString>{
        QStringLiteral("false"), QStringLiteral("true"), QStringLiteral("Cache"),
        QStringLiteral("SettableSelectedImage"), QStringLiteral("SettableImage"), QStringLiteral("AnyObject"),
    };
    return words;
}
