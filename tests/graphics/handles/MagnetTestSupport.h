#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/handles/QMMagnetController.h"
#include "common/ScopedModifiers.h"
#include "common/TestViewTransformer.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangularGraphic.h"

// A canvas view in the middle of a drag: view = zoom × model + margin, bounds (0, 0) to size.
class MagnetTestTransformer : public TestViewTransformer {
public:
    explicit MagnetTestTransformer(double zoom = 1, qm::Point margin = {}, qm::Size size = {400, 300})
    {
        this->zoom = zoom;
        offset = margin;
        bounds = qm::Rect(0, 0, size.width, size.height);
        visible = *bounds;
        modifying = true;
    }
};


// A dynamic magnet point at (x, y), of a graphic or of none.
inline QMDynamicMagnetPoint::Ptr point(double x, double y, QMRectangularGraphic *graphic = nullptr, qm::Value info = {})
{
    return QMDynamicMagnetPoint::dynamicMagnetPointWithPosition({x, y}, graphic, std::move(info));
}

// Graphics without a canvas: geometry only, no undo and no reports.
inline std::shared_ptr<QMRectangularGraphic> makeGraphic(const qm::Rect &r)
{
    auto g = QMRectangularGraphic::rectangularGraphicWithCanvas(nullptr);
    g->setFrame({0, 0, r.size.width, r.size.height});
    g->setAnchor(r.origin);
    return g;
}
