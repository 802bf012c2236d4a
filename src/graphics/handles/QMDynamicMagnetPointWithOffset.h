#pragma once

#include "graphics/handles/QMDynamicMagnetPointSide.h"

// A point of a moving rectangle: xOffset −1 left, +1 right, yOffset −1 bottom, +1 top,
// 0 the middle. Its point type follows from the offsets.
class QMDynamicMagnetPointWithOffset : public QMDynamicMagnetPointSide {
public:
    using Ptr = std::shared_ptr<QMDynamicMagnetPointWithOffset>;
    static constexpr bool kindMatches(Kind k) { return k == Kind::PointWithOffset; }

    static Ptr dynamicMagnetPointWithPosition(qm::Point position, std::int64_t xOffset, std::int64_t yOffset,
                                              QMRectangularGraphic *graphic, qm::Value userInfo = {});

    // 1 → (−1, 0), 2 → (0, −1), 3 or 4 → (0, 0), 8 → (−1, −1); other values change nothing.
    void setPointType(std::int32_t type) override;
    // 4 when both offsets are 0, 8 when both are non-zero, 2 when only yOffset is, else 1.
    std::int32_t pointType() const override;
    QString description() const override; // "QMDynamicMagnetPointWithOffset ({x, y}, (-1, 1))"

    std::int64_t xOffset() const { return m_xOffset; }
    void setXOffset(std::int64_t offset) { m_xOffset = offset; }
    std::int64_t yOffset() const { return m_yOffset; }
    void setYOffset(std::int64_t offset) { m_yOffset = offset; }

protected:
    QMDynamicMagnetPointWithOffset(qm::Point position, QMRectangularGraphic *graphic, qm::Value userInfo);

private:
    std::int64_t m_xOffset = 0;
    std::int64_t m_yOffset = 0;
};
