#pragma once

#include <utility>

#include <memory>

#include "codegen/core/QMCodeProcedural_RectangularGraphic.h"
#include "platform/Point.h"
#include "platform/Rect.h"

class QMPathGraphic;
class QMValueProvider;
namespace qm {
class BezierPath;
}

// The shared class of path graphics: the path built point by point (each point following the
// frame that holds it), fills by gradients and images placed on the graphic's run-time
// rectangle, and the stroke, text and font expressions. Languages supply the path statements,
// the gradient, clip and text hooks and the drawing.
class QMCodeProcedural_PathGraphic : public QMCodeProcedural_RectangularGraphic {
public:
    QMCodeIdentifiers allIdentifierSuffixes() const override;

    // ---- Path (statements are emitted as lines) ---------------------------------------------
    virtual QString declarationOfBezierPathForBezierPath(const qm::BezierPath &path, QMGraphic &graphic,
                                                         QMCodeProcedural &code) const;
    // Asked of the graphic's own class, as classOfPathGraphic answers it.
    virtual QString pointExpressionForPoint(qm::Point point, QMValueProvider *providerX, QMValueProvider *providerY,
                                            std::int64_t index, std::int64_t contourIndex, QMGraphic &graphic,
                                            QMCodeProcedural &code) const;
    // Alignment 1 keeps the distance to the minimum edge, 0 to the maximum edge, any other
    // places the coordinate proportionally.
    virtual QString autoresizingXExpressionForPoint(qm::Point point, const qm::Rect &oldFrameRect,
                                                    const QString &newFrameRect, int xAlignment,
                                                    QMCodeProcedural &code) const;
    virtual QString autoresizingYExpressionForPoint(qm::Point point, const qm::Rect &oldFrameRect,
                                                    const QString &newFrameRect, int yAlignment,
                                                    QMCodeProcedural &code) const;
    virtual QString autoresizingPointExpressionForPoint(qm::Point point, const qm::Rect &oldFrameRect,
                                                        const QString &newFrameRect, int xAlignment, int yAlignment,
                                                        QMCodeProcedural &code) const;
    // Per point: the frame it follows and its alignments (origin aware).
    virtual QMGraphic *frameForPointAtIndex(std::int64_t index, std::int64_t contourIndex, QMGraphic &graphic,
                                            QMCodeProcedural &code) const;
    virtual int xOriginAwareAlignmentForPointAtIndex(std::int64_t index, std::int64_t contourIndex,
                                                     QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual int yOriginAwareAlignmentForPointAtIndex(std::int64_t index, std::int64_t contourIndex,
                                                     QMGraphic &graphic, QMCodeProcedural &code) const;

    // Path hooks: one statement each.
    virtual QString declarationOfBezierPathVariableWithIdentifier(const QString &identifier,
                                                                  QMCodeProcedural &code) const;
    virtual QString expressionMoveToPoint(const QString &point, const QString &identifier,
                                          QMCodeProcedural &code) const;
    virtual QString expressionLineToPoint(const QString &point, const QString &identifier,
                                          QMCodeProcedural &code) const;
    virtual QString expressionCurveToPoint(const QString &point, const QString &controlPoint1,
                                           const QString &controlPoint2, const QString &identifier,
                                           QMCodeProcedural &code) const;
    virtual QString expressionClosePathIdentifier(const QString &identifier, QMCodeProcedural &code) const;
    virtual QString bezierPathDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;

    // ---- Fill, stroke and text ----------------------------------------------------------------
    virtual QString usageExpressionForStrokeWidthOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString usageExpressionForFontSizeOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString usageExpressionForStrokePatternPhaseOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString usageExpressionForStrokePatternDashOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString usageExpressionForStrokePatternGapOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString drawingCodeForTwoPointGradientOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString drawingCodeForRadialGradientOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString drawingCodeForSingleImageOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    // The rectangular declarations, then the path unless there is neither fill nor stroke.
    QString declarationsOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    virtual QString usageExpressionForTextOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString usageExpressionForFontOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;

    // Fill, clip and text hooks.
    virtual QString drawingCodeForTwoPointGradientStartCenter(const QString &startCenter, const QString &endCenter,
                                                              const QString &fill, QMGraphic &graphic,
                                                              QMCodeProcedural &code) const;
    virtual QString drawingCodeForRadialGradientStartCenter(const QString &startCenter, const QString &startRadius,
                                                            const QString &endCenter, const QString &endRadius,
                                                            const QString &fill, QMGraphic &graphic,
                                                            QMCodeProcedural &code) const;
    virtual QString drawingCodeForAngleGradientOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    QString drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString clipOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    virtual QString sanitizedStringOfText(QMGraphic &graphic, QMCodeProcedural &code) const;

    static const QMCodeProcedural_PathGraphic &classOfPathGraphic(QMGraphic &graphic, QMCodeProcedural &code);
    // The shape follows a run-time rectangle: it lies in a frame or its geometry is bound.
    static bool hasDynamicPlacement(QMGraphic &graphic, QMCodeProcedural &code);
    // "base + offset" or "base - |offset|" in the code's numbers; base alone for an offset
    // within 0.001 of 0.
    static QString offsetSumExpression(const QString &base, double offset, QMCodeProcedural &code);
    // The ends of a gradient at 0, 90, -90 or 180 degrees across a rectangle expression: the
    // middles of its opposite edges.
    static std::pair<QString, QString> axisGradientEnds(double angle, const QString &rect, QMCodeProcedural &code);

private:
    // The bound expression of the property, else the model's value with two decimals.
    QString propertyExpression(QMGraphic &graphic, const QString &key, double (QMPathGraphic::*value)() const,
                               QMCodeProcedural &code) const;
    // The fill follows the run-time rectangle (a frame, or bound geometry).
    bool hasDynamicGeometry(QMGraphic &graphic, QMCodeProcedural &code, bool forImage) const;
    // The gradient's reference rectangle; a bounds declaration goes into prefix.
    QString gradientReferenceRect(QMPathGraphic &graphic, QMCodeProcedural &code, QString &prefix) const;
};
