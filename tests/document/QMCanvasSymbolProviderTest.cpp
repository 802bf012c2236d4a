/*
 * Checks what a canvas offers when it is shown as a symbol: the parameters it derives from its
 * top-level frames and from the parameter items its graphics use, the providers it depends on, and
 * the bytecode it gets from a registered compiler. Helpers add items that are in use, symbols, and
 * further canvases on the same desk. Parameters and bytecode are cached, so the caching tests
 * first fill a cache with a call, then change something and look at whether it was dropped.
 */
#include <cmath>

#include "CanvasTestSupport.h"
#include "document/QMCanvasSymbolCompiler.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMSymbol.h"
#include "library/QMLibrary.h"
#include "library/QMLimit.h"
#include "library/QMVariable.h"
#include "platform/DrawingContext.h"
#include "platform/Logger.h"

namespace {

class CanvasSymbolProviderTest : public CanvasTest {
protected:
    // Marking an item as a parameter is not enough: it counts only once a graphic on the canvas
    // uses it, so a rectangle is added and tied to the variable through the given attribute.
    std::shared_ptr<QMVariable> parameterVariable(const QString &name, int kind, const QString &attribute)
    {
        auto variable = document->library()->addVariableWithName(name, kind);
        variable->setUsage(QMLibraryItemUsageParameter);
        auto rect = addRectangle(0, 0, 40, 40);
        rect->useVariable(variable, attribute);
        return variable;
    }
    // The symbol joins the host before it gets its provider, so setting the ID is a change to a
    // symbol already in place. Passing the same canvas twice makes a canvas that shows itself.
    std::shared_ptr<QMSymbol> addSymbolOf(QMCanvas &host, QMCanvas &provider)
    {
        auto symbol = QMSymbol::symbolWithCanvas(&host);
        host.rootGroup()->addGraphic(symbol);
        symbol->setSymbolProviderID(provider.symbolProviderID());
        return symbol;
    }
    std::shared_ptr<QMCanvas> addCanvas(const QString &name)
    {
        auto c = QMCanvas::canvasWithDesk(desk.get());
        desk->addCanvas(c);
        c->setName(name);
        return c;
    }
};

TEST_F(CanvasSymbolProviderTest, ASingleTopLevelFrameIsTheSymbolFrame)
{
    EXPECT_FALSE(canvas->hasSymbolFrame());
    EXPECT_EQ(canvas->symbolSize(), qm::Size(240, 120));
    // Without a frame the symbol is as large as the canvas, 240 by 120. A single top-level frame
    // takes over and makes it 60 by 30. Adding a second one turns both into ordinary parameters,
    // and the size returns to that of the canvas.
    auto frame = addFrame(10, 20, 60, 30);
    auto parameters = canvas->symbolParameters();
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_TRUE(parameters[0]->isSymbolFrame());
    EXPECT_EQ(parameters[0]->identifier(), frame->identifier());
    EXPECT_EQ(canvas->symbolFrameParameter(), parameters[0]);
    EXPECT_EQ(canvas->symbolSize(), qm::Size(60, 30));
    EXPECT_EQ(parameters[0]->type(), 10);

    addFrame(100, 20, 60, 30);
    parameters = canvas->symbolParameters();
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_FALSE(parameters[0]->isSymbolFrame());
    EXPECT_FALSE(parameters[1]->isSymbolFrame());
    EXPECT_FALSE(canvas->hasSymbolFrame());
    EXPECT_EQ(canvas->symbolSize(), qm::Size(240, 120));
}

TEST_F(CanvasSymbolProviderTest, FramesInsideGroupsAreNoParameters)
{
    auto group = addGroup();
    addRectangle(0, 0, 5, 5, group.get());
    // This is the only frame on the canvas, yet inside a group it gives no parameter.
    addFrame(0, 0, 50, 50, group.get());
    EXPECT_TRUE(canvas->symbolParameters().empty());
}

TEST_F(CanvasSymbolProviderTest, ARectangleVariableGivesSevenAttributesWithPositiveSizes)
{
    auto box = parameterVariable("Box", QMVariableKindRectangle, "displayFrame");
    auto parameters = canvas->symbolParameters();
    ASSERT_EQ(parameters.size(), 1u);
    const auto &p = *parameters[0];
    EXPECT_EQ(p.object(), box);
    QStringList descriptions;
    for (const auto &a : p.attributes())
        descriptions << a->description();
    // One rectangle variable fans out into the whole, its size and origin, and its four numbers,
    // in this order. The attribute names below are built from the identifier, "box" for "Box",
    // behind a prefix, and a part adds a suffix such as "__width".
    EXPECT_EQ(descriptions, (QStringList{"Box", "Box Size", "Box Origin", "Box X", "Box Y", "Box Width", "Box Height"}));
    EXPECT_EQ(p.attributes()[0]->name(), "VIRTUAL__box");
    EXPECT_EQ(p.attributes()[0]->propertyExpressions().size(), 4u);
    // Widths are held at 1 or more: 0.5 is raised to 1, while 300 passes unchanged.
    const auto width = p.propertyLimits().at("VIRTUAL__box__width");
    EXPECT_EQ(width->limitValue(0.5).toDouble(), 1);
    EXPECT_EQ(width->limitValue(300).toDouble(), 300);
    EXPECT_EQ(p.propertyDefaultValues().size(), 4u);
}

TEST_F(CanvasSymbolProviderTest, NumberKindsCarryTheirLimits)
{
    auto fraction = parameterVariable("Amount", QMVariableKindFraction, "displayWidth");
    auto angle = parameterVariable("Turn", QMVariableKindAngle, "displayRotation");
    auto parameters = canvas->symbolParameters();
    ASSERT_EQ(parameters.size(), 2u);
    // The parameters are told apart by their object, so their order does not matter. A fraction is
    // clamped to the range 0 to 1, so 1.5 gives 1 and -1 gives 0. An angle is not wrapped at a
    // full turn, so 720 stays, and NaN falls back to 0.
    for (const auto &p : parameters) {
        const auto limit = p->propertyLimits().at("VIRTUAL__" + p->identifier());
        if (p->object() == fraction) {
            EXPECT_EQ(limit->limitValue(1.5).toDouble(), 1);
            EXPECT_EQ(limit->limitValue(-1).toDouble(), 0);
            EXPECT_EQ(p->attributes().front()->kind(), QMVariableKindFraction);
        } else {
            EXPECT_EQ(p->object(), angle);
            EXPECT_EQ(limit->limitValue(720).toDouble(), 720);
            EXPECT_EQ(limit->limitValue(NAN).toDouble(), 0);
        }
    }
}

TEST_F(CanvasSymbolProviderTest, APercentVariableIsAParameterWithoutAttributesAndIsLogged)
{
    // The log is shared beyond this test, so it is emptied first; an older message could otherwise
    // satisfy the last check.
    qm::Logger::clear();
    parameterVariable("Share", QMVariableKindPercent, "displayWidth");
    auto parameters = canvas->symbolParameters();
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_TRUE(parameters[0]->attributes().empty());
    EXPECT_TRUE(parameters[0]->propertyLimits().empty());
    EXPECT_TRUE(qm::Logger::messages().join("\n").contains("Invalid variable kind for symbol parameter."));
}

TEST_F(CanvasSymbolProviderTest, AColourParameterDefaultsToTheItemItself)
{
    auto colour = document->library()->addColorWithName("Tint", qm::Color::rgb(1, 0, 0));
    colour->setUsage(QMLibraryItemUsageParameter);
    auto path = QMPathGraphic::pathGraphicWithCanvas(canvas.get());
    canvas->rootGroup()->addGraphic(path);
    path->setFill(colour);
    auto parameters = canvas->symbolParameters();
    ASSERT_EQ(parameters.size(), 1u);
    // The default refers to the library item itself, compared by pointer, and not to a copy of its
    // colour value.
    EXPECT_EQ(parameters[0]->defaultValue().toObject<QMLibraryItem>(), colour);
    EXPECT_EQ(parameters[0]->propertyDefaultValues().at("VIRTUAL__tint").toObject<QMLibraryItem>(), colour);
    EXPECT_EQ(parameters[0]->type(), 5);
}

TEST_F(CanvasSymbolProviderTest, CachesLastUntilTheCanvasOrAnItemItUsesChanges)
{
    auto colour = document->library()->addColorWithName("Tint", qm::Color::rgb(1, 0, 0));
    auto unrelated = document->library()->addColorWithName("Other", qm::Color::rgb(0, 1, 0));
    auto path = QMPathGraphic::pathGraphicWithCanvas(canvas.get());
    canvas->rootGroup()->addGraphic(path);
    path->setFill(colour);
    auto rect = addRectangle(0, 0, 5, 5);
    // Fills the cache that the next checks watch. A change to an item the canvas does not use
    // leaves it in place, while a change to the colour of the path drops it.
    canvas->symbolParameters();
    EXPECT_TRUE(canvas->hasCachedSymbolParameters());
    unrelated->setUsage(QMLibraryItemUsageParameter);
    EXPECT_TRUE(canvas->hasCachedSymbolParameters());
    colour->setUsage(QMLibraryItemUsageParameter);
    EXPECT_FALSE(canvas->hasCachedSymbolParameters());
    // There is one parameter and not two, because Other is marked as well but no graphic uses it.
    // The call also refills the cache, so the last check shows that resizing a rectangle drops it
    // even though no parameter comes from that rectangle.
    EXPECT_EQ(canvas->symbolParameters().size(), 1u);
    rect->setWidth(8);
    EXPECT_FALSE(canvas->hasCachedSymbolParameters());
}

TEST_F(CanvasSymbolProviderTest, UsedProvidersAreTransitiveWithoutTheCanvasItself)
{
    auto a = canvas;
    auto b = addCanvas("B");
    auto c = addCanvas("C");
    // The canvas shows itself and B, and B shows C. C is reached only through B, and the symbol of
    // itself must not put the canvas into its own set, which leaves two.
    addSymbolOf(*a, *a);
    addSymbolOf(*a, *b)->setIsHidden(true); // hidden symbols count
    addSymbolOf(*b, *c);
    const auto used = a->usedSymbolProviders();
    EXPECT_FALSE(used.contains(a));
    EXPECT_TRUE(used.contains(b));
    EXPECT_TRUE(used.contains(c));
    EXPECT_EQ(used.size(), 2u);
    EXPECT_TRUE(c->usedSymbolProviders().empty());
}

// The canvas keeps its symbols between batches: symbols that come and go inside groups, and a
// symbol that shows another canvas, reach what it uses at once.
TEST_F(CanvasSymbolProviderTest, UsedProvidersFollowSymbolsComingAndGoingInsideGroups)
{
    auto b = addCanvas("B");
    auto c = addCanvas("C");
    // Compares a list and not a set, so it also checks the order and that no provider appears
    // twice.
    const auto uses = [this](std::initializer_list<QMCanvas *> expected) {
        return canvas->directlyUsedSymbolProviders() == std::vector<QMSymbolProvider *>(expected.begin(), expected.end());
    };
    auto outer = addGroup();
    auto inner = addGroup(outer.get());
    auto rect = addRectangle(0, 0, 10, 10, inner.get());
    EXPECT_TRUE(uses({}));
    auto symbol = QMSymbol::symbolWithCanvas(canvas.get());
    // The provider is set before the symbol joins the canvas two groups deep, so the insertion
    // alone has to make B known as used.
    symbol->setSymbolProviderID(b->symbolProviderID());
    document->undoManager()->beginUndoGrouping();
    inner->addGraphic(symbol);
    document->undoManager()->endUndoGrouping();
    EXPECT_TRUE(uses({b.get()}));
    // B is now shown by the canvas, so it has to be listed ahead of it.
    EXPECT_EQ(document->canvasesInDependencyOrder().front(), b);
    rect->setWidth(20);
    EXPECT_TRUE(uses({b.get()}));
    symbol->setSymbolProviderID(c->symbolProviderID());
    EXPECT_TRUE(uses({c.get()}));
    EXPECT_TRUE(canvas->usedSymbolProviders().contains(c));
    // Clearing the stack leaves the removal as the only step, so the undo below brings the symbol
    // back still showing C and not B.
    resetUndo(*document);
    document->undoManager()->beginUndoGrouping();
    inner->removeGraphics({symbol.get()});
    document->undoManager()->endUndoGrouping();
    EXPECT_TRUE(uses({}));
    document->undoManager()->undo();
    EXPECT_TRUE(uses({c.get()}));
    // Breadth first: the root's own symbol comes before the nested one.
    auto top = QMSymbol::symbolWithCanvas(canvas.get());
    top->setSymbolProviderID(b->symbolProviderID());
    canvas->rootGroup()->addGraphic(top);
    EXPECT_TRUE(uses({b.get(), c.get()}));
}

TEST_F(CanvasSymbolProviderTest, ACanvasShowingItselfInsideItsFrameBuildsItsParameters)
{
    auto b = addCanvas("B");
    // Building the parameters must come to an end in both cycles, the canvas within itself and the
    // two canvases within each other. Each canvas has one top-level frame, which is its single
    // parameter; the symbols add none.
    addFrame(0, 0, 100, 60);
    auto own = addSymbolOf(*canvas, *canvas);
    own->setFrame(qm::Rect(10, 10, 20, 20));
    // Through another canvas too: B shows this canvas inside B's frame, and this one shows B.
    auto frameInB = QMFrame::frameWithCanvas(b.get());
    frameInB->setFrame(qm::Rect(0, 0, 80, 80));
    b->rootGroup()->addGraphic(frameInB);
    addSymbolOf(*b, *canvas)->setFrame(qm::Rect(5, 5, 10, 10));
    addSymbolOf(*canvas, *b)->setFrame(qm::Rect(40, 10, 20, 20));
    EXPECT_EQ(canvas->symbolParameters().size(), 1u);
    EXPECT_TRUE(canvas->hasSymbolFrame());
    EXPECT_EQ(b->symbolParameters().size(), 1u);
}

// Counts compilations and keeps what it was last run with. Each compilation returns a new object,
// so a test can tell cached bytecode from fresh by comparing pointers.
class FakeCompiler : public QMCanvasSymbolCompiler {
public:
    std::shared_ptr<qm::Object> bytecodeWithCanvas(QMCanvas &) override
    {
        ++compilations;
        return std::make_shared<qm::Object>();
    }
    void runBytecode(const std::shared_ptr<qm::Object> &, qm::DrawingContext &, qm::ColorSpace colorSpace,
                     std::map<QString, qm::Value> values, double, bool, qm::Object &, bool isIOS7) override
    {
        runs.push_back(isIOS7);
        lastValues = std::move(values);
        lastColorSpace = colorSpace;
    }
    std::shared_ptr<qm::Object> interpreterContextWithDocument(QMDocument &) override
    {
        return std::make_shared<qm::Object>();
    }
    int compilations = 0;
    std::vector<bool> runs;
    std::map<QString, qm::Value> lastValues;
    qm::ColorSpace lastColorSpace = qm::ColorSpace::SRGB;
};

TEST_F(CanvasSymbolProviderTest, BytecodeComesFromTheRegisteredCompilerOnceUntilAChange)
{
    auto context = qm::DrawingContext::makeBitmap(4, 4);
    // No compiler is registered yet, so there is no bytecode. This empty result must not stick, as
    // the same canvas has to deliver bytecode once a compiler is registered below.
    EXPECT_EQ(canvas->symbolBytecode(), nullptr);
    canvas->drawSymbolWithParameterValues({}, *context, 1, false, qm::ColorSpace::SRGB); // draws nothing, no crash

    FakeCompiler compiler;
    QMCanvasSymbolCompiler::registerCompiler(&compiler);
    // Holding the first object keeps its address taken, so the fresh one cannot be mistaken for it
    // after the change.
    auto first = canvas->symbolBytecode();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(canvas->symbolBytecode(), first);
    EXPECT_EQ(compiler.compilations, 1);
    addRectangle(0, 0, 1, 1);
    EXPECT_NE(canvas->symbolBytecode(), first);
    EXPECT_EQ(compiler.compilations, 2);

    // Both settings decide the flag. System 2 has it off at version 60 and on at 70, and system
    // 128 off at 60 and on at 80, while system 1 has it off even at 70.
    struct Case {
        int os, iosVersion;
        bool isIOS7;
    } cases[] = {{2, 70, true}, {2, 80, true}, {2, 60, false}, {4, 90, true}, {128, 80, true}, {128, 60, false}, {1, 70, false}};
    for (const Case &c : cases) {
        document->setOperatingSystem(c.os);
        document->setIosVersion(c.iosVersion);
        canvas->drawSymbolWithParameterValues({{"VIRTUAL__x", qm::Value(2.0)}}, *context, 2, true,
                                              qm::ColorSpace::DeviceRGB);
        EXPECT_EQ(compiler.runs.back(), c.isIOS7) << c.os << " " << c.iosVersion;
    }
    EXPECT_EQ(compiler.lastValues.at("VIRTUAL__x").toDouble(), 2.0);
    EXPECT_EQ(compiler.lastColorSpace, qm::ColorSpace::DeviceRGB);
    // The registered pointer refers to a local object, so it is cleared before this scope ends.
    // The checks above do not return early when they fail, so this line is still reached.
    QMCanvasSymbolCompiler::registerCompiler(nullptr);
}

} // namespace

// A symbol lists the attributes of its own class together with those from its provider's
// parameters, with Box Height last. Lookup by name must return the same object as the list for
// both kinds, and nothing for an attribute it lacks, such as fill.
TEST_F(CanvasSymbolProviderTest, ASymbolFindsItsClassAttributesAndItsProvidersParametersByName)
{
    parameterVariable("Box", QMVariableKindRectangle, "displayFrame");
    auto host = addCanvas("Host");
    auto symbol = addSymbolOf(*host, *canvas);
    const auto attributes = symbol->attributes();
    ASSERT_FALSE(attributes.empty());
    EXPECT_EQ(attributes.back()->description(), "Box Height");
    for (const auto &attribute : attributes)
        EXPECT_EQ(symbol->attributeWithName(attribute->name()), attribute) << attribute->name().toStdString();
    EXPECT_EQ(symbol->attributeWithName("VIRTUAL__box")->description(), "Box");
    EXPECT_EQ(symbol->attributeWithName("displayFrame")->description(), "Position & Size");
    EXPECT_FALSE(symbol->attributeWithName("fill"));
}
