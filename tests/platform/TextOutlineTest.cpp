#include <gtest/gtest.h>

#include "platform/BezierPathText.h"
#include "platform/TextLayout.h"

using qm::AttributedString;
using qm::BezierPath;
using qm::Font;
using qm::PathElementType;
using qm::TextAttributes;

namespace {

AttributedString dejavu(const QString &text, double size)
{
    TextAttributes a;
    a.font = *Font::withName("DejaVuSans", size);
    return AttributedString(text, a);
}

// The contours alone, without the moves to each glyph's origin (bounds count those).
BezierPath contours(const BezierPath &path)
{
    BezierPath out;
    const auto &e = path.elements();
    for (size_t i = 0; i < e.size(); ++i) {
        switch (e[i].type) {
        case PathElementType::MoveTo:
            if (i + 1 < e.size() && e[i + 1].type != PathElementType::MoveTo)
                out.moveTo(e[i].points[0]);
            break;
        case PathElementType::LineTo: out.lineTo(e[i].points[0]); break;
        case PathElementType::CurveTo: out.curveTo(e[i].points[2], e[i].points[0], e[i].points[1]); break;
        case PathElementType::ClosePath: out.closePath(); break;
        }
    }
    return out;
}

} // namespace

TEST(TextOutline, TheCounterOfOStaysOpen)
{
    const BezierPath o = contours(qm::TextLayout(dejavu("O", 100)).outlinePath({0, 0}));
    const qm::Rect bounds = o.bounds();
    ASSERT_GT(bounds.size.width, 50);
    for (qm::WindingRule rule : {qm::WindingRule::NonZero, qm::WindingRule::EvenOdd}) {
        BezierPath p = o;
        p.setWindingRule(rule);
        EXPECT_FALSE(p.contains(bounds.center())) << int(rule);
        // The ring itself is filled: a point just inside the left edge.
        EXPECT_TRUE(p.contains({bounds.minX() + 3, bounds.midY()})) << int(rule);
    }
}

TEST(TextOutline, TheFirstLineHangsFromTheRectanglesTop)
{
    const double size = 50;
    const qm::FontMetrics m = Font::withName("DejaVuSans", size)->metrics();
    const qm::Rect rect(10, 20, 500, 100);
    const auto path = qm::bezierPathWithAttributedString(dejavu("H", size), rect, 4);
    ASSERT_TRUE(path.has_value());
    const qm::Rect b = contours(*path).bounds();
    const double baseline = rect.maxY() - m.ascender;
    EXPECT_NEAR(b.minY(), baseline, 0.01);                // "H" stands on the baseline
    EXPECT_NEAR(b.maxY(), baseline + m.capHeight, 0.05);  // and reaches the cap height
    EXPECT_GT(b.minX(), rect.minX());                     // after its left side bearing
    EXPECT_LT(b.minX(), rect.minX() + 0.2 * size);
    // Each glyph starts with a move to its origin on the baseline.
    EXPECT_EQ(path->element(0).type, PathElementType::MoveTo);
    EXPECT_TRUE(path->element(0).points[0].isClose({rect.minX(), baseline}));
}

TEST(TextOutline, EdgeCases)
{
    EXPECT_FALSE(qm::bezierPathWithAttributedString(AttributedString{}, {0, 0, 100, 100}).has_value());

    // Spaces give moves but no outlines.
    const auto spaces = qm::bezierPathWithAttributedString(dejavu("   ", 12), {0, 0, 100, 100});
    ASSERT_TRUE(spaces.has_value());
    EXPECT_EQ(spaces->elementCount(), 3);
    for (const auto &e : spaces->elements())
        EXPECT_EQ(e.type, PathElementType::MoveTo);

    // Lines below the rectangle are outlined too: the container is unlimited in height.
    const auto tall = qm::bezierPathWithAttributedString(dejavu("one two three four", 20), {0, 0, 60, 10});
    ASSERT_TRUE(tall.has_value());
    EXPECT_LT(contours(*tall).bounds().minY(), -40);
}
