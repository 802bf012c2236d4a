// Pages drawn by cairo (through the drawing context) and by Ghostscript, scanned into layers and
// drawn again, against what poppler and Ghostscript render of the same files.
#include <functional>

#include <QImage>
#include <QTemporaryDir>

#include "common/ExternalTool.h"
#include "import/pdf/PDFRenderTestSupport.h"
#include "import/pdf/PDFScanTestSupport.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"

using pdftest::cairoPDF;
using pdftest::ghostscriptRendered;
using pdftest::layersRendered;
using pdftest::popplerRendered;

namespace {

// Pixels of either image that no pixel of the other within one pixel matches to a quarter of
// the range, as a share of all: antialiased edges placed a little differently match a
// neighbour, shapes that are missing, moved or recoloured do not.
double differingShare(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 1;
    auto close = [](QRgb p, QRgb q) {
        return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) <=
               64;
    };
    qsizetype differing = 0;
    for (const auto &[from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        for (int y = 0; y < from->height(); ++y) {
            for (int x = 0; x < from->width(); ++x) {
                QRgb p = from->pixel(x, y);
                bool matched = false;
                for (int dy = -1; dy <= 1 && !matched; ++dy) {
                    for (int dx = -1; dx <= 1 && !matched; ++dx)
                        matched = to->valid(x + dx, y + dy) && close(p, to->pixel(x + dx, y + dy));
                }
                differing += matched ? 0 : 1;
            }
        }
    }
    return double(differing) / (2.0 * a.width() * a.height());
}

constexpr double kOracleTolerance = 0.002;

qm::BezierPath zigzag()
{
    qm::BezierPath path;
    path.moveTo({10, 10});
    path.lineTo({30, 60});
    path.lineTo({50, 15});
    path.curveTo({90, 50}, {60, 70}, {80, 5});
    return path;
}

qm::BezierPath star()
{
    qm::BezierPath path;
    path.moveTo({60, 75});
    path.lineTo({85, 5});
    path.lineTo({20, 50});
    path.lineTo({100, 50});
    path.lineTo({35, 5});
    path.closePath();
    return path;
}

} // namespace

TEST(PDFRenderOracle, CairoPagesAgreeWithPoppler)
{
    struct Scene {
        const char *name;
        std::function<void(qm::DrawingContext &)> draw;
    };
    const std::vector<Scene> scenes = {
        {"caps, joins and widths, scaled and rotated",
         [](qm::DrawingContext &c) {
             c.setStrokeColor(qm::Color::rgb(0.8, 0.1, 0.1));
             // Uniform scales: a stroke is a line of one width in page space.
             c.concatCTM(qm::AffineTransform::translation(40, -15).rotated(0.5).scaled(0.9));
             const std::pair<qm::LineCap, qm::LineJoin> styles[] = {{qm::LineCap::Butt, qm::LineJoin::Miter},
                                                                     {qm::LineCap::Round, qm::LineJoin::Round},
                                                                     {qm::LineCap::Square, qm::LineJoin::Bevel}};
             double width = 3;
             for (auto [cap, join] : styles) {
                 c.setLineWidth(width);
                 c.setLineCap(cap);
                 c.setLineJoin(join);
                 c.strokePath(zigzag());
                 c.translateCTM(8, 10);
                 width += 2;
             }
         }},
        {"dashes under a scale",
         [](qm::DrawingContext &c) {
             c.scaleCTM(1.7, 1.7);
             c.setStrokeColor(qm::Color::rgb(0, 0, 0.7));
             c.setLineWidth(2);
             c.setLineDash(3, {6, 3});
             c.strokePath(zigzag());
             c.setLineDash(0, {4, 3});
             // Turned: poppler snaps axis-parallel strokes to whole pixels.
             c.rotateCTM(0.2);
             c.strokeRect({10, 0, 40, 30});
         }},
        {"both fill rules",
         [](qm::DrawingContext &c) {
             c.setFillColor(qm::Color::rgb(0.1, 0.6, 0.2));
             c.fillPath(star(), qm::WindingRule::EvenOdd);
             c.translateCTM(10, 0);
             c.setFillColor(qm::Color::rgb(0.2, 0.2, 0.9, 0.5));
             c.fillPath(star(), qm::WindingRule::NonZero);
         }},
        {"nested clips",
         [](qm::DrawingContext &c) {
             c.saveGState();
             c.clipToRect({10, 10, 90, 60});
             c.clipToPath(star(), qm::WindingRule::EvenOdd);
             c.setFillColor(qm::Color::rgb(0.9, 0.5, 0));
             c.fillRect({0, 0, 120, 80});
             c.restoreGState();
             c.setFillColor(qm::Color::rgb(0, 0, 0));
             c.fillRect({0, 0, 10, 10});
         }},
        {"fill and stroke of one path, with alpha",
         [](qm::DrawingContext &c) {
             qm::BezierPath path = qm::BezierPath::oval({15, 10, 80, 55});
             c.setFillColor(qm::Color::rgb(1, 0.8, 0));
             c.fillPath(path);
             c.setAlpha(0.6);
             c.setStrokeColor(qm::Color::rgb(0, 0, 0));
             c.setLineWidth(4);
             c.strokePath(path);
         }},
    };
    for (const Scene &scene : scenes) {
        SCOPED_TRACE(scene.name);
        QByteArray pdf = cairoPDF(scene.draw);
        for (int dpi : {72, 144}) {
            SCOPED_TRACE(dpi);
            QImage expected = popplerRendered(pdf, dpi);
            ASSERT_FALSE(expected.isNull());
            QImage actual = layersRendered(pdf, dpi);
            EXPECT_LT(differingShare(actual, expected), kOracleTolerance);
        }
    }
}

TEST(PDFRenderOracle, HandWrittenPagesAgreeWithPoppler)
{
    struct Page {
        const char *name;
        const char *content;
        std::string mediaBox;
        std::string cropBox;
    };
    const std::string resources = "<< /ExtGState << /Mul << /BM /Multiply >> /Scr << /BM /Screen /ca 0.7 >> "
                                  "/Normal << /BM /Normal /ca 1 >> >> >>";
    const std::vector<Page> pages = {
        {"crop box off the origin", "0 0 1 rg 80 620 60 40 re f 1 0 0 RG 4 w 90 610 m 200 700 l S",
         "[72 600 300 720]", "[75 605 215 705]"},
        {"blend modes", "1 1 0 rg 10 10 100 60 re f /Mul gs 0 1 1 rg 40 20 60 50 re f /Scr gs 1 0 0 rg 0 0 50 40 re f",
         "[0 0 120 80]", "[0 0 120 80]"},
        // Edges on whole pixels: poppler snaps rectangle fills to them.
        {"gray and RGB under cm", "q 0.5 g 1.5 0 0 1.5 10 5 cm 0 0 30 30 re f 0.2 0.4 0.6 rg 34 0 30 30 re f Q "
         "0.25 G 3 w 1 J 0.7 0.7 -0.7 0.7 60 10 cm 0 0 m 40 0 l S",
         "[0 0 120 80]", "[0 0 120 80]"},
        {"nested clips and even-odd", "10 10 100 60 re W n 30 0 60 80 re 40 20 40 40 re W* n 0 0.5 0 rg 0 0 120 80 re f",
         "[0 0 120 80]", "[0 0 120 80]"},
    };
    for (const Page &p : pages) {
        SCOPED_TRACE(p.name);
        PDFTestWriter w;
        int stream = w.addStream("<< >>", p.content);
        w.addPage("<< /MediaBox " + p.mediaBox + " /CropBox " + p.cropBox + " /Resources " + resources +
                  " /Contents " + std::to_string(stream) + " 0 R >>");
        QByteArray pdf = w.write();
        ASSERT_TRUE(pdftest::passesQpdfCheck(pdf));
        for (int dpi : {72, 144}) {
            SCOPED_TRACE(dpi);
            QImage expected = popplerRendered(pdf, dpi);
            ASSERT_FALSE(expected.isNull());
            EXPECT_LT(differingShare(layersRendered(pdf, dpi), expected), kOracleTolerance);
        }
    }
}

TEST(PDFRenderOracle, GhostscriptPagesAgreeWithGhostscript)
{
    // Gray, RGB and CMYK written by Ghostscript from PostScript; its fast colour converts CMYK by
    // the same formula as the import.
    const QByteArray postscript = "%!PS\n<< /PageSize [120 80] >> setpagedevice\n"
                                  "0 1 1 0 setcmykcolor 10 10 50 40 rectfill\n"
                                  "0.2 0.8 0 0.1 setcmykcolor 40 20 60 50 rectfill\n"
                                  "0 0 0 0.6 setcmykcolor 2 setlinewidth 5 5 moveto 115 75 lineto stroke\n"
                                  "0.5 setgray 5 62 40 12 rectfill\n"
                                  "0.1 0.3 0.9 setrgbcolor 70 5 40 12 rectfill\n"
                                  "showpage\n";
    QTemporaryDir dir;
    QString ps = dir.filePath(QStringLiteral("in.ps")), out = dir.filePath(QStringLiteral("out.pdf"));
    QFile file(ps);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(postscript);
    file.close();
    ASSERT_FALSE(qmtest::runTool(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dSAFER"),
                                                         QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                                         QStringLiteral("-sDEVICE=pdfwrite"),
                                                         QStringLiteral("-sOutputFile=") + out, ps})
                     .isNull());
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QByteArray pdf = written.readAll();
    for (int dpi : {72, 144}) {
        SCOPED_TRACE(dpi);
        QImage expected = ghostscriptRendered(pdf, dpi);
        ASSERT_FALSE(expected.isNull());
        EXPECT_LT(differingShare(layersRendered(pdf, dpi), expected), kOracleTolerance);
    }
}
