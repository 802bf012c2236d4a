#pragma once

#include <QImage>

#include "ui/controls/QMControlView.h"

class QMColorPickerRampControl;

// HSV to RGB by the chroma method, in the mixed single and double precision the ramp's bytes
// depend on: hue in degrees (360 is red again), saturation and value 0…1.
void QMHSVToRGB(double *red, double *green, double *blue, float hue, float saturation, double value);

// The picker that hosts a ramp: hears every change the user makes and may correct the ramp's
// picture for the document's colour space before it is drawn.
class QMColorPickerRampControlDelegate {
public:
    virtual ~QMColorPickerRampControlDelegate() = default;
    virtual void controlValueDidChange(QMColorPickerRampControl *ramp) = 0;
    virtual QImage correctImage(const QImage &image) = 0;
};

// The picker's two-dimensional colour field: a 256 × 256 picture of saturation against brightness
// for the current hue (mode 1) or of hue against saturation at full brightness (mode 0), shown in
// the inner area, with a round spot at the current colour. Clicks, drags, arrow keys and
// Ctrl-scrolling move the spot; every change is reported to the delegate.
class QMColorPickerRampControl : public QMControlView {

public:
    static constexpr int kRampSide = 256;

    explicit QMColorPickerRampControl(QWidget *parent = nullptr);

    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }
    double brightness() const { return m_brightness; }
    unsigned mode() const { return m_mode; }
    // Clamped to 0…1 (not a number gives 0); hue or brightness changes below 0.001 keep the picture.
    void setHue(double hue);
    void setSaturation(double saturation);
    void setBrightness(double brightness);
    void setMode(unsigned mode);
    void setDelegate(QMColorPickerRampControlDelegate *delegate) { m_delegate = delegate; }

    // The ring shadow's blur (2) plus 8: room for the spot at the edges.
    static double pickerMargin();
    qm::Rect innerBounds() const;
    // The keyboard and scroll step for the held modifiers: 0.001 with Option, 0.1 with Shift, else 0.01.
    static double changeValue();
    // A point of the view (y up) less the margin, clamped to the inner area.
    qm::Point positionInsideRamp(qm::Point viewPoint) const;

    const QImage &rampImage() const { return m_rampImage; }
    bool isRampImageValidForCurrentHue() const { return m_validForHue; }
    bool isRampImageValidForCurrentBrightness() const { return m_validForBrightness; }
    void regenerateRampImageIfNeeded();
    // Writes the bytes of a mode into a 256 × 256 RGB888 image (for the benchmark and the ramp).
    static void fillRampImage(QImage &image, unsigned mode, double hue);

    // The spot's frame (lower-left origin, y up) and ring width.
    qm::Rect spotRect() const;
    double spotRingWidth() const { return hasFocus() ? 3 : 2; }

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void takeMousePosition(QPointF widgetPoint);
    void notifyDelegate();

    bool m_tracking = false;
    bool m_validForHue = false;
    bool m_validForBrightness = false;
    unsigned m_mode = 0;
    double m_hue = 0;
    double m_saturation = 0;
    double m_brightness = 0;
    QMColorPickerRampControlDelegate *m_delegate = nullptr;
    QImage m_rampImage;
};
