#pragma once

#include "ui/controls/QMControlView.h"

// A line along the top of its bounds with the theme's separator shadow.
class QMSeparator : public QMControlView {

public:
    using QMControlView::QMControlView;
    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;
};
