// The icon of a path graphic in lists: its outline fitted into the icon on whole points, with
// its own fill and stroke, and an "A" over it when it holds text.
#include "canvas/render/QMPathGraphicRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/BezierPathText.h"
#include "platform/DrawingContext.h"
#include "platform/Font.h"

using namespace qm;

namespace {

// Tries three sources in turn: the named face, which comes back empty where it is not available,
// then the system font, then a default Font. The caller therefore gets a font of the asked size
// whatever is installed.
Font thumbnailFont(double size)
{
    if (std::optional<Font> font = Font::withName(QStringLiteral("Avenir-Heavy"), size))
        return *font;
    if (std::optional<Font> font = Font::systemFont(QStringLiteral("systemFont")))
        return font->withSize(size);
    return Font().withSize(size);
}

// Scissors: two handles and the closed blades, within x 2.01…15.02 and y 4.18…11.89.
BezierPath clipGlyph()
{
    // The coordinates are already points of the 16-point icon, so clipThumbnail fills the glyph as
    // it is, without the fitting that miniThumbnail does for other shapes.
    BezierPath glyph;
    glyph.append(BezierPath::oval(Rect(2.01, 7.51, 4.38, 4.38)));
    glyph.append(BezierPath::oval(Rect(2.01, 4.18, 4.38, 4.38)));
    glyph.moveTo(Point(5.6, 9.4));
    glyph.lineTo(Point(15.02, 8.03));
    glyph.lineTo(Point(5.6, 6.66));
    glyph.closePath();
    return glyph;
}

// Halves round away from zero, also where the products that make them miss by rounding noise
// (0.14 × 50 is 7.000000000000001).
double roundHalfAway(double v)
{
    // The inner round drops noise below a millionth before the outer one decides: 6.4999999999
    // first becomes 6.5 and then 7, where a single round would give 6.
    return std::round(std::round(v * 1e6) / 1e6);
}

} // namespace

Image QMPathGraphicRenderer::miniThumbnail() const
{
    if (isClip())
        return clipThumbnail();
    return thumbnailImage([this](DrawingContext &context) {
        const BezierPath &path = drawingPathInShape();
        const Rect b = path.isEmpty() ? Rect::zero() : path.bounds();
        // A stroke needs room: with one the outline gets 13 points and the margin m is 1.5, so a
        // full-width outline runs from 1.5 to 14.5 and its 1-point line covers 1 to 15 exactly.
        // Without one it gets 14 points and a margin of 1.
        const double h = m_strokeColor ? 13 : 14;
        // An empty path or one without extent divides by zero; the infinite result leaves the icon
        // blank, letter included.
        const double s = h / std::max(b.width(), b.height());
        if (!std::isfinite(s))
            return;
        // Whole points on each side.
        const double sx = std::fabs(b.width()) < 0.001 ? s : roundHalfAway(s * b.width()) / b.width();
        // Each axis has its own factor, so proportions may shift slightly. A 100 × 30 shape
        // without stroke has s = 0.14: the width becomes 14, while the height 4.2 is rounded to 4
        // and sy is 4 / 30. A side near zero, as in a straight line, keeps s to avoid dividing by
        // zero.
        const double sy = std::fabs(b.height()) < 0.001 ? s : roundHalfAway(s * b.height()) / b.height();
        const BezierPath p1 = path.transformed(AffineTransform::scaling(sx, sy));
        const Rect b1 = p1.bounds();
        // Centred; with a stroke on pixel centres.
        const double m = (16 - h) * 0.5;
        // The leftover space is rounded too, or an odd remainder would put the edges between
        // pixels. A height of 4 within 14 leaves 5 below, so with the margin the shape spans 6 to
        // 10.
        const BezierPath p2 = p1.transformed(AffineTransform::translation(
            roundHalfAway((h - b1.width()) * 0.5) + m - b1.minX(), m + roundHalfAway((h - b1.height()) * 0.5) - b1.minY()));
        const Rect b2 = p2.bounds();

        if (const auto *color = std::get_if<Color>(&m_fill)) {
            context.setFillColor(*color);
            context.fillPath(p2);
        } else if (const auto *gradient = std::get_if<Gradient>(&m_fill)) {
            context.saveGState();
            context.clipToPath(p2);
            // The icon simplifies: any gradient is drawn as a linear one at -90 degrees, without
            // regard to the fill's own type and angle. The saved state keeps the clip from cutting
            // the letter and the stroke drawn later.
            const auto [start, end] = angleGradientPoints(p2, -90);
            context.drawLinearGradient(*gradient, start, end, GradientDrawsBeyondBothEnds);
            context.restoreGState();
        } else if (!std::holds_alternative<std::monostate>(m_fill)) {
            // What remains is an image fill, shown as a plain silhouette.
            context.setFillColor(tableTextColor());
            context.fillPath(p2);
        }

        if (m_hasTextContent) {
            // Text alone gets the full 12 points. Over a fill or stroke the letter must fit the
            // shorter side: 10 when that exceeds 11, otherwise one less than the side, so 3 for a
            // shape 4 points high.
            double size = 12;
            if (!std::holds_alternative<std::monostate>(m_fill) || m_strokeColor) {
                const double side = std::min(b1.width(), b1.height());
                size = side > 11 ? 10 : side - 1;
            }
            TextAttributes attributes;
            attributes.font = thumbnailFont(size);
            attributes.color = m_attributedString && m_attributedString->length() > 0
                                   ? m_attributedString->attributesAt(0).color
                                   : Color::rgb(0, 0, 0, 1);
            AttributedString letter(QStringLiteral("A"), attributes);
            letter.setAlignment(TextAlignment::Center);
            if (std::optional<BezierPath> outline = bezierPathWithAttributedString(letter, Rect(0, 0, 16, 16))) {
                const Rect t = outline->bounds();
                // Centred by the bounds of the glyph's outline, not by its line of text, so font
                // ascent and side bearings do not push it off the middle of the shape.
                outline->transform(AffineTransform::translation((b2.width() - t.width()) * 0.5 + b2.minX() - t.minX(),
                                                                (b2.height() - t.height()) * 0.5 + b2.minY() - t.minY()));
                context.setFillColor(attributes.color);
                context.fillPath(*outline);
            }
        }

        // Stroked last, so the line stays on top of fill and letter. Its width is fixed at 1, not
        // m_strokeWidth, because the half-point margin above relies on it.
        if (m_strokeColor) {
            context.setStrokeColor(*m_strokeColor);
            context.setLineWidth(1);
            context.setLineJoin(path.lineJoin());
            context.setLineCap(path.lineCap());
            context.setMiterLimit(path.miterLimit());
            context.strokePath(p2);
        }
    });
}

Image QMPathGraphicRenderer::clipThumbnail() const
{
    return thumbnailImage([](DrawingContext &context) {
        context.setFillColor(tableTextColor());
        context.fillPath(clipGlyph());
    });
}
