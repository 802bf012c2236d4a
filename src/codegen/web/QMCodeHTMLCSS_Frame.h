#pragma once

#include "codegen/web/QMCodeHTMLCSS_RectangularGraphic.h"

// A frame: a positioned box that holds the elements resizing with it.
class QMCodeHTMLCSS_Frame : public QMCodeHTMLCSS_RectangularGraphic {
public:
    QString openTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
    QString closeTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
};
