// A canvas towards the library: its drawing method's parameters, who uses which item, sequence
// exporters following a replaced variable, the inspector's box keys and a canvas joining a desk.
#include "CanvasTestSupport.h"
#include "document/QMCanvasExporterSequenceInterface.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"
#include "platform/Logger.h"

namespace {

// An image-sequence exporter stepping one variable; accepts number variables only.
class FakeSequenceExporter : public qm::Archivable, public QMCanvasExporterSequenceInterface {
public:
    explicit FakeSequenceExporter(std::shared_ptr<QMVariable> variable) : m_variable(std::move(variable)) {}
    QString archiveClassName() const override { return QStringLiteral("FakeSequenceExporter"); }
    void encodeWithCoder(qm::KeyedArchiver &) override {}
    void initWithCoder(qm::KeyedUnarchiver &) override {}
    std::shared_ptr<QMVariable> variable() const override { return m_variable; }
    // Null is tested before the kind is read, so passing no variable is simply incompatible. A
    // text variable is refused too, which is why the replacement test below expects such an
    // exporter to end up without a variable.
    bool isCompatibleWithVariable(const std::shared_ptr<QMVariable> &variable) const override
    {
        return variable && variable->kind() == QMVariableKindNumber;
    }
    std::shared_ptr<qm::Archivable> exporterByChangingVariable(const std::shared_ptr<QMVariable> &variable) const override
    {
        // The exporter is rebuilt rather than altered, so the old object keeps its variable. That
        // also lets a test tell a kept exporter from a rebuilt one by comparing pointers.
        return std::make_shared<FakeSequenceExporter>(variable);
    }
    QMLibraryItemSet usedLibraryItems() const override
    {
        // An exporter without a variable reports an empty set, never a set holding null. The
        // canvas can only list the stepped variable among its used items through this answer when
        // no graphic uses it.
        return m_variable ? QMLibraryItemSet{m_variable} : QMLibraryItemSet{};
    }

private:
    std::shared_ptr<QMVariable> m_variable;
};

class CanvasLibraryUseTest : public CanvasTest {
protected:
    QMLibrary &library() { return *document->library(); }
    // The usage is set explicitly because it decides the outcome of the parameter tests: items
    // with usage 1 can appear as parameters, while those with usage 0 are left out.
    std::shared_ptr<QMVariable> variable(const QString &name, int kind = QMVariableKindNumber, int usage = 0)
    {
        auto v = library().addVariableWithName(name, kind);
        v->setUsage(usage);
        return v;
    }
    QMLibraryItemPtr color(const QString &name, int usage)
    {
        auto c = library().addColorWithName(name, qm::Color{0.2, 0.4, 0.6, 1});
        c->setUsage(usage);
        return c;
    }
    // The variables the canvas's exporters step, in order (null for none).
    std::vector<std::shared_ptr<QMVariable>> exporterVariables() const
    {
        // Exporters without the sequence interface are skipped, so positions in the result count
        // sequence exporters only. One that has lost its variable still contributes a null entry,
        // which shows it was kept in the list.
        std::vector<std::shared_ptr<QMVariable>> result;
        for (const auto &exporter : canvas->exporters())
            if (auto *sequence = dynamic_cast<QMCanvasExporterSequenceInterface *>(exporter.get()))
                result.push_back(sequence->variable());
        return result;
    }
    // Plain pointers make the comparisons test identity and let frames, colours and variables
    // stand in one expected list. They own nothing, so the objects must be kept alive elsewhere,
    // here by the library, the canvas or the test's locals.
    static std::vector<qm::Object *> raw(const std::vector<std::shared_ptr<qm::Object>> &objects)
    {
        std::vector<qm::Object *> result;
        for (const auto &o : objects)
            result.push_back(o.get());
        return result;
    }
};

TEST_F(CanvasLibraryUseTest, AColourReachesTheParametersThroughAnOrdinaryGradientOnly)
{
    // With gradient usage 0 the red colour is found through the gradient and the gradient itself
    // is not listed. With usage 1 the gradient becomes the parameter and hides the colour,
    // although the colour has usage 1 in both rounds.
    struct Case {
        int gradientUsage;
        bool colourIsParameter;
        bool gradientIsParameter;
    };
    for (const Case &c : {Case{0, true, false}, Case{1, false, true}}) {
        SCOPED_TRACE(c.gradientUsage);
        auto red = color("Red", 1);
        auto gradient = library().addGradientWithName("Fade", red, library().whiteColor());
        gradient->setUsage(c.gradientUsage);
        auto rect = addRectangle(0, 0, 10, 10);
        rect->setFill(gradient);

        const auto parameters = raw(canvas->parametersForGraphics(canvas->allGraphics()));
        // Counting instead of searching also catches a colour that is listed twice.
        EXPECT_EQ(std::count(parameters.begin(), parameters.end(), red.get()), c.colourIsParameter ? 1 : 0);
        EXPECT_EQ(std::count(parameters.begin(), parameters.end(), gradient.get()), c.gradientIsParameter ? 1 : 0);
        // The shape goes first, then the gradient it was filled with, then the colour the gradient
        // was built on. The second round can then reuse the same names without items left over
        // from the first.
        canvas->rootGroup()->removeGraphics({rect.get()});
        library().removeLibraryItem(gradient);
        library().removeLibraryItem(red);
    }
}

TEST_F(CanvasLibraryUseTest, VariablesFollowTheGraphicsAskedAboutAndItemsTheWholeCanvas)
{
    auto width = variable("Width", QMVariableKindRectangle, 1);
    auto tint = color("Tint", 1);
    auto plain = color("Plain", 0);
    auto selected = addRectangle(0, 0, 10, 10);
    selected->setFill(plain);
    auto other = addRectangle(20, 0, 10, 10);
    other->useVariable(width, "displayFrame");
    other->setFill(tint);
    auto frame = addFrame(0, 0, 100, 100);

    using Objects = std::vector<qm::Object *>;
    // The order is part of the check: frame, then colour, then variable. The plain colour has
    // usage 0 and stays out although a shape is filled with it.
    EXPECT_EQ(raw(canvas->parametersForGraphics(canvas->allGraphics())),
              (Objects{frame.get(), tint.get(), width.get()}));
    // Only the variable depends on which graphics are asked about: it drops out because the other
    // rectangle is the one bound to it. The tint stays, even though that same rectangle is its
    // only user.
    EXPECT_EQ(raw(canvas->parametersForGraphics({selected})), (Objects{frame.get(), tint.get()}));

    // A frame bound to a variable is laid out by it, not by the caller.
    frame->useVariable(variable("Box", QMVariableKindRectangle), "displayFrame");
    // The new variable has usage 0, so it does not take the frame's place in the list.
    EXPECT_EQ(raw(canvas->parametersForGraphics({selected})), (Objects{tint.get()}));
}

TEST_F(CanvasLibraryUseTest, AControlStateCanvasHasNoParameters)
{
    addRectangle(0, 0, 10, 10)->setFill(color("Tint", 1));
    addFrame(0, 0, 50, 50);
    // The tint and the frame are counted first, so the empty result below can only come from the
    // desk's control setting.
    ASSERT_EQ(canvas->parametersForGraphics(canvas->allGraphics()).size(), 2u);
    desk->setControl(1);
    EXPECT_TRUE(canvas->parametersForGraphics(canvas->allGraphics()).empty());
}

TEST_F(CanvasLibraryUseTest, UsersOfItemsAreShapesThenFramesAndGroupsUsingThemThemselves)
{
    auto v = variable("Size", QMVariableKindRectangle);
    auto tint = color("Tint", 0);
    auto group = addGroup();
    auto inner = addRectangle(0, 0, 10, 10, group.get());
    inner->setFill(tint);
    auto frame = addFrame(0, 0, 50, 50);
    frame->useVariable(v, "displayFrame");
    auto outer = addRectangle(60, 0, 10, 10);
    outer->useVariable(v, "displayFrame");

    const QMLibraryItemSet both{v, tint};
    // Breadth first: the top-level shape before the one inside the group, frames last.
    EXPECT_EQ(canvas->allShapesOrFramesUsingSomeOfLibraryItems(both), (QMCanvas::Graphics{outer, inner, frame}));
    EXPECT_EQ(canvas->allShapesOrFramesUsingSomeOfLibraryItems({tint}), (QMCanvas::Graphics{inner}));
    // The group contains a shape filled with the tint, yet it is not a user: only items set on the
    // group itself count.
    EXPECT_TRUE(canvas->allGroupsUsingSomeOfLibraryItems(both).empty());
    group->setShadow(library().addShadowWithName("Drop", tint, 1, 1, 2, 1));
    EXPECT_EQ(canvas->allGroupsUsingSomeOfLibraryItems({group->shadow()}), (QMCanvas::Graphics{group}));
}

TEST_F(CanvasLibraryUseTest, ReplacingAVariableMovesOnlyTheExportersThatStepIt)
{
    auto steps = variable("Steps");
    auto other = variable("Other");
    auto number = variable("Number");
    auto text = variable("Text", QMVariableKindText);
    auto untouched = std::make_shared<FakeSequenceExporter>(other);
    // A number variable is accepted and takes over. A text variable fails the exporter's
    // compatibility check, and a null replacement offers nothing to step, so both leave null.
    struct Case {
        std::shared_ptr<QMVariable> replacement;
        std::shared_ptr<QMVariable> expected;
    };
    for (const Case &c : {Case{number, number}, Case{text, nullptr}, Case{nullptr, nullptr}}) {
        SCOPED_TRACE(c.replacement ? c.replacement->name().toStdString() : "none");
        canvas->setExporters({std::make_shared<FakeSequenceExporter>(steps), untouched});
        // Clearing the history after the exporters are set means the undo further down can only
        // revert the replacement.
        resetUndo(*document);
        ASSERT_TRUE(canvas->usedLibraryItems().contains(steps));

        QMUndoManager &undo = *document->undoManager();
        undo.beginUndoGrouping();
        canvas->willReplaceItem(steps, c.replacement);
        undo.endUndoGrouping();
        EXPECT_EQ(exporterVariables(), (std::vector<std::shared_ptr<QMVariable>>{c.expected, other}));
        // The same object must still be there, not an equal copy, so an exporter stepping another
        // variable is not rebuilt.
        EXPECT_EQ(canvas->exporters().back(), untouched);
        undo.undo();
        EXPECT_EQ(exporterVariables(), (std::vector<std::shared_ptr<QMVariable>>{steps, other}));
    }
}

TEST_F(CanvasLibraryUseTest, DeletingAVariableFromTheLibraryLeavesUnrelatedExportersAlone)
{
    auto steps = variable("Steps");
    auto other = variable("Other");
    canvas->setExporters({std::make_shared<FakeSequenceExporter>(steps), std::make_shared<FakeSequenceExporter>(other)});
    resetUndo(*document);
    library().removeLibraryItem(steps);
    // The exporter keeps its place and loses only its variable. Here the change starts from the
    // library's own removal instead of a direct call to the canvas.
    EXPECT_EQ(exporterVariables(), (std::vector<std::shared_ptr<QMVariable>>{nullptr, other}));
}

TEST_F(CanvasLibraryUseTest, RenamingAnyItemDropsTheSymbolCache)
{
    auto tint = color("Tint", 0);
    addRectangle(0, 0, 10, 10)->setFill(tint);
    // Called only to fill the cache; the result is not needed.
    canvas->symbolParameters();
    ASSERT_TRUE(canvas->hasCachedSymbolParameters());
    tint->setName("Shade");
    EXPECT_FALSE(canvas->hasCachedSymbolParameters());
}

// An item used by a shape and one used only by the group around it both count; a class
// nothing uses leaves the cache.
TEST_F(CanvasLibraryUseTest, AStructureChangeDropsTheSymbolCacheOnlyForAClassTheGraphicsUse)
{
    auto group = addGroup();
    addRectangle(0, 0, 10, 10, group.get())->setFill(color("Tint", 0));
    group->setShadow(library().addShadowWithName("Drop", color("Dark", 0), 2, 2, 4, 1));
    const std::pair<const char *, bool> cases[] = {{"QMColor", true}, {"QMShadow", true}, {"QMGradient", false}};
    for (const auto &[className, drops] : cases) {
        // The cache is filled again in each round, since the round before may have dropped it.
        canvas->symbolParameters();
        ASSERT_TRUE(canvas->hasCachedSymbolParameters());
        canvas->libraryDidChangeStructureOfClasses(QMDocumentChanges::ClassSet{QString::fromLatin1(className)});
        EXPECT_EQ(!canvas->hasCachedSymbolParameters(), drops) << className;
    }
}

TEST_F(CanvasLibraryUseTest, BoxVisibilityKeysEditTheDocumentsSetOnce)
{
    document->setVisibleInspectorBoxes(QMDocument::StringSet{"fill"});
    // The part after the underscore names the box, so one key pattern serves every box used here.
    const QString key = QStringLiteral("isBoxVisible_stroke");
    EXPECT_FALSE(canvas->valueForKey(key).toBool());
    canvas->setValueForKey(qm::Value(true), key);
    // Showing a box that is already visible must not add it twice. Hiding shadow below, which was
    // never visible, must likewise change nothing, so the set goes from fill to fill and stroke,
    // and finally to stroke alone.
    canvas->setValueForKey(qm::Value(true), key);
    EXPECT_EQ(document->orderedVisibleInspectorBoxes(), (QMDocument::StringSet{"fill", "stroke"}));
    EXPECT_TRUE(canvas->valueForKey(key).toBool());
    canvas->setValueForKey(qm::Value(false), QStringLiteral("isBoxVisible_shadow"));
    canvas->setValueForKey(qm::Value(false), QStringLiteral("isBoxVisible_fill"));
    EXPECT_EQ(document->orderedVisibleInspectorBoxes(), (QMDocument::StringSet{"stroke"}));
}

TEST_F(CanvasLibraryUseTest, AnUnknownKeyIsStillAnError)
{
    // Old messages are cleared so that only the lookup below can satisfy the check. Its key
    // resembles the box keys but lacks their full prefix, so it must not be taken for one.
    qm::Logger::clear();
    canvas->valueForKey(QStringLiteral("isBox"));
    EXPECT_FALSE(qm::Logger::messages().empty());
}

TEST_F(CanvasLibraryUseTest, AutoresizingLockIsAFlagAndUnlockingForgetsInvalidGraphics)
{
    auto rect = addRectangle(0, 0, 10, 10);
    canvas->lockAutoresizing();
    // Locking twice and unlocking once must end the lock, which shows that calls are not counted.
    // Nested callers therefore cannot rely on an outer lock surviving an inner unlock.
    canvas->lockAutoresizing();
    canvas->setGraphicInvalid(*rect, true);
    EXPECT_TRUE(canvas->isAutoresizingInProgress());
    canvas->unlockAutoresizing();
    EXPECT_FALSE(canvas->isAutoresizingInProgress());
    EXPECT_TRUE(canvas->invalidGraphics().empty());
}

TEST_F(CanvasLibraryUseTest, AnImportedCanvasTakesAFreeNameAndJoinsTheDesk)
{
    auto pasted = QMCanvas::canvasWithDesk(desk.get());
    // The name is copied on purpose to force a clash that the import has to resolve.
    pasted->setName(canvas->name());
    auto rect = QMRectangle::rectangleWithCanvas(pasted.get());
    pasted->rootGroup()->addGraphic(rect);
    // Counted after the canvas is created, so the difference measures the import alone.
    const auto before = desk->canvases().size();
    pasted->importToDesk(desk.get(), document->library(), {});
    EXPECT_EQ(desk->canvases().size(), before + 1);
    // The imported canvas itself is appended at the end, not a copy, and its graphics keep
    // pointing to it.
    EXPECT_EQ(desk->canvases().back(), pasted);
    EXPECT_NE(pasted->name(), canvas->name());
    EXPECT_EQ(rect->canvas(), pasted.get());
}

} // namespace
