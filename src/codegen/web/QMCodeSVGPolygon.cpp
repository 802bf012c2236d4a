/*
 * Writes polygons and stars as a polygon element, whose outline SVG closes by itself. The points
 * come from the graphic's drawing path, so the corners are not computed here.
 */
#include "codegen/web/QMCodeSVGPolygon.h"

#include "codegen/web/QMCodeSVG.h"
#include "codegen/web/QMCodeSVGStyle.h"
#include "graphics/QMPolygon.h"
#include "platform/BezierPath.h"

QString QMCodeSVGPolygon::declarationOfPolygon(const QMPolygon &graphic, int type, const QMCodeSVG &code)
{
    const auto path = QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(graphic);
    if (!path)
        return {};
    const QString points = pointsFromBezier(*path, code.spaceOffsetOfGraphic(graphic), code);
    if (points.isEmpty())
        return {};
    return QStringLiteral("<polygon ") + QMCodeSVGStyle::styleForGraphic(graphic, type, code)
           + QStringLiteral("points=") + points + code.transformationParameterForGraphic(graphic)
           + QStringLiteral(" />");
}

QString QMCodeSVGPolygon::pointsFromBezier(const qm::BezierPath &path, qm::Point offset, const QMCodeSVG &)
{
    QString points;
    for (const qm::PathElement &element : path.elements()) {
        // SVG joins the last point to the first, so the close adds no point, and whatever follows
        // it is ignored.
        if (element.type == qm::PathElementType::ClosePath)
            break;
        // A curve is dropped whole, its end point included, as a point list can hold straight
        // edges only.
        if (element.type == qm::PathElementType::CurveTo)
            continue;
        const qm::Point d = QMCodeSVG::documentPoint(element.points[0], offset);
        points += QMCodeSVG::prettyFloat2(d.x) + QLatin1Char(',') + QMCodeSVG::prettyFloat2(d.y) + QLatin1Char(' ');
    }
    if (points.isEmpty())
        return {};
    points.chop(1);
    return QLatin1Char('"') + points + QLatin1Char('"');
}
