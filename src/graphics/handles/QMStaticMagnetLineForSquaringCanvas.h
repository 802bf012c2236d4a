#pragma once

#include <functional>
#include <optional>

#include "graphics/handles/QMStaticMagnetLine.h"

// The line on which the dragged edge of a canvas makes the canvas square. Its userInfo is
// the canvas being resized; used, it draws that canvas's centre cross (read at drawing
// time, so after the snap it is the square canvas's).
class QMStaticMagnetLineForSquaringCanvas : public QMStaticMagnetLine {
public:
    using Ptr = std::shared_ptr<QMStaticMagnetLineForSquaringCanvas>;
    // The bounds of the canvas a userInfo object stands for; none when it is no canvas.
    using CanvasBoundsReader = std::function<std::optional<qm::Rect>(const qm::Object &canvas)>;

    static Ptr staticMagnetLineWithLine(const QMLine &line, bool infinite, QMRectangularGraphic *graphic,
                                        qm::Value userInfo = {});

    // The canvas layer registers how to read a canvas's bounds (it sits above this one).
    // Returns the previous reader; without one nothing is drawn.
    static CanvasBoundsReader setCanvasBoundsReader(CanvasBoundsReader reader);

    QString className() const override { return QStringLiteral("QMStaticMagnetLineForSquaringCanvas"); }
    void drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer,
                             bool usePixelGrid, bool useGuides) override;

    QMStaticMagnetLineForSquaringCanvas() = default;
};
