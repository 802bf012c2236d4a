/*
 * Turns the steps of a drawing into C# text. The overrides take expressions that are already
 * strings and return new strings, so nothing is computed on the values themselves; the base class
 * decides when each piece is needed and joins the results into a method. Type names, accessors,
 * state changes and declarations are separate hooks, and the Stylebook, colour and font classes of
 * the same target call several of them too. A change in the form of one result therefore shows up
 * in the code those classes write.
 */
#pragma once

#include "codegen/core/QMCodeProcedural.h"

// UIKit and Core Graphics drawing code in C# for the Xamarin bindings (target 4): CGRect values
// made with new, nfloat and NMath arithmetic, methods of the context object.
class QMCodeIOSMonoTouch : public QMCodeProcedural {
public:
    // The Stylebook and colour code of this target write the number 4 out instead of using this
    // constant, so changing it here alone would leave them registering and asking for a different
    // target.
    static constexpr int kTarget = 4;
    // Static, so the name can be had before an instance exists; className() returns the same text
    // for an object.
    static QString generatorClassName() { return QStringLiteral("QMCodeIOSMonoTouch"); }

    QMCodeIOSMonoTouch(const Request &request);
    QString className() const override { return generatorClassName(); }

    // Registers the generator class, its maker and its per-element classes (idempotent).
    static void install();
    static StringSet allIdentifierSuffixes();

    // Only raises a flag; no code is written at this point.
    void requestNSShadowCategory() { setNeedsShadowCategory(true); }
    bool shouldGenerateMethod() const;
    // ".0f" after a whole number, "f" after one with a point; every formatter but
    // alwaysFloat2/3 (which write their own "f") passes its text through it once.
    static QString withFloatSuffix(const QString &number);
    // "12" becomes "12.0f" and "0.5" becomes "0.5f". Without the suffix C# reads 0.5 as a double,
    // which does not convert to float or nfloat without a cast.
    QString numberStringWithAppendedFloatSuffixIfNeeded(const QString &number) const override
    {
        return withFloatSuffix(number);
    }

    QString pointFromExpressionX(const QString &x, const QString &y) override;
    QString sizeFromExpressionX(const QString &width, const QString &height) override;
    QString rectFromExpressionsX(const QString &x, const QString &y, const QString &width,
                                 const QString &height) override;
    QString boundsFromExpression(const QString &path) override;
    QString widthFromExpression(const QString &rect) override;
    QString heightFromExpression(const QString &rect) override;
    QString minXFromExpression(const QString &rect) override;
    QString minYFromExpression(const QString &rect) override;
    QString maxXFromExpression(const QString &rect) override;
    QString maxYFromExpression(const QString &rect) override;
    QString midXFromExpression(const QString &rect) override;
    QString midYFromExpression(const QString &rect) override;
    QString maxFromExpression1(const QString &expression1, const QString &expression2) override;
    QString minFromExpression1(const QString &expression1, const QString &expression2) override;
    QString floorFromExpression(const QString &expression) override;
    QString ceilFromExpression(const QString &expression) override;
    QString rounded(const QString &expression, double constant) override;
    // The result has to be a complete literal with its quotes, because the font class puts it
    // straight into the argument list of UIFont.FromName.
    QString sanitizedStringExpressionForString(const QString &text) override;
    QString boolExpressionForBool(bool value) override;
    QString widthRectAccessorFromExpression(const QString &rect) override;
    QString heightRectAccessorFromExpression(const QString &rect) override;
    QString xRectAccessorFromExpression(const QString &rect) override;
    QString yRectAccessorFromExpression(const QString &rect) override;
    QString originRectAccessorFromExpression(const QString &rect) override;
    // Also used by the Stylebook, which passes the name of a symbol's frame parameter and uses the
    // answer as the size of the image context.
    QString sizeRectAccessorFromExpression(const QString &rect) override;
    QString lengthStringAccessorFromExpression(const QString &string) override;
    QString saveGraphicsState() override;
    QString restoreGraphicsState() override;
    QString scaleContextByX(const QString &x, const QString &y) override;
    QString translateContextByX(const QString &x, const QString &y) override;
    QString codeForDrawingImage(const QString &image, const QString &rect) override;
    QString codeForWidthOfImage(const QString &image) override;
    QString codeForHeightOfImage(const QString &image) override;
    QString codeForPathAddClip(const QString &path) override;
    QString declarationOfMissingColor() override;
    QString declarationOfMissingGradient() override;
    QString declarationOfMissingShadow() override;
    QString declarationOfMissingImage() override;
    QString declarationOfIsRetinaConstant() override;
    // Empty because the C# objects are garbage collected, so the drawing method has no release
    // statement to write for them.
    QString cleanUpOfMissingGradient() override { return {}; }
    QString cleanUpOfMissingShadow() override { return {}; }
    QString declarationOfCGColorSpace() override;
    QString declarationOfCGContext() override;
    QString declarationOfCGAffineTransform() override;
    QString declarationOfUserSpaceOffset() override;
    // Although the arithmetic runs in nfloat, number variables are float. That conversion must be
    // explicit, which is why the Stylebook puts a (float) cast around computed values.
    QString floatType() override { return QStringLiteral("float"); }
    QString rectType() override { return QStringLiteral("CGRect"); }
    QString sizeType() override { return QStringLiteral("CGSize"); }
    QString boolType() override { return QStringLiteral("bool"); }
    // The Stylebook spells UIColor, CGGradient, NSShadow and UIImage out again in its property
    // declarations, so a changed name here must be changed there as well.
    QString colorType() override { return QStringLiteral("UIColor"); }
    QString gradientType() override { return QStringLiteral("CGGradient"); }
    QString shadowType() override { return QStringLiteral("NSShadow"); }
    QString imageType() override { return QStringLiteral("UIImage"); }
    QString fontType() override { return QStringLiteral("UIFont"); }
    QString stringType() override { return QStringLiteral("string"); }
    QString pointType() override { return QStringLiteral("CGPoint"); }
    QString areaPrefix() override;
    QString areaSuffix() override;
    QString mainResource() const override { return QStringLiteral("main.cs"); }
    QString resourceForCopy() const override { return mainResource(); }
    // The indentation comes from this object's own indent string. The Stylebook swaps that string
    // before asking for the header of an image method and puts it back afterwards.
    QString drawingMethodHeaderWithPrefix(const QString &prefix, const QString &type, bool isClassMethod,
                                          const QString &suffix) override;
    QString codeForCallingMethodOnTarget(const QString &target, const QString &prefix,
                                         const QStringList &parameterNames,
                                         const QStringList &parameterExpressions) override;


};
