#pragma once

#include <limits>

#include "graphics/handles/QMStaticMagnetLine.h"

// A constraint line for the Shift key: the diagonal along which a resize keeps its starting
// proportions, or the horizontal and vertical lines through a moved graphic's start (tagged
// onlyForDynamicMagnetRectangle). Priority 10, unlimited reach, active only while Shift is
// held. A rectangle snaps by its corner 0 and comes back as a plain point (read its origin).
class QMStaticMagnetLineProportional : public QMStaticMagnetLine {
public:
    using Ptr = std::shared_ptr<QMStaticMagnetLineProportional>;

    static Ptr staticMagnetLineWithLine(const QMLine &line, bool infinite, QMRectangularGraphic *graphic,
                                        qm::Value userInfo = {});

    QString className() const override { return QStringLiteral("QMStaticMagnetLineProportional"); }
    double snapTolerance() const override { return std::numeric_limits<double>::infinity(); }
    QMDynamicMagnet::Ptr alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet) override;
    double distanceFromDynamicMagnet(const QMDynamicMagnet &magnet) override;
    // Never a single point when tagged onlyForDynamicMagnetRectangle; else the base rule.
    bool attracts(const QMDynamicMagnet &magnet, const QMModelViewTransformer &transformer) override;

    QMStaticMagnetLineProportional() = default;
};
