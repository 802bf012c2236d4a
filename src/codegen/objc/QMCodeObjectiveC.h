#pragma once

#include "codegen/core/QMCodeProcedural.h"

// The Objective-C drawing-code generators of both platforms: one implementation over a table
// of the texts that differ between AppKit (OS X) and UIKit with Core Graphics (iOS). The two
// generator classes only pick their table and name; the per-element classes read the table
// of the generator they write for.
class QMShadow;

class QMCodeObjectiveC : public QMCodeProcedural {
public:
    // Format strings take "%1", "%2", … in the order of their arguments.
    struct Templates {
        bool isIOS;
        const char *kit;               // "NS" or "UI": class prefix of colours, paths, images, fonts
        const char *point;             // "NSMakePoint(%1, %2)"
        const char *size;
        const char *rect;
        const char *bounds;
        const char *width;
        const char *height;
        const char *minX;
        const char *minY;
        const char *maxX;
        const char *maxY;
        const char *midX;
        const char *midY;
        const char *saveState;
        const char *restoreState;
        const char *drawImageFlipped;
        const char *drawImage;
        const char *pointType;
        const char *rectType;
        const char *sizeType;
        const char *gradientType;
        const char *zeroPoint;
        const char *retina;
        const char *rectClip;          // "NSRectClip(%1);"
        // Affine transforms of a graphic.
        const char *transformType;     // a class name on OS X (pointer type), a struct on iOS
        const char *transformValue;
        const char *transformTranslate;
        const char *transformRotate;
        const char *transformScale;
        const char *applyTransform;
        // Paths.
        const char *lineTo;
        const char *curveTo;
    };

    int memoryManagement() const { return m_memoryManagement; }
    void setMemoryManagement(int value) { m_memoryManagement = value; }
    // The OS X or iOS version code, by target.
    int version() const { return m_version; }
    void setVersion(int value) { m_version = value; }
    bool isARC() const { return m_memoryManagement == 1; }
    // Whether the generator is Objective-C under automatic reference counting.
    static bool isARCCode(QMCodeProcedural &code);
    // The item as a shadow, or none for the null item and other kinds.
    static QMShadow *shadowOrNull(const QMLibraryItemPtr &item);
    // The alignment (0 left, 1 right, 2 centre) and line-break constants of the string drawing
    // of iOS before 7, whose names changed after iOS 5.
    static QString oldIOSTextAlignment(int alignment, int version);
    static QString oldIOSLineBreakMode(int version);
    const Templates &templates() const { return *m_templates; }
    bool isIOS() const { return m_templates->isIOS; }
    // The table of the generator (the OS X table for any other generator).
    static const Templates &templatesOf(const QMCodeProcedural &code);
    const QMCodeObjectiveC *asObjectiveC() const override { return this; }
    const char *pointTemplate() const override { return m_templates->point; }
    static const Templates &osxTemplates();
    static const Templates &iosTemplates();

    bool needsNSShadowCategory() const { return m_needsNSShadowCategory; }
    // The drawing then calls the category's shadowWithColor:offset:blurRadius:, so whoever
    // writes categories must write it: the core's flag says so too.
    void requestNSShadowCategory();
    bool shouldGenerateMethod() const;
    // "NSBezierPath" and so on for the generator's platform.
    QString kitClass(const QString &name) const;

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
    QString declarationOfCGAffineTransform() override;
    QString declarationOfUserSpaceOffset() override;
    QString declarationOfIsRetinaConstant() override;
    QString declarationOfCGColorSpace() override;
    QString CGColorSpaceCleanup() override;
    QString declarationOfMissingColor() override;
    QString declarationOfMissingGradient() override;
    QString declarationOfMissingShadow() override;
    QString declarationOfMissingImage() override;
    QString cleanUpOfMissingGradient() override;
    QString cleanUpOfMissingShadow() override;

    QString floatType() override;
    QString rectType() override;
    QString sizeType() override;
    QString boolType() override;
    QString colorType() override;
    QString gradientType() override;
    QString shadowType() override;
    QString imageType() override;
    QString fontType() override;
    QString stringType() override;
    QString pointType() override;

    QString areaPrefix() override;
    QString areaSuffix() override;
    QString mainResource() const override;
    QString resourceForCopy() const override;
    QString drawingMethodHeaderWithPrefix(const QString &prefix, const QString &type, bool isClassMethod,
                                          const QString &suffix) override;

    // Registers the per-element classes of a generator class (both targets share them).
    static void registerElementsOfGenerator(const QString &generatorClass);

protected:
    QMCodeObjectiveC(const Request &request, const Templates &templates, int version);

private:
    const Templates *m_templates;
    int m_memoryManagement = 0;
    int m_version = 0;
    bool m_needsNSShadowCategory = false;
};
