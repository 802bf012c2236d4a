/*
 * Decides whether a target may act on a moving magnet, how far away it is and where the magnet
 * lands. A snap first asks attracts, which combines compatibility, visibility and reach, then
 * aligns the magnet; guides are drawn later from the stored aligned magnet and the used flag.
 * Rectangles are handled here by passing their points back through the virtual distance and
 * alignment methods, so a subclass that handles points gets rectangles too. Compatibility answers
 * are cached per moving magnet and hold until the cache is cleared.
 */
#include "graphics/handles/QMStaticMagnet.h"

#include <cmath>
#include <limits>

#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMMagnetUserInfo.h"
#include "graphics/QMGroup.h"
#include "graphics/QMModelViewTransformer.h"
#include "platform/Logger.h"

QMStaticMagnet::QMStaticMagnet() = default;

QMStaticMagnet::~QMStaticMagnet() = default;

void QMStaticMagnet::setGraphic(QMRectangularGraphic *graphic)
{
    m_graphic = graphic;
    // A drag makes thousands of targets: the graphic says what it is cheaper than a cast finds out.
    m_graphicGroup = graphic ? graphic->asGroup() : nullptr;
}

void QMStaticMagnet::draw()
{
    qm::Logger::assertFailed(QStringLiteral("draw is not implemented"));
}

double QMStaticMagnet::viewDistanceFromDynamicMagnet(const QMDynamicMagnet &magnet,
                                                     const QMModelViewTransformer &transformer)
{
    // Reach depends on the zoom: with a tolerance of 10, a model distance of 6 attracts where it
    // maps to 9 view units but not where it maps to 12.
    return transformer.viewLengthForModelLength(distanceFromDynamicMagnet(magnet));
}

double QMStaticMagnet::distanceFromDynamicMagnet(const QMDynamicMagnet &magnet)
{
    if (auto rectangle = dynamicMagnetCast<QMDynamicMagnetRectangle>(&magnet)) {
        double best = std::numeric_limits<double>::infinity();
        for (const auto &point : rectangle->pointMagnets())
            if (isCompatibleWith(*point))
                best = std::fmin(best, distanceFromDynamicMagnet(*point));
        return best;
    }
    qm::Logger::assertFailed(QStringLiteral("distanceFromDynamicMagnet: is not implemented for this type of magnets"));
    return std::numeric_limits<double>::infinity();
}

QMDynamicMagnet::Ptr QMStaticMagnet::alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet)
{
    if (auto rectangle = dynamicMagnetCast<QMDynamicMagnetRectangle>(magnet)) {
        QMDynamicMagnetPointWithOffset::Ptr nearest;
        double nearestDistance = std::numeric_limits<double>::infinity();
        for (const auto &point : rectangle->pointMagnets()) {
            if (!isCompatibleWith(*point))
                continue;
            const double distance = distanceFromDynamicMagnet(*point);
            // The first compatible point is taken whatever its distance, so a rectangle whose
            // points are all infinitely far still has one to align; later points must be strictly
            // nearer, which keeps the earlier one on ties.
            if (!nearest || distance < nearestDistance) {
                nearest = point;
                nearestDistance = distance;
            }
        }
        if (!nearest)
            return magnet;
        QMDynamicMagnet::Ptr aligned = alignedDynamicMagnet(nearest);
        if (!aligned)
            return magnet;
        // The whole rectangle follows its nearest point: the point goes to the aligned origin and
        // the rectangle makes a new magnet from that move.
        return rectangle->magnetByMovingMagnetPoint(*nearest, aligned->origin());
    }
    qm::Logger::assertFailed(
        QStringLiteral("alignedDynamicMagnet: is not implemented for this combination of dynamic & static magnets"));
    return nullptr;
}

void QMStaticMagnet::drawWithTransformer(qm::DrawingContext &, const QMModelViewTransformer &, bool, bool)
{
    qm::Logger::assertFailed(QStringLiteral("drawWithTransformer is not implemented"));
}

QString QMStaticMagnet::description() const
{
    return QStringLiteral("%1 (%2) p%3")
        .arg(className(), m_graphic ? m_graphic->description() : QStringLiteral("(null)"),
             QString::number(m_priority, 'f', 6));
}

bool QMStaticMagnet::isCompatibleWith(const QMDynamicMagnet &magnet)
{
    const std::uint64_t key = magnet.key();
    for (const auto &[cachedKey, answer] : m_compatibleMagnets)
        if (cachedKey == key)
            return answer;
    // For a rectangle this call re-enters isCompatibleWith for its points and may grow or clear
    // the same cache, so no iterator or reference into it may be held across the call.
    const bool answer = isCurrentlyCompatibleWith(magnet);
    // Targets beyond the candidate cap are never reset by a snap, yet asked every time.
    if (m_compatibleMagnets.size() >= kCompatibilityCacheLimit)
        m_compatibleMagnets.clear();
    m_compatibleMagnets.emplace_back(key, answer);
    return answer;
}

bool QMStaticMagnet::isCurrentlyCompatibleWith(const QMDynamicMagnet &magnet)
{
    using namespace QMMagnetUserInfo;
    QMRectangularGraphic *movingGraphic = magnet.graphic();
    const qm::Value &movingInfo = magnet.userInfo();

    // A crossing is refused as soon as one of its parents is, since a magnet that may not snap to
    // a line may not reach it through a crossing either.
    for (const Ptr &parent : m_parents) {
        if (!parent->isCompatibleWith(magnet))
            return false;
        if (movingGraphic && parent->graphic() == movingGraphic)
            return false;
        if (!movingInfo.isNull()) {
            if (isSameObject(movingInfo, parent->userInfo()))
                return false;
            if (representsSameControlPoint(movingInfo, parent->userInfo()))
                return false;
            if (setContainsGraphic(movingInfo, parent->graphic()))
                return false;
        }
    }
    // A group's own targets must not attract something inside that group, at any depth.
    if (m_graphicGroup && movingGraphic && m_graphicGroup->isTransitiveParentGroupOf(movingGraphic))
        return false;
    if (auto rectangle = dynamicMagnetCast<QMDynamicMagnetRectangle>(&magnet)) {
        // One usable point is enough for a rectangle; distance and alignment later skip the
        // incompatible ones.
        bool anyPoint = false;
        for (const auto &point : rectangle->pointMagnets())
            if (isCompatibleWith(*point)) {
                anyPoint = true;
                break;
            }
        if (!anyPoint)
            return false;
    }
    if (movingGraphic) {
        if (movingGraphic == m_graphic)
            return false;
        // The reverse case: a moving group must not snap to its own contents, which move along
        // with it.
        if (QMGroup *movingGroup = magnet.graphicGroup())
            if (m_graphic && movingGroup->isTransitiveParentGroupOf(m_graphic))
                return false;
    }
    if (isSameObject(movingInfo, m_userInfo))
        return false;
    if (representsSameControlPoint(movingInfo, m_userInfo))
        return false;
    // Here userInfo is the set of what moves together, so a graphic or control point in that set
    // is no target for the magnet.
    if (setContainsGraphic(movingInfo, m_graphic))
        return false;
    if (setRepresentsControlPoint(movingInfo, m_userInfo))
        return false;
    return true;
}

bool QMStaticMagnet::attracts(const QMDynamicMagnet &magnet, const QMModelViewTransformer &transformer)
{
    if (!isCompatibleWith(magnet))
        return false;
    // Targets without a graphic skip the visibility test.
    if (m_graphic) {
        const qm::BezierPath &boundary = m_graphic->boundaryInCanvasSpace();
        if (boundary.isEmpty())
            return false;
        // Growing the bounds by one view unit on each side gives a flat graphic, such as a
        // horizontal line, an area that can intersect the visible rectangle.
        const qm::Rect inView = transformer.viewRectForModelRect(boundary.bounds()).insetBy(-1, -1);
        const qm::Rect visible = inView.intersection(transformer.visibleViewRect());
        // Targets of graphics scrolled out of sight do not attract.
        if (visible.isNull() || visible == qm::Rect::zero())
            return false;
    }
    // Strictly nearer; a NaN distance never attracts.
    return snapTolerance() > viewDistanceFromDynamicMagnet(magnet, transformer);
}

void QMStaticMagnet::setIsUsed()
{
    // Marking the parents as well lets the lines behind a crossing draw their own guides. The
    // parents must not form a cycle, or the recursion would not end.
    for (const Ptr &parent : m_parents)
        parent->setIsUsed();
    m_isUsed = true;
}

bool QMStaticMagnet::onlyForDynamicMagnetRectangle() const
{
    if (m_userInfo.type() != qm::Value::Type::Map)
        return false;
    const qm::ValueMap &map = m_userInfo.toMap();
    auto it = map.find(QStringLiteral("onlyForDynamicMagnetRectangle"));
    // A missing entry counts as false.
    return it != map.end() && it->second.toBool();
}

bool QMStaticMagnet::passesGuideGate(bool usePixelGrid, bool useGuides, bool requirePoint)
{
    // Holding a copy keeps the aligned magnet alive through the checks below.
    const QMDynamicMagnet::Ptr aligned = m_alignedDynamicMagnetForDrawing;
    if (!aligned || !m_isUsed)
        return false;
    if (QMMagnetController::shouldSuppressMagnet(*this, usePixelGrid, useGuides))
        return false;
    if (!isCompatibleWith(*aligned))
        return false;
    // The distance is in model units, unlike the reach in attracts. Negating the comparison also
    // turns away a NaN distance, which a plain >= test would let through.
    if (!(std::fabs(distanceFromDynamicMagnet(*aligned)) < 0.001))
        return false;
    return !requirePoint || dynamicMagnetCast<QMDynamicMagnetPoint>(aligned.get());
}
