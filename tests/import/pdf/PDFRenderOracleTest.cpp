// Pages drawn by cairo (through the drawing context) and by Ghostscript, scanned into layers and
// drawn again, against what poppler and Ghostscript render of the same files.
#include <QImage>

#include "import/pdf/PDFOracleFixtures.h"
#include "import/pdf/PDFRenderTestSupport.h"
#include "import/pdf/PDFScanTestSupport.h"

using pdftest::differingShare;
using pdftest::layersRendered;

namespace {

constexpr double kOracleTolerance = 0.002;

void expectLayersAgree(const std::vector<pdftest::OracleFixture> &fixtures)
{
    for (const pdftest::OracleFixture &fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        ASSERT_FALSE(fixture.pdf.isEmpty());
        ASSERT_TRUE(pdftest::passesQpdfCheck(fixture.pdf));
        for (int dpi : fixture.resolutions) {
            SCOPED_TRACE(dpi);
            const QImage expected = pdftest::oracleRendered(fixture, dpi);
            ASSERT_FALSE(expected.isNull());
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

TEST(PDFRenderOracle, GhostscriptPagesAgreeWithGhostscript)
{
    expectLayersAgree(pdftest::ghostscriptColourPages());
}

TEST(PDFRenderOracle, GroupsGradientsPatternsAndImagesAgree)
{
    expectLayersAgree(pdftest::paintPages());
}
