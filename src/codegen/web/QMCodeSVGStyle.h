#pragma once

#include <QString>

class QMCodeSVG;
class QMGraphic;
class QMPathGraphic;
class QMShadow;

// Presentation attributes of the SVG elements: each attribute ends with a blank.
class QMCodeSVGStyle {
public:
    // Draw types: 0 fill and stroke, 1 stroke only, 2 fill only, 3 clip-path member (nothing),
    // 4 the text style.
    // An element whose outer shadow hangs on a group around it (QMCodeSVG::isOuterShadowOnGroup)
    // leaves it out.
    static QString styleForGraphic(const QMGraphic &graphic, int type, const QMCodeSVG &code);
    // The outer shadow the element of that draw type filters itself with; none when it takes an
    // inner shadow or no shadow.
    static const QMShadow *outerShadowOfElement(const QMPathGraphic &path, int type);
    // Fill, filter and font of the graphic's text; starts with a blank, ends with the size.
    static QString styleForText(const QMGraphic &graphic, const QMCodeSVG &code);
    static void strokePatternWithDash(double dash, double gap, double phase, QString &string, const QMCodeSVG &code);
};
