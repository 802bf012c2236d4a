#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <QHash>
#include <QString>

#include "import/QMImporter.h"
#include "import/svg/SVGRecord.h"

class QMGraphic;
class QMGroup;
class SVGImporter;

// SVG files (opened, imported, pasted) become graphics of a canvas: the SVG parser turns the
// document into one flat record list (see SVGRecord), which import walks once, front to back,
// making library colours and gradients, groups with their opacity and clip, shapes through
// shape recognition, ovals, rectangles, image and text rectangles. SVG's y axis grows
// downwards, so the origin is at the top and every graphic is turned upright.
class QMSVGImporter : public QMImporter {
public:
    static QString className() { return QStringLiteral("QMSVGImporter"); }
    static QString mainUTI();
    // Registers the class at its place in the importer registry (after Photoshop and PDF).
    static void registerImporterClass();

    QMSVGImporter(const QByteArray &data, const QString &type, QMDocument &document);
    ~QMSVGImporter() override;

    QString typeDescription() const override { return QMImporter::typeDescription() + QStringLiteral(" Image"); }
    void setup() override;
    // The document's own title when it has one.
    QString title() const override;
    qm::Size size() const override;
    bool hasOriginAtTop() const override { return true; }
    bool import() override;

    SVGImporter *SVG() const { return m_SVG.get(); }
    const std::optional<SVGRecordList> &objects() const { return m_objects; }
    void setObjects(std::optional<SVGRecordList> objects) { m_objects = std::move(objects); }
    const QHash<QString, qm::Color> &nsColorsByID() const { return m_nsColorsByID; }
    const std::map<QString, QMLibraryItemPtr> &gradientsByID() const { return m_gradientsByID; }
    QMGroup *currentGroup() const { return m_groupStack.empty() ? nullptr : m_groupStack.back().get(); }

    void reportUnsupportedDictionary(const SVGRecord &record);
    void createNSColorsFromDictionary(const SVGRecord &record);
    std::map<QString, QMLibraryItemPtr> createGradientsFromDictionary(const SVGRecord &record);
    std::shared_ptr<QMGraphic> createPathGraphicFromDictionary(const SVGRecord &record);
    // The clip of a group: the record's outline, or where that encloses nothing, an empty
    // rectangle, so that the group draws nothing. None for a record without outline.
    std::shared_ptr<QMGraphic> createClipFromDictionary(const SVGRecord &record);
    std::shared_ptr<QMGraphic> createOvalFromDictionary(const SVGRecord &record);
    std::shared_ptr<QMGraphic> createRectangleFromDictionary(const SVGRecord &record);
    void handleGroupDictionary(const SVGRecord &record);

    // 0 butt, 1 round, 2 square.
    static unsigned lineCapStyleFromDictionary(const SVGRecord &record);
    // 0 miter, 1 round, 2 bevel.
    static unsigned lineJoinStyleFromDictionary(const SVGRecord &record);
    static qm::Rect boundsFromDictionary(const SVGRecord &record);

    void setupPathGraphic(QMGraphic &graphic, const SVGRecord &record);
    void nameGraphic(QMGraphic &graphic, const SVGRecord &record);
    void applyTextOn(QMGraphic &graphic, const SVGRecord &record);
    void applyStrokeOn(QMGraphic &graphic, const SVGRecord &record);
    void applyFillOn(QMGraphic &graphic, const SVGRecord &record);
    void addToCurrentGroup(const std::shared_ptr<QMGraphic> &graphic, const SVGRecord &record);
    // Gives the innermost open group, or every group and the canvas, what was added to them.
    void flushCurrentGroup();
    void flushAllGroups();
    // A group of the record's opacity around the graphic, or none when it needs none.
    std::shared_ptr<QMGroup> groupGraphicIfNeeded(const std::shared_ptr<QMGraphic> &graphic,
                                                  const SVGRecord &record);

private:
    std::optional<qm::Color> colorNamed(const std::optional<QString> &name) const;
    // The image sized to the element's box as SVG's default fit (centred, whole) draws it.
    static qm::Image imageFittedToBox(const qm::Image &image, qm::Size box, qm::Point *offset);

    std::unique_ptr<SVGImporter> m_SVG;
    std::optional<SVGRecordList> m_objects;
    // Hashed: a drawing of 100,000 paths names about as many colours, each looked up once.
    QHash<QString, qm::Color> m_nsColorsByID;
    std::map<QString, QMLibraryItemPtr> m_gradientsByID;
    // The groups opened by start records and not yet closed; the last one receives graphics.
    std::vector<std::shared_ptr<QMGroup>> m_groupStack;
    // Graphics waiting to join each open group (and, first, the canvas), in order: each list
    // joins in one change, as adding thousands one by one costs quadratic time.
    std::vector<GraphicList> m_pendingGraphics;
    // Library images made of a record's image for a box size, with their offset in it.
    std::map<std::tuple<const qm::Image *, double, double>, std::pair<QMLibraryItemPtr, qm::Point>> m_fittedImages;
    // Library gradients this import has named already.
    std::set<std::uint64_t> m_namedGradients;
};
