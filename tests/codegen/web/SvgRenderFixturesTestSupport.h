#pragma once

#include <functional>
#include <vector>

#include "WebFixtureTestSupport.h"
#include "library/QMFont.h"

// The SVG target's picture fixtures with the tolerance each is compared under: the generator's
// own render test and the preview's web mode draw the same ones.
class SvgRenderFixtureTest : public WebFixtureTest {
protected:
    struct Fixture {
        const char *name;
        int tolerance;   // per channel
        double share;    // of the pixels allowed beyond it (antialiasing, filters)
        std::function<void(SvgRenderFixtureTest &)> build;
        // The canvas renderer's picture to compare with; the test canvas's when none.
        std::function<QImage(SvgRenderFixtureTest &)> ours = nullptr;
    };

    // Sets the canvas up as every fixture starts: empty, top-left origin.
    void startFixture()
    {
        clear();
        topLeftOrigin();
        canvas->setOrigin(Point(0, kHeight));
        commit();
    }

    static std::vector<Fixture> fixtures()
    {
        using T = SvgRenderFixtureTest;
        return {
            {"shapes", 40, 0.03, [](T &t) { t.shapes(); }},
            {"shapes-unflipped", 40, 0.03,
             [](T &t) {
                 // The same picture as on a top-left origin: everything up by the canvas height.
                 t.bottomLeftOrigin();
                 t.shapes(kHeight);
             }},
            {"group-moved-origin", 40, 0.03, [](T &t) { t.movedOriginGroup(); }},
            {"group-transformed", 40, 0.03, [](T &t) { t.transformedGroup(); }},
            {"group-unflipped", 40, 0.03,
             [](T &t) {
                 t.bottomLeftOrigin();
                 t.transformedGroup(kHeight);
             }},
            {"group-clip", 40, 0.03, [](T &t) { t.clippedGroup(); }},
            {"group-clip-unpainted-rectangle", 40, 0.01, [](T &t) { t.nestedViewport(); }},
            {"group-clip-even-odd", 40, 0.03, [](T &t) { t.evenOddClippedGroup(); }},
            {"gradients", 40, 0.04,
             [](T &t) {
                 auto g = t.gradient(t.color(1, 0, 0), t.color(0, 0, 1));
                 auto angle = t.rect(Rect(2, -38, 30, 36), g);
                 angle->setFillGradientType(0);
                 angle->setFillGradientAngle(30);
                 auto two = t.rect(Rect(34, -38, 30, 36), g);
                 two->setFillGradientType(2);
                 two->setFillGradientStartCenter(Point(-10, 10));
                 two->setFillGradientEndCenter(Point(12, -8));
                 auto inside = t.rect(Rect(66, -38, 32, 36), g);
                 inside->setFillGradientType(1);
                 inside->setFillGradientStartCenter(Point(4, 2));
                 inside->setFillGradientStartRadius(3);
                 inside->setFillGradientEndCenter(Point(0, 0));
                 inside->setFillGradientEndRadius(16);
                 auto reversed = t.rect(Rect(2, -78, 46, 36), g);
                 reversed->setFillGradientType(1);
                 reversed->setFillGradientStartRadius(18);
                 reversed->setFillGradientEndCenter(Point(3, 0));
                 reversed->setFillGradientEndRadius(4);
                 t.commit();
             }},
            {"gradient-equal-radii", 40, 0.05,
             [](T &t) {
                 auto g = t.gradient(t.color(1, 0, 0), t.color(0, 0, 1));
                 auto equal = t.rect(Rect(10, -70, 80, 60), g);
                 equal->setFillGradientType(1);
                 equal->setFillGradientStartCenter(Point(0, 0));
                 equal->setFillGradientEndCenter(Point(0, 0));
                 equal->setFillGradientStartRadius(20);
                 equal->setFillGradientEndRadius(20);
                 t.commit();
             }},
            {"gradient-focal-outside", 40, 0.25,
             [](T &t) {
                 // SVG moves such a focal point into the circle (with a warning); the canvas draws
                 // the cone, so only the bulk of the picture agrees.
                 auto g = t.gradient(t.color(1, 0, 0), t.color(0, 0, 1));
                 auto outside = t.rect(Rect(10, -70, 80, 60), g);
                 outside->setFillGradientType(1);
                 outside->setFillGradientStartCenter(Point(-20, 0));
                 outside->setFillGradientStartRadius(2);
                 outside->setFillGradientEndCenter(Point(10, 0));
                 outside->setFillGradientEndRadius(25);
                 t.commit();
             }},
            {"symbols-nested", 40, 0.03, [](T &t) { t.nestedSymbols(); },
             [](T &t) {
                 // Symbols draw through compiled bytecode, which the canvas renderer does not
                 // have here: the flattened copy stands for what the canvas shows.
                 auto clone = QMCanvasClone::cloneOfCanvas(*t.canvas, nullptr, {}, true, t.document.get());
                 if (!clone)
                     return QImage();
                 clone->document()->beginChanges();
                 clone->document()->endChanges();
                 return t.render(1, QMCanvasRenderer::kContent, std::nullopt, clone->canvas());
             }},
            {"patterns", 40, 0.03, [](T &t) { t.patterns(); }},
            {"images-2x", 40, 0.03,
             [](T &t) {
                 QImage one(10, 10, QImage::Format_ARGB32);
                 one.fill(QColor(0, 160, 0));
                 QImage two(20, 20, QImage::Format_ARGB32);
                 two.fill(QColor(0, 160, 0));
                 auto shape = t.rect(Rect(10, -70, 80, 60), t.image({{one, 1}, {two, 2}}));
                 shape->setFillPatternType(1);
                 t.commit();
             }},
            {"shadows", 40, 0.12, [](T &t) { t.shadows(); }},
            {"shadow-rotated", 40, 0.04,
             [](T &t) {
                 // Turned about its centre, so its own space reaches left of its origin: the
                 // shadow falls down and right on the page, and nothing of it is cut off.
                 auto turned = QMRoundedRectangle::roundedRectangleWithCanvas(t.canvas.get());
                 turned->setName(QStringLiteral("Turned"));
                 turned->setAnchor(Point(50, -40));
                 turned->setFrame(Rect(-35, -15, 70, 30));
                 turned->setFill(t.color(0.2, 0.5, 1));
                 turned->setStrokeColor(t.none());
                 turned->setCornerRadius(8);
                 turned->setRotation(150);
                 turned->setFillOuterShadow(t.shadow(t.color(0, 0, 0), 6, -6, 5, 1));
                 t.canvas->rootGroup()->addGraphic(turned);
                 t.commit();
             }},
            {"text", 60, 0.06,
             [](T &t) {
                 const auto font = QMFont::fontWithFamily(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"),
                                                          QStringLiteral("DejaVuSans"), 1);
                 // A character beyond the basic plane that the font itself has: emoji come from
                 // whichever colour font each engine falls back to.
                 const QString texts[] = {QStringLiteral("office fit"), QStringLiteral("cafe\u0301 \u00e9t\u00e9"),
                                          QStringLiteral("bold \U0001D400")};
                 for (int alignment = 0; alignment < 3; ++alignment) {
                     auto box = t.rect(Rect(4, -4 - (alignment + 1) * 24, 92, 24), t.none());
                     box->setFont(font);
                     box->setFontSize(11);
                     box->setFontColor(t.color(0, 0, 0));
                     box->setHorizontalAlignment(alignment);
                     box->setText(texts[alignment] + QStringLiteral("\nline two"));
                 }
                 t.commit();
             }},
        };
    }
};
