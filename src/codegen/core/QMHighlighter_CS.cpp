/*
 * Supplies the colours and word sets that the inherited tokeniser asks for; no scanning happens
 * here. Each table accessor returns a reference to a function-local static, so the reference stays
 * valid after the call and no table is copied. Keys and words are matched exactly, including case.
 */
#include "codegen/core/QMHighlighter_CS.h"

namespace {

// One grey for plain text and for the function and method entries, so unlisted names look the same
// as the text around them. The divisor is 255.0 because 52 / 255 in integers would give 0.
qm::Color grey52()
{
    return qm::Color::rgb(52 / 255.0, 52 / 255.0, 52 / 255.0);
}

} // namespace

const QMHighlighterColors &QMHighlighter_CS::colorDictionary() const
{
    static const QMHighlighterColors colors{
        {QStringLiteral("COMPILER_DIRECTIVE_COLOR"), qm::Color::rgb(100 / 255.0, 56 / 255.0, 32 / 255.0)},
        {QStringLiteral("COMMENT_COLOR"), qm::Color::rgb(135 / 255.0, 136 / 255.0, 117 / 255.0)},
        {QStringLiteral("RESERVED_COLOR"), qm::Color::rgb(17 / 255.0, 134 / 255.0, 130 / 255.0)},
        {QStringLiteral("TYPE_COLOR"), qm::Color::rgb(39 / 255.0, 79 / 255.0, 146 / 255.0)},
        {QStringLiteral("FUNCTION_COLOR"), grey52()},
        {QStringLiteral("METHOD_COLOR"), grey52()},
        {QStringLiteral("NUMBER_COLOR"), qm::Color::rgb(240 / 255.0, 104 / 255.0, 8 / 255.0)},
        {QStringLiteral("STRING_COLOR"), qm::Color::rgb(240 / 255.0, 104 / 255.0, 8 / 255.0)},
    };
    return colors;
}

qm::Color QMHighlighter_CS::baseColor() const
{
    return grey52();
}

const QSet<QString> &QMHighlighter_CS::reservedWords() const
{
    // Matched wherever the word stands, since the tokeniser has no context: "value", "get" and
    // "set" are coloured even as ordinary variable names.
    static const QSet<QString> words{
        QStringLiteral("null"), QStringLiteral("struct"), QStringLiteral("using"), QStringLiteral("class"),
        QStringLiteral("set"), QStringLiteral("get"), QStringLiteral("namespace"), QStringLiteral("this"),
        QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("out"), QStringLiteral("void"),
        QStringLiteral("static"), QStringLiteral("public"), QStringLiteral("private"), QStringLiteral("return"),
        QStringLiteral("var"), QStringLiteral("bool"), QStringLiteral("string"), QStringLiteral("float"),
        QStringLiteral("new"), QStringLiteral("while"), QStringLiteral("if"), QStringLiteral("foreach"),
        QStringLiteral("value"), QStringLiteral("else"),
    };
    return words;
}

const QSet<QString> &QMHighlighter_CS::types() const
{
    // A listed name such as "UIColor" gets TYPE_COLOR. A capitalised name that is neither listed
    // nor declared gets FUNCTION_COLOR, which equals the base grey here.
    static const QSet<QString> words{
        QStringLiteral("UITextAlignment"), QStringLiteral("UILineBreakMode"), QStringLiteral("UIRectCorner"),
        QStringLiteral("CGColorSpace"), QStringLiteral("CGAffineTransform"), QStringLiteral("UIScreen"),
        QStringLiteral("UIImageRenderingMode"), QStringLiteral("UIImageResizingMode"),
        QStringLiteral("UIEdgeInsets"), QStringLiteral("UIGraphics"), QStringLiteral("CGLineJoin"),
        QStringLiteral("CGLineCap"), QStringLiteral("CGGradientDrawingOptions"), QStringLiteral("Math"),
        QStringLiteral("CGRect"), QStringLiteral("CGSize"), QStringLiteral("CGPoint"), QStringLiteral("CGGradient"),
        QStringLiteral("CGColor"), QStringLiteral("UIFont"), QStringLiteral("UIBezierPath"),
        QStringLiteral("NSObject"), QStringLiteral("NSString"), QStringLiteral("NSShadow"),
        QStringLiteral("UIColor"), QStringLiteral("UIImage"),
    };
    return words;
}
