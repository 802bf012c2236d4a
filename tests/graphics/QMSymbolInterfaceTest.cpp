/*
 * Draws the editing interface of a placed symbol into a bitmap and samples single pixels, then
 * checks how parameter values turn into objects that can be drawn. InterfaceSymbolFixture links a
 * document, a canvas, a root group and one symbol, and the document itself holds the single
 * provider. Tests fill the provider's parameter list first and then give the symbol the provider's
 * ID, which makes it take over the default values. The results are variants, so the tests check
 * the kind held before they read it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "InterfaceTestSupport.h"
#include "PathGraphicTestSupport.h"
#include "graphics/QMSymbol.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMLimit.h"
#include "library/QMShadow.h"
#include "platform/qt/QtImage.h"

namespace {

// A provider whose ID and parameters are plain public members, so a test can change them in place.
// It uses no other providers, which keeps nesting out of these tests.
class InterfaceProvider : public QMSymbolProvider {
public:
    QMSymbolProviderID::Ptr symbolProviderID() const override { return id; }
    std::vector<QMSymbolParameter::Ptr> symbolParameters() const override { return parameters; }
    std::vector<QMSymbolProvider *> directlyUsedSymbolProviders() const override { return {}; }
    QMSymbolProviderID::Ptr id = QMSymbolProviderID::symbolProviderIDWithIdentifier("badge", "Badge", QString());
    std::vector<QMSymbolParameter::Ptr> parameters;
};

// A document that also answers provider lookups. It owns the one provider and hands out raw
// pointers to it, which are valid as long as the document lives.
class InterfaceSymbolDocument : public InterfaceDocument, public QMSymbolProviderSource {
public:
    QMSymbolProvider *symbolProviderWithID(const QMSymbolProviderID &id) const override
    {
        // An unknown ID gives null. The cast is needed because the lookup is const while the
        // interface returns a pointer that can be modified.
        return provider.id->isEqual(id) ? const_cast<InterfaceProvider *>(&provider) : nullptr;
    }
    std::vector<QMSymbolProvider *> allSymbolProviders() const override
    {
        return {const_cast<InterfaceProvider *>(&provider)};
    }
    void beginInspectorRefresh() override {}
    void endInspectorRefresh() override {}
    InterfaceProvider provider;
};

// Zoom 2, offset (20, 20): the symbol (10, 10, 30, 20) spans view x 40…100, y 40…80.
struct InterfaceSymbolFixture {
    InterfaceSymbolFixture() : canvas(&document)
    {
        QMLibrary::registerArchiveClasses();
        QMGroup::registerArchiveClasses();
        QMSymbol::registerArchiveClasses();
        root = QMGroup::groupWithCanvas(&canvas);
        // The canvas gets a plain pointer, and the shared pointer in the fixture keeps the group
        // alive.
        canvas.m_root = root.get();
        symbol = QMSymbol::symbolWithCanvas(&canvas);
        symbol->setFrame({0, 0, 30, 20});
        // The frame gives the size at a zero origin and the anchor moves it, so together they
        // place the symbol at (10, 10, 30, 20).
        symbol->setAnchor({10, 10});
        root->addGraphic(symbol);
        root->updateDirtyAnchors();
    }
    // Samples are given in model space and converted with the same transformer that drew them.
    // Model (17, 10) reads view pixel (54, 40).
    uint32_t pixel(const qm::DrawingContext &c, double modelX, double modelY) const
    {
        const qm::Point v = transformer.viewPointForModelPoint({modelX, modelY});
        return InterfaceFixture::pixel(c, v.x, v.y);
    }
    // Members are destroyed in reverse order, so the symbol and the root group go before the
    // canvas and the document that they refer to.
    InterfaceSymbolDocument document;
    InterfaceCanvas canvas;
    std::shared_ptr<QMGroup> root;
    QMSymbol::Ptr symbol;
    ZoomTransformer transformer;
};

constexpr uint32_t kTransparent = 0;

// Wants full opacity, full red and no blue, but leaves green a range from 0x71 to 0x8f, so a small
// rounding difference in the colour conversion does not fail the test.
bool isOrange(uint32_t argb)
{
    const int r = (argb >> 16) & 0xff, g = (argb >> 8) & 0xff, b = argb & 0xff;
    return (argb >> 24) == 0xff && r == 0xff && g > 0x70 && g < 0x90 && b == 0;
}

// Builds a parameter with one attribute under one virtual key, so "tint" is stored as
// "VIRTUAL__tint". The value serves both as the parameter's default and as the default of that
// key, which lets a test read it from the symbol without setting it.
QMSymbolParameter::Ptr interfaceItemParameter(const QString &identifier, int type, const qm::Value &value)
{
    const QString key = "VIRTUAL__" + identifier;
    QMGraphic::Limits limits;
    // Numbers alone get limits, here 0 to 10. The other types are passed an empty map.
    if (type == 2)
        limits[key] = QMLimit::limitWithMinMax(0, 10);
    return QMSymbolParameter::symbolParameterWithIdentifier(
        identifier, nullptr, {QMGraphicAttribute::graphicAttributeWithName(key, identifier, type, {{key, "%@"}})},
        limits, value, {{key, value}}, false);
}

} // namespace

// Each case puts the symbol into one state and tests two pixels with predicates, since some
// colours are blended and have no exact value to compare with.
TEST(QMSymbolInterface, CrossedBoxWithoutProviderRedWhenInvalid)
{
    // Sample points in model space: the bottom edge between a corner and the middle handle,
    // and the crossing of the diagonals (the box's centre).
    struct Case {
        const char *name;
        std::function<void(InterfaceSymbolFixture &)> setup;
        std::function<bool(uint32_t)> edge;
        std::function<bool(uint32_t)> centre;
    };
    // The expected colour is captured by value because the returned predicate outlives this call.
    const auto is = [](uint32_t expected) { return [expected](uint32_t p) { return p == expected; }; };
    // Accepts a pixel with some opacity and more blue than red, which allows for diagonals that
    // are antialiased or partly transparent.
    const auto blueish = [](uint32_t p) { return (p >> 24) != 0 && (p & 0xff) > ((p >> 16) & 0xff); };
    const std::vector<Case> cases = {
        {"idle", [](InterfaceSymbolFixture &) {}, isOrange, [](uint32_t p) { return (p >> 24) && ((p >> 16) & 0xff) > (p & 0xff); }},
        {"selected", [](InterfaceSymbolFixture &f) { f.canvas.selection = {f.symbol.get()}; }, is(kOutlineBlue), blueish},
        {"being modified", [](InterfaceSymbolFixture &f) { f.transformer.modifying = true; }, is(kOutlineBlue), blueish},
        {"hovered: diagonals only", [](InterfaceSymbolFixture &f) { f.transformer.hovered = f.symbol.get(); },
         is(kTransparent), blueish},
        {"invalid: red outline only", [](InterfaceSymbolFixture &f) { f.symbol->setIsInvalid(true); }, is(kOpaqueRed),
         is(kTransparent)},
        {"with a provider: nothing",
         [](InterfaceSymbolFixture &f) { f.symbol->setSymbolProviderID(f.document.provider.id); }, is(kTransparent),
         is(kTransparent)},
    };
    for (const Case &c : cases) {
        // A new fixture for each case keeps selection, hovering and the invalid mark from leaking
        // into the next one.
        InterfaceSymbolFixture f;
        c.setup(f);
        auto ctx = qm::DrawingContext::makeBitmap(300, 200);
        f.symbol->drawInterfaceWithTransformer(*ctx, f.transformer);
        // x = 17 lies between the corner at 10 and the middle of the edge at 25, so no handle
        // covers the outline there.
        const uint32_t edge = f.pixel(*ctx, 17, 10);
        const uint32_t centre = f.pixel(*ctx, 25, 20);
        EXPECT_TRUE(c.edge(edge)) << c.name << std::hex << " edge 0x" << edge;
        EXPECT_TRUE(c.centre(centre)) << c.name << std::hex << " centre 0x" << centre;
    }
}

// A provider takes away the crossed box but not the usual selection marks. The corner has a white
// handle, the edge is blue and the centre stays empty.
TEST(QMSymbolInterface, SelectedSymbolWithProviderShowsHandles)
{
    InterfaceSymbolFixture f;
    f.symbol->setSymbolProviderID(f.document.provider.id);
    f.canvas.selection = {f.symbol.get()};
    auto ctx = qm::DrawingContext::makeBitmap(300, 200);
    f.symbol->drawInterfaceWithTransformer(*ctx, f.transformer);
    EXPECT_EQ(f.pixel(*ctx, 10, 10), kOpaqueWhite); // resize handle
    EXPECT_EQ(f.pixel(*ctx, 17, 10), kOutlineBlue); // selection outline
    EXPECT_EQ(f.pixel(*ctx, 25, 20), kTransparent); // no cross
}

// Covers a colour, a shadow, an image with a bitmap, an image without one, an item of the wrong
// kind and a number, in the order of the parameter list. The checks below refer to them by index.
TEST(QMSymbolInterface, ParameterValuesAsDrawingObjects)
{
    InterfaceSymbolFixture f;
    auto library = QMLibrary::library();
    auto tint = QMColor::colorWithName("Tint", qm::Color::rgb(0.2, 0.4, 0.6), library.get());
    auto glow = QMShadow::shadowWithName("Glow", tint, 3, 4, 5, 0.5, library.get());
    auto picture = std::make_shared<QMImage>();
    QImage pixels(4, 4, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::green);
    // Four pixels at density 2 are the image's single representation, so a request for scale 1 has
    // no exact match.
    picture->addImageResource(QMImageResource::imageWithImage(qm::imageFromQImage(pixels), 2));
    auto blank = std::make_shared<QMImage>();
    // The item goes by the class name QMColor and must still be refused as a colour, so the name
    // alone does not decide.
    auto stranger = FakeItem::make("QMColor", "Stranger");
    auto &params = f.document.provider.parameters;
    params = {interfaceItemParameter("tint", 5, qm::Value(tint)), interfaceItemParameter("glow", 7, qm::Value(glow)),
              interfaceItemParameter("picture", 8, qm::Value(picture)), interfaceItemParameter("blank", 8, qm::Value(blank)),
              interfaceItemParameter("wrong", 5, qm::Value(stranger)), interfaceItemParameter("count", 2, qm::Value(7.0))};
    // Set after the parameter list is complete, because this call makes the symbol take over the
    // defaults.
    f.symbol->setSymbolProviderID(f.document.provider.id);

    const auto object = [&](std::size_t i, double scale) {
        return f.symbol->currentValueOfParameterAsCGObject(*params[i], scale);
    };
    // std::get throws when the variant holds another kind, so the kind is asserted first.
    ASSERT_TRUE(std::holds_alternative<qm::Color>(object(0, 1)));
    EXPECT_EQ(std::get<qm::Color>(object(0, 1)), tint->nsColor());

    ASSERT_TRUE(std::holds_alternative<qm::Shadow>(object(1, 1)));
    const qm::Shadow shadow = std::get<qm::Shadow>(object(1, 1));
    EXPECT_EQ(shadow, glow->nsShadow());
    EXPECT_EQ(shadow.blurRadius, 5);

    // Only a 2x bitmap: asked for 1x it comes at its own density; an empty image gives the
    // placeholder at the asked density.
    ASSERT_TRUE(std::holds_alternative<QMSymbol::ParameterImage>(object(2, 1)));
    const auto image = std::get<QMSymbol::ParameterImage>(object(2, 1));
    EXPECT_EQ(image.pixelDensity, 2);
    EXPECT_EQ(image.image.pixelsWide(), 4);
    // The blank image is asked for at scale 3 and answers with density 3, whereas the picture
    // above kept its own density of 2.
    const auto placeholder = std::get<QMSymbol::ParameterImage>(object(3, 3));
    EXPECT_EQ(placeholder.pixelDensity, 3);
    EXPECT_FALSE(placeholder.image.isNull());

    // A value of the wrong kind is no colour; other types pass through.
    ASSERT_TRUE(std::holds_alternative<qm::Value>(object(4, 1)));
    EXPECT_TRUE(std::get<qm::Value>(object(4, 1)).isNull());
    ASSERT_TRUE(std::holds_alternative<qm::Value>(object(5, 1)));
    EXPECT_EQ(std::get<qm::Value>(object(5, 1)).toDouble(), 7);
}

namespace {

// Type 6 turns a gradient item into a drawable gradient with its colours and locations. Other
// items under the same type give a null value, not an error.
TEST(QMSymbolInterface, AGradientParameterDrawsAsItsGradient)
{
    InterfaceSymbolFixture f;
    auto library = QMLibrary::library();
    auto from = QMColor::colorWithName("From", qm::Color::rgb(1, 0, 0), library.get());
    auto to = QMColor::colorWithName("To", qm::Color::rgb(0, 0, 1, 0.5), library.get());
    auto fade = QMGradient::gradientWithName("Fade", {from, to}, {0.25, 1}, library.get());
    // The gradient is dereferenced below, so a failed creation has to end the test here.
    ASSERT_TRUE(fade);
    auto stranger = FakeItem::make("QMGradient", "Stranger");
    auto &params = f.document.provider.parameters;
    // The third entry is a real QMColor, so being a proper library item is not enough to pass as a
    // gradient.
    params = {interfaceItemParameter("fade", 6, qm::Value(fade)), interfaceItemParameter("wrong", 6, qm::Value(stranger)),
              interfaceItemParameter("tint", 6, qm::Value(from))};
    f.symbol->setSymbolProviderID(f.document.provider.id);

    const auto gradient = f.symbol->currentValueOfParameterAsCGObject(*params[0], 1);
    ASSERT_TRUE(std::holds_alternative<qm::Gradient>(gradient));
    const qm::Gradient &g = std::get<qm::Gradient>(gradient);
    EXPECT_EQ(g, *fade->nsGradient());
    // Asserted before front and back are read, which need a list that is not empty.
    ASSERT_GE(g.colors.size(), 2u);
    // The end colours, in the gradient's colour space.
    const qm::Color &first = g.colors.front();
    const qm::Color &last = g.colors.back();
    EXPECT_EQ((std::vector<double>{first.red, first.green, first.blue, first.alpha}), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ((std::vector<double>{last.red, last.green, last.blue, last.alpha}), (std::vector<double>{0, 0, 1, 0.5}));
    EXPECT_DOUBLE_EQ(g.locations.front(), 0.25);
    // Neither another class nor a colour under a gradient parameter draws as a gradient.
    for (std::size_t i : {1u, 2u}) {
        const auto other = f.symbol->currentValueOfParameterAsCGObject(*params[i], 1);
        ASSERT_TRUE(std::holds_alternative<qm::Value>(other));
        EXPECT_TRUE(std::get<qm::Value>(other).isNull());
    }
}

} // namespace
