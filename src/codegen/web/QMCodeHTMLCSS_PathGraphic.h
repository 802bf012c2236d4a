#pragma once

#include <memory>
#include <vector>

#include "codegen/web/QMCodeHTMLCSS_RectangularGraphic.h"

class QMGradientStep;
class QMPathGraphic;

// A path graphic CSS draws as a box: its fill becomes the background (colour, image or a
// stack of gradient forms for each browser generation), its stroke the border, its fill
// shadows the box shadow and its text the element's text with font, colour and padding.
class QMCodeHTMLCSS_PathGraphic : public QMCodeHTMLCSS_RectangularGraphic {
public:
    using Steps = std::vector<std::shared_ptr<QMGradientStep>>;

    QString classAttributeForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
    double strokeCompensationForGraphic(const QMGraphic &graphic) const override;
    QString contentTextForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
    QString cssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
    QString highResCssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;

    // ---- Gradient backgrounds -------------------------------------------------------------------
    // The background declarations of a gradient fill; none for a box without width or height
    // or a gradient without extent.
    static QString generateGradientCodeForPathGraphic(QMPathGraphic &graphic, QMCodeHTMLCSS &code);
    // The fill's stops with every location L moved to L × ratio + offset, sorted by location
    // (stops at one location keep their order).
    static Steps gradientStepsForPathGraphic(QMPathGraphic &graphic, double offset, double ratio,
                                             QMCodeHTMLCSS &code);
    // Base64 SVG images of the gradient in a box of the graphic's size.
    static QString svgLinearGradientForGraphic(QMPathGraphic &graphic, QMCodeHTMLCSS &code);
    static QString svgRadialGradientForGraphic(QMPathGraphic &graphic, QMCodeHTMLCSS &code);
};
