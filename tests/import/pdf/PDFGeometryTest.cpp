/*
 * Checks the small geometry and text helpers of the PDF import with literal inputs and results.
 * Most tests walk a table or a list of single calls and need no PDF. They pin down the edges:
 * tolerances, empty and null values, the largest 64-bit index and unknown encodings. The last test
 * also reads the shared log, which it must clear before its first call.
 */
#include "foundation/PathTestSupport.h"
#include "import/pdf/PDFTestSupport.h"
#include "import/pdf/QMIndexSetAdditions.h"
#include "import/pdf/QMPDFDescribe.h"
#include "import/pdf/QMPDFGeometry.h"

namespace {

qm::BezierPath pdfPolyline(std::initializer_list<qm::Point> points, bool close, bool finalMove = false)
{
    qm::BezierPath path = pathtest::polygon(points, close);
    // A move at the end draws nothing, and the rectangle test has to see past it.
    if (finalMove)
        path.moveTo({0, 0});
    return path;
}

} // namespace

TEST(PDFGeometry, RectangleTest)
{
    // The first two rows are used again by index after the loop, so the closed and the open
    // rectangle must keep their places.
    struct Case {
        const char *name;
        qm::BezierPath path;
        // Four corners alone are not enough: the outline must come back to its start, by closing
        // or by a fifth point. The corners must also be those of the bounds. With (5, 10) as the
        // last corner the bounds are 10 × 10, but their corner (0, 10) is missing.
        bool rectangle;
    } cases[] = {
        {"closed rectangle", pdfPolyline({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true), true},
        {"open rectangle", pdfPolyline({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, false), false},
        {"four explicit sides", pdfPolyline({{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}, false), true},
        {"final move", pdfPolyline({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true, true), true},
        {"diagonal", pdfPolyline({{0, 0}, {10, 0}, {10, 5}, {1, 6}}, true), false},
        {"corners not the bounds'", pdfPolyline({{0, 0}, {10, 0}, {10, 10}, {5, 10}}, true), false},
        {"platform rectangle", qm::BezierPath::rect({1, 2, 3, 4}), true},
        {"oval", qm::BezierPath::oval({0, 0, 4, 4}), false},
        {"empty", qm::BezierPath(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QMBezierPathIsRectangle(c.path), c.rectangle) << c.name;
    EXPECT_EQ(QMBezierPathRectangleVertexes(cases[0].path)->size(), 4u);
    EXPECT_FALSE(QMBezierPathRectangleVertexes(cases[1].path));
}

TEST(PDFGeometry, PathEquality)
{
    qm::BezierPath a = qm::BezierPath::rect({0, 0, 10, 10});
    auto shifted = [&a](double by) {
        qm::BezierPath p = a;
        p.transform(qm::AffineTransform::translation(by, 0));
        return p;
    };
    // The two shifts enclose the tolerance: 0.00005 still counts as equal and 0.0002 does not.
    EXPECT_TRUE(QMBezierPathIsEqual(a, shifted(5e-5), 0));
    EXPECT_FALSE(QMBezierPathIsEqual(a, shifted(2e-4), 0));
    qm::BezierPath wide = a;
    wide.setLineWidth(3);
    // Without flags the points and elements decide, and drawing attributes are ignored.
    EXPECT_TRUE(QMBezierPathIsEqual(a, wide, 0));
    EXPECT_FALSE(QMBezierPathIsEqual(a, wide, QMBezierPathCompareLineAttributes));
    qm::BezierPath evenOdd = a;
    evenOdd.setWindingRule(qm::WindingRule::EvenOdd);
    // The winding rule is not one of the line attributes and needs its own flag.
    EXPECT_TRUE(QMBezierPathIsEqual(a, evenOdd, QMBezierPathCompareLineAttributes));
    EXPECT_FALSE(QMBezierPathIsEqual(a, evenOdd, QMBezierPathCompareWindingRule));
    // The same corners from another start are another path.
    EXPECT_FALSE(QMBezierPathIsEqual(pdfPolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true),
                                     pdfPolyline({{10, 0}, {10, 10}, {0, 10}, {0, 0}}, true), 0));
    EXPECT_TRUE(QMBezierPathIsEqual(qm::BezierPath(), qm::BezierPath(), 0));
    EXPECT_FALSE(QMBezierPathIsEqual(qm::BezierPath(), a, 0));
    // Pairs of element kind and point count. The kinds 4 and -1 lie outside the known ones and
    // must give 0.
    const std::pair<int, int> counts[] = {{0, 1}, {1, 1}, {2, 3}, {3, 0}, {4, 0}, {-1, 0}};
    for (auto [kind, count] : counts)
        EXPECT_EQ(QMBezierPathPointCountForElement(kind), count);
}

TEST(PDFGeometry, IndexSets)
{
    struct Case {
        // Neighbouring indexes join into a range, and at most five ranges are written out. What
        // remains is counted in indexes, not ranges: 20, 21 and 22 are one range but read "3
        // more".
        QMIndexSet set;
        const char *text;
    } cases[] = {
        {{3}, "3"},
        {{1, 2}, "1-2"},
        {{4, 9}, "4 and 9"},
        {{1, 2, 3, 5}, "1-3 and 5"},
        {{1, 3, 5, 7, 9, 11, 13}, "1, 3, 5, 7, 9 and 2 more"},
        {{1, 3, 5, 7, 9}, "1, 3, 5, 7 and 9"},
        {{1, 3, 5, 7, 9, 20, 21, 22}, "1, 3, 5, 7, 9 and 3 more"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QMIndexDescription(c.set), QString::fromUtf8(c.text));
    EXPECT_TRUE(QMIndexDescription({}).isNull());
    EXPECT_EQ(QMIndexesInRange({1, 4, 5, 9}, 4, 5), (QMIndexSet{4, 5}));
    EXPECT_EQ(QMIndexesInRange({1, 4}, 0, 0), QMIndexSet{});
    // An end computed as 2 plus the largest value would wrap round, yet the top index has to be
    // found.
    EXPECT_EQ(QMIndexesInRange({1, ~quint64(0)}, 2, ~quint64(0)), QMIndexSet{~quint64(0)});
    EXPECT_EQ(QMMeanIndex({1, 2, 4}), 2u);
    // The sum of these two does not fit in 64 bits, so a mean taken from a plain sum would come
    // out wrong.
    EXPECT_EQ(QMMeanIndex({~quint64(0), ~quint64(0) - 2}), ~quint64(0) - 1);
    // An empty set gives 0 instead of a division by zero.
    EXPECT_EQ(QMMeanIndex({}), 0u);
}

TEST(PDFGeometry, Formatters)
{
    // Negative zero must not show its sign.
    EXPECT_EQ(QMPDFDescribeNumber(-0.0), "0");
    EXPECT_EQ(QMPDFDescribeNumber(1.5), "1.5");
    EXPECT_EQ(QMPDFDescribeNumber(1e20), "1e+20");
    // The angle goes in as radians and is printed in degrees.
    EXPECT_EQ(QMPDFDescribeAngle(3.141592653589793 / 2), "90°");
    EXPECT_EQ(QMPDFDescribeRect({0, 0, 10, 20}), "{{0, 0}, {10, 20}}");
    EXPECT_EQ(QMPDFDescribeScale(2, -1), "{2×, -1×}");
    EXPECT_EQ(QMPDFDescribeHex(255), "<ff>");
    EXPECT_EQ(QMPDFDescribeQuoted("a"), "“a”");
    EXPECT_EQ(QMPDFDescribeQuoted({}), "“”");
    EXPECT_EQ(QMPDFDescribeMatrix({1, 0, 0, -1, 3, 4}), "1 0 0 -1 {3, 4}");
    EXPECT_TRUE(QMPDFDescribeShadow(qm::Shadow::none()).startsWith("clear"));
    // A flip is shown as a negative vertical scale with no rotation.
    EXPECT_EQ(QMPDFDescribeTransform(qm::AffineTransform::scaling(1, -1)), "0° {1×, -1×} {0, 0}");
    EXPECT_EQ(QMPDFJoinStrings({"a", "b"}, "|"), "a|b");
    EXPECT_EQ(QMPDFDescribeEncoding("windows-1252"), "windows-1252 encoding");
    EXPECT_EQ(QMPDFDescribeEncoding("UTF-16BE"), "UTF-16BE encoding");
    EXPECT_EQ(QMPDFDescribeEncoding("no-such-encoding"), "[invalid encoding]");
    EXPECT_EQ(QMPDFDescribeEncoding({}), "[invalid encoding]");
}

TEST(PDFGeometry, TransformRectLogsRotations)
{
    // The log is shared, so messages left by earlier tests would spoil both checks of
    // importErrors.
    qm::Logger::clear();
    pdftest::expectRect(QMTransformRect(qm::AffineTransform::scaling(2, 3), {1, 1, 2, 2}), {2, 3, 4, 6});
    EXPECT_TRUE(pdftest::importErrors().isEmpty());
    // The corners of the turned square are (0, 0), (7.07, 7.07), (0, 14.14) and (-7.07, 7.07). The
    // result is the upright box around them, larger than the square itself, and exactly one
    // message is logged for it.
    qm::Rect r = QMTransformRect(qm::AffineTransform::rotationDegrees(45), {0, 0, 10, 10});
    pdftest::expectRect(r, {-7.0710678, 0, 14.1421356, 14.1421356}, 1e-6);
    EXPECT_EQ(pdftest::importErrors(), QStringList{"Rotating a rectangle may have unexpected result."});
    // Null and infinite rectangles keep their special meaning and are not scaled like ordinary
    // numbers.
    EXPECT_TRUE(QMTransformRect(qm::AffineTransform::scaling(2, 2), qm::Rect::null()).isNull());
    EXPECT_TRUE(QMTransformRect(qm::AffineTransform::scaling(2, 2), qm::Rect::infinite()).isInfinite());
}
