/*
 * Checks the corner radius and the four corner flags of QMRoundedRectangle and QMRectangle: their
 * defaults, and how the outline, insets, flips, style copying and archives treat them. The outline
 * depends on the document's target, so some tests switch it with a scope guard and restore it
 * afterwards. The last test draws every combination of rounded corners and compares the pixels
 * with an SVG rendering of the same shape.
 */
#include <gtest/gtest.h>

#include "PathGraphicTestSupport.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMRoundedRectangle.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/NumberFormatter.h"
#include "platform/qt/QtImage.h"

using namespace qm;

namespace {

// Switches the fixture's document to an iOS 7 target (or OS X) for one scope.
struct IosTarget {
    IosTarget(FakeDocument &document, bool ios) : m_document(document)
    {
        m_document.m_operatingSystem = ios ? 2 : 1;
    }
    // Goes back to 1 and not to the value found at the start, so a scope should begin on the OS X
    // target and not be nested in another.
    ~IosTarget() { m_document.m_operatingSystem = 1; }
    // Held by reference, so the document must outlive the scope. Declaring the guard after the
    // fixture ensures this, as locals are destroyed in reverse order.
    FakeDocument &m_document;
};

} // namespace

TEST(QMRoundedRectangle, NewShapes)
{
    PathGraphicFixture f;
    auto r = f.make<QMRoundedRectangle>();
    EXPECT_EQ(r->name(), "Rounded Rectangle");
    EXPECT_EQ(r->cornerRadius(), 4);
    EXPECT_TRUE(r->isTopLeftCornerRounded() && r->isTopRightCornerRounded() && r->isBottomLeftCornerRounded() &&
                r->isBottomRightCornerRounded());
    auto plain = f.make<QMRectangle>();
    EXPECT_EQ(plain->name(), "Rectangle");
    EXPECT_EQ(plain->cornerRadius(), 0);
    // With a radius of 0 the outline must have no extra corner elements, although all the drawing
    // goes through the same call.
    EXPECT_EQ(plain->drawingPathInShape()->elementCount(), BezierPath::rect({0, 0, 100, 100}).elementCount());
}

TEST(QMRoundedRectangle, RadiusIsClampedInTheArcOutlineOnly)
{
    PathGraphicFixture f;
    auto r = f.make<QMRoundedRectangle>();
    r->setFrame({0, 0, 100, 50});
    r->setCornerRadius(40);
    // Half of the shorter side is the most a corner can take: 50 / 2 = 25, not 40.
    EXPECT_EQ(r->clampedCornerRadius(), 25);
    // Arcs of radius 25 on a 50-high rectangle: the left and right sides are half circles.
    BezierPath p = *r->drawingPathInShape();
    // The top left arc is centred on (25, 25). The point (1, 2) is about 33 away from it and so
    // outside the shape, while (25, 1) is 24 away and inside.
    EXPECT_FALSE(p.contains({1, 2}));
    EXPECT_TRUE(p.contains({25, 1}));
    IosTarget ios(f.document, true);
    // The outline for iOS must still fill the frame exactly, even with a radius larger than half
    // the height.
    EXPECT_EQ(r->drawingPathInShape()->bounds(), Rect(0, 0, 100, 50));
    r->setCornerRadius(-3);
    EXPECT_EQ(r->cornerRadius(), 0);
}

TEST(QMRoundedRectangle, WithoutPaintTheOutlineIsPlain)
{
    PathGraphicFixture f;
    auto r = f.make<QMRoundedRectangle>();
    r->setCornerRadius(20);
    // With neither fill nor stroke there is nothing to show rounded corners on, so the outline
    // falls back to a plain rectangle and the radius is left out of the style. A stroke colour
    // alone brings both back.
    r->setFill(nullptr);
    EXPECT_EQ(r->drawingPathInShape()->elementCount(), BezierPath::rect({0, 0, 100, 100}).elementCount());
    EXPECT_FALSE(r->styleProperties().count("cornerRadius"));
    r->setStrokeColor(f.black);
    EXPECT_GT(r->drawingPathInShape()->elementCount(), 5);
    EXPECT_TRUE(r->styleProperties().count("cornerRadius"));
}

TEST(QMRoundedRectangle, InsetChangesTheRadius)
{
    PathGraphicFixture f;
    // The radius shrinks with the inset, 10 - 4 = 6, and grows with an outset, 10 + 3 = 13. An
    // inset of 12 would make it negative, so the radius stays 10.
    struct Case {
        double amount, radius;
    } cases[] = {{4, 6}, {12, 10}, {-3, 13}};
    for (const Case &c : cases) {
        auto r = f.make<QMRoundedRectangle>();
        r->setCornerRadius(10);
        r->insetByAmount(c.amount);
        EXPECT_EQ(r->cornerRadius(), c.radius) << c.amount;
    }
}

TEST(QMRoundedRectangle, FlipsExchangeCorners)
{
    PathGraphicFixture f;
    for (bool vertical : {true, false}) {
        auto r = f.make<QMRoundedRectangle>();
        // Only the top left corner stays rounded, so its new place shows which way the flip went:
        // the first flag exchanges left and right, the second top and bottom.
        r->setIsTopRightCornerRounded(false);
        r->setIsBottomLeftCornerRounded(false);
        r->setIsBottomRightCornerRounded(false);
        r->flipVertical(vertical, !vertical);
        EXPECT_FALSE(r->isTopLeftCornerRounded());
        EXPECT_EQ(r->isTopRightCornerRounded(), vertical);
        EXPECT_EQ(r->isBottomLeftCornerRounded(), !vertical);
        EXPECT_FALSE(r->isBottomRightCornerRounded());
        // Each batch of changes opened on the canvas during the flip must have been closed again.
        EXPECT_EQ(f.canvas.batchLevel, 0);
    }
}

TEST(QMRoundedRectangle, StyleRadiusOnlyFromTheSameClass)
{
    PathGraphicFixture f;
    auto r = f.make<QMRoundedRectangle>();
    auto other = f.make<QMRoundedRectangle>();
    other->setCornerRadius(9);
    auto plain = f.make<QMRectangle>();
    // The plain rectangle has a radius of 0, so a radius copied from it by mistake would replace
    // the 4.
    r->takeStyleFromGraphic(*plain);
    EXPECT_EQ(r->cornerRadius(), 4);
    r->takeStyleFromGraphic(*other);
    EXPECT_EQ(r->cornerRadius(), 9);
}

TEST(QMRoundedRectangle, ArchiveDefaultsAndRoundTrip)
{
    PathGraphicFixture f;
    QMRectangle::registerArchiveClasses();
    auto read = [](const QByteArray &data) {
        return KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMRoundedRectangle>();
    };
    // The corner flags are missing here and read as false, because a cornerRadius key is present.
    // The archive below has neither, and there all corners count as rounded with a radius of 0.
    auto flagsOnly = read(archiveOfClass("QMRoundedRectangle", [](KeyedArchiver &c) { c.encodeDouble(7, "cornerRadius"); }));
    EXPECT_EQ(flagsOnly->cornerRadius(), 7);
    EXPECT_FALSE(flagsOnly->isTopLeftCornerRounded() || flagsOnly->isTopRightCornerRounded() ||
                 flagsOnly->isBottomLeftCornerRounded() || flagsOnly->isBottomRightCornerRounded());
    auto old = read(archiveOfClass("QMRoundedRectangle", [](KeyedArchiver &) {}));
    EXPECT_EQ(old->cornerRadius(), 0);
    EXPECT_TRUE(old->isTopLeftCornerRounded() && old->isBottomRightCornerRounded());

    auto r = f.make<QMRectangle>();
    r->setCornerRadius(5);
    r->setIsBottomLeftCornerRounded(false);
    auto d = read(KeyedArchiver::archivedDataWithRootObject(ArchiveValue(r)));
    // The class must survive too: reading through the QMRoundedRectangle type still has to give
    // back a QMRectangle.
    ASSERT_TRUE(std::dynamic_pointer_cast<QMRectangle>(d));
    EXPECT_EQ(d->cornerRadius(), 5);
    EXPECT_FALSE(d->isBottomLeftCornerRounded());
    EXPECT_TRUE(d->isTopLeftCornerRounded());
}

TEST(QMRoundedRectangle, TargetChangeDirtiesTheBoundary)
{
    PathGraphicFixture f;
    auto r = f.make<QMRoundedRectangle>();
    r->setCornerRadius(30);
    // Asking for the boundary computes it and clears its dirty mark. The assertion below makes
    // sure of that, or the final check could pass without the target change doing anything.
    Rect before = r->boundaryInCanvasSpace().controlPointBounds();
    (void)before;
    ASSERT_FALSE(r->hasDirtyBoundaryInCanvasSpace());
    IosTarget ios(f.document, true);
    // Called by hand because the guard only sets a field and notifies nobody.
    r->documentDidChangeCodeGenSetting();
    EXPECT_TRUE(r->hasDirtyBoundaryInCanvasSpace());
    EXPECT_EQ(f.canvas.batchLevel, 0);
}

// Every mix of rounded corners, for both targets, against rsvg-convert's rendering of the
// same shape written as SVG arcs (y down, so y' = height - y). Continuous corners lie within
// a pixel or two of circular ones at this radius.
TEST(QMRoundedRectangle, OutlinesMatchSvgRenderings)
{
    PathGraphicFixture f;
    const int W = 180, H = 120;
    const Rect frame(20, 15, 140, 90);
    // Well below half of the shorter side, 45, so the radius is not clamped and the SVG can use it
    // as it is.
    const double c = 14;
    for (bool ios : {false, true}) {
        IosTarget target(f.document, ios);
        // Each bit stands for one corner, from 0 for a plain rectangle to 15 for all four rounded.
        for (int mask = 0; mask < 16; ++mask) {
            bool tl = mask & 1, tr = mask & 2, bl = mask & 4, br = mask & 8;
            auto r = f.make<QMRoundedRectangle>();
            r->setFrame(frame);
            r->setCornerRadius(c);
            r->setIsTopLeftCornerRounded(tl);
            r->setIsTopRightCornerRounded(tr);
            r->setIsBottomLeftCornerRounded(bl);
            r->setIsBottomRightCornerRounded(br);
            // SVG coordinates: top edge at H - maxY.
            const double x0 = frame.minX(), x1 = frame.maxX();
            // With these numbers y0 = 120 - 105 = 15 and y1 = 120 - 15 = 105, so y0 is the top
            // edge in SVG terms.
            const double y0 = H - frame.maxY(), y1 = H - frame.minY();
            // The outline runs clockwise from the top edge. Each side stops one radius short of a
            // rounded corner and otherwise runs right up to it.
            QString d = QStringLiteral("M %1 %2 ").arg(shortest(tl ? x0 + c : x0), shortest(y0));
            d += QStringLiteral("L %1 %2 ").arg(shortest(tr ? x1 - c : x1), shortest(y0));
            // The arc ends one radius down the next side. Its sweep flag of 1 means clockwise when
            // y points down, which makes the corner bulge outward.
            if (tr)
                d += QStringLiteral("A %1 %1 0 0 1 %2 %3 ").arg(shortest(c), shortest(x1), shortest(y0 + c));
            d += QStringLiteral("L %1 %2 ").arg(shortest(x1), shortest(br ? y1 - c : y1));
            if (br)
                d += QStringLiteral("A %1 %1 0 0 1 %2 %3 ").arg(shortest(c), shortest(x1 - c), shortest(y1));
            d += QStringLiteral("L %1 %2 ").arg(shortest(bl ? x0 + c : x0), shortest(y1));
            if (bl)
                d += QStringLiteral("A %1 %1 0 0 1 %2 %3 ").arg(shortest(c), shortest(x0), shortest(y1 - c));
            d += QStringLiteral("L %1 %2 ").arg(shortest(x0), shortest(tl ? y0 + c : y0));
            if (tl)
                d += QStringLiteral("A %1 %1 0 0 1 %2 %3 ").arg(shortest(c), shortest(x0 + c), shortest(y0));
            d += "Z";
            QImage expected = renderSvg(QStringLiteral("<path d='%1'/>").arg(d), W, H);
            ASSERT_FALSE(expected.isNull()) << "rsvg-convert failed";
            // The outline is in shape space, while the SVG was written in canvas positions, so it
            // has to be mapped before the two images can be compared.
            BezierPath path = r->drawingPathInShape()->transformed(r->canvasFromShapeTransform());
            QImage actual = renderPath(path, W, H);
            EXPECT_LE(inkDistance(actual, expected, 4), ios ? 2 : 1) << "ios " << ios << " corners " << mask;
        }
    }
}
