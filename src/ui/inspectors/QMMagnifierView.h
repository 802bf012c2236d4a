#pragma once

#include <QImage>

#include "platform/Color.h"
#include "ui/controls/QMControlView.h"

// The eyedropper window's picture (y up): a crosshair at the pointer and, 90 points down and
// to the right, a round lens of 104 points showing the captured pixels nine times larger, with
// a 10-point frame on the pixel that will be taken. After a click only the frame remains,
// filled with the picked colour.
class QMMagnifierView : public QMControlView {

public:
    explicit QMMagnifierView(QWidget *parent = nullptr);

    // What the view draws from: the captured square, the screen under the pointer in the view's
    // coordinates (y up) and its pixel ratio.
    void setCapture(const QImage &captured, const qm::Rect &screenInView, double scale);
    bool showCentralPickerRectOnly() const { return m_showCentralPickerRectOnly; }
    void setShowCentralPickerRectOnly(bool only, const qm::Color &picked);

    // The crosshair circle, the lens and the frame (y up), for the capture set.
    qm::Rect crosshairRect() const;
    qm::Rect lensRect() const;
    qm::Point spotOrigin() const;
    qm::Rect spotRect() const;
    // The captured pixel under the frame: column 16 × scale, row 16 × scale − 1 from the top.
    static QPoint pickedPixel(double scale);
    static qm::Color pixelColor(const QImage &captured, double scale);

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

private:
    void drawMagnifier(qm::DrawingContext &context) const;

    bool m_showCentralPickerRectOnly = false;
    qm::Color m_picked;
    QImage m_captured;
    qm::Rect m_screen;
    double m_scale = 1;
};
