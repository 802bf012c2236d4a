/*
 * Supplies a grid whose size and offset are chosen from a stroke width, so that stroked edges land
 * on pixel boundaries. The factory fixes the stored size and offset once, while the size in effect
 * is worked out at each call from the modifier keys. Drawing is empty, so the grid acts without
 * being seen.
 */
#include "graphics/handles/QMStaticMagnetSharpeningGrid.h"

#include <cmath>

#include "graphics/handles/QMDynamicMagnetPointSide.h"
#include "graphics/handles/QMMagnetController.h"

QMStaticMagnetSharpeningGrid::Ptr QMStaticMagnetSharpeningGrid::staticMagnetGridWithSize(qm::Size size,
                                                                                         qm::Point offset,
                                                                                         QMRectangularGraphic *graphic,
                                                                                         qm::Value userInfo)
{
    Ptr grid(new QMStaticMagnetSharpeningGrid());
    grid->initWithSize(size, offset, graphic, std::move(userInfo));
    return grid;
}

QMStaticMagnetSharpeningGrid::Ptr QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
    double borderWidth, qm::Point offset, QMRectangularGraphic *graphic, qm::Value userInfo)
{
    // The comparison allows for rounding in the width. An offset given by the caller is ignored in
    // this case.
    if (std::fabs(borderWidth - 0.5) < 0.001)
        return staticMagnetGridWithSize({0.5, 0.5}, {0.25, 0.25}, graphic, std::move(userInfo));
    // Zero means that no offset was chosen, so a caller cannot ask for (0, 0) with an odd width.
    // Any other offset is kept as it is.
    if (offset.isClose(qm::Point())) {
        // Odd widths sit crisply on pixel centres, even ones on pixel edges.
        const double nearest = std::round(borderWidth);
        // Width 3 is odd and gives (0.5, 0.5), and width 2 gives (0, 0). Width 1.5 rounds to 2 but
        // lies 0.5 away from it, so it counts as not odd and gives (0, 0) too.
        const bool odd = std::fabs(borderWidth - nearest) < 0.001 && std::fmod(std::fabs(nearest), 2.0) == 1.0;
        offset = odd ? qm::Point(0.5, 0.5) : qm::Point(0, 0);
    }
    return staticMagnetGridWithSize({1, 1}, offset, graphic, std::move(userInfo));
}

qm::Size QMStaticMagnetSharpeningGrid::size() const
{
    // The base class must be named here, since a plain size() would call this override again
    // without end.
    const qm::Size stored = QMStaticMagnetGrid::size();
    const double factor = (QMMagnetController::currentModifierFlags() & QMMagnetController::OptionKey) ? 0.5 : 1;
    return {stored.width * factor, stored.height * factor};
}

void QMStaticMagnetSharpeningGrid::drawWithTransformer(qm::DrawingContext &, const QMModelViewTransformer &, bool,
                                                       bool)
{
}

bool QMStaticMagnetSharpeningGrid::isCurrentlyCompatibleWith(const QMDynamicMagnet &magnet)
{
    // A centre lies halfway between its edges. With edges at 0 and 3 it is at 1.5, and pulling it
    // to a whole number would push both edges off the grid.
    if (auto point = dynamicMagnetCast<QMDynamicMagnetPointSide>(&magnet))
        if (point->pointType() & QMDynamicMagnetPointSide::Center)
            return false;
    return QMStaticMagnetGrid::isCurrentlyCompatibleWith(magnet);
}
