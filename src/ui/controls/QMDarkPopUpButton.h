#pragma once

#include "ui/controls/QMPopUpButton.h"

// The pop-up of header bars: a gradient bezel with up and down arrows and separator lines
// (or, as a zoom pop-up, the bare title), as wide as its selected title.
class QMDarkPopUpButton : public QMPopUpButton {

public:
    explicit QMDarkPopUpButton(QWidget *parent = nullptr);

    bool isZoomPopUp() const { return m_zoom; }
    void setZoomPopUp(bool zoom)
    {
        m_zoom = zoom;
        update();
    }
    void selectItem(QAction *item) override;
    // Width of the selected title in the 11-point font + 27.
    void refreshSizeToFit();
    // Its own bezel, not the standard one: the menu stays over the button.
    QPoint menuItemPosition() const override { return {9, 3}; }

protected:
    void drawBezel(qm::DrawingContext &context, const qm::Rect &frame) const override;
    void drawTitle(qm::DrawingContext &context, const qm::Rect &frame) const override;

private:
    bool m_zoom = false;
};
