#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"
#include "platform/Shadow.h"

namespace qm {
class DrawingContext;
}

// A node of a page's layer tree, in page coordinates (y up). Layers know their extent, whether
// they show anything, how to draw themselves and a debugging description.
class QMPDFLayer {
public:
    virtual ~QMPDFLayer() = default;

    // The extent in the layer's own coordinates; the base layer has the null rectangle.
    virtual qm::Rect bounds() const { return qm::Rect::null(); }
    // The area covered on the page, stroke and shadow included.
    virtual qm::Rect frame() const { return bounds(); }
    // The bounds moved by the shadow's offset and grown by its blur.
    qm::Rect boundsForShadow(const std::optional<qm::Shadow> &shadow) const;
    // The frame has a width and a height (NaN counts as one).
    virtual bool detectVisibility() const;
    // Applies the transform to the geometry in place.
    virtual void transform(const qm::AffineTransform &) {}
    // A copy that shares nothing that transform moves.
    virtual std::shared_ptr<QMPDFLayer> copy() const { return std::make_shared<QMPDFLayer>(*this); }
    virtual void draw(qm::DrawingContext &) const {}
    virtual QString description() const { return QStringLiteral("Layer"); }

    // The shadow with offset and blur in proportion to the context's device resolution.
    static qm::Shadow scaledShadow(const qm::Shadow &shadow, const qm::DrawingContext &context);
};

// Layers that can clip: paths and text.
class QMPDFClipping {
public:
    virtual ~QMPDFClipping() = default;
    virtual void clip(qm::DrawingContext &context) const = 0;
    // The outline as a path, when the layer has one.
    virtual std::optional<qm::BezierPath> clipPath() const = 0;
};
