#pragma once

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "import/pdf/QMPDFColorSpace.h"
#include "import/pdf/QMPDFObject.h"
#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Gradient.h"

class QMPDFContent;
class QMPDFGroupLayer;
class QMPDFPage;
class QMPDFPaint;
class QMPDFStream;

// Axial and radial shadings as gradients of a paint, and PDF functions as gradient stops:
// exponential functions of order 1 give two stops, stitching functions of them one stop per
// bound, sampled functions the few positions where a component's slope changes; any other
// function of one input is sampled into the stops that follow it. Mesh shadings paint their
// colours as a picture clipped to their own outline.
class QMPDFShading {
public:
    // Fills the paint from the shading dictionary; "Gradient Types" goes to the page for what
    // cannot be a gradient, and the paint then keeps its colour space's default colour.
    static void loadShading(QMPDFContent &content, const QMPDFObject &shading, QMPDFPaint &paint);
    // The same in the space of a shading pattern: its Matrix over the content's starting transform.
    static void loadShadingPattern(QMPDFContent &content, const QMPDFObject &pattern, QMPDFPaint &paint);

    // The picture of a mesh paint clipped to the area it covers, or none for other paints.
    static std::shared_ptr<QMPDFGroupLayer> meshLayer(const QMPDFPaint &paint, qm::BezierPath covered);

    static std::optional<qm::Gradient> gradientFromFunction(const QMPDFObject &function, const QMPDFColorSpace::Ptr &space);
    // Logs why a function cannot be a gradient.
    static bool isFunctionValidForGradient(const QMPDFObject &function, const QMPDFColorSpace::Ptr &space);
    static std::optional<qm::Gradient> gradientFromLinearFunction(const QMPDFObject &function,
                                                                  const QMPDFColorSpace::Ptr &space);
    static std::optional<qm::Gradient> gradientFromStitchedFunction(const QMPDFObject &function,
                                                                    const QMPDFColorSpace::Ptr &space);
    static std::optional<qm::Gradient> gradientFromSampledFunction(QMPDFStream &function,
                                                                   const QMPDFColorSpace::Ptr &space);

    // Samples of 8, 16 or 32 bits as 0…1.
    static std::optional<std::vector<float>> samplesFromFunction(QMPDFStream &function);
    // Break positions of each component's samples, then of one list of differences, then merged.
    static std::set<qint64> findGradientBreaksInSamples(const std::vector<float> &samples, int components,
                                                         qint64 window, int component);
    static std::set<qint64> findGradientBreaksInDeltas(const std::vector<float> &deltas, qint64 window);
    static std::set<qint64> gradientBreaksFromComponentBreaks(const std::set<qint64> &breaks, qint64 window);

private:
    static std::optional<qm::Gradient> convertFunction(const QMPDFObject &function, const QMPDFColorSpace::Ptr &space);
    // The conversions above, for the functions they take.
    static std::optional<qm::Gradient> convertSimpleFunction(const QMPDFObject &function,
                                                             const QMPDFColorSpace::Ptr &space);
    // Any function of one input, evaluated from t0 to t1 and kept as the stops that follow its
    // colour closely.
    static std::optional<qm::Gradient> gradientBySampling(const QMPDFObject &function,
                                                          const QMPDFColorSpace::Ptr &space, double t0, double t1);
    // Stops where the sampled colour changes its slope; p positions span 0…1.
    static std::optional<qm::Gradient> gradientFromSamples(std::vector<float> samples, qint64 p,
                                                           const QMPDFColorSpace::Ptr &space);
    // A calculator function sampled at 256 positions.
    static std::optional<qm::Gradient> gradientFromCalculatorFunction(QMPDFStream &function,
                                                                      const QMPDFColorSpace::Ptr &space);
    // Meshes (types 4 to 7) as their colours in a picture of the part of their outline that may
    // be seen, and the average of their vertex colours where the page has no room for it.
    static void loadMesh(const QMPDFObject &shading, qint64 type, QMPDFPaint &paint, const qm::AffineTransform &ctm,
                         const std::optional<qm::Rect> &box, const std::optional<qm::Rect> &visible, QMPDFPage *page);
    static void loadShadingWithTransform(QMPDFContent &content, const QMPDFObject &shading, QMPDFPaint &paint,
                                         const qm::AffineTransform &ctm);
};
