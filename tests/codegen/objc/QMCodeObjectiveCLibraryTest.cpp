/*
 * Checks the Objective-C text written for colours, shadows and groups against literal strings, for
 * an OS X and an iOS generator. A test builds library items or shapes through the fixture, asks a
 * generator for the emitter that belongs to the item, and compares the string that emitter
 * returns. Emitting also leaves marks in the generator, such as requested colours, groups folded
 * away or the need for a drawing context, so those are queried after the text has been produced.
 * Tests take a new generator where marks from earlier calls would blur the answer.
 */
#include <gtest/gtest.h>

#include "ObjectiveCTestSupport.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Group.h"
#include "codegen/core/QMCodeProcedural_PathGraphic.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "graphics/QMGroup.h"

// Colours, shadows and groups, both targets side by side.
class QMCodeObjectiveCLibraryTest : public ObjectiveCTest {
protected:
    // The item must really be a QMColor: the cast result is dereferenced unchecked, so another
    // kind of item would be a null dereference and not a test failure.
    const QMCodeProcedural_Color &colors(QMLibraryItemPtr item, QMCodeObjectiveC &code)
    {
        return QMCodeProcedural_Color::classOfColor(*std::dynamic_pointer_cast<QMColor>(item), code);
    }
    // The lookup goes by the object and the generator, and its result is dereferenced unchecked,
    // so the item has to be one that QMCodeProcedural_Shadow handles.
    const QMCodeProcedural_Shadow &shadows(QMLibraryItem &item, QMCodeObjectiveC &code)
    {
        return *code.codeGenClassOfObject<QMCodeProcedural_Shadow>(&item);
    }
    // The reference points into the object the caller's pointer owns; the pointer made by the cast
    // dies on return. Keep the item alive as long as the reference is used, and pass only a colour
    // here, or a shadow to the next helper.
    QMColor &asColor(const QMLibraryItemPtr &item) { return *std::dynamic_pointer_cast<QMColor>(item); }
    QMShadow &asShadow(const QMLibraryItemPtr &item) { return *std::dynamic_pointer_cast<QMShadow>(item); }
    // A group named "group" holding one small rectangle.
    std::shared_ptr<QMGroup> groupOfOne()
    {
        auto group = QMGroup::groupWithCanvas(canvas.get());
        group->setName("group");
        canvas->rootGroup()->addGraphic(group);
        auto inside = QMRectangle::rectangleWithCanvas(canvas.get());
        inside->setFrame(qm::Rect(0, 0, 5, 5));
        group->addGraphic(inside);
        return group;
    }
};

TEST_F(QMCodeObjectiveCLibraryTest, ColorDeclarations)
{
    auto red = color("red", qm::Color::rgb(1, 0, 0, 0.5));
    auto osx = generator(kOSX);
    auto ios = generator(kIOS);
    EXPECT_EQ(colors(red, *osx).declarationOfColor(asColor(red), *osx, 0),
              "NSColor* red = [NSColor colorWithCalibratedRed: 1 green: 0 blue: 0 alpha: 0.5];\n");
    EXPECT_EQ(colors(red, *ios).declarationOfColor(asColor(red), *ios, 0),
              "UIColor* red = [UIColor colorWithRed: 1 green: 0 blue: 0 alpha: 0.5];\n");
    // The last argument asks for component arrays along with the colour. With 0 the declaration
    // stands alone; with 1 it is followed by a four-element array filled through
    // getRed:green:blue:alpha: and a blank line, which is what derived iOS colours read from.
    EXPECT_EQ(colors(red, *ios).declarationOfColor(asColor(red), *ios, 1),
              "UIColor* red = [UIColor colorWithRed: 1 green: 0 blue: 0 alpha: 0.5];\n"
              "CGFloat redRGBA[4];\n"
              "[red getRed: &redRGBA[0] green: &redRGBA[1] blue: &redRGBA[2] alpha: &redRGBA[3]];\n\n");
    EXPECT_EQ(colors(red, *osx).setFillOfColor(asColor(red), nullptr, *osx), "[red setFill];\n");
    EXPECT_EQ(colors(red, *ios).setStrokeOfColor(asColor(red), nullptr, *ios), "[red setStroke];\n");
}

TEST_F(QMCodeObjectiveCLibraryTest, ColorExpressionsWriteEachComponentAsItsOwnValue)
{
    auto red = color("red", qm::Color::rgb(1, 0, 0));
    auto ios = generator(kIOS);
    // One emitter and one generator serve every call of this test, so whatever the generator
    // remembers about written numbers is carried from value to value. A new generator per value
    // would defeat the long loop below.
    const QMCodeProcedural_Color &element = colors(red, *ios);
    // Components are rounded to three decimals and lose trailing zeros: 2/255 is 0.00784 and reads
    // 0.008, 0.9996 rounds up to a bare 1, and 0.0004 drops to 0. Negative zero must come out
    // without its sign.
    const struct {
        double value;
        const char *text;
    } cases[] = {{0.5, "0.5"}, {1.0 / 3, "0.333"}, {-0.0, "0"}, {2.0 / 255, "0.008"}, {0.9996, "1"}, {0.0004, "0"}};
    for (const auto &c : cases)
        EXPECT_EQ(element.colorExpressionOfNSColor(qm::Color::rgb(c.value, 0.25, 1, 1), *ios),
                  QStringLiteral("[UIColor colorWithRed: %1 green: 0.25 blue: 1 alpha: 1]").arg(QLatin1String(c.text)))
            << c.value;
    // More distinct values than a generator keeps written at once, each met twice: every
    // component still reads as its own value.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 6000; ++i) {
            // Steps of 1/6000 are finer than three decimals, so neighbours differ as numbers yet
            // may share a text: i = 1 gives 0.000167, written 0, with 1 - v written 1. A
            // remembered text handed to the wrong value shows up as soon as the two round
            // differently.
            const double v = i / 6000.0;
            // ASSERT stops at the first wrong value instead of reporting thousands. The expected
            // text comes from prettyFloat3 itself, so this loop checks that values are not mixed
            // up, while the table above fixes the format.
            ASSERT_EQ(element.colorExpressionOfNSColor(qm::Color::rgb(v, 1 - v, 0.5, 1), *ios),
                      QStringLiteral("[UIColor colorWithRed: %1 green: %2 blue: 0.5 alpha: 1]")
                          .arg(QMCodeProcedural::prettyFloat3(v), QMCodeProcedural::prettyFloat3(1 - v)))
                << i;
        }
}

TEST_F(QMCodeObjectiveCLibraryTest, DerivedColors)
{
    auto base = color("tint", qm::Color::rgb(0.2, 0.4, 0.6));
    // The expectations are written with the word base and take the real identifier from the item,
    // so they hold whatever identifier the library gives the parent.
    const QString b = base->identifier();
    auto light = library()->addColorWithName("light", qm::Color::rgb(1, 1, 1));
    auto &derived = asColor(light);
    derived.setUsage(0);
    derived.setParentColor(base);
    derived.setOperation(0);
    // On iOS the highlight is spelled out per component as c * (1 - amount) + amount. With 0.25
    // the parent's red of 0.2 would become 0.2 * 0.75 + 0.25 = 0.4.
    derived.setOperationAmount(0.25);
    auto osx = generator(kOSX);
    auto ios = generator(kIOS);
    // Replaces every occurrence of base, including the one inside baseRGBA and baseHSBA, so a
    // template must not contain that word in any other role.
    const auto named = [&](const char *text) { return QString::fromLatin1(text).replace(QLatin1String("base"), b); };
    EXPECT_EQ(colors(light, *osx).declarationOfColor(derived, *osx, 0),
              named("NSColor* light = [base highlightWithLevel: 0.25];\n"));
    EXPECT_EQ(colors(light, *ios).declarationOfColor(derived, *ios, 0),
              named("UIColor* light = [UIColor colorWithRed: (baseRGBA[0] * 0.75 + 0.25) green: (baseRGBA[1] * 0.75 + 0.25) "
                    "blue: (baseRGBA[2] * 0.75 + 0.25) alpha: (baseRGBA[3] * 0.75 + 0.25)];\n"));
    // The iOS text above reads all four entries of the parent's RGBA array, so writing it must
    // have left a request for them under the parent's key. Without a request the array would be
    // used but not declared. This has to follow the declaration on the same generator.
    EXPECT_EQ(ios->colorDeclarationRequests().value(base->key()) & 15, 15);

    // The amount stays 0.25 in every row. Operation 1 scales the colour components by 0.75 but
    // moves alpha towards 1, operation 3 replaces the saturation and so reads the HSBA array on
    // iOS, and operation 6 yields the parent unchanged.
    const struct {
        int operation;
        const char *osx, *ios;
    } rows[] = {
        {1, "[base shadowWithLevel: 0.25]", "[UIColor colorWithRed: (baseRGBA[0] * 0.75) green: (baseRGBA[1] * 0.75) "
                                            "blue: (baseRGBA[2] * 0.75) alpha: (baseRGBA[3] * 0.75 + 0.25)]"},
        {2, "[base colorWithAlphaComponent: 0.25]", "[base colorWithAlphaComponent: 0.25]"},
        {3, "[NSColor colorWithCalibratedHue: base.hueComponent saturation: 0.25 brightness: base.brightnessComponent "
            "alpha: base.alphaComponent]",
         "[UIColor colorWithHue: baseHSBA[0] saturation: 0.25 brightness: baseHSBA[2] alpha: baseHSBA[3]]"},
        {6, "base", "base"},
    };
    for (const auto &row : rows) {
        // The same colour object is altered for each row, so both generators are made anew and
        // hold nothing from the previous operation.
        derived.setOperation(row.operation);
        auto o = generator(kOSX);
        auto i = generator(kIOS);
        // Only the expression after the equals sign is compared, as the type and name are covered
        // above. The streamed text is evaluated only when the check fails.
        EXPECT_TRUE(colors(light, *o).declarationOfColor(derived, *o, 0).endsWith(QStringLiteral("= %1;\n").arg(named(row.osx))))
            << colors(light, *o).declarationOfColor(derived, *o, 0).toStdString();
        EXPECT_TRUE(colors(light, *i).declarationOfColor(derived, *i, 0).endsWith(QStringLiteral("= %1;\n").arg(named(row.ios))))
            << colors(light, *i).declarationOfColor(derived, *i, 0).toStdString();
    }
}

TEST_F(QMCodeObjectiveCLibraryTest, SystemColorsByTheTargetsName)
{
    auto system = std::dynamic_pointer_cast<QMColor>(library()->systemColorWithName("redColor"));
    ASSERT_TRUE(system);
    auto osxCode = generator(kOSX);
    auto iosCode = generator(kIOS);
    // The usage expression is asked for first because using a colour is what can request its
    // declaration. Only after that does the absence of a request, checked below, mean anything.
    EXPECT_EQ(colors(system, *osxCode).usageExpressionOfColor(*system, nullptr, *osxCode), "NSColor.redColor");
    EXPECT_EQ(colors(system, *iosCode).usageExpressionOfColor(*system, nullptr, *iosCode), "UIColor.redColor");
    // The platform has it: nothing to declare.
    EXPECT_FALSE(osxCode->isColorRequested(*system));
    // A colour derived from it is declared all the same.
    auto derived = library()->addColorWithName("darker", qm::Color::rgb(0.5, 0, 0));
    derived->setUsage(0);
    asColor(derived).setParentColor(system);
    asColor(derived).setOperation(1);
    asColor(derived).setOperationAmount(0.5);
    EXPECT_EQ(colors(derived, *osxCode).usageExpressionOfColor(asColor(derived), nullptr, *osxCode), "darker");
    // The parent enters the text as NSColor.redColor, the platform's own expression, and not as
    // the name of a variable that nobody declares.
    EXPECT_EQ(colors(derived, *osxCode).declarationOfColor(asColor(derived), *osxCode, 0),
              "NSColor* darker = [NSColor.redColor shadowWithLevel: 0.5];\n");
    // A plain colour equal to a system colour stays a literal colour.
    auto red = color("plainRed", qm::Color::rgb(1, 0, 0));
    // A separate generator, so that the request checked at the end can come only from the use of
    // plainRed.
    auto osx = generator(kOSX);
    EXPECT_EQ(colors(red, *osx).usageExpressionOfColor(asColor(red), nullptr, *osx), "plainRed");
    EXPECT_TRUE(osx->isColorRequested(asColor(red)));
}

TEST_F(QMCodeObjectiveCLibraryTest, ShadowDeclarationsNudgeTheOffsets)
{
    auto black = color("black", qm::Color::rgb(0, 0, 0));
    auto item = shadow("shadow", black, 3, 3, 5);
    auto osx = generator(kOSX);
    auto ios = generator(kIOS);
    // Each offset is moved 0.1 away from zero, so 3 becomes 3.1. The iOS text then negates the
    // vertical one, giving -3.1, as UIKit's y axis grows downwards.
    EXPECT_EQ(shadows(*item, *osx).declarationsOfShadow(asShadow(item), *osx),
              "NSShadow* shadow = NSShadow.alloc.init;\n"
              "[shadow setShadowColor: black];\n"
              "[shadow setShadowOffset: NSMakeSize(3.1, 3.1)];\n"
              "[shadow setShadowBlurRadius: 5];\n");
    // The iOS shadow is autoreleased where it is made, unlike the OS X one. The clean-up checks
    // further down depend on this difference: a release on iOS would be one too many.
    EXPECT_EQ(shadows(*item, *ios).declarationsOfShadow(asShadow(item), *ios),
              "NSShadow* shadow = [[[NSShadow alloc] init] autorelease];\n"
              "[shadow setShadowColor: black];\n"
              "[shadow setShadowOffset: CGSizeMake(3.1, -3.1)];\n"
              "[shadow setShadowBlurRadius: 5];\n");
    auto arc = generator(kIOS, 1);
    EXPECT_TRUE(shadows(*item, *arc).declarationsOfShadow(asShadow(item), *arc).startsWith(
        QLatin1String("NSShadow* shadow = [[NSShadow alloc] init];\n")));
    // The flag is set on a generator that has already written the long form, and the next
    // declaration follows it at once: a single factory call replaces the allocation and the three
    // setters.
    arc->setNeedsShadowCategory(true);
    EXPECT_EQ(shadows(*item, *arc).declarationsOfShadow(asShadow(item), *arc),
              "NSShadow* shadow = [NSShadow shadowWithColor: black offset: CGSizeMake(3.1, -3.1) blurRadius: 5];\n");

    // Zero counts as positive and becomes 0.1, while -2 goes further down to -2.1. OS X keeps the
    // sign of the vertical offset.
    auto zero = shadow("flat", black, 0, -2, 1);
    EXPECT_TRUE(shadows(*zero, *osx).declarationsOfShadow(asShadow(zero), *osx).contains(QLatin1String("NSMakeSize(0.1, -2.1)")));

    // Clean-up must mirror the declaration: released after a plain alloc, and empty both under
    // automatic reference counting, where an explicit release does not compile, and for the
    // autoreleased iOS shadow.
    EXPECT_EQ(shadows(*item, *osx).cleanUpOfShadow(asShadow(item), *osx), "[shadow release];\n");
    EXPECT_EQ(shadows(*item, *generator(kOSX, 1)).cleanUpOfShadow(asShadow(item), *generator(kOSX, 1)), "");
    EXPECT_EQ(shadows(*item, *ios).cleanUpOfShadow(asShadow(item), *ios), "");
    // Manual retain and release under option 2 as well: the shadow made by alloc is released.
    auto manual = generator(kOSX, 2);
    EXPECT_EQ(shadows(*item, *manual).cleanUpOfShadow(asShadow(item), *manual), "[shadow release];\n");
    // An inner shadow allocates a second, opaque shadow inside its own text, which therefore has
    // to release it there; the clean-up of the named shadow does not cover it.
    auto box = rectangle("box", qm::Rect(0, 0, 20, 10));
    EXPECT_TRUE(shadows(*item, *manual).usageOfShadowAsInnerShadowForGraphic(asShadow(item), nullptr, *box, *manual)
                    .contains(QLatin1String("[opaqueShadow release];")));
}

TEST_F(QMCodeObjectiveCLibraryTest, ShadowOpacityMultipliesTheColorsAlpha)
{
    auto halfBlack = color("halfBlack", qm::Color::rgb(0, 0, 0, 0.5));
    // The colour's alpha of 0.5 times the shadow's opacity of 0.5 gives 0.25. The product has to
    // be written out, since colorWithAlphaComponent: replaces the alpha and does not multiply it.
    auto item = shadow("shadow", halfBlack, 1, 1, 2, 0.5);
    for (int target : {kOSX, kIOS}) {
        auto code = generator(target);
        EXPECT_TRUE(shadows(*item, *code).declarationsOfShadow(asShadow(item), *code).contains(
            QLatin1String("[halfBlack colorWithAlphaComponent: 0.25]")))
            << shadows(*item, *code).declarationsOfShadow(asShadow(item), *code).toStdString();
    }
}

TEST_F(QMCodeObjectiveCLibraryTest, InnerShadowOfAShape)
{
    auto box = rectangle("box", qm::Rect(0, 0, 20, 10));
    // A line break in a name must not reach the output: it would end the heading comment and leave
    // the rest as code. The heading turns it into a space, the path's identifier drops it.
    box->setName("two\nlines");
    auto item = shadow("inner", color("black", qm::Color::rgb(0, 0, 0)), 2, 2, 3);
    // The order matters: Core Graphics applies alpha, shadow and blend mode when a layer is
    // composited, so each is set before the layer it concerns. The shadow colour's alpha is put on
    // the outer layer once, and the shadow inside is made opaque so that it does not fade twice.
    const QStringList osx = {
        "",
        "////// two lines Inner Shadow",
        "[NSGraphicsContext saveGraphicsState];",
        "NSRectClip(twolinesPath.bounds);",
        "CGContextSetShadowWithColor(context, CGSizeZero, 0, NULL);",
        "",
        "CGContextSetAlpha(context, inner.shadowColor.alphaComponent);",
        "CGContextBeginTransparencyLayer(context, NULL);",
        "{",
        "    NSShadow* opaqueShadow = NSShadow.alloc.init;",
        "    opaqueShadow.shadowColor = [inner.shadowColor colorWithAlphaComponent: 1];",
        "    opaqueShadow.shadowOffset = inner.shadowOffset;",
        "    opaqueShadow.shadowBlurRadius = inner.shadowBlurRadius;",
        "    [opaqueShadow set];",
        "",
        "    CGContextSetBlendMode(context, kCGBlendModeSourceOut);",
        "    CGContextBeginTransparencyLayer(context, NULL);",
        "",
        "    [opaqueShadow.shadowColor setFill];",
        "    [twolinesPath fill];",
        "",
        "    CGContextEndTransparencyLayer(context);",
        "    [opaqueShadow release];",
        "}",
        "CGContextEndTransparencyLayer(context);",
        "[NSGraphicsContext restoreGraphicsState];",
        "",
        "",
    };
    // UIKit's NSShadow has no set method, so offset, blur and colour go straight to Core Graphics.
    // Here opaqueShadow is only a colour from a convenience method, which is why this list has no
    // release line.
    const QStringList ios = {
        "",
        "////// two lines Inner Shadow",
        "CGContextSaveGState(context);",
        "UIRectClip(twolinesPath.bounds);",
        "CGContextSetShadowWithColor(context, CGSizeZero, 0, NULL);",
        "",
        "CGContextSetAlpha(context, CGColorGetAlpha([inner.shadowColor CGColor]));",
        "CGContextBeginTransparencyLayer(context, NULL);",
        "{",
        "    UIColor* opaqueShadow = [inner.shadowColor colorWithAlphaComponent: 1];",
        "    CGContextSetShadowWithColor(context, inner.shadowOffset, inner.shadowBlurRadius, [opaqueShadow CGColor]);",
        "    CGContextSetBlendMode(context, kCGBlendModeSourceOut);",
        "    CGContextBeginTransparencyLayer(context, NULL);",
        "",
        "    [opaqueShadow setFill];",
        "    [twolinesPath fill];",
        "",
        "    CGContextEndTransparencyLayer(context);",
        "}",
        "CGContextEndTransparencyLayer(context);",
        "CGContextRestoreGState(context);",
        "",
        "",
    };
    // Splitting keeps empty parts, so the blank line before the heading and the one after the
    // restore are compared too. The context flag is read after emission, because it is this text
    // that uses the variable context.
    for (auto [target, expected] : {std::pair{kOSX, osx}, std::pair{kIOS, ios}}) {
        auto code = generator(target);
        EXPECT_EQ(shadows(*item, *code).usageOfShadowAsInnerShadowForGraphic(asShadow(item), nullptr, *box, *code)
                      .split(QLatin1Char('\n')),
                  expected);
        EXPECT_TRUE(code->needsCGContext());
    }
    // Under automatic reference counting nothing is released.
    auto arc = generator(kOSX, 1);
    // The search also matches autorelease, so neither form may appear.
    EXPECT_FALSE(shadows(*item, *arc).usageOfShadowAsInnerShadowForGraphic(asShadow(item), nullptr, *box, *arc)
                     .contains(QLatin1String("release")));
}

TEST_F(QMCodeObjectiveCLibraryTest, GroupState)
{
    auto group = groupOfOne();
    // With no rotation and full opacity, the blend mode alone is enough to demand a saved state
    // and a transparency layer.
    group->setBlendMode(1);
    for (auto [target, save, restore] :
         {std::tuple{kOSX, "[NSGraphicsContext saveGraphicsState];\n", "[NSGraphicsContext restoreGraphicsState];\n"},
          std::tuple{kIOS, "CGContextSaveGState(context);\n", "CGContextRestoreGState(context);\n"}}) {
        auto code = generator(target);
        const auto &cls = QMCodeProcedural_Group::classOfGroup(*group, *code);
        EXPECT_EQ(cls.prefixOfGroup(*group, *code), QString::fromLatin1(save)
                                                        + "CGContextSetBlendMode(context, kCGBlendModeMultiply);\n"
                                                          "CGContextBeginTransparencyLayer(context, NULL);\n");
        // The suffix undoes the prefix in reverse: the layer ends before the state it was opened
        // in is restored. Swapping the two would unbalance the context.
        EXPECT_EQ(cls.suffixOfGroup(*group, *code), "CGContextEndTransparencyLayer(context);\n" + QString::fromLatin1(restore));
        EXPECT_TRUE(code->needsCGContext());
    }
}

TEST_F(QMCodeObjectiveCLibraryTest, GroupTransformationOrItsOptimisedAwayState)
{
    auto group = groupOfOne();
    // A new generator per call keeps one row's folded groups out of the next. The braces evaluate
    // left to right, so the set of folded groups is read after prefix and suffix are written, and
    // the tuple holds values that outlive the generator.
    const auto texts = [&](int target) {
        auto code = generator(target);
        const auto &cls = QMCodeProcedural_Group::classOfGroup(*group, *code);
        return std::tuple{cls.prefixOfGroup(*group, *code), cls.suffixOfGroup(*group, *code),
                          code->groupsOptimizedAway().contains(group->key())};
    };
    // In a suffix, %1 stands for the target's restore line. A written transformation is followed
    // by a blank line in the prefix and matched by one before the restore; the folded group has
    // neither.
    const struct {
        double rotation, alpha;
        bool optimizedAway;
        const char *osxPrefix, *iosPrefix, *suffix;
    } rows[] = {
        // A plain turned group: its transformation only, no layer.
        {30, 1, false, "[NSGraphicsContext saveGraphicsState];\nCGContextRotateCTM(context, 30 * M_PI / 180);\n\n",
         "CGContextSaveGState(context);\nCGContextRotateCTM(context, 30 * M_PI / 180);\n\n", "\n%1\n"},
        {30, 0.5, false,
         "[NSGraphicsContext saveGraphicsState];\nCGContextRotateCTM(context, 30 * M_PI / 180);\n\n"
         "CGContextSetAlpha(context, 0.5);\nCGContextBeginTransparencyLayer(context, NULL);\n",
         "CGContextSaveGState(context);\nCGContextRotateCTM(context, 30 * M_PI / 180);\n\n"
         "CGContextSetAlpha(context, 0.5);\nCGContextBeginTransparencyLayer(context, NULL);\n",
         "CGContextEndTransparencyLayer(context);\n\n%1\n"},
        // Folded away: the layer in a state of its own.
        {0, 0.5, true,
         "[NSGraphicsContext saveGraphicsState];\nCGContextSetAlpha(context, 0.5);\n"
         "CGContextBeginTransparencyLayer(context, NULL);\n",
         "CGContextSaveGState(context);\nCGContextSetAlpha(context, 0.5);\nCGContextBeginTransparencyLayer(context, NULL);\n",
         "CGContextEndTransparencyLayer(context);\n%1\n"},
    };
    for (const auto &row : rows) {
        // Rotation and alpha are both set in every row, since the group is shared and would
        // otherwise keep the previous row's values.
        group->setRotation(row.rotation);
        group->setAlpha(row.alpha);
        for (auto [target, prefix, restore] : {std::tuple{kOSX, row.osxPrefix, "[NSGraphicsContext restoreGraphicsState];"},
                                                std::tuple{kIOS, row.iosPrefix, "CGContextRestoreGState(context);"}}) {
            const auto [before, after, optimizedAway] = texts(target);
            EXPECT_EQ(before, prefix) << row.rotation << " " << row.alpha;
            EXPECT_EQ(after, QString::fromLatin1(row.suffix).arg(QLatin1String(restore))) << row.rotation << " " << row.alpha;
            EXPECT_EQ(optimizedAway, row.optimizedAway);
        }
    }
}
