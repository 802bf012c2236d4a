/*
 * Checks the state a QMRectangularGraphic stores: the values it starts with, what an archive keeps
 * or fills in, how older archives are migrated, and which limits the setters apply. Archives are
 * either written from a live graphic or put together key by key, then read back through one
 * decoding helper. Further tests cover the notices sent to the canvas, the rule that an axis keeps
 * a flexible spring, undo, and the attributes listed for the inspector.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include "common/ExternalTool.h"
#include "GraphicTestSupport.h"
#include "graphics/QMRectangularGraphic.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

using namespace qm;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Registers the classes before decoding so that the class name in the archive can be matched to a
// type. Callers check the result before using it, since it is null when the root object is not of
// this class.
std::shared_ptr<QMRectangularGraphic> decodeRectangularGraphic(const QByteArray &data)
{
    QMRectangularGraphic::registerArchiveClasses();
    return KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMRectangularGraphic>();
}

TEST(QMRectangularGraphic, NewGraphicOccupiesTheSameGroupRectOnBothKindsOfCanvas)
{
    for (bool flipped : {false, true}) {
        GraphicFixture f;
        f.canvas.flipped = flipped;
        auto g = f.makeRect();
        // The stored values differ but the place is the same: on a flipped canvas the frame starts
        // at -100 and the anchor at 100, and -100 + 100 = 0.
        EXPECT_EQ(g->frame(), flipped ? Rect(0, -100, 100, 100) : Rect(0, 0, 100, 100));
        EXPECT_EQ(g->anchor(), flipped ? Point(0, 100) : Point(0, 0));
        EXPECT_EQ(g->rectInGroupSpace(), Rect(0, 0, 100, 100));
        EXPECT_TRUE(g->isKeepingAnchorAtDefaultPosition());
        EXPECT_FALSE(g->flexibleMinX());
        EXPECT_TRUE(g->flexibleMaxX());
        EXPECT_TRUE(g->flexibleMinY());
        EXPECT_FALSE(g->flexibleMaxY());
    }
}

TEST(QMRectangularGraphic, ArchiveRoundTripKeepsEveryStoredValue)
{
    GraphicFixture f;
    auto g = f.makeRect();
    // Geometry, scale and flags are moved away from their defaults, so that a key lost on the way
    // would come back as its default and fail the comparison.
    g->setFrame({1.5, -2.25, 30, 40});
    g->setAnchor({7, 8});
    g->setRotation(33);
    g->setScaleX(-2);
    g->setScaleY(0.5);
    g->setFlexibleWidth(true);
    g->setFlexibleMinX(true);
    g->setShowTransformsInterface(true);
    g->setIsKeepingAnchorAtDefaultPosition(false);
    g->setName("Shape");
    g->setVisibilityMode(2);
    g->setIsHidden(true);
    QMRectangularGraphic::registerArchiveClasses();
    QByteArray data = KeyedArchiver::archivedDataWithRootObject(ArchiveValue(g));
    auto back = decodeRectangularGraphic(data);
    ASSERT_TRUE(back);
    for (const char *key : {"x", "y", "width", "height", "anchorX", "anchorY", "rotation", "scaleX", "scaleY",
                            "flexibleMinX", "flexibleMaxX", "flexibleMinY", "flexibleMaxY", "flexibleWidth",
                            "flexibleHeight", "showTransformsInterface", "isKeepingAnchorAtDefaultPosition", "name",
                            "isHidden", "visibilityMode"})
        EXPECT_TRUE(back->valueForKey(key) == g->valueForKey(key)) << key;

    // An independent reader sees the same keys and values.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(data);
    // Python opens the file by name, so buffered bytes must reach the disk first.
    file.flush();
    // The script starts from the root reference under $top and looks it up in $objects. The class
    // and the name are references into that list as well, while numbers and flags are stored in
    // the object itself.
    const QByteArray out = qmtest::runTool("python3", {"-c",
                             "import plistlib,sys\n"
                             "p=plistlib.load(open(sys.argv[1],'rb'))\n"
                             "o=p['$objects']; r=o[p['$top']['root']]\n"
                             "print(o[r['$class']]['$classname'], r['x'], r['scaleX'], r['flexibleWidth'], "
                             "o[r['name']])",
                             file.fileName()});
    // Reals print as Python floats, hence -2.0, and trimming removes the newline that print adds.
    EXPECT_EQ(QString::fromUtf8(out).trimmed(), "QMRectangularGraphic 1.5 -2.0 True Shape");
}

TEST(QMRectangularGraphic, MissingKeysReadAsTheFormatsDefaults)
{
    // Only the width is written. The vertical springs then read as fixed minimum and flexible
    // maximum, the reverse of a newly made graphic, so decoding must not reuse the values of a new
    // one.
    auto g = decodeRectangularGraphic(archiveWithKeys("QMRectangularGraphic", [](KeyedArchiver &c) { c.encodeDouble(20, "width"); }));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->scaleX(), 1);
    EXPECT_EQ(g->scaleY(), 1);
    EXPECT_TRUE(g->isKeepingAnchorAtDefaultPosition());
    EXPECT_FALSE(g->flexibleMinX());
    EXPECT_TRUE(g->flexibleMaxX());
    EXPECT_FALSE(g->flexibleMinY());
    EXPECT_TRUE(g->flexibleMaxY());
    EXPECT_EQ(g->width(), 20);
    EXPECT_EQ(g->height(), 1); // below the size limit
}

TEST(QMRectangularGraphic, HostileGeometryFromArchivesIsLimited)
{
    double inf = std::numeric_limits<double>::infinity();
    // The values pass through the archiver before the decoder sees them, so the results show what
    // both do together.
    auto g = decodeRectangularGraphic(archiveWithKeys("QMRectangularGraphic", [&](KeyedArchiver &c) {
        c.encodeDouble(0, "scaleX");
        c.encodeDouble(kNaN, "scaleY");
        c.encodeDouble(0, "width");
        c.encodeDouble(inf, "height");
        c.encodeDouble(kNaN, "x");
        c.encodeDouble(-inf, "anchorY");
        c.encodeDouble(kNaN, "rotation");
    }));
    ASSERT_TRUE(g);
    // A scale of 0 would flatten the shape and leave its matrix without an inverse. The magnitude
    // is compared because the sign does not matter here.
    EXPECT_GE(std::abs(g->scaleX()), 0.001);
    EXPECT_TRUE(std::isfinite(g->scaleY()));
    EXPECT_GE(std::abs(g->scaleY()), 0.001);
    EXPECT_EQ(g->width(), 1);
    EXPECT_TRUE(std::isfinite(g->height()));
    // The archiver writes a NaN as 0 and an infinity as the largest real an archive may hold.
    EXPECT_EQ(g->x(), 0);
    EXPECT_EQ(g->anchorY(), -KeyedUnarchiver::kMaximumReal);
    EXPECT_EQ(g->rotation(), 0);
    // The separate limits have to add up to usable transforms, in both directions.
    EXPECT_TRUE(g->shapeFromGroupTransform().isFinite());
    EXPECT_TRUE(g->groupFromShapeTransform().isInvertible());
}

TEST(QMRectangularGraphic, MigrationMovesTheRectangleOffsetIntoTheAnchor)
{
    // From version 150 the offset (10, 20) is added to the anchor (5, 5), giving (15, 25) and a
    // position of zero. On a flipped canvas the height of 30 is added as well, 5 + 20 + 30 = 55,
    // and the position becomes -30. Version 200 is left as it is.
    struct Case {
        int version;
        bool flipped;
        Point anchor;
        Point origin;
    } cases[] = {{150, false, {15, 25}, {0, 0}}, {150, true, {15, 55}, {0, -30}}, {200, false, {5, 5}, {10, 20}}};
    for (const Case &c : cases) {
        GraphicFixture f;
        f.canvas.flipped = c.flipped;
        auto g = decodeRectangularGraphic(archiveWithKeys("QMRectangularGraphic", [](KeyedArchiver &k) {
            k.encodeDouble(10, "x");
            k.encodeDouble(20, "y");
            k.encodeDouble(40, "width");
            k.encodeDouble(30, "height");
            k.encodeDouble(5, "anchorX");
            k.encodeDouble(5, "anchorY");
        }));
        f.root->addGraphic(g);
        // The canvas must be attached before migrating, because its orientation decides where the
        // anchor goes.
        g->setCanvas(&f.canvas);
        g->migrateFromVersion(c.version);
        EXPECT_EQ(g->anchor(), c.anchor) << c.version << c.flipped;
        EXPECT_EQ(g->position(), c.origin) << c.version << c.flipped;
    }
}

TEST(QMRectangularGraphic, SettersPassUnboundValuesThroughTheLimits)
{
    for (bool flipped : {false, true}) {
        GraphicFixture f;
        f.canvas.flipped = flipped;
        auto g = f.makeRect();
        g->setWidth(0.5);
        EXPECT_EQ(g->width(), 1);
        g->setX(kNaN);
        EXPECT_EQ(g->x(), 0);
        g->setY(kNaN);
        // On a flipped canvas a displayed 0 is stored as minus the height, so y() is only required
        // to be finite and the exact value is checked through displayY.
        EXPECT_TRUE(std::isfinite(g->y()));
        EXPECT_EQ(g->displayY(), 0);
        g->setAnchorY(std::numeric_limits<double>::infinity());
        EXPECT_TRUE(std::isfinite(g->anchorY()));
        g->setScaleX(0);
        EXPECT_EQ(g->scaleX(), 0.001);
    }
}

TEST(QMRectangularGraphic, MovingTheRootGroupAnchorAnnouncesTheOriginTypeOnce)
{
    GraphicFixture f;
    // Both coordinates change in one call, yet the canvas must hear of it once before and once
    // after. The anchor of an ordinary graphic sends no such notice.
    f.root->setAnchor({5, 6});
    EXPECT_EQ(f.canvas.originTypeWill, 1);
    EXPECT_EQ(f.canvas.originTypeDid, 1);
    auto g = f.makeRect();
    g->setAnchor({1, 1});
    EXPECT_EQ(f.canvas.originTypeWill, 1);
}

TEST(QMRectangularGraphic, EachAxisKeepsOneFlexibleSpring)
{
    GraphicFixture f;
    auto g = f.makeRect();
    // A new graphic has only the maximum side flexible in x, so switching that off must turn the
    // minimum side on. In y the sides are the other way round.
    g->setFlexibleMaxX(false);
    EXPECT_TRUE(g->flexibleMinX());
    g->setFlexibleMinY(false);
    EXPECT_TRUE(g->flexibleMaxY());

    // Nothing is forced while undoing.
    auto h = f.makeRect();
    f.document.m_undo->beginUndoGrouping();
    // The minimum side goes on first, so switching off the maximum side leaves one flexible spring
    // and forces nothing.
    h->setFlexibleMinX(true);
    h->setFlexibleMaxX(false);
    f.document.m_undo->endUndoGrouping();
    h->setFlexibleMinX(false); // forces the max side back on
    EXPECT_TRUE(h->flexibleMaxX());
    f.document.m_undo->closeEventGroup();
    f.document.m_undo->undo();
    f.document.m_undo->undo();
    // After both undos h must have the springs of a new graphic. Forcing a side on while undoing
    // would disturb the values being restored.
    EXPECT_FALSE(h->flexibleMinX());
    EXPECT_TRUE(h->flexibleMaxX());
}

TEST(QMRectangularGraphic, AttributesAndLimitsForTheInspector)
{
    QMRectangularGraphic g;
    QStringList names;
    for (const auto &a : g.attributes())
        names.append(a->name());
    // Comparing whole lists checks the order of the attributes as well as their names.
    EXPECT_EQ(names, QStringList({"visibilityMode", "displayAnchorX", "displayAnchorY", "displayWidth",
                                  "displayHeight", "displayFrame", "displayFrameSize", "displayFrameOrigin",
                                  "position", "displayRotation", "displayScaleX", "displayScaleY", "displayX",
                                  "displayY"}));
    auto frame = g.attributeWithName("displayFrame");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->description(), "Position & Size");
    EXPECT_EQ(frame->propertyExpressions().size(), 4u);
    // Takes a value and a key and returns the limited value, so an entry can be checked without
    // changing the graphic. The displayed keys follow the same bounds as the setters: size 1,
    // scale 0.001, and 0 for NaN.
    EXPECT_EQ(g.limitValue(0.5, "displayWidth"), 1);
    EXPECT_EQ(g.limitValue(kNaN, "displayX"), 0);
    EXPECT_EQ(g.limitValue(0, "displayScaleY"), 0.001);
}

} // namespace
