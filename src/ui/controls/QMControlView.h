#pragma once

#include <QWidget>

#include "platform/Rect.h"

namespace qm {
class DrawingContext;
}

// A plain control of the kit: drawControl paints it through the DrawingContext in the view's
// coordinates (y up, or y down when isFlipped), at the widget's pixel ratio.
class QMControlView : public QWidget {

public:
    explicit QMControlView(QWidget *parent = nullptr);

    virtual bool isFlipped() const { return false; }
    // dirty: the part being redrawn, in view coordinates.
    virtual void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const = 0;
    qm::Rect bounds() const { return {0, 0, double(width()), double(height())}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
