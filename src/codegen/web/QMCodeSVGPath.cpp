/*
 * Writes a graphic's drawing path as a path element. The path's elements are translated one by one
 * into SVG commands with absolute coordinates, each point being moved to document space on the
 * way. A path without data gives an empty string instead of an element.
 */
#include "codegen/web/QMCodeSVGPath.h"

#include "codegen/web/QMCodeSVG.h"
#include "codegen/web/QMCodeSVGStyle.h"
#include "graphics/QMPathGraphic.h"
#include "platform/BezierPath.h"

QString QMCodeSVGPath::declarationOfBezier(const QMPathGraphic &graphic, int type, const QMCodeSVG &code)
{
    const auto path = QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(graphic);
    if (!path)
        return {};
    const QString data = dataFromBezier(*path, code.spaceOffsetOfGraphic(graphic), code);
    if (data.isEmpty())
        return {};
    return QStringLiteral("<path ") + QMCodeSVGStyle::styleForGraphic(graphic, type, code) + QStringLiteral("d=") + data
           + code.transformationParameterForGraphic(graphic) + QStringLiteral(" />");
}

QString QMCodeSVGPath::dataFromBezier(const qm::BezierPath &path, qm::Point offset, const QMCodeSVG &)
{
    if (path.isEmpty())
        return {};
    using Type = qm::PathElementType;
    const auto point = [offset](qm::Point p) {
        const qm::Point d = QMCodeSVG::documentPoint(p, offset);
        return QMCodeSVG::prettyFloat2(d.x) + QLatin1Char(',') + QMCodeSVG::prettyFloat2(d.y) + QLatin1Char(' ');
    };
    QString data(QLatin1Char('"'));
    // Starting from a close makes a leading line or curve write its letter, because neither case
    // matches it.
    Type previous = Type::ClosePath;
    for (const qm::PathElement &element : path.elements()) {
        switch (element.type) {
        case Type::MoveTo:
            // Every move takes its letter: after a move, a bare pair would read as a line.
            data += QStringLiteral("M ") + point(element.points[0]);
            break;
        case Type::LineTo:
            // A run of lines shares one L: two lines in a row give one letter and two pairs. The
            // same holds for curves, with three pairs each.
            if (previous != Type::LineTo)
                data += QStringLiteral("L ");
            data += point(element.points[0]);
            break;
        case Type::CurveTo:
            if (previous != Type::CurveTo)
                data += QStringLiteral("C ");
            data += point(element.points[0]) + point(element.points[1]) + point(element.points[2]);
            break;
        case Type::ClosePath:
            data += QStringLiteral("Z ");
            break;
        }
        previous = element.type;
    }
    // Each command ends with a blank, and this removes the last one. The early return for an empty
    // path keeps it from removing the opening quote instead.
    data.chop(1);
    data += QLatin1Char('"');
    return data;
}
