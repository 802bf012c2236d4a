#pragma once

#include <vector>

#include "graphics/handles/QMStaticMagnet.h"

class QMStaticMagnetLine;

// A circle target (the canvas's icon guides are concentric circles). A circle keeps no
// graphic and no userInfo.
class QMStaticMagnetCircle : public QMStaticMagnet {
public:
    using Ptr = std::shared_ptr<QMStaticMagnetCircle>;

    static Ptr staticMagnetCircleWithCenter(qm::Point center, double radius, QMRectangularGraphic *graphic = nullptr,
                                            const qm::Value &userInfo = {});

    QString className() const override { return QStringLiteral("QMStaticMagnetCircle"); }
    double distanceFromDynamicMagnet(const QMDynamicMagnet &magnet) override;
    QMDynamicMagnet::Ptr alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet) override;
    // Crossings with the infinite line through the magnet's points (a tangent must touch a
    // finite line's segment): 0, 1 or 2 points.
    std::vector<qm::Point> intersectionWithMagnetLine(const QMStaticMagnetLine &line) const;
    std::vector<qm::Point> intersectionWithMagnetCircle(const QMStaticMagnetCircle &other) const;
    // "QMStaticMagnetCircle (graphic) c={x, y} r=5.000000 p1.000000"
    QString description() const override;
    void drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer,
                             bool usePixelGrid, bool useGuides) override;

    qm::Point center() const { return m_center; }
    void setCenter(qm::Point center) { m_center = center; }
    double radius() const { return m_radius; }
    void setRadius(double radius) { m_radius = radius; }

protected:
    QMStaticMagnetCircle() = default;

private:
    qm::Point m_center;
    double m_radius = 0;
};
