/*
 * Reads numbers two at a time and hands each pair to addPoint, which starts the path with a move
 * and extends it with lines. Text that scanDouble cannot read ends the loop, and the points before
 * it are kept.
 */
#include "import/svg/SVGPointParser.h"

#include <cmath>

#include "import/svg/SVGScanner.h"

std::optional<qm::BezierPath> SVGPointParser::parseString(const QString &string, qint64 maxPoints, bool *truncated)
{
    if (truncated)
        *truncated = false;
    if (string.isNull())
        return std::nullopt;
    qm::BezierPath path;
    SVGScanner scanner(string, true);
    // Numbers come in pairs; a last odd one is dropped.
    double x = 0;
    bool haveX = false;
    while (const std::optional<double> number = scanner.scanDouble()) {
        if (!std::isfinite(*number))
            return std::nullopt;
        if (!haveX) {
            x = *number;
            haveX = true;
            continue;
        }
        // Tested only once a pair is complete, so a lone number after the last allowed point does
        // not count as truncation.
        if (path.elementCount() >= maxPoints) {
            if (truncated)
                *truncated = true;
            break;
        }
        addPoint({x, *number}, path);
        haveX = false;
    }
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void SVGPointParser::addPoint(qm::Point point, qm::BezierPath &path)
{
    if (path.isEmpty())
        path.moveTo(point);
    else
        path.lineTo(point);
}
