#pragma once

#include <memory>

#include "ui/browsers/QMCatalogItem.h"

class QMSimulatedControl;

// A desk that imitates a control, as a live tile: the control draws itself from the desk's
// state canvases with its name below, and gets the mouse so the user can try it. A desk
// whose kind has no imitation gets no control and shows nothing.
class QMControlCatalogItem : public QMCatalogItem {
public:
    QMControlCatalogItem(const std::shared_ptr<QMDesk> &desk, const QString &title, qm::Size contentSize);
    ~QMControlCatalogItem() override;

    QMSimulatedControl *simulatedControl() const { return m_simulatedControl.get(); }

    bool isSelectable() const override { return true; }
    bool isDraggable() const override { return false; }
    static qm::Color shadeColor() { return qm::Color::white(0, 0.425); }
    // The control's width by its height plus 20 (20 to 200).
    qm::Size size() const override;
    void draw(qm::DrawingContext &context) const override;

    void mouseDown(int clickCount) override;
    void mouseUp() override;
    void mouseDragged() override;
    void mouseMoved(bool inside) override;
    void mouseExited() override;

private:
    // The mouse in the item view, where the control's rectangle starts at the origin.
    qm::Point mousePosition() const;

    std::shared_ptr<QMSimulatedControl> m_simulatedControl;
};
