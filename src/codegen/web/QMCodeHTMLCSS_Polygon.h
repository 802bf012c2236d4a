#pragma once

#include "codegen/web/QMCodeHTMLCSS_PathGraphic.h"

// A polygon or star: a plain positioned box, as CSS draws no paths.
class QMCodeHTMLCSS_Polygon : public QMCodeHTMLCSS_PathGraphic {
public:
    QString openTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
    QString closeTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
    QString cssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
};
