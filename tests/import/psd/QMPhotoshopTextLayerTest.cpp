// Text layers: the engine data's strings, the text rectangle's text, alignment, colour, font and
// size, and fixture text whose outline must cover the layer's rectangle.
#include <QRegularExpression>

#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "import/ImportTestSupport.h"
#include "import/psd/PSDDescriptorBytes.h"
#include "import/psd/PSDTestWriter.h"
#include "import/psd/QMPSDImporter.h"
#include "import/psd/QMPhotoshopLayer.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMShadow.h"

using namespace importtest;

namespace {

// The bytes of a literal, NULs included.
template <std::size_t N>
QByteArray bytesOf(const char (&text)[N])
{
    // N counts the literal's closing NUL, so N - 1 leaves just the written bytes. The length has
    // to be given because a QByteArray made from a bare pointer ends at the first NUL, which in
    // UTF-16 text is the high byte of any Latin character.
    return QByteArray(text, qsizetype(N - 1));
}

// An engine data string: "(", the UTF-16 byte-order mark and the big-endian characters, ")".
QByteArray engineString(const QString &text)
{
    // Characters go in without escapes, so a closing parenthesis in the text would end the string
    // early.
    PSDBytes bytes;
    bytes.tag("(").u8(0xFE).u8(0xFF);
    for (QChar c : text)
        bytes.u16(c.unicode());
    return bytes.tag(")").b;
}

// A "TySh" block of the text and engine data, with an empty warp, under a transform of the scale.
QByteArray typeToolBlock(const QString &text, const QByteArray &engine, double scale = 1)
{
    PSDBytes t;
    t.u16(1);
    // Six numbers make the transform, with the scale on both axes and no skew or shift: a scale of
    // 0.5 writes 0.5, 0, 0, 0.5, 0, 0.
    for (double v : {scale, 0.0, 0.0, scale, 0.0, 0.0})
        t.dbl(v);
    const QByteArray engineItem = PSDBytes().tag("tdta").u32(std::uint32_t(engine.size())).raw(engine).b;
    t.u16(50).u32(16).raw(psdd::body("TxLr", {{"Txt ", psdd::text(text)}, {"EngineData", engineItem}}));
    t.u16(1).u32(16).raw(psdd::body("warp", {}));
    t.i32(0).i32(0).i32(0).i32(0);
    return PSDBytes().block("TySh", t.b).b;
}

// Engine data with the keys in the order the format's text engine writes them; an empty value
// leaves its key out (the keys are scanned in turn, so one missing sends the later ones past the
// end).
QByteArray engineData(const QByteArray &justification, const QByteArray &font, const QByteArray &fill,
                      const QByteArray &box, const QStringList &fonts = {"DejaVuSans", "LiberationSans"})
{
    // This text differs from the descriptor's Txt item, so a test that compares the rectangle's
    // text also shows that it comes from the descriptor and not from the engine data.
    QByteArray e = "<< /EngineDict << /Editor << /Text " + engineString(QStringLiteral("ignored\r")) + " >>";
    if (!justification.isEmpty())
        e += " /ParagraphRun << /RunArray [ << /Properties << /Justification " + justification + " >> >> ] >>";
    e += " /StyleRun << /RunArray [ << /StyleSheetData <<";
    if (!font.isEmpty())
        e += " /Font " + font;
    e += " /FontSize 20.0 /Leading 24.0";
    if (!fill.isEmpty())
        e += " /FillColor << /Type 1 /Values [ " + fill + " ] >>";
    e += " >> >> ] >>";
    if (!box.isEmpty())
        e += " /Rendered << /Shapes << /Children [ << /Cookie << /Photoshop << /BoxBounds [ " + box + " ] >> >> >> ] >> >>";
    e += " >> /ResourceDict << /FontSet [";
    // /Font refers to a position in this list, counted from 0: with the default fonts, 1 means
    // LiberationSans.
    for (const QString &name : fonts)
        e += " << /Name " + engineString(name) + " /Script 0 >>";
    return e + " ] >> >>";
}

// Registers the PSD importer before each test, so that importData can find it by its type
// identifier, and gives the tests one call from PSD bytes to finished canvas.
class QMPhotoshopTextLayerTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        QMPSDImporter::registerImporterClass();
    }

    // Imports into the fixture's document and calls finishImports before reading the recorder,
    // then takes the last canvas finished. A failed import is reported without stopping the test,
    // and the result is null when no canvas was finished, so callers assert it before use.
    std::shared_ptr<QMCanvas> importPSD(const QByteArray &psd)
    {
        auto recording = recorder();
        recording->recordProgress = false;
        EXPECT_TRUE(QMImporter::importData(psd, QMPSDImporter::mainUTI(), *document, nullptr, {}, recording));
        finishImports();
        return recording->finishedCanvases.empty() ? nullptr : recording->finishedCanvases.back();
    }
};

// Outside a marked string each byte becomes one character and the last is dropped; inside one,
// pairs of bytes after the byte-order mark become characters up to the closing parenthesis. The
// escaped case reads as 00 5C, then 29 00, then a lone 61 before the real end: the pairs give
// U+005C and U+2900, and the odd byte is left out. A string that runs to the end of the data loses
// nothing, so ZQ stays whole.
TEST(QMPhotoshopEngineData, StringsDecodeInPlace)
{
    const QByteArray utf16Hi = bytesOf("(\xFE\xFF\x00H\x00i)");
    struct Case {
        const char *what;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"two bytes give the first", "ab", "a"},
        {"plain bytes lose the last one", "/Font 1\n", "/Font 1"},
        {"a string's characters replace its bytes", "/Text " + utf16Hi + " >>", "/Text (Hi) >"},
        {"a UTF-16 carriage return before the end is dropped", bytesOf("(\xFE\xFF\x00H\x00\x0D) x"), "(H) "},
        // The escape stays in the data, as the format's reader keeps it.
        {"an escaped parenthesis does not end the string", bytesOf("(\xFE\xFF\x00\\)\x00" "a) /Font 2\n"),
         QString::fromUtf16(u"(\u005C\u2900) /Font 2")},
        {"a string without its end runs to the end", bytesOf("/N (\xFE\xFF\x00Z\x00Q"), "/N (ZQ"},
        {"a parenthesis without byte-order mark is plain", "(ab) c", "(ab) "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QMPhotoshopLayer::stringFromEngineData(c.bytes), c.text);
    }
}

// Each case imports a document with one text layer and checks the rectangle it becomes; only the
// text, the engine data and the transform vary.
TEST_F(QMPhotoshopTextLayerTest, TextRectanglesTakeTextAlignmentColourFontAndBox)
{
    const int defaultAlignment = -1; // a new rectangle's
    struct Case {
        const char *what;
        QString text;
        QByteArray engine;
        QString expectedText;
        // Justifications 0, 1 and 2 carry over as left, right and centre, 3 becomes left, and 5
        // leaves the alignment a new rectangle has.
        int alignment;
        const char *font;
        double red; // of the text colour; -1: none set
        // Without a text box the expected width is the layer's own, 80 - 20 = 60, plus 100. A text
        // box replaces that with its width times the scale: 400 * 0.5 = 200. Empty text keeps the
        // 100 of a new rectangle.
        double width;
        double scale = 1; // of the layer's transform
        double fontSize = 20;
    } cases[] = {
        {"U+0003 breaks lines and U+0000 disappears", QString::fromUtf16(u"One\u0003Two\u0000"),
         engineData("0", "0", "", ""), "One\nTwo", 0, "DejaVuSans", -1, 60 + 100},
        {"justification 2 centres", "A", engineData("2", "0", "", ""), "A", 2, "DejaVuSans", -1, 160},
        {"justification 3 aligns left", "A", engineData("3", "0", "", ""), "A", 0, "DejaVuSans", -1, 160},
        {"justification 1 aligns right", "A", engineData("1", "0", "", ""), "A", 1, "DejaVuSans", -1, 160},
        {"justification 5 keeps the default", "A", engineData("5", "0", "", ""), "A", defaultAlignment, "DejaVuSans",
         -1, 160},
        {"the fill colour's values after alpha", "A", engineData("0", "0", "1.0 .2 0.4 0.6", ""), "A", 0, "DejaVuSans", 0.2, 160},
        {"font index 1 takes the second name", "A", engineData("0", "1", "", ""), "A", 0,
         "LiberationSans", -1, 160},
        {"a negative font index takes the first name", "A", engineData("0", "-3", "", ""), "A", 0,
         "DejaVuSans", -1, 160},
        {"an index past the font set keeps the default font", "A", engineData("0", "7", "", ""), "A", 0, "", -1, 160},
        {"a text box sets the width", "A", engineData("0", "0", "1 0.2 0.4 0.6", "0.0 0.0 200.0 50.0"), "A", 0,
         "DejaVuSans", 0.2, 200},
        {"empty text leaves the rectangle as made", "", engineData("0", "0", "", ""), "", 0,
         "DejaVuSans", -1, 100},
        {"the layer's transform scales the size and the box", "A",
         engineData("0", "0", "1 0.2 0.4 0.6", "0.0 0.0 400.0 100.0"), "A", 0, "DejaVuSans", 0.2, 200, 0.5, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PSDLayer layer;
        layer.name = "T";
        layer.top = 10, layer.left = 20, layer.bottom = 30, layer.right = 80;
        // Effects and layer opacity and blend mode do not wrap a text layer in a group.
        layer.opacity = 128;
        layer.blend = "mul ";
        layer.blocks = typeToolBlock(c.text, c.engine, c.scale);
        PSDDocument doc;
        doc.width = 300, doc.height = 100;
        doc.layers = {layer};
        const auto canvas = importPSD(psdDocument(doc));
        ASSERT_TRUE(canvas);
        // One rectangle directly under the root shows that no group was put around it, despite the
        // opacity and blend mode set above.
        ASSERT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
        auto *rectangle = dynamic_cast<QMRectangle *>(canvas->rootGroup()->shapesAndGroups().front().get());
        ASSERT_TRUE(rectangle);
        EXPECT_TRUE(rectangle->fill()->isNull());
        EXPECT_TRUE(rectangle->strokeColor()->isNull());
        EXPECT_EQ(rectangle->text(), c.expectedText);
        // A new rectangle in the same canvas supplies the defaults, so the cases that expect an
        // untouched alignment or font do not depend on particular default values.
        const auto made = QMRectangle::rectangleWithCanvas(canvas.get());
        EXPECT_EQ(rectangle->horizontalAlignment(), c.alignment < 0 ? made->horizontalAlignment() : c.alignment);
        if (*c.font)
            EXPECT_EQ(rectangle->font() ? rectangle->font()->fontName() : QString(), QString::fromLatin1(c.font));
        else
            EXPECT_EQ(rectangle->font()->fontName(), made->font()->fontName());
        EXPECT_EQ(rectangle->fontSize(), c.fontSize);
        auto *color = dynamic_cast<QMColor *>(rectangle->fontColor().get());
        // The name prefix marks a colour made from the engine data. Without /FillColor the
        // rectangle may still have a font colour, but not one with that prefix.
        if (c.red < 0) {
            EXPECT_FALSE(color && color->name().startsWith(QLatin1String("TColor")));
        } else {
            ASSERT_TRUE(color);
            EXPECT_TRUE(color->name().startsWith(QLatin1String("TColor"))) << color->name().toStdString();
            // The engine data lists alpha, red, green, blue. Green and blue are the same in each
            // case with a fill colour, so only red is in the table. Alpha is the leading 1, and
            // the layer's opacity of 128 does not lower it.
            EXPECT_NEAR(color->nsColor().red, c.red, 1e-9);
            EXPECT_NEAR(color->nsColor().green, 0.4, 1e-9);
            EXPECT_NEAR(color->nsColor().blue, 0.6, 1e-9);
            EXPECT_EQ(color->nsColor().alpha, 1);
        }
        // A box the measure cannot match keeps its width.
        EXPECT_EQ(rectangle->width(), c.width);
    }
}

TEST_F(QMPhotoshopTextLayerTest, TextTakesOnlyTheDropShadowOfItsEffects)
{
    // Each effect is enabled on its own, so the master switch alone decides whether the shadow
    // appears.
    const auto effect = [](const char *key) {
        return psdd::Item{key, psdd::object(key, {{"enab", psdd::flag(true)}, {"Clr ", psdd::rgb(0, 0, 0)},
                                                 {"Opct", psdd::percent(50)}, {"blur", psdd::unit("#Pxl", 3)}})};
    };
    const psdd::Item overlay{"SoFi", psdd::object("SoFi", {{"enab", psdd::flag(true)}, {"Clr ", psdd::rgb(0, 0, 255)}})};
    for (const bool master : {true, false}) {
        SCOPED_TRACE(master ? "effects on" : "effects off");
        PSDLayer layer;
        layer.name = "T";
        layer.top = 10, layer.left = 20, layer.bottom = 30, layer.right = 80;
        layer.blocks = typeToolBlock("A", engineData("0", "0", "1 0 0 0", "")) +
                       psdd::effectsBlock(master, {effect("DrSh"), effect("IrSh"), overlay});
        PSDDocument doc;
        doc.width = 300, doc.height = 100;
        doc.layers = {layer};
        const auto canvas = importPSD(psdDocument(doc));
        ASSERT_TRUE(canvas);
        ASSERT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
        auto *rectangle = dynamic_cast<QMRectangle *>(canvas->rootGroup()->shapesAndGroups().front().get());
        ASSERT_TRUE(rectangle);
        auto *shadow = dynamic_cast<QMShadow *>(rectangle->textOuterShadow().get());
        if (master) {
            ASSERT_TRUE(shadow);
            EXPECT_TRUE(shadow->name().startsWith(QLatin1String("T DropShadow"))) << shadow->name().toStdString();
            EXPECT_DOUBLE_EQ(shadow->opacity(), 0.5);
        } else {
            EXPECT_FALSE(shadow);
        }
        // These hold with effects on as well as off: the blue overlay gives no fill, the inner
        // shadow is left out, and the drop shadow belongs to the text and not to the box. A
        // missing shadow and a null one both count as none.
        EXPECT_TRUE(rectangle->fill()->isNull());
        EXPECT_TRUE(!rectangle->textInnerShadow() || rectangle->textInnerShadow()->isNull());
        EXPECT_TRUE(!rectangle->fillOuterShadow() || rectangle->fillOuterShadow()->isNull());
    }
}

// Text that FreeType drew from the fonts the engine data names: the outline laid out here covers
// the layer's rectangle (the ink of those pixels) to within 2 points.
TEST_F(QMPhotoshopTextLayerTest, FixtureTextCoversItsLayersRectangle)
{
    QFile file(QStringLiteral(QM_SOURCE_DIR "/tests/data/psd/psd-tools-text.psd"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto canvas = importPSD(file.readAll());
    ASSERT_TRUE(canvas);
    struct Layer {
        const char *name;
        double left, top, right, bottom; // as psd-tools reads the layer's rectangle
        const char *font;
        int alignment;
    } layers[] = {
        {"Point text", 13, 16, 128, 37, "DejaVuSans", 0},
        {"Box text", 77, 49, 162, 82, "LiberationSans", 2},
    };
    // Document rows count down from the canvas's top edge, at y 0 in a flipped canvas.
    const double top = canvas->isFlipped() ? 0 : canvas->height();
    const auto &graphics = canvas->rootGroup()->shapesAndGroups();
    // The loop pairs graphics and table rows by index, so the sizes must agree first and the table
    // must keep the root group's order.
    ASSERT_EQ(graphics.size(), std::size(layers));
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        const Layer &layer = layers[i];
        SCOPED_TRACE(layer.name);
        auto *rectangle = dynamic_cast<QMRectangle *>(graphics[i].get());
        ASSERT_TRUE(rectangle);
        EXPECT_EQ(rectangle->name(), QString::fromLatin1(layer.name));
        EXPECT_EQ(rectangle->font()->fontName(), QString::fromLatin1(layer.font));
        EXPECT_EQ(rectangle->horizontalAlignment(), layer.alignment);
        const auto outline = rectangle->textBezierPathForConversion();
        ASSERT_TRUE(outline);
        const qm::Rect ink = outline->drawnBounds();
        EXPECT_NEAR(ink.minX(), layer.left, 2) << rectText(ink).toStdString();
        EXPECT_NEAR(ink.maxX(), layer.right, 2) << rectText(ink).toStdString();
        // Rows grow downwards and y upwards, so the layer's top is the ink's greatest y. For the
        // point text in a flipped canvas, top is 0 and rows 16 to 37 become y from -16 down to
        // -37.
        EXPECT_NEAR(ink.maxY(), top - layer.top, 2) << rectText(ink).toStdString();
        EXPECT_NEAR(ink.minY(), top - layer.bottom, 2) << rectText(ink).toStdString();
    }
}

} // namespace
