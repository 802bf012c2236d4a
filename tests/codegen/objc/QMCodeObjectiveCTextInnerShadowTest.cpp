/*
 * Checks the Objective-C written for the inner shadow of a shape's text, on OS X and iOS. The
 * fixture holds one rectangle and one half-transparent shadow. The block helper generates just the
 * shadow's lines, which two tests compare with expected text, while the other tests look at the
 * larger output from mainText, and the last of them hands it to clang. Tests alter the shared
 * rectangle between generations, so an expectation depends on the setters run before it in the
 * same test. The framework makes a new fixture for each test, so nothing carries over to the next.
 */
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "ObjectiveCCompileTestSupport.h"
#include "ObjectiveCTestSupport.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "library/QMFont.h"

namespace {

// The inner shadow of a shape's text, both targets side by side.
class QMCodeObjectiveCTextInnerShadowTest : public ObjectiveCTest {
protected:
    // Its name is the stem of the generated variables: "label" gives labelRect, labelStyle and
    // labelFontAttributes in the expected lines.
    std::shared_ptr<QMRectangle> label;
    // Held by the general library item pointer, so block casts it down to QMShadow before
    // generating.
    QMLibraryItemPtr inner;

    // The base set-up runs first, before the inherited helpers build the rectangle, colours and
    // shadow.
    void SetUp() override
    {
        ObjectiveCTest::SetUp();
        label = rectangle("label", qm::Rect(10, 10, 80, 30));
        label->setText("Hi");
        label->setFont(QMFont::fontWithFamily("Helvetica", "Regular", "Helvetica", QMFont::IOS));
        // The OS X lines expect this size as the literal 17, but the iOS lines expect
        // UIFont.labelFontSize. Another size would need both expectations looked at again.
        label->setFontSize(17);
        label->setFontColor(color("ink", qm::Color::rgb(0, 0, 1)));
        // The iOS 5 and 6 lines expect 2 to come out as centred text.
        label->setHorizontalAlignment(2);
        // The alpha of 0.5 makes the split between opacity and colour matter: the expected code
        // puts the alpha on the outer layer and draws with an opaque copy of the colour. The
        // offset and blur are not spelled out in the block, which reads them from the inner
        // variable.
        inner = shadow("inner", color("shade", qm::Color::rgb(0, 0, 0, 0.5)), 2, 2, 3);
        label->setTextInnerShadow(inner);
    }
    // Returns the shadow block alone, cut into lines. The tests pass memoryManagement 0 for code
    // with explicit releases and 1 for automatic reference counting, and versions 50, 60 and 70
    // for iOS 5, 6 and 7.
    QStringList block(int target, int memoryManagement, int version = 0)
    {
        auto code = generator(target, memoryManagement, version);
        // The cast result is dereferenced at once, so inner must hold a QMShadow.
        auto &item = *std::dynamic_pointer_cast<QMShadow>(inner);
        const QString text = code->codeGenClassOfObject<QMCodeProcedural_Shadow>(&item)
                                 ->usageOfShadowAsInnerShadowForTextInGraphic(item, nullptr, *label, *code);
        // The generated lines use a context variable without declaring it, so producing them must
        // also mark the generator as needing one. The check therefore has to follow the usage
        // call.
        EXPECT_TRUE(code->needsCGContext());
        // Empty parts are kept, so blank lines and trailing newlines count in the comparisons.
        return text.split(QLatin1Char('\n'));
    }
};

TEST_F(QMCodeObjectiveCTextInnerShadowTest, Blocks)
{
    // The first empty string stands for the newline that opens the block.
    const QStringList head = {
        "",
        "////// label Text Inner Shadow",
    };
    QStringList osx = head;
    // The shadow is cut out by blending. The text is painted in the opaque shadow colour through a
    // source-out layer that also casts a shadow, so paint stays only where the cast shadow does
    // not cover the glyphs. The clip and the NULL shadow come first, to confine the drawing and
    // drop a shadow already in force. The alpha is set before the outer layer begins, so 0.5
    // applies once to the finished result.
    osx << "[NSGraphicsContext saveGraphicsState];"
        << "NSRectClip(labelRect);"
        << "CGContextSetShadowWithColor(context, CGSizeZero, 0, NULL);"
        << ""
        << "CGContextSetAlpha(context, inner.shadowColor.alphaComponent);"
        << "CGContextBeginTransparencyLayer(context, NULL);"
        << "{"
        << "    NSShadow* opaqueShadow = NSShadow.alloc.init;"
        << "    opaqueShadow.shadowColor = [inner.shadowColor colorWithAlphaComponent: 1];"
        << "    opaqueShadow.shadowOffset = inner.shadowOffset;"
        << "    opaqueShadow.shadowBlurRadius = inner.shadowBlurRadius;"
        << "    [opaqueShadow set];"
        << ""
        << "    CGContextSetBlendMode(context, kCGBlendModeSourceOut);"
        << "    CGContextBeginTransparencyLayer(context, NULL);"
        << ""
        << "    NSDictionary* labelFontAttributes = @{NSFontAttributeName: [NSFont fontWithName: @\"Helvetica\" size: 17], "
           "NSForegroundColorAttributeName: opaqueShadow.shadowColor, NSParagraphStyleAttributeName: labelStyle};"
        << ""
        << "    [@\"Hi\" drawInRect: NSOffsetRect(labelRect, 0, 0) withAttributes: labelFontAttributes];"
        << ""
        << "    CGContextEndTransparencyLayer(context);"
        << "    [opaqueShadow release];"
        << "}"
        << "CGContextEndTransparencyLayer(context);"
        << "[NSGraphicsContext restoreGraphicsState];"
        << ""
        << "";
    // Without automatic reference counting, the alloc of opaqueShadow must be matched by a release
    // inside the braces.
    EXPECT_EQ(block(kOSX, 0), osx);
    // Under automatic reference counting nothing is released.
    osx.removeAll(QStringLiteral("    [opaqueShadow release];"));
    EXPECT_EQ(block(kOSX, 1), osx);

    // Puts the drawing lines, the part that differs between iOS versions, into the common frame.
    // Here opaqueShadow is a UIColor from a method that hands over no ownership, so there is no
    // release line to vary with memory management.
    const auto ios = [&](const QStringList &drawing) {
        QStringList lines = head;
        lines << "CGContextSaveGState(context);"
              << "UIRectClip(labelRect);"
              << "CGContextSetShadowWithColor(context, CGSizeZero, 0, NULL);"
              << ""
              << "CGContextSetAlpha(context, CGColorGetAlpha([inner.shadowColor CGColor]));"
              << "CGContextBeginTransparencyLayer(context, NULL);"
              << "{"
              << "    UIColor* opaqueShadow = [inner.shadowColor colorWithAlphaComponent: 1];"
              << "    CGContextSetShadowWithColor(context, inner.shadowOffset, inner.shadowBlurRadius, [opaqueShadow CGColor]);"
              << ""
              << "    CGContextSetBlendMode(context, kCGBlendModeSourceOut);"
              << "    CGContextBeginTransparencyLayer(context, NULL);"
              << "";
        lines << drawing;
        // The two empty strings at the end mean the text ends in two newlines after the restore.
        lines << ""
              << "    CGContextEndTransparencyLayer(context);"
              << "}"
              << "CGContextEndTransparencyLayer(context);"
              << "CGContextRestoreGState(context);"
              << ""
              << "";
        return lines;
    };
    const QString font = QStringLiteral("[UIFont fontWithName: @\"Helvetica\" size: UIFont.labelFontSize]");
    for (int memoryManagement : {0, 1}) {
        // For iOS 7 the colour travels in the attributes dictionary, so no fill colour is set.
        EXPECT_EQ(block(kIOS, memoryManagement, 70),
                  ios({"    NSDictionary* labelFontAttributes = @{NSFontAttributeName: " + font
                           + ", NSForegroundColorAttributeName: opaqueShadow, NSParagraphStyleAttributeName: labelStyle};",
                       "    [@\"Hi\" drawInRect: labelRect withAttributes: labelFontAttributes];"}));
    }
    // For iOS 6 the text takes the current fill colour, so setFill must come before the drawing
    // call.
    EXPECT_EQ(block(kIOS, 1, 60), ios({"    [opaqueShadow setFill];",
                                       "    [@\"Hi\" drawInRect: labelRect withFont: " + font
                                           + " lineBreakMode: NSLineBreakByWordWrapping alignment: NSTextAlignmentCenter];"}));
    // iOS 5 differs from iOS 6 only in the names of the line break and alignment constants.
    EXPECT_EQ(block(kIOS, 1, 50), ios({"    [opaqueShadow setFill];",
                                       "    [@\"Hi\" drawInRect: labelRect withFont: " + font
                                           + " lineBreakMode: UILineBreakModeWordWrap alignment: UITextAlignmentCenter];"}));
}

TEST_F(QMCodeObjectiveCTextInnerShadowTest, RectangleAndClipFollowInsetsAndPlacement)
{
    // The newline becomes a space in the heading comment, where it would otherwise end the comment
    // early, and vanishes from identifiers: "two lines" but twolinesRect.
    label->setName("two\nlines");
    label->setTextInsetHorizontal(3);
    label->setTextInsetVertical(2);
    const auto has = [](const QStringList &lines, const QString &line) { return lines.contains(line); };
    QStringList osx = block(kOSX, 1);
    EXPECT_TRUE(has(osx, "////// two lines Text Inner Shadow"));
    // The clip uses the ready inset variable, while the drawing call works out the same inset
    // itself. Insets of 3 and 2 come off both sides, so the 80 by 30 rectangle leaves 74 by 26 for
    // text.
    EXPECT_TRUE(has(osx, "NSRectClip(twolinesInset);"));
    EXPECT_TRUE(has(osx, "    [@\"Hi\" drawInRect: NSInsetRect(NSOffsetRect(twolinesRect, 0, 0), 3, 2) withAttributes: "
                         "twolinesFontAttributes];"));
    QStringList ios = block(kIOS, 1, 70);
    EXPECT_TRUE(has(ios, "UIRectClip(twolinesInset);"));
    EXPECT_TRUE(has(ios, "    [@\"Hi\" drawInRect: CGRectInset(twolinesRect, 3, 2) withAttributes: twolinesFontAttributes];"));

    // Vertically placed text draws in the placed rectangle; the text is the block's variable.
    label->setVerticalAlignment(1);
    osx = block(kOSX, 1);
    EXPECT_TRUE(has(osx, "    [textContent drawInRect: twolinesTextRect withAttributes: twolinesFontAttributes];"));
    ios = block(kIOS, 1, 60);
    EXPECT_TRUE(has(ios, "    [textContent drawInRect: twolinesTextRect withFont: [UIFont fontWithName: @\"Helvetica\" size: "
                         "UIFont.labelFontSize] lineBreakMode: NSLineBreakByWordWrapping alignment: NSTextAlignmentCenter];"));
}

TEST_F(QMCodeObjectiveCTextInnerShadowTest, WrittenAfterTheTextBeforeTheOuterShadowEnds)
{
    // An outer shadow wraps the text in a saved graphics state of its own, which must still be
    // open while the inner shadow is drawn.
    label->setTextOuterShadow(shadow("outer", color("grey", qm::Color::rgb(0.5, 0.5, 0.5)), 1, -1, 2));
    const QString osx = mainText(kOSX, 1);
    EXPECT_TRUE(osx.contains("[@\"Hi\" drawInRect: NSOffsetRect(labelRect, 0, 0) withAttributes: labelFontAttributes];\n"
                             "\n////// label Text Inner Shadow\n"))
        << osx.toStdString();
    // The first restore closes the inner shadow and the second the outer one. The block ends in
    // two newlines and one more precedes the second restore, hence three in a row.
    EXPECT_TRUE(osx.contains("[NSGraphicsContext restoreGraphicsState];\n\n\n[NSGraphicsContext restoreGraphicsState];\n"))
        << osx.toStdString();
    // Inside the block of vertically placed text the block keeps its indentation.
    label->setVerticalAlignment(2);
    const QString ios = mainText(kIOS, 1, 70);
    // The blank line carries four spaces too, because the indentation is applied to empty lines as
    // well.
    EXPECT_TRUE(ios.contains("    CGContextRestoreGState(context);\n    \n    ////// label Text Inner Shadow\n"))
        << ios.toStdString();
    EXPECT_TRUE(ios.contains("    CGRect labelTextRect = CGRectMake("));
}

TEST_F(QMCodeObjectiveCTextInnerShadowTest, Compiles)
{
    // Without clang the check is skipped rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("clang")).isEmpty())
        GTEST_SKIP() << "clang is not installed";
    // Adds what the label lacks: text of two lines, vertical placement and insets, with the same
    // shadow object shared by both shapes.
    auto bottom = rectangle("bottom", qm::Rect(10, 50, 80, 30));
    bottom->setText("Line one\nline two");
    bottom->setVerticalAlignment(2);
    bottom->setTextInsetHorizontal(2);
    bottom->setTextInsetVertical(1);
    bottom->setTextInnerShadow(inner);
    const struct {
        int target;
        std::vector<int> versions;
        const char *header, *runtime;
    } platforms[] = {{kIOS, {50, 60, 70}, "UIKitDrawingSubset.h", "-fobjc-runtime=ios-7.0"},
                     {kOSX, {100}, "AppKitDrawingSubset.h", "-fobjc-runtime=macosx"}};
    // Two origin types and two memory modes give 12 runs over the three iOS versions and 4 for OS
    // X, 16 in all.
    for (const auto &platform : platforms)
        for (int originType : {0, 2}) {
            canvas->setOriginType(originType);
            for (int memoryManagement : {0, 1})
                for (int version : platform.versions) {
                    QStringList flags = {QString::fromLatin1(platform.runtime)};
                    if (memoryManagement == 1)
                        flags << QStringLiteral("-fobjc-arc");
                    const QString text = mainText(platform.target, memoryManagement, version);
                    // Guards against an empty success: output without the shadow block could still
                    // pass the syntax check.
                    EXPECT_TRUE(text.contains("Text Inner Shadow"));
                    EXPECT_EQ(objctest::syntaxErrors(text, flags, QString::fromLatin1(platform.header)), "")
                        << platform.target << " " << originType << memoryManagement << version;
                }
        }
}

} // namespace
