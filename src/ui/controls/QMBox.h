#pragma once

#include "ui/controls/QMControlView.h"

// A separator box: a band 0.5 high across the middle of its bounds, whatever part is redrawn.
class QMBox : public QMControlView {

public:
    using QMControlView::QMControlView;
    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;
};
