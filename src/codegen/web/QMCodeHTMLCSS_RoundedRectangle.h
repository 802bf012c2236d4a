#pragma once

#include "codegen/web/QMCodeHTMLCSS_PathGraphic.h"

// A rounded rectangle: the path-graphic box with a border radius on its rounded corners.
class QMCodeHTMLCSS_RoundedRectangle : public QMCodeHTMLCSS_PathGraphic {
public:
    QString cssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
};
