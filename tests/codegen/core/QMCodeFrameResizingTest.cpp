/*
 * Checks the C text that the generator writes for rectangles and points in a resizable frame
 * against QMFrame, the model's own resizing rule. The first two tests gather expressions and the
 * numbers the model gives for them, have the expressions evaluated as C after kPrelude, and
 * compare the two lists by index, so both must be filled in the same order. They are skipped where
 * no cc is found. The last test needs no compiler: it fills an Axis by hand and compares the
 * margin and size texts letter by letter.
 */
#include <gtest/gtest.h>

#include "CEvaluationTestSupport.h"
#include "CodeTestSupport.h"
#include "codegen/core/QMCodeProcedural_Frame.h"
#include "codegen/core/QMCodeProcedural_PathGraphic.h"
#include "codegen/core/QMCodeProcedural_RectangularGraphic.h"
#include "graphics/QMFrame.h"

using qm::Rect;

namespace {

// The test language's rectangle hooks in C; a frame's variable is declared per case.
const char *const kPrelude = R"(
typedef struct { double x, y; } Point;
typedef struct { double x, y, width, height; } Rect;
static Rect makeRect(double x, double y, double w, double h) { Rect r = {x, y, w, h}; return r; }
static Point makePoint(double x, double y) { Point p = {x, y}; return p; }
static double rectWidth(Rect r) { return r.width; }
static double rectHeight(Rect r) { return r.height; }
static double rectMinX(Rect r) { return r.x; }
static double rectMinY(Rect r) { return r.y; }
static double rectMaxX(Rect r) { return r.x + r.width; }
static double rectMaxY(Rect r) { return r.y + r.height; }
)";

class QMCodeFrameResizingTest : public CodeTest {
protected:
    // The expression with the frame's variable declared at the new rectangle (GNU statement
    // expression).
    static QString inFrame(const QString &frame, const Rect &rect, const QString &expression)
    {
        // Seventeen significant digits let each double survive the trip through text unchanged, so
        // a difference in the result comes from the expression and not from the frame's numbers.
        // All six values go into one arg call, which fills the places in a single pass; a percent
        // sign with a digit inside the expression would not be taken for a place.
        return QStringLiteral("({ Rect %1 = makeRect(%2, %3, %4, %5); %6; })")
            .arg(frame, QString::number(rect.origin.x, 'g', 17), QString::number(rect.origin.y, 'g', 17),
                 QString::number(rect.size.width, 'g', 17), QString::number(rect.size.height, 'g', 17), expression);
    }
};

// Every spring combination of a rectangle in a frame: the rectangle expression, compiled as C
// and evaluated for new frame sizes, lands where the model's frame rule puts the rectangle.
TEST_F(QMCodeFrameResizingTest, RectangleExpressionsFollowTheModelsFrameRuleForEverySpringCombination)
{
    if (!qmtest::hasTool(QStringLiteral("cc")))
        GTEST_SKIP() << "no C compiler";
    // Origin and box have fractions so that an expression that drops the frame's origin or rounds
    // a fixed margin shows up. The new frames grow, shrink, and move while changing size.
    const Rect oldFrame(10.25, 20.5, 200, 100);
    auto frame = frameAt("card", oldFrame);
    auto box = rectangleAt("box", Rect(30.5, 40.25, 50.5, 30.75));
    const std::vector<Rect> newFrames = {Rect(10.25, 20.5, 263.3, 141.7), Rect(10.25, 20.5, 151.6, 70.2),
                                         Rect(-40, 7, 333.35, 88.9)};
    QStringList expressions;
    std::vector<double> expected;
    QStringList labels;
    // Each bit of the counter is one spring, so 0 to 63 covers all the combinations. For example 5
    // is 1 + 4: both horizontal margins are flexible, while the width and the whole vertical axis
    // stay fixed.
    for (int springs = 0; springs < 64; ++springs) {
        box->setFlexibleMinX(springs & 1);
        box->setFlexibleWidth(springs & 2);
        box->setFlexibleMaxX(springs & 4);
        box->setFlexibleMinY(springs & 8);
        box->setFlexibleHeight(springs & 16);
        box->setFlexibleMaxY(springs & 32);
        // The springs have just changed on a graphic that is reused for each round, so its cached
        // frame data is dropped before the generator and the model read it.
        box->clearFrameCaches();
        auto code = generator(wholeCanvas());
        // The expression names the frame's variable by the frame's identifier, and inFrame
        // declares that same name below. If the box belonged to another frame, the C text would
        // refer to a variable that is not declared.
        ASSERT_EQ(code->frameOfGraphic(*box), frame.get());
        // One text is written per spring combination and then evaluated for all three new frames,
        // which shows that it depends on the frame's variable and not on one size.
        const QString rect =
            QMCodeProcedural_RectangularGraphic::classOfGraphic(*box, *code).frameRectOfGraphic(*box, *code);
        // The model is given the effective springs, not the raw flags set above, since some
        // combinations may have to be resolved first.
        const auto s = QMRectangularGraphic::effectiveFlexible(*box, box->frameCompatibility(), frame.get());
        for (const Rect &newFrame : newFrames) {
            // The rule answers relative to the new frame's corner, while the C expression gives a
            // place in the surrounding space. The frame's origin is therefore added to x and y
            // below; width and height are taken as they are.
            const Rect n = QMFrame::rectForGraphicRect(box->rectInGroupSpace(), oldFrame, newFrame, s.minX, s.maxX,
                                                       s.minY, s.maxY, s.width, s.height);
            const double want[] = {newFrame.origin.x + n.origin.x, newFrame.origin.y + n.origin.y, n.size.width,
                                   n.size.height};
            const char *members[] = {"x", "y", "width", "height"};
            for (int i = 0; i < 4; ++i) {
                expressions.append(inFrame(frame->identifier(), newFrame, QStringLiteral("(%1).%2").arg(rect, members[i])));
                expected.push_back(want[i]);
                labels.append(QStringLiteral("springs %1, %2: %3").arg(springs).arg(members[i]).arg(rect));
            }
        }
    }
    QString errors;
    // The whole batch goes through one call: 64 combinations, 3 frames and 4 members make 768
    // expressions. A count that differs from the expected one stops the test here with the
    // compiler's errors, before the index loop could pair the wrong entries.
    const std::vector<double> values = qmtest::valuesOfCExpressions(kPrelude, expressions, &errors);
    ASSERT_EQ(values.size(), expected.size()) << errors.toStdString();
    // The tolerance leaves room for ratios written with five decimals. Half a unit in the last
    // place, 0.000005, times the widest frame of 333.35 is about 0.0017.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 0.01) << labels[int(i)].toStdString();
}

// Points aligned to the minimum edge (1), the maximum edge (0) or proportionally (2), and a
// point of a zero-width frame, which must not write a division by zero.
TEST_F(QMCodeFrameResizingTest, PointExpressionsFollowTheModelsPointRuleForEachAlignment)
{
    if (!qmtest::hasTool(QStringLiteral("cc")))
        GTEST_SKIP() << "no C compiler";
    auto code = generator({});
    const auto &paths = QMCodeProcedural_Graphic::classInCode<QMCodeProcedural_PathGraphic>("QMPathGraphic", *code);
    const Rect oldFrame(10.25, 20.5, 200, 100);
    // The point lies 50.25 right of the old frame's left edge and 149.75 short of its right edge.
    // In the frame 263.3 wide, x becomes 60.5 for alignment 1, 123.8 for alignment 0, and about
    // 76.4 for alignment 2, where the ratio 50.25 / 200 is kept.
    const qm::Point point(60.5, 95.75);
    const std::vector<Rect> newFrames = {Rect(10.25, 20.5, 263.3, 141.7), Rect(-3, 40, 151.6, 70.2)};
    QStringList expressions;
    std::vector<double> expected;
    for (int xAlignment : {0, 1, 2})
        for (int yAlignment : {0, 1, 2}) {
            const QString expression =
                paths.autoresizingPointExpressionForPoint(point, oldFrame, "frame", xAlignment, yAlignment, *code);
            for (const Rect &newFrame : newFrames) {
                const qm::Point p = QMFrame::newPointForOldPoint(point, oldFrame, newFrame, xAlignment, yAlignment);
                // x and y are separate expressions, pushed in the same order as the two expected
                // numbers after them.
                expressions << inFrame("frame", newFrame, QStringLiteral("(%1).x").arg(expression))
                            << inFrame("frame", newFrame, QStringLiteral("(%1).y").arg(expression));
                expected.push_back(p.x);
                expected.push_back(p.y);
            }
        }
    QString errors;
    const std::vector<double> values = qmtest::valuesOfCExpressions(kPrelude, expressions, &errors);
    ASSERT_EQ(values.size(), expected.size()) << errors.toStdString();
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 0.01) << expressions[int(i)].toStdString();

    // A frame without width has no ratio to keep, so 0 is written for it and the point stays on
    // the minimum edge.
    EXPECT_EQ(paths.autoresizingXExpressionForPoint({10, 0}, Rect(10, 0, 0, 0), "frame", 2, *code),
              "rectMinX(frame) + 0.00000 * rectWidth(frame)");
    // The maximum edge is at 10 + 200 = 210. The point at 205 gives a subtraction of 5, and the
    // one at 215, outside the frame, an addition of 5, so the text has no doubled sign.
    EXPECT_EQ(paths.autoresizingXExpressionForPoint({205, 0}, Rect(10, 0, 200, 0), "frame", 0, *code),
              "rectMaxX(frame) - 5");
    EXPECT_EQ(paths.autoresizingXExpressionForPoint({215, 0}, Rect(10, 0, 200, 0), "frame", 0, *code),
              "rectMaxX(frame) + 5");
    // The point is 50 from the left edge of a span of 200, which gives the ratio 0.25.
    EXPECT_EQ(paths.autoresizingXExpressionForPoint({60, 0}, Rect(10, 0, 200, 0), "frame", 2, *code),
              "rectMinX(frame) + 0.25000 * rectWidth(frame)");
}

// One axis, case by case: the texts of the rule's table, and ratios of empty spans written as 0.
TEST_F(QMCodeFrameResizingTest, OneAxisWritesTheTableAndNeverDividesByZero)
{
    auto code = generator({});
    const auto &frames = QMCodeProcedural_Graphic::classInCode<QMCodeProcedural_Frame>("QMFrame", *code);
    // One axis as input, with m and M the margins, s the inner size and a and b the point
    // fractions, followed by the two texts expected for it.
    struct Case {
        double m, M, s;
        bool min, inner, max;
        double a, b;
        const char *margin;
        const char *size;
    };
    // With only the minimum margin flexible, the rest is fixed: 20 + 10 gives O - 30. With both
    // margins flexible, the free space is shared in their old ratio, 5 / (5 + 15) = 0.25, or
    // halved when both are 0. Where margin and size both flex, the size is written as the far edge
    // minus the rounded margin, so the two texts add up to that edge.
    const std::vector<Case> cases = {
        {5, 10, 20, false, false, true, 0, 0, "5", "20"},
        {5, 10, 20, true, false, false, 0, 0, "O - 30", "20"},
        {0, 0, 20, true, false, true, 0, 0, "round((O - 20) / 2 - 0)", "20"},
        {5, 15, 20, true, false, true, 0.5, 0, "round((O - 20) * 0.25000 - 0.5) + 0.5", "20"},
        {5, 10, 20, false, true, false, 0, 0, "5", "O - 15"},
        {0, 10, 0, true, true, false, 0, 0, "round((O - 10) * 0.00000 - 0)", "O - 10 - round((O - 10) * 0.00000 - 0)"},
        {5, 0, 0, false, true, true, 0, 0, "5", "round((O - 5) * 0.00000 - 0)"},
        {0, 0, 0, true, true, true, 0, 0, "round(O * 0.00000 - 0)", "round(O * 0.00000 - 0) - round(O * 0.00000 - 0)"},
        {0, 0, 100, true, true, true, 0, 0, "round(O * 0.00000 - 0)", "round(O * 1.00000 - 0) - round(O * 0.00000 - 0)"},
    };
    for (const Case &c : cases) {
        QMCodeProcedural_Frame::Axis axis;
        axis.minMargin = c.m;
        axis.maxMargin = c.M;
        axis.innerSize = c.s;
        // The outer dimension is passed as text and copied into the results, so a single letter
        // keeps the expected strings short.
        axis.newOuterDimension = QStringLiteral("O");
        axis.flexibleMin = c.min;
        axis.flexibleInner = c.inner;
        axis.flexibleMax = c.max;
        axis.minPointFraction = c.a;
        axis.maxPointFraction = c.b;
        QString margin, size;
        frames.getExpressionsNewMinMargin(margin, size, axis, *code);
        EXPECT_EQ(margin, c.margin) << c.m << " " << c.M << " " << c.s;
        EXPECT_EQ(size, c.size) << c.m << " " << c.M << " " << c.s;
        EXPECT_FALSE(margin.contains("nan") || margin.contains("inf") || size.contains("nan") || size.contains("inf"));
    }
}

} // namespace
