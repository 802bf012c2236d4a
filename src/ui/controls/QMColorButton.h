#pragma once

#include "platform/Color.h"
#include "ui/controls/QMControlView.h"

class QMObjectController;

// Shows a bound colour as a swatch over a black and a white half, so transparency shows; it
// never writes the colour. The colour picker turns it on while its popover is open.
class QMColorButton : public QMControlView {
    Q_OBJECT

public:
    explicit QMColorButton(QWidget *parent = nullptr);

    void bind(QMObjectController *target, const QString &colorKeyPath);
    qm::Color color() const { return m_color; }
    void setColor(const qm::Color &color);
    bool isOn() const { return m_on; }
    void activate() { setOn(true); }
    void deactivate() { setOn(false); }
    // The swatch: the bounds inset by 6.
    qm::Rect swatchRect() const { return bounds().insetBy(6, 6); }

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setOn(bool on);

    qm::Color m_color{0, 0, 0, 1};
    bool m_on = false;
    bool m_pressed = false;
};
