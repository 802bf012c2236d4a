/*
 * Checks how expressions written in one source language come out as Swift for OS X, Swift for iOS
 * and C#. A shared fixture holds the variables and one generator per target; its helper wraps a
 * source string in a new variable and returns the target text. Fixed cases compare that text
 * exactly, along with the flags a generator raises for supporting declarations and the
 * declarations of variables themselves. The last test instead executes the C# translations and
 * compares the numbers with those of the evaluator, so it can catch a wrong meaning that a text
 * comparison would not reveal.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "codegen/core/RandomExpressionTestSupport.h"
#include "CSharpEvaluationTestSupport.h"
#include "SwiftCSharpTestSupport.h"
#include "expressions/PLEvaluator.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Variable.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Variable.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Variable.h"

namespace {

class QMCodeSwiftCSharpExpressionsTest : public SwiftCSharpTest {
protected:
    // The base set-up runs first, since the variables and generators are made through its helpers.
    // The value 0.5 matters beyond this method: the random test repeats it in its literal
    // expressions and in the C# locals, so all three places have to change together.
    void SetUp() override
    {
        SwiftCSharpTest::SetUp();
        for (const char *name : {"a", "b", "x", "w"})
            numberVariable(QString::fromLatin1(name), 0.5);
        osx = generator<QMCodeOSXSwift>();
        ios = generator<QMCodeIOSSwift>();
        cs = generator<QMCodeIOSMonoTouch>();
    }

    // Puts the text into a new variable of the library and asks the variable class that belongs to
    // the given generator for the expression. The same helper therefore serves all three targets.
    // Flags raised on the generator during translation stay readable afterwards.
    QString translated(QMCodeProcedural &code, const QString &text)
    {
        // The counter is raised before use, giving e1, e2 and so on, so several translations in
        // one test do not collide by name.
        auto variable = variableWithText(QStringLiteral("e%1").arg(++count), 13, text);
        return QMCodeProcedural_Variable::variableClassInCode(code)->nodeExpressionOfVariable(*variable, code);
    }

    // The generators last for one test and gather state across its translations, so the order of
    // calls within a test can matter.
    std::shared_ptr<QMCodeOSXSwift> osx;
    std::shared_ptr<QMCodeIOSSwift> ios;
    std::shared_ptr<QMCodeIOSMonoTouch> cs;
    int count = 0;
};

TEST_F(QMCodeSwiftCSharpExpressionsTest, EachLanguageWritesTheOperatorsConstantsAndFunctions)
{
    struct Case {
        const char *source;
        const char *osx;
        const char *ios;
        const char *csharp;
    };
    // Parentheses stay only where precedence needs them: (a - b) - x loses them, a - (b - x) keeps
    // them. For frac(a + b) they are vital: with both at 0.5, (a + b) % 1 is 0, while a + b % 1
    // would be 1. Swift divisions get decimal literals because integer 10 / 4 would be 2, not 2.5.
    // Angles are in degrees, so sin converts its argument and asin its result; the latter is
    // wrapped so that a / asin(x) divides by the whole product.
    const Case cases[] = {
        {"a - (b - x)", "a - (b - x)", "a - (b - x)", "a - (b - x)"},
        {"(a - b) - x", "a - b - x", "a - b - x", "a - b - x"},
        {"10 / 4", "10.0 / 4.0", "10.0 / 4.0", "10.0f / 4.0f"},
        {"10 * 4", "10 * 4", "10 * 4", "10.0f * 4.0f"},
        {"a % 2", "a % 2", "a % 2", "a % 2.0f"},
        {"a == b", "a == b", "a == b", "a == b"},
        {"a != b", "a != b", "a != b", "a != b"},
        {"a > 1 ? a : b", "a > 1 ? a : b", "a > 1 ? a : b", "a > 1.0f ? a : b"},
        {"!(a > b && b > x)", "!(a > b && b > x)", "!(a > b && b > x)", "!(a > b && b > x)"},
        {"PI", "CGFloat(M_PI)", "CGFloat(M_PI)", "NMath.PI"},
        {"true", "true", "true", "true"},
        {"NO", "false", "false", "false"},
        {"min(a, b)", "min(a, b)", "min(a, b)", "NMath.Min(a, b)"},
        {"max(a, b)", "max(a, b)", "max(a, b)", "NMath.Max(a, b)"},
        {"floor(a)", "floor(a)", "floor(a)", "NMath.Floor(a)"},
        {"ceil(a)", "ceil(a)", "ceil(a)", "NMath.Ceiling(a)"},
        {"round(a)", "round(a)", "round(a)", "NMath.Round(a)"},
        {"frac(a)", "fmod(a, 1)", "(a % 1)", "(a % 1)"},
        {"frac(a + b)", "fmod(a + b, 1)", "((a + b) % 1)", "((a + b) % 1)"},
        {"frac(a * b)", "fmod(a * b, 1)", "(a * b % 1)", "(a * b % 1)"},
        {"sin(a + 1)", "sin((a + 1) * CGFloat(M_PI)/180)", "sin((a + 1) * CGFloat(M_PI)/180)",
         "NMath.Sin((a + 1.0f) * NMath.PI/180.0f)"},
        {"cos(a * 2)", "cos(a * 2 * CGFloat(M_PI)/180)", "cos(a * 2 * CGFloat(M_PI)/180)",
         "NMath.Cos(a * 2.0f * NMath.PI/180.0f)"},
        {"tan(a)", "tan(a * CGFloat(M_PI)/180)", "tan(a * CGFloat(M_PI)/180)", "NMath.Tan(a * NMath.PI/180.0f)"},
        {"sqrt(a)", "sqrt(a)", "sqrt(a)", "NMath.Sqrt(a)"},
        {"a / asin(x)", "a / (asin(x) * 180/CGFloat(M_PI))", "a / (asin(x) * 180/CGFloat(M_PI))",
         "a / (NMath.Asin(x) * 180.0f / NMath.PI)"},
        {"acos(x)", "(acos(x) * 180/CGFloat(M_PI))", "(acos(x) * 180/CGFloat(M_PI))",
         "(NMath.Acos(x) * 180.0f / NMath.PI)"},
        {"atan2(a, b)", "(atan2(a, b) * 180/CGFloat(M_PI))", "(atan2(a, b) * 180/CGFloat(M_PI))",
         "(nfloat)(NMath.Atan2(a, b) * 180.0f / NMath.PI)"},
        {"abs(a)", "fabs(a)", "abs(a)", "NMath.Abs(a)"},
        {"makePoint(a, b).x", "NSMakePoint(a, b).x", "CGPointMake(a, b).x", "new CGPoint(a, b).X"},
        {"makeSize(a, b).height", "NSMakeSize(a, b).height", "CGSizeMake(a, b).height", "new CGSize(a, b).Height"},
        {"makeRect(a, b, 1, 2).origin.x", "NSMakeRect(a, b, 1, 2).origin.x", "CGRectMake(a, b, 1, 2).origin.x",
         "new CGRect(a, b, 1.0f, 2.0f).X"},
        {"\"n\" + \"m\"", "\"n\" + \"m\"", "\"n\" + \"m\"", "\"n\" + \"m\""},
        {"\"n\" + stringFromNumber(w)", "\"n\" + \"\\(Int(round(w)))\"", "\"n\" + \"\\(Int(round(w)))\"",
         "\"n\" + NMath.Round(w).ToString()"},
        {"makeColor(1, 0, 0, a)", "NSColor(red: 1, green: 0, blue: 0, alpha: a)",
         "UIColor(red: 1, green: 0, blue: 0, alpha: a)", "UIColor.FromRGBA(1.0f, 0.0f, 0.0f, a)"},
    };
    for (const Case &c : cases) {
        // The source text is added to the message because all rows share these three checks.
        EXPECT_EQ(translated(*osx, c.source), c.osx) << c.source;
        EXPECT_EQ(translated(*ios, c.source), c.ios) << c.source;
        EXPECT_EQ(translated(*cs, c.source), c.csharp) << c.source;
    }
}

TEST_F(QMCodeSwiftCSharpExpressionsTest, ShadowsGradientsAndMissingItemsAskForTheirDeclarations)
{
    // The vertical offset changes sign on iOS, so -3 becomes 3, while the OS X text further down
    // keeps -3.
    EXPECT_EQ(translated(*ios, "makeShadow(makeColor(0, 0, 0, 1), 2, -3, 4)"),
              "NSShadow(color: UIColor(red: 0, green: 0, blue: 0, alpha: 1), offset: CGSizeMake(2, 3), blurRadius: 4)");
    // The negated offset is a conditional here and needs its own parentheses, as a bare minus
    // would bind to a alone and alter the condition.
    EXPECT_EQ(translated(*cs, "makeShadow(makeColor(0, 0, 0, 1), 2, a > 1 ? a : b, 4)"),
              "new NSShadow { ShadowColor = UIColor.FromRGBA(0.0f, 0.0f, 0.0f, 1.0f), ShadowOffset = new CGSize(2.0f, "
              "-(a > 1.0f ? a : b)), ShadowBlurRadius = 4.0f }");
    EXPECT_EQ(translated(*osx, "makeShadow(makeColor(0, 0, 0, 1), 2, -3, 4)"),
              "NSShadow(color: NSColor(red: 0, green: 0, blue: 0, alpha: 1), offset: NSMakeSize(2, -3), blurRadius: 4)");
    EXPECT_TRUE(ios->needsShadowCategory());
    EXPECT_EQ(translated(*ios, "makeShadow(makeColor(0, 0, 0, 1), 2, a, 4)").contains("CGSizeMake(2, -a)"), true);

    // Checked before and after the gradient, which shows that the gradient raises the flag and
    // that the shadow and colour translated earlier on this generator did not.
    EXPECT_FALSE(cs->needsCGColorSpace());
    translated(*cs, "makeGradient(makeColor(0, 0, 0, 1), makeColor(1, 1, 1, 1))");
    EXPECT_TRUE(cs->needsCGColorSpace());

    EXPECT_EQ(translated(*osx, "MISSING_SHADOW"), "missingShadow");
    EXPECT_TRUE(osx->needsMissingShadow());
    EXPECT_EQ(translated(*cs, "MISSING_IMAGE"), "missingImage");
    EXPECT_TRUE(cs->needsMissingImage());
}

TEST_F(QMCodeSwiftCSharpExpressionsTest, VariablesAreNamedTypedAndDeclaredPerLanguage)
{
    auto shared = numberVariable("g", 2, 4);
    EXPECT_EQ(translated(*ios, "g * 2"), "Stylebook.g * 2");
    EXPECT_FALSE(translated(*cs, "g * 2").contains("QKStyle"));
    // From here the same variable yields an error marker in place of an expression, with a
    // different text for Swift and C#. The qualified form has to be checked before this change.
    shared->setUsage(2);
    EXPECT_EQ(translated(*osx, "g"), "!UsageExpressionOfVariableCodeGenError!");
    EXPECT_EQ(translated(*cs, "g"), "!UsageExpressionOfVariableCodMonoTouchGenError!");

    const QMCodeOSXSwift_Variable osxVariables;
    const QMCodeIOSSwift_Variable iosVariables;
    const QMCodeIOSMonoTouch_Variable csVariables;
    // The lookup returns a general item, so the cast may give null; the assertion ends the test
    // before the pointer is dereferenced.
    auto a = std::dynamic_pointer_cast<QMVariable>(library()->itemWithIdentifier("a"));
    ASSERT_TRUE(a);
    // Swift states CGFloat because a bare 0.5 would be inferred as Double. In C# the f suffix is
    // enough for var to infer float.
    EXPECT_EQ(osxVariables.localDeclarationOfVariable(*a, *osx), "let a: CGFloat = 0.5\n");
    EXPECT_EQ(iosVariables.localDeclarationOfVariable(*a, *ios), "let a: CGFloat = 0.5\n");
    EXPECT_EQ(csVariables.localDeclarationOfVariable(*a, *cs), "var a = 0.5f;\n");
    auto corner = library()->addVariableWithName("corner", 6);
    corner->setPointValue(qm::Point(1.5, 2));
    EXPECT_EQ(csVariables.localDeclarationOfVariable(*corner, *cs), "var corner = new CGPoint(1.5f, 2.0f);\n");
    EXPECT_EQ(iosVariables.localDeclarationOfVariable(*corner, *ios), "let corner = CGPointMake(1.5, 2)\n");
    // Error markers start and end with an exclamation mark, so its absence shows that types 2 to
    // 11 each have a C# name. Type 12, checked below, yields the marker.
    for (int type = 2; type <= 11; ++type)
        EXPECT_FALSE(QMCodeIOSMonoTouch_Variable::typeExpressionForVariableType(type).contains('!'));
    EXPECT_EQ(QMCodeOSXSwift_Variable::typeExpressionForVariableType(10), "NSRect");
    EXPECT_EQ(QMCodeIOSSwift_Variable::typeExpressionForVariableType(5), "UIColor");
    EXPECT_EQ(QMCodeIOSMonoTouch_Variable::typeExpressionForVariableType(12), "!typeExpressionMonoTouchCodeGenError!");
}

// Random trees of arithmetic, comparisons, conditionals and built-ins, translated to C#, compiled
// against stubs that compute as the platform does and run under mono, give the evaluator's
// values. Float literals compute in single precision, hence the tolerance.
TEST_F(QMCodeSwiftCSharpExpressionsTest, RandomExpressionsRunAsCSharpGiveTheEvaluatorsValues)
{
    // Both tools are needed, one to compile the C# and the other to run it, so the test is skipped
    // if either is absent.
    if (!qmtest::hasTool(QStringLiteral("mcs")) || !qmtest::hasTool(QStringLiteral("mono")))
        GTEST_SKIP() << "no mcs or mono";
    qmtest::RandomExpressions random({5, 0, {},
                                      {QStringLiteral("(# + #)"), QStringLiteral("(# - #)"),
                                       QStringLiteral("(# * #)"), QStringLiteral("(# / #)"),
                                       QStringLiteral("(# % #)"), QStringLiteral("(-#)"), QStringLiteral("frac(#)"),
                                       QStringLiteral("floor(#)"), QStringLiteral("sin(#)"),
                                       QStringLiteral("max(#, #)"), QStringLiteral("abs(#)"),
                                       QStringLiteral("(# / atan2(#, #))"), QStringLiteral("($ ? # : #)"),
                                       QStringLiteral("($ ? # : #)")},
                                      qmtest::randomConditionForms()});
    // Seeds over the library's a, b and x (0.5 each), with the same expression in literals.
    std::vector<std::pair<QString, QString>> sources = {
        {"frac(a + b)", "frac(0.5 + 0.5)"}, {"frac(a * 3 + b)", "frac(0.5 * 3 + 0.5)"},
        {"2 - frac(a - 3)", "2 - frac(0.5 - 3)"}, {"a / asin(x)", "0.5 / asin(0.5)"},
        {"a / acos(x) * 2", "0.5 / acos(0.5) * 2"}, {"b / atan2(a, x)", "0.5 / atan2(0.5, 0.5)"}};
    // Random texts serve as both halves of the pair, unlike the six seeds, which name variables.
    // Together they make 126 expressions.
    for (int i = 0; i < 120; ++i) {
        const QString text = random.next();
        sources.emplace_back(text, text);
    }
    QStringList expressions;
    std::vector<double> expected;
    for (const auto &[text, literal] : sources) {
        // The evaluator receives only a string and no library, hence the literal form, while the
        // generator translates the form with variables. Both result lists grow in step with the
        // sources, so one index addresses all three.
        const PLValue value = PLEvaluator::evaluateExpression(literal);
        ASSERT_TRUE(value.isNumber()) << literal.toStdString();
        expected.push_back(value.toNumber());
        expressions.append(translated(*cs, text));
    }
    QString errors;
    // The locals repeat the fixture's values for a, b and x; a seed using another variable would
    // need it declared here too.
    const std::vector<double> values = qmtest::valuesOfCSharpExpressions(
        QStringLiteral("        nfloat a = (nfloat)0.5, b = (nfloat)0.5, x = (nfloat)0.5;\n"), expressions, &errors);
    // Stops on a count mismatch, which would otherwise let the loop below index past the end of a
    // list, and shows the collected errors.
    ASSERT_EQ(values.size(), expected.size()) << errors.toStdString();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QString where = sources[i].first + QStringLiteral(" -> ") + expressions[qsizetype(i)];
        // NaN is unequal even to itself, so it needs its own check and must skip the comparison
        // below.
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(values[i])) << where.toStdString();
            continue;
        }
        // The tolerance is relative above 1 and absolute below: 0.025 for an expected 250, 0.0001
        // for 0.5. For an infinite expectation it is zero, since an infinite tolerance would
        // accept any finite value.
        const double tolerance = std::isinf(expected[i]) ? 0 : 1e-4 * std::max(1.0, std::abs(expected[i]));
        // Equality is tested first because subtracting equal infinities gives NaN, which would
        // fail the tolerance test.
        EXPECT_TRUE(values[i] == expected[i] || std::abs(values[i] - expected[i]) <= tolerance)
            << where.toStdString() << ": " << values[i] << " instead of " << expected[i];
    }
}

} // namespace
