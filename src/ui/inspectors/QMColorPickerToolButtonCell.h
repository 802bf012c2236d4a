#pragma once

#include "platform/Color.h"
#include "ui/controls/QMControlView.h"

// The eyedropper button: a magnifier icon whose centre shows the picker's colour, fainter
// unless the pointer is over it or it is pressed; on while the eyedropper is open.
class QMColorPickerToolButtonCell : public QMControlView {
    Q_OBJECT

public:
    explicit QMColorPickerToolButtonCell(QWidget *parent = nullptr);

    const qm::Color &spotColor() const { return m_spotColor; }
    void setSpotColor(const qm::Color &color);
    bool isOn() const { return m_on; }
    void setOn(bool on);
    double opacity() const;

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qm::Color m_spotColor{0, 0, 0, 1};
    bool m_on = false;
    bool m_over = false;
    bool m_highlighted = false;
};
