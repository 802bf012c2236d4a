// The small pictures of the older icon class: text-alignment paths, disclosure triangles,
// attribute icons and placeholder icons.
#include <vector>

#include <gtest/gtest.h>

#include "ArtworkTestSupport.h"
#include "IconsTestSupport.h"
#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMIcons.h"
#include "artwork/QMStylebook.h"
#include "theme/QMStyle.h"

using qm::Rect;
using qmtest::iconsPixel;

namespace {

struct Span {
    double from, to, y;
    friend bool operator==(const Span &, const Span &) = default;
};
std::ostream &operator<<(std::ostream &out, const Span &s) { return out << s.from << "→" << s.to << " at " << s.y; }

// The path's lines, each a move and a line along y.
std::vector<Span> spans(const qm::BezierPath &path)
{
    std::vector<Span> result;
    for (int i = 0; i + 1 < path.elementCount(); i += 2) {
        const qm::PathElement &move = path.element(i), &line = path.element(i + 1);
        EXPECT_EQ(move.type, qm::PathElementType::MoveTo);
        EXPECT_EQ(line.type, qm::PathElementType::LineTo);
        EXPECT_EQ(move.points[0].y, line.points[0].y);
        result.push_back({move.points[0].x, line.points[0].x, move.points[0].y});
    }
    EXPECT_EQ(path.elementCount(), 10);
    return result;
}

// Short, long, short, long, short lines from y0 up; x0 and the long lines' ends as given.
std::vector<Span> symbol(double x0, double y0, double longFrom, double longTo)
{
    std::vector<Span> lines;
    for (int i = 0; i < 5; ++i)
        lines.push_back(i % 2 ? Span{x0 + longFrom, x0 + longTo, y0 + 2 * i} : Span{x0, x0 + 23, y0 + 2 * i});
    return lines;
}

TEST(IconsPicturesTest, TextAlignmentPaths)
{
    using PathFor = qm::BezierPath (*)(const Rect &);
    struct Case {
        const char *name;
        PathFor path;
        Rect rect;
        std::vector<Span> expected;
    };
    const Rect segment(0, 0, 30, 20), nearOrigin(0, 0, 21, 6);
    const Case cases[] = {
        // Mid-point (15, 10): the left symbol from x 2 to 25 and 29, at y 6.5 to 14.5.
        {"left", QMIcons::pathForLeftAlignTextIconForRect, segment, symbol(2, 6.5, 0, 27)},
        {"right", QMIcons::pathForRightAlignTextIconForRect, segment, symbol(5, 6.5, -4, 23)},
        {"middle", QMIcons::pathForMiddleAlignTextIconForRect, segment, symbol(3, 6.5, -4, 27)},
        // Mid-point (10.5, 3): starts cut toward zero (−2.5 gives −2, not −3), y0 = −1 + 0.5.
        {"left near origin", QMIcons::pathForLeftAlignTextIconForRect, nearOrigin, symbol(-2, -0.5, 0, 27)},
        {"right near origin", QMIcons::pathForRightAlignTextIconForRect, nearOrigin, symbol(0, -0.5, -4, 23)},
        {"middle near origin", QMIcons::pathForMiddleAlignTextIconForRect, nearOrigin, symbol(-1, -0.5, -4, 27)},
        {"left elsewhere", QMIcons::pathForLeftAlignTextIconForRect, Rect(100, 40, 31, 21), symbol(102, 46.5, 0, 27)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spans(c.path(c.rect)), c.expected);
    }
    const std::vector<Span> middle = spans(QMIcons::pathForMiddleAlignTextIconForRect(segment));
    EXPECT_EQ(middle[1].to - middle[1].from, 31);
}

TEST(IconsPicturesTest, DisclosureTrianglesAreKeptPerFlag)
{
    using Triangle = qm::Image (*)(bool, double);
    for (Triangle triangle : {QMIcons::disclosureTriangleClosedAndActive, QMIcons::disclosureTriangleOpenAndActive}) {
        const qm::Image active = triangle(true, 1), inactive = triangle(false, 1);
        EXPECT_EQ(active.size(), qm::Size(16, 16));
        EXPECT_FALSE(qmtest::isSameImage(active, inactive));
        EXPECT_FALSE(qmtest::hasEqualPixels(active, inactive));
        EXPECT_TRUE(qmtest::isSameImage(triangle(true, 1), active));
        EXPECT_TRUE(qmtest::isSameImage(triangle(false, 1), inactive));
        EXPECT_FALSE(qmtest::isSameImage(triangle(true, 2), active));
    }
    EXPECT_FALSE(qmtest::hasEqualPixels(QMIcons::disclosureTriangleClosedAndActive(true), QMIcons::disclosureTriangleOpenAndActive(true)));
}

TEST(IconsPicturesTest, DisclosureTriangleLooks)
{
    // Active: flat in the table selection colour inside its white outline.
    const qm::Image active = QMIcons::disclosureTriangleClosedAndActive(true, 4);
    const qmtest::IconsPixel face = iconsPixel(active, 5.5, 7.5), rim = iconsPixel(active, 3.5, 7.5);
    const qm::Color &selection = QMStyle::tableViewSelectionColor1();
    EXPECT_NEAR(face.b, selection.blue * 255, 3);
    EXPECT_NEAR(face.r, selection.red * 255, 3);
    EXPECT_GT(rim.r, 250);
    // Inactive: light grey, lit white just inside its upper edges by the inner shadow.
    const qm::Image inactive = QMIcons::disclosureTriangleClosedAndActive(false, 4);
    const qmtest::IconsPixel middle = iconsPixel(inactive, 5, 7.5), belowTop = iconsPixel(inactive, 4.5, 10.6);
    EXPECT_NEAR(middle.r, 0.855 * 255, 6);
    EXPECT_GT(belowTop.r, middle.r + 15);
    EXPECT_TRUE(iconsPixel(inactive, 12, 7.5).a < 10); // nothing outside the triangle
}

TEST(IconsPicturesTest, AttributeIconsAreARingWithOrWithoutTheDisc)
{
    const qm::Image ring = QMIcons::unconnectedAttributeIcon(2), disc = QMIcons::connectedAttributeIcon(2);
    EXPECT_EQ(ring.size(), qm::Size(16, 16));
    EXPECT_FALSE(qmtest::isSameImage(QMIcons::unconnectedAttributeIcon(2), ring));
    EXPECT_TRUE(qmtest::hasEqualPixels(QMIcons::unconnectedAttributeIcon(2), ring));
    EXPECT_TRUE(qmtest::hasEqualPixels(QMIcons::attributeIconConnected(true, 2), disc));
    // The ring (radius 4.5 about (8, 7)) in black at 0.703 in both; the disc only when connected.
    for (const qm::Image &image : {ring, disc}) {
        const qmtest::IconsPixel onRing = iconsPixel(image, 3.6, 7.1);
        EXPECT_NEAR(onRing.a, 0.703 * 255, 8);
        EXPECT_LT(onRing.r, 10);
    }
    EXPECT_EQ(iconsPixel(ring, 8.1, 7.1).a, 0);
    const qmtest::IconsPixel centre = iconsPixel(disc, 8.1, 7.1);
    const qm::Color &connection = QMStylebook::connectionColor();
    EXPECT_NEAR(centre.r, connection.red * 255, 2);
    EXPECT_NEAR(centre.b, connection.blue * 255, 2);
    EXPECT_EQ(centre.a, 255);
}

TEST(IconsPicturesTest, PlaceholderIconsLayOutTheirLabel)
{
    auto context = qmtest::artworkBitmap(32, 23, 2);
    const int layouts = QMArtworkDrawing::textLayoutCount();
    QMIcons::drawTIFFToolIcon(*context);
    EXPECT_EQ(QMArtworkDrawing::textLayoutCount() - layouts, 1);
    const qmtest::ArtworkPixel band = qmtest::artworkPixel(*context, 3.5, 11.5);
    EXPECT_NEAR(band.g, 0.933 * 255, 2);
    EXPECT_NEAR(band.b, 0.8 * 255, 2);
    // Black text in the band.
    int dark = 0;
    for (double y = 11; y < 22; y += 0.5)
        for (double x = 3; x < 28; x += 0.5)
            dark += qmtest::artworkPixel(*context, x, y).g < 100;
    EXPECT_GT(dark, 20);
}

} // namespace
