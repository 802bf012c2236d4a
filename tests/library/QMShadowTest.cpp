/*
 * The tests change shadows through setters, undo, archives and keys, then read back both the
 * stored fields and nsShadow(), the form that is drawn. Stored offsets are rounded and blur and
 * opacity clamped, while the drawn form adds a small extra offset and combines the opacity with
 * the colour's own alpha. Tests that need undo or library behaviour create their items through the
 * fixture's document; the others build free-standing shadows with a null last argument.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ItemTestSupport.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMGradientStep.h"
#include "library/QMShadow.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"

using namespace itemtest;

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with its own
// document, library and undo stack.
class QMShadowTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each one.
    static void SetUpTestSuite() { installItems(); }

    QMColorPtr addColor(const QString &name, const qm::Color &c)
    {
        // The cast is unchecked: it relies on the library creating a QMColor here.
        return std::static_pointer_cast<QMColor>(doc.library->addColorWithName(name, c));
    }
    QMShadowPtr addShadow(const QMColorPtr &color)
    {
        // The last four numbers are x offset, y offset, blur radius and opacity. The undo test
        // relies on the blur of 5 as its starting value.
        return std::static_pointer_cast<QMShadow>(doc.library->addShadowWithName("Shadow", color, 0, 0, 5, 1));
    }

    Document doc;
};

} // namespace

TEST_F(QMShadowTest, OffsetsGoToHalfPointsAndDrawATenthFurther)
{
    // Offsets are rounded to the nearest half, with ties going away from zero: 1.2 doubles to 2.4,
    // rounds to 2 and halves to 1.0, while 1.25 doubles to 2.5, rounds to 3 and gives 1.5. NaN is
    // stored as 0.
    const struct {
        double in, stored;
    } cases[] = {{1.2, 1.0}, {1.3, 1.5}, {1.25, 1.5}, {-1.25, -1.5}, {-0.2, 0.0}, {NAN, 0.0}};
    auto shadow = QMShadow::shadowWithName("S", QMColor::alertColorForReading(), 0, 0, 0, 1, nullptr);
    for (const auto &c : cases) {
        shadow->setXOffset(c.in);
        EXPECT_EQ(shadow->xOffset(), c.stored) << c.in;
        // Rounding -0.2 could leave -0.0, which the comparison above accepts as 0. The stored zero
        // must be positive.
        EXPECT_FALSE(std::signbit(shadow->xOffset()) && shadow->xOffset() == 0) << c.in;
    }
    shadow->setXOffset(-0.2);
    // A stored zero draws at +0.1, even when the input was negative.
    EXPECT_DOUBLE_EQ(shadow->nsShadow().offset.width, 0.1);
    shadow->setOffset({3, -3});
    EXPECT_DOUBLE_EQ(shadow->nsShadow().offset.width, 3.1);
    // The extra tenth goes away from zero, so -3 draws at -3.1 and not at -2.9.
    EXPECT_DOUBLE_EQ(shadow->nsShadow().offset.height, -3.1);
}

TEST_F(QMShadowTest, BlurAndOpacityAreClampedAndOpacityScalesTheColour)
{
    auto color = addColor("Half", qm::Color::rgb(0, 0, 0, 0.5));
    auto shadow = addShadow(color);
    shadow->setBlurRadius(-5);
    EXPECT_EQ(shadow->blurRadius(), 0);
    shadow->setBlurRadius(250);
    EXPECT_EQ(shadow->blurRadius(), 100);
    shadow->setOpacity(1.7);
    EXPECT_EQ(shadow->opacity(), 1);
    shadow->setOpacity(0.5);
    // The colour's alpha of 0.5 times the shadow's opacity of 0.5 gives 0.25.
    EXPECT_DOUBLE_EQ(shadow->nsShadow().color.alpha, 0.25);
    EXPECT_DOUBLE_EQ(shadow->nsShadow().blurRadius, 100);
}

TEST_F(QMShadowTest, FollowsItsColour)
{
    auto color = addColor("Tint", qm::Color::rgb(1, 0, 0));
    auto shadow = addShadow(color);
    EXPECT_TRUE(shadow->usedLibraryItems().contains(color));
    // The colour changes after the shadow was made, so nsShadow() must reflect the colour's
    // present value, not the one at creation.
    color->setBasicNSColor(qm::Color::rgb(0, 1, 0));
    EXPECT_DOUBLE_EQ(shadow->nsShadow().color.green, 1);
    EXPECT_DOUBLE_EQ(shadow->nsShadow().color.red, 0);
    // Usage spreads to the colour.
    shadow->setUsage(4);
    EXPECT_EQ(color->usage(), 4);
}

TEST_F(QMShadowTest, OffsetDragsUndoInOneStep)
{
    auto shadow = addShadow(addColor("C", qm::Color::rgb(0, 0, 0)));
    shadow->setOffset({1, 2});
    // Forgets the steps recorded during set-up, so that canUndo() below is false once the single
    // group has been undone.
    doc.undo.removeAllActions();
    doc.group([&] {
        for (double v : {3.0, 4.0, 5.0}) {
            shadow->setXOffset(v);
            shadow->setYOffset(-v);
        }
        shadow->setBlurRadius(7);
        shadow->setBlurRadius(9);
    });
    doc.undo.undo();
    EXPECT_EQ(shadow->xOffset(), 1);
    EXPECT_EQ(shadow->yOffset(), 2);
    EXPECT_EQ(shadow->blurRadius(), 5);
    EXPECT_FALSE(doc.undo.canUndo());
    // Redo goes straight to the last values of the drag; 3 and 4 are not separate steps.
    doc.undo.redo();
    EXPECT_EQ(shadow->xOffset(), 5);
    EXPECT_EQ(shadow->yOffset(), -5);
    EXPECT_EQ(shadow->blurRadius(), 9);
}

TEST_F(QMShadowTest, LosingItsColourGivesTheAlertColour)
{
    auto color = addColor("Gone", qm::Color::rgb(0, 0, 1));
    auto shadow = addShadow(color);
    doc.library->removeLibraryItem(color);
    // The shadow must hold the library's own alert colour object, not just an equal colour.
    EXPECT_EQ(shadow->color(), doc.library->alertColor());
}

TEST_F(QMShadowTest, Equivalence)
{
    auto color = QMColor::colorWithName("C", qm::Color::rgb(0, 0, 0), nullptr);
    auto a = QMShadow::shadowWithName("Shadow", color, 1, 2, 3, 0.5, nullptr);
    // The different name and an opacity gap of 0.0004 do not count, but the blur gap of 0.01 set
    // below does.
    auto b = QMShadow::shadowWithName("Shadow 2", color, 1, 2, 3, 0.5004, nullptr);
    EXPECT_TRUE(a->isEquivalentTo(*b));
    b->setBlurRadius(3.01);
    EXPECT_FALSE(a->isEquivalentTo(*b));
    EXPECT_EQ(QMShadow::matchFitnessBetweenShadow1(a->nsShadow(), a->nsShadow()), 0);
}

TEST_F(QMShadowTest, ArchivesAndReadsOlderAndDamagedRecords)
{
    auto shadow = QMShadow::shadowWithName("Drop", QMColor::colorWithName("C", qm::Color::rgb(0, 0, 1), nullptr), 2.5,
                                           -1, 4, 0.75, nullptr);
    auto read = roundTrip(shadow);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isEquivalentTo(*shadow));
    EXPECT_DOUBLE_EQ(read->nsShadow().offset.width, 2.6);

    // Older documents have no opacity; hostile ones no colour and numbers out of range.
    qm::Logger::clear();
    // Only three keys are written. The missing opacity reads as 1, and the numbers end up under
    // the same rules as set ones: 1.3 becomes 1.5 and 1e300 is cut to 100.
    auto old = readHandWritten<QMShadow>("QMShadow", [](qm::KeyedArchiver &coder) {
        coder.encodeObject(QStringLiteral("Old"), "name");
        coder.encodeDouble(1.3, "xOffset");
        coder.encodeDouble(1e300, "blurRadius");
    });
    ASSERT_TRUE(old);
    EXPECT_EQ(old->opacity(), 1);
    EXPECT_EQ(old->xOffset(), 1.5);
    EXPECT_EQ(old->blurRadius(), 100);
    auto alert = std::dynamic_pointer_cast<QMColor>(old->color());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->nsColor(), qm::Color::rgb(1, 0, 0));
    EXPECT_TRUE(qm::Logger::messages().join("\n").contains("has no colour"));
}

TEST_F(QMShadowTest, ThumbnailIsARadialFadeOfTheShadowColour)
{
    auto shadow = QMShadow::shadowWithName("S", QMColor::colorWithName("C", qm::Color::rgb(0, 0, 1), nullptr), 0, 0,
                                           0, 1, nullptr);
    const QImage thumbnail = qm::toQImage(shadow->thumbnail());
    ASSERT_EQ(thumbnail.width(), 32);
    // The second point lies 14 pixels above the centre of the 32-pixel image, near the rim of the
    // fade, where little alpha is left.
    const unsigned centre = thumbnail.pixel(16, 16), edge = thumbnail.pixel(16, 2);
    EXPECT_GT(alphaOf(centre), 200u);
    // Blue equals alpha for a pure blue whose channels are premultiplied.
    EXPECT_EQ(blueOf(centre), alphaOf(centre));
    EXPECT_LT(alphaOf(edge), 40u);
    EXPECT_EQ(alphaOf(thumbnail.pixel(0, 0)), 0u);
}

// Editors bound to a shadow's or a gradient stop's colour read and set it by key.
TEST_F(QMShadowTest, ShadowAndGradientStopColoursAreKeysThatSetAndUndo)
{
    const auto red = addColor("Red", qm::Color::rgb(1, 0, 0));
    const auto blue = addColor("Blue", qm::Color::rgb(0, 0, 1));
    const auto shadow = addShadow(red);
    const auto gradient = std::static_pointer_cast<QMGradient>(doc.library->addGradientWithName("G", red, blue));
    const auto stop = gradient->sortedMainColors()[0];
    qm::Logger::clear();
    // The raw pointers stay valid because the shared pointers above keep both items alive through
    // the loop.
    for (qm::KVObject *item : std::initializer_list<qm::KVObject *>{shadow.get(), stop.get()}) {
        const auto colour = [item] { return item->valueForKey(QStringLiteral("color")).toObject(); };
        EXPECT_EQ(colour(), red);
        // The value is built from a qm::Object pointer, hence the cast. The group makes the
        // assignment one undo step, which the single undo below takes back.
        doc.group([&] { item->setValueForKey(qm::Value(std::static_pointer_cast<qm::Object>(blue)), QStringLiteral("color")); });
        EXPECT_EQ(colour(), blue);
        doc.undo.undo();
        EXPECT_EQ(colour(), red);
    }
    EXPECT_EQ(shadow->color(), red);
    // The rendered gradient must show the restored red too, not only the stop's key.
    EXPECT_EQ(gradient->nsGradient()->colors.front().red, 1);
    EXPECT_TRUE(qm::Logger::messages().isEmpty()) << qm::Logger::messages().join(u'\n').toStdString();
}
