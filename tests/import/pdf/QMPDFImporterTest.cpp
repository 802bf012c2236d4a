// PDF files imported into canvases: pages, issues, the conversion of each kind of layer.
#include <cmath>

#include "import/ImportTestSupport.h"
#include "import/pdf/PDFLayerTestSupport.h"
#include "import/pdf/PDFScanTestSupport.h"
#include "import/pdf/QMPDFImageLayer.h"
#include "import/pdf/QMPDFImporter.h"
#include "import/pdf/QMPDFPage.h"
#include "import/pdf/QMPDFParser.h"
#include "import/pdf/QMPDFTextLayer.h"
#include "import/QMUniformTypes.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMRectangle.h"

using namespace importtest;
using pdftest::pdfBezier;
using pdftest::pdfPaint;

namespace {

const char *const kTextFonts =
    "<< /Font << /H << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >> "
    "/Miss << /Type /Font /BaseFont /NoSuchFont-Roman /FontDescriptor << /FontName /NoSuchFont-Roman /Flags 34 >> >> >> >>";

// A file whose pages have the given contents, all with the text fonts above.
QByteArray pagesWithContents(const std::vector<QByteArray> &contents, const std::string &resources = kTextFonts)
{
    PDFTestWriter w;
    for (const QByteArray &content : contents) {
        const int stream = w.addStream("<< >>", content);
        w.addPage("<< /MediaBox [0 0 200 100] /Resources " + resources + " /Contents " + std::to_string(stream) +
                  " 0 R >>");
    }
    return w.write();
}

class QMPDFImporterTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        QMPDFImporter::registerImporterClass();
    }

    // Imports the data as the type into new canvases; the delegate that heard it.
    std::shared_ptr<RecordingDelegate> import(const QByteArray &data, const QString &type = QMUniformTypes::pdf())
    {
        auto delegate = recorder();
        delegate->recordProgress = false;
        EXPECT_TRUE(QMImporter::importData(data, type, *document, nullptr, {}, delegate));
        finishImports();
        return delegate;
    }

    // An importer filling the test's canvas by hand, layer by layer.
    std::shared_ptr<QMPDFImporter> handImporter()
    {
        auto importer = std::make_shared<QMPDFImporter>(pagesWithContents({""}), QMUniformTypes::pdf(), *document);
        // Set up on a one-page file of 200 × 100 points, filling a canvas of the page's size.
        EXPECT_TRUE(importer->performSetup());
        auto page = importer->createCanvasWithTitle(QStringLiteral("hand"), {200, 100});
        // y up, as the page: the model's own placement, without the turn to a flipped canvas.
        page->setIsFlipped(false);
        importer->setCurrentCanvas(page);
        return importer;
    }
};

TEST_F(QMPDFImporterTest, IssuesAreMergedOverPages)
{
    const auto delegate = import(pagesWithContents({
        "BT /Miss 12 Tf 10 10 Td (A) Tj ET BT /H 12 Tf 10 40 Td (ab) Tj 1 0 0 rg (cd) Tj ET",
        "BT /Miss 12 Tf 10 10 Td (B) Tj ET",
        "BT /H 12 Tf 10 40 Td (ab) Tj /H 14 Tf (cd) Tj ET",
    }));
    ASSERT_FALSE(delegate->failure);
    std::vector<QString> issues;
    for (const QMImportIssue &issue : delegate->lastIssues)
        issues.push_back(QStringLiteral("%1|%2|%3|%4").arg(issue.type(), issue.subject(), issue.place(), issue.message()));
    EXPECT_EQ(issues, (std::vector<QString>{
                          "Missing Font|NoSuchFont-Roman|pages 1-2|Font NoSuchFont-Roman is missing on pages 1-2.",
                          "Unsupported Feature|Rich Text|pages 1 and 3|Rich Text on pages 1 and 3 is not supported.",
                      }));
    EXPECT_EQ(delegate->finishedCanvases.size(), 3u);
}

TEST_F(QMPDFImporterTest, AFlattenedPageGoesStraightIntoItsCanvas)
{
    const auto delegate = import(pagesWithContents({"1 0 0 rg 10 10 m 50 80 l 90 10 l f 0 0 1 rg 120 20 40 30 re f"}));
    ASSERT_EQ(delegate->finishedCanvases.size(), 1u);
    QMCanvas &page = *delegate->finishedCanvases[0];
    EXPECT_EQ(page.size(), qm::Size(200, 100));
    const auto &graphics = page.rootGroup()->shapesAndGroups();
    ASSERT_EQ(graphics.size(), 2u);
    EXPECT_FALSE(std::dynamic_pointer_cast<QMGroup>(graphics[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<QMRectangle>(graphics[1]));
    // The page keeps its coordinates.
    EXPECT_TRUE(graphics[1]->rectInCanvasSpace().isClose({120, 20, 40, 30})) << rectText(graphics[1]->rectInCanvasSpace()).toStdString();

    auto root = QMPDFGroupLayer::layer();
    auto clip = pdfBezier(qm::BezierPath::rect({0, 0, 5, 5}), nullptr);
    auto inner = QMPDFGroupLayer::layer();
    inner->setSublayers({pdfBezier(qm::BezierPath::rect({0, 0, 5, 5}), pdfPaint(1))});
    inner->setMask(QMPDFGroupLayer::layer());
    root->setClip(clip);
    root->setSublayers({inner, pdfBezier(qm::BezierPath::rect({0, 0, 5, 5}), pdfPaint(1))});
    // Root, clip, the inner group and its path, the other path; not the mask.
    EXPECT_EQ(QMPDFImporter::countLayers(root.get()), 5u);
}

TEST_F(QMPDFImporterTest, AMaskBecomesTheLastChildWithDestinationIn)
{
    auto importer = handImporter();
    auto layer = QMPDFGroupLayer::layer();
    auto mask = QMPDFGroupLayer::layer();
    mask->setSublayers({pdfBezier(qm::BezierPath::oval({0, 0, 40, 40}), pdfPaint(1))});
    layer->setSublayers({pdfBezier(qm::BezierPath::rect({0, 0, 50, 50}), pdfPaint(1, 1)),
                         pdfBezier(qm::BezierPath::rect({20, 20, 50, 50}), pdfPaint(1, 0, 1))});
    layer->setMask(mask);
    layer->setClip(pdfBezier(qm::BezierPath::rect({5, 5, 60, 60}), nullptr));
    auto group = std::dynamic_pointer_cast<QMGroup>(importer->createGraphicFromLayer(layer));
    ASSERT_TRUE(group);
    const auto &children = group->shapesAndGroups();
    ASSERT_GE(children.size(), 3u);
    auto masked = std::dynamic_pointer_cast<QMGroup>(children[2]);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->blendMode(), 22);
    ASSERT_TRUE(group->clip());
    EXPECT_EQ(group->clip()->name(), "Clip");
    importer->setCurrentCanvas(nullptr);
}

// A pattern cell of shapes repeats over the filled area: a group of the tiles meeting the
// path, clipped to it.
TEST_F(QMPDFImporterTest, ATilingPatternOfShapesBecomesItsTilesClippedToThePath)
{
    PDFTestWriter w;
    const int pattern = w.addStream("<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 "
                                    "/Resources << >> >>",
                                    "0 0 2 2 re f");
    const QByteArray pdf = pdftest::pdfWithContent(w, "/Pattern cs /P scn 10 10 50 30 re f 0 0 1 rg 100 10 20 20 re f",
                                                   "<< /Pattern << /P " + std::to_string(pattern) + " 0 R >> >>");
    const auto delegate = import(pdf);
    EXPECT_TRUE(delegate->lastIssues.empty());
    ASSERT_EQ(delegate->finishedCanvases.size(), 1u);
    const auto &graphics = delegate->finishedCanvases[0]->rootGroup()->shapesAndGroups();
    ASSERT_EQ(graphics.size(), 2u);
    const auto tiles = std::dynamic_pointer_cast<QMGroup>(graphics[0]);
    ASSERT_TRUE(tiles && tiles->clip());
    pdftest::expectRect(tiles->clip()->rectInCanvasSpace(), {10, 10, 50, 30}, 0.05);
    // Columns 4 to 60 and rows 4 to 40 of the lattice, and the clip.
    EXPECT_EQ(tiles->shapes().size(), 15u * 10u + 1);
    EXPECT_FALSE(std::dynamic_pointer_cast<QMPathGraphic>(graphics[1])->fill()->isNull());
}

// An image pattern's cell turned and scaled: the graphic carries that turn and scale and
// still covers the path's place on the page.
TEST_F(QMPDFImporterTest, ARotatedScaledPatternCellKeepsTheShapeInPlace)
{
    auto importer = handImporter();
    // The outline's bounds in canvas space.
    auto outline = [](QMGraphic &graphic) {
        QMRectangularGraphic &rectangular = *graphic.asRectangularGraphic();
        qm::BezierPath path = rectangular.drawingPathInShape().value_or(qm::BezierPath());
        path.transform(rectangular.canvasFromShapeTransform());
        return path.bounds();
    };
    const qm::Rect place{100, 60, 40, 20};
    std::optional<qm::Rect> expected;
    for (const qm::AffineTransform &cell : {qm::AffineTransform(), qm::AffineTransform::rotationDegrees(30).scaled(2, 3),
                                             qm::AffineTransform::scaling(0.5, 0.5), qm::AffineTransform::rotationDegrees(180)}) {
        auto image = QMPDFImageLayer::layer();
        image->setImage(qm::Image::blank(4, 4));
        image->setTransformation(cell);
        auto cellGroup = QMPDFGroupLayer::layer();
        cellGroup->setSublayers({image});
        auto paint = QMPDFPaint::paint();
        paint->setPatternLayer(cellGroup);
        paint->setPatternStep({4, 4});
        auto graphic = importer->createGraphicFromLayer(pdfBezier(qm::BezierPath::rect(place), paint));
        ASSERT_TRUE(graphic);
        EXPECT_EQ(dynamic_cast<QMPathGraphic &>(*graphic).fillPatternType(), 1);
        // Where the untransformed cell puts the shape, every cell does.
        if (!expected)
            expected = outline(*graphic);
        EXPECT_TRUE(outline(*graphic).isClose(*expected, 1e-6)) << rectText(outline(*graphic)).toStdString();
    }
    EXPECT_NEAR(expected->width(), 40, 1e-9);
    importer->setCurrentCanvas(nullptr);
}

// The tiles of an image pattern start where the pattern's cells start on the page, not at the
// graphic's corner nor one step from it.
TEST_F(QMPDFImporterTest, ImagePatternTilesFallOnThePatternsCells)
{
    auto importer = handImporter();
    const qm::Rect place{100, 60, 40, 20};
    for (const qm::AffineTransform &cell :
         {qm::AffineTransform::translation(3, 5), qm::AffineTransform::translation(-7, 122),
          qm::AffineTransform::translation(101, 59).scaled(2, 2), qm::AffineTransform::translation(4, 4)}) {
        SCOPED_TRACE(rectText(cell.applyToRect({0, 0, 4, 4})).toStdString());
        auto image = QMPDFImageLayer::layer();
        image->setImage(qm::Image::blank(4, 4));
        image->setTransformation(cell);
        auto cellGroup = QMPDFGroupLayer::layer();
        cellGroup->setSublayers({image});
        auto paint = QMPDFPaint::paint();
        paint->setPatternLayer(cellGroup);
        paint->setPatternStep({7, 7});
        auto graphic = importer->createGraphicFromLayer(pdfBezier(qm::BezierPath::rect(place), paint));
        ASSERT_TRUE(graphic);
        auto &path = dynamic_cast<QMPathGraphic &>(*graphic);
        QMRectangularGraphic &rectangular = *graphic->asRectangularGraphic();
        // The first tile's corner in page coordinates, measured from the cell's corner in tiles.
        const qm::Point tile = rectangular.groupFromShapeTransform().apply(
            qm::Point(rectangular.x() + path.fillPatternOffsetX(), rectangular.y() + path.fillPatternOffsetY()));
        const qm::Point corner = cell.apply(qm::Point());
        const qm::Size size = cell.applyToSize({4, 4});
        for (double tiles : {(tile.x - corner.x) / size.width, (tile.y - corner.y) / size.height})
            EXPECT_NEAR(tiles, std::round(tiles), 1e-6) << tile.x << ", " << tile.y;
    }
    importer->setCurrentCanvas(nullptr);
}

TEST_F(QMPDFImporterTest, TextShadowPaddingAndExpansion)
{
    auto importer = handImporter();
    auto textLayer = [](std::optional<qm::Shadow> shadow, double expansion, const QString &string = "Shadowed") {
        QMPDFTextAttributes attributes;
        attributes.font = qm::Font::withName(QStringLiteral("Helvetica"), 12).value_or(qm::Font());
        attributes.foregroundColor = qm::Color::rgb(0, 0, 0);
        attributes.shadow = shadow;
        attributes.expansion = expansion;
        QMPDFAttributedText text;
        text.append(string, attributes);
        auto layer = QMPDFTextLayer::layer();
        layer->setText(text);
        layer->setTransformation(qm::AffineTransform::translation(30, 40));
        return layer;
    };
    qm::Shadow shadow;
    shadow.offset = {2, -3};
    shadow.blurRadius = 4;
    auto plain = std::dynamic_pointer_cast<QMRectangle>(importer->createGraphicFromLayer(textLayer({}, 0)));
    auto shadowed = std::dynamic_pointer_cast<QMRectangle>(importer->createGraphicFromLayer(textLayer(shadow, 0)));
    auto stretched = std::dynamic_pointer_cast<QMRectangle>(importer->createGraphicFromLayer(textLayer({}, std::log(2.0))));
    auto twoLines = std::dynamic_pointer_cast<QMRectangle>(importer->createGraphicFromLayer(textLayer(shadow, 0, "a\nb")));
    ASSERT_TRUE(plain && shadowed && stretched && twoLines);
    EXPECT_EQ(plain->text(), "Shadowed");
    // 12 wider, 14 higher, moved by (-6, -7): the text stays where it was.
    EXPECT_TRUE(shadowed->rectInCanvasSpace().isClose(plain->rectInCanvasSpace().insetBy(-6, -7), 1e-9))
        << rectText(shadowed->rectInCanvasSpace()).toStdString() << " " << rectText(plain->rectInCanvasSpace()).toStdString();
    EXPECT_EQ(shadowed->horizontalAlignment(), 2);
    EXPECT_NEAR(stretched->scaleX(), 2 * plain->scaleX(), 1e-9);
    EXPECT_FALSE(twoLines->textOuterShadow()->isNull());
    importer->setCurrentCanvas(nullptr);
}

// A group clipped by text is clipped by the outline of its glyphs, where the text lies on an
// unturned canvas as on the imported page's.
TEST_F(QMPDFImporterTest, ATextClipBecomesTheOutlineOfItsGlyphs)
{
    auto importer = handImporter();
    QMPDFTextAttributes attributes;
    attributes.font = qm::Font::withName(QStringLiteral("Helvetica"), 40).value_or(qm::Font());
    attributes.foregroundColor = qm::Color::rgb(0, 0, 0);
    QMPDFAttributedText text;
    text.append(QStringLiteral("HI"), attributes);
    auto clip = QMPDFTextLayer::layer();
    clip->setText(text);
    clip->setTransformation(qm::AffineTransform::translation(30, 40));
    auto layer = QMPDFGroupLayer::layer();
    layer->setSublayers({pdfBezier(qm::BezierPath::rect({0, 0, 200, 100}), pdfPaint(1))});
    layer->setClip(clip);
    auto group = std::dynamic_pointer_cast<QMGroup>(importer->createGraphicFromLayer(layer));
    ASSERT_TRUE(group && group->clip());
    auto *outline = dynamic_cast<QMPathGraphic *>(group->clip());
    ASSERT_TRUE(outline);
    EXPECT_TRUE(outline->text().isEmpty());
    // The clip covers the glyphs the same text drawn as a text graphic shows.
    const auto drawn = std::dynamic_pointer_cast<QMRectangle>(importer->createGraphicFromLayer(clip));
    ASSERT_TRUE(drawn);
    std::optional<qm::BezierPath> glyphs = drawn->textBezierPathForConversion();
    std::optional<qm::BezierPath> clipped = outline->drawingPathInShape();
    ASSERT_TRUE(glyphs && clipped);
    glyphs->transform(drawn->canvasFromGroupTransform());
    clipped->transform(outline->canvasFromShapeTransform());
    EXPECT_TRUE(clipped->drawnBounds().isClose(glyphs->drawnBounds(), 0.01))
        << rectText(clipped->drawnBounds()).toStdString() << " against " << rectText(glyphs->drawnBounds()).toStdString();
    // Glyphs, not their box: the capitals stand on the baseline, well inside the line's height.
    EXPECT_LT(glyphs->drawnBounds().height(), 0.8 * drawn->height());
    importer->setCurrentCanvas(nullptr);
}

TEST_F(QMPDFImporterTest, FilesThatAreNoPDF)
{
    struct Case {
        QByteArray data;
        QString type;
        const char *message; // none: imports
    };
    const QByteArray pdf = pagesWithContents({"0 0 1 rg 10 10 50 30 re f"});
    const std::vector<Case> cases = {
        {"%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 8.0\nnewpath\n", QMUniformTypes::illustrator(),
         "Could not open the Adobe Illustrator file, because it was not exported with PDF compatibility."},
        // What qpdf found follows.
        {pdf.left(pdf.size() / 3), QMUniformTypes::pdf(),
         "Could not open the file as PDF. Unable to find trailer dictionary while recovering damaged file."},
        {pdf, QMUniformTypes::illustrator(), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        const auto delegate = import(c.data, c.type);
        if (c.message) {
            ASSERT_TRUE(delegate->failure);
            EXPECT_EQ(delegate->failure->message(), c.message);
        } else {
            EXPECT_FALSE(delegate->failure);
            EXPECT_EQ(delegate->finishedCanvases.size(), 1u);
        }
    }
    // Illustrator files go to this importer; a PDF named .ai imports as the PDF.
    EXPECT_EQ(QMImporter::importerSubclassForUTI(QMUniformTypes::illustrator())->name, QMPDFImporter::className());
    const QString ai = write("drawing.ai", pdf);
    auto delegate = recorder();
    EXPECT_TRUE(QMImporter::importURL(QUrl::fromLocalFile(ai), *document, nullptr, {}, delegate));
    finishImports();
    EXPECT_FALSE(delegate->failure);
    ASSERT_EQ(delegate->finishedCanvases.size(), 1u);
    EXPECT_EQ(delegate->finishedCanvases[0]->name(), "drawing Canvas");
}

// What a page may make its reader decode and build is counted before the work: past a budget
// the import fails naming the limit, within it the page imports. Bombs are small files.
TEST_F(QMPDFImporterTest, PagesPastTheirBudgetsFailNamingTheLimit)
{
    QByteArray rectangles, fewer;
    for (int i = 0; i < QMPDFPage::kMaxGraphics + 1; ++i) {
        const QByteArray rectangle = QByteArray::number(i % 200) + " 0 1 1 re f\n";
        rectangles += rectangle;
        if (i < 2000)
            fewer += rectangle;
    }
    // An image of more pixels than the page may decode: one flate stream of zero bytes.
    const auto imagePage = [](int side) {
        PDFTestWriter w;
        const int image = w.addStream("<< /Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " +
                                          std::to_string(side) +
                                          " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode >>",
                                      PDFTestWriter::deflatedZeros(qint64(side) * side));
        const int content = w.addStream("<< >>", "q 200 0 0 100 0 0 cm /Im Do Q");
        w.addPage("<< /MediaBox [0 0 200 100] /Resources << /XObject << /Im " + std::to_string(image) +
                  " 0 R >> >> /Contents " + std::to_string(content) + " 0 R >>");
        return w.write();
    };
    // Content that inflates past its limit: blanks, deflated.
    const auto blankPage = [](qint64 size) {
        PDFTestWriter w;
        QByteArray blanks(size, ' ');
        blanks += "0 0 1 rg 10 10 50 30 re f";
        const int content = w.addStream("<< /Filter /FlateDecode >>", PDFTestWriter::deflate(blanks));
        w.addPage("<< /MediaBox [0 0 200 100] /Contents " + std::to_string(content) + " 0 R >>");
        return w.write();
    };
    const auto widePage = [](int width) {
        PDFTestWriter w;
        const int content = w.addStream("<< >>", "0 0 1 rg 10 2 50 6 re f");
        w.addPage("<< /MediaBox [0 0 " + std::to_string(width) + " 10] /Contents " + std::to_string(content) + " 0 R >>");
        return w.write();
    };
    const struct {
        const char *name;
        QByteArray pdf;
        QString failure; // empty: imports
        QString warning = {};
    } cases[] = {
        {"graphics past the limit", pagesWithContents({rectangles}), "Page 1 draws more than 50000 graphics."},
        {"graphics within it", pagesWithContents({fewer}), {}},
        {"an image past the pixel limit reads at a lower resolution", imagePage(7200), {}, "Large Images"},
        {"an image past what a lower resolution may read whole", imagePage(8200),
         "The images of page 1 hold more than 50 million pixels."},
        {"an image within it", imagePage(2000), {}},
        {"content past its size", blankPage(QMPDFParser::kMaxContentDataSize), "The content of page 1 is larger than 32 MB."},
        {"content within it", blankPage(1 << 20), {}},
        {"a page past the largest canvas", widePage(30000),
         "Page 1 measures 30000 × 10 points, past the largest canvas of 20000 points a side."},
        {"a page as large as the largest canvas", widePage(20000), {}},
        // Written by hand: a page box number past any integer leaves the page object unreadable.
        {"a page that cannot be read",
         "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
         "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
         "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100000000000000000000 1] >> endobj\n"
         "trailer << /Root 1 0 R >>\n%%EOF\n",
         "Page 1 cannot be read."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto delegate = import(c.pdf);
        if (c.failure.isEmpty()) {
            EXPECT_FALSE(delegate->failure) << delegate->failure->message().toStdString();
            EXPECT_EQ(delegate->finishedCanvases.size(), 1u);
            QStringList subjects;
            for (const QMImportIssue &issue : delegate->lastIssues)
                subjects << issue.subject();
            EXPECT_EQ(subjects.contains(c.warning), !c.warning.isEmpty()) << subjects.join(u',').toStdString();
        } else {
            ASSERT_TRUE(delegate->failure);
            EXPECT_EQ(delegate->failure->message(), c.failure);
        }
    }
}

} // namespace
