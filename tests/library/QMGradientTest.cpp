/*
 * Exercises gradients built from colour steps: their stops, midpoints, undo, archives and
 * thumbnail. A gradient of n main steps carries n − 1 linearity steps, one midpoint per gap, and
 * nsGradient() turns both into the list of stops to draw. A typical case builds a gradient with
 * make(), changes a step or a midpoint, then reads back the stops or the step order. Archive cases
 * go through roundTrip() or feed hand-written keys to the decoder, and the undo case works inside
 * a Document, whose library holds the colours.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ItemTestSupport.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMGradientColor.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"

using namespace itemtest;

namespace {

QMColorPtr color(const QString &name, double r, double g, double b)
{
    return QMColor::colorWithName(name, qm::Color::rgb(r, g, b), nullptr);
}

// The result is null when the gradient refuses its input, so a case that passes doubtful steps has
// to check it before use.
QMGradientPtr make(std::vector<QMLibraryItemPtr> colors, std::vector<double> locations)
{
    return QMGradient::gradientWithName("Gradient", colors, locations, nullptr);
}

// Keeps the order in which colors() gives the steps, which lets a case check how steps at equal
// locations are sorted.
std::vector<QString> colorNames(const QMGradient &g)
{
    std::vector<QString> names;
    for (const auto &c : g.colors())
        names.push_back(c->name());
    return names;
}

// The colours are members, so each case gets fresh ones, while the gradients within one case share
// them.
class QMGradientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installItems(); }
    QMColorPtr red = color("Red", 1, 0, 0), blue = color("Blue", 0, 0, 1), green = color("Green", 0, 1, 0);
};

} // namespace

TEST_F(QMGradientTest, MovedMidpointsBecomeStops)
{
    // A midpoint at 0.5 adds no stop, as plain blending passes there anyway. 0.5004 still counts
    // as 0.5 and leaves 2 stops, while 0.502 gives a third, so the tolerance lies between 0.0004
    // and 0.002.
    const struct {
        double midpoint;
        size_t stops;
    } cases[] = {{0.5, 2}, {0.3, 3}, {0.5004, 2}, {0.502, 3}};
    for (const auto &c : cases) {
        auto g = make({red, blue}, {0.2, 0.6});
        g->linearitySteps()[0]->setLocation(c.midpoint);
        ASSERT_TRUE(g->nsGradient());
        EXPECT_EQ(g->nsGradient()->colors.size(), c.stops) << c.midpoint;
        // Two main steps and one midpoint, whether or not the midpoint became a stop.
        EXPECT_EQ(g->allGradientColors()->size(), 3u);
        // A midpoint is a fraction of its gap: 0.2 + 0.3 × (0.6 − 0.2) = 0.32. The colour there is
        // the even mix, half red and half blue.
        if (c.midpoint == 0.3) {
            EXPECT_NEAR(g->nsGradient()->locations[1], 0.32, 1e-12);
            EXPECT_NEAR(g->nsGradient()->colors[1].red, 0.5, 1e-12);
            EXPECT_NEAR(g->nsGradient()->colors[1].blue, 0.5, 1e-12);
            EXPECT_NEAR(g->gradientLocationForLinearityStepWithIndex(0), 0.32, 1e-12);
        }
    }
}

TEST_F(QMGradientTest, FewerThanTwoStepsOrMismatchedCountsAreRefused)
{
    // Each refusal logs one message, so the log has to start empty for the count of 3 to hold.
    qm::Logger::clear();
    EXPECT_FALSE(make({red}, {0.5}));
    EXPECT_FALSE(make({}, {}));
    EXPECT_FALSE(make({red, blue}, {0}));
    EXPECT_EQ(qm::Logger::messages().size(), 3);
}

TEST_F(QMGradientTest, AddingAndRemovingKeepOneMidpointPerGap)
{
    auto g = make({red, blue}, {0.4, 1});
    g->linearitySteps()[0]->setLocation(0.2);
    // Green at 0.1 lands before red at 0.4 and opens a new gap in front. That gap gets the default
    // midpoint 0.5, and the 0.2 set for red to blue moves to index 1.
    auto front = QMGradientStep::gradientColorWithColor(green, 0.1);
    EXPECT_TRUE(g->addColor(front));
    ASSERT_EQ(g->linearitySteps().size(), 2u);
    EXPECT_EQ(g->linearitySteps()[0]->location(), 0.5);
    EXPECT_EQ(g->linearitySteps()[1]->location(), 0.2);
    EXPECT_FALSE(g->addColor(front));  // already there

    // Removing the last step in location order drops the last midpoint; the first, the first.
    g->linearitySteps()[0]->setLocation(0.7);
    // Blue at 1 is the last step; the 0.2 of its gap goes and the 0.7 between green and red stays.
    EXPECT_TRUE(g->removeColor(g->sortedMainColors().back()));
    ASSERT_EQ(g->linearitySteps().size(), 1u);
    EXPECT_EQ(g->linearitySteps()[0]->location(), 0.7);
    EXPECT_FALSE(g->removeColor(g->mainColors()[0]));  // two left

    // The midpoints are 0.5 and 0.9. Removing red at 0 must leave the 0.9 of the gap from blue to
    // green.
    auto h = make({red, blue, green}, {0, 0.5, 1});
    h->linearitySteps()[1]->setLocation(0.9);
    EXPECT_TRUE(h->removeColor(h->sortedMainColors().front()));
    ASSERT_EQ(h->linearitySteps().size(), 1u);
    EXPECT_EQ(h->linearitySteps()[0]->location(), 0.9);
}

TEST_F(QMGradientTest, AtMost128ColourSteps)
{
    std::vector<QMLibraryItemPtr> colors(128, red);
    std::vector<double> locations(128);
    // Spreads the steps evenly from 0/127 = 0 to 127/127 = 1 and fills the gradient to its limit,
    // so that one more step is refused.
    for (size_t i = 0; i < locations.size(); ++i)
        locations[i] = double(i) / 127;
    auto g = make(colors, locations);
    EXPECT_FALSE(g->addColor(QMGradientStep::gradientColorWithColor(blue, 0.5)));
    EXPECT_EQ(g->mainColors().size(), 128u);
}

TEST_F(QMGradientTest, StepLocations)
{
    auto g = make({red, blue}, {0, 1});
    auto other = make({red, blue}, {0, 1});
    // Locations are clamped to the range 0 to 1, so 1.4 becomes 1.
    g->setLocationForColor(1.4, g->mainColors()[0]);
    EXPECT_EQ(g->mainColors()[0]->location(), 1.0);
    // This step belongs to the other gradient, so g must leave it where it is.
    g->setLocationForColor(0.3, other->mainColors()[0]);
    EXPECT_EQ(other->mainColors()[0]->location(), 0.0);
    // Now both at 1: equal locations keep the steps' own order.
    EXPECT_EQ(colorNames(*g), (std::vector<QString>{"Red", "Blue"}));
}

TEST_F(QMGradientTest, StepsAtOneLocationKeepTheirOrderThroughSaveAndLoad)
{
    // A hard edge: red up to 0.5, blue from there.
    for (bool redFirst : {true, false}) {
        // Both orders are tried because location alone cannot tell the two steps at 0.5 apart. The
        // list is red, red, blue, blue in one run and red, blue, red, blue in the other.
        std::vector<QMLibraryItemPtr> colors = {red, redFirst ? red : blue, redFirst ? blue : red, blue};
        auto g = make(colors, {0, 0.5, 0.5, 1});
        const auto before = colorNames(*g);
        auto read = roundTrip(g);
        ASSERT_TRUE(read);
        EXPECT_EQ(colorNames(*read), before);
        // A second trip catches an order that survives one save but changes with the next.
        EXPECT_EQ(colorNames(*roundTrip(read)), before);
        // Stops 1 and 2 are the two at 0.5; midpoints left at their default add none in between.
        const auto &stops = read->nsGradient()->colors;
        EXPECT_EQ(stops[1].red, redFirst ? 1.0 : 0.0);
        EXPECT_EQ(stops[2].red, redFirst ? 0.0 : 1.0);
    }
}

TEST_F(QMGradientTest, ArchiveHasOneRecordPerStepAndMidpoint)
{
    auto g = make({red, green, blue}, {0, 0.1, 1});
    g->linearitySteps()[1]->setLocation(0.25);
    auto read = roundTrip(g);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->mainColors().size(), 3u);
    ASSERT_EQ(read->linearitySteps().size(), 2u);
    EXPECT_EQ(read->linearitySteps()[1]->location(), 0.25);
    // Locations are stored as floats, so 0.1 comes back as the nearest float and not as the same
    // double. The 0.25 above is exact in both.
    EXPECT_EQ(read->sortedMainColors()[1]->location(), double(0.1f));
    EXPECT_TRUE(read->isEquivalentTo(*g));
    // Three main steps plus the midpoint moved to 0.25; the other midpoint adds no stop.
    EXPECT_EQ(read->nsGradient()->colors.size(), 4u);

    // The records themselves: 2n − 1 of them, midpoints flagged.
    auto records = readHandWritten<QMGradientColor>("QMGradientColor", [](qm::KeyedArchiver &coder) {
        coder.encodeFloat(0.3f, "location");
        coder.encodeBool(true, "isMiddleColor");
    });
    // The record has no key for a colour or an interRatio; they read as null and 0.
    EXPECT_TRUE(records->isMiddleColor());
    EXPECT_FALSE(records->color());
    EXPECT_EQ(records->interRatio(), 0);
}

TEST_F(QMGradientTest, DamagedArchivesReadAsDrawableGradients)
{
    qm::Logger::clear();
    // No steps at all (what a one-step gradient used to write) and a record without colour.
    auto empty = readHandWritten<QMGradient>("QMGradient", [](qm::KeyedArchiver &coder) {
        coder.encodeObject(QStringLiteral("Empty"), "name");
        coder.encodeObject(qm::ArchiveValue::array({}), "colorSteps");
    });
    ASSERT_TRUE(empty);
    // An empty list is filled up to the minimum of two steps and their midpoint, so that there is
    // something to draw.
    EXPECT_EQ(empty->mainColors().size(), 2u);
    EXPECT_EQ(empty->linearitySteps().size(), 1u);
    ASSERT_TRUE(empty->nsGradient());

    auto colourless = readHandWritten<QMGradient>("QMGradient", [this](qm::KeyedArchiver &coder) {
        coder.encodeObject(QStringLiteral("Colourless"), "name");
        coder.encodeObject(qm::ArchiveValue::array({QMGradientColor::gradientColorWithColor(nullptr, 0, false),
                                                    QMGradientColor::gradientColorWithColor(blue, 1, false)}),
                           "colorSteps");
    });
    ASSERT_TRUE(colourless);
    // The two records come without a midpoint between them, so one is supplied. The step without a
    // colour is drawn red, given in the generic RGB space.
    ASSERT_EQ(colourless->linearitySteps().size(), 1u);
    EXPECT_EQ(colourless->nsGradient()->colors.front(), qm::Color::rgb(1, 0, 0).convertedTo(qm::ColorSpace::GenericRGB));
    EXPECT_TRUE(qm::Logger::messages().join("\n").contains("has no colour"));
}

TEST_F(QMGradientTest, FollowsItsColoursAndUndoesStepDrags)
{
    Document doc;
    auto start = std::static_pointer_cast<QMColor>(doc.library->addColorWithName("Start", qm::Color::rgb(1, 0, 0)));
    auto end = std::static_pointer_cast<QMColor>(doc.library->addColorWithName("End", qm::Color::rgb(0, 0, 1)));
    auto g = std::static_pointer_cast<QMGradient>(doc.library->addGradientWithName("G", start, end));
    ASSERT_TRUE(g);
    // The gradient has to notice that a colour it uses has changed; stops computed before the
    // change would still start with red.
    start->setBasicNSColor(qm::Color::rgb(0, 1, 0));
    EXPECT_EQ(g->nsGradient()->colors.front().green, 1);
    // Usage set on the gradient is passed on to the colours of its steps.
    g->setUsage(4);
    EXPECT_EQ(start->usage(), 4);
    EXPECT_EQ(end->usage(), 4);

    // Drops the actions left from adding the items, so that canUndo() below speaks for the drag
    // alone.
    doc.undo.removeAllActions();
    auto step = g->sortedMainColors()[0];
    // Three moves in one group, as in a drag, must fold into a single undo step that goes back to
    // 0 and not to 0.2.
    doc.group([&] {
        for (double v : {0.1, 0.2, 0.3})
            step->setLocation(v);
    });
    EXPECT_EQ(doc.undo.undoActionName(), "Change Gradient Color Location");
    doc.undo.undo();
    EXPECT_EQ(step->location(), 0);
    EXPECT_FALSE(doc.undo.canUndo());

    doc.group([&] { step->setColor(end); });
    EXPECT_EQ(g->nsGradient()->colors.front().blue, 1);
    doc.undo.undo();
    EXPECT_EQ(step->color(), start);

    // A colour that goes away is replaced by the alert colour.
    doc.library->removeLibraryItem(end);
    EXPECT_EQ(g->sortedMainColors()[1]->color(), doc.library->alertColor());
}

TEST_F(QMGradientTest, Equivalence)
{
    // Names do not count and locations are compared loosely, so 1 and 1.0005 still match. A
    // midpoint of 0.6 against 0.5 does not.
    auto a = QMGradient::gradientWithName("Ramp", {red, blue}, {0, 1}, nullptr);
    auto b = QMGradient::gradientWithName("Ramp 2", {red, blue}, {0, 1.0005}, nullptr);
    EXPECT_TRUE(a->isEquivalentTo(*b));
    b->linearitySteps()[0]->setLocation(0.6);
    EXPECT_FALSE(a->isEquivalentTo(*b));
    EXPECT_EQ(QMGradient::matchFitnessBetweenGradient1(*a->nsGradient(), *a->nsGradient()), 0);
}

TEST_F(QMGradientTest, ThumbnailRunsFromLeftToRightInsideItsFrame)
{
    auto g = make({red, blue}, {0, 1});
    // Pixels 3 and 12 lie near the ends but not on them, so a little of the other colour is
    // already mixed in. The limits 200 and 60 leave room for that.
    const QImage thumbnail = qm::toQImage(g->thumbnail());
    ASSERT_EQ(thumbnail.width(), 16);
    EXPECT_GT(redOf(thumbnail.pixel(3, 8)), 200u);
    EXPECT_LT(blueOf(thumbnail.pixel(3, 8)), 60u);
    EXPECT_GT(blueOf(thumbnail.pixel(12, 8)), 200u);
    EXPECT_LT(redOf(thumbnail.pixel(12, 8)), 60u);
    EXPECT_EQ(alphaOf(thumbnail.pixel(0, 0)), 0u);       // outside the frame
    EXPECT_LT(redOf(thumbnail.pixel(1, 8)), 200u);       // the frame darkens
}
