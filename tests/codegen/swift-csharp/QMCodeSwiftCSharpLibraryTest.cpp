/*
 * Compares the texts written for library items (colours, gradients, images, fonts and shadows) by
 * the OS X Swift, iOS Swift and C# generators. The fixture's helpers put an item into the library,
 * ask a generator for the element class that handles it and return that class's declaration or
 * usage text. Generators remember requested items, needed helpers and used names, so tests often
 * take a fresh set from all() after changing an item. Items marked for the Stylebook take another
 * path: they are reached through the Stylebook class, with an empty Swift declaration where C# can
 * write an assignment. The last test checks the numbers against those of the Objective-C
 * generators.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "SwiftCSharpTestSupport.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Font.h"
#include "codegen/core/QMCodeProcedural_Gradient.h"
#include "codegen/core/QMCodeProcedural_Image.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "codegen/objc/QMCodeIOSObjectiveC.h"
#include "codegen/objc/QMCodeOSXObjectiveC.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_Color.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Color.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Gradient.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_Shadow.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Color.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Gradient.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_Shadow.h"
#include "foundation/StringAdditions.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMShadow.h"

// Colours, gradients, images, fonts and shadows in the three languages side by side.
class QMCodeSwiftCSharpLibraryTest : public SwiftCSharpTest {
protected:
    // The base set-up runs first. The two Objective-C generators are installed in addition because
    // the last test asks for them by target and compares its numbers with theirs.
    void SetUp() override
    {
        SwiftCSharpTest::SetUp();
        QMCodeOSXObjectiveC::install();
        QMCodeIOSObjectiveC::install();
    }

    struct Generators {
        std::shared_ptr<QMCodeOSXSwift> osx;
        std::shared_ptr<QMCodeIOSSwift> ios;
        std::shared_ptr<QMCodeIOSMonoTouch> cs;
    };
    // Makes three new generators on each call, in the order in which the tests unpack them. A new
    // set carries no requests, flags or names from earlier calls, which would otherwise change the
    // texts that follow.
    Generators all() { return {generator<QMCodeOSXSwift>(), generator<QMCodeIOSSwift>(), generator<QMCodeIOSMonoTouch>()}; }

    // A usage of 0 leaves the colour an ordinary one, declared inside the drawing;
    // QMLibraryItemUsageStylebook moves it to the Stylebook class.
    QMLibraryItemPtr color(const QString &name, const qm::Color &value, int usage = 0)
    {
        auto made = library()->addColorWithName(name, value);
        made->setUsage(usage);
        return made;
    }
    QMLibraryItemPtr shadow(const QString &name, const QMLibraryItemPtr &shadowColor, double x, double y, double blur,
                            double opacity = 1, int usage = 0)
    {
        auto made = library()->addShadowWithName(name, shadowColor, x, y, blur, opacity);
        made->setUsage(usage);
        return made;
    }
    std::shared_ptr<QMGradient> gradient(const QString &name, const QMLibraryItemPtr &a, const QMLibraryItemPtr &b,
                                         int usage = 0)
    {
        auto made = std::dynamic_pointer_cast<QMGradient>(library()->addGradientWithName(name, a, b));
        made->setUsage(usage);
        return made;
    }
    // The item must really be a colour, as the result of the cast is dereferenced directly. The
    // reference owns nothing; the caller's pointer has to keep the item alive. The same holds for
    // asShadow.
    static QMColor &asColor(const QMLibraryItemPtr &item) { return *std::dynamic_pointer_cast<QMColor>(item); }
    static QMShadow &asShadow(const QMLibraryItemPtr &item) { return *std::dynamic_pointer_cast<QMShadow>(item); }

    // Asks the generator which element class writes this kind of object, so a test runs the class
    // registered for that language and not one it picked itself. The object is passed without
    // const because the lookup takes a plain pointer.
    template <class E>
    static const E &classOf(QMCodeProcedural &code, qm::Archivable &object)
    {
        const E *element = code.codeGenClassOfObject<E>(&object);
        EXPECT_NE(element, nullptr);
        return *element;
    }
    // The components argument is a bit mask of the colour's components to be made available next
    // to the colour: 7 brings the red, green and blue variables on iOS, 16 those for hue,
    // saturation and brightness. With 0 the caller asks for none.
    static QString colorDeclaration(QMCodeProcedural &code, const QMLibraryItemPtr &item, int components = 0)
    {
        return classOf<QMCodeProcedural_Color>(code, asColor(item)).declarationOfColor(asColor(item), code, components);
    }
    static QString colorUsage(QMCodeProcedural &code, const QMLibraryItemPtr &item)
    {
        return classOf<QMCodeProcedural_Color>(code, asColor(item)).usageExpressionOfColor(asColor(item), nullptr, code);
    }
    static QString shadowDeclaration(QMCodeProcedural &code, const QMLibraryItemPtr &item)
    {
        return classOf<QMCodeProcedural_Shadow>(code, asShadow(item)).declarationsOfShadow(asShadow(item), code);
    }
    static QString gradientDeclaration(QMCodeProcedural &code, QMGradient &g)
    {
        return classOf<QMCodeProcedural_Gradient>(code, g).declarationsOfGradient(g, code);
    }
    // The numbers of a text, suffixes dropped, in order.
    static std::vector<double> numbersIn(const QString &text)
    {
        // A number may not touch a letter, digit, underscore or dot on either side, nor be
        // followed by an opening bracket. In "x1 = 0.500f, -4.1" the 1 of x1 is passed over, and
        // 0.5 and -4.1 are returned. An index such as the 0 in "[0]" does count, so callers that
        // don't want it remove it first.
        static const QRegularExpression number(QStringLiteral("(?<![\\w.])-?[0-9]+(\\.[0-9]+)?f?(?![\\w.\\[])"));
        std::vector<double> values;
        for (auto it = number.globalMatch(text); it.hasNext();)
            values.push_back(QString(it.next().captured(0)).remove(QLatin1Char('f')).toDouble());
        return values;
    }
};

// Three kinds of colour take three paths: black is written as a system colour in place, accent is
// declared as a local constant, and brand is reached through the Stylebook. The rows also show the
// number styles: 0.5 on OS X, 0.500 on iOS and 0.500f in C#.
TEST_F(QMCodeSwiftCSharpLibraryTest, SystemPlainAndStylebookColors)
{
    auto black = library()->blackColor();
    auto accent = color("accent", qm::Color::rgb(1, 0.5, 0, 1));
    auto brand = color("brand", qm::Color::rgb(0, 0, 1, 1), QMLibraryItemUsageStylebook);
    auto [osx, ios, cs] = all();
    // The expected texts use the identifiers of the items and do not assume that they equal the
    // names given above.
    const QString id = asColor(accent).identifier();
    const QString bid = asColor(brand).identifier();

    const struct {
        QMCodeProcedural *code;
        const char *fill, *declaration, *stylebook;
    } rows[] = {
        {osx.get(), "NSColor.blackColor().setFill()\n", "let %1 = NSColor(calibratedRed: 1, green: 0.5, blue: 0, alpha: 1)\n",
         "Stylebook.%1"},
        {ios.get(), "UIColor.blackColor().setFill()\n", "let %1 = UIColor(red: 1.000, green: 0.500, blue: 0.000, alpha: 1.000)\n",
         "Stylebook.%1"},
        {cs.get(), "UIColor.Black.SetFill();\n", "var %1 = UIColor.FromRGBA(1.000f, 0.500f, 0.000f, 1.000f);\n",
         "Stylebook.%1"},
    };
    for (const auto &row : rows) {
        QMCodeProcedural &code = *row.code;
        EXPECT_EQ(classOf<QMCodeProcedural_Color>(code, asColor(black)).setFillOfColor(asColor(black), nullptr, code), row.fill);
        // A system colour is used through its accessor, so using it must not leave a request for a
        // declaration behind.
        EXPECT_FALSE(code.isColorRequested(asColor(black)));
        EXPECT_EQ(colorDeclaration(code, accent), QString::fromLatin1(row.declaration).arg(id));
        // C# members of the Stylebook start with a capital, so an identifier brand is read as
        // Stylebook.Brand, while Swift keeps it as it is.
        const QString name = &code == cs.get() ? qm::stringWithCapitalizedFirstChar(bid) : bid;
        EXPECT_EQ(colorUsage(code, brand), QString::fromLatin1(row.stylebook).arg(name));
        // Unlike black, a Stylebook colour is recorded as requested once it is used, even though
        // its Swift declaration is empty.
        EXPECT_TRUE(code.isColorRequested(asColor(brand)));
        if (&code != cs.get()) {
            // Stays empty even when components are asked for with 7. C# is left out of this check
            // because there the component arrays are still written.
            EXPECT_EQ(colorDeclaration(code, brand, 7), "");
        }
    }
    // A C# Stylebook colour is assigned only while the Stylebook's cache is written; its
    // component arrays come all the same.
    EXPECT_EQ(colorDeclaration(*cs, brand), "");
    // Must come after the empty check above: with the flag set, the same call writes the
    // assignment. The text has no var in front, since it assigns to an existing member of the
    // Stylebook.
    cs->setIsGeneratingStylebookCache(true);
    // Takes the first line alone, because component arrays may follow it.
    EXPECT_EQ(colorDeclaration(*cs, brand).section('\n', 0, 0),
              QStringLiteral("%1 = UIColor.FromRGBA(0.000f, 0.000f, 1.000f, 1.000f);").arg(qm::stringWithCapitalizedFirstChar(bid)));
    EXPECT_EQ(classOf<QMCodeProcedural_Color>(*osx, asColor(accent)).setStrokeOfColor(asColor(accent), nullptr, *osx),
              id + ".setStroke()\n");
    EXPECT_EQ(classOf<QMCodeProcedural_Color>(*cs, asColor(accent)).setStrokeOfColor(asColor(accent), nullptr, *cs),
              id + ".SetStroke();\n");
}

// Runs one derived colour through the operations 0 to 6 with an amount of 0.3 and compares four
// ways of writing it. The factor 0.7 is 1 minus the amount: a red of 0.2 becomes 0.2 * 0.7 + 0.3 =
// 0.44 in operation 0 and 0.2 * 0.7 = 0.14 in operation 1. In both of them alpha moves towards 1.
// Operations 2 to 5 replace one component by 0.3, and 6 passes the parent through unchanged.
TEST_F(QMCodeSwiftCSharpLibraryTest, DerivedColorsInEveryColumn)
{
    auto base = color("base", qm::Color::rgb(0.2, 0.4, 0.6));
    const QString b = asColor(base).identifier();
    auto light = color("light", qm::Color::rgb(1, 1, 1));
    QMColor &derived = asColor(light);
    // Once a parent is set, the white given above no longer appears in the texts; they are built
    // from the parent and the amount.
    derived.setParentColor(base);
    derived.setOperationAmount(0.3);
    // Puts the parent's real identifier in place of "base", also inside longer names such as
    // baseRedComponent and baseRGBA.
    const auto named = [&](const char *text) { return QString::fromLatin1(text).replace(QLatin1String("base"), b); };
    const struct {
        int operation;
        const char *osx, *iosExtension, *ios, *cs;
    } rows[] = {
        {0, "base.highlightWithLevel(0.3)!", "base.colorWithHighlight(0.3)",
         "UIColor(red: (baseRedComponent * 0.7 + 0.3), green: (baseGreenComponent * 0.7 + 0.3), blue: (baseBlueComponent * "
         "0.7 + 0.3), alpha: (CGColorGetAlpha(base.CGColor) * 0.7 + 0.3))",
         "UIColor.FromRGBA((baseRGBA[0] * 0.7f + 0.3f), (baseRGBA[1] * 0.7f + 0.3f), (baseRGBA[2] * 0.7f + 0.3f), "
         "(baseRGBA[3] * 0.7f + 0.3f))"},
        {1, "base.shadowWithLevel(0.3)!", "base.colorWithShadow(0.3)",
         "UIColor(red: (baseRedComponent * 0.7), green: (baseGreenComponent * 0.7), blue: (baseBlueComponent * 0.7), "
         "alpha: (CGColorGetAlpha(base.CGColor) * 0.7 + 0.3))",
         "UIColor.FromRGBA((baseRGBA[0] * 0.7f), (baseRGBA[1] * 0.7f), (baseRGBA[2] * 0.7f), (baseRGBA[3] * 0.7f + 0.3f))"},
        {2, "base.colorWithAlphaComponent(0.3)", "base.colorWithAlpha(0.3)", "base.colorWithAlphaComponent(0.3)",
         "base.ColorWithAlpha(0.3f)"},
        {3, "NSColor(calibratedHue: base.hueComponent, saturation: 0.3, brightness: base.brightnessComponent, alpha: "
            "base.alphaComponent)",
         "base.colorWithSaturation(0.3)",
         "UIColor(hue: baseHueComponent, saturation: 0.3, brightness: baseBrightnessComponent, alpha: "
         "CGColorGetAlpha(base.CGColor))",
         "UIColor.FromHSBA(baseHSBA[0], 0.3f, baseHSBA[2], baseHSBA[3])"},
        {4, "NSColor(calibratedHue: 0.3, saturation: base.saturationComponent, brightness: base.brightnessComponent, alpha: "
            "base.alphaComponent)",
         "base.colorWithHue(0.3)",
         "UIColor(hue: 0.3, saturation: baseSaturationComponent, brightness: baseBrightnessComponent, alpha: "
         "CGColorGetAlpha(base.CGColor))",
         "UIColor.FromHSBA(0.3f, baseHSBA[1], baseHSBA[2], baseHSBA[3])"},
        {5, "NSColor(calibratedHue: base.hueComponent, saturation: base.saturationComponent, brightness: 0.3, alpha: "
            "base.alphaComponent)",
         "base.colorWithBrightness(0.3)",
         "UIColor(hue: baseHueComponent, saturation: baseSaturationComponent, brightness: 0.3, alpha: "
         "CGColorGetAlpha(base.CGColor))",
         "UIColor.FromHSBA(baseHSBA[0], baseHSBA[1], 0.3f, baseHSBA[3])"},
        {6, "base", "base", "base", "base"},
    };
    for (const auto &row : rows) {
        derived.setOperation(row.operation);
        // New generators for each operation, since the requests for the parent and its components
        // pile up in them and would blur the checks at the end of the loop.
        auto [osx, ios, cs] = all();
        auto extension = generator<QMCodeIOSSwift>();
        // With this flag iOS Swift calls short extension methods such as colorWithHighlight.
        // Without it, the same colour is spelled out from component variables, as the ios column
        // shows.
        extension->setNeedsColorCategory(true);
        const QString id = derived.identifier();
        EXPECT_EQ(colorDeclaration(*osx, light), QStringLiteral("let %1 = %2\n").arg(id, named(row.osx))) << row.operation;
        EXPECT_EQ(colorDeclaration(*extension, light), QStringLiteral("let %1 = %2\n").arg(id, named(row.iosExtension)));
        EXPECT_EQ(colorDeclaration(*ios, light), QStringLiteral("let %1 = %2\n").arg(id, named(row.ios)));
        EXPECT_EQ(colorDeclaration(*cs, light), QStringLiteral("var %1 = %2;\n").arg(id, named(row.cs)));
        // The parent is declared too, except through OS X's own component accessors.
        EXPECT_TRUE(cs->isColorRequested(asColor(base)));
        // The extension methods take the parent colour as a whole, so no component variables of it
        // may be asked for; they would be declared and never read.
        EXPECT_FALSE(extension->colorNeedsDeclarationOfSomeComponents(asColor(base)));
    }
}

// Shows how each language gets at single components. iOS Swift fills named variables, C# fills an
// array, and OS X reads properties of the colour and needs no extra lines.
TEST_F(QMCodeSwiftCSharpLibraryTest, ComponentVariablesAndBlends)
{
    auto base = color("base", qm::Color::rgb(0.2, 0.4, 0.6));
    const QString b = asColor(base).identifier();
    auto other = color("other", qm::Color::rgb(0, 0, 0));
    auto [osx, ios, cs] = all();
    const auto named = [&](const char *text) { return QString::fromLatin1(text).replace(QLatin1String("base"), b); };
    // The mask 7 | 16 asks for both groups, so both blocks appear after the colour. getRed and
    // getHue write through references, which is why the variables are declared with a starting
    // value first. Alpha is passed as nil, since the iOS texts read it with CGColorGetAlpha.
    EXPECT_EQ(colorDeclaration(*ios, base, 7 | 16),
              named("let base = UIColor(red: 0.200, green: 0.400, blue: 0.600, alpha: 1.000)\n"
                    "var baseRedComponent: CGFloat = 1,\n"
                    "    baseGreenComponent: CGFloat = 1,\n"
                    "    baseBlueComponent: CGFloat = 1\n"
                    "base.getRed(&baseRedComponent, green: &baseGreenComponent, blue: &baseBlueComponent, alpha: nil)\n\n"
                    "var baseHueComponent: CGFloat = 1,\n"
                    "    baseSaturationComponent: CGFloat = 1,\n"
                    "    baseBrightnessComponent: CGFloat = 1\n"
                    "base.getHue(&baseHueComponent, saturation: &baseSaturationComponent, brightness: "
                    "&baseBrightnessComponent, alpha: nil)\n\n"));
    // The component variables are real names in the generated method, so they have to be recorded
    // like any other identifier.
    EXPECT_TRUE(ios->registeredIdentifiers().contains(b + "SaturationComponent"));
    // One bit is enough for the whole array, because GetRGBA fills its four entries in a single
    // call.
    EXPECT_EQ(colorDeclaration(*cs, base, 1),
              named("var base = UIColor.FromRGBA(0.200f, 0.400f, 0.600f, 1.000f);\n"
                    "var baseRGBA = new nfloat[4];\n"
                    "base.GetRGBA(out baseRGBA[0], out baseRGBA[1], out baseRGBA[2], out baseRGBA[3]);\n\n"));
    // The same request for 7 leaves the OS X text at one line.
    EXPECT_EQ(colorDeclaration(*osx, base, 7), named("let base = NSColor(calibratedRed: 0.2, green: 0.4, blue: 0.6, alpha: 1)\n"));
    // Alpha alone adds no lines.
    EXPECT_EQ(colorDeclaration(*cs, base, 8).count('\n'), 1);

    // Components outside the table.
    auto &iosColors = classOf<QMCodeProcedural_Color>(*ios, asColor(base));
    // The value 128 matches no known component. The two Swift generators answer with a visible
    // marker in the text, while C# ends at the first entry of the HSBA array, although RGBA was
    // preferred.
    EXPECT_EQ(iosColors.expressionForComponentAlphaPreferringColorSpace(128, "RGBA", asColor(base), *ios),
              "!ExpressionComponentSwiftError!");
    EXPECT_EQ(classOf<QMCodeProcedural_Color>(*cs, asColor(base))
                  .expressionForComponentAlphaPreferringColorSpace(128, "RGBA", asColor(base), *cs),
              b + "HSBA[0]");
    EXPECT_EQ(classOf<QMCodeProcedural_Color>(*osx, asColor(base))
                  .expressionForComponentAlphaPreferringColorSpace(128, "RGBA", asColor(base), *osx),
              b + ".!BadComponent!Component");

    const QString o = asColor(other).identifier();
    // The blend names both colours and the fraction. AppKit's method returns an optional, hence
    // the exclamation mark in the OS X text; on iOS and in C# the method has to come from a
    // helper, which the last check sees recorded for C#.
    EXPECT_EQ(classOf<QMCodeProcedural_Color>(*cs, asColor(base))
                  .usageExpressionOfColorBlendedWithFraction(asColor(base), 0.5, asColor(other), *cs),
              QStringLiteral("%1.BlendedColor(0.5f, %2)").arg(b, o));
    EXPECT_EQ(classOf<QMCodeProcedural_Color>(*osx, asColor(base))
                  .usageExpressionOfColorBlendedWithFraction(asColor(base), 0.5, asColor(other), *osx),
              QStringLiteral("%1.blendedColorWithFraction(0.5, ofColor: %2)!").arg(b, o));
    EXPECT_EQ(iosColors.usageExpressionOfColorBlendedWithFraction(asColor(base), 0.5, asColor(other), *ios),
              QStringLiteral("%1.blendedColorWithFraction(0.5, ofColor: %2)").arg(b, o));
    EXPECT_TRUE(cs->needsColorBlendCategory());
}

// The suffixes come from the element classes for colours, gradients and shadows, but are collected
// for the generator as a whole. If one were lost on the way, a name such as baseRedComponent would
// no longer be known as a generated form.
TEST_F(QMCodeSwiftCSharpLibraryTest, ComponentSuffixesReachTheIdentifierRules)
{
    const auto suffixes = QMCodeIOSSwift::allIdentifierSuffixes();
    for (const char *suffix : {"RedComponent", "GreenComponent", "BlueComponent", "HueComponent", "SaturationComponent",
                               "BrightnessComponent", "RGBA", "Colors", "Locations", "BlurRadius"})
        EXPECT_TRUE(suffixes.contains(QString::fromLatin1(suffix))) << suffix;
    EXPECT_TRUE(QMCodeIOSMonoTouch::allIdentifierSuffixes().contains("HSBA"));
}

// Follows one gradient through changes of its stops, making new generators after each step. The
// stop list decides the form: two stops at 0 and 1 allow the short OS X initializer, and anything
// else needs explicit colours and locations.
TEST_F(QMCodeSwiftCSharpLibraryTest, Gradients)
{
    auto a = color("a", qm::Color::rgb(1, 0, 0));
    auto b = color("b", qm::Color::rgb(0, 0, 1));
    auto g = gradient("g", a, b);
    // The names stay as given, so the texts read as written.
    ASSERT_EQ(asColor(a).identifier() + asColor(b).identifier() + g->identifier(), "abg");
    const auto named = [](const char *text) { return QString::fromLatin1(text); };
    auto [osx, ios, cs] = all();
    EXPECT_EQ(gradientDeclaration(*osx, *g), named("let g = NSGradient(startingColor: a, endingColor: b)\n"));
    EXPECT_EQ(gradientDeclaration(*ios, *g),
              named("let g = CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB(), [a.CGColor, b.CGColor], [0, 1])\n"));
    EXPECT_EQ(gradientDeclaration(*cs, *g), named("var gColors = new CGColor [] {a.CGColor, b.CGColor};\n"
                                                  "var gLocations = new nfloat [] {0.0f, 1.0f};\n"
                                                  "var g = new CGGradient(colorSpace, gColors, gLocations);\n"));
    // The C# text uses a colorSpace variable, so the generator has to record that one must be
    // declared. The iOS text creates its colour space in place.
    EXPECT_TRUE(cs->needsCGColorSpace());
    EXPECT_EQ(classOf<QMCodeProcedural_Gradient>(*osx, *g).cleanUpOfGradient(*g, *osx), "");

    // A midpoint away from the middle adds the blend of its neighbours.
    g->linearitySteps().front()->setLocation(0.3);
    auto [osx2, ios2, cs2] = all();
    EXPECT_EQ(gradientDeclaration(*osx2, *g),
              named("let g = NSGradient(colors: [a, a.blendedColorWithFraction(0.5, ofColor: b)!, b], atLocations: [0.0, "
                    "0.30, 1.0], colorSpace: NSColorSpace.genericRGBColorSpace())\n"));
    // Asking the same generator twice is fine here, as both checks look for a part of the text and
    // not for the whole.
    EXPECT_TRUE(gradientDeclaration(*cs2, *g).contains(named("{a.CGColor, a.BlendedColor(0.5f, b).CGColor, b.CGColor}")));
    EXPECT_TRUE(gradientDeclaration(*cs2, *g).contains("{0.0f, 0.3f, 1.0f}"));
    EXPECT_TRUE(ios2->needsColorBlendCategory() || gradientDeclaration(*ios2, *g).contains("blendedColorWithFraction(0.5"));

    // Moving the first stop away from 0 gives the general OS X form.
    g->linearitySteps().front()->setLocation(0.5);
    g->setLocationForColor(0.1, g->sortedMainColors().front());
    auto osx3 = generator<QMCodeOSXSwift>();
    EXPECT_EQ(gradientDeclaration(*osx3, *g),
              named("let g = NSGradient(colors: [a, b], atLocations: [0.10, 1.0], colorSpace: "
                    "NSColorSpace.genericRGBColorSpace())\n"));

    // Both stops at 0: only the last stays before a stop at 0.
    g->setLocationForColor(0, g->sortedMainColors().front());
    // After this both colours share the location 0. The list must shrink to one entry, so the
    // numbers found in the iOS text are a single 0.
    g->setLocationForColor(0, g->sortedMainColors().back());
    auto ios4 = generator<QMCodeIOSSwift>();
    EXPECT_EQ(numbersIn(gradientDeclaration(*ios4, *g)), (std::vector<double>{0}));
    auto osx4 = generator<QMCodeOSXSwift>();
    EXPECT_TRUE(gradientDeclaration(*osx4, *g).contains("atLocations: [0.0]")) << gradientDeclaration(*osx4, *g).toStdString();

    // A Stylebook gradient: reached through the Stylebook class, declared only in C#.
    auto sg = gradient("shine", a, b, QMLibraryItemUsageStylebook);
    auto [osx5, ios5, cs5] = all();
    const QString si = sg->identifier();
    EXPECT_EQ(classOf<QMCodeProcedural_Gradient>(*osx5, *sg).usageExpressionOfGradient(*sg, nullptr, *osx5), "Stylebook." + si);
    EXPECT_EQ(classOf<QMCodeProcedural_Gradient>(*cs5, *sg).usageExpressionOfGradient(*sg, nullptr, *cs5),
              "Stylebook." + qm::stringWithCapitalizedFirstChar(si));
    EXPECT_EQ(gradientDeclaration(*ios5, *sg), "");
    // The helper arrays are locals and keep the identifier's case, while the member they are
    // assigned to starts with a capital: shineColors and shineLocations, but Shine. That is why
    // both spellings are filled in.
    EXPECT_TRUE(gradientDeclaration(*cs5, *sg).endsWith(
        QStringLiteral("%1 = new CGGradient(colorSpace, %2Colors, %2Locations);\n").arg(qm::stringWithCapitalizedFirstChar(si), si)));
}

// The file extension follows the image's data: logo has no resource and is named with .png, while
// photo carries a JPEG resource and gets .jpg. The file name is built from the identifier.
TEST_F(QMCodeSwiftCSharpLibraryTest, ImagesByDataType)
{
    auto logo = std::dynamic_pointer_cast<QMImage>(library()->addImageWithName("logo"));
    auto photo = std::dynamic_pointer_cast<QMImage>(library()->addImageWithName("photo"));
    photo->addImageResource(QMImageResource::imageWithFilename("photo.jpg", QByteArray("\xff\xd8\xff", 3), QMImageResource::JPEG, 1));
    auto [osx, ios, cs] = all();
    const QString l = logo->identifier(), p = photo->identifier();
    const auto declare = [](QMCodeProcedural &code, QMImage &image) {
        return classOf<QMCodeProcedural_Image>(code, image).declarationOfImage(image, code);
    };
    EXPECT_EQ(declare(*osx, *logo), QStringLiteral("let %1 = NSImage(named: \"%1.png\")!\n").arg(l));
    EXPECT_EQ(declare(*ios, *logo), QStringLiteral("let %1 = UIImage(named: \"%1.png\")!\n").arg(l));
    EXPECT_EQ(declare(*cs, *photo), QStringLiteral("var %1 = UIImage.FromFile(\"%1.jpg\");\n").arg(p));
    // The usage is changed after the declarations were checked, so those still saw an ordinary
    // image. The C# usage takes the identifier as it is, without the capital that colours and
    // gradients get.
    logo->setUsage(QMLibraryItemUsageStylebook);
    EXPECT_EQ(classOf<QMCodeProcedural_Image>(*cs, *logo).usageExpressionOfImage(*logo, nullptr, *cs), "Stylebook." + l);
}

// Sizes that equal one of the platform's standard sizes are written as a call for that size, so
// the drawing follows the system; others stay plain numbers. On OS X 13 becomes systemFontSize(),
// while 12 has no counterpart and stays 12.
TEST_F(QMCodeSwiftCSharpLibraryTest, FontSizesAndNames)
{
    // The second argument is the system that the font belongs to: 1 for OS X, 2 for iOS. It
    // decides whether a generator treats the font as its own system font.
    auto osxSystem = QMFont::systemFontWithName("systemFont", 1);
    auto iosBold = QMFont::systemFontWithName("boldSystemFont", 2);
    auto [osx, ios, cs] = all();
    const auto font = [](QMCodeProcedural &code, QMFont &f, const QString &size) {
        return classOf<QMCodeProcedural_Font>(code, f).usageExpressionForSizeExpression(size, f, code);
    };
    const struct {
        double size;
        const char *expected;
    } appKit[] = {{13, "NSFont.systemFontOfSize(NSFont.systemFontSize())"},
                  {10, "NSFont.systemFontOfSize(NSFont.labelFontSize())"},
                  {11, "NSFont.systemFontOfSize(NSFont.smallSystemFontSize())"},
                  {9, "NSFont.systemFontOfSize(NSFont.systemFontSizeForControlSize(NSControlSize.MiniControlSize))"},
                  {12, "NSFont.systemFontOfSize(12)"}};
    // The size is passed as text in the generator's own number format, because the element
    // receives an expression and not a value. For C# the same holds with 17.0f below.
    for (const auto &row : appKit)
        EXPECT_EQ(font(*osx, *osxSystem, osx->formattedPrettyFloat2(row.size)), row.expected);
    EXPECT_EQ(font(*ios, *iosBold, "17"), "UIFont.boldSystemFontOfSize(UIFont.labelFontSize())");
    EXPECT_EQ(font(*ios, *iosBold, "18"), "UIFont.boldSystemFontOfSize(UIFont.buttonFontSize())");
    EXPECT_EQ(font(*cs, *iosBold, "17.0f"), "UIFont.BoldSystemFontOfSize(UIFont.LabelFontSize)");
    EXPECT_EQ(font(*cs, *iosBold, "14.0f"), "UIFont.BoldSystemFontOfSize(UIFont.SystemFontSize)");
    // A size bound to a variable matches no standard size.
    EXPECT_EQ(font(*ios, *iosBold, "size"), "UIFont.boldSystemFontOfSize(size)");
    // A font of the other system keeps its size and is written by name.
    EXPECT_EQ(font(*ios, *osxSystem, "13").section('(', 0, 0), "UIFont");
    EXPECT_TRUE(font(*ios, *osxSystem, "13").endsWith(", size: 13)!"));
    EXPECT_TRUE(font(*osx, *iosBold, "10").endsWith(", size: 10)!")) << font(*osx, *iosBold, "10").toStdString();

    // A font fontconfig can only substitute keeps the name it was asked for.
    auto named = QMFont::fontWithFamily("Avenir Next", "Heavy", "AvenirNext-Heavy", 2);
    ASSERT_TRUE(named);
    // The Swift initializer returns an optional and is unwrapped on the spot; C# calls FromName,
    // which needs no such mark.
    EXPECT_EQ(font(*ios, *named, "20"), "UIFont(name: \"AvenirNext-Heavy\", size: 20)!");
    EXPECT_EQ(font(*cs, *named, "20.0f"), "UIFont.FromName(\"AvenirNext-Heavy\", 20.0f)");
}

// Follows one shadow through offset, opacity and the choice between several lines and one. Offsets
// are written 0.1 further out, so 3 becomes 3.1, and the vertical one changes its sign on iOS and
// in C#, where it reads -3.1.
TEST_F(QMCodeSwiftCSharpLibraryTest, ShadowDeclarations)
{
    auto ink = color("ink", qm::Color::rgb(0, 0, 0, 0.5));
    auto drop = shadow("drop", ink, 3, 3, 5);
    const QString k = asColor(ink).identifier(), d = asShadow(drop).identifier();
    const auto named = [&](const char *text) {
        return QString::fromLatin1(text).replace(QLatin1String("drop"), d).replace(QLatin1String("ink"), k);
    };
    auto [osx, ios, cs] = all();
    EXPECT_EQ(shadowDeclaration(*osx, drop), named("let drop = NSShadow()\n"
                                                   "drop.shadowColor = ink\n"
                                                   "drop.shadowOffset = NSMakeSize(3.1, 3.1)\n"
                                                   "drop.shadowBlurRadius = 5\n"));
    EXPECT_EQ(shadowDeclaration(*ios, drop).section('\n', 2, 2), named("drop.shadowOffset = CGSizeMake(3.1, -3.1)"));
    EXPECT_EQ(shadowDeclaration(*cs, drop), named("var drop = new NSShadow();\n"
                                                  "drop.ShadowColor = ink;\n"
                                                  "drop.ShadowOffset = new CGSize(3.1f, -3.1f);\n"
                                                  "drop.ShadowBlurRadius = 5.0f;\n"));
    // The shadow's text names its colour, so writing the shadow must also request the colour's
    // declaration.
    EXPECT_TRUE(cs->isColorRequested(asColor(ink)));

    // Offsets of 0 move to 0.1; an opacity multiplies the colour's own alpha, as on the canvas.
    auto& s = asShadow(drop);
    s.setXOffset(0);
    s.setYOffset(0);
    // The colour has an alpha of 0.5 itself, so the written alpha is 0.5 * 0.5 = 0.25.
    s.setOpacity(0.5);
    auto [osx2, ios2, cs2] = all();
    EXPECT_EQ(shadowDeclaration(*osx2, drop).section('\n', 1, 2),
              named("drop.shadowColor = ink.colorWithAlphaComponent(0.25)\ndrop.shadowOffset = NSMakeSize(0.1, 0.1)"));
    EXPECT_EQ(shadowDeclaration(*cs2, drop).section('\n', 1, 2),
              named("drop.ShadowColor = ink.ColorWithAlpha(0.25f);\ndrop.ShadowOffset = new CGSize(0.1f, -0.1f);"));
    // So close to 1 that it counts as fully opaque: the colour is used as it is, without a call
    // that changes its alpha.
    s.setOpacity(0.9995);
    auto ios3 = generator<QMCodeIOSSwift>();
    EXPECT_EQ(shadowDeclaration(*ios3, drop).section('\n', 1, 1), named("drop.shadowColor = ink"));

    // With the shadow initializer of the Stylebook: one line.
    s.setOpacity(1);
    auto [osx4, ios4, cs4] = all();
    // The three pointers have different types, so they are cast to the common base to stand in one
    // list. The flag has to be set before the declarations are asked for, since it picks the
    // one-line form.
    for (QMCodeProcedural *code : {static_cast<QMCodeProcedural *>(osx4.get()), static_cast<QMCodeProcedural *>(ios4.get()),
                                   static_cast<QMCodeProcedural *>(cs4.get())})
        code->setNeedsShadowCategory(true);
    EXPECT_EQ(shadowDeclaration(*osx4, drop),
              named("let drop = NSShadow(color: ink, offset: NSMakeSize(0.1, 0.1), blurRadius: 5)\n"));
    EXPECT_EQ(shadowDeclaration(*ios4, drop),
              named("let drop = NSShadow(color: ink, offset: CGSizeMake(0.1, -0.1), blurRadius: 5)\n"));
    EXPECT_EQ(shadowDeclaration(*cs4, drop),
              named("var drop = new NSShadow { ShadowColor = ink, ShadowOffset = new CGSize(0.1f, -0.1f), "
                    "ShadowBlurRadius = 5.0f };\n"));

    // A Stylebook shadow: through the Stylebook class; no Swift declaration, one C# assignment.
    auto glow = shadow("glow", ink, 1, 1, 2, 1, QMLibraryItemUsageStylebook);
    const QString g = asShadow(glow).identifier();
    auto [osx5, ios5, cs5] = all();
    EXPECT_EQ(shadowDeclaration(*ios5, glow), "");
    // The flag for the shadow helper was not set by the test this time. The Stylebook assignment
    // uses the short form anyway and records the need itself, as the check after it shows. The
    // offsets of 1 become 1.1 and -1.1.
    EXPECT_EQ(shadowDeclaration(*cs5, glow),
              QStringLiteral("%1 = new NSShadow { ShadowColor = %2, ShadowOffset = new CGSize(1.1f, -1.1f), "
                             "ShadowBlurRadius = 2.0f };\n")
                  .arg(qm::stringWithCapitalizedFirstChar(g), colorUsage(*cs5, ink)));
    EXPECT_TRUE(cs5->needsShadowCategory());
    // In C# the shadow is set on the context from its three properties, so the Stylebook path is
    // repeated for each of them. OS X sends set() to the shadow object itself.
    EXPECT_EQ(classOf<QMCodeProcedural_Shadow>(*cs5, asShadow(glow)).setShadow(asShadow(glow), nullptr, *cs5),
              QStringLiteral("context.SetShadow(Stylebook.%1.ShadowOffset, Stylebook.%1.ShadowBlurRadius, "
                             "Stylebook.%1.ShadowColor.CGColor);\n")
                  .arg(qm::stringWithCapitalizedFirstChar(g)));
    EXPECT_EQ(classOf<QMCodeProcedural_Shadow>(*osx5, asShadow(glow)).setShadow(asShadow(glow), nullptr, *osx5),
              QStringLiteral("Stylebook.%1.set()\n").arg(g));
}

// An outer shadow is a pair of save and restore around the set call. An inner shadow is a longer
// block tied to one graphic, so two graphics are used to see that their blocks don't collide.
TEST_F(QMCodeSwiftCSharpLibraryTest, OuterAndInnerShadows)
{
    auto ink = color("ink", qm::Color::rgb(0, 0, 0, 1));
    auto drop = shadow("drop", ink, 2, 2, 4);
    QMShadow &s = asShadow(drop);
    const QString d = s.identifier();
    // The name holds a line break followed by a statement. It is there for the check that a name
    // written into a comment cannot spill over into the generated code.
    auto first = rectangleAt("first\nint x = 1;", qm::Rect(0, 0, 10, 10));
    auto second = rectangleAt("second", qm::Rect(20, 0, 10, 10));
    auto [osx, ios, cs] = all();
    const auto &osxShadows = classOf<QMCodeProcedural_Shadow>(*osx, s);
    EXPECT_EQ(osxShadows.usagePrefixOfShadow(s, *osx) + osxShadows.setShadow(s, nullptr, *osx) +
                  osxShadows.usageSuffixOfShadow(s, *osx),
              QStringLiteral("NSGraphicsContext.saveGraphicsState()\n%1.set()\nNSGraphicsContext.restoreGraphicsState()\n").arg(d));
    const auto &iosShadows = classOf<QMCodeProcedural_Shadow>(*ios, s);
    // NSShadow hands out its colour without a concrete type on iOS, so the text casts it to
    // UIColor before taking the CGColor.
    EXPECT_EQ(iosShadows.setShadow(s, nullptr, *ios),
              QStringLiteral("CGContextSetShadowWithColor(context, %1.shadowOffset, %1.shadowBlurRadius, "
                             "(%1.shadowColor as! UIColor).CGColor)\n").arg(d));
    EXPECT_TRUE(ios->needsCGContext());

    // Two C# inner shadows in one method each declare opaqueShadow in braces of their own.
    const auto &csShadows = classOf<QMCodeProcedural_Shadow>(*cs, s);
    const QString block = csShadows.usageOfShadowAsInnerShadowForGraphic(s, nullptr, *first, *cs) +
                          csShadows.usageOfShadowAsInnerShadowForGraphic(s, nullptr, *second, *cs);
    EXPECT_EQ(block.count("var opaqueShadow = new CGColor(" + d + ".ShadowColor.CGColor, 1.0f);"), 2);
    EXPECT_EQ(block.count("\n{\n"), 2);
    EXPECT_EQ(block.count("\n}\n"), 2);
    EXPECT_TRUE(block.contains("    context.SetShadow(" + d + ".ShadowOffset, " + d + ".ShadowBlurRadius, opaqueShadow);\n"));
    // Both blocks indent their contents; after them the generator has to be back at the margin, or
    // the statements that follow would drift to the right.
    EXPECT_EQ(cs->indentString(), "");

    // A line break in a name stays inside the comment.
    for (const QString &text : {block, osxShadows.usageOfShadowAsInnerShadowForGraphic(s, nullptr, *first, *osx),
                                iosShadows.usageOfShadowAsInnerShadowForGraphic(s, nullptr, *first, *ios)}) {
        // Searches for the statement at the start of a line, which is where it would stand if the
        // break had been copied unchanged.
        EXPECT_FALSE(text.contains("\nint x = 1;")) << text.toStdString();
        EXPECT_FALSE(text.contains("Error!")) << text.toStdString();
    }
    // Swift avoids the clash in a different way from the C# braces: the graphic's identifier is
    // put in front, as in secondOpaqueShadow, and the name is recorded as a helper.
    const QString osxBlock = osxShadows.usageOfShadowAsInnerShadowForGraphic(s, nullptr, *second, *osx);
    const QString id = second->identifier();
    EXPECT_TRUE(osxBlock.contains(QStringLiteral("let %1OpaqueShadow = NSShadow()\n").arg(id)));
    EXPECT_TRUE(osxBlock.contains(QStringLiteral("NSRectClip(%1Path.bounds)\n").arg(id)));
    EXPECT_TRUE(osx->registeredHelperIdentifiers().contains(id + "OpaqueShadow"));
}

// The values the Objective-C generator of the same platform writes for the same items.
TEST_F(QMCodeSwiftCSharpLibraryTest, ValuesEqualThoseOfObjectiveC)
{
    // The components differ from one another, so a swapped order would show up in the comparison,
    // and they fit into the three decimals that iOS and C# write.
    auto ink = color("ink", qm::Color::rgb(0.25, 0.5, 0.125, 0.8));
    auto drop = shadow("drop", ink, -4, 7, 3.5, 0.6);
    auto base = color("base", qm::Color::rgb(0.1, 0.7, 0.3));
    auto light = color("light", qm::Color::rgb(1, 1, 1));
    asColor(light).setParentColor(base);
    asColor(light).setOperation(0);
    asColor(light).setOperationAmount(0.35);
    // Builds an Objective-C generator for the fixture's canvas and library: target 1 is OS X and 2
    // is iOS. The cast gives null if no such generator was found, which the assertion below
    // catches.
    const auto objc = [&](int target) {
        return std::dynamic_pointer_cast<QMCodeProcedural>(QMCode::codeForCanvas(canvas, {}, library(), target, 0, 70, 110,
                                                                                 0, QStringLiteral("Stylebook")));
    };
    auto osxObjC = objc(1);
    auto iosObjC = objc(2);
    ASSERT_TRUE(osxObjC && iosObjC);
    auto [osx, ios, cs] = all();
    for (const auto &item : {ink, base, light}) {
        const std::vector<double> osxValues = numbersIn(colorDeclaration(*osxObjC, item));
        const std::vector<double> iosValues = numbersIn(colorDeclaration(*iosObjC, item));
        // Compares the numbers alone, since the surrounding text differs by language. For light
        // they include the factors from the amount of 0.35, that is 0.65 and 0.35.
        EXPECT_EQ(numbersIn(colorDeclaration(*osx, item)), osxValues);
        // The iOS component arrays index with 0…3 in Objective-C and C#; iOS Swift names them.
        EXPECT_EQ(numbersIn(colorDeclaration(*cs, item).remove(QRegularExpression("\\[[0-9]\\]"))),
                  numbersIn(colorDeclaration(*iosObjC, item).remove(QRegularExpression("\\[[0-9]\\]"))));
        EXPECT_EQ(numbersIn(colorDeclaration(*ios, item).remove(QRegularExpression("\\[[0-9]\\]"))),
                  numbersIn(colorDeclaration(*iosObjC, item).remove(QRegularExpression("\\[[0-9]\\]"))));
        (void)iosValues;
    }
    EXPECT_EQ(numbersIn(shadowDeclaration(*osx, drop)), numbersIn(shadowDeclaration(*osxObjC, drop)));
    EXPECT_EQ(numbersIn(shadowDeclaration(*ios, drop)), numbersIn(shadowDeclaration(*iosObjC, drop)));
    EXPECT_EQ(numbersIn(shadowDeclaration(*cs, drop)), numbersIn(shadowDeclaration(*iosObjC, drop)));
    // Gives the actual values, so that the comparisons above cannot agree on a shared mistake. The
    // alpha is 0.8 * 0.6 = 0.48, the offset -4 moves out to -4.1, and 7 becomes 7.1 and then -7.1
    // through the change of sign.
    EXPECT_EQ(numbersIn(shadowDeclaration(*cs, drop)), (std::vector<double>{0.48, -4.1, -7.1, 3.5}));

    // Gradient stops: the locations of the shared stop list (the Objective-C generators write
    // gradients through it too), midpoint included.
    auto g = gradient("sky", ink, base);
    g->linearitySteps().front()->setLocation(0.25);
    g->setLocationForColor(0.2, g->sortedMainColors().front());
    QStringList colors;
    std::vector<double> locations;
    // Fills both lists through its reference parameters; the locations serve as the expected
    // values for the three languages below.
    QMCodeProcedural_Gradient::classOfGradient(*g, *osxObjC).getGradientColors(colors, locations, *g, *osxObjC);
    // Two colours and the blend at the midpoint. The test stops on another count because
    // locations[1] is read at the end.
    ASSERT_EQ(locations.size(), 3u);
    // Cuts the text after the colour list, which would otherwise add the 0.5 of the blend to the
    // numbers.
    EXPECT_EQ(numbersIn(gradientDeclaration(*ios, *g).section("], [", 1)), locations);
    // The locations are the second line of the C# text, between the colours and the gradient
    // itself.
    EXPECT_EQ(numbersIn(gradientDeclaration(*cs, *g).section('\n', 1, 1)), locations);
    // The whole OS X text is read, so the blend fraction 0.5 comes first, followed by the three
    // locations.
    EXPECT_EQ(numbersIn(gradientDeclaration(*osx, *g)), (std::vector<double>{0.5, 0.2, 0.4, 1}));
    // The midpoint is measured between its neighbours and not over the whole gradient: 0.2 + 0.25
    // * (1 - 0.2) = 0.4.
    EXPECT_DOUBLE_EQ(locations[1], 0.4);
}
