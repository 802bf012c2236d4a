/*
 * Checks the Objective-C text generated for variables, expressions, fonts and images by comparing
 * it with literal strings, for an OS X and an iOS generator. The fixture fills a fresh library
 * with variables before a test starts, and the tests then put expressions into further variables
 * and ask the generator's class for variables, fonts or images to spell them. Generators remember
 * what they were asked for, such as missing items or registered identifiers, so some checks depend
 * on the order of calls on one generator. The last test goes beyond text: it compiles the
 * translations as plain C, runs them and compares the numbers with the evaluator.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "codegen/core/RandomExpressionTestSupport.h"
#include "ObjectiveCTestSupport.h"
#include "codegen/core/QMCodeProcedural_Font.h"
#include "codegen/core/QMCodeProcedural_Image.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "expressions/PLEvaluator.h"
#include "library/QMFont.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMValueProviderFunction.h"
#include "library/QMVariable.h"

namespace {

// Variables, expressions, fonts and images of both targets side by side.
class QMCodeObjectiveCExpressionsTest : public ObjectiveCTest {
protected:
    // The base fixture must be set up first, because the variables go into its library. The value
    // 0.5 has to match the C declarations and the literal substitution in the compiled test;
    // change it in one place alone and that test compares results for different inputs.
    void SetUp() override
    {
        ObjectiveCTest::SetUp();
        for (const char *name : {"a", "b", "x", "y"})
            numberVariable(QString::fromLatin1(name), 0.5);
    }
    std::shared_ptr<QMVariable> numberVariable(const QString &name, double value)
    {
        auto variable = library()->addVariableWithName(name, 0);
        variable->setDoubleValue(value);
        variable->setUsage(0);
        return variable;
    }
    // Makes a variable whose value is the parsed text; the callers pass kind 13 for a plain
    // expression and 14 for a function. A parse error is reported with ADD_FAILURE rather than an
    // ASSERT macro, since those return without a value and cannot be used in a function that
    // returns one.
    std::shared_ptr<QMVariable> variableWithText(const QString &name, int kind, const QString &text)
    {
        auto variable = library()->addVariableWithName(name, kind);
        // The cast is unchecked, so the kind passed in must be one whose value provider is an
        // expression provider.
        auto provider = std::static_pointer_cast<QMValueProviderExpression>(variable->valueProvider());
        if (const auto error = provider->setExpression(text, {}, nullptr))
            ADD_FAILURE() << error->message().toStdString() << " in " << text.toStdString();
        variable->setUsage(0);
        return variable;
    }
    // Wraps the text in a new expression variable and returns the target's spelling of that
    // variable's node tree. The counter gives the variables the names e1, e2 and so on, so
    // translating the same text for two targets adds two separate variables to the library.
    QString translated(QMCodeProcedural &code, const QString &text)
    {
        auto variable = variableWithText(QStringLiteral("e%1").arg(++count), 13, text);
        return QMCodeProcedural_Variable::variableClassInCode(code)->nodeExpressionOfVariable(*variable, code);
    }
    const QMCodeProcedural_Variable &variables(QMCodeProcedural &code)
    {
        return *QMCodeProcedural_Variable::variableClassInCode(code);
    }
    int count = 0;
};

// Angles are in degrees in the source and in radians in C, so sine arguments are multiplied by
// M_PI/180 and arcsine results by 180/M_PI. A product needs no parentheses before that factor, but
// a sum does: without them, a + b * M_PI/180 would convert b alone. The inverse functions are
// wrapped as a whole for the same reason, as a / asin(x) * 180/M_PI would multiply the quotient
// instead of the divisor.
TEST_F(QMCodeObjectiveCExpressionsTest, OperatorsFunctionsAndConstants)
{
    library()->addVariableWithName("s", 4)->setUsage(0);
    library()->addVariableWithName("p", 6)->setUsage(0);
    library()->addVariableWithName("q", 6)->setUsage(0);
    library()->addVariableWithName("r", 8)->setUsage(0);
    library()->addVariableWithName("z", 7)->setUsage(0);
    auto osx = generator(kOSX);
    auto ios = generator(kIOS);
    // A null third column means that iOS shares the OS X text; a row fills it in where AppKit and
    // UIKit or Core Graphics use different names.
    const struct {
        const char *text, *osx, *ios;
    } rows[] = {
        {"a + b * sin(x)", "a + b * sin(x * M_PI/180)", nullptr},
        {"sin(a + b)", "sin((a + b) * M_PI/180)", nullptr},
        {"sin(x * y)", "sin(x * y * M_PI/180)", nullptr},
        {"cos(x - y) + tan(3)", "cos((x - y) * M_PI/180) + tan(3 * M_PI/180)", nullptr},
        {"s + stringFromNumber(a)", "[s stringByAppendingFormat: @\"%ld\", (NSInteger)round(a)]", nullptr},
        {"s + s", "[s stringByAppendingString: s]", nullptr},
        {"stringFromNumber(a)", "[NSString stringWithFormat: @\"%ld\", (long)round(a)]", nullptr},
        {"s == s", "[s isEqualToString: s]", nullptr},
        {"s != s", "![s isEqualToString: s]", nullptr},
        {"p == q", "NSEqualPoints(p, q)", "CGPointEqualToPoint(p, q)"},
        {"p != q", "!NSEqualPoints(p, q)", "!CGPointEqualToPoint(p, q)"},
        {"r == r", "NSEqualRects(r, r)", "CGRectEqualToRect(r, r)"},
        {"z != z", "!NSEqualSizes(z, z)", "!CGSizeEqualToSize(z, z)"},
        {"a == b", "a == b", nullptr},
        {"a % b", "fmod(a, b)", nullptr},
        {"min(a, b) + max(a, b)", "MIN(a, b) + MAX(a, b)", nullptr},
        {"floor(a) + ceil(b) + round(x) + frac(y)", "floor(a) + ceil(b) + round(x) + fmod(y, 1)", nullptr},
        {"sqrt(a) + abs(b)", "sqrt(a) + fabs(b)", nullptr},
        {"a / asin(x)", "a / (asin(x) * 180/M_PI)", nullptr},
        {"a / acos(x)", "a / (acos(x) * 180/M_PI)", nullptr},
        {"a / atan2(x, y)", "a / (atan2(x, y) * 180/M_PI)", nullptr},
        {"makeColor(a, b, x, 1)", "[NSColor colorWithCalibratedRed: a green: b blue: x alpha: 1]",
         "[UIColor colorWithRed: a green: b blue: x alpha: 1]"},
        {"makePoint(a, b)", "NSMakePoint(a, b)", "CGPointMake(a, b)"},
        {"makeSize(a, b)", "NSMakeSize(a, b)", "CGSizeMake(a, b)"},
        {"makeRect(a, b, x, y)", "NSMakeRect(a, b, x, y)", "CGRectMake(a, b, x, y)"},
        {"PI", "M_PI", nullptr},
        {"true", "YES", nullptr},
        {"NO", "NO", nullptr},
    };
    // Both generators are reused for the whole table, so a translation must not depend on the rows
    // that came before it.
    for (const auto &row : rows) {
        EXPECT_EQ(translated(*osx, QString::fromLatin1(row.text)), row.osx) << row.text;
        EXPECT_EQ(translated(*ios, QString::fromLatin1(row.text)), row.ios ? row.ios : row.osx) << row.text;
    }
    // Names outside the tables.
    EXPECT_EQ(variables(*osx).expressionOfNodeConstant("pi", nullptr, *osx), "!ExpressionOfNodeConstantCodeGenError!");
    // A type without an equality form gives the marker used for function expressions, not the one
    // for constants.
    EXPECT_EQ(variables(*ios).equalityExpressionForLeft("l", "r", 12, false, nullptr, *ios),
              "!FunctionExpressionForFunctionIdentifierCodeGenError!");
    // An unknown function name is written as a plain C call with its arguments unchanged. This
    // fits function variables, which are declared as C functions.
    EXPECT_EQ(variables(*osx).functionExpressionForFunctionIdentifier("area", {"a", "b"}, {80, 80}, nullptr, *osx),
              "area(a, b)");
}

// Naming a missing item has a side effect: the generator notes that its declaration is needed. All
// rows share one generator, so the check before each call also shows that asking for the earlier
// items did not raise this item's flag.
TEST_F(QMCodeObjectiveCExpressionsTest, MissingItemsAskForTheirDeclarations)
{
    auto ios = generator(kIOS);
    const struct {
        const char *name, *text;
        bool (QMCodeProcedural::*flag)() const;
    } rows[] = {
        {"MISSING_COLOR", "missingColor", &QMCodeProcedural::needsMissingColor},
        {"MISSING_GRADIENT", "missingGradient", &QMCodeProcedural::needsMissingGradient},
        {"MISSING_SHADOW", "missingShadow", &QMCodeProcedural::needsMissingShadow},
        {"MISSING_IMAGE", "missingImage", &QMCodeProcedural::needsMissingImage},
    };
    for (const auto &row : rows) {
        EXPECT_FALSE(((*ios).*row.flag)());
        EXPECT_EQ(variables(*ios).expressionOfNodeConstant(row.name, nullptr, *ios), row.text);
        EXPECT_TRUE(((*ios).*row.flag)()) << row.name;
    }
}

TEST_F(QMCodeObjectiveCExpressionsTest, ShadowsAndGradientsMadeByFunctions)
{
    const auto call = [&](QMCodeObjectiveC &code, const char *function, const QStringList &arguments,
                          const std::vector<int> &priorities) {
        return variables(code).functionExpressionForFunctionIdentifier(QString::fromLatin1(function), arguments,
                                                                       priorities, nullptr, code);
    };
    auto osx = generator(kOSX);
    auto ios = generator(kIOS);
    // UIKit's y axis points down: the vertical offset is negated, a sum as a whole.
    const struct {
        const char *y;
        // How tightly the text binds, which decides how a minus can be put in front. Literals
        // (80), a unary minus (60) and products (50) take or lose a leading minus directly, so -a
        // * b becomes a * b. Sums (40) and conditionals (0) are wrapped, because in -a + b the
        // leading minus belongs to a alone and dropping it would give a + b instead of a - b.
        int priority;
        const char *osx, *ios;
    } rows[] = {
        {"3", 80, "3", "-3"},
        {"-3", 80, "-3", "3"},
        {"-a", 60, "-a", "a"},
        {"a * b", 50, "a * b", "-a * b"},
        {"-a * b", 50, "-a * b", "a * b"},
        {"a + b", 40, "a + b", "-(a + b)"},
        {"-a + b", 40, "-a + b", "-(-a + b)"},
        {"a > b ? 1 : 2", 0, "a > b ? 1 : 2", "-(a > b ? 1 : 2)"},
    };
    // The second and fourth arguments stay the same on both targets; the third is the one that
    // changes sign.
    for (const auto &row : rows) {
        const QStringList arguments = {"c", "2", QString::fromLatin1(row.y), "4"};
        EXPECT_EQ(call(*osx, "makeShadow", arguments, {80, 80, row.priority, 80}),
                  QStringLiteral("[NSShadow shadowWithColor: c offset: CGSizeMake(2, %1) blurRadius: 4]").arg(row.osx));
        EXPECT_EQ(call(*ios, "makeShadow", arguments, {80, 80, row.priority, 80}),
                  QStringLiteral("[NSShadow shadowWithColor: c offset: CGSizeMake(2, %1) blurRadius: 4]").arg(row.ios))
            << row.y;
    }
    // Building a shadow sets this flag on either target, because
    // shadowWithColor:offset:blurRadius: comes from a category that the output must then include.
    EXPECT_TRUE(osx->needsShadowCategory());
    EXPECT_TRUE(ios->needsShadowCategory());

    // An explicit autorelease does not compile under automatic reference counting.
    EXPECT_EQ(call(*generator(kOSX, 0), "makeGradient", {"c", "d"}, {80, 80}),
              "[[NSGradient.alloc initWithStartingColor: c endingColor: d] autorelease]");
    EXPECT_EQ(call(*generator(kOSX, 1), "makeGradient", {"c", "d"}, {80, 80}),
              "[NSGradient.alloc initWithStartingColor: c endingColor: d]");
    EXPECT_EQ(call(*generator(kOSX, 2), "makeGradient", {"c", "d"}, {80, 80}),
              "[[NSGradient.alloc initWithStartingColor: c endingColor: d] autorelease]");
    // The iOS form is a class method that returns an object, so the text has no alloc and no
    // autorelease. It also makes the generator ask for a color space.
    EXPECT_EQ(call(*ios, "makeGradient", {"c", "d"}, {80, 80}), "[QKGradient gradientWithStartingColor: c endingColor: d]");
    EXPECT_TRUE(ios->needsCGColorSpace());
}

TEST_F(QMCodeObjectiveCExpressionsTest, TypeNamesAndFunctionVariables)
{
    auto ios = generator(kIOS);
    auto osx = generator(kOSX);
    // These type numbers are not the kinds passed to addVariableWithName: 6 makes a point variable
    // there and names a gradient here. Pointer types end in a space, value types such as NSRect do
    // not, so the spelling can be followed directly by a name.
    EXPECT_EQ(variables(*ios).typeExpressionOfType(7, *ios), "NSShadow* ");
    EXPECT_EQ(variables(*ios).typeExpressionOfType(6, *ios), "CGGradientRef");
    EXPECT_EQ(variables(*osx).typeExpressionOfType(6, *osx), "NSGradient* ");
    EXPECT_EQ(variables(*osx).typeExpressionOfType(10, *osx), "NSRect");
    EXPECT_EQ(variables(*ios).typeExpressionOfType(10, *ios), "CGRect");
    // The flag changes how gradients are spelled from here on, so the Core Graphics spelling has
    // to be checked before it is set.
    ios->setNeedsGradientClass(true);
    EXPECT_EQ(variables(*ios).typeExpressionOfType(6, *ios), "QKGradient* ");

    // The names w and h are not variables in the library, so they become the function's CGFloat
    // parameters, in the order shown in the text.
    auto area = variableWithText("area", 14, "w * h");
    auto ratio = variableWithText("ratio", 14, "2 / 3");
    auto code = generator(kOSX);
    EXPECT_EQ(variables(*code).globalFunctionDeclarationOfVariable(*area, *code),
              "CGFloat area(CGFloat w, CGFloat h)\n{\n    return w * h;\n}\n\n");
    // Whole numbers are written with a decimal point because C would otherwise divide integers: 2
    // / 3 is 0, while 2.0 / 3.0 is about 0.667. A function without free names gets empty
    // parentheses.
    EXPECT_EQ(variables(*code).globalFunctionDeclarationOfVariable(*ratio, *code),
              "CGFloat ratio()\n{\n    return 2.0 / 3.0;\n}\n\n");
    // Declaring the function registers its own name and its parameters' names with the generator.
    EXPECT_TRUE(code->registeredIdentifiers().contains("area"));
    EXPECT_TRUE(code->registeredIdentifiers().contains("w"));

    // Arguments take the names callers pass: a gradient object where the drawing has those.
    auto blend = variableWithText("blend", 14, "gradient");
    auto provider = std::dynamic_pointer_cast<QMValueProviderFunction>(blend->valueProvider());
    ASSERT_TRUE(provider);
    // Type 6 makes the argument a gradient, which the text alone does not say. The cast above is
    // checked with a fatal assertion because the provider is dereferenced here.
    provider->setArguments(QMValueProviderFunction::argumentsWithIdentifiers({"gradient"}, {6}));
    auto gradients = generator(kIOS);
    gradients->setNeedsGradientClass(true);
    const QString declared = variables(*gradients).globalFunctionDeclarationOfVariable(*blend, *gradients);
    // The two spaces after the return type are expected: the pointer spelling ends in one and the
    // declaration adds another. The parameter has just the first.
    EXPECT_TRUE(declared.startsWith("QKGradient*  blend(QKGradient* gradient)\n")) << declared.toStdString();
}

// A size that equals one of the platform's standard sizes is written as the platform's property,
// others as the number itself. The match is exact, so 13 on OS X becomes NSFont.systemFontSize and
// 13.5 stays 13.5.
TEST_F(QMCodeObjectiveCExpressionsTest, FontsAndNamedSizes)
{
    auto osx = generator(kOSX);
    auto ios = generator(kIOS);
    const auto font = [&](QMCodeObjectiveC &code, QMFont &f, const char *size) {
        return code.codeGenClassOfObject<QMCodeProcedural_Font>(&f)->usageExpressionForSizeExpression(
            QString::fromLatin1(size), f, code);
    };
    auto osxSystem = QMFont::systemFontWithName("systemFont", QMFont::OSX);
    auto iosSystem = QMFont::systemFontWithName("boldSystemFont", QMFont::IOS);
    const struct {
        const char *size, *osx;
    } osxSizes[] = {
        {"10", "NSFont.labelFontSize"},
        {"11", "NSFont.smallSystemFontSize"},
        {"13", "NSFont.systemFontSize"},
        {"9", "[NSFont systemFontSizeForControlSize: NSMiniControlSize]"},
        {"12", "12"},
        {"13.5", "13.5"},
    };
    for (const auto &row : osxSizes)
        EXPECT_EQ(font(*osx, *osxSystem, row.size), QStringLiteral("[NSFont systemFontOfSize: %1]").arg(row.osx));
    const struct {
        const char *size, *ios;
    } iosSizes[] = {
        {"17", "UIFont.labelFontSize"},   {"18", "UIFont.buttonFontSize"}, {"12", "UIFont.smallSystemFontSize"},
        {"14", "UIFont.systemFontSize"}, {"17.5", "17.5"},               {"13", "13"},
    };
    for (const auto &row : iosSizes)
        EXPECT_EQ(font(*ios, *iosSystem, row.size), QStringLiteral("[UIFont boldSystemFontOfSize: %1]").arg(row.ios));
    // A platform's font elsewhere is a named font with the size as it is.
    EXPECT_EQ(font(*osx, *iosSystem, "17"), "[NSFont fontWithName: @\"Helvetica\" size: 17]");
    // The expected name is read from the font itself, since the font that stands for the system
    // font depends on the machine running the test.
    EXPECT_EQ(font(*ios, *osxSystem, "13"), QStringLiteral("[UIFont fontWithName: @\"%1\" size: 13]")
                                                 .arg(osxSystem->nsFont()->fontName()));
    auto named = QMFont::fontWithFamily("Helvetica", "Bold", "Helvetica-Bold", QMFont::IOS);
    // Named sizes are not limited to system fonts. They apply when the font belongs to the target
    // platform, so 17 is replaced for this iOS font on iOS.
    EXPECT_EQ(font(*ios, *named, "17"), "[UIFont fontWithName: @\"Helvetica-Bold\" size: UIFont.labelFontSize]");
    EXPECT_EQ(font(*ios, *named, "16"), "[UIFont fontWithName: @\"Helvetica-Bold\" size: 16]");
    // Size 10 would be NSFont.labelFontSize for an OS X font, but this one belongs to iOS and
    // keeps the number.
    EXPECT_EQ(font(*osx, *named, "10"), "[NSFont fontWithName: @\"Helvetica-Bold\" size: 10]");
    // A font this machine draws with another family keeps its own name.
    auto substituted = QMFont::fontWithFamily("Avenir Next", "Heavy", "AvenirNext-Heavy", QMFont::IOS);
    EXPECT_EQ(font(*ios, *substituted, "16"), "[UIFont fontWithName: @\"AvenirNext-Heavy\" size: 16]");
    EXPECT_EQ(font(*osx, *substituted, "12"), "[NSFont fontWithName: @\"AvenirNext-Heavy\" size: 12]");
    // A document's font name nothing here draws stays inside its literal.
    auto crafted = QMFont::fontWithFamily("X", "Y", "A\"]; evil(); @[@\"", QMFont::OSX);
    // Fixes the precondition of the next check: the name has to be one for which no local font was
    // found.
    ASSERT_FALSE(crafted->nsFont());
    // Both quotes in the name come out with a backslash, so the string literal ends at the last
    // quote and the rest of the name remains text.
    EXPECT_EQ(font(*ios, *crafted, "16"), "[UIFont fontWithName: @\"A\\\"]; evil(); @[@\\\"\" size: 16]");
}

// The declaration adds the .png extension to the library name, and the variable in the generated
// code takes the name without it.
TEST_F(QMCodeObjectiveCExpressionsTest, ImagesAreLoadedByName)
{
    auto image = std::dynamic_pointer_cast<QMImage>(library()->addImageWithName("logo"));
    ASSERT_TRUE(image);
    image->setUsage(0);
    auto osx = generator(kOSX);
    auto ios = generator(kIOS);
    const auto declaration = [&](QMCodeObjectiveC &code) {
        return code.codeGenClassOfObject<QMCodeProcedural_Image>(image.get())->declarationOfImage(*image, code);
    };
    EXPECT_EQ(declaration(*osx), "NSImage* logo = [NSImage imageNamed: @\"logo.png\"];\n");
    EXPECT_EQ(declaration(*ios), "UIImage* logo = [UIImage imageNamed: @\"logo.png\"];\n");
}

// Random trees of arithmetic, comparisons, conditionals and the numeric functions, translated
// for both targets, compiled with clang into a small program and run, give the evaluator's
// values.
TEST_F(QMCodeObjectiveCExpressionsTest, RandomExpressionsCompiledGiveTheEvaluatorsValues)
{
    if (QStandardPaths::findExecutable(QStringLiteral("clang")).isEmpty())
        GTEST_SKIP() << "clang is not installed";
    // In these forms # takes the place of a number and $ of a condition, as the conditional form
    // shows. The arguments of asin and acos go through frac, whose result lies between -1 and 1,
    // and those of sqrt through abs, so they stay in the functions' domains. Divisions and
    // remainders can still give infinity or NaN.
    qmtest::RandomExpressions random({5, 3, QStringLiteral("abxy"),
                                      {QStringLiteral("(# + #)"), QStringLiteral("(# - #)"), QStringLiteral("(# * #)"),
                                       QStringLiteral("(# / #)"), QStringLiteral("(# % #)"), QStringLiteral("(-#)"),
                                       QStringLiteral("frac(#)"), QStringLiteral("floor(#)"), QStringLiteral("sin(#)"),
                                       QStringLiteral("cos(#)"), QStringLiteral("max(#, #)"), QStringLiteral("min(#, #)"),
                                       QStringLiteral("abs(#)"), QStringLiteral("(# / atan2(#, #))"),
                                       QStringLiteral("(# / asin(frac(#)))"), QStringLiteral("acos(frac(#))"),
                                       QStringLiteral("sqrt(abs(#))"), QStringLiteral("ceil(#) + round(#)"),
                                       QStringLiteral("($ ? # : #)"), QStringLiteral("($ ? # : #)")},
                                      qmtest::randomConditionForms()});
    // Fixed cases for grouping and signs. With a at 0.5, 2 - frac(a - 3) takes frac of -2.5, which
    // fmod makes -0.5, so the result is 2.5; a frac built on floor would give 1.5. In a - -b the
    // two minus signs must stay apart, or C reads a decrement.
    std::vector<QString> sources = {"a / asin(x)", "a / acos(x) * 2", "b / atan2(a, x)", "a - -b", "-(a - b) * -x",
                                    "2 - frac(a - 3)"};
    for (int i = 0; i < 150; ++i)
        sources.push_back(random.next());
    auto osx = generator(kOSX);
    auto ios = generator(kIOS);
    QString program = QStringLiteral(
        "#include <math.h>\n#include <stdio.h>\n"
        "typedef double CGFloat;\ntypedef signed char BOOL;\n#define YES ((BOOL)1)\n#define NO ((BOOL)0)\n"
        "#define MIN(A, B) ({ __typeof__(A) __a = (A); __typeof__(B) __b = (B); __a < __b ? __a : __b; })\n"
        "#define MAX(A, B) ({ __typeof__(A) __a = (A); __typeof__(B) __b = (B); __a < __b ? __b : __a; })\n"
        "int main(void)\n{\n    CGFloat a = 0.5, b = 0.5, x = 0.5, y = 0.5;\n");
    std::vector<double> expected;
    // Each source gives one expected value and two printf lines, OS X first and then iOS. The
    // comparison at the end relies on that order.
    for (const QString &text : sources) {
        QString literal = text;
        // The word boundaries keep function names intact: in max(a, b) the letters a and x of max
        // are left alone and the result is max(0.5, 0.5).
        for (const char *name : {"a", "b", "x", "y"})
            literal.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(name))), QStringLiteral("0.5"));
        const PLValue value = PLEvaluator::evaluateExpression(literal);
        ASSERT_TRUE(value.isNumber()) << literal.toStdString();
        expected.push_back(value.toNumber());
        // Seventeen significant digits are enough to carry a double through text unchanged. The
        // format %.17g survives arg(), which replaces a percent sign followed by a digit and here
        // meets a dot.
        for (QMCodeObjectiveC *code : {osx.get(), ios.get()})
            program += QStringLiteral("    printf(\"%.17g\\n\", (double)(%1));\n").arg(translated(*code, text));
    }
    program += QStringLiteral("    return 0;\n}\n");
    QTemporaryDir dir;
    QFile file(dir.filePath("expressions.c"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(program.toUtf8());
    // Closing flushes the buffered text, so that clang reads the complete program.
    file.close();
    QProcess clang;
    // The flag turns a call to an undeclared function into a build error. A name left
    // untranslated, such as frac, then stops the test here with a clear message.
    clang.start("clang", {"-std=gnu11", "-Werror=implicit-function-declaration", "-o", dir.filePath("expressions"),
                          file.fileName(), "-lm"});
    ASSERT_TRUE(clang.waitForFinished(60000));
    ASSERT_EQ(clang.exitCode(), 0) << clang.readAllStandardError().toStdString() << program.toStdString();
    QProcess run;
    run.start(dir.filePath("expressions"), {});
    ASSERT_TRUE(run.waitForFinished(60000));
    // Skipping empty parts drops the piece after the last newline. The 6 fixed and 150 random
    // sources must then give 312 lines; the count is a fatal check because the loop below indexes
    // into the list.
    const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(2 * sources.size()));
    for (std::size_t i = 0; i < sources.size(); ++i)
        for (int target = 0; target < 2; ++target) {
            // printf writes "nan" or "-nan", and numbers with a dot whatever this process's locale.
            const QString printed = lines[qsizetype(2 * i) + target];
            const double value = printed.contains(QLatin1String("nan")) ? std::nan("")
                                                                          : QLocale::c().toDouble(printed);
            const double wanted = expected[i];
            // NaN is unequal to itself and would fail the comparison below, so it has its own
            // check.
            if (std::isnan(wanted)) {
                EXPECT_TRUE(std::isnan(value)) << sources[i].toStdString();
                continue;
            }
            // The tolerance is relative above 1 and absolute below: 2e-6 for 2000, 1e-9 for 0.001.
            // For an infinite value it has to be 0, because a scaled tolerance would be infinite
            // too and accept any finite result. Matching infinities pass through the equality
            // test, as their difference is NaN.
            const double tolerance = std::isinf(wanted) ? 0 : 1e-9 * std::max(1.0, std::abs(wanted));
            EXPECT_TRUE(value == wanted || std::abs(value - wanted) <= tolerance)
                << sources[i].toStdString() << ": " << value << " instead of " << wanted;
        }
}

} // namespace
