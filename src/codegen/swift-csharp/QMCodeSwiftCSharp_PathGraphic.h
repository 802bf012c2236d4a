#pragma once

#include "codegen/core/QMCodeProcedural_Bezier.h"
#include "codegen/core/QMCodeProcedural_Oval.h"
#include "codegen/core/QMCodeProcedural_PathGraphic.h"
#include "codegen/core/QMCodeProcedural_Polygon.h"
#include "codegen/core/QMCodeProcedural_RoundedRectangle.h"

// The three languages written by the Swift and C# generators.
enum class QMCodeSwiftDialect { OSXSwift, IOSSwift, CSharp };

// Path graphics in Swift and C# over the shared class of their kind (Base): the path
// statements, the path declaration of the kind, the fill, stroke and text drawing with their
// shadows and the clip to the path. The rectangle and transformation statements are those of
// the language's rectangular class. One template serves the kinds and languages, as the
// Objective-C one does, so the drawing is written once.
template <class Base, QMCodeSwiftDialect Dialect>
class QMCodeSwiftCSharp_PathGraphicOf : public Base {
public:
    // The shared suffixes and the names of the text, inner text shadow and corner radius.
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    QString rectDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString declareAffineTransformForGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString endTransformInCode(QMCodeProcedural &code) const override;

    QString declarationOfBezierPathVariableWithIdentifier(const QString &identifier,
                                                          QMCodeProcedural &code) const override;
    QString expressionMoveToPoint(const QString &point, const QString &identifier, QMCodeProcedural &code) const override;
    QString expressionLineToPoint(const QString &point, const QString &identifier, QMCodeProcedural &code) const override;
    QString expressionCurveToPoint(const QString &point, const QString &controlPoint1, const QString &controlPoint2,
                                   const QString &identifier, QMCodeProcedural &code) const override;
    QString expressionClosePathIdentifier(const QString &identifier, QMCodeProcedural &code) const override;
    QString bezierPathDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;

    QString drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString clipOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString drawingCodeForTwoPointGradientStartCenter(const QString &startCenter, const QString &endCenter,
                                                      const QString &fill, QMGraphic &graphic,
                                                      QMCodeProcedural &code) const override;
    QString drawingCodeForRadialGradientStartCenter(const QString &startCenter, const QString &startRadius,
                                                    const QString &endCenter, const QString &endRadius,
                                                    const QString &fill, QMGraphic &graphic,
                                                    QMCodeProcedural &code) const override;
    QString drawingCodeForAngleGradientOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString sanitizedStringOfText(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString usageExpressionForTextOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    // Image patterns that move with the shape, or stay put on the background.
    QString drawingCodeForImageFillOfGraphicFixedToShape(QMGraphic &graphic, QMCodeProcedural &code) const;
    QString drawingCodeForImageFillOfGraphicFixedToBackground(QMGraphic &graphic, QMCodeProcedural &code) const;
    // The text laid out in the frame, with its shadows.
    QString textDrawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;

private:
    QString fillDrawing(QMGraphic &graphic, QMCodeProcedural &code) const;
    QString strokeDrawing(QMGraphic &graphic, QMCodeProcedural &code) const;
    QString swiftTextDrawing(QMGraphic &graphic, QMCodeProcedural &code) const;
    QString csharpTextDrawing(QMGraphic &graphic, QMCodeProcedural &code) const;
    QString pointsDeclaration(QMGraphic &graphic, QMCodeProcedural &code) const;
    QString strokeAttributes(QMGraphic &graphic, QMCodeProcedural &code) const;
    QString ovalDeclaration(QMGraphic &graphic, QMCodeProcedural &code) const;
    QString roundedRectangleDeclaration(QMGraphic &graphic, QMCodeProcedural &code) const;
};

#define QM_SWIFT_CSHARP_PATH_KINDS(DIALECT)                                                                           \
    extern template class QMCodeSwiftCSharp_PathGraphicOf<QMCodeProcedural_PathGraphic, DIALECT>;                     \
    extern template class QMCodeSwiftCSharp_PathGraphicOf<QMCodeProcedural_Bezier, DIALECT>;                          \
    extern template class QMCodeSwiftCSharp_PathGraphicOf<QMCodeProcedural_Oval, DIALECT>;                            \
    extern template class QMCodeSwiftCSharp_PathGraphicOf<QMCodeProcedural_Polygon, DIALECT>;                         \
    extern template class QMCodeSwiftCSharp_PathGraphicOf<QMCodeProcedural_RoundedRectangle, DIALECT>;
QM_SWIFT_CSHARP_PATH_KINDS(QMCodeSwiftDialect::OSXSwift)
QM_SWIFT_CSHARP_PATH_KINDS(QMCodeSwiftDialect::IOSSwift)
QM_SWIFT_CSHARP_PATH_KINDS(QMCodeSwiftDialect::CSharp)
#undef QM_SWIFT_CSHARP_PATH_KINDS

// The per-element classes of the three generators; a star is written as a polygon and a
// rectangle as a rounded rectangle.
template <class Base>
using QMCodeOSXSwift_PathGraphicOf = QMCodeSwiftCSharp_PathGraphicOf<Base, QMCodeSwiftDialect::OSXSwift>;
template <class Base>
using QMCodeIOSSwift_PathGraphicOf = QMCodeSwiftCSharp_PathGraphicOf<Base, QMCodeSwiftDialect::IOSSwift>;
template <class Base>
using QMCodeIOSMonoTouch_PathGraphicOf = QMCodeSwiftCSharp_PathGraphicOf<Base, QMCodeSwiftDialect::CSharp>;

using QMCodeOSXSwift_PathGraphic = QMCodeOSXSwift_PathGraphicOf<QMCodeProcedural_PathGraphic>;
using QMCodeOSXSwift_Bezier = QMCodeOSXSwift_PathGraphicOf<QMCodeProcedural_Bezier>;
using QMCodeOSXSwift_Oval = QMCodeOSXSwift_PathGraphicOf<QMCodeProcedural_Oval>;
using QMCodeOSXSwift_Polygon = QMCodeOSXSwift_PathGraphicOf<QMCodeProcedural_Polygon>;
using QMCodeOSXSwift_RoundedRectangle = QMCodeOSXSwift_PathGraphicOf<QMCodeProcedural_RoundedRectangle>;
using QMCodeOSXSwift_Star = QMCodeOSXSwift_Polygon;
using QMCodeOSXSwift_Rectangle = QMCodeOSXSwift_RoundedRectangle;
using QMCodeIOSSwift_PathGraphic = QMCodeIOSSwift_PathGraphicOf<QMCodeProcedural_PathGraphic>;
using QMCodeIOSSwift_Bezier = QMCodeIOSSwift_PathGraphicOf<QMCodeProcedural_Bezier>;
using QMCodeIOSSwift_Oval = QMCodeIOSSwift_PathGraphicOf<QMCodeProcedural_Oval>;
using QMCodeIOSSwift_Polygon = QMCodeIOSSwift_PathGraphicOf<QMCodeProcedural_Polygon>;
using QMCodeIOSSwift_RoundedRectangle = QMCodeIOSSwift_PathGraphicOf<QMCodeProcedural_RoundedRectangle>;
using QMCodeIOSSwift_Star = QMCodeIOSSwift_Polygon;
using QMCodeIOSSwift_Rectangle = QMCodeIOSSwift_RoundedRectangle;
using QMCodeIOSMonoTouch_PathGraphic = QMCodeIOSMonoTouch_PathGraphicOf<QMCodeProcedural_PathGraphic>;
using QMCodeIOSMonoTouch_Bezier = QMCodeIOSMonoTouch_PathGraphicOf<QMCodeProcedural_Bezier>;
using QMCodeIOSMonoTouch_Oval = QMCodeIOSMonoTouch_PathGraphicOf<QMCodeProcedural_Oval>;
using QMCodeIOSMonoTouch_Polygon = QMCodeIOSMonoTouch_PathGraphicOf<QMCodeProcedural_Polygon>;
using QMCodeIOSMonoTouch_RoundedRectangle = QMCodeIOSMonoTouch_PathGraphicOf<QMCodeProcedural_RoundedRectangle>;
using QMCodeIOSMonoTouch_Star = QMCodeIOSMonoTouch_Polygon;
using QMCodeIOSMonoTouch_Rectangle = QMCodeIOSMonoTouch_RoundedRectangle;

// Registers the path kinds of a generator of the dialect under their model class names.
void registerSwiftCSharpPathGraphics(const QString &generatorClass, QMCodeSwiftDialect dialect);
