#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

#include <QString>

#include "platform/AttributedString.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Font.h"
#include "platform/Gradient.h"
#include "platform/Rect.h"
#include "platform/Shadow.h"

namespace qm {
class DrawingContext;
}

// The drawing steps every interface picture shares: gradients in a path at an angle or
// between points, one shadow for a group of shapes, the inner shadow, the text rule and
// positions that follow a resizable frame. Coordinates are unflipped (y up), in points.
// Each step leaves the context's transform, clip, alpha, blend mode, shadow and layers as
// it found them; only the fill and stroke colours and the line attributes stay as set.
class QMArtworkDrawing {
public:
    QMArtworkDrawing() = delete;

    // The interface's font sizes: system, small system, label and mini.
    static constexpr double kSystemFontSize = 13;
    static constexpr double kSmallSystemFontSize = 11;
    static constexpr double kLabelFontSize = 10;
    static constexpr double kMiniSystemFontSize = 9;

    static qm::Font systemFont(double size);
    static qm::Font boldSystemFont(double size);
    // A font by PostScript name through the text layer's substitutes; the system font when
    // none matches.
    static qm::Font namedFont(const QString &postScriptName, double size);

    // The start and end of a gradient at an angle (degrees counter-clockwise from the x axis)
    // that spans the box: 0 runs left to right, 90 bottom to top, −90 top to bottom.
    static std::pair<qm::Point, qm::Point> anglePoints(const qm::Rect &box, double angle);
    // The gradient over the path's bounding box at the angle, inside the path.
    static void fillWithGradient(qm::DrawingContext &context, const qm::BezierPath &path, const qm::Gradient &gradient,
                                 double angle);
    // Between two points, or two circles, inside the path, extended beyond both ends.
    static void fillWithLinearGradient(qm::DrawingContext &context, const qm::BezierPath &path,
                                       const qm::Gradient &gradient, qm::Point start, qm::Point end);
    static void fillWithRadialGradient(qm::DrawingContext &context, const qm::BezierPath &path,
                                       const qm::Gradient &gradient, qm::Point startCenter, double startRadius,
                                       qm::Point endCenter, double endRadius);

    static void fill(qm::DrawingContext &context, const qm::BezierPath &path, const qm::Color &color);
    // Sets the line width first; caps and joins as given.
    static void stroke(qm::DrawingContext &context, const qm::BezierPath &path, const qm::Color &color,
                       double width = 1, qm::LineCap cap = qm::LineCap::Butt,
                       qm::LineJoin join = qm::LineJoin::Miter);
    static void strokeLine(qm::DrawingContext &context, qm::Point from, qm::Point to, const qm::Color &color,
                           double width = 1, qm::LineCap cap = qm::LineCap::Butt);

    // Shadows are given in points: their offset and blur are scaled to the context's pixels,
    // so a picture looks the same in an image at any scale.
    static qm::Shadow deviceShadow(const qm::DrawingContext &context, const qm::Shadow &shadow);
    static void setShadow(qm::DrawingContext &context, const qm::Shadow &shadow);
    // What `draw` paints casts one shadow, as one group (a transparency layer).
    static void drawGroupWithShadow(qm::DrawingContext &context, const qm::Shadow &shadow,
                                    const std::function<void()> &draw);
    // One shape under a shadow, without a layer.
    static void fillWithShadow(qm::DrawingContext &context, const qm::BezierPath &path, const qm::Color &color,
                               const qm::Shadow &shadow);
    // Only the shadow the path casts inward, at the shadow colour's alpha, inside the path.
    static void drawInnerShadow(qm::DrawingContext &context, const qm::BezierPath &path, const qm::Shadow &shadow);

    struct TextStyle {
        qm::Font font;
        qm::Color color;
        qm::TextAlignment alignment = qm::TextAlignment::Left;
        std::optional<qm::Shadow> shadow;
        // Laid out on one line however narrow the rectangle (a control's title is cut at the
        // rectangle's edge, never wrapped), then placed by the alignment.
        bool singleLine = false;
    };
    // The text rule: measured at the rectangle's width, centred vertically in it and clipped
    // to it. A null or empty string measures and draws nothing.
    static void drawCenteredText(qm::DrawingContext &context, const QString &text, const qm::Rect &rect,
                                 const TextStyle &style);
    // Laid out from the rectangle's top edge, neither measured nor clipped.
    static void drawTextFromTop(qm::DrawingContext &context, const QString &text, const qm::Rect &rect,
                                const TextStyle &style);
    // The width of the text on one line in the font, measured as the two calls above lay it out.
    static double textWidth(const QString &text, const qm::Font &font);
    // How many texts the two calls above have laid out in this process (a hook for tests).
    static int textLayoutCount();

    // Whole-point positions inside a resizable frame.
    static double roundHalfUp(double value);
    // floor((size − margin) × fraction + 0.5)
    static double scaledLength(double size, double margin, double fraction);
    // The inner rectangle at fractions a (left), b (bottom), c (right), d (top) of the group.
    static qm::Rect fractionRect(const qm::Rect &group, double a, double b, double c, double d);
    // x + floor((size − length) × fraction + 0.5): a part of fixed length placed in the frame.
    static double placed(double origin, double size, double length, double fraction);

    // Paths.
    static qm::BezierPath polygon(std::initializer_list<qm::Point> points, qm::Point offset = {});
    static qm::BezierPath polyline(std::initializer_list<qm::Point> points, qm::Point offset = {});
    enum Corner : unsigned { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8 };
    // A rectangle with the listed corners rounded (y up: top is the max y edge).
    static qm::BezierPath roundedRect(const qm::Rect &rect, double radius, unsigned corners);
    static qm::BezierPath line(qm::Point from, qm::Point to);

    // The even blend (fraction 0.5) of two colours.
    static qm::Color evenBlend(const qm::Color &a, const qm::Color &b);
    // Three stops with the even blend of the ends in the middle.
    static qm::Gradient threeStopGradient(const qm::Color &first, double middle, const qm::Color &last);
};
