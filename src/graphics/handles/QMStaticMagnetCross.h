#pragma once

#include <limits>
#include <vector>

#include "graphics/handles/QMStaticMagnetPoint.h"

class QMStaticMagnetLine;

// The eight directions at 45° steps around a centre, for rotating and for drawing or
// editing bezier points with Shift. Priority 10, unlimited reach, active only while Shift
// is held. A point turns to the nearest multiple of 45° at the same radius.
class QMStaticMagnetCross : public QMStaticMagnet {
public:
    using Ptr = std::shared_ptr<QMStaticMagnetCross>;

    static Ptr staticMagnetCrossWithCenter(qm::Point center, QMRectangularGraphic *graphic, qm::Value userInfo = {});

    QString className() const override { return QStringLiteral("QMStaticMagnetCross"); }
    double snapTolerance() const override { return std::numeric_limits<double>::infinity(); }
    double distanceFromDynamicMagnet(const QMDynamicMagnet &magnet) override;
    QMDynamicMagnet::Ptr alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet) override;
    // New point magnets where the four lines through the centre cross the line, one per
    // non-parallel direction, parents (line, this cross).
    std::vector<QMStaticMagnetPoint::Ptr> intersectionsWithMagnetLine(const std::shared_ptr<QMStaticMagnetLine> &line);
    // While used: a segment from the snapped point to the centre and four faint 45° lines.
    void drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer,
                             bool usePixelGrid, bool useGuides) override;
    // "QMStaticMagnetCross (graphic) p10.000000 userInfo"
    QString description() const override;

    qm::Point center() const { return m_center; }
    void setCenter(qm::Point center) { m_center = center; }

protected:
    QMStaticMagnetCross() = default;

private:
    qm::Point m_center;
};
