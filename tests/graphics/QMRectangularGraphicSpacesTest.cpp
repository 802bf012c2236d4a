/*
 * Checks how QMRectangularGraphic relates its shape, group and canvas spaces, and how anchor,
 * frame, flip, inset, placing and autoresizing calls change what is stored while keeping what is
 * seen. The transform tests build small graphic trees in a GraphicFixture and compare the results
 * with 3×3 matrices computed here, so that the expected numbers do not come from the transform
 * code under test. Later tests mostly read a rectangle before a change and again after it, or
 * state the expected frame outright. Random input comes from fixed seeds, so a failing trial
 * repeats on the next run.
 */
#include <array>
#include <cstring>
#include <cmath>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

#include "GraphicTestSupport.h"
#include "graphics/QMRectangularGraphic.h"

using namespace qm;

namespace {

// Independent 3×3 homogeneous matrices, column vectors: p' = M · p.
using M3 = std::array<std::array<double, 3>, 3>;

// With column vectors the product a · b applies b first and a second, so callers write the
// outermost transform on the left. The result has to start zeroed because each entry is summed up
// in place.
M3 mul(const M3 &a, const M3 &b)
{
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Treats p as (x, y, 1), so the third column is the translation. The bottom row is not read: for
// the matrices built here it stays 0 0 1, and a product of such matrices keeps it.
Point mapPoint(const M3 &m, Point p)
{
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]};
}

// anchor translation · rotation · scale
M3 local(const QMRectangularGraphic &g)
{
    // The graphic keeps its rotation in degrees while the standard functions take radians.
    double t = g.rotation() * std::numbers::pi / 180;
    M3 translate{{{1, 0, g.anchorX()}, {0, 1, g.anchorY()}, {0, 0, 1}}};
    M3 rotate{{{std::cos(t), -std::sin(t), 0}, {std::sin(t), std::cos(t), 0}, {0, 0, 1}}};
    M3 scale{{{g.scaleX(), 0, 0}, {0, g.scaleY(), 0}, {0, 0, 1}}};
    // A point is scaled, then rotated, then moved to the anchor, so the shape's (0, 0) lands on
    // the anchor whatever the rotation and scale are. The frame's origin has no place in this
    // matrix: it only says where the rectangle lies within shape space.
    return mul(translate, mul(rotate, scale));
}

// Gives g a random frame, anchor, rotation and scale, with about three in ten scale factors
// negative to cover mirrored graphics. Sizes start at 1 and scale magnitudes at 0.2, which keeps
// the matrices invertible for the round-trip checks.
void randomize(QMRectangularGraphic &g, std::mt19937 &rng, bool uniformScale = false)
{
    std::uniform_real_distribution<double> pos(-200, 200), size(1, 150), angle(-360, 360), scale(0.2, 3);
    std::bernoulli_distribution negative(0.3);
    g.setFrame({pos(rng), pos(rng), size(rng), size(rng)});
    g.setAnchor({pos(rng), pos(rng)});
    g.setRotation(angle(rng));
    double sx = scale(rng) * (negative(rng) ? -1 : 1);
    g.setScaleX(sx);
    // With uniformScale both axes share one signed factor, so the matrix is a rotation times a
    // number and adds no shear when it is combined with another graphic's transform.
    g.setScaleY(uniformScale ? sx : scale(rng) * (negative(rng) ? -1 : 1));
}

void expectNear(Point a, Point b, double tolerance = 1e-7)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

void expectNear(const Rect &a, const Rect &b, double tolerance = 1e-6)
{
    EXPECT_NEAR(a.origin.x, b.origin.x, tolerance);
    EXPECT_NEAR(a.origin.y, b.origin.y, tolerance);
    EXPECT_NEAR(a.size.width, b.size.width, tolerance);
    EXPECT_NEAR(a.size.height, b.size.height, tolerance);
}

// Each trial nests root, outer, inner and g, all with random transforms, and compares g's
// conversions with the matrices above. The root is randomized as well because its transform is
// part of the way to the canvas.
TEST(QMRectangularGraphicSpaces, TransformsAgreeWithMatrixArithmeticOnRandomTrees)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coordinate(-500, 500);
    for (int trial = 0; trial < 40; ++trial) {
        GraphicFixture f;
        randomize(*f.root, rng);
        auto outer = f.makeGroup();
        auto inner = f.makeGroup(outer.get());
        auto g = f.makeRect(inner.get());
        // The casts give the braced list a single element type, which the loop needs to deduce it.
        for (QMRectangularGraphic *r : {(QMRectangularGraphic *)outer.get(), (QMRectangularGraphic *)inner.get(),
                                        (QMRectangularGraphic *)g.get()})
            randomize(*r, rng);
        M3 expectedGroup = local(*g);
        // Read from right to left: g's matrix leads into inner's shape space, inner's into
        // outer's, outer's into the root's, and the root's onto the canvas.
        M3 expectedCanvas = mul(local(*f.root), mul(local(*outer), mul(local(*inner), local(*g))));
        // The same chain without g's own matrix, since g's group space is the shape space of
        // inner.
        M3 expectedCanvasFromGroup = mul(local(*f.root), mul(local(*outer), local(*inner)));
        for (int i = 0; i < 5; ++i) {
            Point p(coordinate(rng), coordinate(rng));
            expectNear(g->groupFromShapeTransform().apply(p), mapPoint(expectedGroup, p), 1e-6);
            expectNear(g->canvasFromShapeTransform().apply(p), mapPoint(expectedCanvas, p), 1e-6);
            expectNear(g->canvasFromGroupTransform().apply(p), mapPoint(expectedCanvasFromGroup, p), 1e-6);
            // The inverse directions are checked by going there and back: the point must return to
            // where it started, so no matrix inverse has to be written here.
            expectNear(g->shapeFromCanvasTransform().apply(g->canvasFromShapeTransform().apply(p)), p, 1e-6);
            expectNear(g->shapeFromGroupTransform().apply(g->groupFromShapeTransform().apply(p)), p, 1e-6);
            expectNear(g->groupFromCanvasTransform().apply(g->canvasFromGroupTransform().apply(p)), p, 1e-6);
        }
        // The canvas rectangle is the box around the four mapped corners.
        Rect r = g->rectInShapeSpace();
        // Infinite starting bounds are replaced by the first corner. All four corners must be
        // mapped because, after rotation and mirroring, a different one may be the extreme on each
        // side.
        double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (Point corner : {Point(r.minX(), r.minY()), Point(r.maxX(), r.minY()), Point(r.minX(), r.maxY()),
                             Point(r.maxX(), r.maxY())}) {
            Point q = mapPoint(expectedCanvas, corner);
            minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
        }
        expectNear(g->rectInCanvasSpace(), Rect(minX, minY, maxX - minX, maxY - minY));
    }
}

// An unrotated graphic writes its matrix directly: the same numbers as the composition, down
// to the sign of every zero (a printed "-0" would differ).
TEST(QMRectangularGraphicSpaces, UnrotatedTransformIsTheCompositionBitForBit)
{
    GraphicFixture f;
    auto g = f.makeRect();
    // Compares the bytes, since == holds 0.0 and -0.0 to be equal and would hide the difference
    // this test is about.
    auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (double anchor : {0.0, -0.0, 3.5, -7.25, 1e-300})
        for (double scale : {1.0, -1.0, 2.5, -0.001})
            for (double rotation : {0.0, -0.0}) {
                g->setAnchor({5, 5}); // from elsewhere, so that a zero's sign is stored
                // The y anchor takes the opposite sign, so an anchor of 0.0 also tests a y of
                // -0.0, and the other way round. The scales below are paired in the same manner.
                g->setAnchor({anchor, -anchor});
                g->setScaleX(scale);
                g->setScaleY(-scale);
                g->setRotation(rotation);
                const AffineTransform fast = g->groupFromShapeTransform();
                // The reference takes the general route, in the order translate, rotate, scale,
                // and reads the values back from the graphic so that both sides start from the
                // same stored numbers.
                const AffineTransform composed = AffineTransform()
                                                     .translated(g->anchorX(), g->anchorY())
                                                     .rotatedByDegrees(g->rotation())
                                                     .scaled(g->scaleX(), g->scaleY());
                const double got[] = {fast.a, fast.b, fast.c, fast.d, fast.tx, fast.ty};
                const double want[] = {composed.a, composed.b, composed.c, composed.d, composed.tx, composed.ty};
                for (int i = 0; i < 6; ++i)
                    EXPECT_TRUE(sameBits(got[i], want[i]))
                        << "coefficient " << i << ": " << got[i] << " vs " << want[i] << " (anchor " << anchor
                        << ", scale " << scale << ")";
            }
}

TEST(QMRectangularGraphicSpaces, WorkedExamples)
{
    GraphicFixture f;
    auto g = f.makeRect();
    g->setAnchor({10, 20});
    g->setRotation(90);
    g->setScaleX(2);
    // Scaling takes (1, 0) to (2, 0), the quarter turn takes that to (0, 2), and the anchor (10,
    // 20) moves it to (10, 22).
    expectNear(g->groupFromShapeTransform().apply({1, 0}), {10, 22});
    expectNear(g->shapeFromGroupTransform().apply({10, 22}), {1, 0});

    GraphicFixture f2;
    f2.root->setAnchor({5, 5});
    auto h = f2.makeRect();
    h->setAnchor({1, 1});
    // Without rotation or scale the anchors simply add up: (5, 5) of the root and (1, 1) of h give
    // (6, 6).
    expectNear(h->canvasFromShapeTransform().apply({0, 0}), {6, 6});

    GraphicFixture f3;
    auto k = f3.makeRect();
    k->setFrame({0, 0, 100, 50});
    k->setRotation(90);
    // A quarter turn exchanges the sides of the box on the canvas, so 100 by 50 becomes 50 by 100.
    EXPECT_NEAR(k->rectInCanvasSpace().size.width, 50, 1e-9);
    EXPECT_NEAR(k->rectInCanvasSpace().size.height, 100, 1e-9);
    k->setAnchor({3, 4});
    // The rectangle in group space is the frame moved by the anchor. It leaves out the graphic's
    // own rotation, so the sides are not exchanged although k is still turned by 90 degrees.
    EXPECT_EQ(k->rectInGroupSpace(), Rect(3, 4, 100, 50));
    // A y of -0.0004 is close enough to zero to come back as exactly 0.
    EXPECT_EQ(k->originAwareOriginOfRect({0, -0.0004, 10, 10}), Point(0, 0));
}

TEST(QMRectangularGraphicSpaces, PositioningBehaviourByGlobalRotation)
{
    GraphicFixture f;
    auto group = f.makeGroup();
    auto g = f.makeRect(group.get());
    struct Case {
        double groupRotation, rotation;
        int behaviour;
    } cases[] = {{0, 0, 0}, {30, 60, 0}, {0, 180, 0}, {0, -90, 0}, {360, 0.0004, 0}, {0, 45, 1}, {10, 10, 1}};
    for (const Case &c : cases) {
        group->setRotation(c.groupRotation);
        g->setRotation(c.rotation);
        // The sum of both rotations decides: 30 + 60 = 90 gives 0 like the other multiples of 90,
        // while 10 + 10 = 20 gives 1. A remainder of 0.0004 degrees is still taken as a multiple.
        EXPECT_EQ(g->positioningBehavior(), c.behaviour) << c.groupRotation << " " << c.rotation;
        // The group's rotation is reported as set, so 360 stays 360 and is not reduced to 0.
        EXPECT_NEAR(g->globalRotationOfGroup(), c.groupRotation, 1e-12);
    }
}

TEST(QMRectangularGraphicSpaces, ReparentingKeepsTheCanvasRectangle)
{
    std::mt19937 rng(11);
    for (int trial = 0; trial < 30; ++trial) {
        GraphicFixture f;
        auto from = f.makeGroup();
        auto to = f.makeGroup();
        // Both groups scale uniformly. Uneven scaling combined with rotation could call for a
        // shear, which an anchor, one rotation and two scale factors cannot express, and then no
        // set of values would keep the rectangle.
        randomize(*from, rng, true);
        randomize(*to, rng, true);
        auto g = f.makeRect(from.get());
        randomize(*g, rng);
        Rect before = g->rectInCanvasSpace();
        // Has to be read while g still belongs to the old group. After the move the same call
        // would describe the new group, and the old place on the canvas would be lost.
        AffineTransform oldCanvasFromGroup = g->canvasFromGroupTransform();
        to->addGraphic(g);
        g->changeTransformationUsingCanvasFromOldGroupTransform(oldCanvasFromGroup, to.get());
        expectNear(g->rectInCanvasSpace(), before, 1e-6);
    }
}

TEST(QMRectangularGraphicSpaces, MirroringKeepsTheCanvasRectangle)
{
    std::mt19937 rng(13);
    for (int trial = 0; trial < 30; ++trial) {
        GraphicFixture f;
        auto g = f.makeRect();
        randomize(*g, rng);
        Rect before = g->rectInCanvasSpace();
        Point anchor = g->anchor();
        // The trials cycle through the flag pairs: remainder 0 sets only the first flag, 1 only
        // the second and 2 both.
        g->flipVertical(trial % 3 != 1, trial % 3 != 0);
        expectNear(g->rectInCanvasSpace(), before, 1e-6);
        expectNear(g->anchor(), anchor, 1e-6);
    }

    GraphicFixture f;
    auto g = f.makeRect();
    g->setFrame({10, 20, 30, 40});
    g->setAnchor({5, 6});
    // An unrotated rectangle mirrored both ways about its own middle looks the same, so frame,
    // scale and rotation must all keep their values.
    g->flipVertical(true, true);
    EXPECT_EQ(g->frame(), Rect(10, 20, 30, 40));
    EXPECT_NEAR(g->scaleX(), 1, 1e-12);
    EXPECT_NEAR(g->scaleY(), 1, 1e-12);
    EXPECT_NEAR(g->rotation(), 0, 1e-12);
    g->setRotation(30);
    // A single mirroring reverses the sense of rotation, so 30 degrees become -30.
    g->flipVertical(true, false);
    EXPECT_NEAR(g->rotation(), -30, 1e-9);
}

TEST(QMRectangularGraphicSpaces, OutermostUntransformedSpacesAddTheAnchorsOfUntransformedLinks)
{
    GraphicFixture f;
    f.root->setAnchor({100, 200});
    auto group = f.makeGroup();
    group->setAnchor({10, 20});
    auto g = f.makeRect(group.get());
    g->setAnchor({1, 2});
    // Only anchors have been set so far, so neither g nor group counts as transformed and the
    // search ends at the root.
    EXPECT_EQ(g->firstTransformedGraphicInHierarchy(), f.root.get());
    // The anchors of g and group add up, 1 + 10 = 11 and 2 + 20 = 22, without the root's. The next
    // rectangle includes the root's anchor too and so starts at (111, 222).
    EXPECT_EQ(g->rectInOutermostUntransformedGraphic_ShapeSpace(), Rect(11, 22, 100, 100));
    EXPECT_EQ(g->rectForFrameInFirstTransformedGroup_ShapeSpace(), Rect(111, 222, 100, 100));
    EXPECT_EQ(g->anchorInOutermostUntransformedGroup_ShapeSpace(), Point(11, 22));

    // Once the group is rotated the sum stops below it, and only g's own anchor (1, 2) remains.
    group->setRotation(10);
    EXPECT_EQ(g->firstTransformedGraphicInHierarchy(), group.get());
    EXPECT_EQ(g->rectInOutermostUntransformedGraphic_ShapeSpace(), Rect(1, 2, 100, 100));
    // g counts as transformed through its rotated group, while its own rotation and scale are
    // untouched.
    EXPECT_TRUE(g->isTransformed());
    EXPECT_FALSE(g->isLocallyTransformed());
}

// Displayed values and the anchor -------------------------------------------------------------

TEST(QMRectangularGraphicAnchor, DisplayedValuesOnAFlippedCanvas)
{
    GraphicFixture f;
    f.canvas.flipped = true;
    auto g = f.makeRect();
    g->setHeight(30);
    g->setY(-30);
    // On a flipped canvas the displayed y is measured from the opposite edge, y = -(displayY +
    // height). Here -30 shows as 0, and a displayed 10 is stored as -(10 + 30) = -40.
    EXPECT_EQ(g->displayY(), 0);
    EXPECT_TRUE(g->hasDefaultOrigin());
    g->setDisplayY(10);
    EXPECT_EQ(g->y(), -40);
}

TEST(QMRectangularGraphicAnchor, DisplayedSizesRoundToFiveDecimals)
{
    QMRectangularGraphic g;
    // In units of 0.00001 this width is 1000000.49 and rounds down to 10.0. The height below is
    // 1000000.5 units and rounds up to 10.00001.
    g.setWidth(10.0000049);
    EXPECT_EQ(g.displayWidth(), 10.0);
    g.setHeight(10.000005);
    EXPECT_DOUBLE_EQ(g.displayHeight(), 10.00001);
}

TEST(QMRectangularGraphicAnchor, DisplayedXDecidesWhetherTheAnchorKeepsItsDefaultCorner)
{
    GraphicFixture f;
    auto g = f.makeRect();
    g->setDisplayX(0);
    EXPECT_TRUE(g->isKeepingAnchorAtDefaultPosition());
    g->setDisplayX(5);
    EXPECT_FALSE(g->isKeepingAnchorAtDefaultPosition());
    // The flag follows the displayed value each time, so returning to 0 switches it on again after
    // 5 switched it off.
    g->setDisplayX(0);
    EXPECT_TRUE(g->isKeepingAnchorAtDefaultPosition());
}

TEST(QMRectangularGraphicAnchor, DirtyAnchorReturnsToTheDefaultCornerUnlessRotated)
{
    for (double rotation : {0.0, 30.0}) {
        GraphicFixture f;
        auto g = f.makeRect();
        g->setRotation(rotation);
        g->setPosition({10, 5});
        Rect canvasRect = g->rectInCanvasSpace();
        // Setting the flag only marks the anchor; updateDirtyAnchors does the work and clears the
        // mark. Unrotated, the offset (10, 5) passes from the position into the anchor. Rotated by
        // 30 degrees, both keep their values. The canvas rectangle is the same either way.
        g->setHasDirtyAnchor(true);
        g->updateDirtyAnchors();
        EXPECT_FALSE(g->hasDirtyAnchor());
        if (rotation == 0) {
            EXPECT_EQ(g->anchor(), Point(10, 5));
            EXPECT_EQ(g->position(), Point(0, 0));
        } else {
            EXPECT_EQ(g->anchor(), Point(0, 0));
            EXPECT_EQ(g->position(), Point(10, 5));
        }
        expectNear(g->rectInCanvasSpace(), canvasRect);
    }
}

TEST(QMRectangularGraphicAnchor, InsetShrinksOrGrowsAroundTheCentre)
{
    GraphicFixture f;
    auto g = f.makeRect();
    g->setFrame({0, 0, 50, 100});
    // Taking 30 from each side of a width of 50 would leave -10, so the call changes nothing. The
    // inset of -10 then adds 10 on each side, 50 to 70 and 100 to 120, and the anchor goes along
    // to the new corner.
    g->insetByAmount(30);
    EXPECT_EQ(g->frame(), Rect(0, 0, 50, 100));
    g->insetByAmount(-10);
    expectNear(g->rectInGroupSpace(), Rect(-10, -10, 70, 120));
    expectNear(g->anchor(), {-10, -10});
}

TEST(QMRectangularGraphicAnchor, SharpenSnapsToPixelsByBorderWidth)
{
    class Bordered : public QMRectangularGraphic {
    public:
        double border = 1;
        double alignmentBorderWidth() const override { return border; }
    };
    // The frame below has its edges at x 0.3 and 10.6 and at y 0.2 and 10.7. A border of 1 puts
    // them on half pixels, so that the stroke covers whole pixels, and a border of 2 puts them on
    // whole ones. For 1.5 the nearest multiple of 0.5 is expected: 0.3 goes to 0.5, 0.2 to 0, and
    // both far edges to 10.5.
    struct Case {
        double border;
        Rect expected;
    } cases[] = {{1, Rect(0.5, 0.5, 10, 10)}, {2, Rect(0, 0, 11, 11)}, {1.5, Rect(0.5, 0, 10, 10.5)}};
    for (const Case &c : cases) {
        GraphicFixture f;
        auto g = QMGraphic::makeWithCanvas<Bordered>(&f.canvas);
        f.root->addGraphic(g);
        f.canvas.graphics.push_back(g.get());
        g->border = c.border;
        g->setFrame({0.3, 0.2, 10.3, 10.5});
        g->sharpen();
        expectNear(g->rectInCanvasSpace(), c.expected, 1e-9);
    }
}

TEST(QMRectangularGraphicAnchor, MovingTheAnchorLeavesARotatedShapeInPlace)
{
    GraphicFixture f;
    auto g = f.makeRect();
    g->setRotation(45);
    g->setScaleX(1.5);
    Rect before = g->rectInCanvasSpace();
    // The position has to make up for the moved anchor, through rotation and scale, or the shape
    // would jump on the canvas.
    g->setAnchorWithoutMovingCanvasShapeTo({37, -12});
    EXPECT_EQ(g->anchor(), Point(37, -12));
    expectNear(g->rectInCanvasSpace(), before);
    g->centerAnchor();
    expectNear(g->rectInCanvasSpace(), before);
    // The anchor is by definition the origin of shape space. Once it is centred, the rectangle's
    // middle must therefore lie at (0, 0) there.
    expectNear(g->shapeFromGroupTransform().apply(g->anchor()), {0, 0});
    expectNear(g->rectInShapeSpace().center(), {0, 0}, 1e-9);
}

TEST(QMRectangularGraphicAnchor, DisplayedAnchorMovesTheWholeGraphic)
{
    for (bool flipped : {false, true}) {
        GraphicFixture f;
        f.canvas.flipped = flipped;
        auto g = f.makeRect();
        g->setDisplayAnchor({12, 34});
        EXPECT_NEAR(g->displayAnchorX(), 12, 1e-9);
        EXPECT_NEAR(g->displayAnchorY(), 34, 1e-9);
        EXPECT_EQ(g->rectInGroupSpace().size, Size(100, 100));
        // Resizing must leave the displayed anchor alone. The height is the harder case on a
        // flipped canvas, where the displayed y depends on it.
        g->setDisplayWidth(40);
        EXPECT_EQ(g->width(), 40);
        EXPECT_NEAR(g->displayAnchorX(), 12, 1e-9);
        g->setDisplayHeight(20);
        EXPECT_EQ(g->height(), 20);
        EXPECT_NEAR(g->displayAnchorY(), 34, 1e-9) << flipped;
    }
}

// Placing and autoresizing ---------------------------------------------------------------------

class MinimalSized : public QMRectangularGraphic {
public:
    // Far below the sizes used here, so it limits nothing until a test raises it.
    Size minimal{0.001, 0.001};
    Size minimalValidSizeByInvalidatingForProposedRect(const Rect &) override { return minimal; }
};

// Takes the graphic's autoresizing context and clears the flag, so that setXYWidthHeight handles
// the call as a direct change.
QMGraphicContext modificationContext(QMRectangularGraphic &g)
{
    QMGraphicContext c = g.autoresizingContext();
    c.isAutoresizing = false;
    return c;
}

TEST(QMRectangularGraphicPlacing, NegativeSizesFlipTheProposal)
{
    GraphicFixture f;
    auto g = f.makeRect();
    // A width of -30 from x = 10 spans -20 to 10, so the frame starts at -20 with a width of 30.
    g->setXYWidthHeight(10, 10, -30, 20, QMAnchorHandlingKeep, modificationContext(*g));
    EXPECT_EQ(g->frame(), Rect(-20, 10, 30, 20));
}

TEST(QMRectangularGraphicPlacing, MinimalSizeGrowsAwayFromAKeptEdge)
{
    // With a minimum of 50, the first proposal keeps the right edge at 100 and grows to the left,
    // and the second keeps the left edge at 0 and grows to the right. The third starts at 40,
    // already under the minimum, and stays at 40: it neither shrinks to 30 nor jumps to 50.
    struct Case {
        Rect start, proposal, expected;
    } cases[] = {{{0, 0, 100, 100}, {80, 0, 20, 100}, {50, 0, 50, 100}},
                 {{0, 0, 100, 100}, {0, 0, 20, 100}, {0, 0, 50, 100}},
                 {{0, 0, 40, 40}, {0, 0, 30, 30}, {0, 0, 40, 40}}};
    for (const Case &c : cases) {
        GraphicFixture f;
        auto g = QMGraphic::makeWithCanvas<MinimalSized>(&f.canvas);
        f.root->addGraphic(g);
        g->setFrame(c.start);
        // Raised only after the start frame is set, since the third case begins with a frame
        // smaller than this.
        g->minimal = {50, 50};
        g->setXYWidthHeight(c.proposal.origin.x, c.proposal.origin.y, c.proposal.size.width,
                            c.proposal.size.height, QMAnchorHandlingKeep, modificationContext(*g));
        EXPECT_EQ(g->frame(), c.expected);
    }
}

TEST(QMRectangularGraphicPlacing, ProportionalAnchorKeepsItsRelativePlace)
{
    GraphicFixture f;
    auto g = f.makeRect();
    g->setFrame({-50, -50, 100, 100}); // anchor at the centre
    // The anchor was halfway along both sides and must be halfway again, which in the new
    // rectangle is (50, -20).
    g->setXYWidthHeight(-50, -50, 200, 60, QMAnchorHandlingProportional, modificationContext(*g));
    expectNear(g->rectInGroupSpace(), Rect(-50, -50, 200, 60));
    expectNear(g->anchor(), g->rectInGroupSpace().center());

    auto h = f.makeRect();
    h->setFrame({-110, 0, 100, 100}); // anchor 10 beyond the maximum-X edge
    h->setXYWidthHeight(-110, 0, 150, 100, QMAnchorHandlingProportional, modificationContext(*h));
    // Beyond an edge the distance counts and not the proportion: the gap stays 10 and does not
    // grow to 15 with the width.
    EXPECT_NEAR(h->anchorX() - h->rectInGroupSpace().maxX(), 10, 1e-9);
    EXPECT_NEAR(h->width(), 150, 1e-9);
}

TEST(QMRectangularGraphicPlacing, DefaultAnchorOnAFlippedCanvas)
{
    GraphicFixture f;
    f.canvas.flipped = true;
    auto g = f.makeRect();
    g->setAnchor({0, 0});
    g->setPosition({0, 0});
    g->setXYWidthHeight(0, 0, 40, 30, QMAnchorHandlingDefault, modificationContext(*g));
    // On a flipped canvas the default corner lies at the far end of the height, so the anchor's y
    // is 30 and the position's -30, which together place the rectangle at 0.
    EXPECT_EQ(g->anchor(), Point(0, 30));
    EXPECT_EQ(g->position(), Point(0, -30));
    EXPECT_EQ(g->height(), 30);
}

TEST(QMRectangularGraphicPlacing, EffectiveSpringsAndFrameCompatibility)
{
    GraphicFixture f;
    auto g = f.makeRect();
    auto s = QMRectangularGraphic::effectiveFlexible(*g, 2, f.root.get());
    EXPECT_TRUE(s.minX && s.maxX && s.minY && s.maxY && s.width && s.height);
    // Compatibility 2 freed all six springs; at 1 the width and height are fixed. The later check
    // shows that this holds even when the graphic's own flexibleWidth is set.
    s = QMRectangularGraphic::effectiveFlexible(*g, 1, f.root.get());
    EXPECT_FALSE(s.width || s.height);
    g->setFlexibleWidth(true);
    auto frame = f.makeRect();
    s = QMRectangularGraphic::effectiveFlexible(*g, 1, frame.get());
    EXPECT_FALSE(s.width);
    EXPECT_EQ(g->frameCompatibility(), 2);
    g->setRotation(10);
    // Unrotated, the graphic had compatibility 2. A rotation of 10 degrees brings it down to 1.
    g->validateFlexibility();
    EXPECT_EQ(g->frameCompatibility(), 1);
}

TEST(QMRectangularGraphicPlacing, FramesReLayOutTheirGraphicsThroughTheSprings)
{
    class Frame : public QMRectangularGraphic {
    public:
        // Accepts any graphic, so that g below finds this frame.
        bool isValidForGraphic(const QMGraphic &) const override { return true; }
    };
    GraphicFixture f;
    auto frame = QMGraphic::makeWithCanvas<Frame>(&f.canvas);
    f.root->addGraphic(frame);
    f.root->frames.push_back(frame.get());
    auto g = f.makeRect();
    g->setFrame({0, 0, 20, 20});
    g->setAnchor({10, 10});
    g->setFlexibleWidth(true);
    // The flexible width already gives the axis one spring, so switching off the right margin does
    // not force the left one on.
    g->setFlexibleMaxX(false);
    EXPECT_FALSE(g->flexibleMinX());
    EXPECT_TRUE(g->hasFrame());
    EXPECT_TRUE(g->dependsOnFrame(frame.get()));
    f.canvas.lockAutoresizing();
    g->resizeWithFrame(frame.get(), {0, 0, 100, 100}, {0, 0, 200, 100});
    f.canvas.unlockAutoresizing();
    // In the old frame g spans 10 to 30, with fixed margins of 10 on the left and 70 on the right.
    // In the frame of 200 that leaves 200 - 10 - 70 = 120 for the width. The frame's height did
    // not change, so y and height stay.
    expectNear(g->rectInGroupSpace(), Rect(10, 10, 120, 20));
}

TEST(QMRectangularGraphicPlacing, AutoresizingContextOfTheRootGroupHasNoFrame)
{
    // The root is not laid out within a frame, so the values that describe one stay empty, while
    // its own rectangle is still supplied.
    GraphicFixture f;
    QMGraphicContext c = f.root->autoresizingContext();
    EXPECT_TRUE(c.isAutoresizing);
    EXPECT_TRUE(c.rectInShapeSpace.has_value());
    EXPECT_EQ(c.frame, nullptr);
    EXPECT_FALSE(c.frameCompatibility.has_value());
    EXPECT_FALSE(c.canvasFromGroupTransform.has_value());
}

} // namespace
