#pragma once

#include <QAbstractButton>

#include "platform/Rect.h"

namespace qm {
class DrawingContext;
}

// A button of the kit: the platform keeps state, tracking and the click; drawControl paints
// it in the view's coordinates (y up, or y down when isFlipped). Highlighted means pressed.
class QMControlButton : public QAbstractButton {

public:
    explicit QMControlButton(QWidget *parent = nullptr);

    virtual bool isFlipped() const { return false; }
    virtual void drawControl(qm::DrawingContext &context) const = 0;
    bool isHighlighted() const { return isDown(); }
    qm::Rect bounds() const { return {0, 0, double(width()), double(height())}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
