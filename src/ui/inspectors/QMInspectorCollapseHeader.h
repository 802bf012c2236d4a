#pragma once

#include "ui/controls/QMControlButton.h"
#include "ui/inspectors/QMInspectorClickForwarder.h"

// The disclosure header of a box: its triangle points down while the button is on. A press
// highlights it and the release clicks it wherever the mouse is then.
class QMInspectorCollapseHeader : public QMControlButton {

public:
    explicit QMInspectorCollapseHeader(QWidget *parent = nullptr);

    bool isFlipped() const override { return true; }
    void drawControl(qm::DrawingContext &context) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QMInspectorClickForwarder m_forwarder;
};
