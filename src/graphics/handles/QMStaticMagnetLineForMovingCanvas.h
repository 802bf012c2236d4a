#pragma once

#include "graphics/handles/QMStaticMagnetLineSide.h"

// An edge or spacing line of another canvas while a canvas moves on the desk. A
// bottom-or-left line attracts the left or bottom side of the moving canvas, the others its
// right or top side; points in the middle snap to both. Used, it spans the whole view.
class QMStaticMagnetLineForMovingCanvas : public QMStaticMagnetLineSide {
public:
    using Ptr = std::shared_ptr<QMStaticMagnetLineForMovingCanvas>;

    static Ptr staticMagnetLineWithLine(const QMLine &line, bool infinite, std::int32_t type, bool isBottomOrLeft,
                                        QMRectangularGraphic *graphic, qm::Value userInfo = {});

    QString className() const override { return QStringLiteral("QMStaticMagnetLineForMovingCanvas"); }
    void drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer,
                             bool usePixelGrid, bool useGuides) override;
    bool isCurrentlyCompatibleWith(const QMDynamicMagnet &magnet) override;

    // The line belongs to the left (minimum x) or bottom (minimum y) side of its canvas or gap.
    bool isBottomOrLeft() const { return m_isBottomOrLeft; }
    void setIsBottomOrLeft(bool bottomOrLeft) { m_isBottomOrLeft = bottomOrLeft; }

    QMStaticMagnetLineForMovingCanvas() = default;

private:
    bool m_isBottomOrLeft = false;
};
