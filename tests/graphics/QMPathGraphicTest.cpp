/*
 * Checks path graphics from their defaults through setters, undo, archives, drawing geometry, hit
 * testing, text and style copying. Each test builds its own PathGraphicFixture and makes its
 * graphics from it, so document, canvas, undo manager and library items are shared within a test
 * but not between tests. The undo checks depend on order: the event group is closed around a
 * change so that one undo takes back that change alone. Archive checks write either a whole
 * graphic or single keys by hand, then read the data back through decodePathGraphic.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "PathGraphicTestSupport.h"
#include "common/TestViewTransformer.h"
#include "graphics/QMGraphicCopier.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMRectangle.h"
#include "library/QMNullItem.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/TextLayout.h"

using namespace qm;

namespace {

// Asks for the unarchived root object as a QMPathGraphic. An archived subclass passes as well,
// which the QMRectangle round trip further down relies on.
QMPathGraphic::Ptr decodePathGraphic(const QByteArray &data)
{
    return KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMPathGraphic>();
}

// Tells the null item, which stands for "none", from a null pointer. A null pointer gives false,
// so a getter that returned one would fail the checks.
bool isNone(const QMLibraryItemPtr &item)
{
    return item && item->isNull();
}

} // namespace

// Pins the values a graphic has before a setter runs. Other tests start from them: flipping from
// gradient centre (5, 5), resizing from radii 10 and 30, the drawing rect from stroke width 1. A
// changed default has to be followed there too.
TEST(QMPathGraphic, NewGraphicDefaults)
{
    PathGraphicFixture f;
    auto g = f.make<QMPathGraphic>();
    EXPECT_EQ(g->name(), "Path Graphic");
    EXPECT_EQ(g->fill(), f.gray);
    EXPECT_TRUE(isNone(g->strokeColor()));
    // The stroke width is 1 by default, yet there is no stroke while the stroke colour is the null
    // item.
    EXPECT_FALSE(g->hasStroke());
    EXPECT_EQ(g->strokeWidth(), 1);
    EXPECT_EQ(g->strokePatternDash(), 2);
    EXPECT_EQ(g->strokePatternGap(), 2);
    EXPECT_EQ(g->fillGradientType(), 0);
    EXPECT_EQ(g->fillGradientAngle(), -90);
    EXPECT_EQ(g->fillPatternType(), 1);
    EXPECT_EQ(g->horizontalAlignment(), 2);
    EXPECT_TRUE(g->text().isEmpty());
    EXPECT_EQ(g->fontSize(), 12);
    EXPECT_EQ(g->font(), QMFont::defaultFont());
    EXPECT_EQ(g->fontColor(), f.black);
    for (const auto &s : {g->fillOuterShadow(), g->fillInnerShadow(), g->strokeShadow(), g->textOuterShadow(),
                          g->textInnerShadow()})
        EXPECT_TRUE(isNone(s));
    // The centres are offsets from the middle of the graphic, not canvas points, so these two lie
    // on opposite sides of the middle.
    EXPECT_EQ(g->fillGradientStartCenter(), Point(5, 5));
    EXPECT_EQ(g->fillGradientEndCenter(), Point(-5, -5));
    EXPECT_EQ(g->fillGradientStartRadius(), 10);
    EXPECT_EQ(g->fillGradientEndRadius(), 30);
    EXPECT_TRUE(g->canHaveShadow());
}

// Takes one SetterCase per run, so each key gets a test with a new fixture and graphic, and a
// failing key does not hide the others.
class PathSetter : public ::testing::TestWithParam<SetterCase> {};

TEST_P(PathSetter, UndoCoalescingAndNotices)
{
    PathGraphicFixture f;
    auto g = f.make<QMPathGraphic>();
    expectSetterPattern(f, *g, GetParam());
}

// The key doubles as the last part of the test name. GoogleTest accepts only letters, digits and
// underscores there and wants each name once, so a second case for the same key would also need
// another name generator.
INSTANTIATE_TEST_SUITE_P(
    Paint, PathSetter,
    ::testing::Values(
        // The radial gradient follows a resize without renaming it.
        SetterCase{"width", 50.0, 60.0, true, "Change Dimensions"},
        SetterCase{"height", 50.0, 60.0, true, "Change Dimensions"},
        SetterCase{"displayWidth", 50.0, 60.0, true, "Change Dimensions"},
        SetterCase{"displayHeight", 50.0, 60.0, true, "Change Dimensions"},
        SetterCase{"strokeWidth", 3.0, 4.0, true, "Change Stroke Width"},
        SetterCase{"hasStrokePattern", true, {}, false, "Change Stroke Has Pattern"},
        SetterCase{"strokePatternPhase", 1.0, 2.0, true, "Change Stroke Pattern Phase"},
        SetterCase{"strokePatternDash", 3.0, 4.0, true, "Change Stroke Pattern Dash"},
        SetterCase{"strokePatternGap", 3.0, 4.0, true, "Change Stroke Pattern Gap"},
        SetterCase{"fillGradientType", 1, 2, false, "Change Fill Gradient Type"},
        SetterCase{"fillGradientAngle", 10.0, 20.0, false, "Change Fill Gradient Angle"},
        SetterCase{"fillPatternType", 0, 2, false, "Change Pattern Tiling"},
        SetterCase{"fillPatternOffset", Point(1, 2), Point(3, 4), true, "Move Fill Pattern Offset"},
        SetterCase{"fillPatternOffsetX", 3.0, 4.0, false, "Move Fill Pattern Offset"},
        SetterCase{"fillGradientStartCenter", Point(1, 2), Point(3, 4), true, "Move Gradient Start Center"},
        SetterCase{"fillGradientEndCenter", Point(1, 2), Point(3, 4), true, "Move Gradient End Center"},
        SetterCase{"fillGradientStartRadius", 3.0, 4.0, true, "Move Gradient Start Radius"},
        SetterCase{"fillGradientEndRadius", 3.0, 4.0, true, "Move Gradient End Radius"},
        SetterCase{"text", "A", "B", false, "Change Text"},
        SetterCase{"fontSize", 20.0, 30.0, true, "Change Font Size"},
        SetterCase{"horizontalAlignment", 0, 1, false, "Change Text Alignment"},
        SetterCase{"verticalAlignment", 1, 2, false, "Change Text Alignment"},
        SetterCase{"textInsetHorizontal", 3.0, 4.0, true, "Change Horizontal Text Inset"},
        SetterCase{"textInsetVertical", 3.0, 4.0, true, "Change Vertical Text Inset"}),
    [](const ::testing::TestParamInfo<SetterCase> &info) { return std::string(info.param.key); });

// Runs the same steps on each item property: set, check the action name, undo, then set null. The
// graphic is shared by the cases, which works because each case reads and writes its own property.
TEST(QMPathGraphic, ItemSettersNameTheirActionsAndNoneIsTheNullItem)
{
    PathGraphicFixture f;
    auto g = f.make<QMPathGraphic>();
    UndoManager &undo = *f.document.m_undo;
    // Pairs a setter with its getter as member pointers, so that one loop can serve all the
    // properties; value is the item to set and action the undo name expected for it.
    struct Case {
        void (QMPathGraphic::*set)(const QMLibraryItemPtr &);
        QMLibraryItemPtr (QMPathGraphic::*get)() const;
        QMLibraryItemPtr value;
        const char *action;
    } cases[] = {
        {&QMPathGraphic::setFill, &QMPathGraphic::fill, f.red, "Change Fill"},
        {&QMPathGraphic::setStrokeColor, &QMPathGraphic::strokeColor, f.red, "Change Stroke Color"},
        {&QMPathGraphic::setFontColor, &QMPathGraphic::fontColor, f.red, "Change Font Color"},
        {&QMPathGraphic::setFillOuterShadow, &QMPathGraphic::fillOuterShadow, f.shadow, "Change Fill Outer Shadow"},
        {&QMPathGraphic::setFillInnerShadow, &QMPathGraphic::fillInnerShadow, f.shadow, "Change Fill Inner Shadow"},
        {&QMPathGraphic::setStrokeShadow, &QMPathGraphic::strokeShadow, f.shadow, "Change Stroke Shadow"},
        {&QMPathGraphic::setTextOuterShadow, &QMPathGraphic::textOuterShadow, f.shadow, "Change Text Outer Shadow"},
        {&QMPathGraphic::setTextInnerShadow, &QMPathGraphic::textInnerShadow, f.shadow, "Change Text Inner Shadow"},
    };
    for (const Case &c : cases) {
        // Read before the set, because undo must bring back exactly this item: gray for the fill,
        // black for the font colour, the null item for the others.
        QMLibraryItemPtr old = (g.get()->*c.get)();
        (g.get()->*c.set)(c.value);
        // Makes the set a finished undo step, whose name is read next and which undo then takes
        // back as a whole.
        undo.closeEventGroup();
        EXPECT_EQ((g.get()->*c.get)(), c.value);
        EXPECT_EQ(undo.undoActionName(), c.action);
        undo.undo();
        EXPECT_EQ((g.get()->*c.get)(), old) << c.action;
        (g.get()->*c.set)(nullptr);
        // Closes the group for the null set too, so that the next case does not share an undo step
        // with it.
        undo.closeEventGroup();
        EXPECT_TRUE(isNone((g.get()->*c.get)())) << c.action;
    }
}

// Limits act when a value is stored, so the getter returns the limited number and not the one
// passed in. No error is reported for a value outside the limits.
TEST(QMPathGraphic, NumbersOutsideTheirLimitsAreStoredLimited)
{
    PathGraphicFixture f;
    auto g = f.make<QMPathGraphic>();
    g->setStrokeWidth(-2);
    EXPECT_EQ(g->strokeWidth(), 0);
    // The smallest font size is 3, so 1 is raised to it. An archive without a font size meets the
    // same limit in OlderArchivesUpgrade.
    g->setFontSize(1);
    EXPECT_EQ(g->fontSize(), 3);
    g->setFillGradientEndRadius(-5);
    EXPECT_EQ(g->fillGradientEndRadius(), 0);
    // The phase has no lower limit at zero, since a dash pattern can be shifted either way; -7
    // stays -7.
    g->setStrokePatternPhase(-7);
    EXPECT_EQ(g->strokePatternPhase(), -7);
    EXPECT_EQ(g->propertyLimits().count("strokeWidth"), 1u);
}

// The values set here differ from what a fresh graphic has, for example gradient type 2 against 0,
// dash 5 against 2 and font size 20 against 12. A key lost in writing or reading would therefore
// show up as a wrong value.
TEST(QMPathGraphic, ArchiveRoundTripKeepsEveryField)
{
    PathGraphicFixture f;
    auto g = f.make<QMPathGraphic>();
    g->setFill(f.red);
    g->setFillGradientType(2);
    g->setFillGradientAngle(33);
    g->setStrokeColor(f.black);
    g->setStrokeWidth(4);
    g->setHasStrokePattern(true);
    g->setStrokePatternPhase(1);
    g->setStrokePatternDash(5);
    g->setStrokePatternGap(6);
    g->setFillOuterShadow(f.shadow);
    g->setFillGradientStartCenter({1, 2});
    g->setFillGradientStartRadius(7);
    g->setFillGradientEndCenter({3, 4});
    g->setFillGradientEndRadius(8);
    g->setFillPatternOffset({9, 10});
    g->setFillPatternType(0);
    g->setText("Hello");
    g->setFontSize(20);
    g->setFontColor(f.red);
    g->setTextInnerShadow(f.shadow);
    g->setHorizontalAlignment(1);
    g->setVerticalAlignment(2);
    g->setTextInsetHorizontal(3);
    g->setTextInsetVertical(4);
    auto d = decodePathGraphic(KeyedArchiver::archivedDataWithRootObject(ArchiveValue(g)));
    ASSERT_TRUE(d);
    // Library items are compared by name rather than as items, so the check holds whether or not
    // decoding hands back the same objects.
    EXPECT_EQ(d->fill()->name(), "Red");
    EXPECT_EQ(d->fillGradientType(), 2);
    EXPECT_EQ(d->fillGradientAngle(), 33);
    EXPECT_EQ(d->strokeColor()->name(), "Black");
    EXPECT_EQ(d->strokeWidth(), 4);
    EXPECT_TRUE(d->hasStrokePattern());
    EXPECT_EQ(d->strokePatternPhase(), 1);
    EXPECT_EQ(d->strokePatternDash(), 5);
    EXPECT_EQ(d->strokePatternGap(), 6);
    EXPECT_EQ(d->fillOuterShadow()->name(), "Shadow");
    // Shadows that were not set have to come back as the null item; a null pointer would fail
    // here.
    EXPECT_TRUE(isNone(d->fillInnerShadow()));
    EXPECT_EQ(d->fillGradientStartCenter(), Point(1, 2));
    EXPECT_EQ(d->fillGradientStartRadius(), 7);
    EXPECT_EQ(d->fillGradientEndCenter(), Point(3, 4));
    EXPECT_EQ(d->fillGradientEndRadius(), 8);
    EXPECT_EQ(d->fillPatternOffset(), Point(9, 10));
    EXPECT_EQ(d->fillPatternType(), 0);
    EXPECT_EQ(d->text(), "Hello");
    EXPECT_EQ(d->font(), QMFont::defaultFont());
    EXPECT_EQ(d->fontSize(), 20);
    EXPECT_EQ(d->fontColor()->name(), "Red");
    EXPECT_EQ(d->textInnerShadow()->name(), "Shadow");
    EXPECT_TRUE(isNone(d->textOuterShadow()));
    EXPECT_EQ(d->horizontalAlignment(), 1);
    EXPECT_EQ(d->verticalAlignment(), 2);
    EXPECT_EQ(d->textInsetHorizontal(), 3);
    EXPECT_EQ(d->textInsetVertical(), 4);
}

namespace {

// The text, dash, gradient-geometry and image-placement fields, one entry each.
QStringList textAndGeometryFields(const QMPathGraphic &g)
{
    // Joins both coordinates into one entry, so a moved point counts as one difference. Changing a
    // centre from (-5, -5) to (7, 8) alters two numbers but one string.
    const auto point = [](Point p) { return QStringLiteral("%1,%2").arg(p.x).arg(p.y); };
    // The order of the entries carries no meaning beyond being the same for each graphic, because
    // lists are compared position by position. The font is reduced to default or not, and numbers
    // become text with the six significant digits that QString::number uses, so finer differences
    // would go unseen.
    return {g.text(),
            g.font() == QMFont::defaultFont() ? QStringLiteral("default font") : QStringLiteral("other font"),
            QString::number(g.fontSize()),
            QString::number(g.textInsetHorizontal()),
            QString::number(g.textInsetVertical()),
            QString::number(g.horizontalAlignment()),
            QString::number(g.verticalAlignment()),
            QString::number(g.isTextBeingEdited()),
            QString::number(g.hasStrokePattern()),
            QString::number(g.strokePatternPhase()),
            QString::number(g.strokePatternDash()),
            QString::number(g.strokePatternGap()),
            QString::number(g.fillGradientType()),
            QString::number(g.fillGradientAngle()),
            QString::number(g.fillGradientStartRadius()),
            QString::number(g.fillGradientEndRadius()),
            point(g.fillGradientStartCenter()),
            point(g.fillGradientEndCenter()),
            QString::number(g.fillPatternType()),
            point(g.fillPatternOffset())};
}

} // namespace

TEST(QMPathGraphic, OneChangedTextOrGeometryFieldKeepsTheOthersThroughUndoCopyAndArchive)
{
    // These fields are kept apart until one of them changes: the first change must start
    // from every other default, and undo, redo, a copy and an archive must carry it. A
    // rectangle, as path graphics that copy directly are shapes.
    struct Case {
        const char *name;
        std::function<void(QMPathGraphic &)> change;
        // False for a change that neither copies nor archives carry. The undo and redo checks are
        // skipped for it as well.
        bool archived;
    };
    // One or two changes from each set of fields: text, dash, gradient and image placement. Each
    // value must differ from the default in exactly one entry of textAndGeometryFields, or the
    // count of differences below fails.
    const Case cases[] = {
        {"text", [](QMPathGraphic &g) { g.setText("A"); }, true},
        {"font size", [](QMPathGraphic &g) { g.setFontSize(20); }, true},
        {"vertical inset", [](QMPathGraphic &g) { g.setTextInsetVertical(3); }, true},
        {"alignment", [](QMPathGraphic &g) { g.setVerticalAlignment(2); }, true},
        {"editing", [](QMPathGraphic &g) { g.setIsTextBeingEdited(true); }, false},
        {"dash", [](QMPathGraphic &g) { g.setStrokePatternDash(5); }, true},
        {"gradient angle", [](QMPathGraphic &g) { g.setFillGradientAngle(30); }, true},
        {"gradient centre", [](QMPathGraphic &g) { g.setFillGradientEndCenter({7, 8}); }, true},
        {"image offset", [](QMPathGraphic &g) { g.setFillPatternOffset({3, 4}); }, true},
    };
    PathGraphicFixture f;
    // Done once before the loop, as the cases archive rectangles and decode them again.
    QMRectangle::registerArchiveClasses();
    // Taken from an untouched rectangle, so the expected values come from the class itself and
    // need no second list of defaults here.
    const QStringList defaults = textAndGeometryFields(*f.make<QMRectangle>());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto g = f.make<QMRectangle>();
        // A fill that is not an image resets the image offset: at its default, nothing changes.
        g->setFill(f.red);
        // Setting the fill must leave these fields at their defaults; otherwise the difference
        // counted below would not come from the change under test.
        EXPECT_EQ(textAndGeometryFields(*g), defaults);
        // Ends the step that holds the fill. The undo below then takes back the change alone and
        // the rectangle keeps its red fill.
        f.document.m_undo->closeEventGroup();
        c.change(*g);
        const QStringList changed = textAndGeometryFields(*g);
        // Stops the test on lists of different length, since the loop below indexes both with the
        // same i.
        ASSERT_EQ(changed.size(), defaults.size());
        int differing = 0;
        for (qsizetype i = 0; i < changed.size(); ++i)
            differing += changed[i] != defaults[i];
        // Exactly one: zero would mean the change was lost, more than one that the first change
        // did not start from the defaults of its neighbours.
        EXPECT_EQ(differing, 1);

        QMLibraryItemSet items;
        g->libraryItemsForDirectCopy(items);
        // Each library item is entered as its own copy, so the copied graphic refers to the same
        // items and none has to be duplicated.
        QMGraphicCopier copier(&f.library());
        for (const auto &item : items)
            copier.setItemCopy(item.get(), item);
        // copyOf returns a more general pointer, so the cast also checks that the copy is still a
        // path graphic.
        auto copy = std::dynamic_pointer_cast<QMPathGraphic>(copier.copyOf(*g));
        ASSERT_TRUE(copy);
        // The editing state belongs to the window's text field, not to the graphic's copies.
        EXPECT_EQ(textAndGeometryFields(*copy), c.archived ? changed : defaults);
        if (c.archived) {
            auto decoded = decodePathGraphic(KeyedArchiver::archivedDataWithRootObject(ArchiveValue(g)));
            ASSERT_TRUE(decoded);
            EXPECT_EQ(textAndGeometryFields(*decoded), changed);
        }

        // Finishes the step with the change, so that undo and redo below move between the defaults
        // and the changed state in one go.
        f.document.m_undo->closeEventGroup();
        if (c.archived) {
            f.document.m_undo->undo();
            EXPECT_EQ(textAndGeometryFields(*g), defaults);
            f.document.m_undo->redo();
            EXPECT_EQ(textAndGeometryFields(*g), changed);
        }
    }
}

// Archives as older versions wrote them: only the keys of their time.
TEST(QMPathGraphic, OlderArchivesUpgrade)
{
    PathGraphicFixture f;
    auto red = f.red;
    auto shadow = f.shadow;
    auto none = QMNullItem::nullItem();
    // Writes the three keys that mark a paint group. Whether they are present decides how missing
    // gradient keys read: with them the start radius becomes 0, without them it keeps the default
    // 10. The items are captured by value, so the lambda holds its own pointers.
    auto paint = [=](KeyedArchiver &c) {
        c.encodeObject(ArchiveValue(red), "fill");
        c.encodeDouble(45, "fillGradientAngle");
        c.encodeDouble(2, "strokeWidth");
    };

    {
        SCOPED_TRACE("radial flag of older writers");
        // A true flag from the time before gradient types maps to type 1, while the angle is read
        // from its own key as usual.
        auto g = decodePathGraphic(archiveOfClass("QMPathGraphic", [&](KeyedArchiver &c) {
            paint(c);
            c.encodeBool(true, "isFillGradientRadial");
        }));
        EXPECT_EQ(g->fillGradientType(), 1);
        EXPECT_EQ(g->fillGradientAngle(), 45);
        // A paint group without these keys: start radius 0 (not 10), end radius 30.
        EXPECT_EQ(g->fillGradientStartRadius(), 0);
        EXPECT_EQ(g->fillGradientEndRadius(), 30);
        // With a paint group, missing centre keys read as zero, so both gradient rings sit in the
        // middle instead of at the default offsets of a new graphic.
        EXPECT_EQ(g->fillGradientStartCenter(), Point(0, 0));
        EXPECT_EQ(g->fillPatternType(), 1);
        EXPECT_EQ(g->strokePatternDash(), 2);
        EXPECT_TRUE(isNone(g->strokeColor()));
    }
    {
        SCOPED_TRACE("integer stroke pattern of older writers");
        // The pattern was a number before it became a flag; 3 turns the flag on. Without a radial
        // flag the gradient type stays 0.
        auto g = decodePathGraphic(archiveOfClass("QMPathGraphic", [&](KeyedArchiver &c) {
            paint(c);
            c.encodeInt(3, "strokePattern");
        }));
        EXPECT_TRUE(g->hasStrokePattern());
        EXPECT_EQ(g->fillGradientType(), 0);
    }
    {
        SCOPED_TRACE("no paint group at all");
        // An archive with no keys leaves the values of a new graphic, except for the fill, which
        // becomes the null item instead of gray.
        auto g = decodePathGraphic(archiveOfClass("QMPathGraphic", [](KeyedArchiver &) {}));
        EXPECT_TRUE(isNone(g->fill()));
        EXPECT_EQ(g->fillGradientAngle(), -90);
        EXPECT_EQ(g->strokeWidth(), 1);
        EXPECT_EQ(g->fillGradientStartRadius(), 10);
        EXPECT_EQ(g->fillGradientStartCenter(), Point(5, 5));
        EXPECT_EQ(g->fillGradientEndCenter(), Point(-5, -5));
        // Before text: centred, 12 points, default font.
        EXPECT_EQ(g->horizontalAlignment(), 2);
        EXPECT_EQ(g->fontSize(), 12);
        EXPECT_EQ(g->font(), QMFont::defaultFont());
        // No stroke colour at all: black, not a failed document.
        EXPECT_EQ(g->fontColor(), f.black);
    }
    {
        SCOPED_TRACE("before text: the stroke colour colours the text");
        // Archives without a text key have no font colour or text shadow either. Both are taken
        // from what the graphic showed then: the stroke colour and the outer shadow of the fill.
        // The inner text shadow has no such source and stays none.
        auto g = decodePathGraphic(archiveOfClass("QMPathGraphic", [&](KeyedArchiver &c) {
            paint(c);
            c.encodeObject(ArchiveValue(red), "strokeColor");
            c.encodeObject(ArchiveValue(shadow), "fillOuterShadow");
        }));
        EXPECT_EQ(g->fontColor()->name(), "Red");
        EXPECT_EQ(g->textOuterShadow()->name(), "Shadow");
        EXPECT_TRUE(isNone(g->textInnerShadow()));
    }
    {
        SCOPED_TRACE("before text, no stroke: the alert colour");
        // Here the stroke colour key exists but holds the null item, which cannot colour text. The
        // result is the alert colour, unlike the black chosen when the key is absent.
        auto g = decodePathGraphic(archiveOfClass("QMPathGraphic", [&](KeyedArchiver &c) {
            paint(c);
            c.encodeObject(ArchiveValue(none), "strokeColor");
        }));
        EXPECT_EQ(g->fontColor(), f.alert);
    }
    {
        SCOPED_TRACE("empty text resets the font colour to black");
        auto g = decodePathGraphic(archiveOfClass("QMPathGraphic", [&](KeyedArchiver &c) {
            paint(c);
            c.encodeObject(ArchiveValue(QString()), "text");
            c.encodeObject(ArchiveValue(red), "fontColor");
            c.encodeObject(ArchiveValue(shadow), "fillOuterShadow");
        }));
        EXPECT_EQ(g->fontColor(), f.black);
        // Missing size reads 0, which the limit raises to 3; missing alignment is left.
        EXPECT_EQ(g->fontSize(), 3);
        EXPECT_EQ(g->horizontalAlignment(), 0);
        // The outer shadow of the fill also serves the text when a text key is present but no text
        // shadow key is.
        EXPECT_EQ(g->textOuterShadow()->name(), "Shadow");
    }
    {
        SCOPED_TRACE("text without font colour: the alert colour; a text that is no string reads empty");
        auto g = decodePathGraphic(archiveOfClass("QMPathGraphic", [&](KeyedArchiver &c) {
            c.encodeObject(ArchiveValue("Hi"), "text");
            c.encodeDouble(14, "fontSize");
        }));
        EXPECT_EQ(g->fontColor(), f.alert);
        EXPECT_EQ(g->text(), "Hi");
        EXPECT_EQ(g->fontSize(), 14);
        // Wrong types and values must not fail the decoding: a number under the text key gives an
        // empty string, and NaN as stroke width gives a finite one.
        auto h = decodePathGraphic(archiveOfClass("QMPathGraphic", [&](KeyedArchiver &c) {
            c.encodeObject(ArchiveValue(5), "text");
            c.encodeDouble(NAN, "strokeWidth");
        }));
        EXPECT_TRUE(h->text().isEmpty());
        EXPECT_TRUE(std::isfinite(h->strokeWidth()));
    }
}

// On a flipped canvas the display offset counts from the top and the stored one from the bottom,
// so display = graphic height - image height - stored. With heights 100 and 20, a stored 30 shows
// as 50, and a display value of 10 is stored as 70.
TEST(QMPathGraphic, ImageOffsetsOnFlippedCanvases)
{
    PathGraphicFixture f;
    f.canvas.flipped = true;
    f.image->setSize({30, 20});
    auto g = f.make<QMPathGraphic>();
    g->setFill(f.image);
    // Placed from the top: graphic height 100 less the image height.
    EXPECT_EQ(g->fillPatternOffset(), Point(0, 80));
    g->setFillPatternOffset({0, 30});
    EXPECT_EQ(g->displayFillPatternOffsetY(), 50);
    g->setDisplayFillPatternOffsetY(10);
    EXPECT_EQ(g->fillPatternOffsetY(), 70);
    // A taller graphic keeps the image at the top.
    g->setHeight(120);
    EXPECT_EQ(g->fillPatternOffsetY(), 90);
    EXPECT_EQ(g->displayFillPatternOffsetY(), 10);
    // Splits the image steps from the change of fill, so that the undo below takes back the colour
    // only.
    f.document.m_undo->closeEventGroup();
    g->setFill(f.red);
    // Without an image both offsets are plain zero; the conversion from the top no longer applies.
    EXPECT_EQ(g->fillPatternOffset(), Point(0, 0));
    EXPECT_EQ(g->displayFillPatternOffsetY(), 0);
    // Undoing the colour brings back the image and its offset.
    f.document.m_undo->closeEventGroup();
    f.document.m_undo->undo();
    EXPECT_EQ(g->fill(), f.image);
}

// The first flag mirrors along x and turns an angle a into 180 - a; the second mirrors along y and
// turns it into -a. Results are brought back into the range above -180 up to 180. With both flags
// 45 becomes 135 and then -135, and -90 with the first gives 270, which reads as -90.
TEST(QMPathGraphic, FlippingMirrorsGradientAndAlignment)
{
    PathGraphicFixture f;
    struct Case {
        double angle;
        bool v, h;
        double expected;
    } cases[] = {{-90, true, false, -90}, {90, false, true, -90}, {0, true, false, 180}, {180, false, true, 180},
                 {45, true, true, -135}};
    for (const Case &c : cases) {
        auto g = f.make<QMPathGraphic>();
        g->setFillGradientAngle(c.angle);
        g->setHorizontalAlignment(0);
        g->setVerticalAlignment(0);
        g->flipVertical(c.v, c.h);
        EXPECT_NEAR(g->fillGradientAngle(), c.expected, 1e-9) << c.angle << c.v << c.h;
        // Each flag negates one coordinate of the centre, starting from the default (5, 5).
        EXPECT_EQ(g->fillGradientStartCenter(), Point(c.v ? -5 : 5, c.h ? -5 : 5));
        // Left and right are swapped as 0 and 1, while the vertical setting swaps 0 and 2, because
        // its middle value is 1.
        EXPECT_EQ(g->horizontalAlignment(), c.v ? 1 : 0);
        EXPECT_EQ(g->verticalAlignment(), c.h ? 2 : 0);
    }
}

// Type 1 is resized to twice the size both ways, type 2 to twice the width only. Centres scale per
// axis, so (4, 6) becomes (8, 12) or (8, 6); radii double in the first case and stay in the
// second.
TEST(QMPathGraphic, GradientFollowsResizing)
{
    PathGraphicFixture f;
    for (int type : {1, 2}) {
        auto g = f.make<QMPathGraphic>();
        g->setFillGradientType(type);
        g->setFillGradientStartCenter({4, 6});
        // Captured before the resize, as it holds the geometry that the new gradient is worked out
        // from.
        QMGraphicContext context = g->autoresizingContext();
        g->setXYWidthHeight(0, 0, 200, type == 1 ? 200 : 100, QMAnchorHandlingKeep, context);
        // The same resize again with the same context must give the same result. Scaling from the
        // current values instead of the captured ones would double the centre once more, to (16,
        // 24).
        g->setXYWidthHeight(0, 0, 200, type == 1 ? 200 : 100, QMAnchorHandlingKeep, context);
        if (type == 1) {
            EXPECT_EQ(g->fillGradientStartCenter(), Point(8, 12));
            EXPECT_EQ(g->fillGradientEndCenter(), Point(-10, -10));
            EXPECT_EQ(g->fillGradientStartRadius(), 20);
            EXPECT_EQ(g->fillGradientEndRadius(), 60);
        } else {
            EXPECT_EQ(g->fillGradientStartCenter(), Point(8, 6));
            EXPECT_EQ(g->fillGradientStartRadius(), 10);
        }
    }
    auto g = f.make<QMPathGraphic>();
    // An old rect of zero size offers no scale factor, since it would mean dividing by zero. The
    // radius has to stay at 10 instead of becoming infinite or NaN.
    g->resizeRadialGradientWithOldRect({0, 0, 0, 0}, {0, 0, 10, 10}, g->radialGradientInfo());
    EXPECT_TRUE(std::isfinite(g->fillGradientStartRadius()));
    EXPECT_EQ(g->fillGradientStartRadius(), 10);
}

// Handles are dragged in canvas points but stored relative to the graphic. The frame's middle is
// (50, 25), so a start centre dropped at (60, 30) is stored as (10, 5).
TEST(QMPathGraphic, GradientHandlesStoreRelativeCentresAndDistances)
{
    PathGraphicFixture f;
    auto g = f.make<QMPathGraphic>();
    g->setFrame({0, 0, 100, 50});
    g->moveGradientHandle(QMPathGraphic::GradientHandle::StartCenter, {60, 30});
    EXPECT_EQ(g->fillGradientStartCenter(), Point(10, 5));
    // The radius is the distance from the start centre, now at (60, 30), to the dropped point: 3
    // across and 4 up give 5. The centre therefore has to be moved first.
    g->moveGradientHandle(QMPathGraphic::GradientHandle::StartRadius, {63, 34});
    EXPECT_DOUBLE_EQ(g->fillGradientStartRadius(), 5);
    g->moveGradientHandle(QMPathGraphic::GradientHandle::EndCenter, {50, 25});
    EXPECT_EQ(g->fillGradientEndCenter(), Point(0, 0));
    // The handles take part in hit testing only once the fill box of the inspector is visible, so
    // hidden handles cannot catch clicks.
    EXPECT_FALSE(g->includeGradientGizmosInHitTesting());
    f.document.setVisibleInspectorBoxes({"fill"});
    EXPECT_TRUE(g->includeGradientGizmosInHitTesting());
}

// The rect covers the outline plus half the stroke width on each side, even without a stroke
// colour: width 1 gives -0.5 and 101, width 10 gives -5 and 110.
TEST(QMPathGraphic, ShadowsGrowTheDrawingRect)
{
    PathGraphicFixture f;
    auto g = f.make<QMPathGraphic>();
    EXPECT_EQ(g->calculateDrawingRectInCanvasSpace(), Rect(-0.5, -0.5, 101, 101));
    f.shadow->setXOffset(3);
    f.shadow->setYOffset(4);
    f.shadow->setBlurRadius(2);
    g->setFillOuterShadow(f.shadow);
    // The shadow's rect is the outline moved by the offset and grown by the blur: 0 + 3 - 2 = 1, 0
    // + 4 - 2 = 2 and 100 + 2 * 2 = 104. The result is the union, so the graphic itself is never
    // cut off.
    EXPECT_EQ(g->calculateDrawingRectInCanvasSpace(), Rect(-0.5, -0.5, 101, 101).unionWith({1, 2, 104, 104}));
    // Inner shadows do not enlarge it; the stroke shadow starts from the stroke's rect.
    g->setFillOuterShadow(nullptr);
    g->setFillInnerShadow(f.shadow);
    g->setStrokeWidth(10);
    EXPECT_EQ(g->calculateDrawingRectInCanvasSpace(), Rect(-5, -5, 110, 110));
    g->setStrokeShadow(f.shadow);
    // Same sum from the stroke's rect: -5 + 3 - 2 = -4, -5 + 4 - 2 = -3 and 110 + 4 = 114.
    EXPECT_EQ(g->calculateDrawingRectInCanvasSpace(), Rect(-5, -5, 110, 110).unionWith({-4, -3, 114, 114}));
}

TEST(QMPathGraphic, StrokeBoundaryHitsOnlyWithAStroke)
{
    PathGraphicFixture f;
    auto g = f.make<QMPathGraphic>();
    g->setFill(nullptr);
    // Empty because the stroke colour is still the null item; the default width of 1 does not
    // count.
    EXPECT_TRUE(g->boundaryOfStrokeInCanvasSpace().isEmpty());
    g->setStrokeColor(f.black);
    g->setStrokeWidth(4);
    // Stroke width + 1 about the outline.
    EXPECT_TRUE(g->boundaryOfStrokeInCanvasSpace().contains({102, 50}));
    EXPECT_FALSE(g->boundaryOfStrokeInCanvasSpace().contains({103, 50}));
    EXPECT_FALSE(g->boundaryOfStrokeInCanvasSpace().contains({50, 50}));
    EXPECT_EQ(g->alignmentBorderWidth(), 4);
}

// Tests the same five places around the outline before and after a move. The first round runs
// before the move on purpose of the comparison: a hit area kept from then would give wrong answers
// in the second.
TEST(QMPathGraphic, HitsReachTheStrokeOutsideTheOutlineAndFollowAMove)
{
    PathGraphicFixture f;
    auto g = f.make<QMPathGraphic>();
    g->setStrokeColor(f.black);
    g->setStrokeWidth(4);
    TestViewTransformer t;
    t.zoom = 1;
    t.offset = {0, 0};
    struct Case {
        const char *name;
        qm::Point p;
        bool hit;
    };
    // Builds the points from the rect passed in, so both rounds use the same distances: 2 outside
    // the outline still hits a stroke of width 4, 3 does not.
    const auto cases = [](const qm::Rect &r) {
        return std::vector<Case>{{"inside", {r.midX(), r.midY()}, true},
                                 {"on the stroke outside the outline", {r.maxX() + 2, r.midY()}, true},
                                 {"on the stroke above the outline", {r.midX(), r.minY() - 2}, true},
                                 {"beyond the stroke", {r.maxX() + 3, r.midY()}, false},
                                 {"beyond the stroke below", {r.midX(), r.maxY() + 3}, false}};
    };
    const qm::Rect before = g->rectInCanvasSpace();
    for (const Case &c : cases(before))
        EXPECT_EQ(g->containsPoint(t.viewPointForModelPoint(c.p), t), c.hit) << c.name;
    g->setX(g->x() + before.size.width + 40);
    const qm::Rect after = g->rectInCanvasSpace();
    // Makes sure the two places lie well apart, so that a hit at the new place cannot come from
    // the old one.
    ASSERT_GT(after.minX(), before.maxX() + 10);
    for (const Case &c : cases(after))
        EXPECT_EQ(g->containsPoint(t.viewPointForModelPoint(c.p), t), c.hit) << c.name << ", moved";
    EXPECT_FALSE(g->containsPoint(t.viewPointForModelPoint({before.midX(), before.midY()}), t)) << "where it was";
}

// The height of 100 less an inset of 10 at top and bottom leaves 80 for the text. With a used
// height of 23, the middle offset is floor(57 * 0.5) = 28 and the bottom offset 57; only the
// middle one is rounded down.
TEST(QMPathGraphic, TextLayoutAndVerticalOffsets)
{
    PathGraphicFixture f;
    auto g = f.make<QMPathGraphic>();
    EXPECT_FALSE(g->hasTextContent());
    g->setFill(nullptr);
    // A graphic needs a fill or some text to carry a shadow: it loses the ability with its fill
    // and regains it with the text.
    EXPECT_FALSE(g->canHaveShadow());
    g->setText("Hello");
    EXPECT_TRUE(g->hasTextContent());
    EXPECT_TRUE(g->canHaveShadow());
    EXPECT_TRUE(g->showBoundsWhenIsBeingModified());
    g->setFontSize(20);
    g->setTextInsetVertical(10);
    AttributedString s = g->attributedString();
    EXPECT_EQ(s.string(), "Hello");
    EXPECT_EQ(s.alignment(), TextAlignment::Center);
    const double used = TextLayout(s, 100).usedRect().size.height;
    // Bounds the height to one line of size 20, since the exact figure depends on the font. The
    // checks below use the measured value instead of a fixed number.
    ASSERT_GT(used, 20);
    ASSERT_LT(used, 40);
    EXPECT_EQ(g->verticalAlignmentOffset(), 0);
    g->setVerticalAlignment(1);
    EXPECT_EQ(g->verticalAlignmentOffset(), std::floor((80 - used) * 0.5));
    g->setVerticalAlignment(2);
    EXPECT_DOUBLE_EQ(g->verticalAlignmentOffset(), 80 - used);
    // The outline of the text sits at the bottom of the text rectangle.
    auto outline = g->textBezierPathForConversion();
    ASSERT_TRUE(outline);
    Rect b = outline->bounds();
    // The text rectangle begins at y = 10. The tolerance of 1 and half the used height leave room
    // for glyph shapes and descenders, which vary with the font.
    EXPECT_GT(b.minY(), 10 - 1);
    EXPECT_LT(b.minY(), 10 + used / 2);
    EXPECT_NEAR(b.center().x, 50, 3);
    g->setIsAlignedToLeft(false);
    EXPECT_EQ(g->horizontalAlignment(), 0);
}

// The name of a system font depends on the canvas: the same font reads differently with retina on
// and off, so the name cannot be stored once.
TEST(QMPathGraphic, TextFontNames)
{
    PathGraphicFixture f;
    auto g = f.make<QMPathGraphic>();
    g->setFont(QMFont::systemFontWithName("boldSystemFont", 2));
    f.canvas.retina = true;
    EXPECT_EQ(g->textFontName(), "HelveticaNeue-Bold");
    f.canvas.retina = false;
    EXPECT_NE(g->textFontName(), "HelveticaNeue-Bold");
    // A family that is not installed falls back to Helvetica when the attributed string is built,
    // and the size of 17 is kept.
    g->setFont(QMFont::fontWithFamily("Nowhere Sans", "Regular", "NowhereSans-Regular", 1));
    g->setFontSize(17);
    g->setText("Hi");
    AttributedString s = g->attributedString();
    EXPECT_EQ(s.attributesAt(0).font.pointSize(), 17);
    EXPECT_EQ(s.attributesAt(0).font.fontName(), "Helvetica");
}

// Text on either side limits what is taken over. From a source with text, the plain graphic gets
// the stroke colour but neither text nor font size; from a source without text it also gets fill,
// alignment and font size.
TEST(QMPathGraphic, StyleCopiesDependOnText)
{
    PathGraphicFixture f;
    auto withText = f.make<QMPathGraphic>();
    withText->setText("T");
    withText->setStrokeColor(f.red);
    withText->setFill(nullptr);
    withText->setFontSize(30);
    auto plain = f.make<QMPathGraphic>();
    plain->takeStyleFromGraphic(*withText);
    EXPECT_EQ(plain->fill(), f.gray) << "the source has no fill";
    EXPECT_EQ(plain->strokeColor(), f.red);
    EXPECT_TRUE(plain->text().isEmpty());
    EXPECT_EQ(plain->fontSize(), 12);

    auto other = f.make<QMPathGraphic>();
    other->setFill(f.red);
    other->setHorizontalAlignment(0);
    other->setFontSize(30);
    plain->takeStyleFromGraphic(*other);
    EXPECT_EQ(plain->fill(), f.red);
    EXPECT_EQ(plain->horizontalAlignment(), 0);
    EXPECT_EQ(plain->fontSize(), 30);
    // A missing stroke is part of the style too, so the red from the first copy is replaced by
    // none.
    EXPECT_TRUE(isNone(plain->strokeColor()));

    auto before = withText->fill();
    // With text in the receiver, its own fill and stroke colour stay as they were.
    withText->takeStyleFromGraphic(*other);
    EXPECT_EQ(withText->fill(), before);
    EXPECT_EQ(withText->strokeColor(), f.red);
    EXPECT_FALSE(plain->styleProperties().count("strokePatternGap"));
}

// Fill and stroke colour fall back to the alert colour when their item is replaced with nothing,
// which keeps them visible. A shadow simply becomes none.
TEST(QMPathGraphic, ReplacingItemsWithNothing)
{
    PathGraphicFixture f;
    auto g = f.make<QMPathGraphic>();
    g->setStrokeColor(f.red);
    g->setFill(f.red);
    g->setFillOuterShadow(f.shadow);
    auto used = g->usedLibraryItems();
    EXPECT_TRUE(used.contains(f.red));
    EXPECT_TRUE(used.contains(f.shadow));
    // Black was not set here; it is the default font colour, which counts as used even without
    // text.
    EXPECT_TRUE(used.contains(f.black));
    g->replaceLibraryItem(f.red, nullptr);
    g->replaceLibraryItem(f.shadow, nullptr);
    EXPECT_EQ(g->strokeColor(), f.alert);
    EXPECT_EQ(g->fill(), f.alert);
    EXPECT_TRUE(isNone(g->fillOuterShadow()));
    // The alert colour is an ordinary item afterwards and can be replaced like any other.
    g->replaceLibraryItem(f.alert, f.red);
    EXPECT_EQ(g->strokeColor(), f.red);
}

// The description shown for an attribute may differ from its key, as with fontSize, so lookups
// have to use the key.
TEST(QMPathGraphic, AttributesAndInspectors)
{
    PathGraphicFixture f;
    auto g = f.make<QMPathGraphic>();
    auto fill = g->attributeWithName("fill");
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->description(), "Fill");
    EXPECT_EQ(fill->types(), (std::vector<int>{5, 6, 8}));
    EXPECT_EQ(g->attributeWithName("fontSize")->description(), "Text Size");
    EXPECT_TRUE(g->wantsInspectorForProtocol("QMTextProtocol"));
    EXPECT_TRUE(g->wantsInspectorForProtocol("QMStyleProtocol"));
}

// The plain path keeps the outline's bounds and carries the width as a property. The stroke path
// turns the width into shape, growing by half of 6 on each side: 10 - 3 = 7, 20 - 3 = 17 and 100 +
// 6 = 106.
TEST(QMPathGraphic, ConversionPathsCarryTheStrokeWidth)
{
    PathGraphicFixture f;
    auto g = f.make<QMPathGraphic>();
    g->setStrokeWidth(6);
    g->setAnchor({10, 20});
    BezierPath p = g->bezierPathForConversion();
    EXPECT_EQ(p.lineWidth(), 6);
    EXPECT_EQ(p.bounds(), Rect(10, 20, 100, 100));
    EXPECT_EQ(g->strokeBezierPathForConversion().bounds(), Rect(7, 17, 106, 106));
}
