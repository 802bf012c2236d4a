// The document's live code reuses the fragments of earlier updates: after every edit of a
// seeded random sequence, the code it shows equals a fresh generation of the same canvas.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "SwiftCSharpTestSupport.h"
#include "codegen/core/QMCodeFragmentCache.h"
#include "codegen/objc/QMCodeIOSObjectiveC.h"
#include "codegen/objc/QMCodeOSXObjectiveC.h"
#include "document/QMCodeViewInterface.h"
#include "document/QMDesk.h"
#include "document/QMUndoManager.h"
#include "graphics/QMBezier.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMStar.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "library/QMShadow.h"

namespace {

// The first line where two texts differ, with its number, for a readable failure.
std::string firstDifferingLine(const QString &shown, const QString &fresh)
{
    const QStringList a = shown.split(QLatin1Char('\n')), b = fresh.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = i < a.size() ? a[i] : QStringLiteral("<end>");
        const QString y = i < b.size() ? b[i] : QStringLiteral("<end>");
        if (x != y)
            return QStringLiteral("line %1: shown \"%2\", fresh \"%3\"").arg(i + 1).arg(x, y).toStdString();
    }
    return "the same lines";
}


struct FragmentCacheCase {
    unsigned seed;
    int steps;
    bool propertiesOnly; // edits of single graphics: the cache must keep the rest
    bool flat = false;   // the graphics straight in the canvas, as an import without groups
    int members = 90;    // of the flat canvas
};

class FragmentCacheTest : public SwiftCSharpTest, public ::testing::WithParamInterface<FragmentCacheCase> {
protected:
    enum Edit {
        kGraphicProperty,
        kGroupProperty,
        kHide,
        kColorValue,
        kShadowValue,
        kGradientValue,
        kLibraryRename,
        kRename,
        kRenameFrame,
        kAdd,
        kRemove,
        kReorder,
        kGroup,
        kUngroup,
        kVariableValue,
        kBindVariable,
        kUndo,
        kRedo,
        kTarget,
        kMemoryManagement,
        kMoveAcrossFrame,
        kParameterFill,
        kVisibility,
        kEditCount
    };

    void SetUp() override
    {
        SwiftCSharpTest::SetUp();
        colors = setUpLiveCodeTones(4);
        QMLibrary &lib = *library();
        gradients.push_back(lib.addGradientWithName(QStringLiteral("Fade"), colors[0], colors[1]));
        gradients.push_back(lib.addGradientWithName(QStringLiteral("Glow"), colors[2], colors[3]));
        shadows.push_back(lib.addShadowWithName(QStringLiteral("Drop"), colors[1], 2, -2, 4, 0.6));
        shadows.push_back(lib.addShadowWithName(QStringLiteral("Halo"), colors[3], 0, 0, 6, 0.8));
        variable = numberVariable(QStringLiteral("size"), 30);
        // A colour the drawing method takes as a parameter while some graphic uses it.
        parameterColor = lib.addColorWithName(QStringLiteral("Accent"), qm::Color::rgb(0.9, 0.3, 0.1, 1));
        parameterColor->setUsage(QMLibraryItemUsageParameter);

        if (GetParam().flat) {
            // Enough for the members to fall into several stretches.
            for (int i = 0; i < GetParam().members; ++i)
                canvas->rootGroup()->addGraphic(mixed(i));
        } else {
            for (int g = 0; g < 3; ++g) {
                auto group = addGroup();
                group->setName(QStringLiteral("Group %1").arg(g + 1));
                for (int m = 0; m < 4; ++m)
                    group->addGraphic(mixed(g * 4 + m));
            }
            auto nested = addGroup(groupAt(1).get());
            nested->setName(QStringLiteral("Inner"));
            nested->addGraphic(mixed(20));
            nested->addGraphic(mixed(21));
        }
        // Two rectangles resize with a frame around them.
        panel = frameAt(QStringLiteral("Panel"), qm::Rect(200, 200, 120, 100));
        rectangleAt(QStringLiteral("Inset"), qm::Rect(210, 210, 40, 30))->setFill(colors[2]);
        rectangleAt(QStringLiteral("Corner"), qm::Rect(270, 260, 30, 20))->setFill(gradients[1]);
        if (!GetParam().flat) {
            groupAt(0)->setAlpha(0.7);
            groupAt(2)->setShadow(shadows[0]);
        }

        showLiveCodeIn(pane);
    }

    std::shared_ptr<QMGroup> groupAt(std::size_t index) const
    {
        return std::dynamic_pointer_cast<QMGroup>(canvas->rootGroup()->shapesAndGroups().at(index));
    }

    static QMRectangularGraphic *memberOf(const QMGroup &group, std::size_t i)
    {
        return dynamic_cast<QMRectangularGraphic *>(group.shapesAndGroups().at(i).get());
    }

    // A frame in the group, far from its members, added in one undo step; the code updated.
    std::shared_ptr<QMFrame> addSlot(QMGroup &group)
    {
        QMUndoManager &undo = *document->undoManager();
        undo.beginUndoGrouping();
        auto slot = QMFrame::frameWithCanvas(canvas.get());
        slot->setName(QStringLiteral("Slot"));
        slot->setAnchor(qm::Point(400, 400));
        slot->setFrame(qm::Rect(0, 0, 60, 50));
        group.addGraphic(slot);
        undo.endUndoGrouping();
        document->updateCode();
        return slot;
    }

    QMGraphic::Ptr mixed(int i)
    {
        const qm::Rect frame(10 + 37 * (i % 5), 15 + 23 * (i % 7), 20 + i % 4 * 5, 18 + i % 3 * 6);
        QMPathGraphic::Ptr g;
        switch (i % 5) {
        case 0:
            g = QMRectangle::rectangleWithCanvas(canvas.get());
            g->setFill(gradients[0]);
            g->setFillOuterShadow(shadows[1]);
            g->setStrokeColor(colors[2]);
            break;
        case 1:
            g = QMOval::ovalWithCanvas(canvas.get());
            g->setFill(colors[size_t(i) % colors.size()]);
            break;
        case 2:
            g = QMRectangle::rectangleWithCanvas(canvas.get());
            g->setFill(colors[1]);
            g->setText(QStringLiteral("Label %1").arg(i));
            g->setFontColor(colors[3]);
            break;
        case 3:
            g = QMStar::starWithCanvas(canvas.get());
            g->setFill(gradients[1]);
            g->setFillInnerShadow(shadows[0]);
            break;
        default: {
            qm::BezierPath zigzag;
            zigzag.moveTo(frame.origin);
            zigzag.lineTo(qm::Point(frame.midX(), frame.maxY()));
            zigzag.curveTo(qm::Point(frame.maxX(), frame.minY()), qm::Point(frame.maxX(), frame.maxY()),
                           qm::Point(frame.midX(), frame.minY()));
            g = QMBezier::bezierWithBezierPath(zigzag, canvas.get());
            g->setStrokeColor(colors[0]);
            g->setStrokeWidth(2);
            break;
        }
        }
        if (i % 5 != 4)
            g->setFrame(frame);
        g->setName(QStringLiteral("Shape %1").arg(i));
        return g;
    }

    // What the document shows now, generated afresh.
    // One edit as one undo step, after which the pane shows what a fresh generation writes.
    void editInOneStep(const std::string &what, const std::function<void()> &edit)
    {
        QMUndoManager &undo = *document->undoManager();
        undo.beginUndoGrouping();
        edit();
        undo.endUndoGrouping();
        const QString fresh = freshText();
        ASSERT_EQ(pane.text, fresh) << what << ": " << firstDifferingLine(pane.text, fresh);
    }
    // The root's members whose key ends a stretch (one key in 16), with at least after members
    // behind them.
    std::vector<std::size_t> stretchEndsInRoot(std::size_t after) const
    {
        const auto &members = canvas->rootGroup()->shapesAndGroups();
        std::vector<std::size_t> ends;
        for (std::size_t i = 0; i + after < members.size(); ++i)
            if (((members[i]->key() * 0x9e3779b97f4a7c15ULL) >> 60) == 0)
                ends.push_back(i);
        return ends;
    }

    QString freshText(QMCodeIdentifiers *identifiers = nullptr) const
    {
        QMCodeDocumentGenerator generator;
        const auto graphics = canvas->allNonHiddenGraphics();
        const auto code = generator.codeForCanvas(*document, canvas, QMCode::GraphicSet(graphics.begin(), graphics.end()));
        if (!code)
            return {};
        if (identifiers)
            *identifiers = code->allIdentifiers();
        return std::get<QString>(code->resources().at(code->mainResource()));
    }

    template <class T>
    static T pick(std::mt19937 &rng, const std::vector<T> &list)
    {
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(rng)];
    }
    std::vector<QMGraphic::Ptr> leaves() const
    {
        std::vector<QMGraphic::Ptr> result;
        for (const auto &graphic : canvas->allGraphics())
            if (!graphic->asGroup())
                result.push_back(graphic);
        return result;
    }
    std::vector<QMGraphic::Ptr> groups() const
    {
        std::vector<QMGraphic::Ptr> result;
        for (const auto &graphic : canvas->allGraphics())
            if (graphic->asGroup() && !graphic->asGroup()->isRootGroup())
                result.push_back(graphic);
        return result;
    }

    void apply(Edit edit, std::mt19937 &rng)
    {
        std::uniform_real_distribution<double> unit(0, 1);
        QMUndoManager &undo = *document->undoManager();
        if (edit == kUndo || edit == kRedo) {
            if (edit == kUndo && undo.canUndo())
                undo.undo();
            else if (edit == kRedo && undo.canRedo())
                undo.redo();
            return;
        }
        undo.beginUndoGrouping();
        const auto all = leaves();
        const auto containers = groups();
        switch (edit) {
        case kGraphicProperty: {
            const auto graphic = pick(rng, all);
            auto *shape = dynamic_cast<QMPathGraphic *>(graphic.get());
            if (!shape) {
                // A frame: what resizes with it follows.
                if (auto *rect = graphic->asRectangularGraphic())
                    rect->setWidth(rect->width() + 5);
                break;
            }
            switch (int(unit(rng) * 5)) {
            case 0:
                shape->setStrokeWidth(1 + int(unit(rng) * 4));
                break;
            case 1:
                shape->setFill(unit(rng) < 0.5 ? pick(rng, colors) : pick(rng, gradients));
                break;
            case 2:
                shape->setRotation(int(unit(rng) * 8) * 15);
                break;
            case 3:
                shape->setFillOuterShadow(unit(rng) < 0.7 ? pick(rng, shadows) : library()->nullItem());
                break;
            default:
                if (auto *rect = dynamic_cast<QMRoundedRectangle *>(shape))
                    rect->setCornerRadius(int(unit(rng) * 6));
                else
                    shape->setX(shape->x() + 3);
            }
            break;
        }
        case kGroupProperty:
            if (!containers.empty()) {
                auto *group = pick(rng, containers)->asGroup();
                const int which = int(unit(rng) * 3);
                if (which == 0)
                    group->setAlpha(unit(rng) < 0.5 ? 1 : 0.5);
                else if (which == 1)
                    group->setShadow(unit(rng) < 0.5 ? pick(rng, shadows) : library()->nullItem());
                else
                    group->setRotation(unit(rng) < 0.5 ? 0 : 20);
            }
            break;
        case kHide: {
            auto graphic = pick(rng, unit(rng) < 0.7 || containers.empty() ? all : containers);
            graphic->setIsHidden(!graphic->isHidden());
            break;
        }
        case kColorValue:
            std::static_pointer_cast<QMColor>(pick(rng, colors))
                ->setBasicNSColor(qm::Color::rgb(unit(rng), unit(rng), unit(rng), 1));
            break;
        case kShadowValue:
            std::static_pointer_cast<QMShadow>(pick(rng, shadows))->setBlurRadius(1 + int(unit(rng) * 8));
            break;
        case kGradientValue: {
            auto gradient = std::static_pointer_cast<QMGradient>(pick(rng, gradients));
            if (gradient->mainColors().size() > 1)
                gradient->setLocationForColor(0.2 + 0.6 * unit(rng), gradient->mainColors().back());
            break;
        }
        case kLibraryRename:
            pick(rng, colors)->setName(QStringLiteral("Paint %1").arg(++renames));
            break;
        case kRename: {
            // Often the name of another graphic: the naming keeps identifiers apart.
            const auto target = pick(rng, all);
            target->setName(unit(rng) < 0.6 ? pick(rng, all)->name() : QStringLiteral("Renamed %1").arg(int(unit(rng) * 9)));
            break;
        }
        case kRenameFrame:
            // What resizes with the frame names it without changing itself.
            panel->setName(QStringLiteral("Panel %1").arg(++renames));
            break;
        case kAdd: {
            auto *into = containers.empty() || unit(rng) < 0.3 ? canvas->rootGroup() : pick(rng, containers)->asGroup();
            into->addGraphic(mixed(int(unit(rng) * 40)));
            break;
        }
        case kRemove:
            if (all.size() > 3)
                canvas->deleteGraphics(setOf({pick(rng, all)}));
            break;
        case kReorder: {
            const auto graphic = pick(rng, unit(rng) < 0.5 || containers.empty() ? all : containers);
            if (unit(rng) < 0.5)
                canvas->bringForward(setOf({graphic}));
            else
                canvas->sendToBack(setOf({graphic}));
            break;
        }
        case kGroup: {
            // Two members of one group.
            const auto first = pick(rng, all);
            auto *parent = first->group() ? first->group()->asGroup() : nullptr;
            if (!parent || parent->shapesAndGroups().size() < 2)
                break;
            const auto second = pick(rng, parent->shapesAndGroups());
            if (second != first)
                canvas->groupGraphics(setOf({first, second}));
            break;
        }
        case kUngroup:
            if (!containers.empty())
                canvas->ungroupGroup(pick(rng, containers)->asGroup());
            break;
        case kVariableValue:
            variable->setDoubleValue(10 + int(unit(rng) * 40));
            break;
        case kBindVariable: {
            const auto target = pick(rng, all);
            if (!target->attributeWithName(QStringLiteral("displayWidth")))
                break;
            if (target->hasVariableValueForProperty(QStringLiteral("displayWidth")))
                target->stopUsingVariableForProperty(QStringLiteral("displayWidth"));
            else
                target->useVariable(variable, QStringLiteral("displayWidth"));
            break;
        }
        case kTarget:
            document->setOperatingSystem(pick(rng, std::vector<int>{1, 2, 2, 4, 64, 128}));
            break;
        case kMemoryManagement:
            document->setMemoryManagement(document->memoryManagement() == 0 ? 1 : 0);
            break;
        case kMoveAcrossFrame: {
            // The frame over some of the groups' graphics, which then resize with it, or back.
            if (unit(rng) < 0.3) {
                panel->setFrame(panel->x() < 100 ? qm::Rect(200, 200, 120, 100) : qm::Rect(5, 5, 120, 100));
                break;
            }
            // A graphic into the frame, where it resizes with it, or out of it again.
            auto *shape = dynamic_cast<QMPathGraphic *>(pick(rng, all).get());
            if (!shape || shape->asFrame())
                break;
            const bool inside = panel->frame().contains(shape->frame().origin);
            shape->setFrame(inside ? qm::Rect(20, 20, 16, 12) : qm::Rect(230, 230, 16, 12));
            break;
        }
        case kParameterFill: {
            auto *shape = dynamic_cast<QMPathGraphic *>(pick(rng, all).get());
            if (shape)
                shape->setFill(shape->fill() == parameterColor ? colors[0] : parameterColor);
            break;
        }
        case kVisibility: {
            // A graphic drawn only on some screens, in a block of its own or joined to its
            // neighbour's by else.
            const auto graphic = pick(rng, all);
            graphic->setVisibilityMode(pick(rng, std::vector<int>{1, 2, 3}));
            break;
        }
        default:
            break;
        }
        undo.endUndoGrouping();
    }

    LiveCodePane pane;
    std::vector<QMLibraryItemPtr> colors, gradients, shadows;
    std::shared_ptr<QMVariable> variable;
    QMLibraryItemPtr parameterColor;
    std::shared_ptr<QMFrame> panel;
    int renames = 0;
};

TEST_P(FragmentCacheTest, EveryEditShowsWhatAFreshGenerationWrites)
{
    static const char *const names[] = {"graphic property", "group property", "hide", "colour value", "shadow value",
                                        "gradient value", "library rename", "rename", "frame rename", "add", "remove", "reorder",
                                        "group", "ungroup", "variable value", "bind variable", "undo", "redo",
                                        "target", "memory management", "move across frame", "parameter fill", "visibility"};
    static_assert(sizeof(names) / sizeof(names[0]) == kEditCount);
    const FragmentCacheCase &c = GetParam();
    std::mt19937 rng(c.seed), joinedRng(c.seed + 100);
    document->updateCode();
    int reusingUpdates = 0, setUpTakingUpdates = 0, splicingUpdates = 0, stretchReusingUpdates = 0;
    const std::vector<Edit> propertyEdits = c.flat ? std::vector<Edit>{kGraphicProperty, kRename, kRenameFrame}
                                                   : std::vector<Edit>{kGraphicProperty, kGroupProperty, kRenameFrame};
    for (int step = 0; step < c.steps; ++step) {
        // Visibility blocks split the stretches of a flat canvas's members.
        const int lastEdit = c.flat ? kEditCount - 1 : kVisibility - 1;
        const Edit edit = c.propertiesOnly ? propertyEdits[std::size_t(step) % propertyEdits.size()]
                                           : Edit(std::uniform_int_distribution<int>(0, lastEdit)(rng));
        // In the property runs every fourth step a second edit joins it in one deferred update,
        // as in a gesture.
        const bool joined = c.propertiesOnly && step % 4 == 3;
        if (joined)
            document->beginDeferringCodeUpdates(true);
        apply(edit, rng);
        if (joined) {
            apply(kGraphicProperty, joinedRng);
            document->endDeferringCodeUpdates(true);
            document->updateCodeIfNeeded(); // what the timer does a frame later
        }
        QMCodeIdentifiers identifiers;
        const QString fresh = freshText(&identifiers);
        ASSERT_EQ(pane.text, fresh) << "seed " << c.seed << ", step " << step << " (" << names[edit]
                                    << "): " << firstDifferingLine(pane.text, fresh);
        ASSERT_TRUE(pane.identifiers == identifiers) << "seed " << c.seed << ", step " << step << " (" << names[edit] << ")";
        const auto cache = std::dynamic_pointer_cast<QMCodeFragmentCache>(document->codeCache());
        if (cache && cache->reusedInLastRun() > 0)
            ++reusingUpdates;
        // Stretches of the canvas's members taken whole, not each member on its own.
        if (cache && cache->reusedInLastRun() > 0
            && cache->reusedInLastRun() < qsizetype(canvas->rootGroup()->shapesAndGroups().size()) / 3)
            ++stretchReusingUpdates;
        if (cache && cache->tookSetUpInLastRun())
            ++setUpTakingUpdates;
        // Written over the text of the update before last, which the pane let go.
        if (cache && cache->mainText().keptInPlaceInLastRun() > 0)
            ++splicingUpdates;
    }
    EXPECT_GT(reusingUpdates, c.propertiesOnly ? c.steps / 2 : 0);
    EXPECT_GT(setUpTakingUpdates, c.propertiesOnly ? c.steps / 2 : 0);
    EXPECT_GT(splicingUpdates, c.propertiesOnly ? c.steps / 3 : 0);
    if (c.flat && c.propertiesOnly) {
        EXPECT_GT(stretchReusingUpdates, c.steps / 2);
    }
}

// Edits of the first, a middle and the last member of a flat canvas: some change a member's
// length or line count, add or remove a member, or turn a member beside the stretches kept
// from the update before plain or not.
class FlatStretchEditTest : public FragmentCacheTest {};

TEST_P(FlatStretchEditTest, EveryEditShowsWhatAFreshGenerationWrites)
{
    document->updateCode();
    QMGroup &root = *canvas->rootGroup();
    QMGraphic::Ptr inserted;
    struct Step {
        const char *what;
        std::function<void(QMPathGraphic &, std::size_t)> edit;
        bool ofTheMemberOnly = true; // the other members' fragments stay (not so when the selection changes)
    };
    const std::vector<Step> steps = {
        {"stroke width", [](QMPathGraphic &shape, std::size_t) { shape.setStrokeWidth(shape.strokeWidth() + 1.5); }},
        {"shadow added", [&](QMPathGraphic &shape, std::size_t) { shape.setFillOuterShadow(shadows[0]); }},
        {"shadow removed", [&](QMPathGraphic &shape, std::size_t) { shape.setFillOuterShadow(library()->nullItem()); }},
        {"retina only", [](QMPathGraphic &shape, std::size_t) { shape.setVisibilityMode(2); }, false},
        {"every screen", [](QMPathGraphic &shape, std::size_t) { shape.setVisibilityMode(1); }, false},
        {"hidden", [](QMPathGraphic &shape, std::size_t) { shape.setIsHidden(true); }, false},
        {"shown", [](QMPathGraphic &shape, std::size_t) { shape.setIsHidden(false); }, false},
        {"inserted after",
         [&](QMPathGraphic &, std::size_t at) {
             inserted = mixed(33);
             root.addShapeOrGroup(inserted, at + 1);
         },
         false},
        {"inserted removed", [&](QMPathGraphic &, std::size_t) { canvas->deleteGraphics(setOf({inserted})); }, false},
    };
    QMUndoManager &undo = *document->undoManager();
    const std::size_t count = root.shapesAndGroups().size();
    for (const std::size_t at : {std::size_t(0), count / 2, count - 1}) {
        auto *shape = dynamic_cast<QMPathGraphic *>(root.shapesAndGroups().at(at).get());
        ASSERT_NE(shape, nullptr) << "member " << at;
        for (const Step &step : steps) {
            undo.beginUndoGrouping();
            step.edit(*shape, at);
            undo.endUndoGrouping();
            const QString fresh = freshText();
            ASSERT_EQ(pane.text, fresh) << "member " << at << ", " << step.what << ": "
                                        << firstDifferingLine(pane.text, fresh);
            const auto cache = std::dynamic_pointer_cast<QMCodeFragmentCache>(document->codeCache());
            ASSERT_TRUE(cache);
            if (step.ofTheMemberOnly) {
                EXPECT_GT(cache->reusedInLastRun(), 0) << "member " << at << ", " << step.what;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FlatCanvas, FlatStretchEditTest, ::testing::Values(FragmentCacheCase{0, 0, false, true}));

// Edits around the ends of a flat canvas's stretches: the member that ends one and the one
// after it, a member inserted before the end, members removed, one sent to the back, one given
// a retina-only mode (which the warnings find), and undo, each update against a fresh generation.
class FlatStretchEndEditTest : public FragmentCacheTest {};

TEST_P(FlatStretchEndEditTest, EditsAroundTheEndsOfStretchesShowWhatAFreshGenerationWrites)
{
    document->updateCode();
    QMGroup &root = *canvas->rootGroup();
    const auto member = [&](std::size_t at) { return root.shapesAndGroups().at(at); };
    const std::vector<std::size_t> ends = stretchEndsInRoot(2);
    ASSERT_FALSE(ends.empty());
    QMUndoManager &undo = *document->undoManager();
    const auto step = [&](const std::string &what, const std::function<void()> &edit) { editInOneStep(what, edit); };
    for (const std::size_t end : {ends.front(), ends.back()}) {
        const std::string at = " at " + std::to_string(end);
        for (const std::size_t edited : {end, end + 1})
            step("stroke width" + at, [&] {
                auto *shape = dynamic_cast<QMPathGraphic *>(member(edited).get());
                ASSERT_NE(shape, nullptr);
                shape->setStrokeWidth(shape->strokeWidth() + 1.5);
            });
        step("inserted before the stretch's end" + at, [&] { root.addShapeOrGroup(mixed(41), end); });
        step("stretch's end removed" + at, [&] { canvas->deleteGraphics(setOf({member(end + 1)})); });
        step("members after it removed" + at,
             [&] { canvas->deleteGraphics(setOf({member(end + 1), member(end + 2)})); });
        step("sent to the back" + at, [&] { canvas->sendToBack(setOf({member(end)})); });
        // The mode the warnings look for: they find it on the first update that has it.
        const auto warningsBefore = pane.warnings;
        step("made a retina-only member" + at, [&] { member(end)->setVisibilityMode(2); });
        EXPECT_EQ(pane.warnings, warningsBefore + 1) << at;
        for (int i = 0; i < 5; ++i) {
            undo.undo();
            const QString fresh = freshText();
            ASSERT_EQ(pane.text, fresh) << "undo " << i << at << ": " << firstDifferingLine(pane.text, fresh);
            if (i == 0)
                EXPECT_EQ(pane.warnings, warningsBefore) << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FlatCanvas, FlatStretchEndEditTest, ::testing::Values(FragmentCacheCase{0, 0, false, true}));

// A flat canvas long enough for its stretches to fall into several runs: an edit at the end of
// every stretch (where one run ends and the next begins among them), a member sent across the
// runs to the back and another inserted at each such place, and all of it undone, each update
// against a fresh generation.
class FlatRunEditTest : public FragmentCacheTest {};

TEST_P(FlatRunEditTest, EditsAcrossRunsShowWhatAFreshGenerationWrites)
{
    document->updateCode();
    QMGroup &root = *canvas->rootGroup();
    const auto member = [&](std::size_t at) { return root.shapesAndGroups().at(at); };
    const std::vector<std::size_t> ends = stretchEndsInRoot(1);
    ASSERT_GT(ends.size(), 14u);
    QMUndoManager &undo = *document->undoManager();
    int steps = 0;
    const auto step = [&](const std::string &what, const std::function<void()> &edit) {
        ++steps;
        editInOneStep(what, edit);
    };
    for (const std::size_t end : ends) {
        const std::string at = " at " + std::to_string(end);
        step("stroke width after a stretch's end" + at, [&] {
            auto *shape = dynamic_cast<QMPathGraphic *>(member(end + 1).get());
            ASSERT_NE(shape, nullptr);
            shape->setStrokeWidth(shape->strokeWidth() + 1.5);
        });
    }
    for (const std::size_t end : {ends[ends.size() / 2], ends.back()}) {
        const std::string at = " at " + std::to_string(end);
        step("sent to the back" + at, [&] { canvas->sendToBack(setOf({member(end)})); });
        step("inserted" + at, [&] { root.addShapeOrGroup(mixed(41), end); });
        step("removed" + at, [&] { canvas->deleteGraphics(setOf({member(end + 1)})); });
    }
    // Changes of length in the middle of a text this long reach the pane spliced in.
    EXPECT_GT(pane.spliced, 0);
    for (; steps > 0; --steps) {
        undo.undo();
        const QString fresh = freshText();
        ASSERT_EQ(pane.text, fresh) << "undo, " << steps << " left: " << firstDifferingLine(pane.text, fresh);
        // Read whole, as export and copy read it, the document's code is the same text.
        const std::shared_ptr<QMGeneratedCode> code = document->code();
        ASSERT_TRUE(code);
        ASSERT_EQ(std::get<QString>(code->resources().at(code->mainResource())), fresh) << "undo, " << steps << " left";
    }
}

INSTANTIATE_TEST_SUITE_P(LongFlatCanvas, FlatRunEditTest, ::testing::Values(FragmentCacheCase{0, 0, false, true, 280}));

// One member edited again and again, then another, then the first again: the first edit
// writes the member's stretch whole, the next ones member by member, and each update writes
// over the text of the update before last. Whichever way a stretch was written there, the
// members that did not change are found where they lie, and a change of length is one splice.
TEST_P(FlatRunEditTest, RepeatedEditsOfOneMemberAndThenAnotherLeaveTheOthersInPlace)
{
    document->updateCode();
    const auto &members = canvas->rootGroup()->shapesAndGroups();
    const auto path = [&](std::size_t at) {
        auto *shape = dynamic_cast<QMPathGraphic *>(members.at(at).get());
        EXPECT_NE(shape, nullptr);
        return shape;
    };
    QMPathGraphic *first = path(members.size() / 2), *second = path(members.size() / 3);
    ASSERT_TRUE(first && second);
    const std::vector<std::pair<QMPathGraphic *, double>> edits = {
        {first, 2.5}, {first, 3.25}, {first, 1}, {first, 12.75}, {second, 4.5}, {second, 100.25}, {first, 7}, {first, 20.5},
    };
    int spliced = 0;
    for (std::size_t k = 0; k < edits.size(); ++k) {
        const std::string what = "edit " + std::to_string(k);
        editInOneStep(what, [&] { edits[k].first->setStrokeWidth(edits[k].second); });
        const auto cache = std::dynamic_pointer_cast<QMCodeFragmentCache>(document->codeCache());
        ASSERT_TRUE(cache);
        const std::optional<qm::SplicedText> main = document->code()->mainText();
        ASSERT_TRUE(main);
        spliced += main->isSpliced() ? 1 : 0;
        // The first two updates find no text with its fragments' places to write over.
        if (k < 2)
            continue;
        EXPECT_GE(cache->mainText().keptInPlaceInLastRun(), main->size() * 95 / 100) << what;
        EXPECT_LE(main->splices().size(), 1u) << what;
    }
    EXPECT_GT(spliced, 0);
}

// Edits of a group that move, turn or resize what it draws, or change which frame or clip a
// member is drawn with, rewrite the members they reach; a member dragged inside its group
// leaves its neighbours' fragments as they were.
class GroupEditTest : public FragmentCacheTest {};

TEST_P(GroupEditTest, MembersAreRewrittenExactlyWhenTheirGroupChangesTheirText)
{
    const auto first = groupAt(0), second = groupAt(1), third = groupAt(2);
    auto inner = std::dynamic_pointer_cast<QMGroup>(second->shapesAndGroups().back());
    ASSERT_TRUE(inner);
    QMUndoManager &undo = *document->undoManager();
    // A frame inside the third group, away from its members for now.
    const auto slot = addSlot(*third);
    // The member drawn furthest right: moving it further widens its group without moving its origin.
    const auto rightmost = [](const QMGroup &group) {
        QMGraphic *found = nullptr;
        for (const auto &member : group.shapesAndGroups())
            if (!member->asGroup() && (!found || member->rectInCanvasSpace().maxX() > found->rectInCanvasSpace().maxX()))
                found = member.get();
        return dynamic_cast<QMRectangularGraphic *>(found);
    };
    struct Step {
        const char *what;
        std::function<void()> edit;
        bool keepsNeighbours = false; // only the member and the groups around it are written again
    };
    const std::vector<Step> steps = {
        {"member dragged inside its group", [&] { rightmost(*first)->moveByOffset(qm::Point(12, 0)); }, true},
        {"group moved by its anchor", [&] { first->setAnchorX(first->anchorX() + 7); }},
        {"group with a nested group moved", [&] { second->moveByOffset(qm::Point(5, -4)); }},
        {"group rotated", [&] { second->setRotation(20); }},
        {"member of the rotated group dragged", [&] { rightmost(*second)->moveByOffset(qm::Point(9, 0)); }, true},
        {"rotated group moved", [&] { second->moveByOffset(qm::Point(-6, 3)); }},
        {"nested group turned", [&] { inner->setRotation(15); }},
        {"group turned back", [&] { second->setRotation(0); }},
        {"group resized, its members resizing with it",
         [&] { third->smartResizeToRect(qm::Rect(third->rectInCanvasSpace().origin, qm::Size(260, 220))); }},
        {"group flipped", [&] { first->flipVertical(true, false); }},
        {"group scaled", [&] { first->setScaleX(1.5); }},
        {"member moved into the frame beside it", [&] { memberOf(*third, 1)->setFrame(qm::Rect(410, 410, 16, 12)); }},
        {"frame moved over the members", [&] { slot->setAnchor(third->shapesAndGroups().front()->rectInGroupSpace().origin); }},
        {"member made the group's clip", [&] { first->setClip(first->shapesAndGroups().at(1)); }},
        {"clip let go", [&] { first->setClip(nullptr); }},
        {"nested group ungrouped into its group", [&] { canvas->ungroupGroup(inner.get()); }},
    };
    for (const Step &step : steps) {
        undo.beginUndoGrouping();
        step.edit();
        undo.endUndoGrouping();
        const QString fresh = freshText();
        ASSERT_EQ(pane.text, fresh) << step.what << ": " << firstDifferingLine(pane.text, fresh);
        const auto cache = std::dynamic_pointer_cast<QMCodeFragmentCache>(document->codeCache());
        ASSERT_TRUE(cache);
        if (step.keepsNeighbours) {
            EXPECT_LE(cache->writtenInLastRun(), 2) << step.what;
        }
    }
    // Undone step by step, each state shows what a fresh generation writes.
    for (std::size_t i = 0; i < steps.size() && undo.canUndo(); ++i) {
        undo.undo();
        const QString fresh = freshText();
        ASSERT_EQ(pane.text, fresh) << "undo of " << steps[steps.size() - 1 - i].what << ": "
                                    << firstDifferingLine(pane.text, fresh);
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, GroupEditTest, ::testing::Values(FragmentCacheCase{0, 0, false}));


// Drags as the move gesture makes them: the autoresizing of the dragged shape locked, the shape
// moved in steps with the code updates deferred, let go, all in one undo step. A group placed
// off its default anchor (as an import places one) needs a transformation of its own until the
// first drag of a member puts its anchor back, after which it folds into the frame around it:
// only the frame maps read that, so the drag takes the kept set-up with them made afresh, and
// kept maps would write the members against the wrong frame. A drag into a frame's reach
// changes what the set-up selects and makes it again.
class DragTest : public FragmentCacheTest {};

TEST_P(DragTest, DragsTakeTheKeptSetUpUnlessTheyChangeWhatItSelects)
{
    const auto third = groupAt(2);
    QMUndoManager &undo = *document->undoManager();
    // Filled as the importer fills a group, its members' bounds keeping their origin, and
    // resizing with the panel: whether it folds into the panel decides what its members are
    // written against.
    undo.beginUndoGrouping();
    panel->setFrame(qm::Rect(0, 0, 320, 400));
    const auto placed = QMGroup::groupWithCanvas(canvas.get());
    placed->setName(QStringLiteral("Placed"));
    placed->setAnchor(qm::Point(205, 205));
    QMGroup::Graphics members;
    for (const qm::Rect &rect : {qm::Rect(10, 30, 20, 15), qm::Rect(35, 45, 25, 20)}) {
        auto member = QMRectangle::rectangleWithCanvas(canvas.get());
        member->setName(QStringLiteral("Placed %1").arg(members.size() + 1));
        member->setAnchor(rect.origin);
        member->setFrame(qm::Rect(qm::Point(), rect.size));
        member->setFill(colors[1]);
        members.push_back(member);
    }
    placed->willChangeDimensions();
    placed->addGraphics(members);
    placed->didChangeDimensions();
    canvas->rootGroup()->addGraphic(placed);
    undo.endUndoGrouping();
    const auto slot = addSlot(*third);
    ASSERT_TRUE(placed->needsTransformation()) << "the group is expected off its default anchor";
    ASSERT_EQ(placed->autoresizingFrameIgnoringAutoresizingInProgress(), panel.get());
    const auto drag = [&](QMRectangularGraphic &shape, qm::Point by) {
        undo.beginUndoGrouping();
        document->beginDeferringCodeUpdates(true);
        canvas->lockAutoresizingOfGraphics({&shape});
        // Under the lock each step moves the shape from where the drag took it.
        for (int step = 1; step <= 4; ++step) {
            canvas->beginChanges();
            shape.fineMoveByOffset(qm::Point(by.x * step / 4, by.y * step / 4));
            canvas->endChanges();
        }
        canvas->unlockAutoresizing();
        document->endDeferringCodeUpdates(true);
        undo.endUndoGrouping();
        document->updateCodeIfNeeded();
    };
    const auto cache = [&] { return std::dynamic_pointer_cast<QMCodeFragmentCache>(document->codeCache()); };
    const auto shown = [&](const std::string &what, bool takesSetUp) {
        const QString fresh = freshText();
        ASSERT_EQ(pane.text, fresh) << what << ": " << firstDifferingLine(pane.text, fresh);
        ASSERT_TRUE(cache());
        EXPECT_EQ(cache()->tookSetUpInLastRun(), takesSetUp) << what;
    };
    struct Step {
        const char *what;
        std::function<void()> edit;
        bool takesSetUp;
    };
    const std::vector<Step> steps = {
        {"first drag of a member", [&] {
             drag(*memberOf(*placed, 1), qm::Point(4, 3));
             EXPECT_EQ(placed->autoresizingFrameIgnoringAutoresizingInProgress(), panel.get());
             EXPECT_FALSE(placed->needsTransformation()) << "the drag is expected to put the group's anchor back";
         }, true},
        {"second drag of the member", [&] { drag(*memberOf(*placed, 1), qm::Point(-3, 2)); }, true},
        {"member dragged into the frame's reach", [&] {
             auto *shape = memberOf(*third, 0);
             // Its anchor to the middle of the frame.
             const qm::Rect to = slot->rectInGroupSpace();
             const qm::Size by = shape->canvasFromGroupTransform().applyToSize(
                 {to.midX() - shape->anchor().x, to.midY() - shape->anchor().y});
             drag(*shape, qm::Point(by.width, by.height));
             EXPECT_EQ(shape->autoresizingFrameIgnoringAutoresizingInProgress(), slot.get());
         }, false},
    };
    for (const Step &step : steps) {
        step.edit();
        shown(step.what, step.takesSetUp);
    }
    // Undone and redone: each state as a fresh generation writes it, the group's anchor going
    // back and forth only through the frame maps.
    for (std::size_t i = steps.size(); i-- > 0;) {
        undo.undo();
        shown(std::string("undo of ") + steps[i].what, steps[i].takesSetUp);
    }
    for (const Step &step : steps) {
        undo.redo();
        shown(std::string("redo of ") + step.what, step.takesSetUp);
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, DragTest, ::testing::Values(FragmentCacheCase{0, 0, false}));


INSTANTIATE_TEST_SUITE_P(SeededEdits, FragmentCacheTest,
                         ::testing::Values(FragmentCacheCase{1, 60, false}, FragmentCacheCase{2, 60, false},
                                           FragmentCacheCase{3, 60, false}, FragmentCacheCase{4, 60, false},
                                           FragmentCacheCase{10, 60, false}, FragmentCacheCase{11, 60, false},
                                           FragmentCacheCase{5, 30, true}, FragmentCacheCase{6, 30, true},
                                           FragmentCacheCase{7, 60, false, true}, FragmentCacheCase{8, 60, false, true},
                                           FragmentCacheCase{9, 30, true, true},
                                           FragmentCacheCase{12, 30, false, true, 280}));

} // namespace
