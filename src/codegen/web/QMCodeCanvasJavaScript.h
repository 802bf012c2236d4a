#pragma once

#include <memory>

#include "codegen/core/QMCodeProcedural.h"

class QMCanvasClone;

// The HTML5 canvas target: a page ("index.html") with one canvas element and a script
// ("scripts/canvas.js") whose drawing function paints the selection into it through the
// browser's 2D context. The script is y down from the top-left corner, so a canvas with
// symbols, y up or its origin elsewhere is generated from a private copy that is flipped,
// has its origin at the top-left corner and draws its symbols as their content.
//
// No target code selects it: codeForCanvas is its only maker.
class QMCodeCanvasJavaScript : public QMCodeProcedural {
public:
    static QString generatorClassName() { return QStringLiteral("QMCodeCanvasJavaScript"); }

    // Resolution behaviour 1 makes the page scale the canvas to the display's pixel ratio.
    static std::shared_ptr<QMCodeCanvasJavaScript> codeForCanvas(const std::shared_ptr<QMCanvas> &canvas,
                                                                 const GraphicSet &selection,
                                                                 const std::shared_ptr<QMLibrary> &library,
                                                                 int resolutionBehavior,
                                                                 const QString &stylebookIdentifier);
    // Registers the generator class and its per-element classes (idempotent).
    static void install();
    // The generator as the canvas script's, or none.
    static QMCodeCanvasJavaScript *scriptOf(QMCodeProcedural &code);
    static StringSet allIdentifierSuffixes();

    // Use codeForCanvas; public for make_shared.
    struct Inputs;
    explicit QMCodeCanvasJavaScript(const Inputs &inputs);
    ~QMCodeCanvasJavaScript() override;

    QString className() const override { return generatorClassName(); }
    void generate() override;
    QString sourceHTML();
    QString sourceJavaScript();
    QString infrastructure();
    QString imagePreload() const;
    // "draw" and the canvas identifier with its first character capitalised.
    QString drawingFunctionName() const;

    bool isResolutionIndependent() const { return m_isResolutionIndependent; }
    void setIsResolutionIndependent(bool value) { m_isResolutionIndependent = value; }
    bool generateRectAsObject() const { return m_generateRectAsObject; }
    void setGenerateRectAsObject(bool value) { m_generateRectAsObject = value; }
    bool generatePointAsObject() const { return m_generatePointAsObject; }
    void setGeneratePointAsObject(bool value) { m_generatePointAsObject = value; }

    void requestOvalFunction() { m_needsOval = true; }
    void requestArcFunction() { m_needsArc = true; }
    void requestRoundedRectFunction() { m_needsRoundedRect = true; }
    void requestInsetFunction() { m_needsInset = true; }
    void requestMakeRectFunction() { m_needsMakeRect = true; }
    void requestEqualPointsFunction() { m_needsEqualPoints = true; }
    void requestEqualRectsFunction() { m_needsEqualRects = true; }
    void requestEqualSizesFunction() { m_needsEqualSizes = true; }
    void requestMakeColorFunction() { m_needsMakeColor = true; }
    void requestMakeGradientFunction() { m_needsMakeGradient = true; }
    void requestMakeShadowFunction() { m_needsMakeShadow = true; }
    void requestMakePointFunction() { m_needsMakePoint = true; }
    void requestMakeSizeFunction() { m_needsMakeSize = true; }

    // The page has no Stylebook object: items of every usage are its own declarations.
    bool declaresLibraryItemLocally(const QMLibraryItem &item) const override;
    // A missing image file would make drawImage throw: a placeholder takes its place.
    void addToResourcesImage(const std::shared_ptr<QMImage> &image) override;
    static QByteArray placeholderImageData();

    bool wantsCurlyBracesIndentationForGroups() const override { return false; }
    bool wantsConditionalRetinaBlocks() const override { return m_isResolutionIndependent; }
    bool wantsVariablePointInBezierAsSingleVariableReference() const override { return false; }
    bool isWebTarget() const override { return true; }
    QString mainResource() const override { return QStringLiteral("index.html"); }
    QString resourceForCopy() const override { return QStringLiteral("scripts/canvas.js"); }

    QString pointFromExpressionX(const QString &x, const QString &y) override;
    QString sizeFromExpressionX(const QString &width, const QString &height) override;
    QString rectFromExpressionsX(const QString &x, const QString &y, const QString &width,
                                 const QString &height) override;
    QString usageExpressionForRectWithIdentifier(const QString &identifier) override;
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

    QString declarationOfCGContext() override;
    QString declarationOfMissingColor() override;
    QString declarationOfMissingGradient() override;
    QString declarationOfMissingShadow() override;
    QString declarationOfMissingImage() override;
    QString declarationOfIsRetinaConstant() override;
    QString cleanUpOfMissingGradient() override { return {}; }
    QString cleanUpOfMissingShadow() override { return {}; }

    QString floatType() override { return var(); }
    QString rectType() override { return var(); }
    QString sizeType() override { return var(); }
    QString boolType() override { return var(); }
    QString colorType() override { return var(); }
    QString gradientType() override { return var(); }
    QString shadowType() override { return var(); }
    QString imageType() override { return var(); }
    QString fontType() override { return var(); }
    QString stringType() override { return var(); }
    QString pointType() override { return var(); }

    QString areaPrefix() override;
    QString areaSuffix() override;
    QString drawingMethodHeaderWithPrefix(const QString &prefix, const QString &type, bool isClassMethod,
                                          const QString &suffix) override;

private:
    static QString var() { return QStringLiteral("var"); }
    // Lines at the current indentation; an empty string gives an empty line without indentation.
    QString lines(const QStringList &statements) const;
    QString helperFunction(const QString &name, const QString &header, const QStringList &body);

    std::shared_ptr<QMCanvasClone> m_clone;
    QString m_canvasIdentifier;
    bool m_isResolutionIndependent = false;
    bool m_generateRectAsObject = false;
    bool m_generatePointAsObject = false;
    bool m_needsOval = false;
    bool m_needsArc = false;
    bool m_needsRoundedRect = false;
    bool m_needsInset = false;
    bool m_needsMakeRect = false;
    bool m_needsEqualPoints = false;
    bool m_needsEqualRects = false;
    bool m_needsEqualSizes = false;
    bool m_needsMakeColor = false;
    bool m_needsMakeGradient = false;
    bool m_needsMakeShadow = false;
    bool m_needsMakePoint = false;
    bool m_needsMakeSize = false;
};

struct QMCodeCanvasJavaScript::Inputs {
    std::shared_ptr<QMCanvasClone> clone;
    std::shared_ptr<QMCanvas> canvas;
    GraphicSet selection;
    std::shared_ptr<QMLibrary> library;
    QString stylebookIdentifier;
    QString canvasIdentifier;
};
