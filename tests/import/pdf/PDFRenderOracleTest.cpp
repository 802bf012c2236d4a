// Pages drawn by cairo (through the drawing context) and by Ghostscript, scanned into layers and
// drawn again, against what poppler and Ghostscript render of the same files.
#include <array>
#include <string>
#include <vector>

#include <QImage>

#include "import/pdf/PDFOracleFixtures.h"
#include "import/pdf/PDFRenderTestSupport.h"
#include "import/pdf/PDFScanTestSupport.h"
#include "import/pdf/QMPDFColor.h"

using pdftest::differingShare;
using pdftest::layersRendered;

namespace {

// The share counts both directions, so a 120 by 80 page at 72 dpi makes 19,200 comparisons and may
// have at most 38 unmatched pixels.
constexpr double kOracleTolerance = 0.002;

// A failed ASSERT leaves this helper and skips the remaining fixtures, whereas a failed comparison
// is recorded and the loop goes on.
void expectLayersAgree(const std::vector<pdftest::OracleFixture> &fixtures)
{
    for (const pdftest::OracleFixture &fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        ASSERT_FALSE(fixture.pdf.isEmpty());
        // Rules out a malformed file before renderers are compared, since they may repair damage
        // in different ways.
        ASSERT_TRUE(pdftest::passesQpdfCheck(fixture.pdf));
        for (int dpi : fixture.resolutions) {
            SCOPED_TRACE(dpi);
            const QImage expected = pdftest::oracleRendered(fixture, dpi);
            ASSERT_FALSE(expected.isNull());
            // A document that cannot be opened gives a null image, and a null or differently sized
            // image counts as a share of 1, so both fail here.
            EXPECT_LT(differingShare(layersRendered(fixture.pdf, dpi), expected), kOracleTolerance);
        }
    }
}

} // namespace

TEST(PDFRenderOracle, CairoPagesAgreeWithPoppler)
{
    expectLayersAgree(pdftest::cairoPathPages());
}

TEST(PDFRenderOracle, HandWrittenPagesAgreeWithPoppler)
{
    expectLayersAgree(pdftest::handWrittenPages());
}

TEST(PDFRenderOracle, GhostscriptPagesAgreeWithPoppler)
{
    expectLayersAgree(pdftest::ghostscriptColourPages());
}

TEST(PDFRenderOracle, GroupsGradientsPatternsAndImagesAgree)
{
    expectLayersAgree(pdftest::paintPages());
}

// Device CMYK converts as poppler shows it, within 16 per channel: inks alone and together,
// rich blacks, tints and the mixes Illustrator files are full of.
TEST(PDFRenderOracle, DeviceCMYKAsPopplerShowsIt)
{
    std::vector<std::array<double, 4>> inks = {{0, 0, 0, 0.9}, {0.333, 0.596, 1, 0.212}, {0.6, 0.4, 0.4, 1},
                                               {0.75, 0.68, 0.67, 0.9}, {0.1, 0.1, 0.1, 0.1}, {0.5, 0.5, 0.5, 0.5},
                                               {0, 0.5, 1, 0}, {1, 0.3, 0, 0.1}, {0.05, 0.8, 0.9, 0.3}, {0.2, 0, 0.6, 0.7}};
    // The four bits of the counter are the four inks, which gives every mix of none and full: 5 is
    // magenta with black.
    for (int corner = 0; corner < 16; ++corner)
        inks.push_back({double(corner >> 3 & 1), double(corner >> 2 & 1), double(corner >> 1 & 1), double(corner & 1)});
    // Repeatable mixes spread over the range: 1 gives 0.37, 0.61, 0.13 and 0.29. With the ten
    // listed and the sixteen corners this makes 40 inks.
    for (int i = 0; i < 14; ++i)
        inks.push_back({(i * 37 % 100) / 100.0, (i * 61 % 100) / 100.0, (i * 13 % 100) / 100.0, (i * 29 % 100) / 100.0});
    QByteArray content;
    for (size_t i = 0; i < inks.size(); ++i)
        content += QStringLiteral("%1 %2 %3 %4 k %5 0 10 10 re f\n")
                       .arg(inks[i][0]).arg(inks[i][1]).arg(inks[i][2]).arg(inks[i][3]).arg(10 * i)
                       .toLatin1();
    PDFTestWriter w;
    const QByteArray pdf =
        pdftest::pdfWithContent(w, content, "<< >>", "[0 0 " + std::to_string(10 * inks.size()) + " 10]");
    const QImage poppler = pdftest::popplerRendered(pdf, 72);
    // At 72 dpi a point is a pixel. The sampling below relies on that to find ink i in columns 10
    // * i to 10 * i + 9.
    ASSERT_EQ(poppler.width(), int(10 * inks.size()));
    for (size_t i = 0; i < inks.size(); ++i) {
        const std::array<double, 3> rgb = QMPDFRGBFromCMYK(inks[i][0], inks[i][1], inks[i][2], inks[i][3]);
        // The middle of the square, away from edges where neighbouring inks could blend.
        const QRgb theirs = poppler.pixel(int(10 * i + 5), 5);
        const int channels[3] = {qRed(theirs), qGreen(theirs), qBlue(theirs)};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rgb[size_t(c)] * 255, channels[c], 16)
                << inks[i][0] << " " << inks[i][1] << " " << inks[i][2] << " " << inks[i][3] << " channel " << c;
    }
}
