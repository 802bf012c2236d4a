#pragma once

#include "ui/controls/QMControlView.h"

// A background view laid out from the top, painted in the inspector box colour.
class QMFlippedView : public QMControlView {

public:
    using QMControlView::QMControlView;
    bool isFlipped() const override { return true; }
    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;
};
