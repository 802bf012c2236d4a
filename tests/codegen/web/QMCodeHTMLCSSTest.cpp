// The texts of the HTML with CSS generator: the page and rule skeleton, placement with and
// without frames, styling of path graphics and gradient backgrounds, with their warnings.
#include <cmath>

#include <gtest/gtest.h>

#include "HtmlCssTestSupport.h"
#include "codegen/web/QMCodeHTMLCSS_PathGraphic.h"
#include "graphics/QMFrame.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"

using qm::Point;
using qm::Rect;

namespace {

// Each test builds a small canvas, generates the page and compares its text. ruleOf gives one
// graphic's declarations as a list in the order written, so many tests pick lines by position: the
// first five are usually position, left, top, width and height, and the styling starts at index 5.
// A change to that order breaks these tests even when the page looks the same.
class QMCodeHTMLCSSTest : public HtmlCssTest {
protected:
    // True makes a gap or size flexible, false keeps it fixed. minY is the gap below the graphic
    // and maxY the one above it, because the canvas's y runs up.
    static void setSprings(QMRectangularGraphic &g, bool minX, bool width, bool maxX, bool minY, bool height, bool maxY)
    {
        g.setFlexibleMinX(minX);
        g.setFlexibleWidth(width);
        g.setFlexibleMaxX(maxX);
        g.setFlexibleMinY(minY);
        g.setFlexibleHeight(height);
        g.setFlexibleMaxY(maxY);
    }
    // Colours and locations go together by index. Locations may repeat or lie outside 0 to 1,
    // which the tests on hard edges and clamping make use of.
    QMLibraryItemPtr gradientOf(const QMLibraryItemList &colors, const std::vector<double> &locations)
    {
        return document->library()->addGradientWithName(QStringLiteral("Gradient"), colors, locations);
    }
    // An image of 8 by 6 points whatever the scale: tile(2) has 16 by 12 pixels but still counts
    // as 8 by 6, which is the background-size the rules are expected to name.
    QMLibraryItemPtr tile(double scale)
    {
        QImage pixels(int(8 * scale), int(6 * scale), QImage::Format_ARGB32);
        pixels.fill(QColor(0, 0, 255));
        return image({{pixels, scale}});
    }
};

// Stops before the closing head tag, so that a test can append either that tag or the extra
// declaration that gradients with several stops bring along.
const QString kHead = QStringLiteral("<!DOCTYPE HTML>\n<html>\n<head>\n<title>Quillmark Document</title>\n"
                                     "<link rel=\"stylesheet\" href=\"style.css\" />\n<meta charset=\"UTF-8\">\n");

// ---- Page and style sheet ------------------------------------------------------------------------

TEST_F(QMCodeHTMLCSSTest, AnEmptySelectionWritesAnEmptyBodyAndTheBodyRule)
{
    // There is something on the canvas, so the empty body below results from the empty selection
    // and not from an empty drawing.
    rect(Rect(10, -30, 20, 20), color(1, 0, 0));
    auto code = page({});
    ASSERT_TRUE(code);
    EXPECT_EQ(htmlOf(*code), kHead + QStringLiteral("</head>\n\n<body>\n</body>\n\n</html>\n"));
    EXPECT_EQ(cssOf(*code), QStringLiteral("body\n{\n    margin: 0;\n}\n\n"));
    EXPECT_EQ(code->mainResource(), QStringLiteral("index.html"));
    EXPECT_EQ(code->resourceForCopy(), QStringLiteral("style.css"));
    EXPECT_TRUE(code->warnings().empty());
}

TEST_F(QMCodeHTMLCSSTest, ItJoinsTheNamingRulesWithoutSuffixesAndNoTargetMakesIt)
{
    EXPECT_TRUE(QMCode::registeredGeneratorClasses().contains(QMCodeHTMLCSS::generatorClassName()));
    EXPECT_TRUE(QMCode::allIdentifierSuffixesOfGeneratorClass(QMCodeHTMLCSS::generatorClassName()).isEmpty());
    // The class is registered and found by name, yet the general factory returns null for these
    // arguments. The other tests therefore get their code from the fixture's page().
    EXPECT_EQ(QMCode::codeForCanvas(canvas, wholeCanvas(), document->sharedLibrary(), 16, 0, 0, 0, 0, QString()), nullptr);
}

TEST_F(QMCodeHTMLCSSTest, AGroupBringsItsVisibleContentAndAPlainGroupGetsAnEmptyRule)
{
    auto group = namedGroup(QStringLiteral("Pair"));
    auto a = rect(Rect(10, -30, 20, 20), color(1, 0, 0), group.get());
    auto hidden = rect(Rect(40, -30, 20, 20), color(0, 0, 1), group.get());
    // The hidden rectangle must leave no trace. The full comparison of both texts below proves it,
    // since an extra element or rule would break the match.
    hidden->setIsHidden(true);
    commit();
    // Only the group is selected, and its visible child comes with it.
    auto code = page({group});
    const QString a1 = a->identifier(), g1 = group->identifier();
    EXPECT_EQ(htmlOf(*code), kHead + QStringLiteral("</head>\n\n<body>\n    <div id=\"%1\">\n        <div id=\"%2\">\n"
                                                    "        </div>\n    </div>\n</body>\n\n</html>\n")
                                         .arg(g1, a1));
    // The plain group has no position of its own, so its child keeps its place on the page, 10 by
    // 10, instead of one counted from the group. The group's rule comes before the child's.
    EXPECT_EQ(cssOf(*code), QStringLiteral("body\n{\n    margin: 0;\n}\n\n#%1\n{\n}\n#%2\n{\n    position: absolute;\n"
                                           "    left: 10px;\n    top: 10px;\n    width: 20px;\n    height: 20px;\n"
                                           "    background: rgb(255, 0, 0);\n    border: none;\n}\n")
                                .arg(g1, a1));
}

TEST_F(QMCodeHTMLCSSTest, AGroupsOpacityIsWrittenWithoutAWarning)
{
    auto group = namedGroup(QStringLiteral("Faded"));
    rect(Rect(10, -30, 20, 20), color(1, 0, 0), group.get());
    // Opacity is the one declaration that a plain group then needs. It gets no box for it, so its
    // child's placement does not change.
    group->setAlpha(0.5);
    commit();
    auto code = page();
    EXPECT_TRUE(cssOf(*code).contains(QStringLiteral("#%1\n{\n    opacity: 0.5;\n}\n").arg(group->identifier())))
        << cssOf(*code).toStdString();
    EXPECT_TRUE(code->warnings().empty());
}

TEST_F(QMCodeHTMLCSSTest, AGraphicInAnUnselectedGroupGetsItsRuleButNoElement)
{
    auto group = namedGroup(QStringLiteral("Pair"));
    auto a = rect(Rect(10, -30, 20, 20), color(1, 0, 0), group.get());
    // Here the child is selected and its group is not. The elements are reached through the group,
    // so the child has a rule but nowhere to stand in the body.
    auto code = page({a});
    EXPECT_FALSE(htmlOf(*code).contains(QStringLiteral("id=\"%1\"").arg(a->identifier())));
    EXPECT_EQ(ruleOf(*code, a->identifier()).value(0), QStringLiteral("position: absolute;"));
    EXPECT_FALSE(cssOf(*code).contains(QStringLiteral("#%1\n").arg(group->identifier())));
}

TEST_F(QMCodeHTMLCSSTest, AGraphicInASiblingFrameIsWrittenOnceInsideIt)
{
    auto frame = frameAt(Rect(10, -70, 60, 50));
    auto inside = rect(Rect(20, -60, 20, 20), color(1, 0, 0));
    // The rectangle is no child of the frame but a sibling that lies within its area. This checks
    // that the model really assigns it to the frame, without which the test would say nothing.
    ASSERT_EQ(inside->autoresizingFrameIgnoringAutoresizingInProgress(), frame.get());
    auto code = page();
    const QString html = htmlOf(*code);
    // The graphic could be reached twice, through the root group and through the frame. It has to
    // appear once, nested in the frame's element.
    EXPECT_EQ(html.count(QStringLiteral("id=\"%1\"").arg(inside->identifier())), 1);
    EXPECT_TRUE(html.contains(QStringLiteral("    <div id=\"%1\">\n        <div id=\"%2\">\n        </div>\n    </div>\n")
                                  .arg(frame->identifier(), inside->identifier())))
        << html.toStdString();
}

TEST_F(QMCodeHTMLCSSTest, OvalAndRoundedClipsClipTheBoxOtherClipsAreWrittenWithAWarning)
{
    clippedGroup();
    auto code = page();
    auto group = std::dynamic_pointer_cast<QMGroup>(canvas->rootGroup()->shapesAndGroups().front());
    ASSERT_TRUE(group && group->clip());
    // The clip only lends its outline to the group's box and is not drawn, so it has no element.
    EXPECT_FALSE(htmlOf(*code).contains(QStringLiteral("id=\"%1\"").arg(group->clip()->identifier())));
    // Unlike a plain group, a clipped one gets a box of its own, the clip's 60 by 60, with
    // overflow hidden to cut off its content.
    EXPECT_EQ(ruleOf(*code, group->identifier()),
              (QStringList{"position: absolute;", "left: 10px;", "top: 10px;", "width: 60px;", "height: 60px;",
                           "overflow: hidden;", "opacity: 0.5;"}));
    // Its content is placed in its box: the red and blue halves lie at 10, 10 and 10, 50 of the page.
    QStringList placed;
    for (const auto &child : group->shapesAndGroups())
        if (child.get() != group->clip())
            placed << ruleOf(*code, child->identifier()).mid(1, 2).join(QLatin1Char(' '));
    // Counted from the group's box: the half at 10, 50 on the page lies in a box at 10, 10, which
    // leaves 0, 40.
    EXPECT_EQ(placed, (QStringList{"left: 0px; top: 0px;", "left: 0px; top: 40px;"}));
    EXPECT_TRUE(warningsOf(*code).isEmpty());

    clear();
    auto starred = namedGroup(QStringLiteral("Starred"));
    auto star = put(QMStar::starWithCanvas(canvas.get()), Rect(10, -70, 60, 60), color(0, 0, 0), starred.get());
    rect(Rect(0, -80, 100, 80), color(1, 0, 0), starred.get());
    // A star's outline cannot be had from a CSS box. The star is then written like any other
    // child, the group's rule stays empty, and there are two warnings: one for the clip and one
    // for the star as a shape.
    starred->setClip(star);
    commit();
    code = page();
    EXPECT_TRUE(htmlOf(*code).contains(QStringLiteral("id=\"%1\"").arg(star->identifier())));
    EXPECT_EQ(ruleOf(*code, starred->identifier()), QStringList());
    EXPECT_EQ(warningsOf(*code), (QStringList{QStringLiteral("Clipping is not supported with this shape."),
                                              QStringLiteral("Polygons and stars are not supported in HTML + CSS target.")}));
}

TEST_F(QMCodeHTMLCSSTest, AMissingWriterWritesNothingAndIsLogged)
{
    auto oval = put(QMOval::ovalWithCanvas(canvas.get()), Rect(10, -30, 20, 20), color(1, 0, 0));
    oval->setStrokeColor(none());
    auto box = rect(Rect(40, -30, 20, 20), color(0, 0, 1));
    // Kept so that it can be put back. The registry is shared by the whole class, so a writer left
    // empty would break each later test that draws an oval.
    const auto writer = QMCodeHTMLCSS::writerClassNamed(QStringLiteral("QMCodeHTMLCSS_Oval"));
    QMCodeHTMLCSS::registerWriterClass(QStringLiteral("QMCodeHTMLCSS_Oval"), nullptr);
    // Cleared so that only a message from this run can satisfy the check on the log below.
    qm::Logger::clear();
    auto code = page();
    // Restored right after the page is generated and before any check, so that a failing check
    // cannot leave the registry without its oval writer.
    QMCodeHTMLCSS::registerWriterClass(QStringLiteral("QMCodeHTMLCSS_Oval"), writer);
    EXPECT_FALSE(htmlOf(*code).contains(QStringLiteral("id=\"%1\"").arg(oval->identifier())));
    EXPECT_FALSE(cssOf(*code).contains(QStringLiteral("#%1\n").arg(oval->identifier())));
    // One graphic without a writer must not stop the others from being written.
    EXPECT_TRUE(htmlOf(*code).contains(QStringLiteral("id=\"%1\"").arg(box->identifier())));
    EXPECT_TRUE(qm::Logger::messages().contains(QStringLiteral("missing class")));
    EXPECT_TRUE(warningsOf(*code).isEmpty());
}

TEST_F(QMCodeHTMLCSSTest, NumbersAndColours)
{
    // Numbers are cut to three decimals and six significant digits: 12.3456 becomes 12.346, while
    // 1234567.891 becomes 1.23457e+06. Values that vanish in rounding give a plain 0 without a
    // sign, and so do NaN and infinity, which would make a declaration invalid.
    const std::pair<double, const char *> numbers[] = {
        {12.3456, "12.346"}, {2.0, "2"}, {0.5, "0.5"}, {-0.0004, "0"}, {1234567.891, "1.23457e+06"},
        {-2.5, "-2.5"},      {0.0005, "0"}, {100, "100"}, {NAN, "0"}, {INFINITY, "0"}};
    for (const auto &[value, expected] : numbers)
        EXPECT_EQ(QMCodeHTMLCSS::expressionOfNumber(value), QLatin1String(expected)) << value;
    // An alpha of 0.9995 counts as opaque and gives rgb, while 0.998 still needs rgba. The channel
    // 0.5 becomes 127.5 and rounds up to 128.
    EXPECT_EQ(QMCodeHTMLCSS::expressionOfNSColor(qm::Color::rgb(1, 0.5, 0, 0.9995)), QStringLiteral("rgb(255, 128, 0)"));
    EXPECT_EQ(QMCodeHTMLCSS::expressionOfNSColor(qm::Color::rgb(1, 0.5, 0, 0.998)),
              QStringLiteral("rgba(255, 128, 0, 0.998)"));
    // The second argument drops the alpha, as the fallback lines for older browsers need. The hex
    // form below has no room for alpha and leaves it out as well.
    EXPECT_EQ(QMCodeHTMLCSS::expressionOfNSColor(qm::Color::rgb(1, 0.5, 0, 0.5), true), QStringLiteral("rgb(255, 128, 0)"));
    EXPECT_EQ(QMCodeHTMLCSS::hexExpressionOfColor(color(1, 0.5, 0, 0.2).get()), QStringLiteral("#ff8000"));
}

TEST_F(QMCodeHTMLCSSTest, TheHeadAndTheMediaBlockAppearOnlyWhenTheRulesAskForThem)
{
    // Two colours need the gradient class on the element, but no extra declaration in the head.
    auto two = rect(Rect(0, -20, 20, 20), gradient(color(1, 0, 0), color(0, 0, 1)));
    auto code = page();
    EXPECT_TRUE(htmlOf(*code).startsWith(kHead + QStringLiteral("</head>\n")));
    EXPECT_TRUE(htmlOf(*code).contains(QStringLiteral("<div id=\"%1\" class=\"gradient\">").arg(two->identifier())));
    EXPECT_FALSE(cssOf(*code).contains(QStringLiteral("@media")));

    // The third colour is what brings the declaration into the head, which the check on the start
    // of the page below relies on.
    rect(Rect(30, -20, 20, 20), gradientOf({color(1, 0, 0), color(0, 1, 0), color(0, 0, 1)}, {0, 0.5, 1}));
    auto once = rect(Rect(0, -50, 20, 20), tile(1));
    QImage small(8, 6, QImage::Format_ARGB32), large(16, 12, QImage::Format_ARGB32);
    small.fill(QColor(0, 0, 255));
    large.fill(QColor(0, 0, 255));
    // The same picture in two resolutions: 8 by 6 pixels at scale 1, and 16 by 12 at scale 2, both
    // 8 by 6 points in size. Only graphics with a scale 2 image belong in the media block, so the
    // one named once stays out of it.
    auto sharp = rect(Rect(60, -50, 20, 20), image({{small, 1}, {large, 2}}));
    auto bezierFill = bezier(qm::BezierPath::rect(Rect(30, -50, 20, 20)));
    bezierFill->setFill(tile(2));
    commit();
    code = page();
    EXPECT_TRUE(htmlOf(*code).startsWith(kHead + QMCodeHTMLCSS::gradientMultistopDeclaration() + QStringLiteral("</head>\n")));
    const QString css = cssOf(*code);
    // Builds the expected entry for one graphic in the media block. The plain cast holds because
    // it is only called with path graphics. A fill that is not an image would give an empty name
    // and so a failed comparison, not a crash.
    const auto rule = [](const QMGraphic &g) {
        const auto *item = dynamic_cast<const QMImage *>(static_cast<const QMPathGraphic &>(g).fill().get());
        return QStringLiteral("    #%1\n    {\n        background-image: url(images/%2_2x.png);\n"
                              "        background-size: 8px 6px;\n    }\n")
            .arg(g.identifier(), item ? item->identifier() : QString());
    };
    const QString media = QStringLiteral("@media only screen and (-webkit-min-device-pixel-ratio: 2),\n"
                                         "       only screen and (min--moz-device-pixel-ratio: 2),\n"
                                         "       only screen and (-o-min-device-pixel-ratio: 2/1),\n"
                                         "       only screen and (min-device-pixel-ratio: 2),\n"
                                         "       only screen and (min-resolution: 2dppx) {\n")
                          + rule(*sharp) + rule(*bezierFill) + QStringLiteral("}\n");
    // The block has to close the style sheet. Its rules have the same selectors as the ordinary
    // ones, and between equal selectors CSS lets the later one win.
    EXPECT_TRUE(css.endsWith(media)) << css.toStdString();
    EXPECT_FALSE(css.contains(QStringLiteral("    #%1\n").arg(once->identifier())));
    // The bezier's rule is placement only.
    EXPECT_FALSE(ruleOf(*code, bezierFill->identifier()).join(QLatin1Char('\n')).contains(QStringLiteral("background")));
    const auto bezierImage = std::static_pointer_cast<QMImage>(bezierFill->fill());
    // The path's image exists at scale 2 only, and its file has to be among the resources although
    // the path's own rule names no background.
    EXPECT_TRUE(code->resources().count(QStringLiteral("images/%1_2x.png").arg(bezierImage->identifier())));
}

// ---- Placement -----------------------------------------------------------------------------------

TEST_F(QMCodeHTMLCSSTest, EdgesSnapToWholePixelsAroundTheBorder)
{
    // Each outer edge is worked out as in the example below, ceil(edge - stroke / 2 - 0.5). For
    // 10.4 and a stroke of 1 that is ceil(9.4) = 10. With a stroke of 0.4 at 10, the outer edge is
    // ceil(9.3) = 10 and the inner one ceil(9.7) = 10, so the border has no width left but is
    // still written.
    const std::tuple<double, double, const char *, const char *> cases[] = {
        {10.5, 1, "left: 10px;", "border: 1px solid rgb(0, 0, 0);"},
        {10.4, 1, "left: 10px;", "border: 1px solid rgb(0, 0, 0);"},
        {10.25, 1, "left: 10px;", "border: 1px solid rgb(0, 0, 0);"},
        {10.0, 0.4, "left: 10px;", "border: 0px solid rgb(0, 0, 0);"},
    };
    for (const auto &[x, stroke, left, border] : cases) {
        clear();
        auto r = rect(Rect(x, -30, 20, 20), color(1, 0, 0));
        r->setStrokeColor(color(0, 0, 0));
        r->setStrokeWidth(stroke);
        commit();
        const QStringList rule = ruleOf(*page(), r->identifier());
        EXPECT_EQ(rule.value(1), QLatin1String(left)) << x;
        EXPECT_TRUE(rule.contains(QLatin1String(border))) << x << rule.join(' ').toStdString();
    }
    // x 10.5 and a 1-point stroke: outer left 10, inner left 11, inner right ceil(30.5 - 0.5 - 0.5) = 30;
    // the top edge at 10: outer top ceil(10 - 0.5 - 0.5) = 9, inner top 10, inner bottom 29.
    clear();
    auto r = rect(Rect(10.5, -30, 20, 20), color(1, 0, 0));
    r->setStrokeColor(color(0, 0, 0));
    r->setStrokeWidth(1);
    commit();
    // left and top name the outside of the border, width and height the area inside it, as in the
    // CSS content box. The width is therefore 30 - 11 = 19 and the height 29 - 10 = 19.
    EXPECT_EQ(ruleOf(*page(), r->identifier()).mid(0, 5),
              (QStringList{"position: absolute;", "left: 10px;", "top: 9px;", "width: 19px;", "height: 19px;"}));
}

TEST_F(QMCodeHTMLCSSTest, TextInsetsComeOffTheSizeWhichStaysPositiveWithoutAFrame)
{
    auto box = rect(Rect(10, -30, 12, 20), color(1, 1, 1));
    box->setText(QStringLiteral("a\nb"));
    // The insets become padding, which CSS adds outside the width, so they are taken off the size:
    // 12 - 2 * 8 = -4, held at 0, and 20 - 2 * 4 = 12.
    box->setTextInsetHorizontal(8);
    box->setTextInsetVertical(4);
    commit();
    auto code = page();
    const QStringList rule = ruleOf(*code, box->identifier());
    EXPECT_TRUE(rule.contains(QStringLiteral("width: 0px;"))) << rule.join(' ').toStdString();
    EXPECT_TRUE(rule.contains(QStringLiteral("height: 12px;")));
    EXPECT_TRUE(rule.contains(QStringLiteral("padding: 4px 8px;")));
    // A line break in the text becomes a br element followed by a real line break, and the text
    // itself is not indented.
    EXPECT_TRUE(htmlOf(*code).contains(QStringLiteral("    <div id=\"%1\">\n    a<br/>\nb\n    </div>\n").arg(box->identifier()))) << htmlOf(*code).toStdString();

    // Covers the whole drawing, so the box now belongs to a frame and its size goes through the
    // spring rules.
    auto frame = frameAt(Rect(0, -80, 100, 80));
    // Only the gap on the right gives way, so left and width are written in pixels. On this path
    // the width is not held at 0, and the -4 from above appears as it is.
    box->setFlexibleMinX(false);
    box->setFlexibleWidth(false);
    box->setFlexibleMaxX(true);
    commit();
    code = page();
    EXPECT_TRUE(ruleOf(*code, box->identifier()).contains(QStringLiteral("width: -4px;")))
        << ruleOf(*code, box->identifier()).join(' ').toStdString();
    (void)frame;
}

TEST_F(QMCodeHTMLCSSTest, ATransformedGraphicIsPlacedByItsTransformAlone)
{
    auto r = rect(Rect(10, -30, 20, 10), color(1, 0, 0));
    r->setRotation(30);
    r->setScaleX(2);
    commit();
    // There is no left or top, as the transform does all the placing. It reads from the outside
    // in: go to the anchor, turn, scale, then move the box's corner relative to the anchor. The
    // page's y runs down, so the anchor at y -20 becomes 20px and a turn of 30 becomes -30deg.
    EXPECT_EQ(ruleOf(*page(), r->identifier()),
              (QStringList{"position: absolute;", "-webkit-transform-origin: 0 0;", "    -ms-transform-origin: 0 0;",
                           "        transform-origin: 0 0;",
                           "-webkit-transform: translate(10px, 20px) rotate(-30deg) scale(2, 1) translate(0px, 0px);",
                           "    -ms-transform: translate(10px, 20px) rotate(-30deg) scale(2, 1) translate(0px, 0px);",
                           "        transform: translate(10px, 20px) rotate(-30deg) scale(2, 1) translate(0px, 0px);",
                           "width: 20px;", "height: 10px;", "background: rgb(255, 0, 0);", "border: none;"}));

    // The anchor at the origin: no translate to it, but the box still moves to its corner.
    r->setAnchor(Point(0, 0));
    // The top edge lies at -10 + 10 = 0 and the left edge at 5, which gives the translate(5px,
    // 0px) expected below.
    r->setFrame(Rect(5, -10, 20, 10));
    commit();
    QStringList rule = ruleOf(*page(), r->identifier());
    EXPECT_TRUE(rule.contains(QStringLiteral("        transform: rotate(-30deg) scale(2, 1) translate(5px, 0px);")))
        << rule.join('\n').toStdString();
    // Now the corner coincides with the anchor at the origin, and the last translate goes too.
    // With an anchor elsewhere, as in the first case, it is written even when it is zero.
    r->setFrame(Rect(0, -10, 20, 10));
    commit();
    rule = ruleOf(*page(), r->identifier());
    EXPECT_TRUE(rule.contains(QStringLiteral("        transform: rotate(-30deg) scale(2, 1);"))) << rule.join('\n').toStdString();
}

// A rotation bound to a variable of 0, with the anchor at the box's corner: there is
// nothing to move, turn or scale, so no transform is written, neither empty nor its origin.
TEST_F(QMCodeHTMLCSSTest, NothingToTransformWritesNoTransformAndNoEmptyMainResource)
{
    auto r = rect(Rect(0, -20, 20, 20), color(1, 0, 0));
    r->setAnchor(Point(0, 0));
    auto angle = document->library()->addVariableWithName(QStringLiteral("angle"), QMVariableKindAngle);
    angle->setDoubleValue(0);
    // Binding the rotation is what makes the model report a transformation, although the angle is
    // 0. A rotation merely left at 0 would not lead to this case.
    r->useVariable(angle, QStringLiteral("displayRotation"));
    commit();
    // Guards the setup: without this state the checks below would pass for the wrong reason.
    ASSERT_TRUE(r->needsTransformation());
    const auto code = page();
    EXPECT_FALSE(cssOf(*code).contains(QStringLiteral("transform"))) << cssOf(*code).toStdString();
    // No resource may turn up under the name "main"; the style sheet has its own name.
    EXPECT_FALSE(code->resources().count(QStringLiteral("main")));
    EXPECT_TRUE(code->resources().count(QStringLiteral("style.css")));
}

TEST_F(QMCodeHTMLCSSTest, SpringCodesAndTheirWarnings)
{
    // Frame 10..70 by 10..60 (y down); the box 20..40 by 20..40.
    struct Case {
        // Flags for the horizontal springs, followed by the two declarations they should give and
        // whether a warning is due.
        bool minX, width, maxX;
        const char *first, *second;
        bool warns;
    };
    // The frame is 60 wide, with gaps of 10 and 30 around a box of 20. Fixed parts are written in
    // pixels and flexible ones as a share of the frame: 10 / 60 is 16.667% and 20 / 60 is 33.333%.
    // A warning comes with the rows that pair a percentage with a pixel length, while two of the
    // same kind pass without one.
    const Case cases[] = {
        {true, false, false, "right: 30px;", "width: 20px;", false},
        {false, true, false, "left: 10px;", "right: 30px;", false},
        {true, true, false, "right: 30px;", "width: 33.333%;", true},
        {false, false, true, "left: 10px;", "width: 20px;", false},
        {true, false, true, "left: 16.667%;", "width: 20px;", true},
        {false, true, true, "left: 10px;", "width: 33.333%;", true},
        {true, true, true, "left: 16.667%;", "width: 33.333%;", false},
    };
    for (const Case &c : cases) {
        clear();
        frameAt(Rect(10, -60, 60, 50));
        auto r = rect(Rect(20, -40, 20, 20), color(1, 0, 0));
        // The vertical springs stay the same in each round, with only the gap below flexible. That
        // keeps top and height at fixed pixels, so a warning can only come from the horizontal
        // axis.
        setSprings(*r, c.minX, c.width, c.maxX, true, false, false);
        commit();
        auto code = page();
        const QStringList rule = ruleOf(*code, r->identifier());
        EXPECT_EQ(rule.mid(1, 4), (QStringList{QLatin1String(c.first), QLatin1String(c.second), "top: 10px;",
                                               "height: 20px;"}))
            << c.minX << c.width << c.maxX;
        EXPECT_EQ(warningsOf(*code).contains(QStringLiteral("This resizing constraits setting is not supported in CSS.")),
                  c.warns);
    }
    // The vertical axis, by its own table.
    clear();
    frameAt(Rect(10, -60, 60, 50));
    auto r = rect(Rect(20, -40, 20, 20), color(1, 0, 0));
    // Only the gap above gives way, so the box holds on to the bottom edge: the frame ends at 60
    // and the box at 40, which leaves 20px. The horizontal springs are all flexible, a setting
    // that has no effect on these two lines.
    setSprings(*r, true, true, true, false, false, true);
    commit();
    EXPECT_EQ(ruleOf(*page(), r->identifier()).mid(3, 2), (QStringList{"bottom: 20px;", "height: 20px;"}));
    setSprings(*r, true, true, true, true, true, true);
    commit();
    // Shares of the frame's height of 50: the gap of 10 above is 20% and the height of 20 is 40%.
    EXPECT_EQ(ruleOf(*page(), r->identifier()).mid(3, 2), (QStringList{"top: 20%;", "height: 40%;"}));
}

TEST_F(QMCodeHTMLCSSTest, AFrameWithoutWidthOrHeightWritesNoPercentage)
{
    // A group that resizes on its own inside a frame stands in for a frame; holding only a
    // level line, it has no height.
    frameAt(Rect(0, -80, 100, 80));
    auto group = namedGroup(QStringLiteral("Level"));
    qm::BezierPath level;
    level.moveTo(Point(10, -40));
    level.lineTo(Point(90, -40));
    auto line = bezier(level, group.get());
    line->setStrokeWidth(2);
    // Flexible width and height make the group resize on its own, which is what lets it take the
    // frame's place for the line inside it.
    setSprings(*group, false, true, false, false, true, false);
    // All springs flexible asks for percentages on both axes, and the vertical ones would have to
    // be divided by a height of 0.
    setSprings(*line, true, true, true, true, true, true);
    commit();
    auto code = page();
    // Makes sure that the group, and not the outer frame, is what the percentages are taken from.
    // Otherwise no division by zero would come up at all.
    ASSERT_EQ(code->frameOfGraphic(*line), group.get()) << cssOf(*code).toStdString();
    const QString css = cssOf(*code);
    EXPECT_FALSE(css.contains(QStringLiteral("inf"))) << css.toStdString();
    EXPECT_FALSE(css.contains(QStringLiteral("nan"))) << css.toStdString();
    // The horizontal pair stays; the vertical percentages are left out.
    const QStringList rule = ruleOf(*code, line->identifier());
    // The line is 80 long, and its stroke of 2 takes 1 off the inside at either end: 78 / 80 is
    // 97.5%.
    EXPECT_EQ(rule.mid(1, 2), (QStringList{"left: -13.75%;", "width: 97.5%;"})) << rule.join('\n').toStdString();
    EXPECT_FALSE(rule.join(' ').contains(QStringLiteral("top"))) << rule.join('\n').toStdString();
    EXPECT_FALSE(rule.join(' ').contains(QStringLiteral("height"))) << rule.join('\n').toStdString();
}

// ---- Styling -------------------------------------------------------------------------------------

TEST_F(QMCodeHTMLCSSTest, ColourFillsWithAndWithoutAlpha)
{
    // Any alpha other than exactly 1 gives two lines, an opaque one for browsers without rgba and
    // then the real colour, which wins where it is understood. At 0.9995 there are still two
    // lines, but the second one's colour rounds to opaque and is written as rgb.
    const std::pair<double, QStringList> cases[] = {
        {1, {"background: rgb(255, 0, 0);"}},
        {0.5, {"background: rgb(255, 0, 0); /* fallback */", "background: rgba(255, 0, 0, 0.5);"}},
        {0.9995, {"background: rgb(255, 0, 0); /* fallback */", "background: rgb(255, 0, 0);"}},
    };
    for (const auto &[alpha, lines] : cases) {
        clear();
        auto r = rect(Rect(10, -30, 20, 20), color(1, 0, 0, alpha));
        const QStringList rule = ruleOf(*page(), r->identifier());
        EXPECT_EQ(rule.mid(5, lines.size()), lines) << alpha;
    }
}

TEST_F(QMCodeHTMLCSSTest, ImageFillsByPatternType)
{
    // The pattern's offset counts from the bottom left corner, the CSS position from the top left.
    // A tile 6 high, raised by 1 in a box of 20, begins 20 - 6 - 1 = 13 below the top. Type 2 gets
    // no position, only the repeat and a warning.
    const std::pair<int, QStringList> cases[] = {
        {0, {"background-repeat: no-repeat;", "background-position: 2px 13px;", "border: none;"}},
        {1, {"background-repeat: repeat;", "background-position: 2px 13px;", "border: none;"}},
        {2, {"background-repeat: repeat;", "border: none;"}},
    };
    for (const auto &[type, lines] : cases) {
        clear();
        auto fill = tile(1);
        auto r = rect(Rect(10, -30, 20, 20), fill);
        r->setFillPatternType(type);
        r->setFillPatternOffsetX(2);
        r->setFillPatternOffsetY(1);
        commit();
        auto code = page();
        const QStringList rule = ruleOf(*code, r->identifier());
        // Scale 1 images go by their plain identifier; the "_2x" ending is for scale 2.
        EXPECT_EQ(rule.value(5), QStringLiteral("background-image: url(images/%1.png);").arg(fill->identifier()));
        EXPECT_EQ(rule.mid(6), lines) << type;
        EXPECT_EQ(warningsOf(*code).contains(QStringLiteral("Background setting 'Fixed to background' is not supported.")),
                  type == 2);
    }
}

TEST_F(QMCodeHTMLCSSTest, BoxShadowOffsetsMoveTowardsZeroByTheStroke)
{
    // One shadow offset in canvas units, whether it is an inner shadow, and the box-shadow value
    // expected for it.
    struct Case {
        double x, y;
        bool inner;
        const char *shadow;
    };
    // Half of the 2-point stroke, 1, comes off each offset on its way to zero, and y changes its
    // sign for the page: 3 becomes 2 and then -2px. An offset of 1 or -1 ends at 0px and does not
    // pass to the other side.
    const Case cases[] = {
        {1, 3, false, "0px -2px 2px 0 rgba(0, 0, 0, 0.5)"},
        {-4, -1, false, "-3px 0px 2px 0 rgba(0, 0, 0, 0.5)"},
        {2, 2, true, "1px -1px 2px 0 rgba(0, 0, 0, 0.5) inset"},
    };
    for (const Case &c : cases) {
        clear();
        auto r = rect(Rect(10, -30, 20, 20), color(1, 0, 0));
        r->setStrokeColor(color(0, 0, 0));
        r->setStrokeWidth(2);
        auto s = shadow(color(0, 0, 0), c.x, c.y, 2, 0.5);
        c.inner ? r->setFillInnerShadow(s) : r->setFillOuterShadow(s);
        commit();
        auto code = page();
        const QStringList rule = ruleOf(*code, r->identifier());
        EXPECT_TRUE(rule.contains(QStringLiteral("        box-shadow: %1;").arg(QLatin1String(c.shadow))))
            << rule.join('\n').toStdString();
        // The warnings are compared as a whole list, so their order counts. The one about the
        // stroke applies to outer shadows only, and the one about old browsers to both kinds.
        QStringList warnings;
        if (!c.inner)
            warnings << QStringLiteral("Outer shadow of shape is not fully supported when there is a stroke set.");
        warnings << QStringLiteral("Shadow is not supported by IE 8 and older.");
        EXPECT_EQ(warningsOf(*code), warnings);
    }
}

TEST_F(QMCodeHTMLCSSTest, StyleWarnings)
{
    // One rectangle collects nearly all the warnings. Its alpha of 0.5 matters: it sets off the
    // warning that the outer shadow ignores the shape's transparency, just as the font colour's
    // alpha does for the text shadow.
    auto r = rect(Rect(10, -30, 20, 20), color(1, 0, 0, 0.5));
    r->setStrokeColor(color(0, 0, 0));
    r->setStrokeShadow(shadow(color(0, 0, 0), 1, 1, 1));
    r->setFillOuterShadow(shadow(color(0, 0, 0), 1, 1, 1));
    r->setText(QStringLiteral("x"));
    r->setFontColor(color(0, 0, 0, 0.5));
    r->setTextOuterShadow(shadow(color(0, 0, 0), 1, -2, 3));
    r->setTextInnerShadow(shadow(color(0, 0, 0), 1, 1, 1));
    // This alignment has no CSS value. The rule then carries a marker text in its place, which is
    // checked below, and no warning is given.
    r->setHorizontalAlignment(4);
    auto arc = put(QMOval::ovalWithCanvas(canvas.get()), Rect(40, -30, 20, 20), color(0, 0, 1));
    arc->setStrokeColor(none());
    // Ending at 90 degrees turns the oval into an arc. It is still written with the 50% radius of
    // a full oval, and the warning tells the user of the difference.
    arc->setEndAngle(90);
    commit();
    ASSERT_FALSE(arc->isFullOval());
    auto code = page();
    // In the order of drawing: first everything about the rectangle, then the arc.
    EXPECT_EQ(warningsOf(*code),
              (QStringList{"Stroke shadows are not supported.",
                           "Outer shadow doesn't take transparency of the shape into account.",
                           "Outer shadow of shape is not fully supported when there is a stroke set.",
                           "Shadow is not supported by IE 8 and older.", "Shadow of text is not supported by IE 9 and older",
                           "Text shadow doesn't take text opacity into account.",
                           "Inner shadow of text is not supported by CSS", "Arc is not supported."}));
    const QStringList rule = ruleOf(*code, r->identifier());
    // The canvas's offset of -2 points down, so it becomes a positive 2px on the page.
    EXPECT_TRUE(rule.contains(QStringLiteral("text-shadow: 1px 2px 3px rgb(0, 0, 0);"))) << rule.join('\n').toStdString();
    EXPECT_TRUE(rule.contains(QStringLiteral("text-align: !NaturaltextAlignmentCodeGenError!;")));
    EXPECT_EQ(ruleOf(*code, arc->identifier()).mid(7),
              (QStringList{"-webkit-border-radius: 50%;", "   -moz-border-radius: 50%;", "        border-radius: 50%;"}));
}

TEST_F(QMCodeHTMLCSSTest, RoundedCornersAndPadding)
{
    auto r = put(QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get()), Rect(10, -30, 20, 10), color(1, 0, 0));
    r->setStrokeColor(none());
    // More than the box can hold. With a height of 10 the radius is limited to half of that, so
    // 5px is expected below.
    r->setCornerRadius(8);
    r->setIsBottomLeftCornerRounded(false);
    r->setIsBottomRightCornerRounded(false);
    r->setText(QStringLiteral("x"));
    r->setTextInsetVertical(4);
    commit();
    auto code = page();
    const QStringList rule = ruleOf(*code, r->identifier());
    // The four radii run clockwise from the top left, as CSS orders them, so the two square
    // corners at the bottom come last. With no horizontal inset the padding's second value is a
    // bare 0.
    EXPECT_EQ(rule.mid(rule.size() - 4),
              (QStringList{"padding: 4px 0;", "-webkit-border-radius: 5px 5px 0 0;", "   -moz-border-radius: 5px 5px 0 0;",
                           "        border-radius: 5px 5px 0 0;"}))
        << rule.join('\n').toStdString();
    EXPECT_EQ(warningsOf(*code), QStringList{"Rounded corners are not supported in IE 8, Opera 10 and older."});
}

// ---- Gradients -----------------------------------------------------------------------------------

TEST_F(QMCodeHTMLCSSTest, LinearGradientsAtZeroFortyFiveAndNinetyDegrees)
{
    auto red = color(1, 0, 0), blue = color(0, 0, 1);
    auto r = rect(Rect(10, -30, 20, 20), gradient(red, blue));
    // The same gradient in each browser's own dialect. The prefixed forms name the side where the
    // gradient starts, while the standard one names where it is heading, so "left" and "to right"
    // mean the same. The filter line has no angles: it exists for 0 and 90 only, and at 90 its
    // colours are swapped because it runs from the top down.
    const std::pair<double, QStringList> cases[] = {
        {0,
         {"background-image: -webkit-gradient(linear, left top, right top, color-stop(0%, rgb(255, 0, 0)), "
          "color-stop(100%, rgb(0, 0, 255)));",
          "background-image: -webkit-linear-gradient(left, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
          "background-image:    -moz-linear-gradient(left, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
          "background-image:     -ms-linear-gradient(left, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
          "background-image:      -o-linear-gradient(left, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
          "background-image:         linear-gradient(to right, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
          "filter: progid:DXImageTransform.Microsoft.gradient(startColorstr='#ff0000', endColorstr='#0000ff', "
          "GradientType=1);",
          "background-repeat: no-repeat;"}},
        {90,
         {"background-image: -webkit-gradient(linear, left bottom, left top, color-stop(0%, rgb(255, 0, 0)), "
          "color-stop(100%, rgb(0, 0, 255)));",
          "background-image: -webkit-linear-gradient(bottom, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
          "background-image:    -moz-linear-gradient(bottom, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
          "background-image:     -ms-linear-gradient(bottom, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
          "background-image:      -o-linear-gradient(bottom, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
          "background-image:         linear-gradient(to top, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
          "filter: progid:DXImageTransform.Microsoft.gradient(startColorstr='#0000ff', endColorstr='#ff0000', "
          "GradientType=0);",
          "background-repeat: no-repeat;"}},
        {45,
         {"background-image: -webkit-gradient(linear, 0% 100%, 100% 0%, color-stop(0%, rgb(255, 0, 0)), "
          "color-stop(100%, rgb(0, 0, 255)));",
          "background-image: -webkit-linear-gradient(45deg, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
          "background-image:    -moz-linear-gradient(45deg, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
          "background-image:     -ms-linear-gradient(45deg, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
          "background-image:      -o-linear-gradient(45deg, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
          "background-image:         linear-gradient(45deg, rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%);",
          "background-repeat: no-repeat;"}},
    };
    for (const auto &[angle, lines] : cases) {
        r->setFillGradientType(0);
        r->setFillGradientAngle(angle);
        commit();
        auto code = page();
        const QStringList rule = ruleOf(*code, r->identifier());
        // Has to stop the test before index 5 is read.
        ASSERT_GE(rule.size(), 6);
        // The embedded SVG comes first, so that each later line replaces it in browsers that
        // understand that line.
        EXPECT_TRUE(rule[5].startsWith(QStringLiteral("background: url(data:image/svg+xml;base64,")));
        EXPECT_EQ(rule.mid(6, lines.size()), lines) << angle;
        EXPECT_TRUE(warningsOf(*code).isEmpty());
    }
}

TEST_F(QMCodeHTMLCSSTest, AMovedMidpointAddsAStopUnlessItsColoursAreEqual)
{
    auto red = color(1, 0, 0), blue = color(0, 0, 1);
    auto moved = std::static_pointer_cast<QMGradient>(gradient(red, blue));
    // Moves the place where the two colours are mixed half and half from the middle to 0.3. CSS
    // gets it as an extra stop there, with the average colour: 127.5 rounds to 128 in red and
    // blue.
    moved->setLinearitySteps({QMGradientLinearityStep::linearityStepWithLocation(0.3, moved.get())});
    auto r = rect(Rect(10, -30, 20, 20), moved);
    auto code = page();
    auto *g = static_cast<QMPathGraphic *>(r.get());
    // Called directly with offset 0 and ratio 1, which leaves the locations as they are.
    auto steps = QMCodeHTMLCSS_PathGraphic::gradientStepsForPathGraphic(*g, 0, 1, *code);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_NEAR(steps[1]->location(), 0.3, 1e-9);
    EXPECT_EQ(QMCodeHTMLCSS::expressionOfColor(steps[1]->color().get()), QStringLiteral("rgb(128, 0, 128)"));

    // Two reds make every point between them red as well, so the extra stop would change nothing
    // and is left out.
    auto same = std::static_pointer_cast<QMGradient>(gradient(red, color(1, 0, 0)));
    same->setLinearitySteps({QMGradientLinearityStep::linearityStepWithLocation(0.3, same.get())});
    r->setFill(same);
    commit();
    EXPECT_EQ(QMCodeHTMLCSS_PathGraphic::gradientStepsForPathGraphic(*g, 0, 1, *code).size(), 2u);
}

TEST_F(QMCodeHTMLCSSTest, HardEdgesKeepTheirOrderEitherWay)
{
    auto red = color(1, 0, 0), blue = color(0, 0, 1);
    // Red and blue share the location 0.5, which gives a sharp edge. Only the order of the two
    // stops tells which colour lies on which side.
    auto r = rect(Rect(10, -30, 20, 20), gradientOf({red, red, blue, blue}, {0, 0.5, 0.5, 1}));
    auto code = page();
    // Each stop ends up at offset + ratio * location. Offset 1 with ratio -1 thus runs the
    // gradient backwards: 0 goes to 1 and 1 to 0.
    const auto colors = [&](double offset, double ratio) {
        QStringList list;
        for (const auto &step : QMCodeHTMLCSS_PathGraphic::gradientStepsForPathGraphic(*r, offset, ratio, *code))
            list << QMCodeHTMLCSS::expressionOfColor(step->color().get()) + QLatin1Char('@')
                        + QMCodeHTMLCSS::expressionOfNumber(step->location());
        return list;
    };
    const QString R = QStringLiteral("rgb(255, 0, 0)@"), B = QStringLiteral("rgb(0, 0, 255)@");
    EXPECT_EQ(colors(0, 1), (QStringList{R + "0", R + "0.5", B + "0.5", B + "1"}));
    // The list must still rise from 0 to 1, with blue now first. Sorting by location alone could
    // leave the two stops at 0.5 in their old order and put a stripe of the wrong colour at the
    // edge.
    EXPECT_EQ(colors(1, -1), (QStringList{B + "0", B + "0.5", R + "0.5", R + "1"}));
}

TEST_F(QMCodeHTMLCSSTest, StopsOutsideTheGradientAreClampedToItsEndsBeforePlacing)
{
    auto red = color(1, 0, 0), blue = color(0, 0, 1);
    auto r = rect(Rect(10, -30, 20, 20), gradientOf({red, blue}, {-1, 2}));
    auto code = page();
    const auto locations = [&](double offset, double ratio) {
        QStringList list;
        for (const auto &step : QMCodeHTMLCSS_PathGraphic::gradientStepsForPathGraphic(*r, offset, ratio, *code))
            list << QMCodeHTMLCSS::expressionOfNumber(step->location());
        return list;
    };
    EXPECT_EQ(locations(0, 1), (QStringList{"0", "1"}));
    // The stops at -1 and 2 are first brought to 0 and 1, then placed: 0.25 + 0.5 * 0 = 0.25 and
    // 0.25 + 0.5 * 1 = 0.75. Clamping only after placing would give 0 and 1 instead.
    EXPECT_EQ(locations(0.25, 0.5), (QStringList{"0.25", "0.75"}));
}

TEST_F(QMCodeHTMLCSSTest, RadialGradients)
{
    auto red = color(1, 0, 0), blue = color(0, 0, 1);
    auto r = rect(Rect(0, -100, 100, 100), gradient(red, blue));
    r->setFillGradientType(1);
    // Centres are counted from the middle of the box, so 0, 0 in a box of 100 by 100 becomes 50%
    // 50%.
    r->setFillGradientStartCenter(Point(0, 0));
    r->setFillGradientEndCenter(Point(0, 0));
    r->setFillGradientStartRadius(0);
    r->setFillGradientEndRadius(50);
    commit();
    auto code = page();
    QStringList rule = ruleOf(*code, r->identifier());
    const QString stops = QStringLiteral(", rgb(255, 0, 0) 0%, rgb(0, 0, 255) 100%");
    // Starts after the placement and the embedded SVG. A radius of 50 just reaches the sides of
    // the box, so closest-side expresses it and the stops can stay at 0% and 100%.
    EXPECT_EQ(rule.mid(6),
              (QStringList{"background-image: -webkit-radial-gradient(50% 50%, circle closest-side" + stops + ");",
                           "background-image:    -moz-radial-gradient(50% 50%, circle closest-side" + stops + ");",
                           "background-image:     -ms-radial-gradient(50% 50%, circle closest-side" + stops + ");",
                           "background-image:      -o-radial-gradient(50% 50%, circle closest-side" + stops + ");",
                           "background-image: radial-gradient(circle closest-side at 50% 50%" + stops + ");",
                           "background-image: -webkit-gradient(radial, 50 50, 0, 50 50, 50, color-stop(0%, rgb(255, "
                           "0, 0)), color-stop(100%, rgb(0, 0, 255)));",
                           "background-repeat: no-repeat;", "border: none;"}));
    EXPECT_TRUE(warningsOf(*code).isEmpty());

    // Moves the second circle's centre to 50 + 60 = 110. The radial-gradient forms know just one
    // centre, so only the old -webkit-gradient line, which takes two circles, remains, along with
    // a warning.
    r->setFillGradientEndCenter(Point(60, 0));
    commit();
    code = page();
    rule = ruleOf(*code, r->identifier());
    EXPECT_FALSE(rule.join('\n').contains(QStringLiteral("radial-gradient")));
    EXPECT_TRUE(rule.join('\n').contains(QStringLiteral("-webkit-gradient(radial, 50 50, 0, 110 50, 50,")));
    EXPECT_EQ(warningsOf(*code),
              QStringList{"Circular gradient with dislocated centers is only supported by old versions of Safari"});

    // Shrinking circles: the stops run backwards.
    r->setFillGradientEndCenter(Point(0, 0));
    // The start circle is now the larger one. CSS counts from the centre outwards, so the end
    // colour, blue, comes first at 10 / 50 = 20% and red follows at 100%.
    r->setFillGradientStartRadius(50);
    r->setFillGradientEndRadius(10);
    commit();
    code = page();
    rule = ruleOf(*code, r->identifier());
    EXPECT_TRUE(rule.contains(QStringLiteral(
        "background-image: radial-gradient(circle farthest-side at 50% 50%, rgb(0, 0, 255) 20%, rgb(255, 0, 0) 100%);")))
        << rule.join('\n').toStdString();
    const QStringList images = svgImagesOf(*code);
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(images[0].contains(QStringLiteral("cx=\"50\" cy=\"50\" fx=\"50\" fy=\"50\"  r=\"50\">"
                                                  "<stop offset=\"0%\" stop-color=\"#0000ff\" stop-opacity=\"1\"/>"
                                                  "<stop offset=\"100%\" stop-color=\"#ff0000\" stop-opacity=\"1\"/>")))
        << images[0].toStdString();
}

// A rectangle without width, as the model's limits never let one become.
class QMCodeHTMLCSSFlatRectangle : public QMRectangle {
public:
    // Only the getter is replaced, while the frame set below is still 20 wide. The zero therefore
    // reaches the generator wherever it asks the graphic for its width.
    double width() const override { return 0; }
};

TEST_F(QMCodeHTMLCSSTest, GradientsWithoutExtentWriteNoGradient)
{
    auto red = color(1, 0, 0), blue = color(0, 0, 1);
    auto flat = QMGraphic::makeWithCanvas<QMCodeHTMLCSSFlatRectangle>(canvas.get());
    named(flat, QStringLiteral("Flat"), Rect(10, -30, 20, 20), gradient(red, blue));
    flat->setStrokeColor(none());
    auto corner = rect(Rect(0, -100, 100, 100), gradient(red, blue));
    corner->setFillGradientType(1);
    // Counted from the middle of a box of 100, -50 is its corner, where the distance to the
    // nearest sides is 0. With both radii 0 too, there is nothing by which to scale the stops.
    corner->setFillGradientStartCenter(Point(-50, -50));
    corner->setFillGradientEndCenter(Point(-50, -50));
    corner->setFillGradientStartRadius(0);
    corner->setFillGradientEndRadius(0);
    commit();
    auto code = page();
    const QString css = cssOf(*code);
    // Dividing by the missing extent would leave these words in the style sheet, so the whole text
    // is searched before the two rules are looked at.
    EXPECT_FALSE(css.contains(QStringLiteral("inf"))) << css.toStdString();
    EXPECT_FALSE(css.contains(QStringLiteral("nan"))) << css.toStdString();
    EXPECT_FALSE(ruleOf(*code, flat->identifier()).join('\n').contains(QStringLiteral("gradient"))) << css.toStdString();
    EXPECT_FALSE(ruleOf(*code, corner->identifier()).join('\n').contains(QStringLiteral("gradient")));
}

TEST_F(QMCodeHTMLCSSTest, GradientImagesAreWellFormedSvgThatRenders)
{
    if (!qmtest::hasTool(QStringLiteral("xmllint")) || !qmtest::hasTool(QStringLiteral("rsvg-convert")))
        GTEST_SKIP() << "xmllint or rsvg-convert is not installed";
    // The middle stop is half transparent, so the images have to carry opacity as well as colour.
    auto g = gradientOf({color(1, 0, 0), color(0, 1, 0, 0.5), color(0, 0, 1)}, {0, 0.4, 1});
    // One box for each gradient type on the same canvas, 32 points apart and 30 wide, so they do
    // not overlap. Settings that a type has no use for are set anyway.
    for (int type = 0; type < 3; ++type) {
        auto r = rect(Rect(2 + 32 * type, -40, 30, 36), g);
        r->setFillGradientType(type);
        r->setFillGradientAngle(30);
        r->setFillGradientStartCenter(Point(-5, 4));
        r->setFillGradientEndCenter(Point(6, -3));
        r->setFillGradientStartRadius(2);
        r->setFillGradientEndRadius(14);
    }
    commit();
    const QStringList images = svgImagesOf(*page());
    // One image for each box, so a type that wrote none would be noticed here.
    ASSERT_EQ(images.size(), 3);
    for (const QString &svg : images) {
        QString errors;
        EXPECT_TRUE(isWellFormed(svg, &errors)) << errors.toStdString() << svg.toStdString();
        const QByteArray png = qmtest::runTool(QStringLiteral("rsvg-convert"),
                                               {QStringLiteral("-w"), QStringLiteral("30"), QStringLiteral("-h"),
                                                QStringLiteral("36"), QStringLiteral("-f"), QStringLiteral("png")},
                                               svg.toUtf8(), &errors);
        // This only asks that the image can be drawn at the box's size. Whether it shows the right
        // colours is the matter of GradientImagesDrawTheGradient.
        EXPECT_FALSE(QImage::fromData(png).isNull()) << errors.toStdString() << svg.toStdString();
    }
}

} // namespace
