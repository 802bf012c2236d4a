#pragma once

#include "codegen/web/QMCodeHTMLCSS_Graphic.h"

// A positioned box: absolute placement from the graphic's rectangle, its border and the
// springs of its frame, and the CSS transform of a rotated or scaled graphic.
class QMCodeHTMLCSS_RectangularGraphic : public QMCodeHTMLCSS_Graphic {
public:
    QString openTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
    QString closeTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
    // Placement only; the writers of unstyled boxes call it by name.
    QString cssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
    // Empty when the graphic needs no transformation.
    static QString transformationPropertyFor(QMGraphic &graphic, QMCodeHTMLCSS &code);
};
