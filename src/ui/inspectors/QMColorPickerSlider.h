#pragma once

#include <QString>

#include "platform/Color.h"
#include "ui/controls/QMControlView.h"

// A slider of the colour picker: a bar (a hue strip, black to the hue, or the colour from
// transparent to opaque over a checkerboard) and a round knob filled with the colour it stands
// for. Values are real, 0 to maxValue (100 in the picker); arrow keys step by 1 (10 with Shift,
// 0.1 with Option) and Ctrl-scrolling moves by the wheel's delta. Every change is sent as
// valueChanged. Drawn flipped (y down), so a vertical knob sits at maxValue + 3 − value.
class QMColorPickerSlider : public QMControlView {
    Q_OBJECT

public:
    static const QString &hueMode();
    static const QString &brightnessMode();
    static const QString &alphaMode();

    explicit QMColorPickerSlider(Qt::Orientation orientation = Qt::Vertical, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    double value() const { return m_value; }
    // Clamped to 0…maxValue; sends nothing.
    void setValue(double value);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double maxValue);
    const QString &mode() const { return m_mode; }
    void setMode(const QString &mode);
    const qm::Color &currentColor() const { return m_currentColor; }
    // In mode "alpha" the value follows the colour's alpha, in "brightness" its brightness.
    void setCurrentColor(const qm::Color &color);
    double hue() const { return m_hue; }
    void setHue(double hue);

    // One key step up or down for the held modifiers, then the value is sent.
    void changeValueWithStepUp(bool up);
    // The knob's 12 × 12 frame in the flipped view.
    qm::Rect knobRect() const;
    // What the knob is filled with (before the checkerboard shows through an alpha).
    qm::Color knobColor() const;
    bool isHighlighted() const { return m_highlighted; }

    bool isFlipped() const override { return true; }
    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

signals:
    void valueChanged(QMColorPickerSlider *slider);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void trackMouse(QPointF point);
    void drawBar(qm::DrawingContext &context) const;
    void drawKnob(qm::DrawingContext &context) const;

    Qt::Orientation m_orientation;
    double m_value = 0;
    double m_maxValue = 100;
    QString m_mode;
    qm::Color m_currentColor{0, 0, 0, 1};
    double m_hue = 0;
    bool m_highlighted = false;
};
