// What a symbol draws over the artwork, and its parameter values as drawing objects.
#include "graphics/QMSymbol.h"

#include "foundation/BezierPathGeometry.h"
#include "graphics/QMCanvasTransformer.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMShadow.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"

using namespace qm;

// Picks the result by type code, using the same numbers as QMSymbolParameter::nameOfType (5 is a
// color, 8 an image). A null value, or an object of another class, fails the cast and gives an
// empty Value.
QMSymbol::ParameterObject QMSymbol::currentValueOfParameterAsCGObject(const QMSymbolParameter &parameter,
                                                                       double displayScale) const
{
    Value v = currentValueOfParameter(parameter);
    switch (parameter.type()) {
    case 5:
        if (auto color = std::dynamic_pointer_cast<QMColor>(v.toObject()))
            return color->nsColor();
        return Value();
    case 6:
        // The inner gradient is checked too, because it is dereferenced on the next line.
        if (auto gradient = std::dynamic_pointer_cast<QMGradient>(v.toObject()); gradient && gradient->nsGradient())
            return *gradient->nsGradient();
        return Value();
    case 7:
        if (auto shadow = std::dynamic_pointer_cast<QMShadow>(v.toObject()))
            return shadow->nsShadow();
        return Value();
    case 8:
        if (auto image = std::dynamic_pointer_cast<QMImage>(v.toObject())) {
            // A scale that is not positive is replaced by the display scale: 0 on a display of
            // scale 2 yields 2.
            const double best = image->scaleOfBestAvailableImageWithScale(displayScale);
            return ParameterImage{image->bestAvailableNSImageWithScale(displayScale, true),
                                  best > 0 ? best : displayScale};
        }
        return Value();
    // Numbers, strings and the rest, including type 0, pass through unconverted.
    default:
        return v;
    }
}

void QMSymbol::drawInterfaceWithTransformer(DrawingContext &context, const QMCanvasTransformer &t)
{
    // Transforms the path, not the context, from shape to canvas to view space, so the line width
    // of 1 set below does not grow with zoom. Sharpening comes last because it works on the view
    // coordinates.
    const auto toView = [&](const BezierPath &shapePath) {
        BezierPath view = t.viewBezierPathForModelBezierPath(shapePath.transformed(canvasFromShapeTransform()));
        qm::sharpen(view);
        return view;
    };
    context.saveGState();
    context.setLineWidth(1);
    // An invalid symbol gets a red outline at most and returns early, so it shows no selection
    // handles even when selected.
    if (isInvalid()) {
        if (std::optional<BezierPath> path = drawingPathInShape()) {
            context.setStrokeColor(Color::rgb(1, 0, 0));
            context.strokePath(toView(*path));
        }
        context.restoreGState();
        return;
    }
    if (!symbolProvider()) {
        // Without a provider the symbol shows where it is: a crossed box.
        const Rect r = rectInShapeSpace();
        BezierPath diagonals;
        diagonals.moveTo({r.minX(), r.minY()});
        diagonals.lineTo({r.maxX(), r.maxY()});
        diagonals.moveTo({r.minX(), r.maxY()});
        diagonals.lineTo({r.maxX(), r.minY()});
        // Hovering counts only while nothing is being modified; a hovered symbol gets the
        // diagonals without the box, in the selection color.
        const bool hovered = t.hoveredGraphic() == this && !t.isModifyingGraphics();
        Color color = Color::rgb(1, 0.5, 0);
        if (t.isModifyingGraphics() || isSelected() || hovered)
            color = QMStyle::selectedGraphicOutlineColor();
        BezierPath box;
        if (!hovered)
            box.append(BezierPath::rect(r));
        box.append(diagonals);
        context.setStrokeColor(color);
        context.strokePath(toView(box));
    }
    // Restored here so that the width and stroke color do not leak into the handle drawing below.
    context.restoreGState();
    if (!isSelected())
        return;
    // During a modification the handles are hidden, except while creating, when the bounds are
    // asked for, or when the anchor is being dragged.
    if (!t.isModifyingGraphics() || t.isCreatingGraphics() || showBoundsWhenIsBeingModified() ||
        isAnchorPositionGizmo(draggedGizmo().get())) {
        drawSelectionPathInterfaceWithTransformer(context, t);
        drawResizeInterfaceWithTransformer(context, t);
    }
    if (includeAnchorRotationInHitTesting())
        drawAnchorForRotation(true, context, t);
}
