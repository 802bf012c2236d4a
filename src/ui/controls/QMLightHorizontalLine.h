#pragma once

#include "ui/controls/QMControlView.h"

// A 1-point line 2 points above the foot, darkest at its middle and clear at both ends.
class QMLightHorizontalLine : public QMControlView {

public:
    using QMControlView::QMControlView;
    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;
};
