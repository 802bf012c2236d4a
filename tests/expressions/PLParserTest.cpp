/*
 * Runs the expression parser on short texts and compares the outcome, a tree or an error, with an
 * expected string. Most rows go through parseExpression and treeForm, which flatten a tree to
 * numeric tags, optional values and bracketed subnodes. Two tests scan the text themselves and
 * hand the tokens to PLParser::parseTokens, to check what the parser takes from its tokens. The
 * last test bounds the nesting depth.
 */
#include <gtest/gtest.h>

#include "FakeContext.h"
#include "expressions/PLParser.h"
#include "expressions/PLScanner.h"

namespace {

// Folds both outcomes into one string, so a table row can expect a tree or an error in the same
// column. The two expectations hold the contract of parseExpression: the error is set when no root
// comes back and stays unset when one does.
QString parse(const QString &text, bool positions)
{
    std::optional<PLError> error;
    auto root = parseExpression(text, &error);
    if (!root) {
        EXPECT_TRUE(error.has_value());
        return error ? QStringLiteral("ERR %1 @%2+%3").arg(error->message()).arg(error->position().location).arg(error->position().length)
                     : QStringLiteral("ERR none");
    }
    EXPECT_FALSE(error.has_value());
    return treeForm(*root, positions);
}

} // namespace

TEST(PLParser, TreesAndErrors)
{
    // A node reads as tag, then ":value" if it has one, then its subnodes in brackets. "1 + 2 * 3"
    // gives 30(10:1 32(10:2 10:3)): the product sits inside the sum, so it binds tighter. The
    // comparison row nests wholly to the left, so == and < share one level. An error at the end of
    // the text is placed one past its length: "1 +" has three units and reports @4.
    struct {
        const char16_t *text;
        const char16_t *expected;
    } cases[] = {
        {u"", u"ERR Empty expression @1+1"},
        {u"1 +", u"ERR Incomplete expression @4+1"},
        {u"1 2", u"ERR Expression is already complete, 2 is unexpected @2+1"},
        {u"1 2.5", u"ERR Expression is already complete, 2.5 is unexpected @2+3"},
        {u"c ? 1", u"ERR Expecting : but end is unexpected @6+1"},
        {u"c ? 1 , 2", u"ERR Expecting : but , is unexpected @6+1"},
        {u"a ? b : c ? d : e", u"3(0:a 0:b 3(0:c 0:d 0:e))"},
        {u"a ? b ? c : d : e", u"3(0:a 3(0:b 0:c 0:d) 0:e)"},
        {u"1 - 2 - 3", u"31(31(10:1 10:2) 10:3)"},
        {u"1 + 2 * 3", u"30(10:1 32(10:2 10:3))"},
        {u"1 * 2 / 3 % 4", u"34(33(32(10:1 10:2) 10:3) 10:4)"},
        {u"-a.x", u"35(72(0:a))"},
        {u"!a && b", u"60(62(0:a) 0:b)"},
        {u"--1", u"35(35(10:1))"},
        {u"a || b && c", u"61(0:a 60(0:b 0:c))"},
        {u"a == b != c < d <= e > f >= g", u"55(54(53(52(51(50(0:a 0:b) 0:c) 0:d) 0:e) 0:f) 0:g)"},
        {u"a < b + c == d", u"50(52(0:a 30(0:b 0:c)) 0:d)"},
        {u"a.b", u"ERR Unknown accessor 'b' @2+1"},
        {u"r.origin.x", u"72(70(0:r))"},
        {u"r.size.width + s.height + t.y + t.length", u"30(30(30(74(71(0:r)) 75(0:s)) 73(0:t)) 76(0:t))"},
        {u"f(1, 2,)", u"2(4:f 10:1 10:2)"},
        {u"f()", u"2(4:f)"},
        {u"f(g(1), (2))", u"2(4:f 2(4:g 10:1) 10:2)"},
        {u"f(, 1)", u"ERR Unexpected , @2+1"},
        {u"f(1 2)", u"ERR Expecting , or ) @4+1"},
        {u"f(1", u"ERR Expecting , or ) @4+1"},
        {u"f(", u"ERR Missing closing ) @3+1"},
        {u"f(1,", u"ERR Missing closing ) @5+1"},
        {u"(1 + 2", u"ERR Missing closing ) @7+1"},
        {u"()", u"ERR Unexpected ) @1+1"},
        {u"r.z", u"ERR Unknown accessor 'z' @2+1"},
        {u"r.1", u"ERR Expecting access identifier (such as .height or .x) instead of 1 @2+1"},
        {u"r.", u"ERR Expecting access identifier (such as .height or .x) instead of end @3+1"},
        {u"r.X", u"ERR Unknown accessor 'X' @2+1"},
        {u"+1", u"ERR Unexpected + @0+1"},
        {u"PI", u"5:PI"},
        {u"PI()", u"2(4:PI)"},
        {u"YES", u"5:YES"},
        {u"Yes", u"0:Yes"},
        {u"MISSING_COLOR", u"5:MISSING_COLOR"},
        {u"'s' + 1.5", u"30(11:s 10:1.5)"},
        {u"(((1)))", u"10:1"},
        {u"1 ? :", u"ERR Unexpected : @4+1"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(parse(text, false).toStdString(), QString::fromUtf16(c.expected).toStdString());
    }
}

TEST(PLParser, NodePositionsFollowTheirTokens)
{
    // Here each node also carries @location+length. A binary operator or conditional takes the
    // place of its operator sign, an accessor runs from the point to the end of its name, and a
    // call runs from its name to the closing bracket: " max( 1 , x )" gives 2@1+12. Brackets that
    // only group leave no trace.
    struct {
        const char16_t *text;
        const char16_t *expected;
    } cases[] = {
        {u"a+b", u"30@1+1(0:a@0+1 0:b@2+1)"},
        {u" max( 1 , x )", u"2@1+12(4:max@1+3 10:1@6+1 0:x@10+1)"},
        {u"c ? 'é' : \"z\"", u"3@2+1(0:c@0+1 11:é@4+3 11:z@10+3)"},
        {u"-r . width", u"35@0+1(74@3+7(0:r@1+1))"},
        {u"!(a)", u"62@0+1(0:a@2+1)"},
        {u"true && PI", u"60@5+2(5:true@0+4 5:PI@8+2)"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(parse(text, true).toStdString(), QString::fromUtf16(c.expected).toStdString());
    }
    // Positions count UTF-16 code units: the emoji is two of them.
    EXPECT_EQ(parse(QString::fromUtf16(u"'\U0001F600' == x"), true).toStdString(), "50@5+2(11:\U0001F600@0+4 0:x@8+1)");
}

TEST(PLParser, SourceComesFromTheTokens)
{
    static FakeSource source;
    // The false leaves comments out of the tokens, and the null error pointer selects the lenient
    // scan.
    auto tokens = PLScanner::scanCode(QStringLiteral("f(a) + 1"), &source, false, nullptr);
    // Starts with an error already set, so the check below proves that a successful parse clears
    // it.
    std::optional<PLError> error = PLError();
    auto root = PLParser::parseTokens(*tokens, error);
    ASSERT_TRUE(root);
    EXPECT_FALSE(error);
    // The parser gets no source of its own, so the nodes can only have it from the tokens.
    root->applyToEach([](PLNode &n) { EXPECT_EQ(n.source(), &source); });
    tokens = PLScanner::scanCode(QStringLiteral("f("), &source, false, nullptr);
    EXPECT_FALSE(PLParser::parseTokens(*tokens, error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->source(), &source);
}

TEST(PLParser, CommentTokensAreUnexpected)
{
    // With true as third argument the scanner keeps comments as tokens. The parser accepts no such
    // token, so tokens meant for parsing must be scanned without them. The message shows the
    // comment's value, "*c", which lacks the first slash and the closing mark.
    auto tokens = PLScanner::scanCode(QStringLiteral("/*c*/ 1"), nullptr, true, nullptr);
    std::optional<PLError> error;
    EXPECT_FALSE(PLParser::parseTokens(*tokens, error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message().toStdString(), "Unexpected *c");
}

TEST(PLParser, DeepNestingIsRefusedNotOverflowed)
{
    // Each text grows the tree or the recursion along another path: brackets, signs, sums,
    // accessors, comparisons, conditionals and calls. A plain chain such as 1 + 1 + 1 counts as
    // nested too, since it leans left and becomes as deep as it has operators, which a recursive
    // walk would pay for in stack.
    for (const QString &text : {QString(100000, QLatin1Char('(')) + QStringLiteral("1"),
                                QString(100000, QLatin1Char('-')) + QStringLiteral("1"),
                                QStringLiteral("1") + QStringLiteral(" + 1").repeated(200000),
                                QStringLiteral("a") + QStringLiteral(".origin").repeated(100000),
                                QStringLiteral("'a'") + QStringLiteral(" == 'a'").repeated(100000),
                                QStringLiteral("a ? ").repeated(5000) + QStringLiteral("1") + QStringLiteral(" : 2").repeated(5000),
                                QStringLiteral("f(").repeated(5000)}) {
        std::optional<PLError> error;
        EXPECT_FALSE(parseExpression(text, &error));
        ASSERT_TRUE(error);
        // Several of these texts also lack closing brackets, so this message shows that the depth
        // limit was met before the end of the text.
        EXPECT_EQ(error->message().toStdString(), "Expression is nested too deeply");
    }
    // Ordinary depth still parses.
    EXPECT_TRUE(parseExpression(QString(200, QLatin1Char('(')) + QStringLiteral("1") + QString(200, QLatin1Char(')'))));
    // Together with the loop above this pins the limit only loosely: 200 levels must pass, 5000
    // calls or conditionals must not.
    EXPECT_TRUE(parseExpression(QStringLiteral("1") + QStringLiteral(" + 1").repeated(200)));
}
