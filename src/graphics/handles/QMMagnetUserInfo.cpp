/*
 * Reads the loosely typed userInfo values of magnets, so that QMStaticMagnet can tell when a
 * moving magnet and a target stand for the same thing. Each reader tests the value's type before
 * converting it and answers false for a type it does not handle. Whether two control points match
 * is left to the handles themselves.
 */
#include "graphics/handles/QMMagnetUserInfo.h"

#include "graphics/handles/QMControlPointRepresenting.h"
#include "graphics/QMGraphic.h"

namespace QMMagnetUserInfo {

namespace {

const QMControlPointRepresenting *controlPoint(const qm::Value &value)
{
    // The cast gives null for an object that is no handle, so callers test one pointer for both
    // cases; it is borrowed and does not keep the object alive.
    if (value.type() != qm::Value::Type::Object)
        return nullptr;
    return dynamic_cast<const QMControlPointRepresenting *>(value.toObject().get());
}

} // namespace

bool isSameObject(const qm::Value &a, const qm::Value &b)
{
    // Empty values are ruled out first, so two magnets without userInfo never count as the same.
    return !a.isNull() && !b.isNull() && a == b;
}

bool representsSameControlPoint(const qm::Value &a, const qm::Value &b)
{
    const QMControlPointRepresenting *handleA = controlPoint(a);
    const QMControlPointRepresenting *handleB = controlPoint(b);
    return handleA && handleB && handleA->representsSameControlPointAsGizmo(*handleB);
}

bool setContainsGraphic(const qm::Value &userInfo, const QMGraphic *graphic)
{
    if (!graphic || userInfo.type() != qm::Value::Type::List)
        return false;
    const auto key = static_cast<std::int64_t>(graphic->key());
    // The list may mix keys and handles; elements that are not integers are skipped.
    for (const qm::Value &element : userInfo.toList())
        if (element.type() == qm::Value::Type::Int && element.toInt() == key)
            return true;
    return false;
}

bool setRepresentsControlPoint(const qm::Value &userInfo, const qm::Value &handle)
{
    if (userInfo.type() != qm::Value::Type::List)
        return false;
    const QMControlPointRepresenting *target = controlPoint(handle);
    if (!target)
        return false;
    for (const qm::Value &element : userInfo.toList())
        if (const QMControlPointRepresenting *moving = controlPoint(element))
            if (moving->representsSameControlPointAsGizmo(*target))
                return true;
    return false;
}

bool isString(const qm::Value &userInfo, const char *text)
{
    return userInfo.type() == qm::Value::Type::String && userInfo.toString() == QLatin1String(text);
}

} // namespace QMMagnetUserInfo
