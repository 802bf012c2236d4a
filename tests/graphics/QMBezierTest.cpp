/*
 * Checks the bezier model from creation to archive: initial values, conversion from a platform
 * path, undoable setters, editing state, keyed archiving and hit testing. Data for single points,
 * such as alignment and variable bindings, is keyed by point identifier and not by index, so
 * several tests follow an identifier through deletion, duplication, splitting, decoding and undo.
 * Undo checks close the event group first, because changes within one group fold into a single
 * step. Archive tests encode a real bezier or write chosen keys by hand, then decode the bytes and
 * inspect what was kept, migrated, repaired or refused.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BezierTestSupport.h"
#include "common/TestViewTransformer.h"
#include "graphics/QMArchivedBezierPath.h"
#include "library/QMNullItem.h"
#include "platform/ArchiveError.h"
#include "platform/Logger.h"

using namespace qm;
using namespace pathmodel;

namespace {

// A path written in the old form: a platform path and per-contour alignment codes.
class OldPath : public Archivable {
public:
    OldPath(BezierPath outline, ArchiveValue alignment) : m_outline(std::move(outline)), m_alignment(std::move(alignment)) {}
    // The object is stored under the real path's class name, so decoding hands these old keys to
    // QMPath and not to this class.
    QString archiveClassName() const override { return QStringLiteral("QMPath"); }
    void encodeWithCoder(KeyedArchiver &coder) override
    {
        coder.encodeObject(ArchiveValue(std::make_shared<QMArchivedBezierPath>(m_outline)), QStringLiteral("bezierPath"));
        coder.encodeObject(m_alignment, QStringLiteral("contoursAlignment"));
    }
    // Empty because this class is used for writing; reading is done by the class named in the
    // archive.
    void initWithCoder(KeyedUnarchiver &) override {}

private:
    BezierPath m_outline;
    ArchiveValue m_alignment;
};

} // namespace

// Model and factory --------------------------------------------------------------------------

TEST(QMBezier, NewBezierHasTheInitialValues)
{
    BezierFixture f;
    auto b = f.make<QMBezier>();
    EXPECT_EQ(b->name(), "Bezier");
    // No fill is represented by an item object, not by a null pointer.
    EXPECT_TRUE(std::dynamic_pointer_cast<QMNullItem>(b->fill()));
    EXPECT_EQ(b->strokeColor(), f.library().blackColor());
    EXPECT_TRUE(b->path()->isEmpty());
    EXPECT_EQ(b->miterLimit(), 10);
    EXPECT_EQ(b->lineCapStyle(), 0);
    EXPECT_EQ(b->lineJoinStyle(), 0);
    EXPECT_EQ(b->windingRule(), 0);
    EXPECT_TRUE(b->pathPointData().empty());
    EXPECT_FALSE(b->wantsExtension());
    EXPECT_TRUE(b->isGradientBasedOnPathBounds());
    EXPECT_FALSE(b->supportsText());
}

TEST(QMBezier, FactoryConvertsThePlatformPathAndRefusesAnEmptyOne)
{
    BezierFixture f;
    // An empty path yields a null pointer, so callers have to check the result before using it.
    EXPECT_EQ(QMBezier::bezierWithBezierPath(BezierPath(), &f.canvas), nullptr);

    BezierPath p;
    p.moveTo({5, 5});
    p.lineTo({25, 5});
    p.lineTo({25, 15});
    p.closePath();
    p.setLineCap(LineCap::Round);
    p.setWindingRule(WindingRule::EvenOdd);
    p.setLineJoin(LineJoin::Bevel);
    auto b = QMBezier::bezierWithBezierPath(p, &f.canvas);
    ASSERT_TRUE(b);
    // Styles are kept as integer codes; the round cap and the even-odd rule both map to 1.
    EXPECT_EQ(b->lineCapStyle(), 1);
    EXPECT_EQ(b->windingRule(), 1);
    EXPECT_EQ(b->lineJoinStyle(), 0); // join and miter keep the initial values
    // The points run from (5, 5) to (25, 15), which gives a width of 20 and a height of 10.
    EXPECT_EQ(b->frame(), Rect(5, 5, 20, 10));
}

TEST(QMBezier, OutlineCarriesOnlyLineAttributesThatDifferFromTheDefaults)
{
    BezierFixture f;
    auto b = f.bezier(square());
    auto plain = b->drawingPathInShape();
    ASSERT_TRUE(plain);
    // The expected limit is read from a fresh platform path, so the check follows whatever default
    // the platform type has.
    EXPECT_EQ(plain->miterLimit(), BezierPath().miterLimit());
    EXPECT_EQ(plain->lineCap(), LineCap::Butt);
    b->setMiterLimit(4);
    b->setLineJoinStyle(1);
    b->setWindingRule(1);
    auto changed = b->drawingPathInShape();
    EXPECT_EQ(changed->miterLimit(), 4);
    EXPECT_EQ(changed->lineJoin(), LineJoin::Round);
    EXPECT_EQ(changed->windingRule(), WindingRule::EvenOdd);
}

TEST(QMBezier, MiterJoinGrowsTheStrokeRectangle)
{
    BezierFixture f;
    auto b = f.bezier(square());
    b->setStrokeWidth(2);
    // The qualified call runs the base class's calculation on the same object, so the difference
    // between the two rectangles is what the bezier adds for its join.
    Rect base = b->QMPathGraphic::calculateDrawingRectForStrokeInCanvasSpace();
    Rect miter = b->calculateDrawingRectForStrokeInCanvasSpace();
    // The negative inset grows the rectangle by 10 on all sides, which is half the stroke width of
    // 2 times the initial miter limit of 10.
    EXPECT_EQ(miter, base.insetBy(-10, -10));
    // A round join has no tip, so the extra margin goes away.
    b->setLineJoinStyle(1);
    EXPECT_EQ(b->calculateDrawingRectForStrokeInCanvasSpace(), base);
}

TEST(QMBezier, FlippingBothWaysMirrorsThroughTheCentreOfTheBounds)
{
    BezierFixture f;
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 0}, {10, 4}})}));
    Rect before = b->frame();
    // Mirroring on both axes is a half turn about the centre (5, 2): a point (x, y) goes to (10 -
    // x, 4 - y). That swaps the corners (0, 0) and (10, 4) and leaves the bounds alone.
    b->flipVertical(true, true);
    EXPECT_EQ(b->frame(), before);
    expectPoint(b->path()->positionOfPointAtIndex(0, 0), {10, 4});
    expectPoint(b->path()->positionOfPointAtIndex(2, 0), {0, 0});
}

TEST(QMBezier, MovingChangesTheAnchorOrThePathOnly)
{
    BezierFixture f;
    auto b = f.bezier(square());
    Point anchor = b->anchor();
    b->moveByOffset({3, 4});
    EXPECT_EQ(b->anchor(), anchor + Point(3, 4));
    // The frame is in the path's own coordinates, so shifting the anchor does not show in it.
    EXPECT_EQ(b->frame(), Rect(0, 0, 10, 10));
    // The counterpart of the move above: the path shifts under a fixed anchor.
    b->moveRelativeToAnchorByOffset({1, 2});
    EXPECT_EQ(b->anchor(), anchor + Point(3, 4));
    EXPECT_EQ(b->frame(), Rect(1, 2, 10, 10));
}

TEST(QMBezier, InspectorSectionsFollowTheEditingState)
{
    BezierFixture f;
    auto b = f.bezier(square());
    EXPECT_TRUE(b->wantsInspectorForProtocol("QMBezierPositionProtocol"));
    EXPECT_FALSE(b->wantsInspectorForProtocol("QMControlPointProtocol"));
    // Selecting a point switches the inspector from the position of the whole bezier to that of
    // the control point.
    f.select(*b, {f.point(*b, 1)});
    EXPECT_FALSE(b->wantsInspectorForProtocol("QMBezierPositionProtocol"));
    EXPECT_TRUE(b->wantsInspectorForProtocol("QMControlPointProtocol"));
}

// Path and line-style setters ----------------------------------------------------------------

TEST(QMBezier, PathChangesOfOneUndoGroupCoalesce)
{
    BezierFixture f;
    auto b = f.bezier(square());
    auto original = b->path();
    for (double dx : {1.0, 2.0}) {
        // A copy is changed and set, so the path object that undo has to bring back stays as it
        // was.
        auto copy = b->path()->copy();
        copy->moveByOffset({dx, 0});
        b->setPath(copy);
    }
    // The second copy starts from the first result, so the offsets add up to 1 + 2 = 3.
    EXPECT_EQ(b->frame(), Rect(3, 0, 10, 10));
    EXPECT_EQ(b->controlPointGizmos(), b->path()->controlPoints());
    // Both changes lie in the group that ends here, so one undo takes back the two of them.
    f.document.m_undo->closeEventGroup();
    EXPECT_EQ(f.document.m_undo->undoActionName(), "Change Path");
    f.document.m_undo->undo();
    // This compares pointers: undo puts back the same path object, not an equal one.
    EXPECT_EQ(b->path(), original);
    EXPECT_FALSE(f.document.m_undo->canUndo());
}

TEST(QMBezier, HandlesReadBeforeAnEditFollowIt)
{
    // Round points, so the selected point's handles join the list.
    const auto roundPath = [] {
        return makePath({ContourSpec{{pt(0, 0, 0, {-2, 0}, {2, 0}), pt(1, 10, 0, {0, -2}, {0, 2}),
                                     pt(2, 10, 10, {2, 0}, {-2, 0})},
                                    true}});
    };
    struct Case {
        const char *edit;
        // The fixture is passed along for the undo case, which needs the document's undo manager.
        std::function<void(QMBezier &, BezierFixture &)> apply;
    };
    const Case cases[] = {
        {"new path", [](QMBezier &b, BezierFixture &) { b.setPath(square(20)); }},
        {"moved", [](QMBezier &b, BezierFixture &) { b.moveRelativeToAnchorByOffset({3, 4}); }},
        {"flipped", [](QMBezier &b, BezierFixture &) { b.flipVertical(true, false); }},
        {"point selected", [](QMBezier &b, BezierFixture &) { b.setSelection({cp(*b.path(), 1, 0, QMControlPointTypeCentral)}); }},
        {"next point", [](QMBezier &b, BezierFixture &) { b.selectSubsequentPathPoint(); }},
        {"previous point", [](QMBezier &b, BezierFixture &) { b.selectPreviousPathPoint(); }},
        // The list handed in is the one the new path replaces.
        {"all through its own list", [](QMBezier &b, BezierFixture &) { b.setSelection(b.controlPointGizmos()); }},
        {"undone",
         [](QMBezier &b, BezierFixture &f) {
             // The replacement is put in its own closed group, so the undo that follows takes back
             // the new path and nothing from the setup.
             b.setPath(square(20));
             f.document.m_undo->closeEventGroup();
             f.document.m_undo->undo();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edit);
        BezierFixture f;
        auto b = f.bezier(roundPath());
        BezierFixture::select(*b, {f.point(*b, 0)});
        f.settle();
        // This read is part of the scenario. The handles have been asked for once before the edit,
        // so a list kept from that moment would differ from the path's afterwards.
        ASSERT_FALSE(b->controlPointGizmos().empty());
        c.apply(*b, f);
        EXPECT_EQ(b->controlPointGizmos(), b->path()->controlPoints());
    }
}

TEST(QMBezier, LineStyleSettersRegisterEveryTime)
{
    struct Case {
        const char *action;
        std::function<void(QMBezier &)> set;
        int steps;
    };
    // The line cap case writes back the value already set and still expects a step, so these
    // setters must not return early when nothing changes. The miter case sets three values in one
    // group and expects a single step.
    const Case cases[] = {
        {"Change Line Cap Style", [](QMBezier &b) { b.setLineCapStyle(b.lineCapStyle()); }, 1},
        {"Change Line Join Style", [](QMBezier &b) { b.setLineJoinStyle(1); }, 1},
        {"Change Winding Rule", [](QMBezier &b) { b.setWindingRule(1); }, 1},
        // A slider drag: one step for the whole group.
        {"Change Miter Limit", [](QMBezier &b) { b.setMiterLimit(3), b.setMiterLimit(4), b.setMiterLimit(5); }, 1},
    };
    for (const Case &c : cases) {
        BezierFixture f;
        auto b = f.bezier(square());
        c.set(*b);
        f.document.m_undo->closeEventGroup();
        // The name is read before undoSteps(), which uses up the steps it counts.
        EXPECT_EQ(f.document.m_undo->undoActionName(), c.action);
        EXPECT_EQ(f.undoSteps(), c.steps) << c.action;
    }
}

TEST(QMBezier, EditingStateAndSelectedControlPoint)
{
    BezierFixture f;
    auto b = f.bezier(square());
    // With nothing selected the handle is null and its position is the zero point, so the position
    // alone cannot tell an empty selection from a handle at the origin.
    EXPECT_FALSE(b->selectedControlPointGizmo());
    EXPECT_EQ(b->positionOfSelectedControlPointGizmo(), Point());
    int built = 0;
    // The builder is a static hook shared by all beziers, and this one holds a reference to a
    // local counter. It is reset further down, before the counter goes out of scope.
    QMBezier::staticMagnetsForEditingBuilder() = [&built](QMBezier &) {
        ++built;
        return QMBezier::MagnetList();
    };
    b->setIsBeingEdited(true);
    // Entering editing builds the magnets once.
    EXPECT_EQ(built, 1);
    b->setWantsExtension(true);
    // Leaving editing also ends a pending extension.
    b->setIsBeingEdited(false);
    EXPECT_FALSE(b->wantsExtension());
    QMBezier::staticMagnetsForEditingBuilder() = nullptr;

    f.select(*b, {f.point(*b, 2)});
    ASSERT_TRUE(b->selectedControlPointGizmo());
    EXPECT_EQ(b->positionOfSelectedControlPointGizmo(), Point(10, 10));
    // Toggling the last selected point empties the selection and ends a pending extension.
    b->setWantsExtension(true);
    b->toggleSelectionOfControlPointGizmo(f.point(*b, 2));
    EXPECT_TRUE(b->selection().empty());
    EXPECT_FALSE(b->wantsExtension());
}

TEST(QMBezier, EditingMagnetsAreStoredWithoutAnUndoStep)
{
    // Every point click rebuilds them; the document must not become dirty for it.
    BezierFixture f;
    auto b = f.bezier(square());
    b->setStaticMagnetsForEditing({});
    // Three default entries are enough here, since just the size of the stored list is read back.
    b->setStaticMagnetsForEditing(QMBezier::MagnetList(3));
    EXPECT_EQ(b->staticMagnetsForEditing().size(), 3u);
    f.document.m_undo->closeEventGroup();
    EXPECT_FALSE(f.document.m_undo->canUndo());
}

// Archive ------------------------------------------------------------------------------------

TEST(QMBezier, ArchiveRoundTripKeepsPathStyleAndPointData)
{
    BezierFixture f;
    // The second argument numbers the points from 20, so the corners are 20 to 23. Starting above
    // zero shows that decoding keeps the stored identifiers instead of counting afresh.
    auto b = f.bezier(square(10, 20));
    b->setMiterLimit(3);
    b->setLineCapStyle(2);
    b->setLineJoinStyle(1);
    b->setWindingRule(1);
    // Index 1 carries identifier 21. Setting the __VAR key binds the selected point's x to the
    // variable, which creates the entry checked at the end.
    f.select(*b, {f.point(*b, 1)});
    b->setValueForKey(Value(std::static_pointer_cast<Object>(f.v)), "displayControlPointX__VAR");
    // The setter replaces the whole map. The lambda therefore starts from the current data and
    // adds the entry for 23, so the binding of 21 is not lost.
    b->setPathPointData([&] {
        auto data = b->pathPointData();
        data[23] = QMBezierPathPointData::bezierPathPointData()->dataWithXAlignment(2, 1);
        return data;
    }());

    auto d = f.decode(f.encode(b));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->miterLimit(), 3);
    EXPECT_EQ(d->lineCapStyle(), 2);
    EXPECT_EQ(d->lineJoinStyle(), 1);
    EXPECT_EQ(d->windingRule(), 1);
    EXPECT_EQ(ids(*d->path(), 0), (std::vector<std::int64_t>{20, 21, 22, 23}));
    // One entry comes from the binding on 21 and one from the alignment on 23; the two untouched
    // corners have none.
    ASSERT_EQ(d->pathPointData().size(), 2u);
    EXPECT_EQ(d->pathPointData().at(23)->xAlignment(), 2);
    auto provider = d->pathPointData().at(21)->providerCentralX();
    ASSERT_TRUE(provider);
    // The bound point took over the variable's value, so the constant part of the expression is 0.
    EXPECT_EQ(provider->expression(), "v + 0");
    // The provider must report to the decoded bezier and not to the one that was encoded.
    EXPECT_EQ(provider->delegate(), d.get());
}

TEST(QMBezier, ArchiveReadsInPythonsPlistlib)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Without an interpreter there is nothing to read the archive with, so the test is skipped and
    // does not fail.
    if (python.isEmpty())
        GTEST_SKIP() << "python3 missing";
    BezierFixture f;
    auto b = f.bezier(square(10, 4));
    // The square is numbered from 4, so identifier 6 belongs to its third corner.
    b->setPathPointData({{6, QMBezierPathPointData::bezierPathPointData()->dataWithXAlignment(0, 2)}});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bezier.plist"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(f.encode(b));
    // Closing flushes the buffered bytes; the other process could otherwise read a partial file.
    out.close();
    // A keyed archive is a flat list of objects that refer to each other by UID. The helper val
    // follows one such reference and returns plain values unchanged, so the script works whether a
    // value is stored inline or in the list.
    const char *script = R"(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    p = plistlib.load(f)
objs = p['$objects']
def val(x): return objs[x.data] if isinstance(x, plistlib.UID) else x
root = val(p['$top']['root'])
print(val(root['$class'])['$classname'], val(root['miterLimit']), val(root['lineCapStyle']),
      val(root['lineJoinStyle']), val(root['windingRule']))
print(val(val(root['path'])['$class'])['$classname'])
data = val(root['pathPointData'])
print(val(data['$class'])['$classname'])
for k, v in zip(data['NS.keys'], data['NS.objects']):
    entry = val(v)
    print(val(k), val(entry['$class'])['$classname'], entry['xAlignment'], entry['yAlignment'],
          val(entry['providerCentralX']))
)";
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), file});
    // The wait is limited to one minute, so a hanging interpreter fails the test instead of
    // blocking the run.
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The provider prints as $null, the placeholder a keyed archive uses for a nil reference. The
    // miter limit prints as 10.0 because it is stored as a real number.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              "QMBezier 10.0 0 0 0\nQMPath\nNSDictionary\n6 QMBezierPathPointData 0 2 $null\n");
}

TEST(QMBezier, MissingKeysReadAsTheirArchiveDefaults)
{
    BezierFixture f;
    // The archive holds a root object of the right class with no keys, so all values read below
    // are fallbacks.
    auto b = f.decode(archiveOfClass("QMBezier", [](KeyedArchiver &) {}));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->windingRule(), 0);
    EXPECT_EQ(b->miterLimit(), 0); // not 10: old documents said nothing
    EXPECT_TRUE(b->path()->isEmpty());
    EXPECT_TRUE(b->pathPointData().empty());
}

TEST(QMBezier, OldArchivesMigrateTheContourAlignmentToTheRightPoints)
{
    BezierFixture f;
    BezierPath outline;
    outline.moveTo({0, 0});
    outline.lineTo({10, 0});
    outline.lineTo({10, 10});
    outline.moveTo({20, 0});
    outline.lineTo({30, 0});
    // There is one inner array per contour, and x and y of a Point are the horizontal and vertical
    // alignment codes of one path point. The three and two entries match the outline's two
    // contours.
    auto alignment = ArchiveValue::array({ArchiveValue::array({Point(1, 0), Point(2, 1), Point(0.9, 0)}),
                                          ArchiveValue::array({Point(-1.5, 2), Point(1, 0)})});
    auto b = f.decode(archiveOfClass("QMBezier", [&](KeyedArchiver &c) {
        c.encodeObject(ArchiveValue(std::make_shared<OldPath>(outline, alignment)), "path");
    }));
    ASSERT_TRUE(b);
    // Points 0 … 4 in element order; codes truncate toward zero; (1, 0) is the default.
    const auto &data = b->pathPointData();
    // Points 0 and 4 have the default code and get no entry, which leaves 1, 2 and 3 of the five.
    // The code (0.9, 0) becomes (0, 0), which is not the default and so is kept.
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data.at(1)->xAlignment(), 2);
    EXPECT_EQ(data.at(1)->yAlignment(), 1);
    EXPECT_EQ(data.at(2)->xAlignment(), 0);
    EXPECT_EQ(data.at(3)->xAlignment(), -1);
    EXPECT_EQ(data.at(3)->yAlignment(), 2);
    // Once moved into the point data, the old codes are gone from the path, so there is one source
    // for the alignment.
    EXPECT_FALSE(b->path()->contoursAlignment());
    // The first point of the second contour has identifier 3, whose x code -1.5 became -1.
    EXPECT_EQ(b->alignmentOfPointAtIndex(0, 1, true), -1);
    // New points continue after the old ones, so no new point inherits old data.
    EXPECT_EQ(b->path()->nextAvailablePathPointIdentifier(), 5);
}

TEST(QMBezier, PointsDuplicatedInTheArchiveTakeCopiesOfTheirData)
{
    BezierFixture f;
    auto shared = pt(2, 5, 5);
    auto data = QMBezierPathPointData::bezierPathPointData()->dataWithXAlignment(0, 2);
    auto b = f.decode(archiveOfClass("QMBezier", [&](KeyedArchiver &c) {
        // A hand-written path is needed to place one point object in a contour twice. The nested
        // class writes the current keys under QMPath's name.
        struct Contours : Archivable {
            std::shared_ptr<QMPathPoint> p;
            QString archiveClassName() const override { return "QMPath"; }
            void encodeWithCoder(KeyedArchiver &coder) override
            {
                // The stored counter says 3 is the next free identifier, and that is the number
                // the repeated point receives.
                coder.encodeInteger(3, "availablePathPointIdentifier");
                coder.encodeObject(ArchiveValue::array({ArchiveValue::array({p, pt(1, 0, 0), p})}), "contours");
                coder.encodeObject(ArchiveValue::array({ArchiveValue(false)}), "contoursClosedStatus");
            }
            void initWithCoder(KeyedUnarchiver &) override {}
        };
        auto contours = std::make_shared<Contours>();
        contours->p = shared;
        c.encodeObject(ArchiveValue(contours), "path");
        // The archive has one data entry, for identifier 2, although two places in the contour use
        // that point.
        c.encodeObject(ArchiveValue::dictionary({{ArchiveValue(2), ArchiveValue(data)}}), "pathPointData");
    }));
    ASSERT_TRUE(b);
    // The stored order is 2, 1, 2. The first occurrence keeps its number and the second becomes 3.
    EXPECT_EQ(ids(*b->path(), 0), (std::vector<std::int64_t>{2, 1, 3}));
    ASSERT_EQ(b->pathPointData().size(), 2u);
    EXPECT_EQ(b->alignmentOfPointAtIndex(2, 0, false), 2);
    // The entries are separate objects, so the two points do not share one record.
    EXPECT_NE(b->pathPointData().at(2), b->pathPointData().at(3));
}

TEST(QMBezier, HostileArchivesAreRefusedOrRepaired)
{
    BezierFixture f;
    auto data = QMBezierPathPointData::bezierPathPointData()->dataWithXAlignment(2, 2);
    auto path = square();
    // The inner lambda captures by value, so it holds its own references to the path and the
    // dictionary while the archive is written.
    auto withData = [&](ArchiveValue dictionary) {
        return archiveOfClass("QMBezier", [=](KeyedArchiver &c) {
            c.encodeObject(ArchiveValue(path), "path");
            c.encodeObject(dictionary, "pathPointData");
        });
    };
    // Wrong types are errors.
    for (const QByteArray &bad : {
             // In order: a string as key, a path where point data belongs, a number in place of
             // the dictionary, a string in place of the path, and an alignment of 2 to the power
             // of 40, which does not fit the 32-bit code.
             withData(ArchiveValue::dictionary({{ArchiveValue("1"), ArchiveValue(data)}})),
             withData(ArchiveValue::dictionary({{ArchiveValue(1), ArchiveValue(square())}})),
             withData(ArchiveValue(7)),
             archiveOfClass("QMBezier", [](KeyedArchiver &c) { c.encodeObject(ArchiveValue("path"), "path"); }),
             archiveOfClass("QMBezierPathPointData", [](KeyedArchiver &c) { c.encodeInteger(1LL << 40, "xAlignment"); }),
         }) {
        // The bytes go straight to the unarchiver here, so the expected exception is seen as it is
        // thrown.
        EXPECT_THROW(KeyedUnarchiver::unarchiveObjectWithData(bad), ArchiveError);
    }
    // Identifiers the path does not hold (negative, huge, missing) are dropped; so are default
    // entries. One entry shared by two points becomes two.
    auto b = f.decode(withData(ArchiveValue::dictionary({{ArchiveValue(-1), ArchiveValue(data)},
                                                         {ArchiveValue(1LL << 62), ArchiveValue(data)},
                                                         {ArchiveValue(9), ArchiveValue(data)},
                                                         {ArchiveValue(0), ArchiveValue(data)},
                                                         {ArchiveValue(1), ArchiveValue(data)},
                                                         {ArchiveValue(2), ArchiveValue(
                                                              QMBezierPathPointData::bezierPathPointData())}})));
    ASSERT_TRUE(b);
    // The square holds the identifiers 0 to 3. That rules out -1, the huge number and 9, the entry
    // for 2 is a default one, and 0 and 1 remain.
    ASSERT_EQ(b->pathPointData().size(), 2u);
    EXPECT_NE(b->pathPointData().at(0), b->pathPointData().at(1));
    // Line style codes outside the platform's range read as the defaults.
    auto styled = f.decode(archiveOfClass("QMBezier", [](KeyedArchiver &c) {
        c.encodeInteger(-4, "lineCapStyle");
        c.encodeInteger(99, "lineJoinStyle");
        c.encodeInteger(7, "windingRule");
        c.encodeDouble(NAN, "miterLimit");
    }));
    ASSERT_TRUE(styled);
    EXPECT_EQ(styled->lineCapStyle(), 0);
    EXPECT_EQ(styled->lineJoinStyle(), 0);
    EXPECT_EQ(styled->windingRule(), 0);
    // Not-a-number must not reach the stroke geometry, so the check asks for a finite limit and
    // leaves the exact value open.
    EXPECT_TRUE(std::isfinite(styled->miterLimit()));
}

// Identifiers and point data -----------------------------------------------------------------

TEST(QMBezier, PointDataFirstSetIsUndoneToNoneAndRedoneWhole)
{
    BezierFixture f;
    auto b = f.bezier(square());
    ASSERT_TRUE(b->pathPointData().empty());
    // The value without data is read first, and the assertion makes sure it differs from 2;
    // otherwise set and undone states could not be told apart.
    const std::int32_t unset = b->alignmentOfPointAtIndex(2, 0, true);
    ASSERT_NE(unset, 2);
    b->setPathPointData({{2, QMBezierPathPointData::bezierPathPointData()->dataWithXAlignment(2)}});
    f.document.m_undo->closeEventGroup();
    f.document.m_undo->undo();
    EXPECT_TRUE(b->pathPointData().empty());
    EXPECT_EQ(b->alignmentOfPointAtIndex(2, 0, true), unset);
    f.document.m_undo->redo();
    // Redo must bring back the entry itself as well as the alignment derived from it.
    ASSERT_EQ(b->pathPointData().size(), 1u);
    EXPECT_EQ(b->alignmentOfPointAtIndex(2, 0, true), 2);
    // Setting only default entries leaves none again.
    b->setPathPointData({{2, QMBezierPathPointData::bezierPathPointData()}});
    EXPECT_TRUE(b->pathPointData().empty());
}

TEST(QMBezier, SelectionEmptinessBeforeEachChangeIsKeptFromTheStart)
{
    BezierFixture f;
    auto b = f.bezier(square());
    EXPECT_TRUE(b->selectionWasEmptyBeforeChange());
    const struct {
        std::vector<std::int64_t> selected;
        // The flag describes the selection before the step, not after it. Going to {1, 2} from {1}
        // gives false, clearing two points also gives false, and selecting 3 from the empty state
        // gives true.
        bool wasEmpty;
    } steps[] = {{{1}, true}, {{1, 2}, false}, {{}, false}, {{3}, true}};
    b->setIsBeingEdited(true);
    for (const auto &step : steps) {
        QMBezier::ControlPoints points;
        for (std::int64_t index : step.selected)
            points.push_back(f.point(*b, index));
        b->setSelection(points);
        // The size is checked too, so a step that was ignored cannot pass on the flag of the one
        // before.
        EXPECT_EQ(b->selection().size(), step.selected.size());
        EXPECT_EQ(b->selectionWasEmptyBeforeChange(), step.wasEmpty) << step.selected.size();
    }
}

TEST(QMBezier, DataOfPointsThePathNoLongerHoldsIsDroppedAndComesBackWithUndo)
{
    BezierFixture f;
    auto b = f.bezier(square());
    b->setPathPointData({{1, QMBezierPathPointData::bezierPathPointData()->dataWithXAlignment(2)},
                         {3, QMBezierPathPointData::bezierPathPointData()->dataWithYAlignment(2)}});
    // Settling keeps the setup out of the undo below, which should take back just the deletion.
    f.settle();
    // Deleting a point.
    auto copy = b->path()->copy();
    copy->deletePathPointAtIndex(1, 0, 0);
    b->setPath(copy);
    EXPECT_EQ(b->pathPointData().size(), 1u);
    EXPECT_EQ(b->pathPointData().count(3), 1u);
    f.document.m_undo->closeEventGroup();
    // The dropped entry has no step of its own. It belongs to the path change, so a single undo
    // restores the point and its data together.
    EXPECT_EQ(f.document.m_undo->undoActionName(), "Change Path");
    f.document.m_undo->undo();
    EXPECT_EQ(b->pathPointData().size(), 2u);
    EXPECT_EQ(b->alignmentOfPointAtIndex(1, 0, true), 2);
    // Redo has to drop the entry again along with the point.
    f.document.m_undo->redo();
    EXPECT_EQ(b->pathPointData().size(), 1u);

    // A path rebuilt from its platform path (as baking the transformation does) numbers its
    // points afresh: old data must not attach to whatever now carries its old number.
    b->setPath(square(10, 10));
    EXPECT_TRUE(b->pathPointData().empty());
}

TEST(QMBezier, DuplicatedPointGetsAFreshIdentifierAndACopyOfItsData)
{
    BezierFixture f;
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 0}, {10, 10}})}));
    f.select(*b, {f.point(*b, 1)});
    // This binds the y of point 1 to the variable, so the duplicate has a provider to copy besides
    // a plain alignment.
    b->useLibraryItem(f.v, "displayControlPointY");
    b->setPathPointData([&] {
        auto data = b->pathPointData();
        // The changed entry is derived from the existing one, which keeps the provider that was
        // just bound.
        data[1] = data[1]->dataWithXAlignment(2);
        return data;
    }());
    b->duplicatePointAndOpenPath(f.point(*b, 1));
    // Point 1 is in the middle of an open path, so opening there leaves two contours, one ending
    // and one beginning at the same position.
    ASSERT_EQ(b->path()->numberOfContours(), 2);
    // The duplicate is the one point with an identifier the path did not have.
    std::int64_t fresh = -1, freshIndex = -1, freshContour = -1;
    for (std::int64_t c = 0; c < 2; ++c) {
        auto list = ids(*b->path(), c);
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The path started with the identifiers 0 to 2, so a larger one can belong to the
            // duplicate alone. Its index and contour are noted because selecting it needs both.
            if (list[i] > 2)
                fresh = list[i], freshIndex = std::int64_t(i), freshContour = c;
        }
    }
    ASSERT_GE(fresh, 3);
    auto original = b->pathPointData().at(1);
    auto duplicate = b->pathPointData().at(fresh);
    EXPECT_EQ(duplicate->xAlignment(), 2);
    ASSERT_TRUE(duplicate->providerCentralY());
    // The provider has to be a copy. With a shared one, moving either point would rewrite the
    // expression of the other.
    EXPECT_NE(duplicate->providerCentralY(), original->providerCentralY());
    EXPECT_EQ(duplicate->providerCentralY()->delegate(), b.get());
    // Moving one copy rewrites only its own constant.
    f.select(*b, {f.point(*b, freshIndex, freshContour)});
    b->setValueForKey(-50.0, "displayControlPointY");
    EXPECT_EQ(f.point(*b, freshIndex, freshContour).position.y, -50);
    EXPECT_NE(original->providerCentralY()->expression(), duplicate->providerCentralY()->expression());
}

TEST(QMBezier, SplittingCarriesPointDataIntoTheNewBeziers)
{
    BezierFixture f;
    // The contours hold the identifiers 0 and 1, 2 and 3, 4 and 5. The data set below therefore
    // belongs to one point in each of them.
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 0}}, false, 0), polyline({{0, 20}, {10, 20}}, false, 2),
                                polyline({{0, 40}, {10, 40}}, false, 4)}));
    b->setPathPointData({{0, QMBezierPathPointData::bezierPathPointData()->dataWithXAlignment(2)},
                         {3, QMBezierPathPointData::bezierPathPointData()->dataWithYAlignment(2)},
                         {4, QMBezierPathPointData::bezierPathPointData()->dataWithXAlignment(0)}});
    // Index 1 in contour 2 is identifier 5, so the third contour has an alignment on one point and
    // a binding on the other.
    f.select(*b, {f.point(*b, 1, 2)});
    b->useLibraryItem(f.v, "displayControlPointX");
    b->setIsBeingEdited(false);
    b->breakIntoMultipleBeziers();

    ASSERT_EQ(f.root->members.size(), 3u);
    EXPECT_EQ(b->path()->numberOfContours(), 1);
    // The original keeps the first contour, and with it just the entry for identifier 0.
    EXPECT_EQ(b->pathPointData().size(), 1u);
    auto second = std::dynamic_pointer_cast<QMBezier>(f.root->members[1]);
    auto third = std::dynamic_pointer_cast<QMBezier>(f.root->members[2]);
    ASSERT_TRUE(second && third);
    EXPECT_TRUE(second->name().startsWith("Bezier "));
    EXPECT_NE(second->name(), third->name());
    // Identifier 3 was the second point of its contour and is found at index 1 of contour 0 in the
    // new bezier.
    EXPECT_EQ(second->alignmentOfPointAtIndex(1, 0, false), 2);
    EXPECT_EQ(third->alignmentOfPointAtIndex(0, 0, true), 0);
    auto bound = third->pathPointDataForPointAtIndex(1, 0);
    ASSERT_TRUE(bound && bound->providerCentralX());
    // The provider must report to its new owner, or a change of the variable would not reach this
    // piece.
    EXPECT_EQ(bound->providerCentralX()->delegate(), third.get());
    // The pieces stay where the contours were and keep following the variable.
    EXPECT_EQ(third->displayPositionForControlPointPosition(third->path()->positionOfPointAtIndex(1, 0)),
              Point(100, 40));
    // The binding put the point at x 100, and changing the variable to 130 has to carry it along
    // after the split.
    f.change(*third, f.v, 130);
    EXPECT_EQ(third->displayPositionForControlPointPosition(third->path()->positionOfPointAtIndex(1, 0)).x, 130);
}

// Hit testing -------------------------------------------------------------------------------

TEST(QMBezier, HitsReachTheTipOfASharpMiterBeforeTheStrokeIsOutlined)
{
    // A sharp corner's miter reaches far beyond the stroke's width; a graphic that just changed
    // answers before outlining its stroke, and must answer as one that outlined it.
    BezierFixture f;
    // The corner at (100, 0) has an angle of about 16.7 degrees. Its miter is about 6.9 times the
    // stroke width, below the limit of 10, so it is not cut off; at width 4 the tip reaches nearly
    // 14 past the corner.
    const auto triangle = [] { return makePath({polyline({{0, 0}, {100, 0}, {0, 30}}, true)}); };
    auto fresh = f.bezier(triangle()), outlined = f.bezier(triangle());
    for (QMBezier *b : {fresh.get(), outlined.get()}) {
        // Without a fill, a hit can come from the stroke alone.
        b->setFill(nullptr);
        b->setStrokeColor(f.black);
        b->setStrokeWidth(4);
    }
    TestViewTransformer t;
    // With zoom 1 and no offset, view and canvas coordinates are the same, so the sampling steps
    // are canvas units.
    t.zoom = 1;
    t.offset = {0, 0};
    // Asking for the boundary has this bezier outline its stroke before the samples are taken,
    // while the other one is kept in the changed state.
    ASSERT_FALSE(outlined->boundaryOfStrokeInCanvasSpace().isEmpty());
    const Rect r = outlined->rectInCanvasSpace();
    int beyondTheWidth = 0;
    // The samples surround the sharp corner, from just inside the right edge to well beyond the
    // tip.
    for (double x = r.maxX() - 4; x <= r.maxX() + 30; x += 2)
        for (double y = r.minY() - 12; y <= r.minY() + 12; y += 1) {
            const Point p = t.viewPointForModelPoint({x, y});
            // Moving away and back changes the bezier without displacing it. It is repeated before
            // every sample, so an outline made while answering the previous one cannot help.
            fresh->moveByOffset({1, 0});
            fresh->moveByOffset({-1, 0});
            const bool hit = outlined->containsPoint(p, t);
            EXPECT_EQ(fresh->containsPoint(p, t), hit) << x << ", " << y;
            // Counts hits more than 10 beyond the right edge, far more than the half width of 2.
            // Without such hits, the two beziers could agree simply by both missing the tip.
            beyondTheWidth += hit && x > r.maxX() + 10;
        }
    EXPECT_GT(beyondTheWidth, 0) << "the miter should reach past the stroke's width";
}
