#include "import/svg/SVGPointParser.h"

#include <cmath>

#include "import/svg/SVGScanner.h"

std::optional<qm::BezierPath> SVGPointParser::parseString(const QString &string)
{
    if (string.isNull())
        return std::nullopt;
    qm::BezierPath path;
    SVGScanner scanner(string, true);
    std::optional<double> x;
    while (const std::optional<double> number = scanner.scanDouble()) {
        if (!std::isfinite(*number))
            return std::nullopt;
        if (!x) {
            x = number;
            continue;
        }
        addPoint({*x, *number}, path);
        x.reset();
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
