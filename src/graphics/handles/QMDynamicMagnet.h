#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "platform/Point.h"
#include "platform/Value.h"

class QMGroup;
class QMRectangularGraphic;

// The moving side of a snap: a point, a point with a side type, or a rectangle. Made per
// mouse event and immutable in use: alignment always makes new magnets.
//
// userInfo is any shared value: a control-point handle (an object adopting
// QMControlPointRepresenting) when a bezier point is dragged, or a list standing for the set
// of the keys (integers) of the graphics that move together and of the control-point
// handles that move with them. Static magnets of the graphic itself, of groups containing it,
// or inside it when it is a group never act on it.
class QMDynamicMagnet : public std::enable_shared_from_this<QMDynamicMagnet> {
public:
    using Ptr = std::shared_ptr<QMDynamicMagnet>;
    // The concrete class, so the snapping paths tell kinds apart without run-time casts
    // (they run for every target on every mouse event); see dynamicMagnetCast.
    enum class Kind { Other, Point, PointSide, PointWithOffset, Rectangle };

    virtual ~QMDynamicMagnet();
    QMDynamicMagnet(const QMDynamicMagnet &) = delete;
    QMDynamicMagnet &operator=(const QMDynamicMagnet &) = delete;

    // Serial number identifying this magnet (the static magnets' compatibility caches).
    std::uint64_t key() const { return m_key; }

    Kind kind() const { return m_kind; }

    QMRectangularGraphic *graphic() const { return m_graphic; }
    void setGraphic(QMRectangularGraphic *graphic);
    // The graphic when it is a group, else none.
    QMGroup *graphicGroup() const { return m_graphicGroup; }
    const qm::Value &userInfo() const { return m_userInfo; }
    void setUserInfo(qm::Value userInfo) { m_userInfo = std::move(userInfo); }

    // The reference point; what callers read after alignment.
    virtual qm::Point origin() const { return {}; }
    virtual QString description() const;

protected:
    explicit QMDynamicMagnet(Kind kind);

private:
    std::uint64_t m_key;
    Kind m_kind;
    QMRectangularGraphic *m_graphic = nullptr;
    QMGroup *m_graphicGroup = nullptr;
    qm::Value m_userInfo;
};

// The magnet as class T when it is one (T names the kinds it covers in kindMatches).
template <class T>
const T *dynamicMagnetCast(const QMDynamicMagnet *magnet)
{
    return magnet && T::kindMatches(magnet->kind()) ? static_cast<const T *>(magnet) : nullptr;
}
template <class T>
std::shared_ptr<T> dynamicMagnetCast(const QMDynamicMagnet::Ptr &magnet)
{
    return magnet && T::kindMatches(magnet->kind()) ? std::static_pointer_cast<T>(magnet) : nullptr;
}
