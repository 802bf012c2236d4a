#pragma once

#include "graphics/handles/QMStaticMagnet.h"
#include "platform/Size.h"

// The nodes of a regular grid: size is the distance between nodes, offset one node's
// position. Priority 0; grids draw nothing.
class QMStaticMagnetGrid : public QMStaticMagnet {
public:
    using Ptr = std::shared_ptr<QMStaticMagnetGrid>;

    // Always a plain grid. Width and height must be positive ("size of grid has to be
    // positive"); a grid that is not acts on nothing.
    static Ptr staticMagnetGridWithSize(qm::Size size, qm::Point offset, QMRectangularGraphic *graphic,
                                        qm::Value userInfo = {});

    QString className() const override { return QStringLiteral("QMStaticMagnetGrid"); }
    // Points: to the nearest node; rectangles: their nearest compatible corner.
    double distanceFromDynamicMagnet(const QMDynamicMagnet &magnet) override;
    // Points: onto the nearest node (exact halves go to the larger node); rectangles: by
    // their corner 0 only.
    QMDynamicMagnet::Ptr alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet) override;
    void drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer,
                             bool usePixelGrid, bool useGuides) override;

    virtual qm::Size size() const { return m_size; }
    void setSize(qm::Size size) { m_size = size; }
    qm::Point offset() const { return m_offset; }
    void setOffset(qm::Point offset) { m_offset = offset; }

    // The node of point p: aligned with the bias toward the larger node, or the nearest node
    // (halves away from zero) for measuring; none for a grid of invalid size.
    bool nodeForPoint(qm::Point p, bool forAlignment, qm::Point *node) const;

protected:
    QMStaticMagnetGrid() = default;
    void initWithSize(qm::Size size, qm::Point offset, QMRectangularGraphic *graphic, qm::Value userInfo);

private:
    qm::Size m_size;
    qm::Point m_offset;
};
