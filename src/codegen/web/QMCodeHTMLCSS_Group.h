#pragma once

#include "codegen/web/QMCodeHTMLCSS_RectangularGraphic.h"

// A group: the body for the root group, else a box that carries the group's transform and,
// clipped by a rectangle, oval or frame, clips its content to its own rectangle.
class QMCodeHTMLCSS_Group : public QMCodeHTMLCSS_RectangularGraphic {
public:
    QString openTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
    QString closeTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
    QString cssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const override;
};
