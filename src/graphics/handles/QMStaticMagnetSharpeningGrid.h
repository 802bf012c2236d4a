#pragma once

#include <limits>

#include "graphics/handles/QMStaticMagnetGrid.h"

// The pixel grid that keeps edges crisp. The controller applies it after the best magnet;
// Control toggles it against the document's setting (unless tagged "ignoreKeyboardSwitch"),
// Option halves it. Tagged "point" it applies to moving points only, "rect" to rectangles.
class QMStaticMagnetSharpeningGrid : public QMStaticMagnetGrid {
public:
    using Ptr = std::shared_ptr<QMStaticMagnetSharpeningGrid>;

    // The grid for a stroke width: width 0.5 gives size 0.5 at offset (0.25, 0.25); any other
    // size 1 at the given offset, where the zero offset becomes the pixel centre of the width
    // ((0.5, 0.5) for odd widths, (0, 0) otherwise).
    static Ptr staticMagnetSharpeningGridWithBorderWidth(double borderWidth, qm::Point offset,
                                                         QMRectangularGraphic *graphic, qm::Value userInfo = {});
    static Ptr staticMagnetGridWithSize(qm::Size size, qm::Point offset, QMRectangularGraphic *graphic,
                                        qm::Value userInfo = {});

    QString className() const override { return QStringLiteral("QMStaticMagnetSharpeningGrid"); }
    double snapTolerance() const override { return std::numeric_limits<double>::infinity(); }
    // The stored size, halved while Option is held.
    qm::Size size() const override;
    void drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer,
                             bool usePixelGrid, bool useGuides) override;
    // The centre of a moving rectangle does not snap to pixels.
    bool isCurrentlyCompatibleWith(const QMDynamicMagnet &magnet) override;

protected:
    QMStaticMagnetSharpeningGrid() = default;
};
