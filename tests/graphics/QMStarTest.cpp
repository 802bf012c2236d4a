/*
 * Checks the star graphic at three levels: the corner geometry of its outline, the setters with
 * style copying and undo, and archiving. Geometry tests call the static outline function directly
 * and compare corner lists, so they need no document or canvas. The other tests get a star from
 * PathGraphicFixture and work through its setters. The archive test reads its data back with
 * KeyedUnarchiver and then hands the same bytes to Python, which shows that the stored keys can be
 * read outside this code base.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include "PathGraphicTestSupport.h"
#include "graphics/QMStar.h"
#include "platform/KeyedUnarchiver.h"

using namespace qm;

namespace {

TEST(QMStar, NewStarHasFivePointsAtSixtyPercent)
{
    PathGraphicFixture f;
    auto s = f.make<QMStar>();
    EXPECT_EQ(s->name(), "Star");
    EXPECT_EQ(s->numberOfSides(), 5);
    EXPECT_EQ(s->innerRadiusPercentage(), 60);
    EXPECT_FALSE(s->supportsText());
    EXPECT_EQ(corners(*s->drawingPathInShape()).size(), 10u);
}

// The rect has its centre at (30, 45) and half axes of 60 and 40. For n = 5, p = 60 and no flips,
// corner 1 lies at 90 - 36 = 54 degrees with scale 0.6, which gives about (51.16, 64.42).
TEST(QMStar, CornersAlternateBetweenTheEllipses)
{
    // Independent arithmetic: in degrees, long double, outer corners every 360/n from the top
    // clockwise, inner ones half a step later on the ellipse scaled by the percentage.
    const Rect r(-30, 5, 120, 80);
    // One and two sides are included although they enclose no proper star, because outline must
    // still return 2n corners for them.
    for (int n : {1, 2, 3, 5, 8, 33, 1000}) {
        // 150 puts the inner corners outside the outer ellipse, and -20 puts them on the far side
        // of the centre. The outline takes such percentages as they are, without clamping.
        for (double p : {60.0, 0.0, 100.0, 150.0, -20.0}) {
            // The two low bits of the counter run through the four flip combinations.
            for (int flips = 0; flips < 4; ++flips) {
                const bool flipX = flips & 1, flipY = flips & 2;
                const auto c = corners(QMStar::outline(r, n, flipX, flipY, p));
                ASSERT_EQ(c.size(), std::size_t(2 * n));
                for (int k = 0; k < 2 * n; ++k) {
                    const long double degrees = 90.0L - 180.0L * k / n;
                    const long double a = degrees * std::numbers::pi_v<long double> / 180.0L;
                    const long double scale = k % 2 ? p / 100.0L : 1.0L;
                    const long double x = 30 + (flipX ? -1 : 1) * std::cos(a) * 60 * scale;
                    const long double y = 45 + (flipY ? -1 : 1) * std::sin(a) * 40 * scale;
                    // Corners are compared index by index, so the starting corner and the
                    // direction matter as well as the set of points. A flip mirrors the positions
                    // but leaves the order of the corners alone.
                    ASSERT_NEAR(c[k].x, double(x), 1e-9) << n << " " << p << " corner " << k;
                    ASSERT_NEAR(c[k].y, double(y), 1e-9) << n << " " << p << " corner " << k;
                }
            }
        }
    }
}

// At 100 percent both ellipses coincide, and the star's half step of 180/n degrees equals the step
// of a polygon with 2n sides. For n = 3 both advance by 60 degrees.
TEST(QMStar, FullInnerRadiusIsAPolygonOfTwiceTheSides)
{
    const Rect r(0, 0, 90, 40);
    for (int n : {3, 5, 12}) {
        const auto star = corners(QMStar::outline(r, n, true, false, 100));
        const auto polygon = corners(QMPolygon::outline(r, 2 * n, true, false, std::nullopt));
        ASSERT_EQ(star.size(), polygon.size());
        for (std::size_t i = 0; i < star.size(); ++i) {
            EXPECT_NEAR(star[i].x, polygon[i].x, 1e-9);
            EXPECT_NEAR(star[i].y, polygon[i].y, 1e-9);
        }
    }
    // At 0 percent the inner corners, which have the odd indices, collapse onto the centre of the
    // rect, (45, 20).
    const auto spiky = corners(QMStar::outline(r, 4, false, false, 0));
    for (std::size_t i = 1; i < spiky.size(); i += 2) {
        EXPECT_NEAR(spiky[i].x, 45, 1e-12);
        EXPECT_NEAR(spiky[i].y, 20, 1e-12);
    }
}

TEST(QMStar, InnerRadiusThatIsNoNumberIsZero)
{
    PathGraphicFixture f;
    auto s = f.make<QMStar>();
    for (double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
        // A valid value goes in first, so that the 0 must come from the bad value and cannot be
        // left over from the previous round.
        s->setInnerRadiusPercentage(50);
        s->setInnerRadiusPercentage(bad);
        EXPECT_EQ(s->innerRadiusPercentage(), 0);
    }
}

// A polygon has a side count to give but no inner radius, so the star takes the 7 and keeps its
// own 25. From another star it takes both values.
TEST(QMStar, StyleTransferBetweenPolygonsAndStars)
{
    PathGraphicFixture f;
    auto star = f.make<QMStar>();
    auto other = f.make<QMStar>();
    auto polygon = f.make<QMPolygon>();
    polygon->setNumberOfSides(7);
    star->setInnerRadiusPercentage(25);
    star->takeStyleFromGraphic(*polygon);
    EXPECT_EQ(star->numberOfSides(), 7);
    EXPECT_EQ(star->innerRadiusPercentage(), 25);
    other->setNumberOfSides(4);
    other->setInnerRadiusPercentage(80);
    star->takeStyleFromGraphic(*other);
    EXPECT_EQ(star->numberOfSides(), 4);
    EXPECT_EQ(star->innerRadiusPercentage(), 80);
}

TEST(QMStarArchive, KeysReadBackHereAndInPlistlib)
{
    PathGraphicFixture f;
    // The archive stores the class by name, so the class is registered before anything is read
    // back.
    QMStar::registerArchiveClasses();
    auto s = f.make<QMStar>();
    s->setNumberOfSides(6);
    s->setInnerRadiusPercentage(42.5);
    // Just one of the two flips is set, so swapped keys would show up in the checks below.
    s->setIsFlippedByHorizontalAxis(true);
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(ArchiveValue(s));
    auto d = KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMStar>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->numberOfSides(), 6);
    EXPECT_EQ(d->innerRadiusPercentage(), 42.5);
    EXPECT_TRUE(d->isFlippedByHorizontalAxis());
    EXPECT_FALSE(d->isFlippedByVerticalAxis());

    // Missing keys read as zero, and a percentage that is no number is written and read as 0.
    auto bare = KeyedUnarchiver::unarchiveObjectWithData(archiveOfClass("QMStar", [](KeyedArchiver &coder) {
                    coder.encodeDouble(NAN, "innerRadiusPercentage");
                })).toObjectOfClass<QMStar>();
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->numberOfSides(), 0);
    EXPECT_EQ(bare->innerRadiusPercentage(), 0);

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(data);
    // Python opens the file by name in a process of its own, so the buffered bytes must have
    // reached the file before it starts.
    file.flush();
    QProcess python;
    python.start("python3", {"-c",
                             "import plistlib,sys\n"
                             "p=plistlib.load(open(sys.argv[1],'rb'))\n"
                             "o=p['$objects']; r=o[p['$top']['root']]\n"
                             "print(o[r['$class']]['$classname'], r['numberOfSides'], r['innerRadiusPercentage'], "
                             "r['isFlippedByHorizontalAxis'], r['isFlippedByVerticalAxis'])",
                             file.fileName()});
    // This needs a python3 on the search path. If none starts or it takes longer than 20 seconds,
    // the test fails here.
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), "QMStar 6 42.5 True False");
}

class StarSetter : public ::testing::TestWithParam<SetterCase> {};

TEST_P(StarSetter, UndoCoalescingAndNotices)
{
    PathGraphicFixture f;
    auto g = f.make<QMStar>();
    expectSetterPattern(f, *g, GetParam());
}

// The side count, which polygons have too, is undone under the polygon's action name, while the
// inner radius has a name of its own.
INSTANTIATE_TEST_SUITE_P(Star, StarSetter,
                         ::testing::Values(SetterCase{"innerRadiusPercentage", 40.0, 30.0, true,
                                                      "Change Star Inner Radius"},
                                           SetterCase{"numberOfSides", 3, {}, false,
                                                      "Change Number of Polygon Sides"}));

} // namespace
