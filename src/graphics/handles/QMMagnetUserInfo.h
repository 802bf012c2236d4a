#pragma once

#include "platform/Value.h"

class QMGraphic;

// Readings of a magnet's userInfo shared by the magnet classes.
namespace QMMagnetUserInfo {

// Both non-empty and the same (objects by identity, other values by value).
bool isSameObject(const qm::Value &a, const qm::Value &b);
// Both are control-point handles and a stands for the same control point as b.
bool representsSameControlPoint(const qm::Value &a, const qm::Value &b);
// userInfo is a list (the set of what moves together) holding the graphic's key.
bool setContainsGraphic(const qm::Value &userInfo, const QMGraphic *graphic);
// userInfo is a list and one of its control-point handles stands for handle's control point.
bool setRepresentsControlPoint(const qm::Value &userInfo, const qm::Value &handle);
// userInfo is the string text.
bool isString(const qm::Value &userInfo, const char *text);

} // namespace QMMagnetUserInfo
