// The promise of the HTML with CSS page for what CSS can show: headless Chromium's picture of
// each fixture's page is compared with the canvas renderer's bitmap, and a page whose frame
// box is resized with the canvas whose frame is resized the same way.
#include <functional>
#include <iostream>

#include <gtest/gtest.h>

#include "HtmlCssTestSupport.h"
#include "canvas/render/OracleTestSupport.h"
#include "graphics/QMFrame.h"
#include "library/QMFont.h"
#include "platform/qt/QtImage.h"

using qm::Point;
using qm::Rect;

namespace {

// Declared ahead because the callbacks in PageFixture take the test class by reference, while that
// class in turn returns a vector of PageFixture.
class QMCodeHTMLCSSRenderTest;

// One row of the table that PagesShowWhatTheCanvasShows walks through. A pixel counts against a
// fixture only when it differs by more than tolerance, and the fixture fails when the part of such
// pixels is larger than share, so 0.01 lets one pixel in a hundred be off.
struct PageFixture {
    const char *name;
    int tolerance;  // per channel
    double share;   // of the pixels allowed beyond it (antialiasing, blur, glyphs)
    // Runs on a canvas that was just cleared, so it has to put there everything the fixture needs.
    std::function<void(QMCodeHTMLCSSRenderTest &)> build;
    // Changes the page and the canvas alike after the page was generated.
    std::function<void(QMCodeHTMLCSSRenderTest &, QMCodeHTMLCSS &, QString &css)> change = nullptr;
};

class QMCodeHTMLCSSRenderTest : public HtmlCssTest {
protected:
    // A static member rather than a free function, so that the lambdas in its table may call the
    // protected helpers of this class.
    static std::vector<PageFixture> fixtures();

    // Frame 10..60 by 10..50 (y down) with boxes on every spring code that CSS follows.
    void springs()
    {
        frameAt(Rect(10, -50, 50, 40));
        // A true flag makes that gap or size flexible. The numbers behind the rows are spring
        // codes, horizontal first: 1 for the min gap, 2 for the size and 4 for the max gap, added
        // up, so 7 means that all three give way. The canvas's y runs up, which makes minY the gap
        // below the box and maxY the gap above it.
        struct Box {
            Rect rect;
            bool minX, width, maxX, minY, height, maxY;
            double r, g, b;
        };
        const Box boxes[] = {
            {Rect(14, -48, 10, 6), false, false, true, false, false, true, 1, 0, 0},   // 4, 4
            {Rect(44, -20, 12, 6), true, false, false, true, false, false, 0, 0, 1},   // 1, 1
            {Rect(14, -34, 42, 8), false, true, false, false, true, false, 0, 0.6, 0}, // 2, 2
            {Rect(26, -46, 14, 8), true, true, true, true, true, true, 1, 0.5, 0},     // 7, 7
        };
        for (const Box &box : boxes) {
            auto r = rect(box.rect, color(box.r, box.g, box.b));
            r->setFlexibleMinX(box.minX);
            r->setFlexibleWidth(box.width);
            r->setFlexibleMaxX(box.maxX);
            r->setFlexibleMinY(box.minY);
            r->setFlexibleHeight(box.height);
            r->setFlexibleMaxY(box.maxY);
        }
        commit();
    }
    // Boxes, rounded corners (some only) and ovals with borders; dy moves them for a canvas
    // whose origin is elsewhere.
    void boxes(double dy = 0)
    {
        // With dy 0 the box spans -24 to -4 on a y axis that runs up from the page's top edge, so
        // it lies 4 to 24 points below that edge. A canvas with its origin at the bottom passes
        // its height as dy to get the same place.
        auto r = rect(Rect(4, -24 + dy, 24, 20), color(1, 0, 0));
        r->setStrokeColor(color(0, 0, 0));
        r->setStrokeWidth(2);
        auto rr = put(QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get()), Rect(34, -24 + dy, 26, 20),
                        color(0, 0.6, 0));
        rr->setCornerRadius(6);
        rr->setStrokeColor(none());
        auto partly = put(QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get()), Rect(66, -24 + dy, 28, 20),
                            color(0, 0, 1, 0.6));
        partly->setCornerRadius(8);
        // Only the top right and bottom left corners stay round. A page that mixed up top and
        // bottom, or left and right, would round the other two and differ visibly.
        partly->setIsTopLeftCornerRounded(false);
        partly->setIsBottomRightCornerRounded(false);
        partly->setStrokeColor(none());
        auto oval = put(QMOval::ovalWithCanvas(canvas.get()), Rect(4, -60 + dy, 40, 28), color(1, 0.5, 0));
        oval->setStrokeColor(color(0, 0, 0.5));
        oval->setStrokeWidth(2);
        auto circle = put(QMOval::ovalWithCanvas(canvas.get()), Rect(54, -74 + dy, 40, 40), color(0.5, 0, 0.5));
        circle->setStrokeColor(none());
        commit();
    }
    // A group clipped to its box, turned about its centre or about the canvas's corner.
    void turnedClippedGroup(bool aboutCorner)
    {
        auto group = namedGroup(QStringLiteral("Clipped"));
        // The mask is a child of the group like the two halves, and setClip then makes it the
        // clip. Red and blue meet at y -44, the middle of the mask, and stick out of it by 10
        // points on every side, so content that is not clipped shows up in the comparison.
        auto mask = rect(Rect(20, -64, 50, 40), color(0, 0, 0), group.get());
        rect(Rect(10, -44, 70, 30), color(1, 0, 0), group.get());
        rect(Rect(10, -74, 70, 30), color(0, 0, 1), group.get());
        group->setClip(mask);
        if (aboutCorner)
            group->setAnchor(Point(0, 0));
        group->setRotation(aboutCorner ? 10 : 15);
        commit();
    }
    // Resizes the frame in the canvas as its handle does and in the page's rule alike.
    void resizeFrame(QString &css, double width, double height)
    {
        // Takes the first frame of the root group, so the fixture must have placed one before this
        // is called.
        auto frame = std::dynamic_pointer_cast<QMFrame>(canvas->rootGroup()->frames().front());
        // The search text has to match the generator's layout to the letter: the selector, a line
        // break, then the brace on its own line.
        const QString head = QStringLiteral("#%1\n{\n").arg(frame->identifier());
        const qsizetype start = css.indexOf(head);
        const qsizetype end = css.indexOf(QStringLiteral("}\n"), start);
        // A failed ASSERT leaves only this helper. The calling test goes on with the style sheet
        // and canvas as they were.
        ASSERT_GE(start, 0);
        QString rule = css.mid(start, end - start);
        // Only the frame's own rule is edited, since another box may well have the same width or
        // height. The old sizes are searched for in pixels, as in "width: 50px;", which works
        // because the frame's sizes are whole numbers.
        const QString newRule = QString(rule)
                                    .replace(QStringLiteral("width: %1px;").arg(frame->width()),
                                             QStringLiteral("width: %1px;").arg(width))
                                    .replace(QStringLiteral("height: %1px;").arg(frame->height()),
                                             QStringLiteral("height: %1px;").arg(height));
        // Fails when neither size was found in the rule, in which case the page would silently
        // keep its old frame.
        ASSERT_NE(newRule, rule);
        css.replace(start, end - start, newRule);
        canvas->lockAutoresizing();
        // Taken while the frame still has its old size, then handed to the setter, so that the
        // contents can be resized in proportion to what they were.
        const QMGraphicContext resizing = frame->autoresizingContext();
        // The page's box grows down from a fixed top edge, but the canvas measures y from the
        // bottom of the frame, so y has to move. From y -50 and height 40 to height 64, the new y
        // is -50 + 40 - 64 = -74, and the top stays at -10.
        frame->setXYWidthHeight(frame->x(), frame->y() + frame->height() - height, width, height, 0, resizing);
        canvas->unlockAutoresizing();
        commit();
    }
};

std::vector<PageFixture> QMCodeHTMLCSSRenderTest::fixtures()
{
    using T = QMCodeHTMLCSSRenderTest;
    // The position in this list becomes the number of the fixture's page folder and the index of
    // its picture, so rows may be added anywhere. Text gets the widest limits, as two text engines
    // draw glyphs differently.
    return {
        {"boxes", 40, 0.01, [](T &t) { t.boxes(); }},
        {"boxes-unflipped", 40, 0.01,
         [](T &t) {
             t.bottomLeftOrigin();
             t.boxes(kHeight);
         }},
        {"boxes-moved-origin", 40, 0.01,
         [](T &t) {
             t.bottomLeftOrigin();
             t.canvas->setOrigin(Point(20, 30));
             t.commit();
             // The origin's vertical part, 30, is taken off the height so that the boxes keep
             // their distance from the page's top. The horizontal 20 is not made up for, so this
             // row also tests a sideways shift.
             t.boxes(kHeight - 30);
             // An opaque turned group.
             auto group = t.namedGroup(QStringLiteral("Turned"));
             t.rect(Rect(10, 0, 40, 20), t.color(0, 0, 1), group.get());
             t.rect(Rect(20, 5, 10, 30), t.color(1, 0, 0), group.get());
             group->setRotation(20);
             t.commit();
         }},
        {"gradients", 40, 0.01,
         [](T &t) {
             auto g = t.gradient(t.color(1, 0, 0), t.color(0, 0, 1));
             const double angles[] = {0, 45, 90};
             for (int i = 0; i < 3; ++i) {
                 auto r = t.rect(Rect(2 + 33 * i, -36, 30, 34), g);
                 r->setFillGradientType(0);
                 r->setFillGradientAngle(angles[i]);
             }
             auto radial = t.rect(Rect(2, -78, 46, 40), g);
             radial->setFillGradientType(1);
             radial->setFillGradientStartRadius(4);
             radial->setFillGradientEndRadius(18);
             // Three colours at uneven places, 0, 0.3 and 1, show whether the middle stop keeps
             // its location. The angle of -90 runs the gradient down the page, opposite to 90.
             auto three = t.rect(Rect(52, -78, 46, 40),
                                 t.document->library()->addGradientWithName(
                                     QStringLiteral("Three"), {t.color(1, 1, 0), t.color(0, 0.6, 0), t.color(0, 0, 0.6)},
                                     std::vector<double>{0, 0.3, 1}));
             three->setFillGradientType(0);
             three->setFillGradientAngle(-90);
             t.commit();
         }},
        {"images", 40, 0.01,
         [](T &t) {
             QImage tile(8, 6, QImage::Format_ARGB32);
             tile.fill(QColor(255, 0, 0));
             // Only one quarter of the tile is blue, so a tile that is flipped or starts at the
             // wrong offset gives a different picture.
             for (int x = 0; x < 4; ++x)
                 for (int y = 0; y < 3; ++y)
                     tile.setPixel(x, y, qRgb(0, 0, 255));
             auto item = t.image({{tile, 1}});
             // Types 0 and 1 place the tile once or repeat it from an offset. Type 2 has no place
             // here, as the generator warns that it does not support it.
             for (int type = 0; type < 2; ++type) {
                 auto shape = t.rect(Rect(4 + type * 48, -40, 40, 36), item);
                 shape->setFillPatternType(type);
                 shape->setFillPatternOffsetX(3);
                 shape->setFillPatternOffsetY(2);
             }
             t.commit();
         }},
        {"shadows", 40, 0.02,
         [](T &t) {
             // The arguments are colour, x, y, blur and opacity. Since the canvas's y runs up, a y
             // of -3 drops the shadow 3 points down the page.
             auto outer = t.shadow(t.color(0, 0, 0), 3, -3, 4, 0.8);
             auto inner = t.shadow(t.color(0, 0, 0), 2, -2, 3, 0.8);
             auto a = t.rect(Rect(6, -34, 26, 26), t.color(1, 0.6, 0));
             a->setFillOuterShadow(outer);
             auto c = t.rect(Rect(6, -72, 26, 26), t.color(0.6, 0.8, 1));
             c->setFillInnerShadow(inner);
             // Inner and outer shadow on one box: CSS has to list both in a single box-shadow,
             // because a later declaration replaces an earlier one.
             auto d = t.rect(Rect(50, -72, 26, 26), t.color(0.6, 0.8, 1));
             d->setFillInnerShadow(inner);
             d->setFillOuterShadow(outer);
             t.commit();
         }},
        {"text", 60, 0.05,
         [](T &t) {
             const auto font = QMFont::fontWithFamily(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"),
                                                      QStringLiteral("DejaVuSans"), 1);
             for (int alignment = 0; alignment < 3; ++alignment) {
                 auto box = t.rect(Rect(4, -4 - (alignment + 1) * 24, 92, 24), t.color(0.9, 0.9, 0.7));
                 box->setFont(font);
                 box->setFontSize(11);
                 box->setFontColor(t.color(0, 0, 0));
                 box->setHorizontalAlignment(alignment);
                 box->setTextInsetHorizontal(4);
                 box->setTextInsetVertical(2);
                 // The words contain "ffi" and "fi", letters that a font may join into ligatures,
                 // which changes the width of the line.
                 box->setText(QStringLiteral("office fit"));
                 if (alignment == 2)
                     box->setTextOuterShadow(t.shadow(t.color(1, 0, 0), 1, -1, 0));
             }
             t.commit();
         }},
        {"transforms", 40, 0.01,
         [](T &t) {
             auto turned = t.rect(Rect(10, -40, 30, 16), t.color(1, 0, 0));
             turned->setRotation(25);
             // Scaling makes the 10 by 10 box 25 wide and 15 high, so a swap of the two factors
             // would show.
             auto scaled = t.rect(Rect(60, -30, 10, 10), t.color(0, 0, 1));
             scaled->setScaleX(2.5);
             scaled->setScaleY(1.5);
             // Turned about the page's corner, the box away from it.
             auto aside = t.rect(Rect(0, -80, 12, 6), t.color(0, 0.6, 0));
             aside->setAnchor(Point(0, 0));
             // Set after the anchor, so that these numbers hold for a box whose anchor already
             // lies in the corner.
             aside->setFrame(Rect(70, -76, 12, 6));
             aside->setRotation(-10);
             // An opaque turned group.
             auto group = t.namedGroup(QStringLiteral("Turned"));
             t.rect(Rect(30, -70, 40, 20), t.color(0, 0, 1), group.get());
             t.rect(Rect(40, -60, 10, 30), t.color(1, 0, 0), group.get());
             group->setRotation(20);
             t.commit();
         }},
        {"group-clip", 40, 0.01,
         [](T &t) {
             auto group = t.namedGroup(QStringLiteral("Clipped"));
             auto mask = t.rect(Rect(10, -70, 60, 50), t.color(0, 0, 0), group.get());
             t.rect(Rect(0, -40, 100, 40), t.color(1, 0, 0), group.get());
             t.rect(Rect(0, -80, 100, 40), t.color(0, 0, 1), group.get());
             group->setClip(mask);
             t.commit();
         }},
        {"group-opacity", 40, 0.01, [](T &t) { t.transformedGroup(); }},
        {"gradient-stops-outside", 40, 0.01, [](T &t) { t.gradientStopsOutside(); }},
        {"group-clip-turned", 40, 0.01, [](T &t) { t.turnedClippedGroup(false); }},
        {"group-clip-turned-about-corner", 40, 0.01, [](T &t) { t.turnedClippedGroup(true); }},
        {"springs", 40, 0.01, [](T &t) { t.springs(); }},
        {"springs-resized", 40, 0.01, [](T &t) { t.springs(); },
         [](T &t, QMCodeHTMLCSS &, QString &css) { t.resizeFrame(css, 86, 64); }},
    };
}

TEST_F(QMCodeHTMLCSSRenderTest, PagesShowWhatTheCanvasShows)
{
    if (!qmtest::hasTool(QStringLiteral("chromium")))
        GTEST_SKIP() << "chromium is not installed";
    QTemporaryDir dir;
    const std::vector<PageFixture> all = fixtures();
    std::vector<QImage> ours;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // All fixtures share one canvas, so what the last one drew has to go first.
        clear();
        all[i].build(*this);
        auto code = page();
        ASSERT_TRUE(code) << all[i].name;
        const QString folder = dir.filePath(QStringLiteral("f%1").arg(i));
        ASSERT_TRUE(writeResources(*code, folder));
        QString css = cssOf(*code);
        // Runs after the page was generated, so the rules written for the old frame must carry the
        // new size by themselves. Generating again here would prove nothing about the springs.
        if (all[i].change)
            all[i].change(*this, *code, css);
        // Replaces the style sheet that writeResources just saved, with the same text unless the
        // fixture changed it.
        QFile file(folder + QStringLiteral("/style.css"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(css.toUtf8());
        file.close();
        // Drawn only now, so that the canvas's picture includes the change too.
        ours.push_back(render(1, QMCanvasRenderer::kContent).convertToFormat(QImage::Format_ARGB32));
    }
    QString errors;
    const std::vector<QImage> chromium = renderInChromium(dir.path(), int(all.size()), &errors, QStringLiteral("index.html"));
    // Has to stop the test, as the loop below indexes both lists with the same number.
    ASSERT_EQ(chromium.size(), all.size()) << errors.toStdString();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QString name = QString::fromLatin1(all[i].name);
        dumpForInspection(name + QStringLiteral("-htmlcss"), ours[i], chromium[i]);
        const ImageDifference d = compareImages(ours[i], chromium[i], all[i].tolerance);
        EXPECT_LE(d.outsideShare, all[i].share) << all[i].name << " in Chromium: " << d.describe().toStdString();
    }
}

} // namespace

namespace {

// The gradients' SVG images drawn by rsvg-convert at the box's size, against the canvas
// renderer's picture of the same box.
TEST_F(QMCodeHTMLCSSRenderTest, GradientImagesDrawTheGradient)
{
    if (!qmtest::hasTool(QStringLiteral("rsvg-convert")))
        GTEST_SKIP() << "rsvg-convert is not installed";
    auto g = gradient(color(1, 0, 0), color(0, 0, 1));
    // The box is 60 by 50 with its top edge at y -20. The same numbers return below as the size
    // given to rsvg-convert and as the part cut from the canvas's picture, 10 from the left and 20
    // from the top, so they must change together.
    const Rect box(10, -70, 60, 50);
    for (int type = 0; type < 3; ++type) {
        clear();
        auto r = rect(box, g);
        r->setFillGradientType(type);
        r->setFillGradientAngle(30);
        // Type 1 gets the same centre for both circles, since the generator does not fully support
        // circles with different centres. The other types get two distinct points.
        r->setFillGradientStartCenter(type == 1 ? Point(4, -3) : Point(-20, 10));
        r->setFillGradientEndCenter(type == 1 ? Point(4, -3) : Point(22, -8));
        r->setFillGradientStartRadius(0);
        r->setFillGradientEndRadius(24);
        commit();
        const QStringList images = svgImagesOf(*page());
        ASSERT_EQ(images.size(), 1);
        QString errors;
        const QByteArray png = qmtest::runTool(QStringLiteral("rsvg-convert"),
                                               {QStringLiteral("-w"), QStringLiteral("60"), QStringLiteral("-h"),
                                                QStringLiteral("50"), QStringLiteral("-f"), QStringLiteral("png")},
                                               images[0].toUtf8(), &errors);
        const QImage drawn = QImage::fromData(png).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(drawn.isNull()) << errors.toStdString();
        const QImage ours = render(1, QMCanvasRenderer::kContent).copy(10, 20, 60, 50).convertToFormat(QImage::Format_ARGB32);
        dumpForInspection(QStringLiteral("svg-image-%1").arg(type), ours, drawn);
        // The limit per channel is 24, tighter than the 40 of most page fixtures, as only the
        // gradient itself is compared here.
        const ImageDifference d = compareImages(ours, drawn, 24);
        EXPECT_LE(d.outsideShare, 0.01) << "type " << type << ": " << d.describe().toStdString();
    }
}

} // namespace
