#pragma once

#include <climits>
#include <optional>

#include <QString>

#include "platform/BezierPath.h"

// SVG path data ("d") as a bezier path in the file's own coordinates: the commands M, L, H,
// V, C, S, Q, T, A and Z in absolute and relative form, with implicit repetition of a command
// over further argument groups. Quadratic curves become the equivalent cubics (control
// points two thirds of the way to the quadratic one); elliptical arcs become cubics of at
// most a quarter turn each, computed in radians, ending exactly on the arc's end point.
// Arc flags are single characters, so minified data such as "a10 10 0 0110 10" reads.
//
// Path data must begin with a move. A syntax error (a number before the first command, a
// first command other than M, an unknown letter, a command letter while arguments are
// missing) or a number that is not finite gives none; a number right after a close ends
// the parse with the path so far. Diagnostics go to the log.
class SVGPathParser {
public:
    // At most maxElements path elements are read; truncated() tells whether more followed.
    std::optional<qm::BezierPath> parseString(const QString &string, qint64 maxElements = INT_MAX);
    bool truncated() const { return m_truncated; }

private:
    enum class Segment { Other, Cubic, Quadratic };

    void parseNumber(double number);
    void parseModifier(QChar letter);
    void processNumber();
    void halt();

    // One per command: collect the argument, or emit when the group is complete. Relative
    // coordinates are added to the origin.
    void moveFrom(qm::Point origin);
    void lineFrom(qm::Point origin);
    void horizontalLineFrom(qm::Point origin);
    void verticalLineFrom(qm::Point origin);
    void curveFrom(qm::Point origin);
    void smoothCurveFrom(qm::Point origin);
    void quadraticCurveFrom(qm::Point origin);
    void smoothQuadraticCurveFrom(qm::Point origin);
    void arcFrom(qm::Point origin);

    // True when the group of count arguments is not complete yet (the argument is counted).
    bool collect(int count);
    void appendQuadratic(qm::Point control, qm::Point end);
    void appendArc(double rx, double ry, double angle, bool largeArc, bool sweep, qm::Point end);
    bool nextArgumentIsArcFlag() const;

    qm::Point m_lastPoint;
    // The second control point of the last cubic or the control point of the last
    // quadratic; the last point otherwise.
    qm::Point m_lastControlPoint;
    Segment m_lastSegment = Segment::Other;
    // Arguments collected for the open group; 0 when none is open; 7 right after a command
    // letter, so that the next number starts a group.
    unsigned m_currentValue = 0;
    double m_value[7] = {};
    QChar m_state = QLatin1Char('M');
    std::optional<qm::BezierPath> m_path;
    bool m_stop = false;
    bool m_truncated = false;
};
