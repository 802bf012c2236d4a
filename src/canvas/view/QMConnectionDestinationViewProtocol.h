#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/BezierPath.h"
#include "platform/Point.h"
#include "platform/Value.h"

class QMLibraryItem;

// Posted by a connection source (the library and variables browsers) with the document as
// sender while the user drags a library item, or a connection without one, to an attribute.
// The update's user info names the destination under the pointer under "hoveredView"
// (hoveredViewValue), compared by identity only.
inline constexpr const char *QMConnectionBeginNotification = "QMConnectionBeginNotification";
inline constexpr const char *QMConnectionUpdateNotification = "QMConnectionUpdateNotification";
inline constexpr const char *QMConnectionEndNotification = "QMConnectionEndNotification";

// A view that takes library items dropped on it. Points are in the view's coordinates; types
// are expression value types in the drag's order of preference.
class QMConnectionDestinationViewProtocol {
public:
    virtual ~QMConnectionDestinationViewProtocol() = default;

    virtual bool canUseLibraryItemOfTypes(const std::vector<int> &types, qm::Point point) const = 0;
    // The first offered type the destination takes there; 0 for none.
    virtual int preferredTypeFromTypes(const std::vector<int> &types, qm::Point point) const = 0;
    // The outline of what would receive the drop, in view coordinates.
    virtual std::optional<qm::BezierPath> connectionDestinationPathAtPoint(qm::Point point) const = 0;
    virtual bool overlayWindowShouldDrawDestinationPath() const = 0;
    // The drop; no item for a connection that carries none.
    virtual void useLibraryItem(const std::shared_ptr<QMLibraryItem> &item, const std::vector<int> &types,
                                qm::Point point) = 0;

    // The destination's coordinates against its widget's own (y down from the top edge): the
    // same for views that keep Qt's.
    virtual qm::Point connectionPointForWidgetPoint(qm::Point widgetPoint) const { return widgetPoint; }
    virtual qm::Point widgetPointForConnectionPoint(qm::Point point) const { return point; }

    static qm::Value hoveredViewValue(const QMConnectionDestinationViewProtocol *destination)
    {
        return qm::Value(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(destination)));
    }
    bool isHoveredView(const qm::Value &value) const
    {
        return value.type() == qm::Value::Type::Int && value.toInt() == hoveredViewValue(this).toInt();
    }
};
