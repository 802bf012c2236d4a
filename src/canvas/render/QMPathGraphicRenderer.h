#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "canvas/render/QMGraphicRenderer.h"
#include "canvas/render/QMHeapOptional.h"
#include "platform/AttributedString.h"
#include "platform/Color.h"
#include "platform/Gradient.h"

class QMImageRenderer;

// The snapshot of a path graphic (ovals, rectangles, rounded rectangles, polygons, stars and
// text boxes; beziers add their pen preview): fill (colour, gradient or image), the fill's
// outer and inner shadows, the stroke with its shadow and dash, and the text with its
// shadows. Library items are resolved into drawing values when the snapshot is made, so a
// later change of the library does not reach it. The text is kept as attributed text and laid
// out by whichever thread draws it (layouts belong to their thread).
class QMPathGraphicRenderer : public QMGraphicRenderer {
public:
    using Fill = std::variant<std::monostate, qm::Color, qm::Gradient, std::shared_ptr<QMImageRenderer>>;

    static std::shared_ptr<QMPathGraphicRenderer> rendererWithGraphic(QMGraphic &graphic)
    {
        return make<QMPathGraphicRenderer>(graphic);
    }

    void renderInRect(qm::DrawingContext &context, const qm::Rect &rect, double displayScale) const override;
    qm::Rect reachRectInCanvasSpace() const override;
    double leftOfRowSteppingIn(const qm::Rect &area) const override;
    // The outline fitted into the icon with the graphic's fill and stroke, an "A" for text;
    // a fixed glyph for a group's clip shape.
    qm::Image miniThumbnail() const override;

    // The start and end of a gradient drawn across the path at an angle (degrees,
    // counter-clockwise): the path's full extent in that direction, through its middle.
    static std::pair<qm::Point, qm::Point> angleGradientPoints(const qm::BezierPath &path, double angle);

    const qm::Rect &rectInShapeSpace() const { return m_rectInShapeSpace; }
    const Fill &fill() const { return m_fill; }
    int fillGradientType() const { return m_fillGradientType; }
    double fillGradientAngle() const { return m_fillGradientAngle; }
    qm::Point fillGradientStartCenter() const { return m_fillGradientStartCenter; }
    qm::Point fillGradientEndCenter() const { return m_fillGradientEndCenter; }
    double fillGradientStartRadius() const { return m_fillGradientStartRadius; }
    double fillGradientEndRadius() const { return m_fillGradientEndRadius; }
    int fillPatternType() const { return m_fillPatternType; }
    double fillPatternOffsetX() const { return m_fillPatternOffsetX; }
    double fillPatternOffsetY() const { return m_fillPatternOffsetY; }
    double x() const { return m_x; }
    double y() const { return m_y; }
    double canvasOriginX() const { return m_canvasOriginX; }
    double canvasOriginY() const { return m_canvasOriginY; }
    const QMHeapOptional<qm::Shadow> &fillOuterShadow() const { return m_fillOuterShadow; }
    const QMHeapOptional<qm::Shadow> &fillInnerShadow() const { return m_fillInnerShadow; }
    const std::optional<qm::Color> &strokeColor() const { return m_strokeColor; }
    double strokeWidth() const { return m_strokeWidth; }
    const QMHeapOptional<qm::Shadow> &strokeShadow() const { return m_strokeShadow; }
    bool hasStrokePattern() const { return m_hasStrokePattern; }
    double strokePatternDash() const { return m_strokePatternDash; }
    double strokePatternGap() const { return m_strokePatternGap; }
    double strokePatternPhase() const { return m_strokePatternPhase; }
    bool supportsText() const { return m_supportsText; }
    bool hasTextContent() const { return m_hasTextContent; }
    bool isTextBeingEdited() const { return m_isTextBeingEdited; }
    double textInsetHorizontal() const { return m_textInsetHorizontal; }
    double textInsetVertical() const { return m_textInsetVertical; }
    double verticalAlignmentOffset() const { return m_verticalAlignmentOffset; }
    // None when the text is not drawn.
    const QMHeapOptional<qm::AttributedString> &attributedString() const { return m_attributedString; }
    const QMHeapOptional<qm::Shadow> &textOuterShadow() const { return m_textOuterShadow; }
    const QMHeapOptional<qm::Shadow> &textInnerShadow() const { return m_textInnerShadow; }
    // Only made when there is a text inner shadow.
    const QMHeapOptional<qm::BezierPath> &textBezierPathInShape() const { return m_textBezierPathInShape; }

protected:
    friend class QMGraphicRenderer;
    QMPathGraphicRenderer() = default;
    void initWithGraphic(QMGraphic &graphic) override;

private:
    void drawFill(qm::DrawingContext &context, double displayScale) const;
    void drawGradient(qm::DrawingContext &context, const qm::Gradient &gradient) const;
    void drawImage(qm::DrawingContext &context, const QMImageRenderer &image, double displayScale) const;
    void drawStroke(qm::DrawingContext &context, double displayScale) const;
    void drawText(qm::DrawingContext &context, double displayScale) const;
    qm::Image clipThumbnail() const;

    qm::Rect m_rectInShapeSpace;
    Fill m_fill;
    int m_fillGradientType = 0;
    double m_fillGradientAngle = 0;
    qm::Point m_fillGradientStartCenter;
    qm::Point m_fillGradientEndCenter;
    double m_fillGradientStartRadius = 0;
    double m_fillGradientEndRadius = 0;
    int m_fillPatternType = 0;
    double m_fillPatternOffsetX = 0;
    double m_fillPatternOffsetY = 0;
    double m_x = 0;
    double m_y = 0;
    double m_canvasOriginX = 0;
    double m_canvasOriginY = 0;
    QMHeapOptional<qm::Shadow> m_fillOuterShadow;
    QMHeapOptional<qm::Shadow> m_fillInnerShadow;
    std::optional<qm::Color> m_strokeColor;
    double m_strokeWidth = 0;
    QMHeapOptional<qm::Shadow> m_strokeShadow;
    bool m_hasStrokePattern = false;
    double m_strokePatternDash = 0;
    double m_strokePatternGap = 0;
    double m_strokePatternPhase = 0;
    bool m_supportsText = false;
    bool m_hasTextContent = false;
    bool m_isTextBeingEdited = false;
    double m_textInsetHorizontal = 0;
    double m_textInsetVertical = 0;
    double m_verticalAlignmentOffset = 0;
    QMHeapOptional<qm::AttributedString> m_attributedString;
    QMHeapOptional<qm::Shadow> m_textOuterShadow;
    QMHeapOptional<qm::Shadow> m_textInnerShadow;
    QMHeapOptional<qm::BezierPath> m_textBezierPathInShape;
};
