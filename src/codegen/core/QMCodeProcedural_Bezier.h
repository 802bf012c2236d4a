/*
 * Declares the bezier variant of the path generator, which keeps no state of its own and works
 * from the graphic and generator passed to each call.
 */
#pragma once

#include "codegen/core/QMCodeProcedural_PathGraphic.h"

// Beziers: each point follows the frame of its group that contains it, with its own alignment.
class QMCodeProcedural_Bezier : public QMCodeProcedural_PathGraphic {
public:
    QString bezierPathDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    // Falls back to the group when no listed frame contains the point, and to null when there is
    // no group.
    QMGraphic *frameForPointAtIndex(std::int64_t index, std::int64_t contourIndex, QMGraphic &graphic,
                                    QMCodeProcedural &code) const override;
    int xOriginAwareAlignmentForPointAtIndex(std::int64_t index, std::int64_t contourIndex, QMGraphic &graphic,
                                             QMCodeProcedural &code) const override;
    int yOriginAwareAlignmentForPointAtIndex(std::int64_t index, std::int64_t contourIndex, QMGraphic &graphic,
                                             QMCodeProcedural &code) const override;

private:
    // Backs both alignment overrides; horizontal selects the axis, and only the vertical one is
    // affected by flipping.
    int alignment(std::int64_t index, std::int64_t contourIndex, QMGraphic &graphic, QMCodeProcedural &code,
                  bool horizontal) const;
};
