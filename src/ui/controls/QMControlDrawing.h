#pragma once

#include <functional>
#include <optional>

#include <QColor>
#include <QImage>

#include "platform/Color.h"

#include "platform/Point.h"
#include "platform/Rect.h"

class QMouseEvent;
class QWidget;

namespace qm {
class DrawingContext;
}

// What every control of the kit shares: its picture is drawn through the DrawingContext into
// an image at the widget's pixel ratio, in the view's own coordinates (y up, or y down for a
// flipped view: the one flip happens here, at the widget's edge), and pointer positions are
// screen points with y up (QMPointerLocation), turned into view coordinates here.
class QMControlDrawing {
public:
    QMControlDrawing() = delete;

    using Draw = std::function<void(qm::DrawingContext &, const qm::Rect &dirty)>;

    // The picture of a view of that size (points) at the scale; dirty (view coordinates) clips
    // the drawing and is handed to it, the whole bounds when absent.
    static QImage render(qm::Size size, double scale, bool flipped, const Draw &draw,
                         std::optional<qm::Rect> dirty = std::nullopt);
    // Paints the widget's picture for a paint event's rectangle (widget pixels, y down).
    static void paint(QWidget *widget, bool flipped, const QRect &updateRect, const Draw &draw);

    // Installs the live pointer (the platform cursor) unless one is installed.
    static void installLivePointer();
    // The event's position on the screen, y up.
    static qm::Point screenPoint(const QMouseEvent *event);
    // A screen point (y up) in the view's coordinates.
    static qm::Point viewPoint(const QWidget *widget, qm::Point screen, bool flipped);
    // The pointer now, in the view's coordinates.
    static qm::Point pointerInView(const QWidget *widget, bool flipped);
    // A view point of the widget (y up or flipped) in Qt's widget coordinates (y down).
    static QPointF widgetPoint(const QWidget *widget, qm::Point view, bool flipped);

    // Opens the layer in which a control fades as a whole: alpha 1 enabled, 0.6 disabled.
    static void beginEnabledLayer(qm::DrawingContext &context, bool enabled);
    static void endEnabledLayer(qm::DrawingContext &context);
    static QColor qColor(const qm::Color &color);
    // Darkens what was drawn in the rectangle by black at alpha 0.1 (source-atop).
    static void darkenPressed(qm::DrawingContext &context, const qm::Rect &rect);
    // Text and images lay themselves out y up: in a flipped view, `draw` runs mirrored about
    // the rectangle's horizontal middle, so what it places in the rectangle stands upright there.
    static void drawUpright(qm::DrawingContext &context, const qm::Rect &rect, const std::function<void()> &draw);

    // The smallest size (view points, one a pixel) the kit sets a text at: the platform's small
    // font. Qt knows one only where the desktop's theme declares it (its smallest readable font,
    // when below the general font); elsewhere Qt answers with a default larger than the general
    // font, and the small font is the general font at 11/13 of its size, the artwork's own ratio
    // of small to regular text, in whole pixels as fonts are set on screen.
    static double smallTextSize();
    // An artwork text size, raised to the small text size where the artwork's is smaller.
    static double readableTextSize(double artworkSize);
};
