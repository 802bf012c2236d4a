#pragma once

#include <memory>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "codegen/core/QMCode.h"
#include "platform/Gradient.h"
#include "platform/Point.h"

class QMCanvasClone;
class QMGradient;
class QMGroup;
class QMLibraryItem;
class QMPathGraphic;
class QMShadow;

// Turns one canvas into one SVG 1.1 document: every non-hidden graphic, whatever is selected.
// It owns the document skeleton, the definitions (gradients, image patterns, shadow filters)
// and the group structure; the element writers (QMCodeSVGRect and its siblings) write the
// shapes and call back for numbers, ids and transforms.
//
// The model is y up with the canvas origin anywhere; SVG is y down from the top-left corner.
// Coordinates of the root group's space are therefore moved by the origin's distance from that
// corner (spaceOffsetOfGraphic); inside transformed graphics only y is negated.
class QMCodeSVG : public QMCode {
public:
    static constexpr int kTarget = 32;
    static QString generatorClassName() { return QStringLiteral("QMCodeSVG"); }
    // The stem of files and ids of a canvas without an identifier.
    static QString defaultFileStem() { return QStringLiteral("canvas"); }

    // The selection is ignored.
    static std::shared_ptr<QMCodeSVG> codeForCanvas(const std::shared_ptr<QMCanvas> &canvas,
                                                    const GraphicSet &selection,
                                                    const std::shared_ptr<QMLibrary> &library);
    // Registers the generator class and the maker of the target (idempotent).
    static void install();
    static StringSet allIdentifierSuffixes() { return {}; }

    // Use codeForCanvas; public for make_shared.
    struct Inputs;
    explicit QMCodeSVG(const Inputs &inputs);
    ~QMCodeSVG() override;

    QString className() const override { return generatorClassName(); }
    const QMCodeIdentifiers &allIdentifiers() const override { return m_identificators; }
    void generate() override;
    bool isWebTarget() const override { return true; }
    QString mainResource() const override { return m_fileStem + QStringLiteral(".svg"); }
    QString resourceForCopy() const override { return mainResource(); }

    // The stem of the document's file name and of its ids: the canvas identifier, or the
    // default when it has none. The export of several canvases gives each its own.
    const QString &fileStem() const { return m_fileStem; }
    void setFileStem(const QString &stem);
    // One distinct, non-empty stem per identifier, in order: repeats (compared without case,
    // as file systems may) get "-2", "-3" and so on.
    static QStringList distinctFileStems(const QStringList &identifiers);

    // ---- Numbers -------------------------------------------------------------------------------
    static QString prettyFloat2(double value);
    static QString prettyFloat3(double value);
    static QString blendModeToString(int blendMode);

    // ---- Ids ----------------------------------------------------------------------------------
    QString identifierOfThing(const QMGraphic &graphic) const;
    QString identifierOfThing(const QMLibraryItem &item) const;
    const QHash<QString, QString> &gradientsAndImages() const { return m_gradientsAndImages; }
    bool requiresMediaQuery() const { return m_requiresMediaQuery; }
    const QMCanvasClone *canvasClone() const { return m_canvasClone.get(); }

    // ---- Coordinates -----------------------------------------------------------------------------
    // What to add to (x, −y) of the graphic's own coordinates (rectInOutermostUntransformed…,
    // its drawing path) to get document coordinates.
    qm::Point spaceOffsetOfGraphic(const QMGraphic &graphic) const;
    // The same for the space its transform attribute positions it in.
    qm::Point parentSpaceOffsetOfGraphic(const QMGraphic &graphic) const;
    static qm::Point documentPoint(qm::Point p, qm::Point offset) { return {offset.x + p.x, offset.y - p.y}; }

    // ---- Definitions ---------------------------------------------------------------------------
    QString declarationOfDefinitionsInGroup(const QMGroup &group);
    // Warns of the blend modes SVG cannot show, in the definitions' order, whatever the library holds.
    void warnOfBlendModesInGroup(const QMGroup &group);
    QString declareTwoPointGradient(const QMGradient &gradient, const QString &name, qm::Point start, qm::Point end);
    QString gradientStops(const qm::Gradient &gradient);
    QString declareRadialGradient(const QMGradient &gradient, const QString &name, qm::Point startCenter,
                                  double startRadius, qm::Point endCenter, double endRadius, const QMGraphic &graphic);
    QString declarePatternOfImage(const std::shared_ptr<QMImage> &image, const QString &name, double offsetX,
                                  double offsetY);
    QString declarePatternOfSingleImage(const std::shared_ptr<QMImage> &image, const QString &name, double offsetX,
                                        double offsetY, double graphicWidth, double graphicHeight);
    QString declareImage(const QMImage &image);
    QString declarationOfOuterShadow(const QMShadow &shadow);
    QString declarationOfInnerShadow(const QMShadow &shadow);

    // ---- Drawing -------------------------------------------------------------------------------
    QString transformationParameterForGraphic(const QMGraphic &graphic) const;
    QString drawingOfContentOfGroup(const QMGroup &group);
    QString declarationOfGroupClip(const QMGroup &group);
    // Draw types: 0 fill and stroke, 1 stroke only, 2 fill only, 3 clip-path member, 4 text.
    // The graphic's text follows its element unless left out.
    QString declarationsOfGraphic(const QMGraphic &graphic, int type, bool withText = true);
    // True while an element is written whose outer shadow filters a group around it instead.
    bool isOuterShadowOnGroup() const { return m_outerShadowOnGroup; }

    // One line: the indent, the text and a line feed; nothing for an empty text.
    QString line(const QString &text) const;

private:
    QString declarePattern(const std::shared_ptr<QMImage> &image, const QString &name, double x, double y,
                           double width, double height);
    QString drawingOfPathGraphic(const QMGraphic &graphic);
    QString elementOfPathGraphic(const QMPathGraphic &path, int type);
    QString textDeclarationOfGraphic(const QMPathGraphic &path);
    QString resolutionStyleBlock();

    std::shared_ptr<QMCanvasClone> m_canvasClone;
    QString m_fileStem;
    bool m_requiresMediaQuery = false;
    QHash<QString, QString> m_gradientsAndImages;
    QMCodeIdentifiers m_identificators;
    QSet<QString> m_usedShadows;
    bool m_outerShadowOnGroup = false;
    // The root group's space in document coordinates.
    qm::Point m_rootOffset;
};

struct QMCodeSVG::Inputs {
    std::shared_ptr<QMCanvasClone> clone;
    std::shared_ptr<QMCanvas> canvas;
    GraphicSet selection;
    std::shared_ptr<QMLibrary> library;
};
