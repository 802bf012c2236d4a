#pragma once

#include "platform/BezierPath.h"
#include "ui/controls/QMControlButton.h"

// The check box of a warnings row, drawn as an eye: open and orange while warnings with that
// message count, an outline while they are ignored.
class QMShowWarningButtonCell : public QMControlButton {
public:
    explicit QMShowWarningButtonCell(QWidget *parent = nullptr);

    // The lens outline in the frame (y up): 17 points wide, 9 high.
    static qm::BezierPath eyeOutline(const qm::Rect &frame);
    // state 1 shown, 0 ignored, anything else nothing.
    static void drawEye(qm::DrawingContext &context, const qm::Rect &frame, int state, bool enabled, bool highlighted);

    void drawControl(qm::DrawingContext &context) const override;
};
