/*
 * Binds control points of a bezier graphic to variables and checks that points, provider
 * expressions and undo stay in step. A typical test builds a path in a BezierFixture, selects
 * points, connects a variable through a displayControlPoint key, and then reads back display
 * positions and the per-point data. Control flows both ways: a changed variable moves the bound
 * points, while an edited path or offset key rewrites the constant in the expression. Selection
 * comes before the key calls, because the displayControlPoint keys act on the selected points. The
 * fixture's v is 100 until a test changes it.
 */
#include <gtest/gtest.h>

#include "BezierTestSupport.h"

using namespace qm;
using namespace pathmodel;

namespace {

// Goes from the path's own space to display space, so expectations can be compared directly with a
// variable's value. Index counts within one contour, and the single-contour paths used here can
// leave the contour at 0.
Point display(const QMBezier &b, std::int64_t index, std::int64_t contour = 0)
{
    return b.displayPositionForControlPointPosition(b.path()->positionOfPointAtIndex(index, contour));
}

// The cast to the Object base shares ownership with the caller's pointer, so the variable can
// travel through the generic key-value call like a value the inspector would write.
Value object(const std::shared_ptr<QMVariable> &v)
{
    return Value(std::static_pointer_cast<Object>(v));
}

} // namespace

TEST(QMBezierVariables, AttributesSwapTheRectangleEntriesForControlPoints)
{
    BezierFixture f;
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 0}})}));
    QStringList names;
    for (const auto &a : b->attributes())
        names.append(a->name());
    for (const char *gone : {"displayX", "displayY", "displayWidth", "displayHeight", "displayFrame", "displayFrameSize",
                             "position"})
        EXPECT_FALSE(names.contains(gone)) << gone;
    EXPECT_TRUE(names.contains("displayAnchorX"));
    EXPECT_TRUE(names.contains("displayFrameOrigin"));
    // Order matters here as well as presence: the three control point entries must come last, with
    // x and y ahead of the combined position.
    EXPECT_EQ(names.mid(names.size() - 3),
              (QStringList{"displayControlPointX", "displayControlPointY", "displayControlPointPosition"}));
    auto position = b->attributeWithName("displayControlPointPosition");
    EXPECT_EQ(position->types(), std::vector<int>{9});
    EXPECT_EQ(position->propertyExpressions().size(), 2u);
    EXPECT_TRUE(b->propertyLimits().count("displayControlPointY"));
}

// Connecting several points keeps their spread. The points at x 10 and 30 have their middle at 20,
// so their offsets become -10 and +10, and with v at 100 they land on 90 and 110. The third point
// is not selected and stays at 50.
TEST(QMBezierVariables, ConnectingSpreadsThePointsAroundTheVariable)
{
    BezierFixture f;
    auto b = f.bezier(makePath({polyline({{10, 0}, {30, 5}, {50, 9}})}));
    f.select(*b, {f.point(*b, 0), f.point(*b, 1)});
    EXPECT_TRUE(QMBezier::isMultipleValuesMarker(b->valueForKey("displayControlPointX")));
    // Through the key the inspector's connection popover writes: connected once.
    b->setValueForKey(object(f.v), "displayControlPointX__VAR");
    f.endBatch(*b);
    EXPECT_EQ(display(*b, 0).x, 90);
    EXPECT_EQ(display(*b, 1).x, 110);
    EXPECT_EQ(display(*b, 2).x, 50);
    auto offset = [&](std::int64_t i) {
        return QMGraphic::offsetOfValueProviderExpression(b->pathPointDataForPointAtIndex(i, 0)->providerCentralX().get());
    };
    EXPECT_EQ(offset(0), -10);
    EXPECT_EQ(offset(1), 10);
    // Both points share the variable but not the offset, so the variable key yields one object
    // while the offset key yields the multiple values marker. The y keys are asked too, to show
    // that an x binding does not leak into the other axis.
    EXPECT_TRUE(QMBezier::isMultipleValuesMarker(b->valueForKey("displayControlPointX__VAROFFSET")));
    EXPECT_EQ(b->valueForKey("displayControlPointX__VAR").toObject(), f.v);
    EXPECT_TRUE(b->valueForKey("displayControlPointX__USESVAR").toBool());
    EXPECT_FALSE(b->valueForKey("displayControlPointY__USESVAR").toBool());
    EXPECT_TRUE(QMBezier::isMultipleValuesMarker(b->valueForKey("displayControlPointY__VAR")));
    EXPECT_TRUE(b->usesVariable());
    EXPECT_TRUE(b->usedLibraryItems().contains(f.v));
    EXPECT_TRUE(b->hasVariableValueForSomeControlPoint());
    EXPECT_TRUE(b->propertyValueProviders().empty()); // per point, not a graphic property
    f.document.m_undo->closeEventGroup();
    EXPECT_EQ(f.document.m_undo->undoActionName(), "Change Display Control Point X");
    // One undo step must take back the binding and the movement together: the point data is empty
    // again and point 0 returns from 90 to 10.
    f.document.m_undo->undo();
    EXPECT_TRUE(b->pathPointData().empty());
    EXPECT_EQ(display(*b, 0).x, 10);
}

TEST(QMBezierVariables, OffsetsAreTakenInDisplaySpaceOnAFlippedCanvas)
{
    // On a flipped canvas display y runs the other way; offsets in shape space would swap the
    // points' vertical order once evaluated in display space.
    BezierFixture f;
    f.canvas.flipped = true;
    auto b = f.bezier(makePath({polyline({{0, 10}, {20, 30}})}));
    double lower = b->groupFromShapeTransform().apply(b->path()->positionOfPointAtIndex(0, 0)).y;
    double upper = b->groupFromShapeTransform().apply(b->path()->positionOfPointAtIndex(1, 0)).y;
    // Guards the premise of the final comparison: unless point 0 starts below point 1 in group
    // space, an unchanged order would prove nothing.
    ASSERT_LT(lower, upper);
    f.select(*b, {f.point(*b, 0), f.point(*b, 1)});
    b->useLibraryItem(f.v, "displayControlPointY");
    f.endBatch(*b);
    // Display y falls as group y rises, so the point that is lower in the group gets the larger
    // display value. The offsets are +10 and -10 around 100, and the distance of 20 between the
    // points survives.
    EXPECT_EQ(display(*b, 0).y, 110);
    EXPECT_EQ(display(*b, 1).y, 90);
    lower = b->groupFromShapeTransform().apply(b->path()->positionOfPointAtIndex(0, 0)).y;
    upper = b->groupFromShapeTransform().apply(b->path()->positionOfPointAtIndex(1, 0)).y;
    EXPECT_LT(lower, upper);
    EXPECT_NEAR(upper - lower, 20, 1e-9);
}

TEST(QMBezierVariables, DisplaySpaceOnAFlippedCanvasNegatesY)
{
    BezierFixture f;
    f.canvas.flipped = true;
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 10}})}));
    b->moveByOffset({5, 40});
    // The anchor is copied before any edit. Display y is the anchor's y minus the point's y, so
    // writing 12 must leave the point at a.y - 12 in path space. The move by (5, 40) keeps the
    // anchor away from zero, where a lost anchor term could go unnoticed.
    Point a = b->originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    Point p = b->path()->positionOfPointAtIndex(1, 0);
    EXPECT_EQ(display(*b, 1), Point(a.x + p.x, a.y - p.y));
    f.select(*b, {f.point(*b, 1)});
    b->setValueForKey(12.0, "displayControlPointY");
    EXPECT_EQ(b->path()->positionOfPointAtIndex(1, 0).y, a.y - 12);
    f.endBatch(*b);
    EXPECT_EQ(b->valueForKey("displayControlPointY").toDouble(), 12);
    // The conversion back must be the exact inverse of the forward one, including the sign change
    // in y.
    EXPECT_EQ(b->controlPointPositionForDisplayPosition(display(*b, 0)), b->path()->positionOfPointAtIndex(0, 0));
}

// Dragging a bound point must not change the variable, which other points share. Point 1 starts at
// 100 + 10, and moving it by 5 turns its constant into 15 while v remains 100. The parsed tree and
// the expression text are checked separately because both hold that constant.
TEST(QMBezierVariables, MovingABoundPointRewritesItsConstantInTreeAndText)
{
    BezierFixture f;
    auto b = f.bezier(makePath({polyline({{10, 0}, {30, 5}})}));
    f.select(*b, {f.point(*b, 0), f.point(*b, 1)});
    b->useLibraryItem(f.v, "displayControlPointX");
    f.endBatch(*b);
    f.select(*b, {f.point(*b, 1)});
    // The edit is made on a copy and handed over with setPath, which gives the graphic a chance to
    // compare the new position with the binding.
    auto copy = b->path()->copy();
    copy->moveControlPoint(f.point(*b, 1), b->path()->positionOfPointAtIndex(1, 0) + Point(5, 0), false);
    b->setPath(copy);
    f.endBatch(*b);
    auto provider = b->pathPointDataForPointAtIndex(1, 0)->providerCentralX();
    EXPECT_EQ(QMGraphic::offsetOfValueProviderExpression(provider.get()), 15);
    EXPECT_EQ(provider->expression(), "v + 15");
    EXPECT_EQ(f.v->doubleValue(), 100);
    EXPECT_EQ(b->valueForKey("displayControlPointX__VAROFFSET").toDouble(), 15);
    EXPECT_TRUE(b->checkConsistency());
    // Setting the offset through its key moves the point.
    b->setValueForKey(-4.0, "displayControlPointX__VAROFFSET");
    f.endBatch(*b);
    // The provider fetched before the key was set already shows the new text, so the expression is
    // rewritten in place and not replaced by another object. The point follows to 100 - 4 = 96.
    EXPECT_EQ(provider->expression(), "v - 4.000");
    EXPECT_EQ(display(*b, 1).x, 96);
}

TEST(QMBezierVariables, PointVariableDrivesBothAxes)
{
    BezierFixture f;
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 20}})}));
    f.select(*b, {f.point(*b, 1)});
    // With one selected point the middle of the selection is the point itself, so both offsets are
    // 0 and the point jumps to the variable's (5, 7). One call on the position key creates two
    // providers, one for each component of the point variable.
    b->useLibraryItem(f.pv, "displayControlPointPosition");
    EXPECT_EQ(display(*b, 1), Point(5, 7));
    auto data = b->pathPointDataForPointAtIndex(1, 0);
    EXPECT_EQ(data->providerCentralX()->expression(), "pv.x + 0");
    EXPECT_EQ(data->providerCentralY()->expression(), "pv.y + 0");
    // Disconnecting on the combined key must clear both axes, otherwise an entry with one provider
    // would remain.
    b->stopUsingVariableForAttribute("displayControlPointPosition");
    EXPECT_TRUE(b->pathPointData().empty());
    EXPECT_EQ(display(*b, 1), Point(5, 7)); // the point stays where it is
}

TEST(QMBezierVariables, HandlesBindToAbsoluteDisplayPositions)
{
    BezierFixture f;
    auto b = f.bezier(makePath({{{pt(0, 0, 0), pt(1, 20, 0, {-5, 0}, {5, 0}), pt(2, 40, 0)}, false}}));
    f.select(*b, {f.point(*b, 1)});
    f.select(*b, {f.point(*b, 1, 0, QMControlPointTypeExiting)});
    b->useLibraryItem(f.v, "displayControlPointX");
    Point e, x;
    b->path()->getPositionOfEnteringControlPoint(&e, &x, f.point(*b, 1));
    // A handle is stored relative to its point, so its display x is the sum of the two. That sum,
    // and not the stored offset, has to equal the variable's 100.
    EXPECT_EQ(display(*b, 1).x + x.x, 100);
    EXPECT_EQ(e, Point(-5, 0)); // the entering handle is not bound
    EXPECT_TRUE(b->pathPointDataForPointAtIndex(1, 0)->providerExitingX());
}

// An entry lives as long as it holds at least one provider. Point 0 loses x and then y, and only
// after both is its entry gone; point 1 was not selected for the disconnecting calls and keeps its
// own.
TEST(QMBezierVariables, DisconnectingTheLastProviderDropsTheEntry)
{
    BezierFixture f;
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 20}})}));
    f.select(*b, {f.point(*b, 0), f.point(*b, 1)});
    b->useLibraryItem(f.v, "displayControlPointY");
    b->useLibraryItem(f.w, "displayControlPointX");
    f.select(*b, {f.point(*b, 0)});
    b->stopUsingVariableForAttribute("displayControlPointX");
    b->stopUsingVariableForAttribute("displayControlPointY");
    EXPECT_EQ(b->pathPointData().size(), 1u);
    EXPECT_FALSE(b->pathPointDataForPointAtIndex(0, 0));
    EXPECT_TRUE(b->pathPointDataForPointAtIndex(1, 0)->providerCentralY());
}

TEST(QMBezierVariables, ALimitedProviderDoesNotMoveItsPoint)
{
    BezierFixture f;
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 20}})}));
    std::optional<PLError> error;
    auto provider = QMValueProviderExpression::providerWithExpression("v + 0", b.get(), error);
    ASSERT_TRUE(provider);
    // The flag is set before the provider goes into the point data. The expression evaluates to
    // 100, so a point that remains at 10 after the update shows that the limited provider was
    // skipped.
    provider->setIsBeingLimited(true);
    b->setPathPointData({{1, QMBezierPathPointData::bezierPathPointData()->dataWithProviderCentral(provider, nullptr)}});
    b->updatePathForCurrentPathPointData();
    EXPECT_EQ(display(*b, 1).x, 10);
    f.select(*b, {f.point(*b, 1)});
    EXPECT_TRUE(b->valueForKey("displayControlPointX__ISBEINGLIMITED").toBool());
    EXPECT_FALSE(b->valueForKey("displayControlPointY__ISBEINGLIMITED").toBool());
    // Outside editing there is no selection to report on, so the key answers with the no-selection
    // marker instead of a boolean.
    b->setIsBeingEdited(false);
    EXPECT_TRUE(QMBezier::isNoSelectionMarker(b->valueForKey("displayControlPointX__ISBEINGLIMITED")));
}

TEST(QMBezierVariables, VariableChangesMoveOnlyBoundPointsAndRecordNoUndo)
{
    BezierFixture f;
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 20}})}));
    auto path = b->path();
    f.change(*b, f.v, 120);
    // Pointer identity is compared, not geometry: with nothing bound, a variable change must leave
    // the very same path object in place.
    EXPECT_EQ(b->path(), path);
    f.select(*b, {f.point(*b, 1)});
    b->useLibraryItem(f.v, "displayControlPointX");
    // Settling separates the binding, which is undoable, from the variable changes below, so the
    // last check speaks for those changes alone.
    f.settle();
    f.change(*b, f.w, 3);
    EXPECT_EQ(display(*b, 1).x, 120);
    f.change(*b, f.v, 150);
    EXPECT_EQ(display(*b, 1).x, 150);
    EXPECT_EQ(display(*b, 0).x, 0);
    f.document.m_undo->closeEventGroup();
    EXPECT_FALSE(f.document.m_undo->canUndo());
}

TEST(QMBezierVariables, LibraryBookkeeping)
{
    BezierFixture f;
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 20}})}));
    f.select(*b, {f.point(*b, 0)});
    b->useLibraryItem(f.v, "displayControlPointX");
    f.select(*b, {f.point(*b, 1)});
    b->useLibraryItem(f.w, "displayControlPointY");
    EXPECT_EQ(b->usedVariables().size(), 2u);
    EXPECT_FALSE(b->shouldMoveAnchorToDefaultPosition());

    // A rename has to reach the expression text, where the variable appears by identifier.
    // Comparing the first five characters leaves the offset's formatting out of the test.
    b->libraryItemDidChangeOldIdentifier("w", "width");
    EXPECT_EQ(b->pathPointDataForPointAtIndex(1, 0)->providerCentralY()->expression().left(5), "width");

    // Holds the old entry across the removal, to show that removal takes the entry out of the map
    // without emptying the object itself.
    auto before = b->pathPointDataForPointAtIndex(0, 0);
    f.settle();
    // Replacing v with nothing drops the entry bound to v but leaves the one bound to the other
    // variable.
    b->replaceLibraryItem(f.v, nullptr);
    EXPECT_FALSE(b->pathPointDataForPointAtIndex(0, 0));
    EXPECT_TRUE(b->pathPointDataForPointAtIndex(1, 0));
    // The removed entry is a value undo can bring back.
    EXPECT_TRUE(before->providerCentralX());
    f.document.m_undo->closeEventGroup();
    f.document.m_undo->undo();
    EXPECT_TRUE(b->pathPointDataForPointAtIndex(0, 0));
}

// Mirroring the path during a flip looks like moving the bound point, which would normally rewrite
// its constant. Between begin and end the expression must stay untouched. The end call then
// evaluates it on the flipped canvas and puts the point back at display y 100.
TEST(QMBezierVariables, AFlipLeavesExpressionsAloneAndItsEndMovesThePoints)
{
    BezierFixture f;
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 20}})}));
    f.select(*b, {f.point(*b, 1)});
    b->useLibraryItem(f.v, "displayControlPointY");
    f.endBatch(*b);
    auto provider = b->pathPointDataForPointAtIndex(1, 0)->providerCentralY();
    const QString text = provider->expression();
    f.canvas.flipping = true;
    b->beginFlipnessChange();
    auto copy = b->path()->copy();
    copy->scaleX(1, -1);
    b->setPath(copy);
    EXPECT_EQ(provider->expression(), text);
    // The canvas has to report its new orientation before the change is ended, since that is when
    // the points are placed again from their expressions.
    f.canvas.flipped = true;
    f.canvas.flipping = false;
    b->endFlipnessChange();
    EXPECT_EQ(display(*b, 1).y, 100);
    EXPECT_EQ(provider->expression(), text);
}

TEST(QMBezierVariables, OnlyAnchorRotationAndScaleBindingsNeedATransformation)
{
    // The five display keys whose bindings put the points in the path's own space, and one
    // that leaves them where they are.
    const struct {
        const char *key;
        bool needs;
    } cases[] = {{"displayX", false},     {"displayRotation", true}, {"displayScaleX", true},
                 {"displayScaleY", true}, {"displayAnchorX", true},  {"displayAnchorY", true}};
    for (const auto &c : cases) {
        BezierFixture f;
        auto b = f.bezier(makePath({polyline({{0, 0}, {10, 20}})}));
        EXPECT_FALSE(b->needsTransformation());
        std::optional<PLError> error;
        // The constant expression 0 shows that having a binding decides the answer, not a non-zero
        // value. Each row gets a fresh fixture, so no provider carries over.
        auto provider = QMValueProviderExpression::providerWithExpression("0", b.get(), error);
        ASSERT_TRUE(provider);
        b->setPropertyValueProviders({{QString::fromLatin1(c.key), provider}});
        EXPECT_EQ(b->needsTransformation(), c.needs) << c.key;
    }
}
