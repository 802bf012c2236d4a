#pragma once

#include <cmath>

#include "graphics/handles/QMStaticMagnet.h"

// A point target: a control point, an anchor, a gradient end point, or a crossing made by
// the controller (which shows only through the magnets it was made from). Reach 10 × √2.
class QMStaticMagnetPoint : public QMStaticMagnet {
public:
    using Ptr = std::shared_ptr<QMStaticMagnetPoint>;

    static Ptr staticMagnetPointWithPosition(qm::Point position, QMRectangularGraphic *graphic,
                                             qm::Value userInfo = {});

    QString className() const override { return QStringLiteral("QMStaticMagnetPoint"); }
    double snapTolerance() const override { return 10 * 1.4142135623730951; }
    double distanceFromDynamicMagnet(const QMDynamicMagnet &magnet) override;
    QMDynamicMagnet::Ptr alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet) override;
    // A small red cross while used (crossings excepted); clears its used flag afterwards.
    void drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer,
                             bool usePixelGrid, bool useGuides) override;
    // "QMStaticMagnetPoint (graphic) p1.000000 ({x, y})"
    QString description() const override;

    qm::Point position() const { return m_position; }
    void setPosition(qm::Point position) { m_position = position; }

protected:
    QMStaticMagnetPoint() = default;

private:
    qm::Point m_position;
};
