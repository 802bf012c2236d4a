/*
 * Finds a tiling pattern among a content's resources, scans its cell and repeats that cell over a
 * painted path. Loading is queued as an operation that fills the shared paint with the cell's
 * frame, step, transform and layers; both ways of drawing read them back from the paint and give
 * nothing while it has no cell. One way copies the cell's layers to the lattice positions under a
 * clip, within the page's graphics budget. The other reduces the cell to one average colour with
 * partial alpha.
 */
#include "import/pdf/QMPDFTilingPattern.h"

#include <cmath>

#include "import/pdf/QMPDFBezierLayer.h"
#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFGeometry.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFPage.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFPaintDrawing.h"
#include "import/pdf/QMPDFStream.h"
#include "platform/DrawingContext.h"

namespace {

const QMPDFObject &patternEntry(const QMPDFStream &stream, const char *key)
{
    static const QMPDFObject none;
    auto it = stream.dictionary().find(QString::fromLatin1(key));
    return it == stream.dictionary().end() ? none : it->second;
}

// Shapes of an uncoloured pattern's cell take the colour given with the pattern.
void recolor(QMPDFLayer &layer, const QMPDFColor &color)
{
    if (auto *group = dynamic_cast<QMPDFGroupLayer *>(&layer)) {
        for (const auto &sublayer : group->sublayers())
            recolor(*sublayer, color);
    } else if (auto *bezier = dynamic_cast<QMPDFBezierLayer *>(&layer)) {
        for (QMPDFPaint *paint : {bezier->fill().get(), bezier->stroke().get()}) {
            if (!paint)
                continue;
            paint->setColorSpace(color.colorSpace());
            paint->setSolidColor(color);
        }
    }
}

// Cells are drawn from this many pixels a side when averaged.
constexpr int kAveragedCellSide = 16;

} // namespace

std::shared_ptr<QMPDFStream> QMPDFTilingPattern::tilingPatternForName(QMPDFContent &content, const QString &name,
                                                                      bool *colored)
{
    std::shared_ptr<QMPDFStream> pattern = content.resource(QStringLiteral("Pattern"), name).toStream();
    if (pattern && patternEntry(*pattern, "PatternType").toInteger(0) == 1) {
        // Written just when a tiling pattern is found, so on failure the caller's value stays as
        // it was. A missing PaintType reads as 0 and counts as uncoloured.
        if (colored)
            *colored = patternEntry(*pattern, "PaintType").toInteger(0) == 1;
        return pattern;
    }
    if (content.page())
        content.page()->reportLimitedSupport(QStringLiteral("Tiling Patterns"));
    return nullptr;
}

void QMPDFTilingPattern::loadTilingPattern(QMPDFContent &content, std::shared_ptr<QMPDFStream> pattern,
                                           std::optional<QMPDFColor> color, std::shared_ptr<QMPDFPaint> paint)
{
    if (!pattern || !paint)
        return;
    content.addOperation([pattern = std::move(pattern), color = std::move(color), paint](QMPDFContent &c) {
        if (!c.canScanNestedStream(*pattern))
            return;
        QMPDFContent nested(pattern, c, true);
        paint->setPatternFrame(nested.rect());
        paint->setPatternColor(color);
        paint->setPatternStep({patternEntry(*pattern, "XStep").toDouble(0), patternEntry(*pattern, "YStep").toDouble(0)});
        // Taken before the scan, because operators inside the cell may change the nested graphics
        // state's transform.
        paint->setPatternTransform(nested.graphicsState()->transform());
        nested.scan();
        std::shared_ptr<QMPDFGroupLayer> root = nested.rootGroupLayer();
        paint->setPatternLayer(root);
    });
}

qm::AffineTransform QMPDFTilingPattern::Tiles::shift(double i, double j) const
{
    // Goes from page to pattern space, steps there and returns: the cell's layers already lie in
    // page space, while the lattice is regular in pattern space. With i and j at 0 the two
    // matrices cancel.
    return qm::AffineTransform::concat(
        qm::AffineTransform::concat(toPattern, qm::AffineTransform::translation(i * step.x, j * step.y)), toPage);
}

std::optional<QMPDFTilingPattern::Tiles> QMPDFTilingPattern::tilesCovering(const QMPDFPaint &paint, const qm::Rect &area)
{
    const qm::AffineTransform &toPage = paint.patternTransform();
    std::optional<qm::AffineTransform> toPattern = toPage.inverted();
    const qm::Rect cell = paint.patternFrame();
    const double xStep = std::abs(paint.patternStep().x), yStep = std::abs(paint.patternStep().y);
    // Written as !(step > 0) so that NaN is refused along with zero.
    if (!toPattern || cell.isNull() || !(xStep > 0) || !(yStep > 0) || area.isNull())
        return std::nullopt;
    // The cells whose frames meet the area, in pattern space.
    const qm::Rect covered = toPattern->applyToRect(area);
    // Rounds outwards, so a column or row just outside the area may be included. With a cell from
    // 0 to 10, a step of 10 and an area from 25 to 42, i0 is floor(1.5) = 1 and i1 is ceil(4.2) =
    // 5.
    Tiles tiles{std::floor((covered.minX() - cell.maxX()) / xStep), std::ceil((covered.maxX() - cell.minX()) / xStep),
                std::floor((covered.minY() - cell.maxY()) / yStep), std::ceil((covered.maxY() - cell.minY()) / yStep),
                *toPattern, toPage, {xStep, yStep}};
    if (!std::isfinite(tiles.count()))
        return std::nullopt;
    return tiles;
}

std::shared_ptr<QMPDFGroupLayer> QMPDFTilingPattern::tiledLayer(QMPDFContent &content, const QMPDFPaint &paint,
                                                                const qm::BezierPath &path)
{
    const std::shared_ptr<QMPDFGroupLayer> &cell = paint.patternLayer();
    std::optional<Tiles> tiles = cell ? tilesCovering(paint, path.bounds()) : std::nullopt;
    if (!tiles || tiles->count() > QMPDFPaintDrawing::kMaxPatternTiles)
        return nullptr;
    // Cells drawing past their frame are clipped to it, one group and clip per tile more.
    qm::BezierPath frame = qm::BezierPath::rect(paint.patternFrame());
    frame.transform(tiles->toPage);
    const qm::Rect drawn = cell->frame();
    // Compared in page space, where both rectangles lie; the frame is grown by 0.01 a side so that
    // rounding alone does not cost two extra layers per tile.
    const bool clipsCells = !drawn.isNull() && !frame.bounds().insetBy(-0.01, -0.01).containsRect(drawn);
    // The cell's root group is not copied, hence the -1. Three plain shapes over 12 tiles take 2 +
    // 3 * 12 = 38 graphics, or 2 + 5 * 12 = 62 when clipped.
    const double perTile = double(QMPDFGroupLayer::countLayers(cell.get())) - 1 + (clipsCells ? 2 : 0);
    // The group, its clip and the tiles.
    const double graphics = 2 + perTile * tiles->count();
    // The comparison in double comes first, so a huge total is refused before the cast to qint64.
    // Nothing is built until the reservation succeeds.
    if (content.page() && (graphics > double(content.page()->remainingGraphics()) ||
                           !content.page()->reserveGraphics(qint64(graphics) - 1)))
        return nullptr;
    auto group = QMPDFGroupLayer::layer();
    auto clip = QMPDFBezierLayer::layer();
    qm::BezierPath clipPath = path;
    clipPath.setLineWidth(0);
    clip->setPath(std::move(clipPath));
    group->setClip(std::move(clip));
    // Carried over by hand, as the loop copies the cell's sublayers and not the group that holds
    // this opacity.
    group->setOpacity(cell->opacity());
    for (double j = tiles->j0; j <= tiles->j1; ++j) {
        for (double i = tiles->i0; i <= tiles->i1; ++i) {
            const qm::AffineTransform shift = tiles->shift(i, j);
            std::vector<std::shared_ptr<QMPDFLayer>> layers;
            for (const auto &layer : cell->sublayers()) {
                // Each tile changes a copy; the cell's own layers must stay as scanned for the
                // next tile.
                std::shared_ptr<QMPDFLayer> tile = layer->copy();
                tile->transform(shift);
                if (paint.patternColor())
                    recolor(*tile, *paint.patternColor());
                layers.push_back(std::move(tile));
            }
            if (clipsCells) {
                auto clipped = QMPDFGroupLayer::layer();
                auto tileFrame = QMPDFBezierLayer::layer();
                qm::BezierPath framePath = frame;
                framePath.transform(shift);
                framePath.setLineWidth(0);
                tileFrame->setPath(std::move(framePath));
                clipped->setClip(std::move(tileFrame));
                clipped->setSublayers(std::move(layers));
                group->mutableSublayers().push_back(std::move(clipped));
            } else {
                for (auto &layer : layers)
                    group->mutableSublayers().push_back(std::move(layer));
            }
        }
    }
    return group;
}

std::optional<qm::Color> QMPDFTilingPattern::averageColor(const QMPDFPaint &paint)
{
    const std::shared_ptr<QMPDFGroupLayer> &cell = paint.patternLayer();
    if (!cell || paint.patternFrame().isNull())
        return std::nullopt;
    qm::BezierPath frame = qm::BezierPath::rect(paint.patternFrame());
    frame.transform(paint.patternTransform());
    const qm::Rect area = frame.bounds();
    std::unique_ptr<qm::DrawingContext> bitmap = qm::DrawingContext::makeBitmap(kAveragedCellSide, kAveragedCellSide);
    if (!bitmap || !(area.width() > 0) || !(area.height() > 0))
        return std::nullopt;
    // A page point is moved by the area's corner first and scaled second: with minX 100 and width
    // 32, x = 116 lands on pixel 8 of 16.
    bitmap->scaleCTM(kAveragedCellSide / area.width(), kAveragedCellSide / area.height());
    bitmap->translateCTM(-area.minX(), -area.minY());
    bitmap->clipToPath(frame);
    cell->draw(*bitmap);
    const qm::Image image = bitmap->takeImage();
    double red = 0, green = 0, blue = 0, alpha = 0;
    for (int y = 0; y < image.pixelsHigh(); ++y) {
        const uint32_t *row = image.constRow(y);
        for (int x = 0; x < image.pixelsWide(); ++x) {
            alpha += double(row[x] >> 24);
            red += double((row[x] >> 16) & 0xff);
            green += double((row[x] >> 8) & 0xff);
            blue += double(row[x] & 0xff);
        }
    }
    // A cell that drew nothing ends here, before the divisions by alpha.
    if (!(alpha > 0))
        return qm::Color::rgb(0, 0, 0, 0);
    // Share of full opacity over all pixels. If 128 of the 256 are opaque red, alpha and red both
    // sum to 32640, so coverage is 0.5 while red / alpha gives 1.
    const double coverage = alpha / (255.0 * image.pixelsWide() * image.pixelsHigh());
    // An uncoloured pattern's colour replaces the drawn one, and the drawing supplies coverage
    // alone; if that colour yields no value, the average below is used.
    if (std::optional<qm::Color> color = paint.patternColor() ? paint.patternColor()->color() : std::nullopt)
        return qm::Color::rgb(color->red, color->green, color->blue, coverage);
    return qm::Color::rgb(red / alpha, green / alpha, blue / alpha, coverage);
}
