#pragma once

#include "codegen/web/QMCodeHTMLCSS_PathGraphic.h"

// An oval: the path-graphic box with fully rounded corners; arcs and pies draw whole.
class QMCodeHTMLCSS_Oval : public QMCodeHTMLCSS_PathGraphic {
public:
    QString cssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
};
