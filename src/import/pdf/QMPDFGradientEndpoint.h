#pragma once

#include <cmath>
#include <memory>

#include "platform/AffineTransform.h"

// One end of a shading's gradient: a point, a radius for radial gradients (NaN for axial
// ones) and whether the shading extends past it.
class QMPDFGradientEndpoint {
public:
    static std::shared_ptr<QMPDFGradientEndpoint> endpoint() { return std::make_shared<QMPDFGradientEndpoint>(); }
    std::shared_ptr<QMPDFGradientEndpoint> copy() const { return std::make_shared<QMPDFGradientEndpoint>(*this); }

    bool extends() const { return m_extends; }
    void setExtends(bool extends) { m_extends = extends; }
    double radius() const { return m_radius; }
    void setRadius(double radius) { m_radius = radius; }
    qm::Point point() const { return m_point; }
    void setPoint(qm::Point point) { m_point = point; }
    bool isAxial() const { return std::isnan(m_radius); }
    bool isRadial() const { return !isAxial(); }

    // The point mapped, the radius scaled by the transform's mean scale.
    void transform(const qm::AffineTransform &t);

private:
    bool m_extends = false;
    double m_radius = std::nan("");
    qm::Point m_point;
};
