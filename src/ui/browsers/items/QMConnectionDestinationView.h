#pragma once

#include <memory>

#include "canvas/view/QMConnectionDestinationViewProtocol.h"
#include "platform/NotificationCenter.h"
#include "ui/controls/QMControlView.h"

class QMConnectionDestination;
class QMDocument;

// The transparent view a connection destination lays over its controls: during a connection
// drag whose item fits it outlines them, thicker while hovered, and fades to 0.3 while another
// destination is hovered. It never takes the pointer: clicks reach the controls under it.
class QMConnectionDestinationView : public QMControlView, public QMConnectionDestinationViewProtocol {
public:
    QMConnectionDestinationView(const QRect &frame, QMDocument *document, QWidget *parent);
    ~QMConnectionDestinationView() override;

    QMConnectionDestination *connectionDestination() const { return m_destination.get(); }
    void setConnectionDestination(std::unique_ptr<QMConnectionDestination> destination);
    bool isValidDestination() const { return m_isValidDestination; }
    bool isHovered() const { return m_isHovered; }
    double alpha() const { return m_alpha; }

    bool isFlipped() const override { return true; }
    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

    bool canUseLibraryItemOfTypes(const std::vector<int> &types, qm::Point point) const override;
    int preferredTypeFromTypes(const std::vector<int> &types, qm::Point point) const override;
    std::optional<qm::BezierPath> connectionDestinationPathAtPoint(qm::Point point) const override;
    bool overlayWindowShouldDrawDestinationPath() const override { return false; }
    void useLibraryItem(const std::shared_ptr<QMLibraryItem> &item, const std::vector<int> &types,
                        qm::Point point) override;

private:
    void connectionBegin(const qm::Notification &notification);
    void connectionUpdate(const qm::Notification &notification);
    void connectionEnd();

    std::unique_ptr<QMConnectionDestination> m_destination;
    bool m_isValidDestination = false;
    bool m_hasHoveredDestination = false; // nil before the first update
    qm::Value m_hoveredDestination;
    bool m_isHovered = false;
    double m_alpha = 1;
    qm::NotificationCenter::ScopedObserver m_beginObserver, m_updateObserver, m_endObserver;
};
