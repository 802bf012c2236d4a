#pragma once

#include "ui/controls/QMControlView.h"

// A 1-point vertical line 2 points from the left.
class QMDarkVerticalLine : public QMControlView {

public:
    using QMControlView::QMControlView;
    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;
};
