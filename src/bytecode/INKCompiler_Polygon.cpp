/*
 * Supplies the polygon's drawing path to the inherited path spelling and answers its alignment
 * hooks from the polygon and its frame, ignoring the point and contour numbers.
 */
#include "bytecode/INKCompiler_Polygon.h"

#include "bytecode/INKCompiler.h"
#include "graphics/QMPolygon.h"
#include "platform/BezierPath.h"

INKBytecode INKCompiler_Polygon::bezierPathDeclarationOfGraphic(QMGraphic &graphic, INKCompiler &code) const
{
    const auto path = QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(graphic);
    // With no drawing path, an empty one is declared instead of dereferencing null.
    return declarationOfBezierPath(path ? *path : qm::BezierPath(), graphic, code);
}

int INKCompiler_Polygon::xOriginAwareAlignmentForPoint(std::int64_t, std::int64_t, QMGraphic &graphic,
                                                       INKCompiler &code) const
{
    const auto *polygon = dynamic_cast<const QMPolygon *>(&graphic);
    return polygon ? QMPolygon::effectiveXAlignmentOfPolygon(*polygon, code.frameOfGraphic(graphic)) : 2;
}

int INKCompiler_Polygon::yOriginAwareAlignmentForPoint(std::int64_t, std::int64_t, QMGraphic &graphic,
                                                       INKCompiler &code) const
{
    const auto *polygon = dynamic_cast<const QMPolygon *>(&graphic);
    int k = polygon ? QMPolygon::effectiveYAlignmentOfPolygon(*polygon, code.frameOfGraphic(graphic)) : 2;
    // Flipping reverses the vertical axis, so 0 becomes 1 and 1 becomes 0; 2 is kept.
    if (code.isFlipped() && (k == 0 || k == 1))
        k = 1 - k;
    return k;
}
