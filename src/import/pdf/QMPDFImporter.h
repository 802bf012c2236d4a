#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "import/QMMultipageImporter.h"

class QMGraphic;
class QMGroup;
class QMPDFBezierLayer;
class QMPDFDocument;
class QMPDFGroupLayer;
class QMPDFImageLayer;
class QMPDFLayer;
class QMPDFPage;
class QMPDFPaint;
class QMPDFTextLayer;
struct QMPDFTextAttributes;
class QMPathGraphic;
class QMProgress;

// PDF documents, and Illustrator files saved with PDF content: every page becomes a canvas.
// Each page is scanned into a layer tree, simplified (QMPDFOptimizer) and converted: groups
// with clip, mask, opacity, blend mode and shadow; paths through shape recognition; image
// and text rectangles. What the conversion cannot carry is collected per page and reported
// as warnings naming the pages.
class QMPDFImporter : public QMMultipageImporter {
public:
    static QString className() { return QStringLiteral("QMPDFImporter"); }
    static QString mainUTI();
    static bool isAdobeIllustratorUTI(const QString &type);
    // Registers the class at its place in the importer registry (after Photoshop).
    static void registerImporterClass();

    QMPDFImporter(const QByteArray &data, const QString &type, QMDocument &document);
    ~QMPDFImporter() override;

    QString typeDescription() const override { return QMImporter::typeDescription() + QStringLiteral(" Document"); }
    void setup() override;
    // The document's own title when it has one.
    QString title() const override;
    // The page being imported's frame; before and after, the frame of all pages.
    qm::Size size() const override;
    std::size_t numberOfPages() const override;
    qm::Size sizeForPageAtIndex(std::size_t index) const override;
    bool import() override;
    bool importPageAtIndex(std::size_t index) override;

    const std::shared_ptr<QMPDFDocument> &PDF() const { return m_PDF; }
    QMPDFPage *currentPage() const { return m_currentPage; }

    std::shared_ptr<QMGraphic> createGraphicFromLayer(const std::shared_ptr<QMPDFLayer> &layer);
    std::shared_ptr<QMGraphic> createGroupFromLayer(const QMPDFGroupLayer &layer);
    std::shared_ptr<QMGraphic> createPathGraphicFromLayer(const QMPDFBezierLayer &layer);
    // A filled dot for a stroked path of a single point with round caps; none otherwise.
    static std::shared_ptr<QMPDFBezierLayer> dotOfStrokedPoint(const QMPDFBezierLayer &layer);
    std::shared_ptr<QMGraphic> createImageRectFromLayer(const QMPDFImageLayer &layer);
    std::shared_ptr<QMGraphic> createTextRectFromLayer(const QMPDFTextLayer &layer);
    // Stroked text as the outline of its glyphs (filled too when the text is), since the
    // model's text draws no outline; none for text that is only filled.
    std::shared_ptr<QMGraphic> createOutlineOfText(const QMPathGraphic &label, const QMPDFTextAttributes &attributes);
    // One text graphic per line of a layer of several; the first of them.
    std::shared_ptr<QMGraphic> createTextRectsForLinesOfLayer(const QMPDFTextLayer &layer);
    // The outline of a text layer's glyphs as its text graphics would draw them, without fill
    // or stroke: the clip of a text clip, and text drawn by its stroke alone.
    std::shared_ptr<QMGraphic> createOutlineFromTextLayer(const QMPDFTextLayer &layer);
    void applyGradientFill(const QMPDFPaint &paint, QMPathGraphic &graphic);
    void applyImageFill(const QMPDFPaint &paint, QMPathGraphic &graphic);
    // Sets the tiled fill's offset so that its tiles fall where the pattern's cells fall on the
    // page; the graphic is in its final place.
    void alignImageFill(const QMPDFImageLayer &cell, QMPathGraphic &graphic);
    // Widens a one-line label by its shadow's reach on each side, so the shadow is not cut off.
    void padLabelForShadow(QMPathGraphic &text, const std::optional<qm::Shadow> &shadow);
    // Goes into the group being filled (the canvas at the top level) when that group ends.
    void addGraphicToCurrentGroup(const std::shared_ptr<QMGraphic> &graphic);
    // A layer, plus for a group its sublayers and clip, recursively; masks do not count.
    static std::size_t countLayers(const QMPDFLayer *layer);

private:
    struct OpenGroup {
        std::shared_ptr<QMGroup> group; // none: the canvas
        std::vector<std::shared_ptr<QMGraphic>> graphics;
    };
    // Hands the innermost open group what was added to it.
    void closeGroup();

    std::shared_ptr<QMPDFDocument> m_PDF;
    QMPDFPage *m_currentPage = nullptr;
    std::optional<std::size_t> m_pageIndex;
    std::vector<OpenGroup> m_openGroups;
    std::shared_ptr<QMProgress> m_layersProgress;
    // Pixels the page's images may still grow by to stay sharp where they are enlarged.
    qint64 m_sharpPixelsLeft = 0;
    // While set, text graphics are not added: their glyphs' outlines gather here instead.
    std::optional<qm::BezierPath> m_textOutline;
};

// Registers the PDF and EPS importers. Only the programs that import documents of pages link
// this module and call it at start-up: the plain command line hands such sources to one of them,
// so it never maps qpdf and its TLS chain.
void QMRegisterPageImporters();
