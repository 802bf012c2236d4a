/*
 * Converts paths in both directions and carries the fill rule across. Towards Qt, the elements are
 * replayed in order as painter path calls. On the way back they become plain records of type
 * number and coordinates, from which BezierPath builds the path.
 */
#include "platform/qt/QtPainterPath.h"

#include "platform/GuiModule.h"

namespace qm {

QPainterPath toQPainterPath(const BezierPath &path)
{
    QPainterPath qp;
    qp.setFillRule(path.windingRule() == WindingRule::EvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    for (const PathElement &e : path.elements()) {
        switch (e.type) {
        case PathElementType::MoveTo:
            qp.moveTo(e.points[0].x, e.points[0].y);
            break;
        case PathElementType::LineTo:
            qp.lineTo(e.points[0].x, e.points[0].y);
            break;
        case PathElementType::CurveTo:
            qp.cubicTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case PathElementType::ClosePath:
            qp.closeSubpath();
            break;
        }
    }
    return qp;
}

BezierPath bezierPathFromQPainterPath(const QPainterPath &path)
{
    std::vector<GuiPathPoint> points(size_t(std::max(path.elementCount(), 0)));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // Qt stores a cubic as three elements in a row, one CurveTo and two CurveToData, so the
        // records must keep their order.
        points[size_t(i)] = {int(e.type), e.x, e.y};
    }
    return BezierPath::fromQtPathPoints(points, path.fillRule() == Qt::OddEvenFill);
}

} // namespace qm
