/*
 * Checks how a bezier graphic shares its points among the frames of its group, how a frame resize
 * then moves points and handles, and how the geometry setters behave. A test builds a bezier in
 * the fixture's root group, adds frames, gives points alignment codes, calls the bezier and reads
 * positions back, often through the group or canvas transform. In an alignment code, 0 keeps the
 * distance to the max edge, 1 keeps the distance to the min edge and 2 stretches with the frame.
 * Resizing moves points only while the canvas's autoresizing is locked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "BezierTestSupport.h"
#include "graphics/QMFrame.h"
#include "platform/KVObserver.h"

using namespace qm;
using namespace pathmodel;

namespace {

struct FramesFixture : BezierFixture {
    // The anchor carries the whole origin and x and y stay 0. The order of calls matters to the
    // tests, because a point goes to the first frame in the group's list that holds it. The list
    // gets the raw pointer, while the tests hold the returned shared_ptr.
    std::shared_ptr<QMFrame> frame(const Rect &rectInGroup)
    {
        auto fr = make<QMFrame>();
        fr->setAnchorX(rectInGroup.origin.x);
        fr->setAnchorY(rectInGroup.origin.y);
        fr->setX(0);
        fr->setY(0);
        fr->setWidth(rectInGroup.size.width);
        fr->setHeight(rectInGroup.size.height);
        root->frames.push_back(fr.get());
        settle();
        return fr;
    }
    static Point inGroup(const QMBezier &b, std::int64_t index, std::int64_t contour = 0)
    {
        return b.groupFromShapeTransform().apply(b.path()->positionOfPointAtIndex(index, contour));
    }
    // Wraps the resize in the lock without which resizeWithFrame leaves the path alone, and
    // releases it again so that later edits in the test run unlocked.
    void resize(QMBezier &b, QMGraphic *by, const Rect &oldRect, const Rect &newRect)
    {
        canvas.lockAutoresizing();
        b.resizeWithFrame(by, oldRect, newRect);
        canvas.unlockAutoresizing();
    }
    static void setCodes(QMBezier &b, std::int64_t index, std::int32_t x, std::int32_t y)
    {
        // Point data is keyed by the point's identifier, not by its index. The entry is built from
        // fresh default data, so providers the point had before are dropped along with its old
        // codes. The map is changed as a local and handed back through the setter.
        auto data = b.pathPointData();
        data[b.path()->identifierOfPointAtIndex(index, 0)] = QMBezierPathPointData::bezierPathPointData()->dataWithXAlignment(x, y);
        b.setPathPointData(data);
    }
};

// Keeps the key paths in order of arrival, repeats included, so a test can check both which keys
// were announced and how often.
class KeyRecorder : public KVObserver {
public:
    void observeValueForKeyPath(const QString &keyPath, KVObject *, const KVChange &, void *) override { keys.append(keyPath); }
    QStringList keys;
};

} // namespace

TEST(QMBezierFrames, PointsBelongToTheFirstFrameThatHoldsThem)
{
    FramesFixture f;
    // Group positions: (10, 10) on the first frame's edge, (50.0009, 10) just outside it,
    // (70, 10) in both frames, (200, 200) in none.
    auto b = f.bezier(makePath({polyline({{10, 10}, {50.0009, 10}, {70, 10}, {200, 200}})}));
    // This frame spans x from 10 to 50. The point at 50.0009 still counts as inside, so the
    // containment test has a tolerance of at least 0.0009.
    auto small = f.frame({10, 0, 40, 40});
    auto large = f.frame({60, 0, 100, 100});
    auto overlapping = f.frame({0, 0, 100, 100});
    auto dict = b->frameToControlPointDictionary();
    ASSERT_EQ(dict.size(), 3u);
    EXPECT_EQ(dict[small->key()].size(), 2u);
    ASSERT_EQ(dict[large->key()].size(), 1u);
    EXPECT_EQ(dict[large->key()][0].index, 2);
    // Uses count because operator[] would insert an empty entry for the key. This frame spans 0 to
    // 100 and holds three of the points, but it was added last and the earlier frames have already
    // taken them, so it gets no entry at all.
    EXPECT_FALSE(dict.count(overlapping->key()));
    EXPECT_EQ(dict[f.root->key()].size(), 1u);
    // Keys come back in ascending numeric order, not in the order of the frames, so the expected
    // list is sorted first.
    std::vector<std::uint64_t> keys{small->key(), large->key(), f.root->key()};
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(b->keysOfFrameToControlPointDictionary(), keys);
    EXPECT_TRUE(b->dependsOnFrame(small.get()));
    EXPECT_FALSE(b->dependsOnFrame(overlapping.get()));
    EXPECT_TRUE(b->hasFrame());
}

TEST(QMBezierFrames, PointsOutsideEveryFrameFollowOnlyTheGroup)
{
    FramesFixture f;
    auto b = f.bezier(makePath({polyline({{200, 200}, {300, 200}})}));
    auto fr = f.frame({0, 0, 100, 100});
    auto dict = b->frameToControlPointDictionary();
    ASSERT_EQ(dict.size(), 1u);
    // A frame that holds no point does not appear in the dictionary. The group itself stands in as
    // the owner, and since it is not a frame, hasFrame stays false.
    EXPECT_EQ(dict.begin()->first, f.root->key());
    EXPECT_EQ(b->keysOfFrameToControlPointDictionary(), std::vector<std::uint64_t>{f.root->key()});
    EXPECT_EQ(b->frameCompatibility(), 2);
    EXPECT_TRUE(b->dependsOnFrame(f.root.get()));
    EXPECT_FALSE(b->dependsOnFrame(fr.get()));
    EXPECT_FALSE(b->hasFrame());
}

TEST(QMBezierFrames, FlexibleMarginsOverPointSets)
{
    FramesFixture f;
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 0}, {20, 0}})}));
    // The x codes are 0, 2 and 1. Code 0 leaves only the min margin flexible, code 1 only the max
    // margin, and code 2 both. Points 0 and 1 thus agree on a flexible min margin, while point 2
    // disagrees with them.
    f.setCodes(*b, 0, 0, 0);
    f.setCodes(*b, 1, 2, 0);
    f.setCodes(*b, 2, 1, 0);
    struct Case {
        std::vector<std::int64_t> points;
        const char *key;
        const char *expected; // "yes", "no", "multiple"
    };
    const Case cases[] = {
        {{0, 1}, "flexibleControlPointMinX", "yes"},
        {{0, 2}, "flexibleControlPointMinX", "multiple"},
        {{0}, "flexibleControlPointMaxX", "no"},
        {{1, 2}, "flexibleControlPointMaxX", "yes"},
        {{0, 1, 2}, "flexibleControlPointMaxY", "no"},
        {{}, "flexibleControlPointMinX", "multiple"}, // empty selection: all points
    };
    for (const Case &c : cases) {
        // The empty case also leaves editing mode, and the property then answers for all points:
        // yes, yes and no for the min margin, hence multiple.
        b->setIsBeingEdited(!c.points.empty());
        QMBezier::ControlPoints selection;
        for (auto i : c.points)
            selection.push_back(f.point(*b, i));
        b->setSelection(selection);
        Value v = b->valueForKey(c.key);
        QString got = QMBezier::isMultipleValuesMarker(v) ? "multiple" : (v.toBool() ? "yes" : "no");
        EXPECT_EQ(got, c.expected) << c.key << " " << c.points.size();
    }
    // Asking directly with an empty list of points gives the no-selection marker instead of
    // falling back to all points as the property does.
    EXPECT_TRUE(QMBezier::isNoSelectionMarker(b->alignmentOfControlPoints({}, true, true)));
}

TEST(QMBezierFrames, ChangingAMarginChangesCodes)
{
    // In setFlexible the first flag is the wanted state and the second picks the min or the max
    // margin. A point cannot have both margins fixed, so fixing one frees the other: code 2 with
    // its min margin fixed becomes 1.
    struct Case {
        std::int32_t code;
        bool flexible, min;
        std::int32_t expected;
    };
    const Case cases[] = {
        {0, true, false, 2}, // freeing the fixed max margin of a max-aligned point
        {2, false, true, 1}, // fixing the min margin frees the max one
        {1, false, true, 1}, // already so: nothing changes
        {2, true, true, 2},
        {1, true, false, 1}, // already flexible
        {0, false, false, 0},
    };
    for (const Case &c : cases) {
        FramesFixture f;
        auto b = f.bezier(makePath({polyline({{0, 0}, {10, 0}})}));
        f.setCodes(*b, 0, c.code, 0);
        f.settle();
        f.select(*b, {f.point(*b, 0)});
        f.settle();
        b->setFlexible(c.flexible, c.min, true, b->selection());
        EXPECT_EQ(b->alignmentOfPointAtIndex(0, 0, true), c.expected) << c.code;
        f.document.m_undo->closeEventGroup();
        // An undo step may exist only where the code changed. Asking for a state the point already
        // has must register nothing.
        EXPECT_EQ(f.document.m_undo->canUndo(), c.code != c.expected) << c.code;
        if (c.code != c.expected) {
            EXPECT_EQ(f.document.m_undo->undoActionName(), "Change Path Settings");
        }
    }
}

TEST(QMBezierFrames, ResizingMovesPointsByTheirCodesAndScalesHandlesWhereTheyStretch)
{
    FramesFixture f;
    auto path = makePath({{{pt(0, 10, 10), pt(1, 20, 10, {-2, -3}, {4, 6}), pt(2, 40, 40)}, false}});
    auto b = f.bezier(path);
    auto fr = f.frame({0, 0, 100, 100});
    // Point 1 stretches in x and keeps its distance to the min edge in y. With the width going
    // from 100 to 200, x 20 becomes 40, while y stays at 10 although the height halves.
    f.setCodes(*b, 1, 2, 1);
    Point before = f.inGroup(*b, 1);
    f.resize(*b, fr.get(), {0, 0, 100, 100}, {0, 0, 200, 50});
    Point after = f.inGroup(*b, 1);
    EXPECT_NEAR(after.x, before.x * 2, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    Point e, x;
    b->path()->getPositionOfEnteringControlPoint(&e, &x, f.point(*b, 1));
    // Handles are offsets from their point. They scale by 2 in x, where the point stretches, and
    // keep their y, where it does not.
    EXPECT_EQ(e, Point(-4, -3));
    EXPECT_EQ(x, Point(8, 6));
    // Default codes (x keeps the min edge, y the max edge).
    Point third = f.inGroup(*b, 2);
    EXPECT_NEAR(third.x, 40, 1e-9);
    // The point was 60 away from the max edge at 100. Keeping that distance to the new edge at 50
    // puts it at -10.
    EXPECT_NEAR(third.y, 40 - 50, 1e-9);
}

TEST(QMBezierFrames, APlainGroupStretchesEveryPointWhateverItsCodes)
{
    FramesFixture f;
    auto b = f.bezier(makePath({polyline({{10, 10}, {50, 30}})}));
    f.setCodes(*b, 1, 0, 1);
    // The resized graphic is the group, not a frame, so code 0 / 1 on the second point is ignored
    // and both axes scale: (50, 30) becomes (100, 15).
    f.resize(*b, f.root.get(), {0, 0, 100, 100}, {0, 0, 200, 50});
    EXPECT_EQ(f.inGroup(*b, 0), Point(20, 5));
    EXPECT_EQ(f.inGroup(*b, 1), Point(100, 15));
}

TEST(QMBezierFrames, AFrameWithoutSpanMovesButNeverScalesIntoNaN)
{
    FramesFixture f;
    auto b = f.bezier(makePath({{{pt(0, 10, 10, {1, 1}, {2, 2}), pt(1, 10, 50)}, false}}));
    // Width and height are both 0, so a stretching point would need the factor 30 / 0. The point
    // has code 2 on both axes to reach that division.
    auto fr = f.frame({10, 0, 0, 0});
    f.setCodes(*b, 0, 2, 2);
    f.resize(*b, fr.get(), {10, 0, 0, 0}, {10, 0, 30, 40});
    for (std::int64_t i = 0; i < 2; ++i) {
        Point p, e, x;
        b->path()->getPosition(&p, &e, &x, i, 0);
        for (double v : {p.x, p.y, e.x, e.y, x.x, x.y})
            EXPECT_TRUE(std::isfinite(v));
    }
    Point e, x;
    b->path()->getPositionOfEnteringControlPoint(&e, &x, f.point(*b, 0));
    // With no usable factor the exiting handle keeps its offset.
    EXPECT_EQ(x, Point(2, 2));
    EXPECT_TRUE(std::isfinite(b->anchorX()) && std::isfinite(b->width()));
}

TEST(QMBezierFrames, ABoundPointFollowsOnlyItsGroup)
{
    FramesFixture f;
    auto b = f.bezier(makePath({polyline({{10, 10}, {20, 20}})}));
    auto fr = f.frame({0, 0, 100, 100});
    EXPECT_EQ(b->frameCompatibility(), 2);
    f.select(*b, {f.point(*b, 0)});
    // Binds the x of the selected point to a library item. One bound point is enough to change the
    // whole bezier: compatibility drops from 2 to 0 and the frame no longer counts as a
    // dependency, although the second point was not bound.
    b->useLibraryItem(f.v, "displayControlPointX");
    b->validateFlexibility();
    EXPECT_EQ(b->frameCompatibility(), 0);
    EXPECT_TRUE(b->dependsOnFrame(f.root.get()));
    EXPECT_FALSE(b->dependsOnFrame(fr.get()));
}

TEST(QMBezierFrames, UnlockedResizingMovesNothing)
{
    FramesFixture f;
    auto b = f.bezier(makePath({polyline({{10, 10}, {20, 20}})}));
    auto fr = f.frame({0, 0, 100, 100});
    auto path = b->path();
    b->resizeWithFrame(fr.get(), {0, 0, 100, 100}, {0, 0, 200, 200});
    // Compares the shared pointers, so even replacing the path with an equal one would fail.
    EXPECT_EQ(b->path(), path);
}

TEST(QMBezierFrames, GeometrySetters)
{
    FramesFixture f;
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 0}, {10, 20}})}));
    b->setWidth(30);
    EXPECT_EQ(b->frame(), Rect(0, 0, 30, 20));
    b->setX(5);
    b->setY(-2);
    EXPECT_EQ(b->frame(), Rect(5, -2, 30, 20));
    b->setHeight(10);
    EXPECT_EQ(b->frame(), Rect(5, -2, 30, 10));
    // Unflipped, a new display height keeps y; flipped, it keeps y + height.
    b->setDisplayHeight(20);
    EXPECT_EQ(b->frame(), Rect(5, -2, 30, 20));
    f.canvas.flipped = true;
    b->setDisplayHeight(30);
    // The max edge was at -2 + 20 = 18, and 18 - 30 gives the new y of -12.
    EXPECT_EQ(b->frame(), Rect(5, -12, 30, 30));
}

TEST(QMBezierFrames, AVerticalLineRefusesAWidth)
{
    FramesFixture f;
    auto b = f.bezier(makePath({polyline({{0, 0}, {0, 20}})}));
    f.canvas.selection.insert(b.get());
    KeyRecorder recorder;
    b->addObserver(&recorder, "width");
    auto path = b->path();
    b->setWidth(50);
    EXPECT_EQ(b->path(), path);
    // The refused width is still announced once, so an observer can read back the value that
    // stayed.
    EXPECT_EQ(recorder.keys, QStringList{"width"});
    EXPECT_EQ(b->validateWidth(50), 0);
    // A height too close to zero is replaced by the current one, whereas 7 passes through. A width
    // cannot be given to a path that has none, so validateWidth answers 0.
    EXPECT_EQ(b->validateHeight(0.0001), b->height());
    EXPECT_EQ(b->validateHeight(7), 7);
    f.document.m_undo->closeEventGroup();
    EXPECT_FALSE(f.document.m_undo->canUndo());
    // The recorder is destroyed before the bezier, being declared after it, so it has to be
    // unregistered first.
    b->removeObserver(&recorder, "width");
}

TEST(QMBezierFrames, SharpeningASelectionLeavesTheOtherPoints)
{
    FramesFixture f;
    auto b = f.bezier(makePath({polyline({{0.3, 0.3}, {10.2, 0.7}, {5.6, 9.1}})}));
    b->moveByOffset({0.4, 0.4});
    Point unselected = b->path()->positionOfPointAtIndex(2, 0);
    f.select(*b, {f.point(*b, 1)});
    b->sharpen();
    EXPECT_EQ(b->path()->positionOfPointAtIndex(2, 0), unselected);
    Point moved = b->path()->positionOfPointAtIndex(1, 0);
    auto sharp = b->path()->copy();
    // Sharpening the whole of an already sharpened path must leave the selected point where it is,
    // which shows that it landed on the grid for this border width.
    sharp->sharpenWithLineWidth(b->alignmentBorderWidth());
    EXPECT_EQ(moved, sharp->positionOfPointAtIndex(1, 0));
}

TEST(QMBezierFrames, DefaultAnchorFollowsThePathBoundsCorner)
{
    FramesFixture f;
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 10}})}));
    auto copy = b->path()->copy();
    copy->moveByOffset({5, 7});
    b->setPath(copy);
    // Taken before the anchor is updated. The update moves the path's corner back to (0, 0) and
    // puts the (5, 7) into the anchor, and the two changes must cancel out on the canvas.
    Point canvasPoint = b->canvasFromShapeTransform().apply(b->path()->positionOfPointAtIndex(0, 0));
    b->updateDirtyAnchors();
    EXPECT_EQ(b->frame().origin, Point(0, 0));
    EXPECT_EQ(b->anchor(), Point(5, 7));
    EXPECT_EQ(b->canvasFromShapeTransform().apply(b->path()->positionOfPointAtIndex(0, 0)), canvasPoint);
    EXPECT_FALSE(b->hasDirtyAnchor());
    // Undo brings back the path from before, unmoved.
    f.document.m_undo->closeEventGroup();
    f.document.m_undo->undo();
    EXPECT_EQ(b->frame().origin, Point(0, 0));
    EXPECT_EQ(b->anchor(), Point(0, 0));
}
