#pragma once

#include <cstdint>
#include <memory>

#include "library/QMLibraryItem.h"
#include "platform/Archivable.h"
#include "platform/Object.h"
#include "platform/Point.h"

class QMValueProviderDelegate;
class QMValueProviderExpression;

// The side data of one bezier path point: how it follows a resizing frame (an alignment code
// per axis: 0 keeps the distance to the max edge, 1 to the min edge, 2 the relative place)
// and the expressions that drive the point and its two handles. Every provider yields an
// absolute coordinate in the bezier's display space, handles included.
//
// A value in use: the dataWith… builders answer changed copies. Copies share their provider
// objects, so adjusting a provider through one copy changes it for all of them.
class QMBezierPathPointData : public qm::Object, public qm::Archivable {
public:
    using Ptr = std::shared_ptr<QMBezierPathPointData>;
    using ProviderPtr = std::shared_ptr<QMValueProviderExpression>;

    // Default data: x code 1, y code 0, no providers.
    static Ptr bezierPathPointData();
    static void registerArchiveClasses();

    Ptr copy() const;
    // A copy whose providers are copies of these, delegated to the given owner: for a point
    // that moves to another bezier or that is duplicated (adjusting one must not move both).
    Ptr copyWithProvidersDelegate(QMValueProviderDelegate *delegate) const;
    Ptr dataWithXAlignment(std::int32_t xAlignment) const;
    Ptr dataWithYAlignment(std::int32_t yAlignment) const;
    Ptr dataWithXAlignment(std::int32_t xAlignment, std::int32_t yAlignment) const;
    Ptr dataWithProviderCentral(ProviderPtr x, ProviderPtr y) const;
    Ptr dataWithProviderEntering(ProviderPtr x, ProviderPtr y) const;
    Ptr dataWithProviderExiting(ProviderPtr x, ProviderPtr y) const;

    std::int32_t xAlignment() const { return m_xAlignment; }
    void setXAlignment(std::int32_t alignment) { m_xAlignment = alignment; }
    std::int32_t yAlignment() const { return m_yAlignment; }
    void setYAlignment(std::int32_t alignment) { m_yAlignment = alignment; }
    const ProviderPtr &providerCentralX() const { return m_providerCentralX; }
    const ProviderPtr &providerCentralY() const { return m_providerCentralY; }
    const ProviderPtr &providerEnteringX() const { return m_providerEnteringX; }
    const ProviderPtr &providerEnteringY() const { return m_providerEnteringY; }
    const ProviderPtr &providerExitingX() const { return m_providerExitingX; }
    const ProviderPtr &providerExitingY() const { return m_providerExitingY; }
    void setProviderCentralX(ProviderPtr p) { m_providerCentralX = std::move(p); }
    void setProviderCentralY(ProviderPtr p) { m_providerCentralY = std::move(p); }
    void setProviderEnteringX(ProviderPtr p) { m_providerEnteringX = std::move(p); }
    void setProviderEnteringY(ProviderPtr p) { m_providerEnteringY = std::move(p); }
    void setProviderExitingX(ProviderPtr p) { m_providerExitingX = std::move(p); }
    void setProviderExitingY(ProviderPtr p) { m_providerExitingY = std::move(p); }

    bool isDefault() const;
    bool hasSomeProvider() const;
    QMLibraryItemSet usedLibraryItems() const;
    void setProvidersDelegate(QMValueProviderDelegate *delegate) const;
    void renameVariable(const QString &oldIdentifier, const QString &newIdentifier) const;
    // Re-evaluates the providers that use one of the items; true when one did.
    bool updateValueProvidersForChangedLibraryItems(const QMLibraryItemSet &items) const;
    // With a replacement every provider's references change; with none the providers that
    // use the item go.
    void replaceLibraryItem(const QMLibraryItemPtr &oldItem, const QMLibraryItemPtr &newItem);

    // The point as the providers dictate, in display space; handles relative to the point.
    // Missing providers and providers held inside their limit leave their coordinate as given.
    void getPosition(qm::Point *position, qm::Point *enteringControlPoint, qm::Point *exitingControlPoint,
                     qm::Point oldPosition, qm::Point oldEnteringControlPoint,
                     qm::Point oldExitingControlPoint) const;
    // Rewrites the providers' constants so that they yield this geometry (display space,
    // handles relative to the point).
    void adjustProvidersWithPosition(qm::Point position, qm::Point enteringControlPoint,
                                     qm::Point exitingControlPoint) const;
    // Makes the provider (a variable term plus or minus a constant) yield target by changing
    // its constant; the expression text is rewritten to match the tree, without undo.
    static void adjustProviderExpression(QMValueProviderExpression &provider, double target);

    QString archiveClassName() const override { return QStringLiteral("QMBezierPathPointData"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    QMBezierPathPointData() = default;

private:
    template <class F>
    void forEachProvider(F f) const;

    std::int32_t m_xAlignment = 1;
    std::int32_t m_yAlignment = 0;
    ProviderPtr m_providerCentralX;
    ProviderPtr m_providerCentralY;
    ProviderPtr m_providerEnteringX;
    ProviderPtr m_providerEnteringY;
    ProviderPtr m_providerExitingX;
    ProviderPtr m_providerExitingY;
};
