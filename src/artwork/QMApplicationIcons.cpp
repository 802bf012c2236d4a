/*
 * Renders the document and program pictures at a requested pixel size. Each drawing keeps its own
 * fixed square of points, and the scale passed to the image cache turns that square into the
 * wanted pixels. The artwork itself comes from the stylebook.
 */
#include "artwork/QMApplicationIcons.h"

#include "artwork/QMArtworkImageCache.h"
#include "artwork/QMStylebook.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"

using namespace qm;

namespace {

// The document picture is laid out on a square of this side.
constexpr double kDocumentSide = 1024;
// The pen is drawn for a toolbar button of this side.
constexpr double kToolbarSide = 32;

} // namespace

Image QMApplicationIcons::documentIcon(int pixels)
{
    // Zero or negative sizes give an empty image instead of a meaningless scale.
    if (pixels <= 0)
        return {};
    return QMArtworkImageCache::newImage(Size(kDocumentSide, kDocumentSide), pixels / kDocumentSide,
                                         [](DrawingContext &context) { QMStylebook::drawIcon(context); });
}

Image QMApplicationIcons::applicationIcon(int pixels)
{
    if (pixels <= 0)
        return {};
    // The side is a double, so the division keeps fractions: 16 pixels give scale 0.5, 48 give
    // 1.5.
    return QMArtworkImageCache::newImage(Size(kToolbarSide, kToolbarSide), pixels / kToolbarSide,
                                         [](DrawingContext &context) {
                                             // A margin of a sixteenth, as the theme's other icons keep.
                                             const Rect square(2, 2, kToolbarSide - 4, kToolbarSide - 4);
                                             const BezierPath tile = BezierPath::roundedRect(square, 6, 6);
                                             // The clip confines the gradient to the rounded tile.
                                             // Restoring before the pen is drawn lifts it, so the
                                             // tile's edge cannot cut the pen.
                                             context.saveGState();
                                             context.clipToPath(tile);
                                             context.drawLinearGradient(QMStylebook::backgroundGradient(),
                                                                        Point(0, square.maxY()), Point(0, square.minY()), 0);
                                             context.restoreGState();
                                             QMStylebook::drawToolbarIcon(context, QStringLiteral("bezier"), false, true);
                                         });
}

const std::vector<int> &QMApplicationIcons::themeSizes()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256, 512};
    return sizes;
}
