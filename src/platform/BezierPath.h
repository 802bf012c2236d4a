#pragma once

#include <vector>

#include "platform/AffineTransform.h"

typedef struct _cairo cairo_t;
typedef struct cairo_path cairo_path_t;

namespace qm {

struct GuiPathPoint;

enum class PathElementType { MoveTo, LineTo, CurveTo, ClosePath };
enum class WindingRule { NonZero = 0, EvenOdd = 1 };
enum class LineCap { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin { Miter = 0, Round = 1, Bevel = 2 };

// One element. MoveTo and LineTo use points[0]; CurveTo uses control 1, control 2, end;
// ClosePath stores its subpath's first point in points[0], which is what operations read.
struct PathElement {
    PathElementType type = PathElementType::MoveTo;
    Point points[3];

    Point endPoint() const { return type == PathElementType::CurveTo ? points[2] : points[0]; }
    int pointCount() const { return type == PathElementType::CurveTo ? 3 : 1; }
    // Same type and same points, as far as the type uses them.
    friend bool operator==(const PathElement &a, const PathElement &b)
    {
        if (a.type != b.type)
            return false;
        for (int i = 0; i < a.pointCount(); ++i)
            if (!(a.points[i] == b.points[i]))
                return false;
        return true;
    }
};

// The model's path type: a value type (copying copies the elements) with the platform
// path's attributes. Operations never change their receiver unless named as mutators.
class BezierPath {
public:
    static constexpr double kDefaultFlatness = 0.6;
    static constexpr double kDefaultMiterLimit = 10.0;

    BezierPath() = default;

    // Same elements and attributes.
    friend bool operator==(const BezierPath &a, const BezierPath &b);

    // Counter-clockwise in y-up space. rect: move to (minX, minY), three lines, close.
    // oval: move to (maxX, midY), four curves through the top, left and bottom middles,
    // close. roundedRect: radii limited to half the sides (either one 0 gives rect);
    // move to (minX + rx, maxY), then per corner a curve and a line along the next side
    // (top-left, bottom-left, bottom-right, top-right; no line after the last), close.
    // A null rect gives an empty path.
    static BezierPath rect(const Rect &r);
    static BezierPath oval(const Rect &r);
    static BezierPath roundedRect(const Rect &r, double xRadius, double yRadius);

    // Mutators. A path always begins with a move, and a move follows every close:
    // a line or curve after a close first moves to the closed subpath's start (as the
    // platform does); on an empty path it first moves to its own first point (the line's
    // point, the curve's first control point), where the platform would raise. A close on
    // an empty path or right after a close adds nothing.
    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point end, Point control1, Point control2);
    void closePath();
    // A circular arc, angles in degrees, drawn as PostScript's arc and arcn do: turning
    // counter-clockwise (y up) the end angle is raised by whole turns until it is not below
    // the start angle (clockwise: lowered until not above), so 0 to 360 is a full circle
    // and equal angles give just the start point; a longer sweep draws one full turn. A
    // line joins the current point to the arc's start; an empty path moves there instead.
    // At most 90 degrees per curve.
    void appendBezierPathWithArcWithCenter(Point center, double radius, double startAngle,
                                           double endAngle, bool clockwise = false);
    void append(const BezierPath &other);
    void transform(const AffineTransform &t);
    // Reads 1 point for a move or line, 3 for a curve; ignored for a close and for an index
    // out of range. Moving a subpath's start moves its close points along.
    void setElementPoints(int index, const Point *points);
    void removeAllPoints();
    // Room for this many elements in all: a path built to a known length allocates once and
    // holds no spare room.
    void reserve(int elementCount);

    BezierPath transformed(const AffineTransform &t) const;

    // Access
    int elementCount() const { return int(m_elements.size()); }
    const PathElement &element(int index) const { return m_elements[size_t(index)]; }
    const std::vector<PathElement> &elements() const { return m_elements; }
    bool isEmpty() const { return m_elements.empty(); }
    Point currentPoint() const; // after the last element; a close returns to its subpath's start

    // Geometry
    Rect bounds() const;             // tight bounds of the curves; null rect when empty
    Rect controlPointBounds() const; // bounds of all points; null rect when empty
    // Tight bounds of what the path draws: moves that start no line or curve (a text outline's
    // glyph origins, the move after a close) do not count; null rect when nothing is drawn.
    Rect drawnBounds() const;
    BezierPath flattened() const;    // move, line and close elements at this path's flatness
    // The same within the given distance of the curves (at least the geometry tolerance).
    BezierPath flattenedWithin(double flatness) const;
    // Appends the points the cubic from p0 flattens into there, the end of each line, p3 last.
    static void flattenCubic(Point p0, Point p1, Point p2, Point p3, double flatness, std::vector<Point> &points);
    bool contains(Point p) const;    // under this path's winding rule
    // The outline of the stroke with this path's width, cap, join, miter and dash.
    // A line width of 0 strokes nothing (Qt would take it as 1).
    BezierPath strokeOutline() const;

    // Attributes
    WindingRule windingRule() const { return m_windingRule; }
    void setWindingRule(WindingRule r) { m_windingRule = r; }
    double flatness() const { return m_flatness; }
    void setFlatness(double f) { m_flatness = f; }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double w) { m_lineWidth = w; }
    LineCap lineCap() const { return m_lineCap; }
    void setLineCap(LineCap c) { m_lineCap = c; }
    LineJoin lineJoin() const { return m_lineJoin; }
    void setLineJoin(LineJoin j) { m_lineJoin = j; }
    double miterLimit() const { return m_miterLimit; }
    void setMiterLimit(double m) { m_miterLimit = m; }
    const std::vector<double> &dashPattern() const { return m_dash; }
    double dashPhase() const { return m_dashPhase; }
    void setLineDash(std::vector<double> pattern, double phase);
    // Winding rule, flatness, line width, cap, join, miter limit and dash.
    void copyAttributesFrom(const BezierPath &other);

    // Conversions. Cairo and Qt both drop zero-length lines and curves. Cairo also keeps
    // coordinates in 24.8 fixed point and merges a line into a previous collinear one, so
    // paths read back from Cairo are close, not equal; the move Cairo adds after each close
    // is dropped when nothing follows it.
    void addToCairo(cairo_t *cr) const;           // appends the elements to cr's current path
    static BezierPath fromCairoPath(const cairo_path_t *path);
    // Elements as QPainterPath lists them (platform/GuiModule.h). Qt has no close element: a
    // close becomes a line back to the start where needed, and a subpath ending on its start
    // point reads back as closed. platform/qt converts whole QPainterPaths.
    static BezierPath fromQtPathPoints(const std::vector<GuiPathPoint> &points, bool evenOdd);

private:
    void beginSegment(Point firstPoint);

    std::vector<PathElement> m_elements;
    WindingRule m_windingRule = WindingRule::NonZero;
    double m_flatness = kDefaultFlatness;
    double m_lineWidth = 1.0;
    LineCap m_lineCap = LineCap::Butt;
    LineJoin m_lineJoin = LineJoin::Miter;
    double m_miterLimit = kDefaultMiterLimit;
    std::vector<double> m_dash;
    double m_dashPhase = 0;
    int m_subpathStart = -1; // index of the current subpath's move element
};

} // namespace qm
