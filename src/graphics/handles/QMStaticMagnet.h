#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <QString>

#include "graphics/handles/QMDynamicMagnet.h"
#include "graphics/handles/QMMagnet.h"
#include "platform/Value.h"

namespace qm {
class DrawingContext;
}
class QMGroup;
class QMModelViewTransformer;
class QMRectangularGraphic;

// A snap target in canvas (model) coordinates: the edge and centre lines of other graphics,
// points, circles, crosses, grids, the pixel grid, user guides, other canvases. Made when an
// operation starts and dropped when it ends; QMMagnetController picks the best one for a
// moving QMDynamicMagnet. Reach is measured in view units through the caller's transformer.
//
// userInfo refines compatibility and scope: a control-point handle (an object adopting
// QMControlPointRepresenting); for sharpening grids the strings "point", "rect" or
// "ignoreKeyboardSwitch"; a map with "onlyForDynamicMagnetRectangle" → true; for the
// squaring-canvas line the canvas. A dynamic and a static magnet whose userInfo is the same
// non-empty value (objects by identity) never snap to each other.
class QMStaticMagnet : public QMMagnet, public std::enable_shared_from_this<QMStaticMagnet> {
public:
    using Ptr = std::shared_ptr<QMStaticMagnet>;
    using List = std::vector<Ptr>;

    virtual ~QMStaticMagnet();
    QMStaticMagnet(const QMStaticMagnet &) = delete;
    QMStaticMagnet &operator=(const QMStaticMagnet &) = delete;

    // The reach in view units, a class property: 10 unless a subclass says otherwise
    // (infinity: attracts at any distance).
    virtual double snapTolerance() const { return 10; }

    // Legacy drawing entry; logs "draw is not implemented".
    virtual void draw();
    // Model distance converted with the transformer's viewLengthForModelLength.
    double viewDistanceFromDynamicMagnet(const QMDynamicMagnet &magnet, const QMModelViewTransformer &transformer);
    // Model distance to the target. The base measures rectangles by their nearest compatible
    // point (infinity when none); other kinds log and answer infinity.
    virtual double distanceFromDynamicMagnet(const QMDynamicMagnet &magnet);
    // A new dynamic magnet moved onto this target; the input is never changed. The base
    // aligns rectangles by their nearest compatible point (the rectangle itself when none);
    // other kinds log and answer none.
    virtual QMDynamicMagnet::Ptr alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet);
    // Draws the guide of the latest snap in view coordinates. The two flags are the
    // document's usePixelGrid and useGuides. The base logs "drawWithTransformer is not
    // implemented".
    virtual void drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer,
                                     bool usePixelGrid, bool useGuides);
    // "QMStaticMagnetPoint (graphic) p1.000000"
    virtual QString description() const;
    // The class name as the original platform names it.
    virtual QString className() const { return QStringLiteral("QMStaticMagnet"); }

    void resetCompatibilityCache() { m_compatibleMagnets.clear(); }
    // The cached answer of isCurrentlyCompatibleWith for this dynamic magnet.
    bool isCompatibleWith(const QMDynamicMagnet &magnet);
    // Whether this target may act on the dynamic magnet at all.
    virtual bool isCurrentlyCompatibleWith(const QMDynamicMagnet &magnet);
    // Compatible, its graphic in sight, and nearer than the reach.
    virtual bool attracts(const QMDynamicMagnet &magnet, const QMModelViewTransformer &transformer);

    bool isUsed() const { return m_isUsed; }
    // This magnet alone.
    void setIsUsed(bool used) { m_isUsed = used; }
    // This magnet and, recursively, the magnets it was made from.
    void setIsUsed();

    // userInfo is a map whose "onlyForDynamicMagnetRectangle" is true.
    bool onlyForDynamicMagnetRectangle() const;

    QMRectangularGraphic *graphic() const { return m_graphic; }
    void setGraphic(QMRectangularGraphic *graphic);
    const qm::Value &userInfo() const { return m_userInfo; }
    void setUserInfo(qm::Value userInfo) { m_userInfo = std::move(userInfo); }
    // Higher priorities win regardless of distance.
    double priority() const { return m_priority; }
    void setPriority(double priority) { m_priority = priority; }
    // For a crossing made by the controller: the two magnets it was made from.
    const List &parents() const { return m_parents; }
    void setParents(List parents) { m_parents = std::move(parents); }
    // The aligned dynamic magnet of the latest snap this magnet took part in.
    const QMDynamicMagnet::Ptr &alignedDynamicMagnetForDrawing() const { return m_alignedDynamicMagnetForDrawing; }
    void setAlignedDynamicMagnetForDrawing(QMDynamicMagnet::Ptr magnet)
    {
        m_alignedDynamicMagnetForDrawing = std::move(magnet);
    }

protected:
    QMStaticMagnet();

    // The guide gate shared by lines and circles: an aligned magnet to draw against, used,
    // not suppressed, compatible and touching it (within 0.001); for lines also a point.
    bool passesGuideGate(bool usePixelGrid, bool useGuides, bool requirePoint);

private:
    bool m_isUsed = false;
    QMRectangularGraphic *m_graphic = nullptr;
    QMGroup *m_graphicGroup = nullptr; // the graphic when it is a group
    qm::Value m_userInfo;
    double m_priority = 1;
    List m_parents;
    QMDynamicMagnet::Ptr m_alignedDynamicMagnetForDrawing;
    // Keyed by the dynamic magnet's serial number; emptied at the start of every snap and
    // whenever it would outgrow the limit (a snap asks about some twenty magnets).
    static constexpr std::size_t kCompatibilityCacheLimit = 64;
    std::vector<std::pair<std::uint64_t, bool>> m_compatibleMagnets;
};
