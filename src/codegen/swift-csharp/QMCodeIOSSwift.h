/*
 * Turns drawing operations into Swift source text for UIKit. The overrides return small pieces of
 * code or bare type names, through the interface that the procedural base class defines.
 * Expressions go in and come out as plain strings, so pieces can be nested, as when a width
 * expression becomes an argument of a size expression. The per-element classes for colours, fonts
 * and gradients call back into the generator for formatted numbers, and the colour class also
 * leaves its requests for declarations and support code there.
 */
#pragma once

#include "codegen/core/QMCodeProcedural.h"

// UIKit and Core Graphics drawing code in Swift (target 128). The templates keep the Swift of their time
// (NSMakeRect, CGContext functions, `#` before a first parameter label); none is modernised.
class QMCodeIOSSwift : public QMCodeProcedural {
public:
    // The Stylebook registration and the system colour lookup pass 128 as a literal, so a new
    // value here has to be repeated in QMCodeIOSSwiftStylebook and QMCodeIOSSwift_Color.
    static constexpr int kTarget = 128;
    // Static, so the name can be had before an instance exists; className() returns the same
    // string, which keeps both ways of asking in agreement.
    static QString generatorClassName() { return QStringLiteral("QMCodeIOSSwift"); }

    QMCodeIOSSwift(const Request &request);
    QString className() const override { return generatorClassName(); }

    // Registers the generator class, its maker and its per-element classes (idempotent).
    static void install();
    static StringSet allIdentifierSuffixes();

    // Fixed decimals without the base's "f", which Swift does not know.
    QString formattedAlwaysFloat2(double value) const override;
    // Each channel of a UIColor(red:green:blue:alpha:) literal is formatted here, and a trailing
    // "f" in one of them would stop the generated code from compiling.
    QString formattedAlwaysFloat3(double value) const override;

    // Raises a flag and returns no text, so the request must be made before the support code is
    // put together.
    void requestNSShadowCategory() { setNeedsShadowCategory(true); }
    bool shouldGenerateMethod() const;

    // Bare braces in Swift are read as a closure, not as a plain scope, so a C-style block around
    // a group does not carry over.
    bool wantsCurlyBracesIndentationForGroups() const override { return false; }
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
    // The font code places the result straight into UIFont(name: %1, ...) without adding quotes,
    // so it must come back as a complete Swift string literal.
    QString sanitizedStringExpressionForString(const QString &text) override;
    QString boolExpressionForBool(bool value) override;
    QString widthRectAccessorFromExpression(const QString &rect) override;
    QString heightRectAccessorFromExpression(const QString &rect) override;
    QString xRectAccessorFromExpression(const QString &rect) override;
    QString yRectAccessorFromExpression(const QString &rect) override;
    QString originRectAccessorFromExpression(const QString &rect) override;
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
    // The optional value lets a caller tell "no initial value" (nullopt) apart from a value
    // expression that is an empty string.
    QString declarationOfVariableWithIdentifierTypeArraySuffix(const QString &identifier, const QString &type,
                                                               const QString &arraySuffix,
                                                               const std::optional<QString> &valueExpression,
                                                               bool helper) override;
    QString declarationOfMissingColor() override;
    QString declarationOfMissingGradient() override;
    QString declarationOfMissingShadow() override;
    QString declarationOfMissingImage() override;
    QString declarationOfIsRetinaConstant() override;
    // Swift manages the memory of Core Graphics objects itself, so a substitute gradient needs no
    // release call after the drawing code.
    QString cleanUpOfMissingGradient() override { return {}; }
    QString cleanUpOfMissingShadow() override { return {}; }
    QString declarationOfCGColorSpace() override;
    QString declarationOfCGContext() override;
    QString declarationOfCGAffineTransform() override;
    QString declarationOfUserSpaceOffset() override;
    QString floatType() override { return QStringLiteral("CGFloat"); }
    QString rectType() override { return QStringLiteral("CGRect"); }
    QString sizeType() override { return QStringLiteral("CGSize"); }
    QString boolType() override { return QStringLiteral("Bool"); }
    // Class types are named without a pointer star, because a Swift class type is already a
    // reference.
    QString colorType() override { return QStringLiteral("UIColor"); }
    QString gradientType() override { return QStringLiteral("CGGradient"); }
    QString shadowType() override { return QStringLiteral("NSShadow"); }
    QString imageType() override { return QStringLiteral("UIImage"); }
    QString fontType() override { return QStringLiteral("UIFont"); }
    QString stringType() override { return QStringLiteral("String"); }
    QString pointType() override { return QStringLiteral("CGPoint"); }
    QString areaPrefix() override;
    QString areaSuffix() override;
    QString mainResource() const override { return QStringLiteral("main.swift"); }
    // Swift has no separate header, so copying takes its text from the same single resource.
    QString resourceForCopy() const override { return mainResource(); }
    QString drawingMethodHeaderWithPrefix(const QString &prefix, const QString &type, bool isClassMethod,
                                          const QString &suffix) override;
    // The leading space lets the brace be appended directly to the end of a statement or method
    // header on the same line.
    QString curlyLeft() override { return QStringLiteral(" {"); }
    QString codeForCallingMethodOnTarget(const QString &target, const QString &prefix,
                                         const QStringList &parameterNames,
                                         const QStringList &parameterExpressions) override;


};
