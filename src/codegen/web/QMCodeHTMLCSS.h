#pragma once

#include <memory>

#include "codegen/core/QMCode.h"
#include "platform/Point.h"

namespace qm {
struct Color;
}
class QMCodeHTMLCSS_Graphic;
class QMLibraryItem;

// The HTML with CSS target: a page ("index.html") of nested div elements, one per selected
// graphic, and a style sheet ("style.css") that places and styles each of them. The writer of
// a graphic (QMCodeHTMLCSS_<model class without its prefix>) is found by name for every
// request; the page is y down from the top-left corner of the body.
//
// No target code selects it: codeForCanvas is its only maker.
class QMCodeHTMLCSS : public QMCode {
public:
    using WriterPtr = std::shared_ptr<const QMCodeHTMLCSS_Graphic>;

    static QString generatorClassName() { return QStringLiteral("QMCodeHTMLCSS"); }
    static std::shared_ptr<QMCodeHTMLCSS> codeForCanvas(const std::shared_ptr<QMCanvas> &canvas,
                                                        const GraphicSet &selection,
                                                        const std::shared_ptr<QMLibrary> &library);
    // Registers the generator class and its writers (idempotent).
    static void install();
    static StringSet allIdentifierSuffixes() { return {}; }
    // The writers by class name; an empty writer removes the name.
    static void registerWriterClass(const QString &name, WriterPtr writer);
    static WriterPtr writerClassNamed(const QString &name);

    // Use codeForCanvas; public for make_shared.
    QMCodeHTMLCSS(const std::shared_ptr<QMCanvas> &canvas, const GraphicSet &selection,
                  const std::shared_ptr<QMLibrary> &library);
    ~QMCodeHTMLCSS() override;

    QString className() const override { return generatorClassName(); }
    void generate() override;
    bool isWebTarget() const override { return true; }
    QString mainResource() const override { return QStringLiteral("index.html"); }
    QString resourceForCopy() const override { return QStringLiteral("style.css"); }
    // The base's files, then the media block's request when the image has a 2x file.
    void addToResourcesImage(const std::shared_ptr<QMImage> &image) override;

    QString htmlCode();
    QString htmlHeader() const;
    static QString htmlFooter() { return QStringLiteral("</html>"); }
    // The element of the graphic with its children; siblings is the list the graphic is in.
    QString codeForGraphic(QMGraphic &graphic, const Graphics *siblings);
    QString cssCode();

    bool requiresGradientMultistopDeclaration() const { return m_requiresGradientMultistopDeclaration; }
    void requestGradientMultistopDeclaration() { m_requiresGradientMultistopDeclaration = true; }
    bool requiresHighResCss() const { return m_requiresHighResCss; }
    void requestHighResCss() { m_requiresHighResCss = true; }
    static QString gradientMultistopDeclaration();

    // ---- Values ---------------------------------------------------------------------------------
    // Rounded to three decimals, "%g", no trailing zeros; "0" below a thousandth.
    static QString expressionOfNumber(double value);
    // A library colour (anything else counts as the alert colour) as rgb() or rgba().
    static QString expressionOfColor(const QMLibraryItem *color, bool forceNonAlpha = false);
    static QString expressionOfNSColor(const qm::Color &color, bool forceNonAlpha = false);
    static QString hexExpressionOfColor(const QMLibraryItem *color);
    static QString hexExpressionOfNSColor(const qm::Color &color);

    // The graphic's writer; none (logged as "missing class") when no writer has its name.
    WriterPtr codeGenClassOfObject(const QMGraphic &graphic) const;
    // The stroke compensation the graphic's own writer answers; 0 without a writer.
    double strokeCompensationOf(const QMGraphic &graphic) const;

    // Where the box that holds the graphic's element starts, in the coordinates of the
    // graphic's rule: the box of the nearest enclosing group that clips to its box (the page's
    // origin without one), up to the first transformed group.
    qm::Point containingBoxOriginOfGraphic(const QMGraphic &graphic) const;
    // Whether a group with this clip clips its content to its own box.
    static bool isBoxClip(const QMGraphic *clip);

    // One line: the indentation, the text and a line feed; nothing for an empty text.
    QString line(const QString &text) const;
    // A coalesced warning with the graphic as its affected object.
    void addWarning(const QString &message, QMGraphic &graphic);

private:
    bool m_requiresGradientMultistopDeclaration = false;
    bool m_requiresHighResCss = false;
};
