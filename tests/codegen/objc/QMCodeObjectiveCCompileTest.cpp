/*
 * Checks that the Objective-C text written for a canvas is accepted by outside tools: clang with
 * small platform headers, a tree-sitter parse, or a GNUstep build. Each test fills the canvas and
 * library held by the base class once, then varies origin, target, memory management or version
 * and asks mainText for fresh text at each step. The checkers hand their messages back as a
 * string, so a pass is an empty string and a failure prints what the tool said. A test whose tool
 * is not installed skips itself before it builds anything.
 */
#include <tuple>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "GNUstepTestSupport.h"
#include "ObjectiveCCompileTestSupport.h"
#include "ObjectiveCTestSupport.h"
#include "common/CanvasBuilding.h"
#include "common/ExternalTool.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "library/QMFont.h"

// The generated text of a fixture that reaches shapes, groups, colours and shadows compiles
// against headers of the platform calls it may use: a call outside them fails.
class QMCodeObjectiveCCompileTest : public ObjectiveCTest {
protected:
    // Call it once per test and before the first mainText, since it adds to the shared canvas and
    // library. The shapes are picked so that each reaches a different branch of the generator.
    void buildFixture()
    {
        auto black = color("black", qm::Color::rgb(0, 0, 0, 0.8));
        auto fillColor = color("fillColor", qm::Color::rgb(0.9, 0.2, 0.1));
        auto light = library()->addColorWithName("light", qm::Color::rgb(1, 1, 1));
        // The reference points into the object that light owns. The calls below turn the plain
        // white into a colour derived from fillColor, so the text has to compute it from another
        // colour.
        auto &derived = *std::dynamic_pointer_cast<QMColor>(light);
        derived.setUsage(0);
        derived.setParentColor(fillColor);
        derived.setOperation(0);
        derived.setOperationAmount(0.3);
        auto outer = shadow("outer", black, 3, -2, 4, 0.5);
        auto inner = shadow("inner", black, 1, 1, 2);

        auto box = rectangle("box", qm::Rect(10, 10, 40, 30));
        box->setFill(fillColor);
        box->setFillOuterShadow(outer);
        box->setFillInnerShadow(inner);
        box->setStrokeColor(light);
        box->setStrokeShadow(outer);
        // With the flag on, dash 4 and gap 2 are written as an array {4, 2} that is passed to
        // setLineDash.
        box->setHasStrokePattern(true);
        box->setStrokePatternDash(4);
        box->setStrokePatternGap(2);

        auto rounded = roundedRectangle("rounded", qm::Rect(60, 10, 40, 30));
        rounded->setCornerRadius(6);
        // One square corner rules out the single rounded rectangle call and forces the longer form
        // that treats corners one by one.
        rounded->setIsTopLeftCornerRounded(false);
        rounded->setFill(light);

        auto pie = oval("pie", qm::Rect(10, 50, 30, 30));
        pie->setStartAngle(20);
        pie->setEndAngle(200);
        pie->setFill(fillColor);
        // Unlike the 30 by 30 pie, this frame of 40 by 20 is no circle, so the arc also needs a
        // transform that squeezes it. Being open, it gets no lines to the centre.
        auto arc = oval("arc", qm::Rect(50, 50, 40, 20));
        arc->setStartAngle(0);
        arc->setEndAngle(120);
        arc->setIsClosed(false);
        arc->setStrokeColor(black);
        arc->setRotation(15);

        qm::BezierPath path;
        path.moveTo({0, 0});
        path.curveTo({20, 20}, {5, 10}, {15, 25});
        path.lineTo({30, 0});
        path.closePath();
        auto curve = QMBezier::bezierWithBezierPath(path, canvas.get());
        curve->setName("curve");
        // Winding rule and miter limit write a line only when they differ from their defaults, so
        // both are changed here.
        curve->setWindingRule(1);
        curve->setMiterLimit(3);
        curve->setFill(black);

        auto group = QMGroup::groupWithCanvas(canvas.get());
        group->setName("group");
        canvas->rootGroup()->addGraphic(group);
        // The curve reaches the canvas only through the group. Added to the root group instead, it
        // would leave the group empty and its blend mode, alpha and shadow with nothing to act on.
        group->addGraphic(curve);
        group->setBlendMode(1);
        group->setAlpha(0.7);
        group->setShadow(outer);
    }

    // Empty when it compiles, else the compiler's messages.
    static QString compile(const QString &text, const QStringList &flags, const QString &header)
    {
        return objctest::syntaxErrors(text, flags, header);
    }

    // The ERROR and MISSING nodes of the drawing statements as a function's body.
    static QString syntaxErrors(const QString &text)
    {
        // Statements are not allowed at file scope in C. Without the function around them the
        // parser would report errors that have nothing to do with the generated text.
        return objctest::treeSitterErrors(QStringLiteral("void drawCanvas(void)\n{\n%1}\n").arg(text));
    }
};

// Each target's text, at each origin, under manual memory management and ARC, and at each
// version its generator writes differently.
TEST_F(QMCodeObjectiveCCompileTest, TextCompilesUnderBothOptions)
{
    if (QStandardPaths::findExecutable(QStringLiteral("clang")).isEmpty())
        GTEST_SKIP() << "clang is not installed";
    buildFixture();
    struct Case {
        int target;
        const char *runtime;
        const char *header;
        std::vector<int> versions; // 0: the generator's default
    };
    // Clang accepts ARC only for runtimes that support it, so the runtime is named rather than
    // left to the host's default. With two origins and two memory settings, this makes 4 iOS and 8
    // OS X compiles.
    const Case cases[] = {
        {kIOS, "-fobjc-runtime=ios-7.0", "UIKitSubset.h", {0}},
        {kOSX, "-fobjc-runtime=macosx", "AppKitSubset.h", {99, 110}},
    };
    for (const Case &c : cases) {
        for (int originType : {0, 2}) {
            canvas->setOriginType(originType);
            for (int memoryManagement : {0, 1}) {
                QStringList flags = {QString::fromLatin1(c.runtime)};
                // The flag has to agree with the setting given to mainText: under ARC an explicit
                // retain, release or autorelease is an error.
                if (memoryManagement == 1)
                    flags << QStringLiteral("-fobjc-arc");
                for (int version : c.versions) {
                    const QString text = mainText(c.target, memoryManagement, version);
                    // Checked apart from the compile, because clang would not object to a stray
                    // mark inside a comment or a string.
                    EXPECT_FALSE(text.contains(QLatin1Char('!'))) << text.toStdString();
                    EXPECT_EQ(compile(text, flags, QString::fromLatin1(c.header)), "")
                        << c.target << " " << originType << " " << memoryManagement << " " << version;
                }
            }
        }
    }
}

// A parse looks at grammar alone. It needs no header and no runtime flag, but it also cannot tell
// whether a method exists; that is left to the compile test above.
TEST_F(QMCodeObjectiveCCompileTest, IOSTextParsesWithoutErrorNodes)
{
    if (!objctest::haveTreeSitter())
        GTEST_SKIP() << "node or the test tools of tests/tools (scripts/setup) are missing";
    // The check itself finds a broken statement.
    EXPECT_NE(syntaxErrors(QStringLiteral("[path fill;\n")), "");
    buildFixture();
    for (int originType : {0, 2}) {
        canvas->setOriginType(originType);
        for (int memoryManagement : {0, 1}) {
            const QString text = mainText(kIOS, memoryManagement);
            EXPECT_EQ(syntaxErrors(text), "") << originType << memoryManagement << text.toStdString();
        }
    }
}

// Builds its own small canvas instead of the shared fixture, which has neither text nor gradients.
TEST_F(QMCodeObjectiveCCompileTest, TextAndGradientFillsParseWithoutErrorNodes)
{
    if (!objctest::haveTreeSitter())
        GTEST_SKIP() << "node or the test tools of tests/tools (scripts/setup) are missing";
    auto ink = color("ink", qm::Color::rgb(0, 0, 0.5));
    auto paper = color("paper", qm::Color::rgb(1, 1, 0.9));
    auto fade = library()->addGradientWithName("fade", ink, paper);
    fade->setUsage(0);
    auto shade = shadow("shade", ink, 2, -2, 3);
    // One number drives gradient type, both alignments and the vertical inset, so three boxes
    // cover the values 0, 1 and 2 of each without trying every mix. The boxes start at x 10, 50
    // and 90 and are 36 wide, so they do not overlap.
    for (int type : {0, 1, 2}) {
        auto box = rectangle(QStringLiteral("box%1").arg(type), qm::Rect(10 + 40 * type, 10, 36, 30));
        box->setFill(fade);
        box->setFillGradientType(type);
        box->setFillGradientAngle(30);
        // The quotes and the line break must be escaped in the generated string literal; a raw one
        // would end the literal early and show up as an error node.
        box->setText(QStringLiteral("Line \"%1\"\nnext").arg(type));
        box->setFontColor(ink);
        box->setTextOuterShadow(shade);
        box->setHorizontalAlignment(type);
        box->setVerticalAlignment(type);
        box->setTextInsetHorizontal(2);
        box->setTextInsetVertical(type);
        box->setFont(QMFont::fontWithFamily("Helvetica", "Bold", "Helvetica-Bold", QMFont::IOS));
    }
    for (int originType : {0, 2}) {
        canvas->setOriginType(originType);
        // Two OS X and three iOS versions, times two origins and two memory settings, give 20
        // parsed texts.
        for (const auto &[target, versions] : {std::pair{kOSX, std::vector{79, 110}}, std::pair{kIOS, std::vector{50, 60, 70}}})
            for (int version : versions)
                for (int memoryManagement : {0, 1}) {
                    const QString text = mainText(target, memoryManagement, version);
                    EXPECT_EQ(syntaxErrors(text), "") << target << " " << version << " " << memoryManagement << "\n"
                                                      << text.toStdString();
                }
    }
}

TEST_F(QMCodeObjectiveCCompileTest, OSXManualRetainTextCompilesAgainstGNUstep)
{
    if (gnustep::objcFlags().isEmpty())
        GTEST_SKIP() << "clang, gcc or GNUstep's development files are missing";
    buildFixture();
    QStringList texts;
    for (int originType : {0, 2}) {
        canvas->setOriginType(originType);
        // Setting 1 is the ARC text, as the flag in the first test shows, and is left out here.
        // The loops collect 2 x 2 x 2 = 8 texts.
        for (int memoryManagement : {0, 2})
            for (int version : {99, 110})
                texts << mainText(kOSX, memoryManagement, version);
    }
    // The directory is deleted when dir goes out of scope, so it has to outlive the compile.
    QTemporaryDir dir;
    // All eight texts go into one source and one compiler run, so a message may concern any of
    // them; the whole source is printed to find the place.
    EXPECT_EQ(gnustep::compile(dir.path(), gnustep::sourceWithFunctions(texts)), "")
        << gnustep::sourceWithFunctions(texts).toStdString();
}

// A name ending in a line continuation must not pull the next line into its comment.
TEST_F(QMCodeObjectiveCCompileTest, NamesEndingInALineContinuationStayInTheirComment)
{
    if (QStandardPaths::findExecutable(QStringLiteral("clang")).isEmpty())
        GTEST_SKIP() << "clang is not installed";
    auto ink = color("ink", qm::Color::rgb(0, 0, 0.5));
    auto inner = shadow("inner", ink, 1, 1, 2);
    addGroupsNamedLikeLineContinuations(*canvas, ink, inner);
    // Trigraphs on, and any comment that runs on into the next line is an error.
    const QStringList strict = {QStringLiteral("-trigraphs"), QStringLiteral("-Werror=comment"),
                                QStringLiteral("-Werror=backslash-newline-escape")};
    for (const auto &[target, header, runtime] : {std::tuple{kIOS, "UIKitSubset.h", "-fobjc-runtime=ios-7.0"},
                                                  std::tuple{kOSX, "AppKitSubset.h", "-fobjc-runtime=macosx"}}) {
        const QString text = mainText(target);
        EXPECT_EQ(compile(text, strict + QStringList{QString::fromLatin1(runtime)}, QString::fromLatin1(header)), "")
            << target;
    }
}
