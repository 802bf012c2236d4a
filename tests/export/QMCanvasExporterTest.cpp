/*
 * Checks the exporters for single images: the pixel size they compute, the names and suffixes they
 * accept, how they compare, and what they report when no image can be made. Most tests walk a
 * table of cases, build an exporter from suffix, size and size type, and either ask it directly or
 * run it on the fixture's canvas with a recording delegate. Building an exporter does not check
 * its values, so invalid ones can be made on purpose; the exporterByChanging methods do check and
 * answer null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ExportTestSupport.h"
#include "document/QMExportFileName.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// Adds nothing to the fixture and only gives these tests a suite name of their own.
class CanvasExporterTest : public ExportTest {};

// One canvas and size setting with the pixels and scale expected from it. The size is a factor for
// type 0, a width in pixels for type 1 and a height for type 2.
struct SizeCase {
    double canvasWidth, canvasHeight, size;
    int sizeType;
    int width, height;
    double scale;
};

} // namespace

// The scale comes first and both sides follow from it: a 50 × 20 canvas at width 100 has scale 100
// / 50 = 2 and becomes 100 × 40. For 30 × 7 at width 100 the scale is 3.33…, and 7 rows become
// 23.33…, rounded up to 24. The width must stay 100 even if the multiplication lands a hair above
// it.
TEST_F(CanvasExporterTest, ExportSizesFollowTheSizeTypeAndRoundUp)
{
    const SizeCase cases[] = {
        {20, 10, 2, 0, 40, 20, 2},      // scale
        {50, 20, 100, 1, 100, 40, 2},   // width
        {50, 20, 10, 2, 25, 10, 0.5},   // height
        {15, 15, 1.5, 0, 23, 23, 1.5},  // fractions go up to the next pixel
        {30, 7, 100, 1, 100, 24, 100.0 / 30}, // 23.33… rows; no extra pixel from rounding noise
        {20, 10, 1, 7, 0, 0, 0},        // an unknown size type
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvasWidth << "x" << c.canvasHeight << " size " << c.size << " type " << c.sizeType);
        setCanvasSize(c.canvasWidth, c.canvasHeight);
        const auto png = exporter<QMCanvasExporterPNG>(QStringLiteral(""), c.size, c.sizeType);
        qm::Size pixels;
        // Starts at a value no case expects, so the 0 for the unknown type proves that the scale
        // was written.
        double scale = -1;
        png->getExportSize(&pixels, &scale, *canvas);
        EXPECT_EQ(pixels, qm::Size(c.width, c.height));
        EXPECT_DOUBLE_EQ(scale, c.scale);
        QMCanvasExporter::ExportSize bounded;
        // getExportSize() only computes, while exportSizeForCanvas() also judges: it returns false
        // when there is nothing to export, here for the unknown type.
        EXPECT_EQ(png->exportSizeForCanvas(*canvas, &bounded, nullptr), c.width > 0);
    }
}

// On the 20 × 10 canvas, width 40000 would mean 40000 × 20000 pixels and scale 3000 even 60000 ×
// 30000. At the other end, scale 0.05 gives 1 × 0.5, and rounding up makes that one pixel by one,
// which still exports.
TEST_F(CanvasExporterTest, SizesOutsideOnePixelAndTheCodecsLimitExportNothingAndReport)
{
    setCanvasSize(20, 10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double size;
        int sizeType;
    } cases[] = {{nan, 0}, {1e9, 0}, {0, 0}, {-2, 0}, {40000, 1}, {3000, 0}, {0, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " type " << c.sizeType);
        const auto png = exporter<QMCanvasExporterPNG>(QStringLiteral("x"), c.size, c.sizeType);
        RecordingExporterDelegate delegate;
        EXPECT_TRUE(run(*png, nullptr, &delegate).empty());
        // Exactly one problem per export, however many sides are out of range.
        EXPECT_EQ(delegate.problems.size(), 1u);
        // The frame messages still balance for the progress.
        EXPECT_EQ(delegate.calls, (std::vector<QString>{"frames 1", "frame", "end exporter"}));
    }
    // 0.05 of 20 × 10 is one pixel by one: the smallest image there is.
    EXPECT_EQ(run(*exporter<QMCanvasExporterPNG>(QStringLiteral("x"), 0.05)).size(), 1u);
}

// Among these sizes only the scales 2 and 3 get a suffix. The same numbers as a width or height
// get none, because there they count pixels and not a factor. The exporters hold the suffix "z",
// which shows that the default is worked out from the size and not read from the current suffix.
TEST_F(CanvasExporterTest, DefaultSuffixes)
{
    const struct {
        double size;
        int sizeType;
        const char *suffix;
    } cases[] = {{1, 0, ""}, {2, 0, "@2x"}, {3, 0, "@3x"}, {4, 0, ""}, {2.5, 0, ""}, {1.5, 0, ""},
                 {2, 1, ""}, {3, 2, ""}, {2, 9, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " type " << c.sizeType);
        EXPECT_EQ(exporter<QMCanvasExporterPNG>(QStringLiteral("z"), c.size, c.sizeType)->defaultSuffix(),
                  QString::fromLatin1(c.suffix));
        EXPECT_EQ(exporter<QMCanvasExporterGIF>(QStringLiteral("z"), c.size, c.sizeType)->defaultSuffix(),
                  QString::fromLatin1(c.suffix));
        // The vector formats have no default suffix for any of these sizes.
        EXPECT_EQ(exporter<QMCanvasExporterPDF>(QStringLiteral("z"), c.size, c.sizeType)->defaultSuffix(), QString());
        EXPECT_EQ(exporter<QMCanvasExporterSVG>(QStringLiteral("z"), c.size, c.sizeType)->defaultSuffix(), QString());
    }
}

// The suffix becomes part of a file name, so separators, control characters and two dots in a row
// are refused, while a single dot as in ".v2" is fine. The empty suffix is accepted but the null
// string is not; Qt compares the two as equal, so the check has to ask for null explicitly.
TEST_F(CanvasExporterTest, SuffixesThatCouldLeaveTheFolderAreRefused)
{
    const struct {
        QString suffix;
        bool safe;
    } cases[] = {
        {QStringLiteral(""), true},        {QStringLiteral("@2x"), true},      {QStringLiteral("-dark mode"), true},
        {QStringLiteral("·Ω"), true},      {QStringLiteral(".v2"), true},      {QStringLiteral("/../../x"), false},
        {QStringLiteral("a/b"), false},    {QStringLiteral("a\\b"), false},    {QStringLiteral(".."), false},
        {QStringLiteral("x..y"), false},   {QString(QChar(0)), false},         {QStringLiteral("a\nb"), false},
        {QStringLiteral("\t"), false},     {QString(QChar(0x7f)), false},      {QString(QChar(0x85)), false},
        {QString(), false},
    };
    const auto png = exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.suffix.toStdString());
        // The rule is tested on its own and again through the exporter, so the two cannot drift
        // apart.
        EXPECT_EQ(QMExportFileName::isSafeSuffix(c.suffix), c.safe);
        const auto changed = std::dynamic_pointer_cast<QMCanvasExporter>(png->exporterByChangingSuffix(c.suffix));
        EXPECT_EQ(changed != nullptr, c.safe);
        if (changed) {
            EXPECT_EQ(changed->suffix(), c.suffix);
            EXPECT_TRUE(changed->isValid());
        }
    }
    EXPECT_EQ(png->suffix(), QStringLiteral("@2x")) << "the original stays as it was";
}

// File names are built from the canvas's identifier, then the suffix, then the extension. The
// names predicted by urlsForCanvas() have to match the keys of the exported data, since those keys
// are what gets written.
TEST_F(CanvasExporterTest, FileNamesAndTheNamesTheWritingStepTakes)
{
    canvas->setName(QStringLiteral("Badge Icon"));
    // Read after the canvas is renamed, so the expected names hold for the identifier the
    // exporters see.
    const QString id = canvas->identifier();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(run(*exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 2)).begin()->first, id + "@2x.png");
    const struct {
        std::shared_ptr<QMCanvasExporter> exporter;
        QString name;
    } cases[] = {
        {exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 2), id + "@2x.png"},
        {exporter<QMCanvasExporterTIFF>(QStringLiteral("-print"), 300, 1), id + "-print.tiff"},
        {exporter<QMCanvasExporterGIF>(QStringLiteral(""), 1), id + ".gif"},
        {exporter<QMCanvasExporterPDF>(QStringLiteral("-vector"), 1), id + "-vector.pdf"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.exporter->urlsForCanvas(*canvas), QStringList{c.name});
        EXPECT_EQ(c.exporter->filenameForCanvasName(id), c.name);
    }
    // The SVG generator names the SVG files; the suffix takes no part.
    const QStringList svg = exporter<QMCanvasExporterSVG>(QStringLiteral(""), 1)->urlsForCanvas(*canvas);
    EXPECT_EQ(svg, QStringList{id + ".svg"});
    EXPECT_EQ(exporter<QMCanvasExporterSVG>(QStringLiteral("-other"), 2)->urlsForCanvas(*canvas), svg);

    // Here ".." is refused only as a whole path segment, so "..a.png" passes, unlike in a suffix.
    // Empty segments, "." segments, absolute paths, backslashes and control characters are refused
    // too.
    const struct {
        const char *name;
        bool safe;
    } names[] = {{"a.png", true},      {"images/a.png", true}, {"a/b/c.svg", true}, {"..a.png", true},
                 {"/etc/a.png", false}, {"../a.png", false},    {"a/../../b", false}, {"a//b", false},
                 {"./a", false},        {"a/", false},          {"", false},          {"a\\b", false},
                 {"a\rb", false}};
    for (const auto &n : names)
        EXPECT_EQ(QMExportFileName::isSafeRelativeName(QString::fromUtf8(n.name)), n.safe) << n.name;
}

// Equality takes in class, size and size type, while the hash leaves the size out. That keeps the
// rule that equal exporters hash alike, and exporters differing only in size merely collide. The
// key belongs to the object, so even equal exporters have different keys.
TEST_F(CanvasExporterTest, EqualityAndHash)
{
    const auto a = exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 2);
    const auto b = exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 2);
    const auto gif = exporter<QMCanvasExporterGIF>(QStringLiteral("@2x"), 2);
    const auto larger = exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 3);
    const auto wide = exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 2, 1);
    const auto nan = exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(a->isEqualToExporter(*b));
    EXPECT_EQ(a->exporterHash(), b->exporterHash());
    EXPECT_FALSE(a->isEqualToExporter(*gif));
    EXPECT_FALSE(a->isEqualToExporter(*larger));
    EXPECT_EQ(a->exporterHash(), larger->exporterHash()) << "exporters that differ only in size hash alike";
    EXPECT_FALSE(a->isEqualToExporter(*wide));
    EXPECT_FALSE(nan->isEqualToExporter(*nan)) << "an unordered comparison counts as different";
    EXPECT_NE(a->key(), b->key());
    EXPECT_TRUE(a->copy()->isEqualToExporter(*a));

    // A canvas holds a set: equal exporters collapse, the first one stays.
    canvas->setExporters({a, b, gif, larger});
    // From a, b, gif and larger only b drops out, as the equal of a. The hash collision between a
    // and larger must not merge them.
    ASSERT_EQ(canvas->exporters().size(), 3u);
    EXPECT_EQ(canvas->exporters()[0], a);
    // Sorted by suffix, then extension.
    const auto sorted = QMCanvasExporter::sortedExportersForSet(
        {exporter<QMCanvasExporterSVG>(QStringLiteral(""), 1), exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 2),
         exporter<QMCanvasExporterPNG>(QStringLiteral(""), 1), exporter<QMCanvasExporterGIF>(QStringLiteral(""), 1)});
    QStringList order;
    // The list holds a more general exporter type, so each entry is cast to reach its suffix and
    // extension. The empty suffix sorts first, which puts "@2x.png" last.
    for (const auto &e : sorted) {
        const auto *x = dynamic_cast<const QMCanvasExporter *>(e.get());
        order << x->suffix() + x->extension();
    }
    EXPECT_EQ(order, (QStringList{".gif", ".png", ".svg", "@2x.png"}));
}

// Each change returns a new exporter of the same class with one value replaced, and the original
// must still hold size 2 afterwards.
TEST_F(CanvasExporterTest, ChangedCopiesLeaveTheOriginal)
{
    const auto png = exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 2);
    const auto bySize = std::dynamic_pointer_cast<QMCanvasExporterPNG>(png->exporterByChangingSize(3));
    const auto byType = std::dynamic_pointer_cast<QMCanvasExporterPNG>(png->exporterByChangingSizeType(1));
    ASSERT_TRUE(bySize && byType);
    EXPECT_EQ(bySize->size(), 3);
    EXPECT_EQ(bySize->suffix(), QStringLiteral("@2x"));
    EXPECT_EQ(byType->sizeType(), 1);
    EXPECT_EQ(png->size(), 2);
    // An infinite size is refused with null, so no changed exporter comes into being.
    EXPECT_EQ(png->exporterByChangingSize(std::numeric_limits<double>::infinity()), nullptr);
    // Size type 5 is unknown, which makes a PNG exporter invalid.
    EXPECT_FALSE(exporter<QMCanvasExporterPNG>(QStringLiteral(""), 2, 5)->isValid());
    EXPECT_TRUE(exporter<QMCanvasExporterPDF>(QStringLiteral(""), 0, 5)->isValid()) << "the PDF has no size";
}
