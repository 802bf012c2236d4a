#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "platform/Point.h"
#include "platform/Value.h"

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

    virtual ~QMDynamicMagnet();
    QMDynamicMagnet(const QMDynamicMagnet &) = delete;
    QMDynamicMagnet &operator=(const QMDynamicMagnet &) = delete;

    // Serial number identifying this magnet (the static magnets' compatibility caches).
    std::uint64_t key() const { return m_key; }

    QMRectangularGraphic *graphic() const { return m_graphic; }
    void setGraphic(QMRectangularGraphic *graphic) { m_graphic = graphic; }
    const qm::Value &userInfo() const { return m_userInfo; }
    void setUserInfo(qm::Value userInfo) { m_userInfo = std::move(userInfo); }

    // The reference point; what callers read after alignment.
    virtual qm::Point origin() const { return {}; }
    virtual QString description() const;

protected:
    QMDynamicMagnet();

private:
    std::uint64_t m_key;
    QMRectangularGraphic *m_graphic = nullptr;
    qm::Value m_userInfo;
};
