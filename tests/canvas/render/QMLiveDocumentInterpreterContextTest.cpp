// The document's own answers to compiled drawing, used where no document renderer exists.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "canvas/render/QMLiveDocumentInterpreterContext.h"
#include "document/QMSymbolDrawingGuard.h"
#include "library/QMColor.h"
#include "library/QMShadow.h"
#include "platform/qt/QtImage.h"

namespace {

// No renderers are installed: the document has no renderer, so symbols draw through the
// document's own context.
class QMLiveDocumentInterpreterContextTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        QMBytecodeSymbolCompiler::install();
        // The logger is shared by the whole process. Echo is switched off for the messages a test
        // provokes, and old messages are cleared because a test below counts them.
        qm::Logger::setEchoEnabled(false);
        qm::Logger::clear();
    }
    void TearDown() override
    {
        QMBytecodeSymbolCompiler::uninstall();
        // Turned on again here, or later tests in the same process would run without echo.
        qm::Logger::setEchoEnabled(true);
        CanvasTest::TearDown();
    }
    QMLibrary &library() { return *document->library(); }
    // Makes an empty 40 by 40 canvas that a symbol can show. The desk holds it too, so it outlives
    // the returned pointer while the document stands.
    std::shared_ptr<QMCanvas> addProvider(const QString &name)
    {
        auto c = QMCanvas::canvasWithDesk(desk.get());
        desk->addCanvas(c);
        c->setName(name);
        c->setSize(qm::Size(40, 40));
        return c;
    }
    void addRectTo(QMCanvas &on, const qm::Rect &frame, const QMLibraryItemPtr &fill)
    {
        auto rect = QMRectangle::rectangleWithCanvas(&on);
        rect->setFrame(frame);
        rect->setFill(fill);
        on.rootGroup()->addGraphic(rect);
    }
    // Takes y upwards from the bottom edge as the canvas does, while image rows count from the
    // top. In an image 40 high, y = 10 reads row 29. It does no scaling, so it fits bitmaps drawn
    // at scale 1.
    static Rgba at(const QImage &image, int x, int y) { return pixelOf(image, x, image.height() - 1 - y); }
};

} // namespace

TEST_F(QMLiveDocumentInterpreterContextTest, AnswersLibraryItemsByIdentifier)
{
    const auto red = library().addColorWithName(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0));
    const auto blue = library().addColorWithName(QStringLiteral("Blue"), qm::Color::rgb(0, 0, 1));
    const auto gradient = library().addGradientWithName(QStringLiteral("Fade"), red, blue);
    const auto shadow = library().addShadowWithName(QStringLiteral("Drop"), blue, 3, -4, 5, 1);
    // Gets no image resource, so that the density of an image without pixels can be asked for
    // below.
    const auto empty = library().addImageWithName(QStringLiteral("Empty"));
    const auto retina = std::static_pointer_cast<QMImage>(library().addImageWithName(QStringLiteral("Retina")));
    QImage pixels(8, 8, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size has undefined pixels until it is filled.
    pixels.fill(Qt::green);
    retina->addImageResource(QMImageResource::imageWithImage(qm::imageFromQImage(pixels), 2));

    QMLiveDocumentInterpreterContext names(*document);
    // The lookups are called by name but are given the identifier of the item, not its display
    // name such as "Red".
    const INKColorRef color = names.colorWithName(red->identifier());
    ASSERT_TRUE(color);
    EXPECT_EQ(color->color(), qm::Color::rgb(1, 0, 0));
    EXPECT_EQ(names.colorWithName(red->identifier()), color) << "the same object for a name";
    const INKGradientRef fade = names.gradientWithName(gradient->identifier());
    ASSERT_TRUE(fade);
    EXPECT_EQ(names.gradientWithName(gradient->identifier()), fade);
    const auto drop = names.shadowWithName(shadow->identifier());
    ASSERT_TRUE(drop);
    // The expected values come from the library item itself, so the test compares the two
    // conversions and does not repeat the numbers.
    const qm::Shadow expected = std::static_pointer_cast<QMShadow>(shadow)->nsShadow();
    EXPECT_EQ(drop->offset, expected.offset);
    EXPECT_EQ(drop->blurRadius, expected.blurRadius);
    // Without this, two radii that were both zero would pass the comparison above.
    EXPECT_GT(drop->blurRadius, 0);

    auto context = qm::DrawingContext::makeBitmap(4, 4);
    struct ImageCase {
        QMLibraryItemPtr item;
        // An image without resources answers the display scale it was asked for, 2 for 2 and 3 for
        // 3. One with a single resource of density 2 answers 2, even on a display of scale 1.
        double displayScale, density;
    } images[] = {{empty, 2, 2}, {empty, 3, 3}, {retina, 1, 2}, {retina, 2, 2}};
    for (const ImageCase &c : images) {
        EXPECT_EQ(names.pixelDensityOfImageWithName(c.item->identifier(), c.displayScale), c.density)
            << c.item->name().toStdString() << " at " << c.displayScale;
        EXPECT_TRUE(names.imageWithName(c.item->identifier(), *context, false, c.displayScale, qm::ColorSpace::SRGB));
    }

    // Unknown names answer nothing; colours are not gradients.
    EXPECT_FALSE(names.colorWithName(QStringLiteral("nothing")));
    // The identifier exists but belongs to another kind of item, so this differs from asking for
    // an unknown one.
    EXPECT_FALSE(names.colorWithName(gradient->identifier()));
    EXPECT_FALSE(names.gradientWithName(red->identifier()));
    EXPECT_FALSE(names.shadowWithName(QStringLiteral("nothing")));
    EXPECT_FALSE(names.imageWithName(QStringLiteral("nothing"), *context, false, 1, qm::ColorSpace::SRGB));
    names.drawSymbolWithIdentifier(QStringLiteral("nothing"), *context, qm::ColorSpace::SRGB, {}, 1, false);
    // The bitmap was also handed to the image lookups above, so a clear pixel shows that neither
    // they nor the unknown symbol painted there.
    EXPECT_EQ(at(qm::toQImage(context->makeImage()), 1, 1), (Rgba{}));
}

TEST_F(QMLiveDocumentInterpreterContextTest, DrawsNestedSymbolsWithParameterValuesWithoutARenderer)
{
    const auto red = library().addColorWithName(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0));
    const auto green = library().addColorWithName(QStringLiteral("Green"), qm::Color::rgb(0, 1, 0));
    // The grey is the parameter's own colour. It differs from the blue passed in when drawing, so
    // a value that was ignored would show.
    const auto tint = library().addColorWithName(QStringLiteral("Tint"), qm::Color::rgb(0.5, 0.5, 0.5));
    const auto blue = library().addColorWithName(QStringLiteral("Blue"), qm::Color::rgb(0, 0, 1));
    tint->setUsage(QMLibraryItemUsageParameter);
    document->beginChanges();
    auto inner = addProvider(QStringLiteral("Inner"));
    addRectTo(*inner, qm::Rect(0, 0, 40, 40), green);
    auto outer = addProvider(QStringLiteral("Outer"));
    addRectTo(*outer, qm::Rect(0, 0, 20, 20), red);
    addRectTo(*outer, qm::Rect(0, 20, 20, 20), tint);
    auto symbol = QMSymbol::symbolWithCanvas(outer.get());
    // Takes the upper right quarter of the outer canvas. The rectangles fill the two left
    // quarters, and the lower right stays empty as a check that nothing spills over.
    symbol->setFrame(qm::Rect(20, 20, 20, 20));
    outer->rootGroup()->addGraphic(symbol);
    symbol->setSymbolProviderID(inner->symbolProviderID());
    document->endChanges();
    // With a document renderer present, the drawing below would not have to go through the
    // document's own context, and the test would prove nothing about it.
    ASSERT_FALSE(document->renderer());

    const auto draw = [&] {
        auto context = qm::DrawingContext::makeBitmap(40, 40);
        // The value is keyed by the identifier of the colour and passed for this one drawing; the
        // library item itself is not edited.
        outer->drawSymbolWithParameterValues({{tint->identifier(), qm::Value(blue)}}, *context, 1, false,
                                             qm::ColorSpace::SRGB);
        return qm::toQImage(context->makeImage());
    };
    const QImage drawn = draw();
    EXPECT_EQ(at(drawn, 10, 10), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(drawn, 10, 30), (Rgba{0, 0, 255, 255})) << "the colour parameter's value";
    EXPECT_EQ(at(drawn, 30, 30), (Rgba{0, 255, 0, 255})) << "the nested symbol";
    EXPECT_EQ(at(drawn, 30, 10), (Rgba{}));

    // A provider already being drawn on this thread draws nothing, logged once.
    {
        // Stands in for a drawing of the outer canvas already under way, by holding its key until
        // the end of the block.
        const QMSymbolDrawingGuard drawing(outer->symbolProviderID()->key());
        EXPECT_EQ(at(draw(), 10, 10), (Rgba{}));
        // The second refused drawing is there for the message count below, which must stay at one.
        EXPECT_EQ(at(draw(), 10, 10), (Rgba{}));
    }
    EXPECT_EQ(qm::Logger::messages().filter(QStringLiteral("shows itself")).size(), 1);
    // The guard has gone with its block, so the same canvas draws again.
    EXPECT_EQ(at(draw(), 10, 10), (Rgba{255, 0, 0, 255}));
}
