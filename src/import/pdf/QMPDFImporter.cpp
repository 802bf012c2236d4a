#include "import/pdf/QMPDFImporter.h"

#include <cmath>

#include "document/QMCanvas.h"
#include "foundation/QMProgress.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMRectangularGraphic.h"
#include "import/QMUniformTypes.h"
#include "import/pdf/QMEPSImporter.h"
#include "import/pdf/QMIndexSetAdditions.h"
#include "import/pdf/QMPDFAttributedText.h"
#include "import/pdf/QMPDFBezierLayer.h"
#include "import/pdf/QMPDFDocument.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFImage.h"
#include "import/pdf/QMPDFImageLayer.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFTextLayer.h"
#include "import/shapes/ImportNumerics.h"
#include "library/QMImage.h"
#include "library/QMNullItem.h"

namespace {

// Images repeat their pixels to stay sharp up to these many pixels each, and on each page.
constexpr qint64 kMaxSharpImagePixels = 4'000'000;
constexpr qint64 kMaxSharpPagePixels = 16'000'000;

// The distinct values of one attribute over the text, in order of first appearance.
template <typename Value, typename Read>
std::vector<Value> distinctAttributeValues(const QMPDFAttributedText &text, Read read)
{
    std::vector<Value> values;
    for (const QMPDFAttributedText::Run &run : text.runs()) {
        Value value = read(run.attributes);
        if (std::find(values.begin(), values.end(), value) == values.end())
            values.push_back(std::move(value));
    }
    return values;
}

} // namespace

QString QMPDFImporter::mainUTI()
{
    return QMUniformTypes::pdf();
}

bool QMPDFImporter::isAdobeIllustratorUTI(const QString &type)
{
    return QMUniformTypes::conformsTo(type, QMUniformTypes::illustrator());
}

void QMPDFImporter::registerImporterClass()
{
    QMImporter::registerImporterClass({
        className(),
        {QMMultipageImporter::className()},
        2,
        mainUTI(),
        [](const QString &type) { return QMUniformTypes::conformsTo(type, mainUTI()) || isAdobeIllustratorUTI(type); },
        [](const QByteArray &data, const QString &type, QMDocument &document) -> QMImporter::Ptr {
            return std::make_shared<QMPDFImporter>(data, type, document);
        },
    });
}

void QMRegisterPageImporters()
{
    QMPDFImporter::registerImporterClass();
    QMEPSImporter::registerImporterClass();
}

QMPDFImporter::QMPDFImporter(const QByteArray &data, const QString &type, QMDocument &document)
    : QMMultipageImporter(data, type, document)
{
}

QMPDFImporter::~QMPDFImporter() = default;

void QMPDFImporter::setup()
{
    QString error;
    m_PDF = QMPDFDocument::documentWithData(data(), &error);
    if (!m_PDF) {
        // What qpdf found follows as a sentence of its own; it may quote the file, so only
        // printable characters are kept, and a few hundred of them.
        error.truncate(300);
        for (QChar &c : error)
            if (!c.isPrint())
                c = QLatin1Char(' ');
        error = error.simplified();
        if (!error.isEmpty()) {
            error[0] = error[0].toUpper();
            if (!error.endsWith(QLatin1Char('.')))
                error += QLatin1Char('.');
            error.prepend(QLatin1Char(' '));
        }
        registerImportFailure(isAdobeIllustratorUTI(UTI())
                                  ? QStringLiteral("Could not open the Adobe Illustrator file, because it was not "
                                                   "exported with PDF compatibility.")
                                  : QStringLiteral("Could not open the file as PDF.") + error);
        return;
    }
    // A locked document shows no pages; saying why beats an empty canvas.
    if (m_PDF->isEncrypted() && !m_PDF->isUnlocked()) {
        registerImportFailure(QStringLiteral("Could not open the file, because it is encrypted and needs a password."));
        return;
    }
    // The document keeps what it needs of the bytes.
    releaseData();
}

QString QMPDFImporter::title() const
{
    if (m_PDF && !m_PDF->title().isEmpty())
        return m_PDF->title();
    return QMImporter::title();
}

qm::Size QMPDFImporter::size() const
{
    if (!m_PDF)
        return {};
    // Each page's canvas takes its own page's size, not that of the largest page.
    if (m_pageIndex)
        return sizeForPageAtIndex(*m_pageIndex);
    const qm::Rect frame = m_PDF->frame();
    return frame.isNull() ? qm::Size() : frame.size;
}

std::size_t QMPDFImporter::numberOfPages() const
{
    return m_PDF ? m_PDF->pages().size() : 0;
}

qm::Size QMPDFImporter::sizeForPageAtIndex(std::size_t index) const
{
    if (!m_PDF || index >= m_PDF->pages().size())
        return {};
    return m_PDF->pages()[index]->frame().size;
}

bool QMPDFImporter::import()
{
    const bool imported = QMMultipageImporter::import();
    m_pageIndex.reset();
    for (const QMPDFIssue &issue : m_PDF->collectIssues()) {
        QString place;
        if (!issue.pages().empty())
            place = QStringLiteral("page%1 %2")
                        .arg(issue.pages().size() > 1 ? QStringLiteral("s") : QString(), QMIndexDescription(issue.pages()));
        registerIssue(QMImportIssue(QMImportIssue::Warning, issue.type(), issue.label(), place, issue.message()));
    }
    return imported;
}

bool QMPDFImporter::importPageAtIndex(std::size_t index)
{
    m_pageIndex = index;
    m_currentPage = m_PDF->pages().at(index).get();
    // A page whose object cannot be read (a number past any integer, say) has nothing to show.
    if (m_currentPage->underlying().type() != QMPDFObjectRef::Type::Dictionary) {
        registerImportFailure(QStringLiteral("Page %1 cannot be read.").arg(index + 1));
        m_currentPage = nullptr;
        return false;
    }
    // A page past the largest canvas would be cut to it, its content drawn off the canvas.
    const qm::Size side = m_currentPage->frame().size;
    if (!(side.width <= QMCanvas::kMaximumCanvasSize && side.height <= QMCanvas::kMaximumCanvasSize)) {
        registerImportFailure(QStringLiteral("Page %1 measures %2 × %3 points, past the largest canvas of %4 points a side.")
                                  .arg(index + 1)
                                  .arg(side.width, 0, 'g', 6)
                                  .arg(side.height, 0, 'g', 6)
                                  .arg(QMCanvas::kMaximumCanvasSize));
        m_currentPage = nullptr;
        return false;
    }

    startProgressPhase(QStringLiteral("Parsing"), 0.15);
    const std::shared_ptr<QMPDFGroupLayer> root = m_currentPage->scan();
    if (const auto phase = currentProgress())
        phase->finish();
    if (!m_currentPage->passedLimit().isEmpty()) {
        registerImportFailure(m_currentPage->passedLimit());
        m_currentPage = nullptr;
        return false;
    }
    if (isCancelled() || !root) {
        m_currentPage = nullptr;
        return false;
    }

    startProgressPhase(QStringLiteral("Optimizing"), 0.05);
    const bool flattened = root->optimizeForDocumentSize(size());
    if (const auto phase = currentProgress())
        phase->finish();
    if (isCancelled()) {
        m_currentPage = nullptr;
        return false;
    }

    const std::shared_ptr<QMProgress> importing = startProgressPhase(QStringLiteral("Importing"), 0.8);
    std::size_t count = countLayers(root.get());
    if (flattened && count > 0)
        --count;
    m_layersProgress = splitProgressTo(QStringLiteral("Layers"), double(std::max<std::size_t>(count, 1)));
    std::vector<std::shared_ptr<QMPDFLayer>> layers;
    if (flattened)
        layers = root->sublayers();
    else
        layers.push_back(root);
    m_openGroups.assign(1, OpenGroup());
    m_sharpPixelsLeft = kMaxSharpPagePixels;
    for (const std::shared_ptr<QMPDFLayer> &layer : layers) {
        createGraphicFromLayer(layer);
        if (isCancelled())
            break;
    }
    // The page's top-level graphics join the canvas in one change.
    while (!m_openGroups.empty())
        closeGroup();
    if (m_layersProgress)
        m_layersProgress->finish();
    m_layersProgress.reset();
    if (importing)
        importing->finish();
    m_currentPage = nullptr;
    return true;
}

void QMPDFImporter::closeGroup()
{
    OpenGroup open = std::move(m_openGroups.back());
    m_openGroups.pop_back();
    if (open.graphics.empty())
        return;
    if (open.group)
        open.group->addGraphics(open.graphics);
    else
        addGraphicsToCanvas(open.graphics);
}

void QMPDFImporter::addGraphicToCurrentGroup(const std::shared_ptr<QMGraphic> &graphic)
{
    if (m_layersProgress)
        m_layersProgress->advanceWorkBy(1);
    if (!graphic)
        return;
    if (m_openGroups.empty())
        addGraphicToCanvas(graphic);
    else
        m_openGroups.back().graphics.push_back(graphic);
}

std::size_t QMPDFImporter::countLayers(const QMPDFLayer *layer)
{
    return QMPDFGroupLayer::countLayers(layer);
}

std::shared_ptr<QMGraphic> QMPDFImporter::createGraphicFromLayer(const std::shared_ptr<QMPDFLayer> &layer)
{
    if (!layer)
        return nullptr;
    if (const auto *group = dynamic_cast<const QMPDFGroupLayer *>(layer.get()))
        return createGroupFromLayer(*group);
    if (const auto *bezier = dynamic_cast<const QMPDFBezierLayer *>(layer.get()))
        return createPathGraphicFromLayer(*bezier);
    if (const auto *image = dynamic_cast<const QMPDFImageLayer *>(layer.get()))
        return createImageRectFromLayer(*image);
    if (const auto *text = dynamic_cast<const QMPDFTextLayer *>(layer.get()))
        return createTextRectFromLayer(*text);
    return nullptr;
}

std::shared_ptr<QMGraphic> QMPDFImporter::createGroupFromLayer(const QMPDFGroupLayer &layer)
{
    std::shared_ptr<QMGroup> group = createGroupWithName(QString());
    if (!group)
        return nullptr;
    group->setBlendMode(layer.blendMode());
    group->setAlpha(layer.opacity());
    group->setShadow(libraryShadowForNSShadow(layer.shadow()));
    addGraphicToCurrentGroup(group);
    m_openGroups.push_back({group, {}});
    group->willChangeDimensions();
    for (const std::shared_ptr<QMPDFLayer> &sublayer : layer.sublayers())
        createGraphicFromLayer(sublayer);
    if (layer.mask()) {
        // The mask's content keeps the group's other children only where it is opaque.
        if (auto mask = std::dynamic_pointer_cast<QMGroup>(createGraphicFromLayer(layer.mask())))
            mask->setBlendMode(22);
    }
    const auto *textClip = dynamic_cast<const QMPDFTextLayer *>(layer.clip().get());
    std::shared_ptr<QMGraphic> clip = textClip ? createOutlineFromTextLayer(*textClip) : nullptr;
    if (!clip)
        clip = createGraphicFromLayer(layer.clip());
    if (clip && !clip->asRectangularGraphic())
        clip = nullptr;
    closeGroup();
    if (clip) {
        group->setClip(clip);
        clip->setName(availableName(QStringLiteral("Clip"), true, QString()));
    }
    group->didChangeDimensions();
    return group;
}

std::shared_ptr<QMGraphic> QMPDFImporter::createPathGraphicFromLayer(const QMPDFBezierLayer &layer)
{
    if (const std::shared_ptr<QMPDFBezierLayer> dot = dotOfStrokedPoint(layer))
        return createPathGraphicFromLayer(*dot);
    qm::BezierPath path = layer.path();
    const std::shared_ptr<QMPDFPaint> &fill = layer.fill();
    double sx = 1, sy = 1, degrees = 0;
    if (fill && fill->patternImageLayer()) {
        const qm::AffineTransform &cell = fill->patternImageLayer()->transformation();
        const qm::Size scale = QMTransformScale(cell);
        sx = scale.width;
        sy = scale.height;
        degrees = QMRadiansToDegrees(QMTransformRotation(cell));
        if (std::abs(degrees) == 180) {
            degrees = 0;
            sx = -sx;
            sy = -sy;
        }
        if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy))
            sx = sy = 1, degrees = 0;
    }
    // The model turns and scales the graphic about its anchor: the path is turned back here
    // (about the page's origin) and the anchor is mapped forward again below.
    const qm::AffineTransform cellTransform = qm::AffineTransform::rotationDegrees(degrees).scaled(sx, sy);
    path.transform(qm::AffineTransform().scaled(1 / sx, 1 / sy).rotatedByDegrees(-degrees));
    std::shared_ptr<QMGraphic> graphic = createGraphicFromPath(path);
    if (!graphic)
        return nullptr;
    auto *pathGraphic = dynamic_cast<QMPathGraphic *>(graphic.get());
    if (QMRectangularGraphic *rectangular = graphic->asRectangularGraphic(); rectangular && (sx != 1 || sy != 1 || degrees != 0)) {
        rectangular->setRotation(rectangular->rotation() + degrees);
        rectangular->setScaleX(rectangular->scaleX() * sx);
        rectangular->setScaleY(rectangular->scaleY() * sy);
        rectangular->setAnchor(cellTransform.apply(rectangular->anchor()));
    }
    if (!pathGraphic)
        return graphic;
    if (fill) {
        if (fill->isSolidColor())
            pathGraphic->setFill(libraryColorForNSColor(fill->solidColor()->color(), IntentFill));
        else if (fill->isGradient())
            applyGradientFill(*fill, *pathGraphic);
        else if (fill->isPattern())
            applyImageFill(*fill, *pathGraphic);
    }
    const std::shared_ptr<QMPDFPaint> &stroke = layer.stroke();
    const QMLibraryItemPtr strokeColor = stroke && stroke->isSolidColor()
                                             ? libraryColorForNSColor(stroke->solidColor()->color(), IntentStroke)
                                             : QMLibraryItemPtr(QMNullItem::nullItem());
    pathGraphic->setStrokeColor(strokeColor);
    const QMLibraryItemPtr shadow = libraryShadowForNSShadow(layer.shadow());
    if (pathGraphic->fill() && !pathGraphic->fill()->isNull())
        pathGraphic->setFillOuterShadow(shadow);
    else if (!strokeColor->isNull())
        pathGraphic->setStrokeShadow(shadow);
    flipGraphicIfNeeded(*graphic);
    if (fill && fill->patternImageLayer() && pathGraphic->fillPatternType() == 1)
        alignImageFill(*fill->patternImageLayer(), *pathGraphic);
    addGraphicToCurrentGroup(graphic);
    return graphic;
}

std::shared_ptr<QMPDFBezierLayer> QMPDFImporter::dotOfStrokedPoint(const QMPDFBezierLayer &layer)
{
    const qm::BezierPath &path = layer.path();
    const double width = path.lineWidth();
    if (!layer.stroke() || !(width > 0) || path.lineCap() != qm::LineCap::Round || path.elementCount() < 2)
        return nullptr;
    const qm::Point point = path.element(0).endPoint();
    for (int i = 0; i < path.elementCount(); ++i)
        for (int k = 0; k < path.element(i).pointCount(); ++k)
            if (path.element(i).points[k] != point)
                return nullptr;
    // Readers draw the round caps of a line of no length; its outline alone would be nothing.
    auto dot = QMPDFBezierLayer::layer();
    qm::BezierPath shape = qm::BezierPath::oval(qm::Rect(point.x - width / 2, point.y - width / 2, width, width));
    shape.setLineWidth(0);
    dot->setPath(std::move(shape));
    dot->setFill(layer.stroke());
    dot->setShadow(layer.shadow());
    return dot;
}

void QMPDFImporter::alignImageFill(const QMPDFImageLayer &cell, QMPathGraphic &graphic)
{
    QMRectangularGraphic *rectangular = graphic.asRectangularGraphic();
    if (!rectangular || !cell.image())
        return;
    const qm::Size tile = cell.image()->size();
    if (!(tile.width > 0) || !(tile.height > 0))
        return;
    // The cell's corner on the page (cells are laid out in page space), then on the canvas,
    // which a flipped canvas has moved down by the page's height, then in the graphic's shape
    // space, where the renderer lays the tiles out from the graphic's position.
    qm::Point corner = cell.transformation().apply(qm::Point());
    if (currentCanvas() && currentCanvas()->isFlipped())
        corner.y -= size().height;
    const qm::Point inShape = rectangular->shapeFromGroupTransform().apply(corner);
    auto phase = [](double offset, double period) {
        const double r = std::fmod(offset, period);
        return r < 0 ? r + period : r;
    };
    graphic.setFillPatternOffset(
        qm::Point(phase(inShape.x - rectangular->x(), tile.width), phase(inShape.y - rectangular->y(), tile.height)));
}

void QMPDFImporter::applyGradientFill(const QMPDFPaint &paint, QMPathGraphic &graphic)
{
    graphic.setFill(libraryGradientForNSGradient(paint.gradient()));
    const QMPDFGradientEndpoint &start = *paint.gradientStart();
    const QMPDFGradientEndpoint &end = *paint.gradientEnd();
    const bool radial = end.isRadial() || start.isRadial();
    graphic.setFillGradientType(radial ? 1 : 2);
    if (radial) {
        graphic.setFillGradientStartRadius(start.isRadial() ? start.radius() : 0);
        graphic.setFillGradientEndRadius(end.isRadial() ? end.radius() : 0);
    }
    const qm::AffineTransform transform = gradientTransformForGraphic(graphic);
    graphic.setFillGradientStartCenter(transform.apply(start.point()));
    graphic.setFillGradientEndCenter(transform.apply(end.point()));
}

void QMPDFImporter::applyImageFill(const QMPDFPaint &paint, QMPathGraphic &graphic)
{
    const std::shared_ptr<QMPDFImageLayer> &cell = paint.patternImageLayer();
    if (!cell || !cell->image()) {
        if (m_currentPage)
            m_currentPage->reportLimitedSupport(QStringLiteral("Tiling Patterns"));
        return;
    }
    graphic.setFillPatternType(1);
    graphic.setFillPatternOffset(paint.patternStep());
    graphic.setFill(libraryImageForNSImage(*cell->image(), 3, cell->JPEGData()));
}

std::shared_ptr<QMGraphic> QMPDFImporter::createImageRectFromLayer(const QMPDFImageLayer &layer)
{
    if (!layer.image())
        return nullptr;
    // Pictures have no opacity of their own: a translucent one comes in a group that has.
    if (layer.opacity() < 1 && std::isfinite(layer.opacity())) {
        auto opaque = std::make_shared<QMPDFImageLayer>(layer);
        opaque->setOpacity(1);
        auto group = QMPDFGroupLayer::layer();
        group->setOpacity(std::max(0.0, layer.opacity()));
        group->setSublayers({opaque});
        return createGroupFromLayer(*group);
    }
    qm::Image picture = *layer.image();
    qm::AffineTransform transform = layer.transformation();
    // PDF smooths an image only when it asks to be; the canvas and the code always do, so an
    // enlarged image comes in with its pixels repeated. JPEG data is kept as it came.
    if (!layer.interpolates() && layer.JPEGData().isEmpty()) {
        if (std::optional<QMPDFImage::SharpImage> sharp = QMPDFImage::sharpEnlargement(
                picture, transform, std::min(kMaxSharpImagePixels, m_sharpPixelsLeft))) {
            picture = std::move(sharp->image);
            m_sharpPixelsLeft -= qint64(picture.pixelsWide()) * picture.pixelsHigh();
            transform = transform.prepended(qm::AffineTransform::scaling(1.0 / sharp->xFactor, 1.0 / sharp->yFactor));
        }
    }
    const auto image = std::dynamic_pointer_cast<QMImage>(libraryImageForNSImage(picture, 3, layer.JPEGData()));
    std::shared_ptr<QMRectangle> rectangle = createImageRectangleWithImage(image);
    if (!rectangle)
        return nullptr;
    const double height = rectangle->height();
    transformGraphic(*rectangle, transform);
    flipGraphicIfNeeded(*rectangle);
    // The flip moves the outline down by its height, so the anchor is the transformed corner
    // above the origin, wherever a turn or mirror takes it.
    if (currentCanvas() && currentCanvas()->isFlipped() && !hasOriginAtTop())
        rectangle->setAnchor(transform.apply(qm::Point(0, height)) - qm::Point(0, size().height));
    addGraphicToCurrentGroup(rectangle);
    return rectangle;
}

std::shared_ptr<QMGraphic> QMPDFImporter::createTextRectFromLayer(const QMPDFTextLayer &layer)
{
    const QMPDFAttributedText &text = layer.text();
    if (text.length() == 0)
        return nullptr;
    if (text.string().contains(QLatin1Char('\n')))
        return createTextRectsForLinesOfLayer(layer);
    const auto fonts = distinctAttributeValues<qm::Font>(text, [](const QMPDFTextAttributes &a) { return a.font; });
    const auto colors = distinctAttributeValues<std::optional<qm::Color>>(
        text, [](const QMPDFTextAttributes &a) { return a.foregroundColor; });
    const auto shadows = distinctAttributeValues<std::optional<qm::Shadow>>(
        text, [](const QMPDFTextAttributes &a) { return a.shadow; });
    const auto expansions = distinctAttributeValues<double>(text, [](const QMPDFTextAttributes &a) { return a.expansion; });
    const auto rises = distinctAttributeValues<double>(text, [](const QMPDFTextAttributes &a) { return a.baselineOffset; });
    const bool rich =
        fonts.size() > 1 || colors.size() > 1 || shadows.size() > 1 || expansions.size() > 1 || rises.size() > 1;
    if (rich && m_currentPage)
        m_currentPage->reportUnsupportedFeature(QStringLiteral("Rich Text"));
    const qm::Font font = fonts.empty() ? qm::Font() : fonts.front();
    const std::optional<qm::Color> color = colors.empty() ? std::nullopt : colors.front();
    const std::optional<qm::Shadow> shadow = shadows.empty() ? std::nullopt : shadows.front();
    const double expansion = expansions.empty() ? 0 : expansions.front();

    std::shared_ptr<QMRectangle> rectangle = createTextRectangleWithString(text.string(), font);
    if (!rectangle)
        return nullptr;
    rectangle->setFontColor(color ? libraryColorForNSColor(color, IntentText) : systemBlackColor());
    rectangle->setTextOuterShadow(libraryShadowForNSShadow(shadow));
    padLabelForShadow(*rectangle, shadow);
    // Turned and scaled about the text's origin, which the anchor must follow; a text set off
    // its baseline (Ts) is moved by as much.
    const double rise = rises.empty() || !std::isfinite(rises.front()) ? 0 : rises.front();
    const qm::AffineTransform transform =
        rise != 0 ? layer.transformation().prepended(qm::AffineTransform::translation(0, rise)) : layer.transformation();
    const qm::Point anchor = rectangle->anchor();
    transformGraphic(*rectangle, transform);
    rectangle->setAnchor(transform.apply(anchor));
    if (std::isfinite(expansion))
        rectangle->setScaleX(rectangle->scaleX() * std::exp(expansion));
    if (m_textOutline) {
        if (std::optional<qm::BezierPath> outline = rectangle->textBezierPathForConversion())
            m_textOutline->append(*outline);
        return rectangle;
    }
    flipGraphicIfNeeded(*rectangle);
    // Text graphics only fill their glyphs: outlined text comes in as the outline of its glyphs.
    if (std::shared_ptr<QMGraphic> outline = createOutlineOfText(*rectangle, text.attributesAt(0))) {
        addGraphicToCurrentGroup(outline);
        return outline;
    }
    addGraphicToCurrentGroup(rectangle);
    return rectangle;
}

std::shared_ptr<QMGraphic> QMPDFImporter::createOutlineOfText(const QMPathGraphic &label,
                                                              const QMPDFTextAttributes &attributes)
{
    if (!attributes.strokeColor || attributes.strokeWidth == 0 || !std::isfinite(attributes.strokeWidth))
        return nullptr;
    const std::optional<qm::BezierPath> glyphs = label.textBezierPathForConversion();
    if (!glyphs || glyphs->isEmpty())
        return nullptr;
    QMBezier::Ptr bezier = QMBezier::bezierWithBezierPath(*glyphs, currentCanvas().get());
    if (!bezier)
        return nullptr;
    bezier->setName(label.name());
    // A negative width strokes the filled text.
    bezier->setFill(attributes.strokeWidth < 0 ? label.fontColor() : QMLibraryItemPtr(QMNullItem::nullItem()));
    bezier->setStrokeColor(libraryColorForNSColor(attributes.strokeColor, IntentStroke));
    bezier->setStrokeWidth(std::abs(attributes.strokeWidth));
    if (attributes.strokeWidth < 0)
        bezier->setFillOuterShadow(label.textOuterShadow());
    else
        bezier->setStrokeShadow(label.textOuterShadow());
    return bezier;
}

std::shared_ptr<QMGraphic> QMPDFImporter::createTextRectsForLinesOfLayer(const QMPDFTextLayer &layer)
{
    // Text graphics space their lines by the font, PDF by its leading: each line becomes a text
    // of its own, a leading (the line's paragraph height) below the one before.
    const QMPDFAttributedText &text = layer.text();
    std::shared_ptr<QMGraphic> first;
    double drop = 0;
    for (int start = 0; start < text.length();) {
        int end = int(text.string().indexOf(QLatin1Char('\n'), start));
        if (end < 0)
            end = text.length();
        QMPDFAttributedText line;
        for (const QMPDFAttributedText::Run &run : text.runs()) {
            const int from = std::max(run.start, start), to = std::min(run.start + run.length, end);
            if (from < to)
                line.append(text.string().mid(from, to - from), run.attributes);
        }
        if (!line.string().trimmed().isEmpty()) {
            QMPDFTextLayer one;
            one.setText(std::move(line));
            one.setTransformation(layer.transformation().translated(0, -drop));
            std::shared_ptr<QMGraphic> graphic = createTextRectFromLayer(one);
            if (!first)
                first = graphic;
        }
        const QMPDFTextAttributes attributes = text.attributesAt(start);
        const double multiple = attributes.lineHeightMultiple > 0 ? attributes.lineHeightMultiple : 1;
        const double step = multiple * attributes.font.metrics().lineHeight;
        drop += std::isfinite(step) ? step : 0;
        start = end + 1;
    }
    return first;
}

std::shared_ptr<QMGraphic> QMPDFImporter::createOutlineFromTextLayer(const QMPDFTextLayer &layer)
{
    // A text graphic clips by its box and fills its glyphs: PDF clips by them, or strokes them.
    m_textOutline = qm::BezierPath();
    createTextRectFromLayer(layer);
    qm::BezierPath outline = std::move(*m_textOutline);
    m_textOutline.reset();
    // The glyphs' origins are moves that draw nothing; a path graphic would lose them and with
    // them its place.
    qm::BezierPath glyphs;
    glyphs.setWindingRule(outline.windingRule());
    const std::vector<qm::PathElement> &elements = outline.elements();
    for (size_t i = 0; i < elements.size(); ++i) {
        const qm::PathElement &e = elements[i];
        if (e.type == qm::PathElementType::MoveTo) {
            if (i + 1 < elements.size() && (elements[i + 1].type == qm::PathElementType::LineTo ||
                                            elements[i + 1].type == qm::PathElementType::CurveTo))
                glyphs.moveTo(e.points[0]);
        } else if (e.type == qm::PathElementType::LineTo) {
            glyphs.lineTo(e.points[0]);
        } else if (e.type == qm::PathElementType::CurveTo) {
            glyphs.curveTo(e.points[2], e.points[0], e.points[1]);
        } else {
            glyphs.closePath();
        }
    }
    if (glyphs.isEmpty())
        return nullptr;
    glyphs.setLineWidth(0);
    std::shared_ptr<QMGraphic> graphic = createGraphicFromPath(glyphs);
    if (!graphic)
        return nullptr;
    flipGraphicIfNeeded(*graphic);
    addGraphicToCurrentGroup(graphic);
    return graphic;
}

void QMPDFImporter::padLabelForShadow(QMPathGraphic &text, const std::optional<qm::Shadow> &shadow)
{
    QMRectangularGraphic *rectangular = text.asRectangularGraphic();
    if (!rectangular || !shadow || !shadow->hasColor || shadow->color.alpha == 0)
        return;
    for (QChar c : text.text()) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029)
            || c == QChar(0x85) || c == QChar(0x0b) || c == QChar(0x0c))
            return;
    }
    text.setHorizontalAlignment(2);
    const double px = std::abs(shadow->offset.width) + shadow->blurRadius;
    const double py = std::abs(shadow->offset.height) + shadow->blurRadius;
    rectangular->setAnchor(qm::Point(rectangular->anchorX() - px, rectangular->anchorY() - py));
    rectangular->setWidth(rectangular->width() + 2 * px);
    rectangular->setHeight(rectangular->height() + 2 * py);
}
