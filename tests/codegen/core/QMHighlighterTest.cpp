/*
 * Checks the highlighter from a text and file extension to its coloured runs. One parameterised
 * test compares each table row with the runs it expects; the plain tests cover base colours, the
 * shared word and colour tables, the recolouring of changed lines only, and rules that hold for
 * broken input as well. Positions count UTF-16 units, as QString does.
 */
#include <gtest/gtest.h>

#include <thread>

#include "codegen/core/HighlighterTestSupport.h"
#include "codegen/core/QMHighlighterProcedural.h"

using qmtest::HighlightCase;
using qmtest::Highlighting;

namespace {

// Runs once for each row of each table instantiated for this suite, the markup rows included. The
// text is compared first because the runs are positions in it and mean nothing if it changed. Both
// sides are described for the same extension, so colour names are resolved in the same way.
TEST_P(Highlighting, ColoursTokens)
{
    const HighlightCase &c = GetParam();
    const QMHighlightedString result = QMHighlighter::highlightedStringForString(c.text, c.extension, c.identifiers);
    EXPECT_EQ(result.string, c.text);
    EXPECT_EQ(qmtest::describeRuns(result.runs, c.extension),
              qmtest::describeRuns(qmtest::expectedRuns(c), c.extension));
}

// The optional last field lists declared identifiers, which keep the base colour. With foo
// declared, "Foo foo" colours only Foo, because the match is case-sensitive. A reserved word is
// looked up before identifiers and types, so self stays reserved even when declared. Other words
// in Objective-C go by their first letter: Bar counts as a function and x as a method. The emoji
// row shows the counting: two quotes and a surrogate pair make a run of 4.
const HighlightCase kSourceCases[] = {
    {"EmptyText", u""_qs, u"m"_qs, {}},
    {"UnknownExtension", u"int x = 1; // \"s\""_qs, u"txt"_qs, {}},
    {"NoExtension", u"#import <A.h>"_qs, u""_qs, {}},
    {"ExtensionsAreCaseSensitive", u"return 1;"_qs, u"M"_qs, {}},
    // #import at the very start is no directive: its word is a method name in Objective-C.
    {"DirectiveOnSecondLine", u"#import <A.h>\n#import <B.h>"_qs, u"m"_qs,
     {{1, 6, "METHOD_COLOR"}, {9, 1, "FUNCTION_COLOR"}, {11, 1, "METHOD_COLOR"}, {14, 13, "COMPILER_DIRECTIVE_COLOR"}}},
    {"DirectiveEndsAtLineFeed", u"x\n#if A\ny"_qs, u"h"_qs,
     {{0, 1, "METHOD_COLOR"}, {2, 5, "COMPILER_DIRECTIVE_COLOR"}, {8, 1, "METHOD_COLOR"}}},
    {"ImportIsReservedInSwift", u"#import <A.h>"_qs, u"swift"_qs,
     {{1, 6, "RESERVED_COLOR"}, {9, 1, "FUNCTION_COLOR"}, {11, 1, "METHOD_COLOR"}}},
    {"HashAfterTextIsNoDirective", u"x #y"_qs, u"m"_qs, {{0, 1, "METHOD_COLOR"}, {3, 1, "METHOD_COLOR"}}},
    {"LineComment", u"x //c y\nz"_qs, u"m"_qs,
     {{0, 1, "METHOD_COLOR"}, {2, 5, "COMMENT_COLOR"}, {8, 1, "METHOD_COLOR"}}},
    {"CommentAtStart", u"// c"_qs, u"js"_qs, {{0, 4, "COMMENT_COLOR"}}},
    // The first slash directly follows the word, so the next step starts on the second one.
    {"WordDirectlyBeforeComment", u"a// b"_qs, u"m"_qs, {{0, 1, "METHOD_COLOR"}, {4, 1, "METHOD_COLOR"}}},
    {"NoBlockComments", u"/* a */"_qs, u"m"_qs, {{3, 1, "METHOD_COLOR"}}},
    {"NumberWithFraction", u"1.5f 22"_qs, u"m"_qs, {{0, 4, "NUMBER_COLOR"}, {5, 2, "NUMBER_COLOR"}}},
    {"PointWithoutDigits", u"1.f"_qs, u"m"_qs, {{0, 1, "NUMBER_COLOR"}, {2, 1, "METHOD_COLOR"}}},
    // The minus is no sign; the x right after 0 and the F right after 1 are skipped.
    {"NoSignsOrHexadecimal", u"-0x1F"_qs, u"m"_qs, {{1, 1, "NUMBER_COLOR"}, {3, 1, "NUMBER_COLOR"}}},
    // Backslashes escape nothing: the string ends at the escaped quote, and the b after it is skipped.
    {"BackslashBeforeQuote", u"\"a\\\"b\""_qs, u"m"_qs, {{0, 4, "STRING_COLOR"}, {5, 1, "STRING_COLOR"}}},
    {"StringsSpanLines", u"'a\nb' c"_qs, u"swift"_qs, {{0, 5, "STRING_COLOR"}, {6, 1, "METHOD_COLOR"}}},
    {"UnclosedStringRunsToEnd", u"x \"ab\ncd"_qs, u"cs"_qs, {{0, 1, "METHOD_COLOR"}, {2, 6, "STRING_COLOR"}}},
    {"SingleQuoteAtTheEnd", u"a '"_qs, u"m"_qs, {{0, 1, "METHOD_COLOR"}, {2, 1, "STRING_COLOR"}}},
    {"DeclaredIdentifierKeepsBase", u"Foo Bar"_qs, u"m"_qs, {{4, 3, "FUNCTION_COLOR"}}, {u"Foo"_qs}},
    {"IdentifierSetIsCaseSensitive", u"Foo foo"_qs, u"m"_qs, {{0, 3, "FUNCTION_COLOR"}}, {u"foo"_qs}},
    {"ReservedWinsOverIdentifier", u"self"_qs, u"m"_qs, {{0, 4, "RESERVED_COLOR"}}, {u"self"_qs}},
    {"ReservedWinsOverType", u"BOOL b"_qs, u"m"_qs, {{0, 4, "RESERVED_COLOR"}, {5, 1, "METHOD_COLOR"}}},
    {"AtWord", u"@property (nonatomic) NSString *s_1;"_qs, u"m"_qs,
     {{0, 9, "RESERVED_COLOR"}, {11, 9, "RESERVED_COLOR"}, {22, 8, "TYPE_COLOR"}, {32, 3, "METHOD_COLOR"}}},
    {"AtStringIsOneString", u"x = @\"hi\";"_qs, u"m"_qs, {{0, 1, "METHOD_COLOR"}, {4, 5, "STRING_COLOR"}}},
    {"AtBeforeBracketAlone", u"@[x]"_qs, u"m"_qs, {{0, 1, "RESERVED_COLOR"}, {2, 1, "METHOD_COLOR"}}},
    {"SwiftWords", u"let c: Cache = CGRect()"_qs, u"swift"_qs,
     {{0, 3, "RESERVED_COLOR"}, {4, 1, "METHOD_COLOR"}, {7, 5, "TYPE_COLOR"}, {15, 6, "TYPE_COLOR"}}},
    {"SwiftTrueIsAType", u"true"_qs, u"swift"_qs, {{0, 4, "TYPE_COLOR"}}},
    {"CSharp", u"var r = new CGRect(0, 1.5f);"_qs, u"cs"_qs,
     {{0, 3, "RESERVED_COLOR"}, {8, 3, "RESERVED_COLOR"}, {12, 6, "TYPE_COLOR"}, {19, 1, "NUMBER_COLOR"},
      {22, 4, "NUMBER_COLOR"}}},
    {"CSharpBaseAndNames", u"Draw(x);"_qs, u"cs"_qs, {{0, 4, "FUNCTION_COLOR"}}},
    {"JavaScript", u"function f() { return new Image(); }"_qs, u"js"_qs,
     {{0, 8, "RESERVED_COLOR"}, {9, 1, "METHOD_COLOR"}, {15, 6, "RESERVED_COLOR"}, {22, 3, "RESERVED_COLOR"},
      {26, 5, "TYPE_COLOR"}}},
    {"NonAsciiIsNoWord", u"é x"_qs, u"m"_qs, {{2, 1, "METHOD_COLOR"}}},
    {"SurrogatesStayWhole", u"\"\U0001F600\" y"_qs, u"m"_qs, {{0, 4, "STRING_COLOR"}, {5, 1, "METHOD_COLOR"}}},
};

// Row names become test names here as well, so a new row needs a name not yet used in this table.
INSTANTIATE_TEST_SUITE_P(Source, Highlighting, testing::ValuesIn(kSourceCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(QMHighlighter, BaseColours)
{
    EXPECT_EQ(QMHighlighter::highlighterWithString({}, u"m"_qs, {})->baseColor(), qm::Color::rgb(0, 0, 0));
    EXPECT_EQ(QMHighlighter::highlighterWithString({}, u"cs"_qs, {})->baseColor(),
              qm::Color::rgb(52 / 255.0, 52 / 255.0, 52 / 255.0));
    const auto plain = QMHighlighter::highlightedStringForString(u"abc"_qs, u"txt"_qs, {});
    ASSERT_EQ(plain.runs.size(), 1u);
    // With an extension it does not know, the highlighter still returns a run over all three
    // characters, in black, and not an empty list.
    EXPECT_EQ(plain.runs[0], (QMColorRun{0, 3, qm::Color::rgb(0, 0, 0)}));
}

// Two views may colour at once: each class builds its tables exactly once, whichever thread asks first.
TEST(QMHighlighter, ThreadsShareOneTable)
{
    for (const QString &extension : {u"m"_qs, u"swift"_qs, u"cs"_qs, u"js"_qs, u"svg"_qs, u"css"_qs, u"txt"_qs}) {
        struct Seen {
            // Only the addresses are compared. The word set pointers stay null for a highlighter
            // that is not procedural, and two nulls compare equal, so one loop serves all
            // extensions.
            const void *colors = nullptr, *reserved = nullptr, *types = nullptr;
        };
        Seen seen[2];
        const auto look = [&extension](Seen *out) {
            // This highlighter is gone when the lambda returns. The addresses are comparable
            // afterwards only because the tables belong to the class and not to the object.
            const auto highlighter = QMHighlighter::highlighterWithString({}, extension, {});
            out->colors = &highlighter->colorDictionary();
            if (const auto *procedural = dynamic_cast<const QMHighlighterProcedural *>(highlighter.get())) {
                out->reserved = &procedural->reservedWords();
                out->types = &procedural->types();
            }
        };
        // Each thread writes to its own element, and the elements are read only after both joins,
        // so the test needs no lock of its own.
        std::thread first(look, &seen[0]), second(look, &seen[1]);
        first.join();
        second.join();
        EXPECT_EQ(seen[0].colors, seen[1].colors) << extension.toStdString();
        EXPECT_EQ(seen[0].reserved, seen[1].reserved) << extension.toStdString();
        EXPECT_EQ(seen[0].types, seen[1].types) << extension.toStdString();
        // A highlighter made later must find the same table too, not just the two made at the same
        // time.
        EXPECT_EQ(seen[0].colors, &QMHighlighter::highlighterWithString({}, extension, {})->colorDictionary());
    }
}

TEST(QMHighlighter, WordSetsAndTables)
{
    const auto sizes = [](const QString &extension) {
        const auto highlighter = QMHighlighter::highlighterWithString({}, extension, {});
        // A cast to a reference throws if the extension has no procedural highlighter, so a wrong
        // choice fails here and not with odd sizes.
        const auto &procedural = dynamic_cast<const QMHighlighterProcedural &>(*highlighter);
        // The order is reserved words, types, colours. The numbers below are exact, so adding a
        // word to a set means changing its count here.
        return std::tuple(procedural.reservedWords().size(), procedural.types().size(),
                          highlighter->colorDictionary().size());
    };
    // "BOOL" is both a reserved word and a type of Objective-C and Swift.
    EXPECT_EQ(sizes(u"m"_qs), std::tuple(24, 40, 8));
    EXPECT_EQ(sizes(u"h"_qs), std::tuple(24, 40, 8));
    EXPECT_EQ(sizes(u"swift"_qs), std::tuple(40, 46, 8));
    EXPECT_EQ(sizes(u"cs"_qs), std::tuple(26, 26, 8));
    EXPECT_EQ(sizes(u"js"_qs), std::tuple(9, 2, 8));
}

TEST(QMHighlighter, ChangedLinesAreColouredAlone)
{
    const QString oldText = u"int a;\nint b = 1;\nint c;"_qs;
    const QString newText = u"int a;\nint b = 22;\nint c;"_qs;
    const auto change = QMHighlighter::highlightedChangeForOldSource(oldText, newText, u"m"_qs, {});
    // The first line is 0 to 5 and its line feed is 6. The changed line takes 7 to 16, so the
    // range starts at 6 and is 1 + 10 = 11 long.
    ASSERT_TRUE(change);
    // From the line feed before the changed line through its end.
    EXPECT_EQ(change->rangeToReplace, (qm::StringRange{6, 11}));
    EXPECT_EQ(change->replacement.string, u"\nint b = 22;"_qs);
    QString shown = oldText;
    // Applies the change as a view would; the range refers to the old text and the result must be
    // the new one.
    shown.replace(change->rangeToReplace.location, change->rangeToReplace.length, change->replacement.string);
    EXPECT_EQ(shown, newText);
    // Positions are relative to the replacement, not to the whole text: its line feed is 0, int
    // starts at 1, b is 5 and 22 starts at 9.
    const HighlightCase expected{"", change->replacement.string, u"m"_qs,
                                 {{1, 3, "METHOD_COLOR"}, {5, 1, "METHOD_COLOR"}, {9, 2, "NUMBER_COLOR"}}};
    EXPECT_EQ(qmtest::describeRuns(change->replacement.runs, u"m"_qs),
              qmtest::describeRuns(qmtest::expectedRuns(expected), u"m"_qs));

    const auto same = QMHighlighter::highlightedChangeForOldSource(oldText, oldText, u"m"_qs, {});
    ASSERT_TRUE(same);
    // Equal texts still give a change, but an empty one at the end of the text, here at 24, so
    // applying it alters nothing.
    EXPECT_EQ(same->rangeToReplace, (qm::StringRange{oldText.size(), 0}));
    EXPECT_TRUE(same->replacement.string.isEmpty());
    EXPECT_TRUE(same->replacement.runs.empty());

    const auto first = QMHighlighter::highlightedChangeForOldSource({}, newText, u"m"_qs, {});
    ASSERT_TRUE(first);
    // With no old text there is nothing to replace, so the whole new text is inserted at 0.
    EXPECT_EQ(first->rangeToReplace, (qm::StringRange{0, 0}));
    EXPECT_EQ(first->replacement.string, newText);
}

// Whatever the text, the runs cover it exactly, in order, without empty runs or repeated colours.
TEST(QMHighlighter, RunsCoverAnyText)
{
    // Most of these break off inside a tag, value, string, comment or number, where a scanner
    // could read past the end. The others add null characters and half of a surrogate pair.
    const QString texts[] = {
        u"<"_qs, u"<!"_qs, u"<a b=\"(1, "_qs, u"a:"_qs, u"a:-"_qs, u"@"_qs, u"/*"_qs, u"#"_qs, u"'"_qs,
        u"\"\\"_qs, u"\n#"_qs, QString(3, QChar(0)), u"<a b=\"c\" d>\n"_qs, u"a{b:1px 'c"_qs, u"x:(1, 2"_qs,
        QString(QChar(0xD800)) + u"\"x"_qs,
    };
    for (const QString &extension : {u"m"_qs, u"swift"_qs, u"cs"_qs, u"js"_qs, u"html"_qs, u"css"_qs, u""_qs}) {
        for (const QString &text : texts) {
            const auto result = QMHighlighter::highlightedStringForString(text, extension, {});
            // Holds the end of the runs seen so far. Each run has to start exactly there, which
            // rules out both gaps and overlaps.
            qsizetype at = 0;
            for (size_t i = 0; i < result.runs.size(); ++i) {
                EXPECT_EQ(result.runs[i].location, at);
                EXPECT_GT(result.runs[i].length, 0);
                if (i > 0) {
                    // Neighbours of the same colour must have been merged into one run.
                    EXPECT_NE(result.runs[i].color, result.runs[i - 1].color);
                }
                at += result.runs[i].length;
            }
            // Catches runs that stop short of the end or go beyond it, which the checks inside the
            // loop cannot see.
            EXPECT_EQ(at, text.size()) << extension.toStdString() << ": " << text.toStdString();
        }
    }
}

} // namespace
