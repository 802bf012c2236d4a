#pragma once

#include "graphics/handles/QMStaticMagnetLine.h"

// A user guide of a canvas: an infinite line the canvas keeps, archives and lets the user
// drag. Once used by a snap it shows across the whole view in opaque magenta.
class QMStaticMagnetLineCustom : public QMStaticMagnetLine {
public:
    using Ptr = std::shared_ptr<QMStaticMagnetLineCustom>;

    static Ptr staticMagnetLineWithLine(const QMLine &line, bool infinite, QMRectangularGraphic *graphic,
                                        qm::Value userInfo = {});

    QString className() const override { return QStringLiteral("QMStaticMagnetLineCustom"); }
    void drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer,
                             bool usePixelGrid, bool useGuides) override;
};
