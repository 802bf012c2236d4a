#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "import/QMImporter.h"
#include "library/QMLibraryItem.h"

class QMGraphic;
class QMGraphicCopier;
class QMGroup;
class QMPhotoshopDocument;
class QMPhotoshopLayer;

namespace qm {
class Image;
}

// Photoshop documents (opened, imported, pasted, dropped) become a canvas of the document's
// size: every layer one graphic, the file's layer groups groups, and a base layer with the
// layers clipped to it a group whose upper part draws source-atop. A document without layers
// is imported as one bitmap of its merged image.
class QMPSDImporter : public QMImporter {
public:
    static QString className() { return QStringLiteral("QMPSDImporter"); }
    static QString mainUTI();
    // Registers the class at the first place of the importer registry.
    static void registerImporterClass();

    QMPSDImporter(const QByteArray &data, const QString &type, QMDocument &document);
    ~QMPSDImporter() override;

    QString typeDescription() const override { return QMImporter::typeDescription() + QStringLiteral(" Document"); }
    void setup() override;
    qm::Size size() const override;
    // Without layers the bitmap importer fills the user's canvas or one made for it.
    bool wantsCanvas() const override;
    bool import() override;

    QMPhotoshopDocument *PSD() const { return m_PSD.get(); }
    // Layer groups nest at most this deep; the layers of groups opened deeper join the deepest.
    static constexpr std::size_t kMaxGroupDepth = 64;
    // The graphics one import copies at most as what lies below translucent pass-through
    // groups; past it such a group blends only among its own layers.
    static constexpr std::size_t kMaxBackdropGraphics = 4096;

    // The document's merged image (the section after the layers), 8-bit RGB planes stored raw
    // or PackBits-compressed, with a fourth plane as transparency; null when it is missing,
    // damaged or larger than the file can hold.
    static qm::Image mergedImageFromData(const QByteArray &data);

private:
    using Graphics = std::vector<std::shared_ptr<QMGraphic>>;
    // The members gathered for one open layer group (or, first, the canvas) until it closes,
    // with the graphic the next clipped layers clip to and those clipped to it so far.
    struct Level {
        std::shared_ptr<QMGroup> group;
        Graphics members;
        std::shared_ptr<QMGraphic> base;
        Graphics clipped;
        // The record that will close the group (none for the canvas and groups the file leaves
        // open), and whether the group is clipped or a base of clipped layers.
        const QMPhotoshopLayer *record = nullptr;
        bool takesPartInClipping = false;
    };
    // The layer's graphic named, shown and anchored as the walk places it; none when the
    // layer draws nothing.
    std::shared_ptr<QMGraphic> graphicForLayer(const QMPhotoshopLayer &layer);
    // A copy of the graphic in its canvas, sharing its library items; none when it cannot be
    // copied.
    std::shared_ptr<QMGraphic> copyOf(const QMGraphic &graphic);
    // Readies the copier for a direct copy of the graphic: what copies only through the
    // archive is made again from its record. False when some part cannot be copied.
    bool prepareCopy(const QMGraphic &graphic, QMGraphicCopier &copier, QMLibraryItemSet &items);
    // A group named after the closing group holding copies of what lies below it, clipped to
    // the area of its members: the members so far of the levels outside it, out to the
    // nearest one that composites on its own. None when nothing lies below, when a group it
    // reaches through takes part in clipping, or past the copy budget.
    std::shared_ptr<QMGroup> backdropOf(std::vector<Level> &levels, const QString &name, const qm::Rect &area);
    // Puts the level's base and the graphics clipped to it into a new group in the base's
    // place, and empties the clipped list.
    void processClippingLayer(Level &level);
    // Names the group after its record, gives it the record's visibility, opacity and blend
    // mode, and hands it to the level outside it; a pass-through group that would keep its
    // members from blending with what lies below hands over its members instead, or, when it
    // is translucent and they overlap, holds a copy of what lies below beneath them. Answers
    // what it handed over. Without a record (a group the file leaves open) it keeps the
    // defaults.
    Graphics closeGroup(std::vector<Level> &levels, const QMPhotoshopLayer *record, bool isClipBase);
    bool importBitmapFallback();

    std::unique_ptr<QMPhotoshopDocument> m_PSD;
    // The record each layer's graphic was made of.
    std::unordered_map<const QMGraphic *, const QMPhotoshopLayer *> m_layerOfGraphic;
    std::size_t m_backdropGraphics = 0;
    // Translucent pass-through groups left without a copy of what lies below them.
    std::size_t m_backdropsLeftOut = 0;
};
