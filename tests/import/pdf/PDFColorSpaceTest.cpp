/*
 * Checks how QMPDFColorSpace objects are made from PDF names and arrays and what colours they give
 * for lists of components, with malformed and out-of-range input beside the ordinary. Most cases
 * are built directly from QMPDFObject values; those that need a stream, such as profiles and one
 * lookup table, go through a PDF written in memory and loaded again. Results are read as qm::Color
 * through pdfColorOf and compared by expectRGB. The last test covers the plain names given to
 * colours.
 */
#include <cmath>
#include <limits>

#include "import/pdf/PDFTestSupport.h"
#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFColorSpace.h"
#include "import/pdf/QMPDFDocument.h"
#include "import/pdf/QMPDFStream.h"

namespace {

// Names are handed over as string objects, the same form in which the tests read a converted
// document's names.
QMPDFObject pdfName(const char *name)
{
    return QMPDFObject::string(QString::fromLatin1(name));
}

QMPDFObject pdfArray(std::initializer_list<QMPDFObject> elements)
{
    return QMPDFObject::array(QMPDFArray(elements));
}

// An empty result can mean no space, components the space refused, or a colour with no qm::Color.
// Where the difference matters, the tests assert on the space first or call colorWithComponents
// themselves.
std::optional<qm::Color> pdfColorOf(const QMPDFColorSpace::Ptr &space, std::vector<double> components)
{
    if (!space)
        return std::nullopt;
    std::optional<QMPDFColor> color = space->colorWithComponents(components);
    return color ? color->color() : std::nullopt;
}

// The tolerance applies to red, green and blue only; alpha has to match almost exactly whatever is
// passed. The ASSERT stops this helper before an empty colour is dereferenced, but the calling
// test goes on.
void expectRGB(const std::optional<qm::Color> &color, double r, double g, double b, double a = 1,
               double tolerance = 1e-3)
{
    ASSERT_TRUE(color);
    EXPECT_NEAR(color->red, r, tolerance);
    EXPECT_NEAR(color->green, g, tolerance);
    EXPECT_NEAR(color->blue, b, tolerance);
    EXPECT_NEAR(color->alpha, a, 1e-9);
}

} // namespace

TEST(PDFColorSpace, NamesAndArrayForms)
{
    using Kind = QMPDFColorSpace::Kind;
    // Two RGB entries, red then green. The length is given because the bytes contain zeros, at
    // which a plain C string would end.
    const QMPDFObject rgbLookup = QMPDFObject::data(QByteArray("\xFF\x00\x00\x00\xFF\x00", 6));
    struct Case {
        const char *name;
        QMPDFObject object;
        // Empty where no space should be made; the component count in such a row is not looked at.
        std::optional<Kind> kind;
        int components;
    } cases[] = {
        {"DeviceGray", pdfName("DeviceGray"), Kind::DeviceGray, 1},
        {"DefaultRGB", pdfName("DefaultRGB"), Kind::DeviceRGB, 3},
        {"DefaultCMYK", pdfName("DefaultCMYK"), Kind::DeviceCMYK, 4},
        {"Pattern", pdfName("Pattern"), Kind::Pattern, 0},
        {"unknown name", pdfName("Spot"), std::nullopt, 0},
        {"CalRGB whatever the dictionary", pdfArray({pdfName("CalRGB"), QMPDFObject::integer(3)}), Kind::GenericRGB, 3},
        {"CalGray", pdfArray({pdfName("CalGray"), QMPDFObject::dictionary({})}), Kind::GenericGray, 1},
        {"CalCMYK", pdfArray({pdfName("CalCMYK")}), Kind::DeviceCMYK, 4},
        {"Lab", pdfArray({pdfName("Lab"), QMPDFObject::dictionary({})}), Kind::Lab, 3},
        {"Pattern over RGB", pdfArray({pdfName("Pattern"), pdfName("DeviceRGB")}), Kind::Pattern, 3},
        {"Indexed", pdfArray({pdfName("Indexed"), pdfName("DeviceRGB"), QMPDFObject::integer(1), rgbLookup}), Kind::Indexed, 1},
        {"Indexed without base", pdfArray({pdfName("Indexed"), pdfName("Nope"), QMPDFObject::integer(1), rgbLookup}), std::nullopt, 0},
        {"Indexed negative hival", pdfArray({pdfName("Indexed"), pdfName("DeviceRGB"), QMPDFObject::integer(-1), rgbLookup}), std::nullopt, 0},
        {"short Indexed", pdfArray({pdfName("Indexed"), pdfName("DeviceRGB")}), std::nullopt, 0},
        {"Separation acts as gray", pdfArray({pdfName("Separation"), pdfName("Gold"), pdfName("DeviceCMYK"), QMPDFObject::null()}), Kind::Separation, 1},
        {"DeviceN as its alternate", pdfArray({pdfName("DeviceN"), pdfArray({pdfName("A")}), pdfName("DeviceRGB")}), Kind::DeviceRGB, 3},
        {"unknown family", pdfArray({pdfName("Bogus")}), std::nullopt, 0},
        {"a number", QMPDFObject::integer(3), std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMPDFColorSpace::Ptr space = QMPDFColorSpace::colorSpaceFromObject(c.object);
        // Has to be an ASSERT: past it, a space that exists guarantees that the expected kind does
        // too, so both can be dereferenced.
        ASSERT_EQ(bool(space), c.kind.has_value());
        if (space) {
            EXPECT_EQ(space->kind(), *c.kind);
            EXPECT_EQ(space->numberOfComponents(), c.components);
        }
    }
    // A bare Pattern has no base and counts 0 components, while the row with a base counts the 3
    // of its DeviceRGB.
    EXPECT_EQ(QMPDFColorSpace::colorSpaceFromObject(pdfName("Pattern"))->baseColorSpace(), nullptr);
    // Picks the Separation row by position, so a row inserted above it means changing this index.
    auto separation = QMPDFColorSpace::colorSpaceFromObject(cases[14].object);
    EXPECT_EQ(separation->separationName(), "Gold");
    // A Separation read from a file has the kind but answers false here; the one built with a
    // palette in SeparationPaletteAndIdentity answers true. Code that wants to know about the kind
    // should ask kind().
    EXPECT_FALSE(separation->isSeparation());
    EXPECT_EQ(separation->baseColorSpace()->kind(), Kind::DeviceCMYK);
}

TEST(PDFColorSpace, ICCBasedTakesItsAlternateOrComponentCount)
{
    PDFTestWriter w;
    std::string streams;
    // The order of these dictionaries is the order of the expected kinds below. The stream
    // contents are no profile at all, so only N and Alternate can decide the result.
    for (const char *dictionary : {"<< /N 3 >>", "<< /N 2 >>", "<< /N 4 /Alternate /DeviceGray >>",
                                   "<< /N 1 /Alternate /Bogus >>", "<< /N 3 /Alternate /Pattern >>"})
        streams += std::to_string(w.addStream(dictionary, "not a profile")) + " 0 R ";
    w.addPage("<< /MediaBox [0 0 1 1] /Resources << /P [" + streams + "] >> >>");
    auto document = QMPDFDocument::documentWithData(w.write());
    ASSERT_TRUE(document);
    const QMPDFObject &profiles = document->pages()[0]->resources().value("P");
    using Kind = QMPDFColorSpace::Kind;
    // A usable Alternate wins even over a count that disagrees: N 4 with DeviceGray gives gray.
    // Without one, or with Bogus or Pattern, the count decides, 1 for gray and 3 for RGB; N 2
    // alone has no device space to fall back on.
    const std::optional<Kind> expected[] = {Kind::DeviceRGB, std::nullopt, Kind::DeviceGray, Kind::DeviceGray, Kind::DeviceRGB};
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        auto space = QMPDFColorSpace::colorSpaceFromObject(pdfArray({pdfName("ICCBased"), profiles.at(i)}));
        ASSERT_EQ(bool(space), expected[i].has_value());
        if (space) {
            EXPECT_EQ(space->kind(), *expected[i]);
        }
    }
    // The second element has to be a stream; a bare number makes no space.
    EXPECT_FALSE(QMPDFColorSpace::colorSpaceFromObject(pdfArray({pdfName("ICCBased"), QMPDFObject::integer(1)})));
}

TEST(PDFColorSpace, ColoursOfEachSpace)
{
    auto gray = QMPDFColorSpace::deviceGray(), rgb = QMPDFColorSpace::deviceRGB(), cmyk = QMPDFColorSpace::deviceCMYK();
    expectRGB(pdfColorOf(gray, {0.25}), 0.25, 0.25, 0.25);
    expectRGB(pdfColorOf(rgb, {1, 0.5, 0, 0.4}), 1, 0.5, 0, 0.4); // the fourth is alpha
    // RGB takes its three components, or four with alpha. Two or five are refused, neither padded
    // nor cut short.
    EXPECT_FALSE(rgb->colorWithComponents({1, 0}));
    EXPECT_FALSE(rgb->colorWithComponents({1, 0, 0, 1, 1}));
    // No ink is white; the rest follows poppler (PDFRenderOracle.DeviceCMYKAsPopplerShowsIt).
    expectRGB(pdfColorOf(cmyk, {0, 0, 0, 0}), 1, 1, 1);
    // Lab is relative to D50: its white is white, sRGB red's D50 coordinates are red.
    expectRGB(pdfColorOf(QMPDFColorSpace::lab(), {100, 0, 0}), 1, 1, 1, 1, 0.005);
    // The coordinates are rounded to two decimals, hence the wider tolerance.
    expectRGB(pdfColorOf(QMPDFColorSpace::lab(), {54.29, 80.80, 69.89}), 1, 0, 0, 1, 0.01);
    // Components out of range clamp; non-finite ones make no colour.
    expectRGB(pdfColorOf(rgb, {2, -1, 0.5}), 1, 0, 0.5);
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(rgb->colorWithComponents({nan, 0, 0}));
    EXPECT_FALSE(gray->colorWithComponents({inf}));
    // With an alpha that is not finite the QMPDFColor can still be constructed; it is color() that
    // comes back empty, so callers have to check that result as well.
    EXPECT_FALSE(QMPDFColor(rgb, {0, 0, 0}, nan).color());
    // Defaults: black in every device space (CMYK's full black ink as readers show it), a
    // pattern colour in a pattern space.
    for (const auto &space : {gray, rgb})
        expectRGB(space->defaultColor()->color(), 0, 0, 0);
    // Full black ink is a dark gray and not 0, 0, 0, which is why CMYK stays out of the loop
    // above.
    expectRGB(cmyk->defaultColor()->color(), 35 / 255.0, 31 / 255.0, 32 / 255.0);
    auto pattern = QMPDFColorSpace::patternColorSpaceWithBase(nullptr);
    ASSERT_TRUE(pattern->defaultColor());
    EXPECT_TRUE(pattern->defaultColor()->isPattern());
    EXPECT_EQ(pattern->defaultColor()->naturalName(), "image");
}

TEST(PDFColorSpace, IndexedStaysWithinItsTable)
{
    QByteArray table("\xFF\x00\x00\x00\xFF\x00", 6); // red, green
    // The argument hival is the highest index, not the number of entries: 1 makes a space of two.
    auto indexed = [](qint64 hival, const QByteArray &lookup) {
        return QMPDFColorSpace::colorSpaceFromObject(
            pdfArray({pdfName("Indexed"), pdfName("DeviceRGB"), QMPDFObject::integer(hival), QMPDFObject::data(lookup)}));
    };
    auto two = indexed(1, table);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->indexedCount(), 2);
    expectRGB(pdfColorOf(two, {0}), 1, 0, 0);
    expectRGB(pdfColorOf(two, {1}), 0, 1, 0);
    EXPECT_FALSE(pdfColorOf(two, {2}));
    EXPECT_FALSE(pdfColorOf(two, {-1}));
    // A huge hival is clamped to 255; entries past the table's end have no colour.
    auto huge = indexed(1000000000, table);
    ASSERT_TRUE(huge);
    // The count follows the clamped hival, 255 + 1, and not the table, which holds only two
    // entries. An index below indexedCount() can therefore still have no colour, as 2 shows: it
    // would need bytes 6 to 8 of a table of 6.
    EXPECT_EQ(huge->indexedCount(), 256);
    expectRGB(pdfColorOf(huge, {1}), 0, 1, 0);
    EXPECT_FALSE(pdfColorOf(huge, {2}));
    EXPECT_FALSE(pdfColorOf(huge, {255}));
    // Four bytes hold one whole entry and a single byte of the next. Entry 1 needs bytes 3 to 5,
    // so it has no colour at all rather than one filled up with zeros.
    auto shortTable = indexed(3, table.left(4));
    expectRGB(pdfColorOf(shortTable, {0}), 1, 0, 0);
    EXPECT_FALSE(pdfColorOf(shortTable, {1}));
    // From a stream, capped to what the table can use.
    PDFTestWriter w;
    // With hival 0 over RGB the space can use 3 bytes, while the stream holds 2003. The surplus
    // must neither prevent the space nor add entries, so index 1 still fails.
    int lookup = w.addStream("<< >>", QByteArray("\x00\x00\xFF", 3) + QByteArray(2000, '\x7F'));
    w.addPage("<< /MediaBox [0 0 1 1] /Resources << /L " + std::to_string(lookup) + " 0 R >> >>");
    auto document = QMPDFDocument::documentWithData(w.write());
    ASSERT_TRUE(document);
    auto fromStream = QMPDFColorSpace::colorSpaceFromObject(pdfArray(
        {pdfName("Indexed"), pdfName("DeviceRGB"), QMPDFObject::integer(0), document->pages()[0]->resources().value("L")}));
    expectRGB(pdfColorOf(fromStream, {0}), 0, 0, 1); // a table longer than it needs to be
    EXPECT_FALSE(pdfColorOf(fromStream, {1}));
    // Not over a separation space with a palette.
    qm::Logger::clear();
    auto gold = QMPDFColorSpace::separationColorSpaceWithTarget(
        QMPDFColorSpace::deviceRGB(), qm::Gradient{{qm::Color::rgb(1, 1, 1), qm::Color::rgb(1, 0.8, 0)}, {0, 1}}, "Gold");
    // The refusal is a null result plus exactly one message; the log is cleared just before so
    // that earlier messages cannot spoil the comparison.
    EXPECT_FALSE(gold->indexedWithCount(2, table));
    EXPECT_EQ(pdftest::importErrors(), QStringList{"Cannot create Indexed Color Space from Separation Color Space."});
}

TEST(PDFColorSpace, SeparationPaletteAndIdentity)
{
    // The palette runs from white at tint 0 to gold at tint 1. A tint of 0.5 lies midway, so green
    // is (1 + 0.8) / 2 = 0.9 and blue (1 + 0) / 2 = 0.5. A second component is taken as alpha.
    qm::Gradient palette{{qm::Color::rgb(1, 1, 1), qm::Color::rgb(1, 0.8, 0)}, {0, 1}};
    auto gold = QMPDFColorSpace::separationColorSpaceWithTarget(QMPDFColorSpace::deviceRGB(), palette, "Gold");
    EXPECT_TRUE(gold->isSeparation());
    expectRGB(pdfColorOf(gold, {0.5}), 1, 0.9, 0.5);
    expectRGB(pdfColorOf(gold, {0.5, 0.25}), 1, 0.9, 0.5, 0.25);
    // The default is the palette's colour at tint 0, white here, unlike the black of the device
    // spaces.
    expectRGB(gold->defaultColor()->color(), 1, 1, 1);
    // Target, palette and name are the same, yet the two spaces are unequal: matching contents do
    // not make separations equal, and a space equals itself.
    auto other = QMPDFColorSpace::separationColorSpaceWithTarget(QMPDFColorSpace::deviceRGB(), palette, "Gold");
    EXPECT_FALSE(*gold == *other);
    EXPECT_TRUE(*gold == *gold);
    EXPECT_FALSE(QMPDFColorSpace::deviceGray()->isSeparation());
}

TEST(PDFColorSpace, NaturalNames)
{
    // Lightness counts as well as hue. A gray of 0.1 is already called black, and 0.5, 0.25, 0 is
    // brown while the brighter 0.75, 0.25, 0 is orange. The white(0.5) row shows that a gray-space
    // colour is named like its RGB equal, and a component that is not a number gives a question
    // mark instead of a wrong name.
    struct Case {
        qm::Color color;
        const char *name;
    } cases[] = {
        {qm::Color::rgb(1, 0, 0), "red"},      {qm::Color::rgb(0.5, 0.5, 0.5), "gray"},
        {qm::Color::rgb(1, 1, 1), "white"},    {qm::Color::rgb(0.1, 0.1, 0.1), "black"},
        {qm::Color::rgb(1, 1, 0.7), "yellow"}, {qm::Color::rgb(0.75, 0.25, 0), "orange"},
        {qm::Color::rgb(0.5, 0.25, 0), "brown"}, {qm::Color::rgb(0, 0, 1), "blue"},
        {qm::Color::rgb(0.5, 0, 1), "purple"}, {qm::Color::rgb(0, 1, 0.5), "green"},
        {qm::Color::white(0.5, 1, qm::ColorSpace::DeviceWhite), "gray"},
        {qm::Color::rgb(std::nan(""), 0, 0), "?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QMNaturalColorName(c.color), c.name);
}
