#pragma once

#include <optional>

#include <QString>

#include "bytecode/INKObject.h"

namespace qm {
class DrawingContext;
}

// What a bytecode run asks of the document: named library items and nested symbols. The
// document renderer and the canvas implement it. Calls come on the running thread between
// drawing instructions. Items are references: returning the same object for the same name
// keeps identity comparisons in bytecode true.
class INKInterpreterContext {
public:
    virtual ~INKInterpreterContext() = default;

    // Null for an unknown name.
    virtual INKColorRef colorWithName(const QString &name) = 0;
    virtual INKGradientRef gradientWithName(const QString &name) = 0;
    virtual std::optional<INKShadowObject> shadowWithName(const QString &name) = 0;
    // The image that best fits the display scale (tagged with the colour space); null for an
    // unknown name.
    virtual INKImageRef imageWithName(const QString &name, qm::DrawingContext &context, bool flipped,
                                      double displayScale, qm::ColorSpace colorSpace) = 0;
    // The pixels per point of the image imageWithName answers for that display scale.
    virtual double pixelDensityOfImageWithName(const QString &name, double displayScale) = 0;
    // Draws the nested symbol into the context in its current state, normally by running
    // that symbol's bytecode; nothing for an unknown identifier.
    virtual void drawSymbolWithIdentifier(const QString &identifier, qm::DrawingContext &context,
                                          qm::ColorSpace colorSpace, const INKParameterValues &parameters,
                                          double displayScale, bool flipped) = 0;
};
