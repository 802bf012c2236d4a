/*
 * Keeps the colour table and word sets in static functions, and lets the virtual functions that
 * the tokeniser relies on return those same objects. The static form gives other highlighters the
 * tables without an instance: one takes only the colours, another also copies the sets and adds to
 * them, so an edit here reaches beyond this class. The sets decide only for plain words, since the
 * tokeniser colours at-words and directives without consulting them.
 */
#include "codegen/core/QMHighlighter_M.h"

const QMHighlighterColors &QMHighlighter_M::objectiveCColors()
{
    // The keys must match those the tokeniser asks for, since a missing one falls back to the base
    // colour without notice. FUNCTION_COLOR and METHOD_COLOR are equal, so a capital first letter
    // makes no visible difference to an unlisted name.
    static const QMHighlighterColors colors{
        {QStringLiteral("COMPILER_DIRECTIVE_COLOR"), qm::Color::rgb(100 / 255.0, 56 / 255.0, 32 / 255.0)},
        {QStringLiteral("COMMENT_COLOR"), qm::Color::rgb(0, 116 / 255.0, 0)},
        {QStringLiteral("RESERVED_COLOR"), qm::Color::rgb(170 / 255.0, 13 / 255.0, 145 / 255.0)},
        {QStringLiteral("TYPE_COLOR"), qm::Color::rgb(92 / 255.0, 38 / 255.0, 153 / 255.0)},
        {QStringLiteral("FUNCTION_COLOR"), qm::Color::rgb(46 / 255.0, 13 / 255.0, 110 / 255.0)},
        {QStringLiteral("METHOD_COLOR"), qm::Color::rgb(46 / 255.0, 13 / 255.0, 110 / 255.0)},
        {QStringLiteral("NUMBER_COLOR"), qm::Color::rgb(28 / 255.0, 0, 207 / 255.0)},
        {QStringLiteral("STRING_COLOR"), qm::Color::rgb(196 / 255.0, 26 / 255.0, 22 / 255.0)},
    };
    return colors;
}

const QSet<QString> &QMHighlighter_M::objectiveCReservedWords()
{
    // Entries carry no "@", because a word like "@property" never reaches this lookup. "__bridge"
    // can match since a word may start with an underscore.
    static const QSet<QString> words{
        QStringLiteral("strong"), QStringLiteral("nonatomic"), QStringLiteral("readonly"), QStringLiteral("in"),
        QStringLiteral("IBOutletCollection"), QStringLiteral("for"), QStringLiteral("const"),
        QStringLiteral("instancetype"), QStringLiteral("retain"), QStringLiteral("static"),
        QStringLiteral("__bridge"), QStringLiteral("YES"), QStringLiteral("NO"), QStringLiteral("NULL"),
        QStringLiteral("BOOL"), QStringLiteral("super"), QStringLiteral("self"), QStringLiteral("id"),
        QStringLiteral("void"), QStringLiteral("nil"), QStringLiteral("return"), QStringLiteral("if"),
        QStringLiteral("else"), QStringLiteral("while"),
    };
    return words;
}

const QSet<QString> &QMHighlighter_M::objectiveCTypes()
{
    // Whole words are compared, so "CGColor" and "CGColorRef" each need an entry. "BOOL" is also a
    // reserved word and gets RESERVED_COLOR, as that set is tested first.
    static const QSet<QString> words{
        QStringLiteral("NSMutableArray"), QStringLiteral("QKGradient"), QStringLiteral("CGAffineTransform"),
        QStringLiteral("CGColor"), QStringLiteral("CGColorRef"), QStringLiteral("CGGradientRef"),
        QStringLiteral("CGContextRef"), QStringLiteral("CGColorSpaceRef"), QStringLiteral("CFArrayRef"),
        QStringLiteral("UISegmentedControl"), QStringLiteral("UISwitch"), QStringLiteral("UIProgressView"),
        QStringLiteral("UISlider"), QStringLiteral("UIStepper"), QStringLiteral("UIButton"),
        QStringLiteral("UIBarButtonItem"), QStringLiteral("UITabBar"), QStringLiteral("UIToolbar"),
        QStringLiteral("UINavigationBar"), QStringLiteral("UISearchBar"), QStringLiteral("NSArray"),
        QStringLiteral("NSObject"), QStringLiteral("NSString"), QStringLiteral("UIFont"),
        QStringLiteral("UIBezierPath"), QStringLiteral("UIColor"), QStringLiteral("UIImage"),
        QStringLiteral("BOOL"), QStringLiteral("CGPoint"), QStringLiteral("CGRect"), QStringLiteral("CGSize"),
        QStringLiteral("CGFloat"), QStringLiteral("NSShadow"), QStringLiteral("NSSize"), QStringLiteral("NSRect"),
        QStringLiteral("NSPoint"), QStringLiteral("NSImage"), QStringLiteral("NSColor"),
        QStringLiteral("NSGradient"), QStringLiteral("NSBezierPath"),
    };
    return words;
}

const QMHighlighterColors &QMHighlighter_M::colorDictionary() const
{
    return objectiveCColors();
}

const QSet<QString> &QMHighlighter_M::reservedWords() const
{
    return objectiveCReservedWords();
}

const QSet<QString> &QMHighlighter_M::types() const
{
    return objectiveCTypes();
}
