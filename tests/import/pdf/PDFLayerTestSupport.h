/*
 * Builds the paints and path layers that the layer and optimizer tests assemble into trees, so
 * that a test states only path, colour and opacity.
 */
#pragma once

#include <memory>

#include "import/pdf/QMPDFBezierLayer.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFPaint.h"

namespace pdftest {

// A solid RGB paint.
inline std::shared_ptr<QMPDFPaint> pdfPaint(double opacity, double r = 0, double g = 0, double b = 0)
{
    auto paint = QMPDFPaint::paint();
    paint->setColorSpace(QMPDFColorSpace::deviceRGB());
    paint->setSolidColor(QMPDFColorSpace::deviceRGB()->colorWithComponents({r, g, b}));
    paint->setOpacity(opacity);
    return paint;
}

// A null fill or stroke leaves that part unpainted; with both null the layer serves as a clip.
inline std::shared_ptr<QMPDFBezierLayer> pdfBezier(const qm::BezierPath &path, std::shared_ptr<QMPDFPaint> fill,
                                                   std::shared_ptr<QMPDFPaint> stroke = nullptr)
{
    auto layer = QMPDFBezierLayer::layer();
    layer->setPath(path);
    layer->setFill(std::move(fill));
    layer->setStroke(std::move(stroke));
    return layer;
}

} // namespace pdftest
