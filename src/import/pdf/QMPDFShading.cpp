/*
 * Turns shading dictionaries into what a paint can draw. Axial and radial shadings become two end
 * points and a gradient, whose stops come from an exact reading of the function where it is simple
 * enough and from sampling otherwise. Mesh shadings become an average colour, an outline and a
 * picture of the triangles, the latter limited by pixel budgets. The colour space is put on the
 * paint first, since the later steps read it from there. Two pieces of per-thread state exist: the
 * list collecting messages while an exact conversion may still be replaced, and a small cache of
 * converted function streams.
 */
#include "import/pdf/QMPDFShading.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QStringList>

#include "foundation/PolygonClipper.h"
#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFCalculatorFunction.h"
#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFDescribe.h"
#include "import/pdf/QMPDFFunction.h"
#include "import/pdf/QMPDFBezierLayer.h"
#include "import/pdf/QMPDFGeometry.h"
#include "import/pdf/QMPDFGraphicsState.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFImageLayer.h"
#include "import/pdf/QMPDFLayer.h"
#include "import/pdf/QMPDFPage.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFStream.h"

namespace {

// Where validity messages go while a conversion may still succeed another way.
thread_local std::vector<QString> *deferredValidityMessages = nullptr;

// Logs now, or keeps the line for later while a conversion may still succeed another way.
void logConversionProblem(const QString &message)
{
    // A null pointer means that nobody is collecting, so the message is logged at once.
    if (deferredValidityMessages)
        deferredValidityMessages->push_back(message);
    else
        QMPDFLogImportError(message);
}

// Collects messages for as long as it lives. The earlier target is restored at the end, so scopes
// can be nested; copying is ruled out because a second destructor would restore it again.
struct DeferredValidityMessages {
    explicit DeferredValidityMessages(std::vector<QString> &into) : previous(deferredValidityMessages)
    {
        deferredValidityMessages = &into;
    }
    ~DeferredValidityMessages() { deferredValidityMessages = previous; }
    DeferredValidityMessages(const DeferredValidityMessages &) = delete;
    DeferredValidityMessages &operator=(const DeferredValidityMessages &) = delete;
    std::vector<QString> *previous;
};

// 0.025 and 5 degrees.
constexpr double kSameAngle = 0.0004363323129985824;
// In radians, as atan2 gives them in findGradientBreaksInDeltas.
constexpr double kNearAngle = 0.08726646259971647;
// More positions than any real function has; the samples of one are held as floats.
constexpr qint64 kMaxSamples = qint64(1) << 24;

// A function is a plain dictionary or a stream with one. Anything else gives a shared empty
// dictionary, so callers can look keys up without checking and the returned reference stays valid.
const QMPDFDictionary &functionDictionary(const QMPDFObject &function)
{
    static const QMPDFDictionary empty;
    if (function.isDictionary())
        return function.toDictionary();
    if (std::shared_ptr<QMPDFStream> stream = function.toStream())
        return stream->dictionary();
    return empty;
}

// A missing key gives a shared empty object, so calls such as toInteger(-1) fall back to their
// default.
const QMPDFObject &functionEntry(const QMPDFDictionary &d, const char *key)
{
    static const QMPDFObject none;
    auto it = d.find(QString::fromLatin1(key));
    return it == d.end() ? none : it->second;
}

// Text for messages; items that are not numbers are shown as 0.
QString numbersText(const QMPDFObject &array)
{
    QStringList numbers;
    for (const QMPDFObject &n : array.toArray())
        numbers << QMPDFDescribeNumber(n.toDouble(0));
    return numbers.join(QLatin1Char(' '));
}

// Compares exactly, without tolerance: the values expected are small whole numbers, which doubles
// hold exactly. An item that is not a number makes the arrays differ.
bool arrayEquals(const QMPDFObject &array, const std::vector<double> &expected)
{
    if (!array.isArray() || array.count() != expected.size())
        return false;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (!array.at(i).isNumber() || array.at(i).toDouble() != expected[i])
            return false;
    }
    return true;
}

// The identity ranges of n outputs: n = 2 gives 0 1 0 1.
std::vector<double> zeroToOneRanges(int n)
{
    std::vector<double> ranges;
    for (int i = 0; i < n; ++i) {
        ranges.push_back(0);
        ranges.push_back(1);
    }
    return ranges;
}

// Empty for a null space, for components the space refuses and for a colour that cannot be
// converted.
std::optional<qm::Color> colorOfComponents(const QMPDFColorSpace::Ptr &space, const std::vector<double> &components)
{
    std::optional<QMPDFColor> color = space ? space->colorWithComponents(components) : std::nullopt;
    return color ? color->color() : std::nullopt;
}

// Items that are not numbers become NaN instead of being dropped, so the others keep their
// positions and a later check for finite values catches them.
std::vector<double> numbersOf(const QMPDFObject &array)
{
    std::vector<double> numbers;
    for (const QMPDFObject &n : array.toArray())
        numbers.push_back(n.toDouble(std::nan("")));
    return numbers;
}

// A colour of a two-stop gradient at t.
qm::Color colorAt(const qm::Gradient &g, double t)
{
    // Answers with an end colour and does not blend: 0 gives the first stop, 0.5 already gives the
    // last.
    return t <= 0 ? g.colors.front() : g.colors.back();
}

// With step 0.04 a value of 0.37 is 9.25 steps, rounds to 9 and gives 0.36.
double roundedTo(double value, double step)
{
    return std::round(value / step) * step;
}

// Positions a function is sampled at, and how far (per 0…1 channel) the stops kept from them
// may let the colour in between stray.
constexpr int kFunctionSamples = 512;
// Two steps of an 8-bit channel, about 0.0078.
constexpr double kStopTolerance = 2.0 / 255;

// The largest difference of a single channel, so that a deviation in one is not averaged away by
// the others.
double colorDistance(const qm::Color &a, const qm::Color &b)
{
    return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue),
                     std::abs(a.alpha - b.alpha)});
}

// Keeps the samples between first and last that the line between them misses by more than
// the tolerance, splitting at the worst one.
void keepStops(const std::vector<qm::Color> &colors, size_t first, size_t last, std::vector<bool> &kept)
{
    // The index of the first end doubles as the sign that no sample strayed beyond the tolerance.
    size_t worst = first;
    double worstDistance = kStopTolerance;
    for (size_t i = first + 1; i < last; ++i) {
        // The position of the sample between the two ends, at which the straight blend is compared
        // with it.
        double t = double(i - first) / double(last - first);
        double d = colorDistance(colors[i], colors[first].blendedColorWithFraction(t, colors[last]));
        if (d > worstDistance) {
            worst = i;
            worstDistance = d;
        }
    }
    if (worst == first)
        return;
    // The worst sample lies strictly between the ends, so both halves are shorter than the range
    // and the recursion ends.
    kept[worst] = true;
    keepStops(colors, first, worst, kept);
    keepStops(colors, worst, last, kept);
}

// The mesh's vertex colours averaged, the outlines of its triangles and patches on the page,
// and the mesh as triangles with a colour (or a function's input) at each corner, for
// free-form, lattice and patch meshes (types 4 to 7).
struct MeshSummary {
    // Sums while the vertices are read, the mean once summarizeMesh returns.
    std::vector<double> components;
    // Closed outlines, one per triangle or patch, from which meshOutline forms the covered area.
    // They are separate from the triangles below, which are painted.
    std::vector<std::vector<qm::Point>> pieces;
    // Consecutive triples; `values` numbers per vertex.
    std::vector<qm::Point> vertices;
    // Vertex k has its numbers from index k * values on.
    std::vector<double> vertexValues;
    int values = 0;
};

// Patch edges are flattened this finely, in points of the page.
constexpr double kPatchFlatness = 0.1;
// Patches are cut into cells of about this many points a side, at most kMaxPatchCells a side.
constexpr double kPatchCellSide = 3;
constexpr int kMaxPatchCells = 24;
// The triangles all patches of a mesh are cut into together, at most.
constexpr double kMaxPatchTriangles = 400'000;

// The boundary of a patch from its twelve boundary control points, in the order a patch mesh
// lists them (corner, two controls, corner, ... around the patch).
std::vector<qm::Point> patchOutline(const std::array<qm::Point, 12> &b)
{
    // Walks the four sides, each a cubic of four points that starts at the last point of the side
    // before. The modulo closes the loop: the last side uses points 9, 10, 11 and 0.
    std::vector<qm::Point> outline{b[0]};
    for (int side = 0; side < 4; ++side) {
        const int i = side * 3;
        qm::BezierPath::flattenCubic(b[size_t(i)], b[size_t(i + 1)], b[size_t(i + 2)], b[size_t((i + 3) % 12)],
                                     kPatchFlatness, outline);
    }
    outline.pop_back(); // the first corner again
    return outline;
}

// A patch read from the stream: its sixteen control points as p[u][v] and its corner values in
// the order c00, c03, c33, c30.
struct MeshPatch {
    // The first index belongs to u and the second to v.
    std::array<std::array<qm::Point, 4>, 4> p;
    // As (u, v) these corners are (0, 0), (0, 1), (1, 1) and (1, 0), the order in which cutPatch
    // weights them.
    std::array<std::vector<double>, 4> corners;
};

// The twelve boundary points as listed (p00 p01 p02 p03 p13 p23 p33 p32 p31 p30 p20 p10) and the
// four inner ones (p11 p12 p22 p21) of a tensor patch, or those of a Coons patch from its boundary.
MeshPatch patchFromPoints(const std::array<qm::Point, 12> &b, const std::optional<std::array<qm::Point, 4>> &inner)
{
    MeshPatch patch;
    auto &p = patch.p;
    // The list runs once around the patch, so the third side fills its row backwards, from p[3][3]
    // to p[3][0].
    p[0][0] = b[0], p[0][1] = b[1], p[0][2] = b[2], p[0][3] = b[3];
    p[1][3] = b[4], p[2][3] = b[5], p[3][3] = b[6], p[3][2] = b[7];
    p[3][1] = b[8], p[3][0] = b[9], p[2][0] = b[10], p[1][0] = b[11];
    // A tensor patch lists its inner points around the middle too, which is why the third goes to
    // p[2][2] and the fourth to p[2][1].
    if (inner) {
        p[1][1] = (*inner)[0], p[1][2] = (*inner)[1], p[2][2] = (*inner)[2], p[2][1] = (*inner)[3];
        return patch;
    }
    // The weights of each inner point add up to 9 (-4 + 6 + 6 - 2 - 2 + 3 + 3 - 1). Divided by 9
    // they add up to 1, so moving the boundary moves the inner points along with it.
    auto mix = [](std::initializer_list<std::pair<double, qm::Point>> terms) {
        qm::Point r{0, 0};
        for (const auto &[w, q] : terms)
            r = {r.x + w * q.x / 9, r.y + w * q.y / 9};
        return r;
    };
    // The four lines are one formula turned to the four corners: -4 for the nearest corner, 6 for
    // its two neighbours on the boundary, -2 for the adjacent corners, 3 for the two points across
    // and -1 for the far corner.
    p[1][1] = mix({{-4, p[0][0]}, {6, p[0][1]}, {6, p[1][0]}, {-2, p[0][3]}, {-2, p[3][0]}, {3, p[3][1]}, {3, p[1][3]}, {-1, p[3][3]}});
    p[1][2] = mix({{-4, p[0][3]}, {6, p[0][2]}, {6, p[1][3]}, {-2, p[0][0]}, {-2, p[3][3]}, {3, p[3][2]}, {3, p[1][0]}, {-1, p[3][0]}});
    p[2][1] = mix({{-4, p[3][0]}, {6, p[3][1]}, {6, p[2][0]}, {-2, p[3][3]}, {-2, p[0][0]}, {3, p[0][1]}, {3, p[2][3]}, {-1, p[0][3]}});
    p[2][2] = mix({{-4, p[3][3]}, {6, p[3][2]}, {6, p[2][3]}, {-2, p[3][0]}, {-2, p[0][3]}, {3, p[2][0]}, {3, p[0][2]}, {-1, p[0][0]}});
    return patch;
}

// Sums the sixteen control points with the product of their weights in u and v. At u = v = 0 just
// p[0][0] has weight, and at one half the weights of each direction are 1/8, 3/8, 3/8 and 1/8.
qm::Point patchPoint(const MeshPatch &patch, double u, double v)
{
    auto bernstein = [](double t) {
        const double s = 1 - t;
        return std::array<double, 4>{s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
    };
    const std::array<double, 4> bu = bernstein(u), bv = bernstein(v);
    qm::Point r{0, 0};
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < 4; ++j)
            r = {r.x + bu[i] * bv[j] * patch.p[i][j].x, r.y + bu[i] * bv[j] * patch.p[i][j].y};
    return r;
}

// The patch as a grid of cells of two triangles each, the values bilinear between the corners.
void cutPatch(const MeshPatch &patch, int cells, MeshSummary &summary)
{
    // Computes the grid points once and then lists them per triangle: 2 cells a side give 9
    // points, 8 triangles and 24 vertices. cells must be at least 1, as it is a divisor, and each
    // corner needs `values` numbers.
    const size_t values = size_t(summary.values);
    const int n = cells + 1;
    std::vector<qm::Point> grid(size_t(n * n));
    std::vector<double> gridValues(size_t(n * n) * values);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double u = double(i) / cells, v = double(j) / cells;
            const size_t k = size_t(i * n + j);
            grid[k] = patchPoint(patch, u, v);
            // In the middle of the patch the four corners weigh a quarter each.
            for (size_t c = 0; c < values; ++c)
                gridValues[k * values + c] = (1 - u) * (1 - v) * patch.corners[0][c] + (1 - u) * v * patch.corners[1][c] +
                                             u * v * patch.corners[2][c] + u * (1 - v) * patch.corners[3][c];
        }
    // Adds a point together with its numbers, which keeps the two arrays of the summary in step.
    auto add = [&](size_t k) {
        summary.vertices.push_back(grid[k]);
        summary.vertexValues.insert(summary.vertexValues.end(), gridValues.begin() + qsizetype(k * values),
                                    gridValues.begin() + qsizetype((k + 1) * values));
    };
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            // a and b are neighbours along v, c and d the same two one step further in u. With 2
            // cells a side the last cell has a = 4, b = 5, c = 7 and d = 8. Both triangles share
            // the diagonal from b to c, which leaves no gap.
            const size_t a = size_t(i * n + j), b = a + 1, c = a + size_t(n), d = c + 1;
            add(a), add(b), add(c);
            add(b), add(d), add(c);
        }
}

// Reads the packed vertex data bit by bit, maps the points to the page and builds up the outlines,
// the triangles and the colour sums together. Data that ends in the middle of a vertex or patch
// loses that item and keeps those before it; without one complete colour the result is empty.
std::optional<MeshSummary> summarizeMesh(const QMPDFObject &shading, qint64 type, int n, bool hasFunction,
                                         const qm::AffineTransform &ctm)
{
    std::shared_ptr<QMPDFStream> stream = shading.toStream();
    if (!stream || n < 1)
        return std::nullopt;
    // Wraps the stream's dictionary in an object so that missing keys can be read with defaults.
    const QMPDFObject dictionary = QMPDFObject::dictionary(stream->dictionary());
    qint64 coordinateBits = dictionary.value(QStringLiteral("BitsPerCoordinate")).toInteger(0);
    qint64 componentBits = dictionary.value(QStringLiteral("BitsPerComponent")).toInteger(0);
    // Lattice vertices carry no flag, so the entry is ignored for type 5.
    qint64 flagBits = type == 5 ? 0 : dictionary.value(QStringLiteral("BitsPerFlag")).toInteger(0);
    qint64 perRow = dictionary.value(QStringLiteral("VerticesPerRow")).toInteger(0);
    // With a function each vertex stores its one input instead of a colour.
    int values = hasFunction ? 1 : n;
    std::vector<double> decode = numbersOf(dictionary.value(QStringLiteral("Decode")));
    // Decode holds two pairs for x and y and one per value, so an RGB mesh without a function
    // needs 4 + 6 = 10 numbers. A NaN left by numbersOf fails here too. Rows of at least two
    // vertices are needed to form a cell, and the row length is a divisor later.
    if (coordinateBits < 1 || coordinateBits > 32 || componentBits < 1 || componentBits > 16 || flagBits < 0 ||
        flagBits > 8 || decode.size() < size_t(4 + 2 * values) || (type == 5 && perRow < 2) ||
        !std::all_of(decode.begin(), decode.end(), [](double v) { return std::isfinite(v); }))
        return std::nullopt;
    // Must be set before hasData and data.
    stream->setDataLimit(qint64(1) << 26);
    if (!stream->hasData() || stream->isJPEG())
        return std::nullopt;
    const QByteArray &data = stream->data();
    const auto *bytes = reinterpret_cast<const uint8_t *>(data.constData());
    const qint64 totalBits = qint64(data.size()) * 8;
    // The read position in bits, shared by the lambdas below.
    qint64 bit = 0;
    // Takes the next bits, highest first, and maps them linearly from low to high. With 8 bits and
    // a range of 0 to 10 a stored 51 gives 51 * 10 / 255 = 2. When too few bits remain it clears
    // ok and leaves the position alone.
    auto read = [&](qint64 bits, double low, double high, bool *ok) {
        if (bit + bits > totalBits) {
            *ok = false;
            return 0.0;
        }
        uint64_t v = 0;
        for (qint64 i = 0; i < bits; ++i, ++bit)
            v = v << 1 | ((bytes[bit / 8] >> (7 - bit % 8)) & 1);
        return low + double(v) * (high - low) / (std::ldexp(1.0, int(bits)) - 1);
    };
    // Rounds up to the next whole byte: 13 becomes 16, and 16 stays.
    auto alignToByte = [&bit] { bit = (bit + 7) / 8 * 8; };
    MeshSummary summary;
    summary.values = values;
    summary.components.assign(size_t(values), 0);
    qint64 colors = 0;
    bool ok = true;
    // Two statements, because x is stored before y and the order of reading must not be left to
    // the compiler.
    auto point = [&] {
        double x = read(coordinateBits, decode[0], decode[1], &ok);
        double y = read(coordinateBits, decode[2], decode[3], &ok);
        return ctm.apply({x, y});
    };
    // Adds to the sums once the colour has been read whole, so that a truncated one does not
    // distort the mean. The incomplete result is dropped by the callers, which check ok.
    auto color = [&] {
        std::vector<double> c;
        for (int i = 0; i < values; ++i)
            c.push_back(read(componentBits, decode[size_t(4 + 2 * i)], decode[size_t(5 + 2 * i)], &ok));
        if (!ok)
            return c;
        for (int i = 0; i < values; ++i)
            summary.components[size_t(i)] += c[size_t(i)];
        ++colors;
        return c;
    };
    using Vertex = std::pair<qm::Point, std::vector<double>>;
    // Records the triangle twice: as a piece for the outline and as three vertices with values for
    // the picture.
    auto addTriangle = [&summary](const std::array<Vertex, 3> &t) {
        summary.pieces.push_back({t[0].first, t[1].first, t[2].first});
        for (const Vertex &v : t) {
            summary.vertices.push_back(v.first);
            summary.vertexValues.insert(summary.vertexValues.end(), v.second.begin(), v.second.end());
        }
    };
    // Free-form triangles: the vertices of one still being read, and the last one whole.
    std::vector<Vertex> started, lattice;
    // The triangle that vertices with a flag other than 0 extend.
    std::optional<std::array<Vertex, 3>> lastTriangle;
    // The boundary and corner values of the patch before, from which the next one may borrow an
    // edge.
    std::optional<std::array<qm::Point, 12>> lastPatch;
    std::array<std::vector<double>, 4> lastCorners;
    std::vector<MeshPatch> patches;
    while (ok && bit < totalBits) {
        // The upper end equals the largest stored value, so the mapping in read returns the flag
        // itself.
        qint64 flag = flagBits ? qint64(read(flagBits, 0, std::ldexp(1.0, int(flagBits)) - 1, &ok)) : 0;
        if (!ok)
            break;
        if (type == 4) {
            // The point is read in a statement of its own because its coordinates come before the
            // colour in the data.
            const qm::Point p = point();
            Vertex v{p, color()};
            if (!ok)
                break;
            std::optional<std::array<Vertex, 3>> triangle;
            // Without a triangle before it there is no edge to share, so a vertex with another
            // flag begins a new one as well.
            if (!started.empty() || flag == 0 || !lastTriangle) {
                // A new triangle: the flags of its second and third vertices do not count.
                started.push_back(std::move(v));
                if (started.size() == 3) {
                    triangle = {started[0], started[1], started[2]};
                    started.clear();
                }
            } else {
                const std::array<Vertex, 3> &t = *lastTriangle;
                // Of the last triangle (a, b, c), flag 1 keeps the edge bc and other values keep
                // ac; the new vertex completes it.
                triangle = flag == 1 ? std::array<Vertex, 3>{t[1], t[2], v} : std::array<Vertex, 3>{t[0], t[2], v};
            }
            if (triangle) {
                addTriangle(*triangle);
                // Remembers shared triangles as well as new ones, so that strips and fans can go
                // on.
                lastTriangle = std::move(triangle);
            }
        } else if (type == 5) {
            const qm::Point p = point();
            Vertex v{p, color()};
            if (ok)
                lattice.push_back(std::move(v));
        } else {
            // Patches after the first may share an edge, and its two corners, of the one before.
            std::array<qm::Point, 12> boundary;
            std::array<std::vector<double>, 4> corners;
            int first = 0, firstCorner = 0;
            if (flag >= 1 && flag <= 3 && lastPatch) {
                // Sides start at points 3, 6 and 9 of the boundary. For flag 3 the shared points
                // are 9, 10, 11 and 0, which become the first four of the new patch.
                const int from = flag == 1 ? 3 : flag == 2 ? 6 : 9;
                for (int i = 0; i < 4; ++i)
                    boundary[size_t(i)] = (*lastPatch)[size_t((from + i) % 12)];
                // The values at the two ends of the shared side: corners 1 and 2 for flag 1,
                // corners 3 and 0 for flag 3.
                corners[0] = lastCorners[size_t(flag)];
                corners[1] = lastCorners[size_t((flag + 1) % 4)];
                // The data continues after the shared part, with boundary point 4 and corner 2.
                first = 4;
                firstCorner = 2;
            }
            // A patch that shares an edge lists four points and two colours fewer: 8 instead of 12
            // for type 6, 12 instead of 16 for type 7.
            const int points = (type == 6 ? 12 : 16) - (flag ? 4 : 0), cornersRead = flag ? 2 : 4;
            std::array<qm::Point, 4> inner;
            for (int i = 0; i < points; ++i) {
                const qm::Point p = point();
                // Points from the thirteenth on are the inner ones of a tensor patch.
                if (first + i < 12)
                    boundary[size_t(first + i)] = p;
                else
                    inner[size_t(first + i - 12)] = p;
            }
            for (int i = 0; i < cornersRead; ++i)
                corners[size_t(firstCorner + i)] = color();
            if (ok && points + first >= 12) {
                summary.pieces.push_back(patchOutline(boundary));
                MeshPatch patch = patchFromPoints(boundary, type == 7 ? std::optional(inner) : std::nullopt);
                patch.corners = corners;
                patches.push_back(std::move(patch));
                // Stored in the order of this patch, since the next flag counts its sides from
                // here.
                lastPatch = boundary;
                lastCorners = std::move(corners);
            }
        }
        // Patches and free-form vertices start on a byte.
        if (type != 5)
            alignToByte();
    }
    // Lattice rows: each cell between two rows as two triangles.
    if (type == 5) {
        // The division rounds down, so an unfinished last row is ignored.
        const size_t columns = size_t(perRow), rows = lattice.size() / columns;
        for (size_t r = 0; r + 1 < rows; ++r) {
            for (size_t c = 0; c + 1 < columns; ++c) {
                // a and b lie in one row, d and e below them in the next. Both triangles share the
                // edge from b to d. Two rows of three vertices make two cells and so four
                // triangles.
                const Vertex &a = lattice[r * columns + c], &b = lattice[r * columns + c + 1];
                const Vertex &d = lattice[(r + 1) * columns + c], &e = lattice[(r + 1) * columns + c + 1];
                addTriangle({a, b, d});
                addTriangle({b, e, d});
            }
        }
    }
    // Patches cut finer the larger they are, within one budget of triangles for all of them.
    const int mostCells = patches.empty() ? 0
                                          : std::clamp(int(std::sqrt(kMaxPatchTriangles / 2 / double(patches.size()))), 1,
                                                       kMaxPatchCells);
    // The limit on cells comes from the number of patches: 2000 patches may have sqrt(200000 /
    // 2000) = 10 cells a side, which makes 400000 triangles in all. A few patches are held to
    // kMaxPatchCells instead.
    for (const MeshPatch &patch : patches) {
        // The bounds of the control points serve as the size, since a Bézier patch lies within
        // their hull.
        double left = patch.p[0][0].x, right = left, bottom = patch.p[0][0].y, top = bottom;
        for (const auto &column : patch.p)
            for (const qm::Point &q : column) {
                left = std::min(left, q.x), right = std::max(right, q.x);
                bottom = std::min(bottom, q.y), top = std::max(top, q.y);
            }
        double side = std::max(right - left, top - bottom);
        // Converting an infinite or undefined number to int has no defined result; such a patch
        // gets a single cell.
        if (!std::isfinite(side))
            side = 0;
        // A patch 30 points wide is cut into 10 cells a side, if the limit allows it.
        cutPatch(patch, std::clamp(int(std::ceil(side / kPatchCellSide)), 1, mostCells), summary);
    }
    // No colour was read whole, and the mean below would divide by zero.
    if (colors == 0)
        return std::nullopt;
    for (double &c : summary.components)
        c /= double(colors);
    return summary;
}

// A mesh's picture has this many pixels per point of the page at most, and this many pixels.
constexpr double kMeshPixelsPerPoint = 2;
constexpr qint64 kMaxMeshPixels = 4'000'000;
// Counts pixels examined rather than pixels stored, because overlapping triangles examine the same
// ones again.
constexpr double kMaxMeshPixelVisits = 20'000'000;

// The mesh's triangles painted into a picture of the area, each pixel the colour of the
// values interpolated at its centre; pixels next to painted ones take their colour, so that
// the outline's smoothed edge blends with the mesh rather than with nothing.
template <typename PixelOf>
qm::Image paintMesh(const MeshSummary &mesh, const qm::Rect &area, int wide, int high, const PixelOf &pixelOf)
{
    // Starts out as zeros. A zero pixel means unpainted in the passes at the end, which works
    // because opaquePixel does not return zero.
    qm::Image image = qm::Image::blank(wide, high);
    if (image.isNull())
        return image;
    const double sx = wide / area.size.width, sy = high / area.size.height;
    // Pixel rows count downwards while the page's y runs upwards, so heights are measured from the
    // top of the area.
    const double top = area.origin.y + area.size.height;
    const size_t values = size_t(mesh.values);
    std::vector<double> at(values);
    for (size_t t = 0; t + 2 < mesh.vertices.size(); t += 3) {
        std::array<qm::Point, 3> v;
        for (size_t k = 0; k < 3; ++k)
            v[k] = {(mesh.vertices[t + k].x - area.origin.x) * sx, (top - mesh.vertices[t + k].y) * sy};
        // Twice the triangle's signed area in pixels. The weights are divided by it with its sign,
        // so triangles turned either way are painted.
        const double d = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[1].y - v[0].y) * (v[2].x - v[0].x);
        // Triangles without area or with infinite corners are skipped, since d is the divisor
        // below.
        if (!(std::abs(d) > 1e-12) || !std::isfinite(d))
            continue;
        // Pixel columns and rows the triangle's bounds reach, within the picture.
        auto span = [](double a, double b, double c, int count) {
            // Limited to the picture before the conversion to int. A triangle wholly outside
            // shrinks to the border pixels, where the weights turn it away.
            const double low = std::clamp(std::floor(std::min({a, b, c})), 0.0, double(count - 1));
            const double high = std::clamp(std::ceil(std::max({a, b, c})), 0.0, double(count - 1));
            return std::pair{int(low), int(high)};
        };
        const auto [x0, x1] = span(v[0].x, v[1].x, v[2].x, wide);
        const auto [y0, y1] = span(v[0].y, v[1].y, v[2].y, high);
        const double *c0 = &mesh.vertexValues[t * values], *c1 = c0 + values, *c2 = c1 + values;
        // Lets rounding errors pass, so a pixel centre on an edge shared by two triangles is not
        // missed by both.
        constexpr double kEdge = -1e-9;
        for (int y = y0; y <= y1; ++y) {
            uint32_t *row = image.row(y);
            const double py = y + 0.5;
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5;
                // The share of each corner at the pixel's centre. For the corners (0, 0), (4, 0)
                // and (0, 4), d is 16 and the first pixel, centred at (0.5, 0.5), gets 0.75, 0.125
                // and 0.125.
                const double w0 = ((v[1].x - px) * (v[2].y - py) - (v[1].y - py) * (v[2].x - px)) / d;
                const double w1 = ((v[2].x - px) * (v[0].y - py) - (v[2].y - py) * (v[0].x - px)) / d;
                // Taken from the other two, so the three add up to 1.
                const double w2 = 1 - w0 - w1;
                if (w0 < kEdge || w1 < kEdge || w2 < kEdge)
                    continue;
                for (size_t c = 0; c < values; ++c)
                    at[c] = w0 * c0[c] + w1 * c1[c] + w2 * c2[c];
                // Where triangles overlap, the later one in the data replaces the earlier.
                row[x] = pixelOf(at.data());
            }
        }
    }
    // Each pass widens the painted area by one pixel.
    for (int pass = 0; pass < 2; ++pass) {
        // Neighbours are looked up in a copy from before the pass. Reading the picture being
        // changed would let a colour run along a whole row in a single pass.
        const qm::Image before = image.copy();
        for (int y = 0; y < high; ++y) {
            uint32_t *row = image.row(y);
            for (int x = 0; x < wide; ++x) {
                if (row[x])
                    continue;
                // The first painted neighbour wins, in the order left, right, above, below.
                for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                    if (const uint32_t near = before.pixelAt(x + dx, y + dy)) {
                        row[x] = near;
                        break;
                    }
            }
        }
    }
    return image;
}

// Packs alpha, red, green and blue from the highest byte down. Red 1, green 0.5 and blue 0 give
// 0xffff8000, as 127.5 rounds to 128. The full alpha keeps even black different from an unpainted
// pixel.
uint32_t opaquePixel(const qm::Color &color)
{
    auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return 0xff000000u | byte(color.red) << 16 | byte(color.green) << 8 | byte(color.blue);
}

// The mesh's colours in a picture of the visible part of its outline, or none when the page's
// image budget has no room for it.
std::shared_ptr<QMPDFImageLayer> meshImage(const MeshSummary &mesh, const qm::Rect &outlineBounds,
                                           const std::optional<qm::Rect> &visible, const QMPDFColorSpace::Ptr &space,
                                           const std::optional<QMPDFFunction> &function, QMPDFPage *page)
{
    // Cutting to the visible part spends the pixels where they are seen. Missing, null or infinite
    // bounds do not restrict it.
    qm::Rect area = outlineBounds;
    if (visible && !visible->isNull() && !visible->isInfinite())
        area = area.intersection(*visible);
    // The sizes are divisors below, so empty, infinite and undefined areas end here.
    if (area.isNull() || !(area.size.width > 0) || !(area.size.height > 0) || !std::isfinite(area.size.width) ||
        !std::isfinite(area.size.height) || mesh.vertices.empty())
        return nullptr;
    // Without a page the fixed limit applies alone.
    const qint64 budget = std::min(kMaxMeshPixels, page ? page->remainingImagePixels() : kMaxMeshPixels);
    const double points = area.size.width * area.size.height;
    // Overlapping triangles visit their pixels again: the visits are bounded as the pixels are.
    double covered = 0;
    // Adds up the bounding boxes of the triangles, which is what paintMesh scans. A triangle that
    // sticks out of the area counts with the area's full width or height, an upper estimate.
    for (size_t t = 0; t + 2 < mesh.vertices.size(); t += 3) {
        const qm::Point &a = mesh.vertices[t], &b = mesh.vertices[t + 1], &c = mesh.vertices[t + 2];
        const double wide = std::min({a.x, b.x, c.x}) < area.origin.x || std::max({a.x, b.x, c.x}) > area.maxX()
                                ? area.size.width
                                : std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x});
        const double high = std::min({a.y, b.y, c.y}) < area.origin.y || std::max({a.y, b.y, c.y}) > area.maxY()
                                ? area.size.height
                                : std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y});
        covered += wide * high;
    }
    // The finest scale that meets three limits. An area of 2000 by 2000 points with the full
    // budget of 4000000 pixels gets scale 1; one of 500 by 500 would allow 4 and is held to 2. The
    // lower bound on covered avoids a division by zero.
    const double scale = std::min({kMeshPixelsPerPoint, std::sqrt(double(budget) / points),
                                   std::sqrt(kMaxMeshPixelVisits / std::max(covered, 1e-9))});
    // The small subtraction keeps a rounding error from adding a pixel: 100.0000000001 stays 100.
    // Very thin areas still get one pixel.
    const int wide = std::max(1, int(std::ceil(area.size.width * scale - 1e-9)));
    const int high = std::max(1, int(std::ceil(area.size.height * scale - 1e-9)));
    // Rounding up can push the product just over the budget. That is tested first, so the page is
    // not charged for a picture that is not made.
    if (qint64(wide) * high > budget || (page && !page->spendImagePixels(qint64(wide) * high)))
        return nullptr;
    qm::Image image;
    if (function) {
        // The function's colours at 1024 inputs across those the mesh uses.
        auto [lowest, highest] = std::minmax_element(mesh.vertexValues.begin(), mesh.vertexValues.end());
        // The table covers just the inputs that occur, which puts its steps as close together as
        // possible.
        const double t0 = *lowest, span = *highest - *lowest;
        constexpr int kSteps = 1024;
        std::vector<uint32_t> table(kSteps);
        for (int i = 0; i < kSteps; ++i) {
            // The first entry is at t0 and the last at t0 + span. An input without a colour is
            // painted black.
            std::optional<std::vector<double>> out = function->evaluate(t0 + span * i / (kSteps - 1));
            std::optional<qm::Color> color = out ? colorOfComponents(space, *out) : std::nullopt;
            table[size_t(i)] = opaquePixel(color.value_or(qm::Color::rgb(0, 0, 0)));
        }
        image = paintMesh(mesh, area, wide, high, [&table, t0, span](const double *t) {
            // When the vertices share one input the span is 0, and the first entry serves for all
            // pixels.
            const double f = span > 0 ? (*t - t0) / span : 0;
            // Takes the nearest entry; the limits catch inputs that rounding moved just outside
            // the range.
            return table[size_t(std::clamp(std::lround(f * (kSteps - 1)), 0L, long(kSteps - 1)))];
        });
    } else {
        // Each vertex's colour converted once, and red, green and blue blended between them.
        MeshSummary rgb;
        // Filled with vertices and values alone, as paintMesh reads nothing else.
        rgb.values = 3;
        rgb.vertices = mesh.vertices;
        rgb.vertexValues.reserve(mesh.vertices.size() * 3);
        std::vector<double> components(size_t(mesh.values));
        for (size_t v = 0; v < mesh.vertices.size(); ++v) {
            // The vector keeps its length of mesh.values, by which the position in vertexValues is
            // counted.
            components.assign(mesh.vertexValues.begin() + qsizetype(v * components.size()),
                              mesh.vertexValues.begin() + qsizetype((v + 1) * components.size()));
            const qm::Color color = colorOfComponents(space, components).value_or(qm::Color::rgb(0, 0, 0));
            rgb.vertexValues.insert(rgb.vertexValues.end(), {color.red, color.green, color.blue});
        }
        image = paintMesh(rgb, area, wide, high,
                          [](const double *c) { return opaquePixel(qm::Color::rgb(c[0], c[1], c[2])); });
    }
    if (image.isNull())
        return nullptr;
    // Pixels beyond the mesh stay unpainted, so the picture must not be treated as opaque.
    image.setHasOpaqueSource(false);
    auto layer = QMPDFImageLayer::layer();
    layer->setImage(image);
    layer->setInterpolates(true);
    // The scaling is applied first: pixel units shrink to a unit square, which the outer matrix
    // stretches over the area.
    layer->setTransformation(qm::AffineTransform(area.size.width, 0, 0, area.size.height, area.origin.x, area.origin.y)
                                 .prepended(qm::AffineTransform::scaling(1.0 / wide, 1.0 / high)));
    return layer;
}

// Twice the signed area of a contour, positive counter-clockwise (y up).
double signedArea(const std::vector<qm::Point> &contour)
{
    // Adds the cross product of each edge's ends, with the last point joined to the first. A unit
    // square listed counter-clockwise gives 2.
    double area = 0;
    for (size_t i = 0; i < contour.size(); ++i) {
        const qm::Point &p = contour[i], &q = contour[(i + 1) % contour.size()];
        area += p.x * q.y - q.x * p.y;
    }
    return area;
}

// The convex hull of the points, counter-clockwise.
std::vector<qm::Point> convexHull(std::vector<qm::Point> points)
{
    // Builds the lower chain from left to right and then the upper one back. Sorting by x, then y,
    // makes the first and last points certain members of the hull.
    std::sort(points.begin(), points.end(), [](qm::Point a, qm::Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3)
        return points;
    auto cross = [](qm::Point o, qm::Point a, qm::Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    // Both chains together fit in twice the number of points; the surplus is cut at the end.
    std::vector<qm::Point> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        // Drops the last point while it makes a right turn or lies on a straight line, so the
        // chain keeps turning left.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // lower protects the finished chain: points are taken back no further than where the upper one
    // starts.
    for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
            --k;
        hull[k++] = points[i - 1];
    }
    // The upper chain ends on the starting point, which is already the first entry.
    hull.resize(k - 1);
    return hull;
}

// Pieces beyond this many are outlined by their convex hull: uniting them would take long.
constexpr size_t kMaxMeshPiecesUnited = 20'000;

// The union of the pieces as a path; none when they cover nothing.
std::optional<qm::BezierPath> meshOutline(std::vector<std::vector<qm::Point>> pieces)
{
    qm::QMClipPolygon polygon;
    // The hull also covers gaps between the pieces, a coarser outline accepted for its speed.
    if (pieces.size() > kMaxMeshPiecesUnited) {
        std::vector<qm::Point> all;
        for (const auto &piece : pieces)
            all.insert(all.end(), piece.begin(), piece.end());
        polygon.contours.push_back(convexHull(std::move(all)));
    } else {
        // Turned alike, overlapping pieces add up under the non-zero rule instead of cancelling.
        for (auto &piece : pieces)
            if (signedArea(piece) < 0)
                std::reverse(piece.begin(), piece.end());
        polygon.contours = std::move(pieces);
    }
    // A union with an empty second polygon merges the pieces of the first among themselves.
    std::optional<qm::QMClipPolygon> united = qm::QMClipPolygon::clip(qm::QMClipperOperation::Union, polygon, {});
    if (!united || united->contours.empty())
        return std::nullopt;
    return qm::bezierPathWithGPCPolygon(*united);
}

} // namespace

// Places the shading with the transformation in force where the content uses it, whereas a pattern
// is placed by the original one.
void QMPDFShading::loadShading(QMPDFContent &content, const QMPDFObject &shading, QMPDFPaint &paint)
{
    loadShadingWithTransform(content, shading, paint, content.graphicsState()->transform());
}

// The pattern's Matrix is combined with the transformation the content started with, so changes
// made since do not move the pattern.
void QMPDFShading::loadShadingPattern(QMPDFContent &content, const QMPDFObject &pattern, QMPDFPaint &paint)
{
    std::optional<qm::AffineTransform> matrix = QMPDFContent::transformFromArray(pattern.value(QStringLiteral("Matrix")));
    qm::AffineTransform ctm =
        content.originalGraphicsState()->transform().prepended(matrix.value_or(qm::AffineTransform()));
    // Without a readable matrix, or when the product overflows, the paint is left as it was. The
    // identity above merely stands in until this check.
    if (!matrix || !ctm.isFinite()) {
        content.reportParseFailure();
        return;
    }
    loadShadingWithTransform(content, pattern.value(QStringLiteral("Shading")), paint, ctm);
}

// Fills in the parts common to the shading types, then branches on the type. On the paths that
// return early the paint is left without a gradient and limited support is reported; for Coords
// that do not fit their type a parse failure is reported too.
void QMPDFShading::loadShadingWithTransform(QMPDFContent &content, const QMPDFObject &shadingObject,
                                            QMPDFPaint &paint, const qm::AffineTransform &ctm)
{
    // Mesh shadings are streams; their keys are the stream's.
    std::shared_ptr<QMPDFStream> stream = shadingObject.toStream();
    const QMPDFObject shading = stream ? QMPDFObject::dictionary(stream->dictionary()) : shadingObject;
    QMPDFPage *page = content.page();
    // Can be called without a page, in which case nothing is reported.
    auto limited = [page] {
        if (page)
            page->reportLimitedSupport(QStringLiteral("Gradient Types"));
    };
    // Done first, so that an early return does not leave a gradient from before.
    paint.clearGradient();
    // Comes before the background, the function and the mesh, which take the space from the paint.
    paint.setColorSpace(QMPDFColorSpace::colorSpaceFromObject(shading.value(QStringLiteral("ColorSpace")), page));
    QMPDFColorSpace::Ptr space = paint.colorSpace();
    std::vector<double> background = numbersOf(shading.value(QStringLiteral("Background")));
    std::optional<QMPDFColor> backgroundColor = space ? space->colorWithComponents(background) : std::nullopt;
    // A shading without Background gets none, whatever the space made of the empty list.
    paint.setGradientBackground(background.empty() ? std::nullopt : backgroundColor);
    // The area to fill is the BBox mapped to the page, otherwise the bounds of the current clip,
    // and without either the zero rectangle.
    qm::Rect frame = qm::Rect::zero();
    if (std::optional<qm::Rect> box = QMPDFContent::rectFromArray(shading.value(QStringLiteral("BBox"))))
        frame = QMTransformRect(ctm, *box);
    else if (std::shared_ptr<QMPDFLayer> clip = content.graphicsState()->finalizeClip())
        frame = clip->bounds();
    const QMPDFObject &extend = shading.value(QStringLiteral("Extend"));
    paint.gradientStart()->setExtends(extend.at(0).toInteger(0) != 0);
    paint.gradientEnd()->setExtends(extend.at(1).toInteger(0) != 0);
    qint64 type = shading.value(QStringLiteral("ShadingType")).toInteger(0);
    std::vector<double> coords = numbersOf(shading.value(QStringLiteral("Coords")));
    // An entry that is not a number has become NaN and fails here.
    bool finite = std::all_of(coords.begin(), coords.end(), [](double v) { return std::isfinite(v); });
    // Radial Coords are x, y and radius of the start circle, then those of the end circle.
    if (type == 3 && coords.size() >= 6 && finite) {
        paint.gradientStart()->setPoint({coords[0], coords[1]});
        paint.gradientStart()->setRadius(coords[2]);
        paint.gradientEnd()->setPoint({coords[3], coords[4]});
        paint.gradientEnd()->setRadius(coords[5]);
    } else if (type == 2 && coords.size() >= 4 && finite) {
        // Axial Coords are x and y of the start, then of the end; the radii are left unset.
        paint.gradientStart()->setPoint({coords[0], coords[1]});
        paint.gradientEnd()->setPoint({coords[2], coords[3]});
    } else if (type >= 4 && type <= 7) {
        // Read again so that an absent BBox stays distinguishable, which the frame above has lost
        // by falling back to the clip.
        std::optional<qm::Rect> box = QMPDFContent::rectFromArray(shading.value(QStringLiteral("BBox")));
        std::shared_ptr<QMPDFLayer> clip = content.graphicsState()->finalizeClip();
        // Receives the original object rather than the dictionary copy, because the vertices are
        // in the stream's data.
        loadMesh(shadingObject, type, paint, ctm, box ? std::optional<qm::Rect>(QMTransformRect(ctm, *box)) : std::nullopt,
                 clip ? std::optional(clip->bounds()) : std::nullopt, page);
        // Reported even for a mesh that was read, as a gradient is replaced by a picture.
        limited();
        return;
    } else {
        // Other types; Coords too short or out of range for theirs are the file's fault too.
        if (type == 2 || type == 3)
            content.reportParseFailure();
        limited();
        return;
    }
    // The frame is in page space already; the end points are mapped here.
    paint.transform(ctm);
    paint.setGradientFrame(frame);
    const QMPDFObject &function = shading.value(QStringLiteral("Function"));
    // The shading's Domain is the parameter span from the start to the end point.
    std::vector<double> domain = numbersOf(shading.value(QStringLiteral("Domain")));
    // A missing or unusable Domain counts as 0 to 1. Others, such as [0 2], go straight to
    // sampling, since the exact conversion accepts the unit range alone.
    bool unitDomain = domain.size() < 2 || (domain[0] == 0 && domain[1] == 1) || !std::isfinite(domain[0]) ||
                      !std::isfinite(domain[1]);
    std::optional<qm::Gradient> gradient =
        unitDomain ? gradientFromFunction(function, space) : gradientBySampling(function, space, domain[0], domain[1]);
    // The paint keeps its points and frame but has no gradient. What follows merely finds out
    // which report is due.
    if (!gradient) {
        // A sampled function without two whole positions of samples is broken, not unsupported.
        std::shared_ptr<QMPDFStream> stream = function.toStream();
        std::optional<std::vector<float>> samples =
            stream && functionEntry(stream->dictionary(), "FunctionType").toInteger(-1) == 0 && space
                ? samplesFromFunction(*stream)
                : std::nullopt;
        // Two positions need two values per component, so 6 in an RGB space.
        if (samples && qint64(samples->size()) < 2 * space->numberOfComponents())
            content.reportParseFailure();
        limited();
        return;
    }
    paint.setGradient(gradient, space);
}

// Sets a solid colour first and the outline and picture after it, so the paint has something to
// show when no picture can be made. Problems before the colour is known return with neither
// outline nor picture.
void QMPDFShading::loadMesh(const QMPDFObject &shading, qint64 type, QMPDFPaint &paint, const qm::AffineTransform &ctm,
                            const std::optional<qm::Rect> &box, const std::optional<qm::Rect> &visible, QMPDFPage *page)
{
    const QMPDFColorSpace::Ptr &space = paint.colorSpace();
    std::shared_ptr<QMPDFStream> stream = shading.toStream();
    if (!stream)
        return;
    // Looked up in the stream's dictionary, as the shading object is a stream.
    const QMPDFObject functionObject = stream->dictionary().count(QStringLiteral("Function"))
                                           ? stream->dictionary().at(QStringLiteral("Function"))
                                           : QMPDFObject();
    std::optional<QMPDFFunction> function =
        functionObject.isNone() ? std::nullopt : QMPDFFunction::functionFromObject(functionObject);
    // A function that is present but unreadable ends the attempt: its inputs must not be taken for
    // colour components.
    if (!space || (!functionObject.isNone() && !function))
        return;
    std::optional<MeshSummary> mesh =
        summarizeMesh(shading, type, space->numberOfComponents(), function.has_value(), ctm);
    if (!mesh)
        return;
    std::vector<double> components = mesh->components;
    // With a function the mean is one input. The colour is the function's value there, not the
    // mean of the colours.
    if (function) {
        std::optional<std::vector<double>> out = function->evaluate(components.front());
        if (!out)
            return;
        components = *out;
    }
    std::optional<QMPDFColor> color = space->colorWithComponents(components);
    if (!color)
        return;
    // The opacity is carried over, since the converted colour has its own alpha.
    paint.setSolidColor(color->withAlpha(paint.opacity()));
    // The mesh covers its own triangles and patches, inside the BBox when there is one.
    std::optional<qm::BezierPath> outline = meshOutline(std::move(mesh->pieces));
    if (outline && box)
        outline = qm::pathFromIntersectionWithPath(*outline, qm::BezierPath::rect(*box));
    paint.setGradientFrame(outline ? outline->bounds() : qm::Rect::zero());
    // The picture covers the outline after the BBox was applied, so no pixels are spent outside
    // it.
    if (outline)
        paint.setShadingImage(meshImage(*mesh, outline->bounds(), visible, space, function, page));
    // A mesh that covers nothing stores an empty path rather than no outline.
    paint.setShadingOutline(outline ? std::move(outline) : qm::BezierPath());
}

// Wraps the picture in a group clipped to the covered path, whose smooth edge hides the widened
// border of the picture. Gives nothing when the paint has no picture, as when the pixel budget was
// used up.
std::shared_ptr<QMPDFGroupLayer> QMPDFShading::meshLayer(const QMPDFPaint &paint, qm::BezierPath covered)
{
    if (!paint.shadingImage())
        return nullptr;
    auto group = QMPDFGroupLayer::layer();
    auto clip = QMPDFBezierLayer::layer();
    // The path serves as a clip, where a line width has no part.
    covered.setLineWidth(0);
    clip->setPath(std::move(covered));
    group->setClip(std::move(clip));
    // A copy, because the opacity is set on it and the paint's own picture may be used again.
    auto image = std::static_pointer_cast<QMPDFImageLayer>(paint.shadingImage()->copy());
    image->setOpacity(paint.opacity());
    group->mutableSublayers().push_back(std::move(image));
    return group;
}

// Puts a cache in front of convertFunction. Plain dictionary functions pass by it and are
// converted at each call.
std::optional<qm::Gradient> QMPDFShading::gradientFromFunction(const QMPDFObject &function,
                                                               const QMPDFColorSpace::Ptr &space)
{
    // A Separation space is read anew at every use, with its tint function: sampled and
    // calculator functions are converted once per stream and target.
    struct Converted {
        // Held weakly, so the cache does not keep streams of closed documents alive. An expired
        // entry yields null and cannot match the stream looked for.
        std::weak_ptr<QMPDFStream> stream;
        QMPDFColorSpace::Ptr space;
        // Failures are stored as well, so a function that cannot be converted is not tried, or
        // logged, again while its entry lasts.
        std::optional<qm::Gradient> gradient;
    };
    // One list per thread, so no locking is needed.
    thread_local std::vector<Converted> converted;
    std::shared_ptr<QMPDFStream> stream = function.toStream();
    if (stream) {
        for (const Converted &c : converted) {
            if (c.stream.lock() == stream && QMPDFColorSpace::same(c.space, space))
                return c.gradient;
        }
    }
    std::optional<qm::Gradient> gradient = convertFunction(function, space);
    if (stream) {
        constexpr size_t kConvertedStreams = 32;
        // The oldest entry makes room; a hit does not renew an entry's place.
        if (converted.size() >= kConvertedStreams)
            converted.erase(converted.begin());
        converted.push_back({stream, space, gradient});
    }
    return gradient;
}

// Tries the exact conversion first and sampling second. Messages of the first attempt are logged
// only if both fail.
std::optional<qm::Gradient> QMPDFShading::convertFunction(const QMPDFObject &function, const QMPDFColorSpace::Ptr &space)
{
    // What keeps the exact conversion out is worth a line only when sampling cannot stand in.
    std::vector<QString> reasons;
    std::optional<qm::Gradient> gradient;
    {
        // Lives until the end of this block, so the sampling below runs with the previous message
        // target restored.
        const DeferredValidityMessages deferred(reasons);
        gradient = convertSimpleFunction(function, space);
    }
    // Exponents other than 1, reversed or partial Encode, other Domains: sampled instead.
    if (!gradient)
        gradient = gradientBySampling(function, space, 0, 1);
    if (!gradient) {
        for (const QString &reason : reasons)
            QMPDFLogImportError(reason);
    }
    return gradient;
}

// Evaluates the function evenly from t0 to t1 and drops the samples that a straight blend between
// kept neighbours already reproduces. A linear function is reduced to its two ends.
std::optional<qm::Gradient> QMPDFShading::gradientBySampling(const QMPDFObject &function,
                                                             const QMPDFColorSpace::Ptr &space, double t0, double t1)
{
    std::optional<QMPDFFunction> f = space ? QMPDFFunction::functionFromObject(function) : std::nullopt;
    if (!f)
        return std::nullopt;
    std::vector<qm::Color> colors;
    for (int i = 0; i < kFunctionSamples; ++i) {
        // i = 0 gives t0 and i = 511 gives t1 exactly, as the divisor is one less than the number
        // of samples.
        std::optional<std::vector<double>> out = f->evaluate(t0 + (t1 - t0) * i / (kFunctionSamples - 1));
        std::optional<qm::Color> color = out ? colorOfComponents(space, *out) : std::nullopt;
        // One position without a colour abandons the gradient instead of leaving a hole in it.
        if (!color)
            return std::nullopt;
        // Brought into one space because keepStops compares and blends the channels; the alpha is
        // set again from the colour before the conversion.
        colors.push_back(color->convertedTo(qm::ColorSpace::DeviceRGB).withAlpha(color->alpha));
    }
    std::vector<bool> kept(colors.size(), false);
    // The ends are kept in any case and are the fixed points from which keepStops splits.
    kept.front() = kept.back() = true;
    keepStops(colors, 0, colors.size() - 1, kept);
    qm::Gradient gradient;
    for (size_t i = 0; i < colors.size(); ++i) {
        if (!kept[i])
            continue;
        gradient.colors.push_back(colors[i]);
        // A fraction of the way from start to end, not an input: with a Domain of [0 2] the input
        // 1 sits at about 0.5.
        gradient.locations.push_back(double(i) / (kFunctionSamples - 1));
    }
    return gradient;
}

// The validity check comes first because the converters rely on it: they use the space without
// testing it and take ranges of 0 to 1 for granted.
std::optional<qm::Gradient> QMPDFShading::convertSimpleFunction(const QMPDFObject &function,
                                                                const QMPDFColorSpace::Ptr &space)
{
    if (!isFunctionValidForGradient(function, space))
        return std::nullopt;
    switch (functionEntry(functionDictionary(function), "FunctionType").toInteger(-1)) {
    case 3: return gradientFromStitchedFunction(function, space);
    case 2: return gradientFromLinearFunction(function, space);
    case 0: {
        // A sampled function needs stream data; one given as a plain dictionary is not converted.
        std::shared_ptr<QMPDFStream> stream = function.toStream();
        return stream ? gradientFromSampledFunction(*stream, space) : std::nullopt;
    }
    case 4: {
        std::shared_ptr<QMPDFStream> stream = function.toStream();
        return stream ? gradientFromCalculatorFunction(*stream, space) : std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Accepts the functions whose stops can be read off directly. A refusal is not final, as
// convertFunction goes on to sampling, which is why the messages go through logConversionProblem.
bool QMPDFShading::isFunctionValidForGradient(const QMPDFObject &function, const QMPDFColorSpace::Ptr &space)
{
    const QMPDFDictionary &d = functionDictionary(function);
    if (d.empty() || !space)
        return false;
    int n = space->numberOfComponents();
    qint64 type = functionEntry(d, "FunctionType").toInteger(-1);
    // Logs the reason and gives false, so that a check can refuse in one statement.
    auto fail = [](const QString &message) {
        logConversionProblem(message);
        return false;
    };
    // A missing N becomes NaN, which differs from 1, and is refused too.
    if (type == 2 && functionEntry(d, "N").toDouble(std::nan("")) != 1)
        return fail(QStringLiteral("Gradient function of Type 2 (Exponential) must be of order 1 (linear), this has order %1")
                        .arg(QMPDFDescribeNumber(functionEntry(d, "N").toDouble(0))));
    // Calculator functions are sampled like type 0.
    bool sampled = type == 0 || type == 4;
    if (!sampled && type != 2 && type != 3)
        return fail(QStringLiteral("Gradient function of Type %1 is not supported.").arg(type));
    const QMPDFObject &domain = functionEntry(d, "Domain");
    // The function must state this Domain; a missing one does not match.
    if (!arrayEquals(domain, {0, 1}))
        return fail(QStringLiteral("Gradient function must have one input in range [0 1], this has [%1]")
                        .arg(numbersText(domain)));
    // Range must list 0 1 for each component, so 0 1 0 1 0 1 in an RGB space. The samples are then
    // colour components without further scaling.
    if (sampled && !arrayEquals(functionEntry(d, "Range"), zeroToOneRanges(n)))
        return fail(QStringLiteral("Gradient function must have outputs in range [0 1], this has [%1]")
                        .arg(numbersText(functionEntry(d, "Range"))));
    const QMPDFObject &encode = functionEntry(d, "Encode");
    // An absent Encode is the identity by default and needs no check.
    if (!encode.isNone()) {
        std::vector<double> identity;
        // The identity depends on the type: a Size of 256 maps to 0 255, while three stitched
        // functions have 0 1 0 1 0 1. For type 4 it stays empty, so an Encode with entries is
        // refused there. The limit of 4096 bounds the list built for the comparison.
        if (type == 0)
            identity = {0, functionEntry(d, "Size").at(0).toDouble(0) - 1};
        else if (type == 3)
            identity = zeroToOneRanges(int(std::min<size_t>(functionEntry(d, "Functions").count(), 4096)));
        if (type != 2 && !arrayEquals(encode, identity))
            return fail(QStringLiteral("Gradient function must NOT have a non-identity Encode attribute, this has [%1]")
                            .arg(numbersText(encode)));
    }
    const QMPDFObject &decode = functionEntry(d, "Decode");
    // As with Range, the identity is 0 1 per component.
    if (type == 0 && !decode.isNone() && !arrayEquals(decode, zeroToOneRanges(n)))
        return fail(QStringLiteral("Gradient function must NOT have a non-identity Decode attribute, this has [%1]")
                        .arg(numbersText(decode)));
    return true;
}

// Expects a function that passed isFunctionValidForGradient: with an exponent of 1 the curve is a
// straight line, so its two end colours describe it fully.
std::optional<qm::Gradient> QMPDFShading::gradientFromLinearFunction(const QMPDFObject &function,
                                                                     const QMPDFColorSpace::Ptr &space)
{
    const QMPDFDictionary &d = functionDictionary(function);
    const QMPDFObject &c0 = functionEntry(d, "C0"), &c1 = functionEntry(d, "C1");
    // The defaults of a function of one output.
    std::optional<qm::Color> from = colorOfComponents(space, c0.isNone() ? std::vector<double>{0} : numbersOf(c0));
    std::optional<qm::Color> to = colorOfComponents(space, c1.isNone() ? std::vector<double>{1} : numbersOf(c1));
    if (!from || !to)
        return std::nullopt;
    return qm::Gradient{{*from, *to}, {0, 1}};
}

// Reads the joints from Bounds and one colour per joint from the linear functions between them. A
// part that is not linear gives nothing, and the caller turns to sampling.
std::optional<qm::Gradient> QMPDFShading::gradientFromStitchedFunction(const QMPDFObject &function,
                                                                       const QMPDFColorSpace::Ptr &space)
{
    const QMPDFDictionary &d = functionDictionary(function);
    const QMPDFObject &functions = functionEntry(d, "Functions"), &bounds = functionEntry(d, "Bounds");
    // Bounds are the inner joints: three functions need two.
    if (!functions.isArray() || !bounds.isArray() || functions.count() != bounds.count() + 1) {
        logConversionProblem(QStringLiteral("Stitching function needs one bound fewer than functions."));
        return std::nullopt;
    }
    qm::Gradient gradient;
    // The ends of the domain are added around the bounds, so [0.3 0.7] becomes 0, 0.3, 0.7 and 1.
    gradient.locations.push_back(0);
    for (const QMPDFObject &bound : bounds.toArray()) {
        double b = bound.toDouble(std::nan(""));
        // Bounds run upwards inside the domain.
        if (!(b >= gradient.locations.back() && b <= 1)) {
            logConversionProblem(QStringLiteral("Stitching function bounds [%1] are not in order.").arg(numbersText(bounds)));
            return std::nullopt;
        }
        gradient.locations.push_back(b);
    }
    gradient.locations.push_back(1);
    for (size_t i = 0; i < functions.count(); ++i) {
        const QMPDFObject &sub = functions.at(i);
        // Nested stitched functions and sampled ones are left to the sampling.
        if (!isFunctionValidForGradient(sub, space) ||
            functionEntry(functionDictionary(sub), "FunctionType").toInteger(-1) != 2)
            return std::nullopt;
        std::optional<qm::Gradient> linear = gradientFromLinearFunction(sub, space);
        if (!linear)
            return std::nullopt;
        // The first function gives both of its ends and the later ones their end colour, so three
        // functions give four colours for the four locations.
        if (i == 0)
            gradient.colors.push_back(colorAt(*linear, 0));
        gradient.colors.push_back(colorAt(*linear, 1));
    }
    return gradient;
}

// Reads the samples as fractions from 0 to 1, in the order of the data: the components of the
// first position, then those of the second.
std::optional<std::vector<float>> QMPDFShading::samplesFromFunction(QMPDFStream &function)
{
    qint64 bits = functionEntry(function.dictionary(), "BitsPerSample").toInteger(0);
    if (bits != 8 && bits != 16 && bits != 32) {
        logConversionProblem(QStringLiteral("Gradient samples of %1 bits are not supported.").arg(bits));
        return std::nullopt;
    }
    // Four bytes for each of kMaxSamples, the widest format accepted. It must be set before the
    // data is asked for.
    function.setDataLimit(kMaxSamples * 4);
    if (!function.hasData() || function.isJPEG())
        return std::nullopt;
    const QByteArray &data = function.data();
    // Bytes after the last whole sample are ignored.
    qint64 bytes = bits / 8, count = data.size() / bytes;
    // The largest stored value, 255 for 8 bits, so that it maps to 1.
    double scale = std::ldexp(1.0, int(bits)) - 1;
    std::vector<float> samples;
    samples.reserve(size_t(count));
    const auto *p = reinterpret_cast<const uint8_t *>(data.constData());
    for (qint64 i = 0; i < count; ++i) {
        // The bytes come highest first: 0x80 0x00 is 32768, and over 65535 about 0.5.
        uint64_t v = 0;
        for (qint64 b = 0; b < bytes; ++b)
            v = (v << 8) | p[i * bytes + b];
        samples.push_back(float(double(v) / scale));
    }
    return samples;
}

std::optional<qm::Gradient> QMPDFShading::gradientFromSampledFunction(QMPDFStream &function,
                                                                      const QMPDFColorSpace::Ptr &space)
{
    std::optional<std::vector<float>> samples = samplesFromFunction(function);
    if (!samples)
        return std::nullopt;
    // The first entry of Size is the number of positions the function declares, which may differ
    // from the number the data holds.
    return gradientFromSamples(std::move(*samples), functionEntry(function.dictionary(), "Size").at(0).toInteger(0),
                               space);
}

// Turns the program into a table of evenly spaced outputs and passes it on as if it had been a
// sampled function.
std::optional<qm::Gradient> QMPDFShading::gradientFromCalculatorFunction(QMPDFStream &function,
                                                                         const QMPDFColorSpace::Ptr &space)
{
    constexpr int kPositions = 256;
    // Programs are short texts, so a much smaller limit than for samples is enough.
    function.setDataLimit(1 << 16);
    std::optional<QMPDFCalculatorFunction> calculator =
        function.hasData() ? QMPDFCalculatorFunction::parse(function.data()) : std::nullopt;
    if (!calculator) {
        logConversionProblem(QStringLiteral("Calculator function cannot be read."));
        return std::nullopt;
    }
    size_t n = size_t(space->numberOfComponents());
    std::vector<float> samples;
    for (int k = 0; k < kPositions; ++k) {
        // Runs from 0 to 1 inclusive, as the Domain was checked to be.
        std::optional<std::vector<double>> out = calculator->evaluate({double(k) / (kPositions - 1)});
        // A result of the wrong length would shift the components of the positions after it.
        if (!out || out->size() != n) {
            logConversionProblem(QStringLiteral("Calculator function gives no result."));
            return std::nullopt;
        }
        // Brings the outputs into the Range checked before; values that are not finite count as 0.
        for (double v : *out)
            samples.push_back(float(std::clamp(std::isfinite(v) ? v : 0, 0.0, 1.0)));
    }
    return gradientFromSamples(std::move(samples), kPositions, space);
}

// Looks for the positions where a component changes its slope and places stops there, merging
// those that nearly coincide. p is the declared number of positions and q the number present; the
// data is read up to q while locations are measured against p.
std::optional<qm::Gradient> QMPDFShading::gradientFromSamples(std::vector<float> samples, qint64 p,
                                                              const QMPDFColorSpace::Ptr &space)
{
    int n = space->numberOfComponents();
    qint64 q = n > 0 ? qint64(samples.size()) / n : 0;
    if (p < 1 || q < 2) {
        logConversionProblem(QStringLiteral("Gradient function has fewer than two samples."));
        return std::nullopt;
    }
    // The distance over which slopes are measured: 256 positions give 4, fewer than 64 give 1. A
    // wider one evens out the rounding steps of stored samples.
    qint64 window = p >= 64 ? p / 64 : 1;
    std::set<qint64> all;
    // Whole positions only.
    samples.resize(size_t(q * n));
    for (int i = 0; i < n; ++i) {
        // The components are searched separately, as one may bend where the others run straight.
        std::set<qint64> breaks = findGradientBreaksInSamples(samples, n, window, i);
        all.insert(breaks.begin(), breaks.end());
    }
    qm::Gradient gradient;
    for (qint64 k : gradientBreaksFromComponentBreaks(all, window)) {
        std::vector<double> components;
        // Rounding to steps of 0.04 removes small differences between samples: 0.37 becomes 0.36.
        for (int i = 0; i < n; ++i)
            components.push_back(roundedTo(samples[size_t(k * n + i)], 0.04));
        std::optional<qm::Color> color = colorOfComponents(space, components);
        if (!color)
            return std::nullopt;
        gradient.colors.push_back(*color);
        // One position has no divisor: its stop sits at the start.
        gradient.locations.push_back(p > 1 ? std::min(1.0, roundedTo(double(k) / double(p - 1), 0.01)) : 0);
    }
    return gradient;
}

// Picks one component out of the interleaved samples and takes differences across the window. A
// rising component gives negative differences, which does not matter for finding changes.
std::set<qint64> QMPDFShading::findGradientBreaksInSamples(const std::vector<float> &samples, int components,
                                                            qint64 window, int component)
{
    qint64 q = qint64(samples.size()) / components;
    std::vector<float> deltas;
    for (qint64 k = 0; k + window < q; ++k)
        deltas.push_back(samples[size_t(k * components + component)] -
                         samples[size_t((k + window) * components + component)]);
    // With no more positions than the window there are no differences, and the answer is replaced
    // below.
    std::set<qint64> breaks = findGradientBreaksInDeltas(deltas, window);
    // No differences: the ends alone.
    if (deltas.empty())
        breaks = {0, q - 1};
    return breaks;
}

// Follows the direction of the curve and reports where it turns. The start and the end are part of
// the result whenever there are differences.
std::set<qint64> QMPDFShading::findGradientBreaksInDeltas(const std::vector<float> &deltas, qint64 window)
{
    // end is the last position of the samples: 256 of them with a window of 4 leave 252
    // differences, and 252 + 4 - 1 = 255.
    qint64 l = qint64(deltas.size()), end = l + window - 1;
    std::set<qint64> breaks{0};
    if (l == 0)
        return breaks;
    // The direction in which the current run began, and a second one close to it that is tolerated
    // as part of the same run.
    std::optional<double> anchor, reference;
    for (qint64 k = 0; k < end;) {
        // The slope as an angle, a quarter turn when flat. With a window of 4 a difference of 0.1
        // turns it by about 0.025, more than kSameAngle and less than kNearAngle. Past the last
        // difference that one is used again.
        double theta = double(float(std::atan2(double(window), double(deltas[size_t(std::min(k, l - 1))]))));
        if (!anchor)
            anchor = theta;
        if (std::abs(*anchor - theta) < kSameAngle) {
            ++k;
            continue;
        }
        // The first direction that is slightly off becomes the reference. Samples rounded to whole
        // steps often alternate between two such slopes on what is really one line.
        if (!reference && std::abs(*anchor - theta) < kNearAngle)
            reference = theta;
        if (reference && std::abs(*reference - theta) < kSameAngle) {
            ++k;
            continue;
        }
        // The difference at k reaches forward over the window, and the turn has just come into its
        // far end: with a window of 4 a change at k = 20 is put at 23.
        breaks.insert(k + window - 1);
        // Goes on from the break with a fresh direction. With a window of 1 k stays where it is,
        // but the cleared anchor then takes this direction as its own and the next round moves on.
        k += window - 1;
        anchor.reset();
        reference.reset();
    }
    breaks.insert(end);
    return breaks;
}

// Merges breaks of different components that lie within a window of each other into their average,
// so that one bend does not become several stops. With a window of 4 the breaks 0, 98, 99, 101,
// 255 give 0, 98, 100, 255.
std::set<qint64> QMPDFShading::gradientBreaksFromComponentBreaks(const std::set<qint64> &breaks, qint64 window)
{
    if (breaks.empty())
        return {};
    // The two ends are kept exactly and are not averaged with their neighbours.
    std::set<qint64> result{*breaks.begin(), *breaks.rbegin()};
    qint64 first = *breaks.begin(), last = *breaks.rbegin();
    for (qint64 p : breaks) {
        // The window is centred on the break: for 100 and a window of 4 it covers 98 to 101.
        // Breaks whose window starts at the first one or reaches beyond the last are left to the
        // ends.
        qint64 c = p - window / 2, start = std::max<qint64>(c, 0);
        // A window that ends at the last index still holds a break of its own.
        if (start == first || c + window > last)
            continue;
        qint64 sum = 0, count = 0;
        for (auto it = breaks.lower_bound(start); it != breaks.end() && *it < c + window; ++it) {
            sum += *it;
            ++count;
        }
        // Whole-number division rounds the average down to a position. Breaks with the same
        // average fall together, since the result is a set.
        if (count > 0)
            result.insert(sum / count);
    }
    return result;
}
