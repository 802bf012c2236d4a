#pragma once

#include <memory>

#include "platform/Object.h"
#include "platform/Point.h"

// Zoom and scroll offset of a desk's tab.
class QMDeskViewSettings : public qm::Object {
public:
    // Zoom 1, offset zero.
    static std::shared_ptr<QMDeskViewSettings> deskViewSettings() { return std::make_shared<QMDeskViewSettings>(); }

    double zoom() const { return m_zoom; }
    // A zoom below 0.001 in magnitude (or not finite) would make the view singular: it reads as 1.
    void setZoom(double zoom);
    qm::Point offset() const { return m_offset; }
    void setOffset(qm::Point offset) { m_offset = offset; }

private:
    double m_zoom = 1.0;
    qm::Point m_offset;
};
