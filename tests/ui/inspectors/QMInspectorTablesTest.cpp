/*
 * Checks the logic that feeds the inspector panels, mostly as tables of inputs and expected
 * results run in one loop per table. Value transformers are looked up by name and run in either
 * direction. The binding bridges split a point, rectangle or size held by a key-value object into
 * components and write changes back. The layout is checked as plain numbers, and the section table
 * by the names it gives for a selection, first for hand-made selections and then for the
 * document's own state. The transformer and bridge tests share the global logger, so they clear it
 * before looking for a message.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMStar.h"
#include "platform/BezierPath.h"
#include "platform/Logger.h"
#include "ui/inspectors/QMInspectorLayout.h"
#include "ui/inspectors/QMInspectorSectionTable.h"
#include "ui/inspectors/QMInspectorValueTransformer.h"
#include "ui/inspectors/QMPointBindingController.h"
#include "ui/inspectors/QMRectBindingController.h"
#include "ui/inspectors/QMSizeBindingController.h"

namespace {

// One conversion: the named transformer gets the input and must give the expected value. Numbers
// are compared as doubles, so an int in a row can match a double result.
struct TransformCase {
    const char *transformer;
    qm::Value input;
    // Picks reverseTransformedValue instead of transformedValue.
    bool reverse;
    qm::Value expected; // null: none
    // Whether the conversion must report a failed value assertion. The default is checked too: a
    // row that leaves it out fails if such a message appears.
    bool logs = false;
};

// A value whose sign bit is set tells -0 from +0.
bool sameNumber(const qm::Value &a, const qm::Value &b)
{
    // Nulls, non-numbers and Bools go to Value's own comparison, so the tolerance and the sign
    // check below apply to real numbers alone, and a null expectation is met by a null result
    // rather than by a zero.
    if (a.isNull() || b.isNull() || !a.isNumber() || !b.isNumber() || a.type() == qm::Value::Type::Bool
        || b.type() == qm::Value::Type::Bool)
        return a == b;
    // The tolerance absorbs floating-point error but stays below the steps the rounding rows look
    // for: 0.0004 against an expected 0, or 1.2345 against 1.235, would still fail. The sign check
    // makes the negate rows demand +0 for an input of 0.
    return std::fabs(a.toDouble() - b.toDouble()) < 1e-4 && std::signbit(a.toDouble()) == std::signbit(b.toDouble());
}

// Runs the conversion table, then the target-code matrix, then checks which transformers can be
// reversed.
TEST(QMInspectorValueTransformers, EveryConventionAndEdge)
{
    // Has to come first, because everything below finds its transformer by name.
    QMInspectorValueTransformer::registerInspectorTransformers();
    auto bezier = QMBezier::bezierWithCanvas(nullptr);
    auto oval = QMOval::ovalWithCanvas(nullptr);
    // The bezier transformer answers for a whole list: two beziers give true, while one oval among
    // them, or an empty list, gives false.
    const qm::Value twoBeziers = qm::ValueList{qm::Value(bezier), qm::Value(QMBezier::bezierWithCanvas(nullptr))};
    const qm::Value mixed = qm::ValueList{qm::Value(bezier), qm::Value(oval)};
    // The rows pin down how each angle rule wraps. QMAngleValueTransformer takes 90 - x into 0 to
    // 360, both ways: 180 gives -90, so 270. QMArcAngleValueTransformer uses the same formula
    // without wrapping, so 300 stays -210 and reverses to 300. QMClockwiseAngleValueTransformer
    // gives 360 - x but keeps 0 at 0, and 450 becomes -90 unwrapped. Halves round away from zero,
    // so -2.5 gives -3, and the rounding also applies in reverse.
    const TransformCase cases[] = {
        {"QMAngleValueTransformer", 0, false, 90.0},
        {"QMAngleValueTransformer", 90, false, 0.0},
        {"QMAngleValueTransformer", 180, false, 270.0},
        {"QMAngleValueTransformer", -90, false, 180.0},
        {"QMAngleValueTransformer", 270, true, 180.0},
        {"QMAngleValueTransformer", 270.0005, true, 179.9995},
        {"QMAngleValueTransformer", 269.9995, true, 180.0005},
        {"QMAngleValueTransformer", 90, true, 0.0},
        {"QMAngleValueTransformer", 0, true, 90.0},
        {"QMArcAngleValueTransformer", 30, false, 60.0},
        {"QMArcAngleValueTransformer", 300, false, -210.0},
        {"QMArcAngleValueTransformer", 60, true, 30.0},
        {"QMArcAngleValueTransformer", -210, true, 300.0},
        {"QMClockwiseAngleValueTransformer", 0, false, 0.0},
        {"QMClockwiseAngleValueTransformer", 90, false, 270.0},
        {"QMClockwiseAngleValueTransformer", 360, false, 0.0},
        {"QMClockwiseAngleValueTransformer", 450, false, -90.0},
        {"QMNegateValueTransformer", 0, false, 0.0},
        {"QMNegateValueTransformer", -0.0, false, 0.0},
        {"QMNegateValueTransformer", 2.5, true, -2.5},
        {"QMRoundValueTransformer", 2.5, false, 3.0},
        {"QMRoundValueTransformer", -2.5, false, -3.0},
        {"QMRound1ValueTransformer", 1.25, false, 1.3},
        {"QMRound3ValueTransformer", 0.0004, false, 0.0},
        {"QMRound3ValueTransformer", 1.2345, true, 1.235},
        // Strings read as their leading number, whatever the locale.
        {"QMRound1ValueTransformer", "1.25 pt", false, 1.3},
        {"QMNonNilStringValueTransformer", qm::Value(), false, QString()},
        {"QMNonNilStringValueTransformer", qm::Value(), true, QString()},
        {"QMNonNilStringValueTransformer", "text", false, "text"},
        {"QMAtLeastTwoValueTransformer", 1.99, false, false},
        {"QMAtLeastTwoValueTransformer", 2, false, true},
        {"QMAtLeastTwoValueTransformer", qm::Value(), false, false},
        {"QMIsBezierValueTransformer", qm::ValueList{}, false, false},
        {"QMIsBezierValueTransformer", twoBeziers, false, true},
        {"QMIsBezierValueTransformer", mixed, false, false},
        {"QMIsBezierValueTransformer", qm::Value(), false, false},
        {"QMIsIOSValueTransformer", true, true, 2},
        {"QMIsIOSValueTransformer", false, true, 1},
        {"QMIsIOSValueTransformer", qm::Value(), true, qm::Value()},
        {"QMIsOSXValueTransformer", true, true, 1},
        {"QMIsOSXValueTransformer", false, true, 2},
        // Inputs without the accessor log and answer none.
        {"QMAngleValueTransformer", qm::Point(1, 2), false, qm::Value(), true},
        {"QMIsIOSValueTransformer", qm::Rect(0, 0, 1, 1), false, qm::Value(), true},
        {"QMIsIOSValueTransformer", qm::Size(1, 1), true, qm::Value(), true},
        {"QMIsBezierValueTransformer", 3, false, qm::Value(), true},
        // Nil stays nil through the number transformers.
        {"QMAngleValueTransformer", qm::Value(), false, qm::Value()},
        {"QMRoundValueTransformer", qm::Value(), false, qm::Value()},
    };
    for (const TransformCase &c : cases) {
        // Names the row in any failure message, since all rows share the same assertions.
        SCOPED_TRACE(testing::Message() << c.transformer << " " << c.input.toString().toStdString() << (c.reverse ? " reversed" : ""));
        const QMValueTransformer *t = QMValueTransformer::transformerWithName(QString::fromLatin1(c.transformer));
        // Stops the test on an unknown name, as the pointer is dereferenced just below.
        ASSERT_NE(t, nullptr);
        // Messages pile up in the logger, so without this a row that logs would make the next rows
        // look as if they had logged too.
        qm::Logger::clear();
        const qm::Value result = c.reverse ? t->reverseTransformedValue(c.input) : t->transformedValue(c.input);
        EXPECT_TRUE(sameNumber(result, c.expected)) << result.toString().toStdString();
        // Looks for the start of the assertion text, which leaves the rest of the message free to
        // vary with the value.
        const bool logged = qm::Logger::messages().join(u'\n').contains(QStringLiteral("ASSERT FAILED: Value ("));
        EXPECT_EQ(logged, c.logs);
    }
    // The target switches over every target code (1 … 128).
    const char *targets[] = {"QMIsIOSValueTransformer", "QMIsOSXValueTransformer", "QMIsMonoTouchValueTransformer",
                             "QMIsNotCocoaIOSTargetValueTransformer"};
    // Each code is a single bit, and column i of the answers belongs to codes[i].
    const int codes[] = {1, 2, 4, 8, 16, 32, 64, 128};
    // One row per name in targets, in the same order. The first three rows are true for one code
    // each: 2, 1 and 4. The last is true for 1, 8, 16, 32 and 64, and false for 2, 4 and 128. The
    // first two agree with the reverse rows above, where true turns into 2 for
    // QMIsIOSValueTransformer and into 1 for QMIsOSXValueTransformer.
    const bool answers[4][8] = {{false, true, false, false, false, false, false, false},
                                {true, false, false, false, false, false, false, false},
                                {false, false, true, false, false, false, false, false},
                                {true, false, false, true, true, true, true, false}};
    for (int t = 0; t < 4; ++t) {
        const QMValueTransformer *transformer = QMValueTransformer::transformerWithName(QString::fromLatin1(targets[t]));
        ASSERT_NE(transformer, nullptr);
        // A null target code answers false here, unlike the number transformers, which pass null
        // through.
        EXPECT_EQ(transformer->transformedValue(qm::Value()), qm::Value(false)) << targets[t];
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(transformer->transformedValue(codes[i]), qm::Value(answers[t][i])) << targets[t] << " " << codes[i];
    }
    // These reduce many inputs to one yes or no, so there is no single input to go back to.
    const char *oneWay[] = {"QMIsMonoTouchValueTransformer", "QMIsNotCocoaIOSTargetValueTransformer",
                            "QMAtLeastTwoValueTransformer", "QMIsBezierValueTransformer"};
    for (const char *name : oneWay)
        EXPECT_FALSE(QMValueTransformer::transformerWithName(QString::fromLatin1(name))->allowsReverseTransformation()) << name;
    // The counterpart to the loop above: a transformer with a working reverse has to say so.
    EXPECT_TRUE(QMValueTransformer::transformerWithName(QStringLiteral("QMAngleValueTransformer"))->allowsReverseTransformation());
}

// A target whose key holds a structure, as bridges meet it.
class StructHolder : public qm::KVObject {
public:
    // The key isn't a declared property, so reads and writes arrive through the undefined-key
    // fallbacks. Any other key reads as null.
    qm::Value valueForUndefinedKey(const QString &key) const override { return key == QLatin1String("value") ? value : qm::Value(); }
    void setValueForUndefinedKey(const qm::Value &v, const QString &key) override
    {
        // Writes to other keys are dropped without a notice and without being counted.
        if (key != QLatin1String("value"))
            return;
        // The store sits between the two calls so that observers are told of a change that has
        // already been made when they read the value again. A bridge connected to this object
        // relies on that notice to reload.
        willChangeValueForKey(key);
        value = v;
        ++writes;
        didChangeValueForKey(key);
    }
    // Public so that a test can also assign it directly, which sends no notice and leaves the
    // write count alone.
    qm::Value value;
    // Counts stores made through the key, so a test can tell one write-back from a repeated one.
    int writes = 0;
};

// Records the key path of each notice in the order received and ignores the change and the
// context, so a test can count how often a component was announced.
class ComponentListener : public qm::KVObserver {
public:
    void observeValueForKeyPath(const QString &keyPath, qm::KVObject *, const qm::KVChange &, void *) override
    {
        heard.push_back(keyPath);
    }
    std::vector<QString> heard;
};

// Follows three bridges through loading, writing back, a null target value, notices that aren't
// theirs, and connecting twice. The holder is declared first and so outlives the bridges that end
// up connected to it.
TEST(QMBindingBridges, LoadWriteBackNilAndForeignNotices)
{
    StructHolder holder;
    holder.value = qm::Point(1, 2);
    QMPointBindingController point;
    point.connectToObject(&holder, QStringLiteral("value"));
    EXPECT_EQ(point.point(), qm::Point(1, 2)); // the initial notice
    // Setting one component writes the whole structure back: (1, 2) becomes (3, 2), with y taken
    // from what the bridge loaded. The count of one below shows that the notice coming back from
    // the holder does not set off another write.
    point.setX(3);
    EXPECT_EQ(holder.value, qm::Value(qm::Point(3, 2)));
    EXPECT_EQ(point.y(), 2);
    EXPECT_EQ(holder.writes, 1);

    // Through key-value coding, as bound controls write.
    QMRectBindingController rect;
    // Assigned directly, so no notice goes out; the rectangle reaches the new bridge when it
    // connects on the next line.
    holder.value = qm::Rect(1, 2, 3, 4);
    rect.connectToObject(&holder, QStringLiteral("value"));
    ComponentListener listener;
    // Listens on height while width is what gets written, so the notice it counts is not the width
    // setter's own but comes from the bridge reloading its components.
    rect.addObserver(&listener, QStringLiteral("height"));
    rect.setValueForKey(10.0, QStringLiteral("width"));
    EXPECT_EQ(holder.value, qm::Value(qm::Rect(1, 2, 10, 4)));
    EXPECT_EQ(listener.heard.size(), 1u); // the reload after the write-back
    // The listener is destroyed before the bridge, being declared after it, so it has to be taken
    // off first.
    rect.removeObserver(&listener, QStringLiteral("height"));

    // Nil gives zeros; another observer's notice leaves the components alone.
    QMSizeBindingController size;
    // Its value starts out null, which the bridge must show as a zero size.
    StructHolder empty;
    size.connectToObject(&empty, QStringLiteral("value"));
    EXPECT_EQ(size.size(), qm::Size(0, 0));
    ComponentListener other;
    // Passes its own address as context, so this registration differs from the bridge's on the
    // same object and key.
    empty.addObserver(&other, QStringLiteral("value"), 0, &other);
    // Starting from the zeros, setting one component is enough to store a full structure, (5, 0),
    // in a target that held null.
    size.setWidth(5);
    EXPECT_EQ(empty.value, qm::Value(qm::Size(5, 0)));
    empty.value = qm::Size(7, 7); // stored behind the bridge's back: no notice
    // A notice for a different key. If the bridge reloaded on this, it would pick up the (7, 7)
    // stored above, so still reading (5, 0) proves that it did not.
    empty.willChangeValueForKey(QStringLiteral("other"));
    empty.didChangeValueForKey(QStringLiteral("other"));
    EXPECT_EQ(size.size(), qm::Size(5, 0));
    empty.removeObserver(&other, QStringLiteral("value"));

    // Connecting twice is logged, not thrown, and keeps the first target.
    qm::Logger::clear();
    size.connectToObject(&holder, QStringLiteral("value"));
    EXPECT_TRUE(qm::Logger::messages().join(u'\n').contains(QStringLiteral("ASSERT FAILED: Already Connected")));
    EXPECT_EQ(size.target(), &empty);
    // The second call has nothing left to disconnect and must do no harm: the bridge can still be
    // connected to a new target afterwards.
    size.disconnect();
    size.disconnect();
    size.connectToObject(&holder, QStringLiteral("value"));
    EXPECT_EQ(size.target(), &holder);
}

// Sections of one inspector and the placement expected for each. The vectors run in parallel, with
// one entry per section, inactive ones included.
struct LayoutCase {
    const char *name;
    // Each entry gives the box name, whether it is a collapsible header, whether it is active, and
    // its own height. Neighbours with the same name form one box.
    std::vector<QMInspectorLayout::Section> sections;
    std::vector<double> ys, heights, offsets;
    // The total height of the active views in the section's box, margin included. Active views of
    // one box share the same number; an inactive view has none.
    std::vector<std::optional<double>> boxHeights;
    std::vector<bool> separators, lastInBox;
    double height;
};

// Checks stacking from top to bottom. In the second case, Id is 40 + 12 = 52 high. The Fill header
// covers 52 to 76, its content starts 4 higher at 72 and is 50 + 12 = 62 high, which ends at 134.
// The header's offset of 62 is the height below it in its box, and the box height of 86 is 24 +
// 62, with the overlap not taken off.
TEST(QMInspectorLayout, MarginsOverlapsOffsetsAndBoxHeights)
{
    using S = QMInspectorLayout::Section;
    // An empty optional, expected where a view is inactive and so gets no box height.
    const std::optional<double> keeps;
    // An inactive view still gets a position and its own height, but the next view is placed as if
    // it weren't there: in the third case the closed Fill content sits at 72, yet Stroke starts at
    // 76, right under the 24-point Fill header at 52. Being last in the box also passes over
    // inactive views, so that header counts as last.
    const LayoutCase cases[] = {
        {"one box: 12 points under its last view",
         {S{"A", false, true, 30}, S{"A", false, true, 20}},
         {0, 30}, {30, 32}, {32, 0}, {62.0, 62.0}, {false, false}, {false, true}, 62},
        {"content under an active collapsible header overlaps it by 4",
         {S{"Id", false, true, 40}, S{"Fill", true, true, 24}, S{"Fill", false, true, 50}},
         {0, 52, 72}, {52, 24, 62}, {0, 62, 0}, {52.0, 86.0, 86.0}, {false, true, false}, {true, false, true}, 134},
        {"a lone collapsed header after the first box: no margin; an inactive view takes no room",
         {S{"Id", false, true, 40}, S{"Fill", true, true, 24}, S{"Fill", false, false, 50}, S{"Stroke", true, true, 24}},
         {0, 52, 72, 76}, {52, 24, 50, 24}, {0, 0, 0, 0}, {52.0, 24.0, keeps, 24.0},
         {false, true, false, true}, {true, true, false, true}, 100},
        {"the first box keeps its margin on its last active view; no overlap after a separator",
         {S{"Id", false, true, 40}, S{"Id", false, false, 30}, S{"Pos", false, true, 20}},
         {0, 52, 52}, {52, 30, 20}, {0, 0, 0}, {52.0, keeps, 20.0}, {false, false, true}, {true, false, true}, 72},
        {"nothing shown", {}, {}, {}, {}, {}, {}, {}, 0},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = QMInspectorLayout::layout(c.sections);
        // The loop indexes the placements by section, so a different count has to end the test
        // here.
        ASSERT_EQ(result.placements.size(), c.sections.size());
        for (size_t i = 0; i < c.sections.size(); ++i) {
            SCOPED_TRACE(i);
            const auto &p = result.placements[i];
            EXPECT_DOUBLE_EQ(p.y, c.ys[i]);
            EXPECT_DOUBLE_EQ(p.height, c.heights[i]);
            EXPECT_DOUBLE_EQ(p.offset, c.offsets[i]);
            EXPECT_EQ(p.boxHeight, c.boxHeights[i]);
            EXPECT_EQ(p.drawSeparator, c.separators[i]);
            EXPECT_EQ(p.isLastInBox, c.lastInBox[i]);
            // Inactive views are kept in the result and made transparent rather than left out.
            EXPECT_EQ(p.alpha, c.sections[i].active ? 1 : 0);
        }
        EXPECT_DOUBLE_EQ(result.height, c.height);
    }
}

// Gives the sections for a selection as short names, in table order, so comparing two lists checks
// the order as well as the content. An identifier loses its "QM" and "Inspector" parts, which
// keeps the expected lists readable.
QStringList shownFor(const QMInspectorSectionTable::Objects &selection)
{
    QStringList names;
    for (const QString &identifier : QMInspectorSectionTable::shownSections(selection))
        names << QString(identifier).remove(QStringLiteral("QM")).remove(QStringLiteral("Inspector"));
    return names;
}

// Lets an expected list be written as one string with spaces. Empty parts are skipped, so an extra
// space adds no name.
QStringList splitNames(const char *names)
{
    return QString::fromLatin1(names).split(u' ', Qt::SkipEmptyParts);
}

// Builds one canvas with a graphic for each situation, checks hand-made selections, then changes
// the document step by step and checks which selection it reports. The later steps build on the
// state left by the earlier ones, so their order matters.
TEST(QMInspectorSectionTable, SelectionsMapToTheirSectionsInOrder)
{
    auto document = QMDocument::makeDocument();
    auto desk = document->selectedDesk();
    auto canvas = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(canvas);
    auto second = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(second);
    auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
    canvas->rootGroup()->addGraphic(rectangle);
    auto oval = QMOval::ovalWithCanvas(canvas.get());
    canvas->rootGroup()->addGraphic(oval);
    auto bezier = QMBezier::bezierWithBezierPath(qm::BezierPath::rect(qm::Rect(0, 0, 20, 20)), canvas.get());
    canvas->rootGroup()->addGraphic(bezier);
    auto editedBezier = QMBezier::bezierWithBezierPath(qm::BezierPath::rect(qm::Rect(0, 0, 20, 20)), canvas.get());
    canvas->rootGroup()->addGraphic(editedBezier);
    // Being edited and having a selected point are separate conditions. This bezier gets both, the
    // next one just the first, and the cases below expect different sections for each.
    editedBezier->setIsBeingEdited(true);
    auto emptyPointSelection = QMBezier::bezierWithBezierPath(qm::BezierPath::rect(qm::Rect(0, 0, 20, 20)), canvas.get());
    canvas->rootGroup()->addGraphic(emptyPointSelection);
    emptyPointSelection->setIsBeingEdited(true);
    // Taking the front of an empty list would be undefined, so the test ends here if the bezier
    // offers no control points.
    ASSERT_FALSE(editedBezier->controlPointGizmos().empty());
    editedBezier->setSelection({editedBezier->controlPointGizmos().front()});
    auto group = QMGroup::groupWithCanvas(canvas.get());
    canvas->rootGroup()->addGraphic(group);
    auto clip = QMOval::ovalWithCanvas(canvas.get());
    group->addGraphic(clip);
    // Being the group's clip is what sets this oval apart from the plain one: its expected
    // sections have no text, fill or stroke.
    group->setClip(clip);
    auto star = QMStar::starWithCanvas(canvas.get());
    canvas->rootGroup()->addGraphic(star);

    // Runs of sections that recur in the expected lists, each in table order. The cases put them
    // together, so a section added to a run has to go in at its right place.
    const char *shapeTail = "TransformsToggle Transformation";
    const char *styled = "FillToggle FillSettings FillGradient FillPattern StrokeToggle StrokePopUp StrokeSettings DashPattern "
                         "ShadowsToggle FillShadow StrokeShadow TextShadow";
    // The same as the run above except for the Bezier section, which comes between StrokePopUp and
    // StrokeSettings.
    const char *bezierStyled = "FillToggle FillSettings FillGradient FillPattern StrokeToggle StrokePopUp Bezier StrokeSettings "
                               "DashPattern ShadowsToggle FillShadow StrokeShadow TextShadow";
    const char *text = "TextToggle TextContent TextSettings";
    const char *canvasSections = "Identity Canvas CanvasSymbol CodeExportToggle CodeExport CanvasScissors ImageExportToggle "
                                 "CanvasBackgroundToggle CanvasBackground CanvasGrid CanvasGuidesToggle CanvasColumnGuides "
                                 "CanvasRowGuides";
    struct Case {
        const char *name;
        QMInspectorSectionTable::Objects selection;
        QStringList expected;
    };
    // Appends the parts in the order given; nothing is sorted or merged, so the order of the
    // arguments is the order expected on screen.
    const auto join = [](std::initializer_list<QStringList> parts) {
        QStringList all;
        for (const QStringList &part : parts)
            all << part;
        return all;
    };
    // Several objects show what they have in common. Rectangle and oval lose Corners and Oval but
    // keep Position, text and styling. A plain bezier beside one with a selected point loses both
    // BezierPosition, which the edited one lacks, and ControlPoint, which the plain one lacks.
    const Case cases[] = {
        {"oval", {oval}, join({splitNames("Identity Visibility Oval Position"), splitNames(shapeTail), splitNames(text), splitNames(styled)})},
        {"bezier", {bezier}, join({splitNames("Identity Visibility BezierPosition"), splitNames(shapeTail), splitNames(bezierStyled)})},
        {"bezier with a selected point",
         {editedBezier}, join({splitNames("Identity Visibility"), splitNames(shapeTail), splitNames("ControlPoint"), splitNames(bezierStyled)})},
        {"bezier being edited, no point selected", {emptyPointSelection}, join({splitNames("Identity Visibility"), splitNames(shapeTail), splitNames(bezierStyled)})},
        {"clip shape", {clip}, join({splitNames("Identity Visibility Oval Position"), splitNames(shapeTail), splitNames("ShadowsToggle")})},
        {"star (a polygon too, without text)", {star}, join({splitNames("Identity Visibility Polygon Star BezierPosition"), splitNames(shapeTail), splitNames(styled)})},
        {"rectangle and oval share", {rectangle, oval}, join({splitNames("Identity Visibility Position"), splitNames(shapeTail), splitNames(text), splitNames(styled)})},
        // One class, different answers per object: the narrowed markers are asked of each.
        {"oval and a clip oval", {oval, clip}, join({splitNames("Identity Visibility Oval Position"), splitNames(shapeTail), splitNames("ShadowsToggle")})},
        {"bezier and a bezier with a selected point", {bezier, editedBezier}, join({splitNames("Identity Visibility"), splitNames(shapeTail), splitNames(bezierStyled)})},
        {"group", {group}, join({splitNames("Identity Visibility Group Position"), splitNames(shapeTail), splitNames("ShadowsToggle GroupShadow")})},
        {"nothing", {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shownFor(c.selection), c.expected) << c.name;

    // Through the document: one rectangle selected in one selected canvas.
    desk->setSelectedCanvases({canvas});
    // This selection stays in place for the rest of the test, so the step with two canvases shows
    // that selected graphics no longer count there.
    canvas->setSelection({rectangle});
    EXPECT_EQ(QMInspectorSectionTable::inspectorSelection(document), QMInspectorSectionTable::Objects{rectangle});
    EXPECT_EQ(shownFor(QMInspectorSectionTable::inspectorSelection(document)),
              join({splitNames("Identity Visibility Corners Position"), splitNames(shapeTail), splitNames(text), splitNames(styled)}));
    // The content is wider than the selection: it holds all of the canvas's graphics although one
    // rectangle is selected.
    const auto content = QMInspectorSectionTable::inspectorContent(document);
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(content.back(), canvas); // graphics first, then their canvas
    EXPECT_EQ(content.size(), canvas->allGraphics().size() + 1);
    // Two canvases: the canvases, whatever graphics they have selected.
    desk->setSelectedCanvases({canvas, second});
    // With more than one canvas selected, the canvases themselves become the selection and the
    // sections change to the canvas set.
    EXPECT_EQ(QMInspectorSectionTable::inspectorSelection(document).size(), 2u);
    EXPECT_EQ(shownFor(QMInspectorSectionTable::inspectorSelection(document)), splitNames(canvasSections));
    // No canvas: the desk, which only the identity section wants.
    desk->setSelectedCanvases({});
    // With no canvas selected, both the selection and the content fall back to the desk.
    EXPECT_EQ(QMInspectorSectionTable::inspectorSelection(document), QMInspectorSectionTable::Objects{desk});
    EXPECT_EQ(QMInspectorSectionTable::inspectorContent(document), QMInspectorSectionTable::Objects{desk});
    EXPECT_EQ(shownFor(QMInspectorSectionTable::inspectorSelection(document)), splitNames("Identity"));
    // Stylebook mode: the document and its section alone.
    document->setShowCanvas(false);
    // Hiding the canvas makes the document itself the selection, in place of the desk reported
    // just before.
    EXPECT_EQ(QMInspectorSectionTable::inspectorSelection(document), QMInspectorSectionTable::Objects{document});
    EXPECT_EQ(shownFor(QMInspectorSectionTable::inspectorSelection(document)), splitNames("Stylebook"));

    // A section without protocol: any non-empty selection, never an empty one.
    EXPECT_FALSE(QMInspectorSectionTable::selectionSupports({}, nullptr));
    // A null protocol asks nothing of the objects, so even the desk, which fits few sections,
    // passes.
    EXPECT_TRUE(QMInspectorSectionTable::selectionSupports({desk}, nullptr));
}

// Makes a symbol parameter. The defaults for kind and description let two parameters differ in
// exactly the one property a case is about.
QMGraphicAttribute::Ptr parameter(const char *name, int type, int kind = 0, const char *description = "d")
{
    return QMGraphicAttribute::graphicAttributeWithName(QString::fromLatin1(name), QString::fromLatin1(description), type,
                                                        kind, {{QString::fromLatin1(name), QStringLiteral("%@")}});
}

// Checks which parameters several symbols have in common, then which editor each parameter type
// gets.
TEST(QMInspectorSectionTable, SharedSymbolParametersAndTheirEditors)
{
    const auto a = parameter("VIRTUAL__a", 2), b = parameter("VIRTUAL__b", 2), c = parameter("VIRTUAL__c", 3);
    // Both carry b's name and type, but one has another kind and the other another description.
    // Either difference is enough to keep them from being shared with b.
    const auto bAngle = parameter("VIRTUAL__b", 2, 3), bOtherText = parameter("VIRTUAL__b", 2, 0, "other");
    // Reduces parameters to their identifiers, so that results compare by identity and order and
    // print readably on failure.
    const auto names = [](const std::vector<QMGraphicAttribute::Ptr> &shared) {
        QStringList list;
        for (const auto &p : shared)
            list << p->uniqueAttributeIdentifier();
        return list;
    };
    EXPECT_EQ(names(QMInspectorSectionTable::sharedParameters({{a, b}, {b, c}})), QStringList{b->uniqueAttributeIdentifier()});
    EXPECT_TRUE(QMInspectorSectionTable::sharedParameters({{a, b}, {bAngle, c}}).empty());
    EXPECT_TRUE(QMInspectorSectionTable::sharedParameters({{b}, {bOtherText}}).empty());
    // One section each, in the first object's order, also when an object repeats one.
    EXPECT_EQ(names(QMInspectorSectionTable::sharedParameters({{c, b, b}, {b, c}})),
              (QStringList{c->uniqueAttributeIdentifier(), b->uniqueAttributeIdentifier()}));
    // With no objects there is nothing to share, so the result is empty.
    EXPECT_TRUE(QMInspectorSectionTable::sharedParameters(std::vector<std::vector<QMGraphicAttribute::Ptr>>{}).empty());

    // A parameter's type and kind, and the name of the editor expected for the pair.
    struct EditorCase {
        int type, kind;
        const char *editor;
    };
    // For type 2 the kind decides: 3, 2 and 1 lead to the angle, ratio and number editors. For
    // type 3 it makes no difference, as kinds 0 and 3 both give the string editor. Type 13 shares
    // the number editor.
    const EditorCase editors[] = {
        {2, 3, "QMAngleAttributeInspector"}, {2, 2, "QMRatioAttributeInspector"}, {2, 1, "QMNumberAttributeInspector"},
        {3, 0, "QMStringAttributeInspector"}, {4, 0, "QMBoolAttributeInspector"}, {5, 0, "QMColorAttributeInspector"},
        {6, 0, "QMGradientAttributeInspector"}, {7, 0, "QMShadowAttributeInspector"}, {8, 0, "QMImageAttributeInspector"},
        {9, 0, "QMPointAttributeInspector"}, {10, 0, "QMRectangleAttributeInspector"}, {11, 0, "QMSizeAttributeInspector"},
        {13, 0, "QMNumberAttributeInspector"}, {3, 3, "QMStringAttributeInspector"},
    };
    for (const EditorCase &e : editors)
        EXPECT_EQ(QMInspectorSectionTable::parameterEditorName(*parameter("VIRTUAL__p", e.type, e.kind)), QString::fromLatin1(e.editor))
            << e.type << " " << e.kind;
}

} // namespace
