/*
 * Generates a small canvas as OS X Swift, iOS Swift and C# and looks for the expected passages in
 * each text. The helpers put a symbol that shows a second canvas into a group or straight onto the
 * drawn canvas. A test then sets alpha, blend mode, shadow, rotation or clip and calls texts(),
 * which runs all three generators on the document as it stands at that moment. Tests that change
 * something afterwards have to call texts() again. Most checks use contains, so they fix the order
 * of lines within a passage but not where the passage stands.
 */
#include <gtest/gtest.h>

#include "SwiftCSharpTestSupport.h"
#include "codegen/core/QMCodeProcedural_Group.h"
#include "document/QMDesk.h"
#include "graphics/QMGroup.h"
#include "graphics/QMSymbol.h"
#include "graphics/QMSymbolProviderID.h"
#include "library/QMColor.h"
#include "library/QMNullItem.h"
#include "library/QMShadow.h"

namespace {

// Groups, frames and symbols in the three languages, as golden texts of the whole drawing.
class QMCodeSwiftCSharpContainersTest : public SwiftCSharpTest {
protected:
    // Made on first use and then shared, so all symbols of a test show the same canvas. Its name
    // turns up in the calls the generators write: badge becomes drawBadge() in Swift and
    // DrawBadge() in C#.
    std::shared_ptr<QMCanvas> badge()
    {
        if (!m_badge) {
            m_badge = QMCanvas::canvasWithDesk(desk.get());
            desk->addCanvas(m_badge);
            m_badge->setName("badge");
            m_badge->setSize(qm::Size(20, 10));
        }
        return m_badge;
    }
    std::shared_ptr<QMSymbol> symbolIn(QMGroup &group, const QString &name, const qm::Rect &rect)
    {
        auto symbol = QMSymbol::symbolWithCanvas(canvas.get());
        symbol->setName(name);
        // The place is split in two: the anchor takes the origin and the frame only the size.
        // Rect(5, 5, 40, 20) gives anchor (5, 5) and frame (0, 0, 40, 20), which the code writes
        // joined again as NSMakeRect(5, 5, 40, 20).
        symbol->setAnchor(rect.origin);
        symbol->setFrame(qm::Rect(0, 0, rect.size.width, rect.size.height));
        group.addGraphic(symbol);
        symbol->setSymbolProviderID(badge()->symbolProviderID());
        return symbol;
    }
    // The symbol is named after its group, so a group Layer holds LayerMark, and the golden
    // passages can tell where the group's own lines end and its content begins.
    std::shared_ptr<QMGroup> groupWithSymbol(const QString &name)
    {
        auto group = QMGroup::groupWithCanvas(canvas.get());
        group->setName(name);
        canvas->rootGroup()->addGraphic(group);
        symbolIn(*group, name + "Mark", qm::Rect(0, 0, 20, 10));
        return group;
    }
    struct Texts {
        QString osx, ios, cs;
    };
    // Runs the three generators afresh on each call. A result taken earlier does not follow later
    // changes to the document.
    Texts texts()
    {
        return {mainText<QMCodeOSXSwift>(wholeCanvas()), mainText<QMCodeIOSSwift>(wholeCanvas()),
                mainText<QMCodeIOSMonoTouch>(wholeCanvas())};
    }

    std::shared_ptr<QMCanvas> m_badge;
};

TEST_F(QMCodeSwiftCSharpContainersTest, GroupsWithAlphaBlendAndShadow)
{
    auto group = groupWithSymbol("Layer");
    group->setAlpha(0.5);
    group->setBlendMode(1);
    auto ink = library()->addColorWithName("ink", qm::Color::rgb(0, 0, 0, 1));
    ink->setUsage(0);
    auto drop = library()->addShadowWithName("drop", ink, 2, 3, 4, 1);
    drop->setUsage(0);
    group->setShadow(drop);
    const Texts t = texts();
    // Shadow, alpha and blend mode have to be set before the layer begins. Core Graphics resets
    // them inside a transparency layer and applies the outer values once, to the finished layer,
    // so the group is composited as a whole and not graphic by graphic.
    EXPECT_TRUE(t.osx.contains("//// Layer\n"
                               "NSGraphicsContext.saveGraphicsState()\n"
                               "drop.set()\n"
                               "CGContextSetAlpha(context, 0.5)\n"
                               "CGContextSetBlendMode(context, kCGBlendModeMultiply)\n"
                               "CGContextBeginTransparencyLayer(context, nil)\n\n\n"
                               "//// LayerMark Drawing\n"))
        << t.osx.toStdString();
    // The layer ends before the state is restored, because it is composited with the alpha, blend
    // mode and shadow in force when it began.
    EXPECT_TRUE(t.osx.contains("CGContextEndTransparencyLayer(context)\nNSGraphicsContext.restoreGraphicsState()\n"))
        << t.osx.toStdString();
    EXPECT_TRUE(t.ios.contains("CGContextSetAlpha(context, 0.5)\nCGContextSetBlendMode(context, kCGBlendModeMultiply)\n"
                               "CGContextBeginTransparencyLayer(context, nil)\n"))
        << t.ios.toStdString();
    // C#: the group in a block of its own, one level deeper.
    EXPECT_TRUE(t.cs.contains("//// Layer\n{\n    context.SaveState();\n"
                              "    context.SetShadow(drop.ShadowOffset, drop.ShadowBlurRadius, drop.ShadowColor.CGColor);\n"
                              "    context.SetAlpha(0.5f);\n    context.SetBlendMode(CGBlendMode.Multiply);\n"
                              "    context.BeginTransparencyLayer();\n"))
        << t.cs.toStdString();
    EXPECT_TRUE(t.cs.contains("    context.EndTransparencyLayer();\n    context.RestoreState();\n}\n"))
        << t.cs.toStdString();

    // Opacity within 0.001 of 1 and nothing else: a simple group, no state at all.
    group->setShadow(QMNullItem::nullItem());
    group->setBlendMode(0);
    // 1 - 0.9995 = 0.0005, which is inside the tolerance, so the group counts as opaque.
    group->setAlpha(0.9995);
    for (const QString &text : {texts().osx, texts().cs}) {
        EXPECT_FALSE(text.contains("TransparencyLayer")) << text.toStdString();
        EXPECT_FALSE(text.contains("SetAlpha")) << text.toStdString();
    }
    // The blend mode alone: C#'s member form.
    group->setBlendMode(2);
    // Alpha is still 0.9995 here, so SetBlendMode follows SaveState directly with no SetAlpha in
    // between.
    EXPECT_TRUE(texts().cs.contains("    context.SaveState();\n    context.SetBlendMode(CGBlendMode.Screen);\n"
                                    "    context.BeginTransparencyLayer();\n"));
}

TEST_F(QMCodeSwiftCSharpContainersTest, TransformedGroupsSaveThroughTheirTransformation)
{
    auto group = groupWithSymbol("Turned");
    group->setRotation(30);
    Texts t = texts();
    // Otherwise simple: the transformation alone, no layer, no extra save.
    EXPECT_TRUE(t.osx.contains("//// Turned\nNSGraphicsContext.saveGraphicsState()\n"
                               "CGContextRotateCTM(context, 30 * CGFloat(M_PI) / 180)\n"))
        << t.osx.toStdString();
    // A rotation needs the state saved and restored, but nothing has to be composited as one, so
    // no layer is expected.
    EXPECT_FALSE(t.osx.contains("TransparencyLayer"));
    EXPECT_TRUE(t.cs.contains("context.RotateCTM(30.0f * NMath.PI / 180.0f);")) << t.cs.toStdString();
    // With a shadow: transformation, shadow, layer; at the end the layer, then the restore once.
    auto drop = library()->addShadowWithName("drop", QMNullItem::nullItem(), 2, 3, 4, 1);
    drop->setUsage(0);
    group->setShadow(drop);
    t = texts();
    // Both the transformation and the layer need a saved state. Equal counts show that they share
    // one save or that each save has its own restore.
    EXPECT_EQ(t.osx.count("NSGraphicsContext.saveGraphicsState()"), t.osx.count("NSGraphicsContext.restoreGraphicsState()"));
    EXPECT_TRUE(t.osx.contains("CGContextRotateCTM(context, 30 * CGFloat(M_PI) / 180)\n\ndrop.set()\n"
                               "CGContextBeginTransparencyLayer(context, nil)\n"))
        << t.osx.toStdString();
    EXPECT_TRUE(t.osx.contains("CGContextEndTransparencyLayer(context)\n\nNSGraphicsContext.restoreGraphicsState()\n"))
        << t.osx.toStdString();
    EXPECT_EQ(t.cs.count("SaveState()"), t.cs.count("RestoreState()")) << t.cs.toStdString();
}

TEST_F(QMCodeSwiftCSharpContainersTest, FramesDeclareTheirRectangleAndClip)
{
    auto group = groupWithSymbol("Clipped");
    auto frame = QMFrame::frameWithCanvas(canvas.get());
    frame->setName("frame");
    frame->setFrame(qm::Rect(0, 0, 20, 10));
    group->addGraphic(frame);
    // The frame is a child of the group and its clip at once, so the clip statement can name the
    // variable that the frame's declaration introduces.
    group->setClip(frame);
    const Texts t = texts();
    EXPECT_TRUE(t.osx.contains("let frame = NSMakeRect(0, 0, 20, 10)\n")) << t.osx.toStdString();
    // NSRectClip works on the current context and takes only the rectangle, while the iOS Swift
    // and C# forms below go through the context.
    EXPECT_TRUE(t.osx.contains("\n//// Clip frame\nNSRectClip(frame)\n\n\n")) << t.osx.toStdString();
    EXPECT_TRUE(t.ios.contains("let frame = CGRectMake(0, 0, 20, 10)\n")) << t.ios.toStdString();
    EXPECT_TRUE(t.ios.contains("//// Clip frame\nCGContextClipToRect(context, frame)\n")) << t.ios.toStdString();
    EXPECT_TRUE(t.cs.contains("CGRect frame = new CGRect(0.0f, 0.0f, 20.0f, 10.0f);\n")) << t.cs.toStdString();
    EXPECT_TRUE(t.cs.contains("    //// Clip frame\n    context.ClipToRect(frame);\n")) << t.cs.toStdString();
    for (const QString &text : {t.osx, t.ios, t.cs})
        EXPECT_FALSE(text.contains("Error!")) << text.toStdString();
}

TEST_F(QMCodeSwiftCSharpContainersTest, SubframesFollowTheirFrame)
{
    // Frames in a group, so no method parameters: a frame, a subframe and a symbol in it.
    auto group = QMGroup::groupWithCanvas(canvas.get());
    group->setName("Holder");
    canvas->rootGroup()->addGraphic(group);
    // Inner spans 5 to 25 on both axes and so lies wholly within outer, 0 to 40. That is what puts
    // it under the Subframes heading.
    for (const auto &[name, rect] : {std::pair<const char *, qm::Rect>{"outer", qm::Rect(0, 0, 40, 40)},
                                     std::pair<const char *, qm::Rect>{"inner", qm::Rect(5, 5, 20, 20)}}) {
        auto frame = QMFrame::frameWithCanvas(canvas.get());
        frame->setName(name);
        frame->setFrame(rect);
        group->addGraphic(frame);
    }
    // The dot spans 10 to 15 and lies in both frames; its place is expected to be written relative
    // to inner.
    symbolIn(*group, "dot", qm::Rect(10, 10, 5, 5));
    const Texts t = texts();
    // The passage stops at inner's opening bracket and leaves open how its arguments are written.
    EXPECT_TRUE(t.osx.contains("//// Frames\nlet outer = NSMakeRect(0, 0, 40, 40)\n\n//// Subframes\nlet inner = NSMakeRect("))
        << t.osx.toStdString();
    EXPECT_TRUE(t.ios.contains("//// Frames\nlet outer = CGRectMake(0, 0, 40, 40)\n\n//// Subframes\nlet inner = CGRectMake("))
        << t.ios.toStdString();
    EXPECT_TRUE(t.cs.contains("//// Frames\nCGRect outer = new CGRect(0.0f, 0.0f, 40.0f, 40.0f);\n\n//// Subframes\n"
                              "CGRect inner = new CGRect(")) << t.cs.toStdString();
    // The symbol follows the subframe.
    EXPECT_TRUE(t.osx.contains("let dotRect = NSMakeRect(inner.minX + ")) << t.osx.toStdString();
    for (const QString &text : {t.osx, t.ios, t.cs})
        EXPECT_FALSE(text.contains("Error!")) << text.toStdString();
}

TEST_F(QMCodeSwiftCSharpContainersTest, SymbolsCallTheirCanvasAndMissingOnesWarn)
{
    auto symbol = symbolIn(*canvas->rootGroup(), "symbol", qm::Rect(5, 5, 40, 20));
    Texts t = texts();
    // The clip comes before the translation because symbolRect is in the canvas's coordinates.
    // After moving by (5, 5) the same rectangle would clip from (10, 10).
    EXPECT_TRUE(t.osx.contains("NSGraphicsContext.saveGraphicsState()\nNSRectClip(symbolRect)\n"
                               "CGContextTranslateCTM(context, symbolRect.origin.x, symbolRect.origin.y)\n"))
        << t.osx.toStdString();
    EXPECT_TRUE(t.osx.contains("Stylebook.drawBadge()\nNSGraphicsContext.restoreGraphicsState()\n")) << t.osx.toStdString();
    EXPECT_TRUE(t.osx.contains("let symbolRect = NSMakeRect(5, 5, 40, 20)\n")) << t.osx.toStdString();
    EXPECT_TRUE(t.ios.contains("UIRectClip(symbolRect)\n")) << t.ios.toStdString();
    EXPECT_TRUE(t.cs.contains("context.SaveState();\ncontext.ClipToRect(symbolRect);\n")) << t.cs.toStdString();
    EXPECT_TRUE(t.cs.contains("Stylebook.DrawBadge();\ncontext.RestoreState();\n")) << t.cs.toStdString();
    EXPECT_TRUE(t.cs.contains("var context = UIGraphics.GetCurrentContext();")) << t.cs.toStdString();

    // A canvas that no longer exists: one warning line, its name on one line.
    symbol->setSymbolProviderID(QMSymbolProviderID::symbolProviderIDWithIdentifier("gone", "Gone\nNow", ""));
    t = texts();
    for (const QString &text : {t.osx, t.ios, t.cs}) {
        // The name was given as Gone, a line break, Now. Left as it is, the break would end the
        // comment and put Now into the source as code.
        EXPECT_TRUE(text.contains("//// Warning: Symbol 'Gone Now' is unavailable!\n")) << text.toStdString();
        // With no call to draw, the rectangle must not be left behind as an unused declaration.
        EXPECT_FALSE(text.contains("symbolRect")) << text.toStdString();
    }
}

} // namespace
