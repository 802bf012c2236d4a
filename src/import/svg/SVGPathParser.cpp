/*
 * Turns the text of a path into moves, lines, cubics and closes on m_path. parseString takes one
 * token at a time: a letter goes to parseModifier, which records the command in m_state, and a
 * number goes to parseNumber, which stores it in m_value and lets processNumber pick the handler
 * for m_state. Each handler waits in collect until its argument group is full, then appends to the
 * path and updates m_lastPoint, m_lastControlPoint and m_lastSegment, which relative and smooth
 * commands read next. Errors go through halt, which drops the path.
 */
#include "import/svg/SVGPathParser.h"

#include <cmath>
#include <numbers>

#include "import/svg/SVGScanner.h"
#include "platform/Logger.h"

using qm::Point;

namespace {

Point add(Point a, Point b)
{
    return {a.x + b.x, a.y + b.y};
}

// Point mirror through a centre: (8, 2) about (10, 5) gives (12, 8).
Point reflect(Point p, Point about)
{
    return {2 * about.x - p.x, 2 * about.y - p.y};
}

Point between(Point a, Point b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

} // namespace

std::optional<qm::BezierPath> SVGPathParser::parseString(const QString &string, qint64 maxElements)
{
    // Cleared ahead of the null check, so truncated() never reports on an earlier call.
    m_truncated = false;
    if (string.isNull())
        return std::nullopt;
    // The parser can be reused, so state from the last string is reset here. m_value needs no
    // clearing, because a handler reads its slots only after the whole group has been written.
    m_lastPoint = m_lastControlPoint = Point();
    m_lastSegment = Segment::Other;
    m_state = QLatin1Char('M');
    m_currentValue = 0;
    m_stop = false;
    m_path.reset();

    SVGScanner scanner(string, true);
    const qsizetype length = string.size();
    while (!m_stop && !scanner.atEnd()) {
        // An arc may add several elements at once: the path ends before the limit is passed.
        if (m_path && m_path->elementCount() + 4 > maxElements) {
            // With a limit of 10, reading stops once 7 elements exist, since 7 + 4 exceeds it. The
            // 4 is the most cubics appendArc makes for one arc.
            m_truncated = true;
            break;
        }
        // Must come before scanDouble, which would take "0110" as a single number. Here the first
        // 0 and the first 1 are consumed as flags, and the 10 left over is read as a coordinate.
        if (nextArgumentIsArcFlag()) {
            const QChar c = scanner.peek();
            if (c == QLatin1Char('0') || c == QLatin1Char('1')) {
                scanner.setPosition(scanner.position() + 1);
                parseNumber(c == QLatin1Char('1') ? 1 : 0);
                continue;
            }
        }
        if (const std::optional<double> number = scanner.scanDouble()) {
            if (!std::isfinite(*number)) {
                qm::Logger::log(QStringLiteral("%1: number out of range").arg(string.left(40)));
                halt();
                break;
            }
            parseNumber(*number);
            continue;
        }
        // Whatever stands before the next letter is passed over.
        qsizetype at = scanner.position();
        while (at < length && !string.at(at).isLetter())
            ++at;
        // No letter is left, so the parse ends normally. An argument group still open at this
        // point is dropped and the path built so far is kept.
        if (at >= length)
            break;
        scanner.setPosition(at + 1);
        parseModifier(string.at(at));
    }
    // halt leaves no path, while a number after a close sets m_stop alone and so still returns its
    // path.
    if (m_stop && !m_path)
        return std::nullopt;
    std::optional<qm::BezierPath> result = std::move(m_path);
    // Moving out of an optional leaves it engaged, so it is emptied explicitly.
    m_path.reset();
    return result;
}

// Flags are arguments 3 and 4 of the seven. A count of 7, set right after the letter, stands for
// index 0, the same wrap that parseNumber makes.
bool SVGPathParser::nextArgumentIsArcFlag() const
{
    if (m_state != QLatin1Char('A') && m_state != QLatin1Char('a'))
        return false;
    const unsigned next = m_currentValue > 6 ? 0 : m_currentValue;
    return next == 3 || next == 4;
}

void SVGPathParser::halt()
{
    m_stop = true;
    m_path.reset();
}

void SVGPathParser::parseModifier(QChar letter)
{
    // Anything but 0 means arguments are owed: in "M10 L" the count is 1 when L arrives, and in
    // "ML" it is still 7.
    if (m_currentValue != 0) {
        qm::Logger::log(QStringLiteral("%1: too long or no number(%2,%3)").arg(letter).arg(1).arg(m_currentValue));
        halt();
        return;
    }
    m_state = letter;
    const bool isMove = letter == QLatin1Char('M') || letter == QLatin1Char('m');
    // Past this check m_path exists for everything except a move, which is why the close below can
    // use it unchecked.
    if (!m_path && !isMove) {
        qm::Logger::log(QStringLiteral("no begining"));
        halt();
        return;
    }
    // One past the last slot of m_value; parseNumber must wrap it to 0 before storing.
    m_currentValue = 7;
    switch (letter.toUpper().unicode()) {
    case 'A':
    case 'C':
    case 'H':
    case 'L':
    case 'Q':
    case 'S':
    case 'T':
    case 'V':
        return;
    case 'M':
        if (!m_path)
            m_path.emplace();
        return;
    case 'Z':
        // A close takes no arguments, so the count returns to 0; left at 7, the next letter would
        // be refused as an error.
        m_currentValue = 0;
        m_path->closePath();
        // A relative command after the close starts from the point the path itself reports.
        m_lastPoint = m_lastControlPoint = m_path->currentPoint();
        m_lastSegment = Segment::Other;
        return;
    default:
        qm::Logger::log(QStringLiteral("unrecognized"));
        halt();
    }
}

void SVGPathParser::parseNumber(double number)
{
    if (!m_path) {
        qm::Logger::log(QStringLiteral("no command"));
        halt();
        return;
    }
    // After the wrap the index lies in 0 to 6, which keeps the store below inside m_value.
    if (m_currentValue > 6)
        m_currentValue = 0;
    m_value[m_currentValue] = number;
    processNumber();
}

// Runs once per stored number. The absolute and relative forms share a handler and differ only in
// the origin, zero or the current point.
void SVGPathParser::processNumber()
{
    const Point zero;
    switch (m_state.unicode()) {
    case 'M': moveFrom(zero); break;
    case 'L': lineFrom(zero); break;
    // The origin carries the unchanged coordinate: from (5, 20), H30 ends at (30, 20), whereas h30
    // ends at (35, 20).
    case 'H': horizontalLineFrom({0, m_lastPoint.y}); break;
    case 'V': verticalLineFrom({m_lastPoint.x, 0}); break;
    case 'C': curveFrom(zero); break;
    case 'S': smoothCurveFrom(zero); break;
    case 'Q': quadraticCurveFrom(zero); break;
    case 'T': smoothQuadraticCurveFrom(zero); break;
    case 'A': arcFrom(zero); break;
    case 'm': moveFrom(m_lastPoint); break;
    case 'l': lineFrom(m_lastPoint); break;
    case 'h': horizontalLineFrom(m_lastPoint); break;
    case 'v': verticalLineFrom(m_lastPoint); break;
    case 'c': curveFrom(m_lastPoint); break;
    case 's': smoothCurveFrom(m_lastPoint); break;
    case 'q': quadraticCurveFrom(m_lastPoint); break;
    case 't': smoothQuadraticCurveFrom(m_lastPoint); break;
    case 'a': arcFrom(m_lastPoint); break;
    default:
        // A number after a close ends the parse with the path so far.
        m_stop = true;
    }
}

// For a count of 2, the first number moves the index from 0 to 1 and returns true; the second
// resets it to 0 and returns false, leaving both values in m_value for the caller.
bool SVGPathParser::collect(int count)
{
    if (int(m_currentValue) < count - 1) {
        ++m_currentValue;
        return true;
    }
    m_currentValue = 0;
    return false;
}

// From (0, 0), "m5 5 10 0" moves to (5, 5) and then draws a line to (15, 5), because m_state
// changes after the first pair.
void SVGPathParser::moveFrom(Point origin)
{
    if (collect(2))
        return;
    const Point p = add(origin, {m_value[0], m_value[1]});
    m_path->moveTo(p);
    m_lastPoint = m_lastControlPoint = p;
    m_lastSegment = Segment::Other;
    // Further pairs are lines.
    m_state = m_state == QLatin1Char('M') ? QLatin1Char('L') : QLatin1Char('l');
}

void SVGPathParser::lineFrom(Point origin)
{
    if (collect(2))
        return;
    const Point p = add(origin, {m_value[0], m_value[1]});
    m_path->lineTo(p);
    m_lastPoint = m_lastControlPoint = p;
    m_lastSegment = Segment::Other;
}

void SVGPathParser::horizontalLineFrom(Point origin)
{
    // A single number completes the group, so the result needs no test.
    collect(1);
    const Point p{origin.x + m_value[0], origin.y};
    m_path->lineTo(p);
    m_lastPoint = m_lastControlPoint = p;
    m_lastSegment = Segment::Other;
}

void SVGPathParser::verticalLineFrom(Point origin)
{
    collect(1);
    const Point p{origin.x, origin.y + m_value[0]};
    m_path->lineTo(p);
    m_lastPoint = m_lastControlPoint = p;
    m_lastSegment = Segment::Other;
}

void SVGPathParser::curveFrom(Point origin)
{
    if (collect(6))
        return;
    // All three points are relative to the point before the curve, not to one another.
    const Point c1 = add(origin, {m_value[0], m_value[1]});
    const Point c2 = add(origin, {m_value[2], m_value[3]});
    const Point end = add(origin, {m_value[4], m_value[5]});
    m_path->curveTo(end, c1, c2);
    m_lastPoint = end;
    m_lastControlPoint = c2;
    m_lastSegment = Segment::Cubic;
}

void SVGPathParser::smoothCurveFrom(Point origin)
{
    if (collect(4))
        return;
    // The first control point mirrors the previous cubic's second one; after anything
    // else it is the current point.
    const Point c1 = m_lastSegment == Segment::Cubic ? reflect(m_lastControlPoint, m_lastPoint) : m_lastPoint;
    const Point c2 = add(origin, {m_value[0], m_value[1]});
    const Point end = add(origin, {m_value[2], m_value[3]});
    m_path->curveTo(end, c1, c2);
    m_lastPoint = end;
    m_lastControlPoint = c2;
    m_lastSegment = Segment::Cubic;
}

// Start (0, 0), control (3, 6) and end (6, 0) give cubic controls (2, 4) and (4, 4). The curve is
// built before m_lastPoint changes, since that is its start. The quadratic control is what gets
// remembered, because a following T mirrors that one.
void SVGPathParser::appendQuadratic(Point control, Point end)
{
    m_path->curveTo(end, between(m_lastPoint, control, 2.0 / 3.0), between(end, control, 2.0 / 3.0));
    m_lastPoint = end;
    m_lastControlPoint = control;
    m_lastSegment = Segment::Quadratic;
}

void SVGPathParser::quadraticCurveFrom(Point origin)
{
    if (collect(4))
        return;
    appendQuadratic(add(origin, {m_value[0], m_value[1]}), add(origin, {m_value[2], m_value[3]}));
}

void SVGPathParser::smoothQuadraticCurveFrom(Point origin)
{
    if (collect(2))
        return;
    // The control computed here is stored in turn, so a run of T commands keeps mirroring. With no
    // quadratic before it, the control is the current point and the curve is straight.
    const Point control =
        m_lastSegment == Segment::Quadratic ? reflect(m_lastControlPoint, m_lastPoint) : m_lastPoint;
    appendQuadratic(control, add(origin, {m_value[0], m_value[1]}));
}

void SVGPathParser::arcFrom(Point origin)
{
    if (collect(7))
        return;
    // Only the end point takes the origin; radii, angle and flags mean the same in both forms.
    appendArc(m_value[0], m_value[1], m_value[2], m_value[3] != 0, m_value[4] != 0,
              add(origin, {m_value[5], m_value[6]}));
}

void SVGPathParser::appendArc(double rx, double ry, double angle, bool largeArc, bool sweep, Point end)
{
    const Point start = m_lastPoint;
    m_lastSegment = Segment::Other;
    // Coinciding ends add nothing, and would make the divisor of q below zero.
    if (start == end) {
        m_lastControlPoint = start;
        return;
    }
    m_lastPoint = m_lastControlPoint = end;
    // A zero radius would be divided by below, so the arc becomes a line.
    if (rx == 0 || ry == 0) {
        m_path->lineTo(end);
        return;
    }
    // The endpoint-to-centre conversion of the SVG arc.
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    const double phi = std::fmod(angle, 360.0) * std::numbers::pi / 180;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double dx = (start.x - end.x) / 2, dy = (start.y - end.y) / 2;
    // Half the chord in the ellipse's own axes, measured from the chord's midpoint: the start is
    // (x1, y1) and the end is (-x1, -y1).
    const double x1 = cosPhi * dx + sinPhi * dy;
    const double y1 = -sinPhi * dx + cosPhi * dy;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // The radii are too small to span the chord. With half chord 10 and both radii 5, lambda is 4
    // and the radii double to 10.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double rx2 = rx * rx, ry2 = ry * ry;
    double q = (rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / (rx2 * y1 * y1 + ry2 * x1 * x1);
    // Rounding can push q slightly below zero, and the negated test also turns NaN into 0.
    if (!(q >= 0.000001))
        q = 0;
    double k = std::sqrt(q);
    // Two centres fit the chord; the flags choose the side.
    if (largeArc == sweep)
        k = -k;
    const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    const Point center{cosPhi * cx1 - sinPhi * cy1 + (start.x + end.x) / 2,
                       sinPhi * cx1 + cosPhi * cy1 + (start.y + end.y) / 2};
    const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
    const double wx = (-x1 - cx1) / rx, wy = (-y1 - cy1) / ry;
    const double theta = std::atan2(uy, ux);
    // The signed angle from start to end lies within half a turn. The sweep flag then fixes the
    // direction, so -90 degrees with sweep set becomes 270.
    double delta = std::atan2(ux * wy - uy * wx, ux * wx + uy * wy);
    if (!sweep && delta > 0)
        delta -= 2 * std::numbers::pi;
    else if (sweep && delta < 0)
        delta += 2 * std::numbers::pi;
    // Coordinates around 1e200 overflow when squared; a line keeps NaN out of the path.
    if (!std::isfinite(delta) || !std::isfinite(theta) || !std::isfinite(center.x) || !std::isfinite(center.y)) {
        m_path->lineTo(end);
        return;
    }

    // Cubics of at most a quarter turn on the unit circle, mapped onto the ellipse.
    auto map = [&](double x, double y) {
        return Point{center.x + cosPhi * rx * x - sinPhi * ry * y, center.y + sinPhi * rx * x + cosPhi * ry * y};
    };
    // The small subtraction stops rounding from splitting an exact quarter turn in two, and the
    // minimum of 1 avoids dividing by zero. A 270 degree arc takes 3 cubics.
    const int segments = std::max(1, int(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)));
    const double step = delta / segments;
    // Handle length on the unit circle, about 0.5523 for a quarter turn. It takes the sign of
    // step, so the handles also point the right way when the arc runs backwards.
    const double t = 4.0 / 3.0 * std::tan(step / 4);
    double a = theta;
    for (int i = 0; i < segments; ++i) {
        const double b = a + step;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        const Point c1 = map(ca - t * sa, sa + t * ca);
        const Point c2 = map(cb + t * sb, sb - t * cb);
        // The last cubic uses the given end point, not the computed one, so it matches m_lastPoint
        // exactly.
        const Point p = i == segments - 1 ? end : map(cb, sb);
        m_path->curveTo(p, c1, c2);
        a = b;
    }
}
