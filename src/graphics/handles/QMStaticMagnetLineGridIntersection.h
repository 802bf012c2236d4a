#pragma once

#include "graphics/handles/QMStaticMagnetGrid.h"
#include "graphics/handles/QMStaticMagnetLine.h"

// The crossings of a line magnet with a grid, made by the controller's intersection step
// (priority line + grid + 1). A point snaps onto the line, then along it to where the line
// crosses the edge of its grid cell.
class QMStaticMagnetLineGridIntersection : public QMStaticMagnet {
public:
    using Ptr = std::shared_ptr<QMStaticMagnetLineGridIntersection>;

    // Graphic and userInfo come from the line.
    static Ptr staticMagnetLine(const QMStaticMagnetLine::Ptr &line, const QMStaticMagnetGrid::Ptr &grid);

    QString className() const override { return QStringLiteral("QMStaticMagnetLineGridIntersection"); }
    double distanceFromDynamicMagnet(const QMDynamicMagnet &magnet) override;
    QMDynamicMagnet::Ptr alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet) override;
    bool isCurrentlyCompatibleWith(const QMDynamicMagnet &magnet) override;
    // Used, it marks its parents used and lets them draw.
    void drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer,
                             bool usePixelGrid, bool useGuides) override;

    const QMStaticMagnetLine::Ptr &magnetLine() const { return m_magnetLine; }
    void setMagnetLine(QMStaticMagnetLine::Ptr line) { m_magnetLine = std::move(line); }
    const QMStaticMagnetGrid::Ptr &magnetGrid() const { return m_magnetGrid; }
    void setMagnetGrid(QMStaticMagnetGrid::Ptr grid) { m_magnetGrid = std::move(grid); }

protected:
    QMStaticMagnetLineGridIntersection() = default;

private:
    QMStaticMagnetLine::Ptr m_magnetLine;
    QMStaticMagnetGrid::Ptr m_magnetGrid;
};
