#pragma once

#include <memory>
#include <ostream>

#include "codegen/core/QMCode.h"
#include "codegen/core/QMCodeProcedural.h"
#include "document/CanvasTestSupport.h"
#include "graphics/QMBezier.h"

// Readable failures of text comparisons.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A small procedural language for the tests of code generation: C-like hooks, the shared
// per-element classes with the hooks they need, registered under a target code of its own. Its
// texts are short and name what they write, so expected texts stay readable:
//
//   drawing of a selected shape   "fill(<id>, <fill colour>);" or "fill(<id>);"; gradient and
//                                 image fills through the shared fill code
//   paths                         "Path* <id>Path = newPath();", "moveTo(<path>, <point>);" …,
//                                 "ovalPath(…)", "roundedRectPath(…)"
//   rectangles, points            "makeRect(x, y, w, h)", "rectMinX(r)" …, "makePoint(x, y)"
//   groups                        the shared group drawing; state "saveState(context);",
//                                 "setAlpha(…);", "setBlendMode(…);"
//   frame and group declarations  "Rect <id> = frameRect(<id>);"
//   variables                     "double <id> = <value>;"   (function variables: "double <id>(void);");
//                                 expressions in C ("fmod" for the remainder, calls as written)
//   colours                       "Color* <id> = namedColor("<id>");" and, with components,
//                                 "double <id>RGBA[4] = componentsOf(<id>, <bits>);"
//   gradients, shadows, images    "Gradient* <id> = namedGradient("<id>");" and the like
//   area prefix and suffix        "//// Begin" and "//// End"
//
// Every hook the language does not supply keeps the base's placeholder; those it supplies are
// listed in CodeTestSupport.cpp.
class QMCodeTestLanguage : public QMCodeProcedural {
public:
    static constexpr int kTarget = 4096;
    static QString generatorClassName() { return QStringLiteral("QMCodeTestLanguage"); }

    QMCodeTestLanguage(const Request &request);
    QString className() const override { return generatorClassName(); }

    // Registers the generator class, its maker under kTarget and its per-element classes
    // (idempotent).
    static void install();
    static StringSet allIdentifierSuffixes();

    QString usageExpressionForRectWithIdentifier(const QString &identifier) override;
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
    QString codeForDrawingImage(const QString &image, const QString &rect) override;
    QString codeForWidthOfImage(const QString &image) override;
    QString codeForHeightOfImage(const QString &image) override;
    QString codeForPathAddClip(const QString &path) override;
    QString fontType() override;
    QString saveGraphicsState() override;
    QString restoreGraphicsState() override;
    QString scaleContextByX(const QString &x, const QString &y) override;
    QString translateContextByX(const QString &x, const QString &y) override;
    QString declarationOfMissingColor() override;
    QString declarationOfMissingGradient() override;
    QString declarationOfMissingShadow() override;
    QString declarationOfMissingImage() override;
    QString declarationOfIsRetinaConstant() override;
    QString declarationOfCGColorSpace() override;
    QString cleanUpOfMissingGradient() override;
    QString cleanUpOfMissingShadow() override;
    QString CGColorSpaceCleanup() override;
    QString declarationOfCGContext() override;
    QString declarationOfCGAffineTransform() override;
    QString declarationOfUserSpaceOffset() override;
    QString floatType() override;
    QString rectType() override;
    QString sizeType() override;
    QString boolType() override;
    QString colorType() override;
    QString gradientType() override;
    QString shadowType() override;
    QString imageType() override;
    QString stringType() override;
    QString pointType() override;
    QString areaPrefix() override;
    QString areaSuffix() override;
    QString mainResource() const override;
    QString resourceForCopy() const override;
};

// While it lives, the test language is also the generator of another target (the document
// accepts only the targets of the product); the previous maker comes back afterwards.
class ScopedTestLanguageTarget {
public:
    explicit ScopedTestLanguageTarget(int target);
    ~ScopedTestLanguageTarget();
    ScopedTestLanguageTarget(const ScopedTestLanguageTarget &) = delete;
    ScopedTestLanguageTarget &operator=(const ScopedTestLanguageTarget &) = delete;

private:
    int m_target;
    QMCode::Maker m_previous;
};

// The graphics' names, in order.
QStringList namesOf(const QMCode::Graphics &graphics);
QStringList namesOf(const QMCode::GraphicSet &graphics);

// A canvas test with code generation installed and the test language registered.
class CodeTest : public CanvasTest {
protected:
    void SetUp() override;

    // Graphics as the tools make them: the anchor at the rectangle's origin, so they are not
    // transformed and fully follow their frames. Added to the group (the root group by
    // default) and named.
    std::shared_ptr<QMRectangle> rectangleAt(const QString &name, const qm::Rect &rect, QMGroup *group = nullptr);
    std::shared_ptr<QMFrame> frameAt(const QString &name, const qm::Rect &rect, QMGroup *group = nullptr);
    std::shared_ptr<QMGroup> groupIn(const QString &name, QMGroup *group = nullptr);
    // An open polyline bezier through the points (group coordinates), anchored at their
    // lower left corner.
    std::shared_ptr<QMBezier> bezierThrough(const QString &name, std::initializer_list<qm::Point> points,
                                            QMGroup *group = nullptr);

    // Library variables: a number local to the drawing code (usage 0), an expression and a
    // function (texts must compile).
    std::shared_ptr<QMVariable> numberVariable(const QString &name, double value);
    std::shared_ptr<QMVariable> expressionVariable(const QString &name, const QString &text);
    std::shared_ptr<QMVariable> functionVariable(const QString &name, const QString &text);

    // What the factory hands a maker for the test's canvas and the selection.
    QMCode::Request request(const QMCode::GraphicSet &selection = {}) const;
    // A new test-language generator of the canvas (the test's canvas by default) for the
    // selection, not yet generated.
    std::shared_ptr<QMCodeTestLanguage> generator(const QMCode::GraphicSet &selection,
                                                  const std::shared_ptr<QMCanvas> &of = nullptr);
    // generate's main text for the selection.
    QString mainText(const QMCode::GraphicSet &selection);
    // Every graphic of the canvas that is not hidden.
    QMCode::GraphicSet wholeCanvas() const;
    std::shared_ptr<QMLibrary> library() const { return document->sharedLibrary(); }
};
