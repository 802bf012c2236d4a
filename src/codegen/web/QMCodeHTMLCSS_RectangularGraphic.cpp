/*
 * Writes a graphic as an absolutely positioned div and the CSS that places and sizes its box. The
 * CSS begins with the transform, then takes one of two paths: without a rectangular frame it
 * writes plain pixels, with one it turns the resizing springs into pixels, percentages or opposite
 * edges measured from that frame. Model y runs up and CSS y runs down, so vertical edges are
 * negated. Stroke and text insets come off the written size, because CSS adds border and padding
 * outside a content box.
 */
#include "codegen/web/QMCodeHTMLCSS_RectangularGraphic.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

#include "codegen/web/QMCodeHTMLCSS.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPathGraphic.h"

namespace {

// The nearest whole pixel, halves going down.
double snappedEdge(double value)
{
    // Sends 2.5 to 2 and -2.5 to -3, so ties go the same way on both sides of zero; std::round
    // would give 3 and -3.
    return std::ceil(value - 0.5);
}

bool isNearZero(double value)
{
    return std::fabs(value) < 0.001;
}

} // namespace

QString QMCodeHTMLCSS_RectangularGraphic::openTagForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const
{
    QString attribute;
    if (const QMCodeHTMLCSS::WriterPtr writer = code.codeGenClassOfObject(graphic))
        attribute = writer->classAttributeForGraphic(graphic, code);
    // The attribute follows the id directly, so a writer must supply its own leading space.
    // Without a writer it stays empty.
    return QStringLiteral("<div id=\"%1\"%2>").arg(graphic.identifier(), attribute);
}

QString QMCodeHTMLCSS_RectangularGraphic::closeTagForGraphic(QMGraphic &, QMCodeHTMLCSS &) const
{
    return QStringLiteral("</div>");
}

// Builds a function list that CSS applies from right to left: the box's corner is put in place
// first, then scale, rotation and the move to the anchor act on it. The order of the appends
// therefore matters.
QString QMCodeHTMLCSS_RectangularGraphic::transformationPropertyFor(QMGraphic &graphic, QMCodeHTMLCSS &code)
{
    auto *g = graphic.asRectangularGraphic();
    if (!g || !g->needsTransformation())
        return {};
    const qm::Point anchor = g->originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    const bool moved = !(isNearZero(anchor.x) && isNearZero(anchor.y));
    // Inside a group that clips to its box the element's origin is that box's corner.
    const qm::Point box = code.containingBoxOriginOfGraphic(graphic);
    const qm::Point placed(anchor.x - box.x, anchor.y - box.y);
    QStringList functions;
    if (moved || !(isNearZero(placed.x) && isNearZero(placed.y)))
        functions << QStringLiteral("translate(%1px, %2px)")
                         .arg(QMCodeHTMLCSS::expressionOfNumber(placed.x), QMCodeHTMLCSS::expressionOfNumber(placed.y));
    // Negated because y is flipped: a rotation of 30 is written as rotate(-30deg).
    if (!isNearZero(g->rotation()))
        functions << QStringLiteral("rotate(%1deg)").arg(QMCodeHTMLCSS::expressionOfNumber(-g->rotation()));
    if (std::fabs(g->scaleX() - 1) >= 0.001 || std::fabs(g->scaleY() - 1) >= 0.001)
        functions << QStringLiteral("scale(%1, %2)")
                         .arg(QMCodeHTMLCSS::expressionOfNumber(g->scaleX()),
                              QMCodeHTMLCSS::expressionOfNumber(g->scaleY()));
    // The box's corner in the turned space; needed wherever it lies, even with the anchor at
    // the origin.
    const qm::Point corner(g->x(), -g->height() - g->y());
    // With x 10, y 20 and height 30 the corner is (10, -50). Groups leave this step out.
    if (!g->asGroup() && (moved || !(isNearZero(corner.x) && isNearZero(corner.y))))
        functions << QStringLiteral("translate(%1px, %2px)")
                         .arg(QMCodeHTMLCSS::expressionOfNumber(corner.x), QMCodeHTMLCSS::expressionOfNumber(corner.y));
    // Nothing to move, turn or scale writes no transform at all.
    if (functions.isEmpty())
        return {};
    // The functions count from the element's top left corner, while the CSS default origin is its
    // centre. Prefixed forms come first so that the standard one wins where both are understood.
    QString text = code.line(QStringLiteral("-webkit-transform-origin: 0 0;"));
    text += code.line(QStringLiteral("    -ms-transform-origin: 0 0;"));
    text += code.line(QStringLiteral("        transform-origin: 0 0;"));
    const QString joined = functions.join(QLatin1Char(' '));
    text += code.line(QStringLiteral("-webkit-transform: %1;").arg(joined));
    text += code.line(QStringLiteral("    -ms-transform: %1;").arg(joined));
    text += code.line(QStringLiteral("        transform: %1;").arg(joined));
    return text;
}

QString QMCodeHTMLCSS_RectangularGraphic::cssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const
{
    auto *g = graphic.asRectangularGraphic();
    if (!g)
        return {};
    const auto px = [](double value) { return QMCodeHTMLCSS::expressionOfNumber(value) + QStringLiteral("px"); };
    const auto percent = [](double value) { return QMCodeHTMLCSS::expressionOfNumber(value) + QStringLiteral("%"); };
    QString text = code.line(QStringLiteral("position: absolute;"));

    const qm::Rect r = g->rectInOutermostUntransformedGraphic_ShapeSpace();
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    const double c = code.strokeCompensationOf(graphic);
    // Each edge is snapped on its own and sizes are taken between snapped edges, so equal edges
    // land on the same pixel. Outer edges include the stroke, inner ones exclude it: x 10, w 100
    // and c 1 give 9 and 111 outside, 11 and 109 inside, hence a width of 98.
    const double outerLeft = snappedEdge(x - c), innerLeft = snappedEdge(x + c);
    const double outerRight = snappedEdge(x + w + c), innerRight = snappedEdge(x + w - c);
    const double outerTop = snappedEdge(-y - h - c), innerTop = snappedEdge(-y - h + c);
    const double outerBottom = snappedEdge(-y + c), innerBottom = snappedEdge(-y - c);

    double insetH = 0, insetV2 = 0;
    if (const auto *path = dynamic_cast<const QMPathGraphic *>(g); path && path->hasTextContent()) {
        insetH = path->textInsetHorizontal();
        insetV2 = 2 * path->textInsetVertical();
    }
    text += transformationPropertyFor(graphic, code);

    QMGraphic *frame = code.frameOfGraphic(graphic);
    auto *frameRect = frame ? frame->asRectangularGraphic() : nullptr;
    if (!frameRect) {
        // A transformed graphic is already placed by its translations; left and top would move it
        // a second time.
        if (!g->needsTransformation()) {
            const qm::Point box = code.containingBoxOriginOfGraphic(graphic);
            text += code.line(QStringLiteral("left: %1;").arg(px(outerLeft - box.x)));
            text += code.line(QStringLiteral("top: %1;").arg(px(outerTop - box.y)));
        }
        text += code.line(QStringLiteral("width: %1;").arg(px(std::max(0.0, innerRight - innerLeft - 2 * insetH))));
        text += code.line(QStringLiteral("height: %1;").arg(px(std::max(0.0, innerBottom - innerTop - insetV2))));
        return text;
    }

    const qm::Rect f = frameRect->originAwareRectForFrameInGroupSpace();
    const qm::Rect own = g->originAwareRectForFrameInGroupSpace();
    const double fx = f.origin.x, fy = f.origin.y, fw = f.size.width, fh = f.size.height;
    const double gx = own.origin.x, gy = own.origin.y, gw = own.size.width, gh = own.size.height;

    // The springs of the outermost member of the chain of autoresizing frames inside F.
    QMRectangularGraphic *resizing = g;
    QMGraphic *ownFrame = g->autoresizingFrameIgnoringAutoresizingInProgress();
    // Stops below the frame, or where the chain ends or leaves rectangular graphics; the bound
    // keeps a cyclic chain from looping forever.
    for (int guard = 0; guard < 1000 && resizing; ++guard) {
        QMGraphic *next = resizing->autoresizingFrameIgnoringAutoresizingInProgress();
        if (!next || next == frame || !next->asRectangularGraphic())
            break;
        resizing = next->asRectangularGraphic();
    }
    QMRectangularGraphic::Springs s =
        QMRectangularGraphic::effectiveFlexible(*resizing, resizing->frameCompatibility(), frame);
    // The graphic sits directly in a group that has a frame itself. If that group floats between
    // two flexible margins at a fixed size, percentages of it are pointless, so the graphic gets a
    // fixed offset and size on that axis.
    if (ownFrame == frame && frame->archiveClassName() == QLatin1String("QMGroup") && code.frameOfGraphic(*frame)) {
        if (frameRect->flexibleMinX() && frameRect->flexibleMaxX() && !frameRect->flexibleWidth()) {
            s.minX = false;
            s.width = false;
            s.maxX = true;
        }
        if (frameRect->flexibleMinY() && frameRect->flexibleMaxY() && !frameRect->flexibleHeight()) {
            s.minY = false;
            s.height = false;
            s.maxY = true;
        }
    }

    // A frame without extent at the written precision has no percentages: those
    // declarations are left out.
    const auto percentOf = [&](double value, double size) {
        return std::fabs(size) < 0.001 ? QString() : percent(value * 100 / size);
    };
    const auto declare = [&](const char *property, const QString &value) {
        if (!value.isEmpty())
            text += code.line(QStringLiteral("%1: %2;").arg(QLatin1String(property), value));
    };
    const QString unsupported = QStringLiteral("This resizing constraits setting is not supported in CSS.");

    // One bit for each flexible part: 4 for the right margin, 2 for the width, 1 for the left
    // margin. Both margins flexible around a fixed width give 5.
    const int codeX = 4 * s.maxX + 2 * s.width + s.minX;
    const QString left = px(outerLeft - fx), right = px(fx + fw - outerRight);
    const QString width = px(innerRight - innerLeft - 2 * insetH), frameWidth = px(gw - 2 * insetH - 2 * c);
    const QString widthPercent = percentOf(gw - 2 * insetH - 2 * c, fw), leftPercent = percentOf(gx - fx - c, fw);
    // The declarations are still written, as an approximation. In case 5 a box 100 wide at 50 in a
    // frame of 200 gets left 25%; when the frame grows to 400, the margins become 100 and 200
    // instead of staying equal.
    if (codeX == 3 || codeX == 5 || codeX == 6)
        code.addWarning(unsupported, graphic);
    switch (codeX) {
    case 0: declare("left", left), declare("width", width); break;
    case 1: declare("right", right), declare("width", frameWidth); break;
    case 2: declare("left", left), declare("right", right); break;
    case 3: declare("right", right), declare("width", widthPercent); break;
    case 4: declare("left", left), declare("width", width); break;
    case 5: declare("left", leftPercent), declare("width", frameWidth); break;
    case 6: declare("left", left), declare("width", widthPercent); break;
    default: declare("left", leftPercent), declare("width", widthPercent); break;
    }

    // Here maxY is the top margin, as y runs up. A flexible maxY alone (4) thus pins the bottom,
    // and a flexible minY alone (1) pins the top.
    const int codeY = 4 * s.maxY + 2 * s.height + s.minY;
    const QString top = px(outerTop - fy), bottom = px(fy + fh - outerBottom);
    const QString height = px(innerBottom - innerTop - insetV2), frameHeight = px(gh - insetV2 - 2 * c);
    const QString heightPercent = percentOf(gh - insetV2 - 2 * c, fh), topPercent = percentOf(gy - fy - c, fh);
    if (codeY == 3 || codeY == 5 || codeY == 6)
        code.addWarning(unsupported, graphic);
    switch (codeY) {
    case 0: declare("top", top), declare("height", height); break;
    case 1: declare("top", top), declare("height", height); break;
    case 2: declare("top", top), declare("bottom", bottom); break;
    case 3: declare("top", top), declare("height", heightPercent); break;
    case 4: declare("bottom", bottom), declare("height", frameHeight); break;
    case 5: declare("top", topPercent), declare("height", frameHeight); break;
    case 6: declare("bottom", bottom), declare("height", heightPercent); break;
    // With everything flexible both values scale: a top offset of 50 in a frame 200 high becomes
    // 25%.
    default: declare("top", topPercent), declare("height", heightPercent); break;
    }
    return text;
}
