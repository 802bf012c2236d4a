#pragma once

#include <QPushButton>

// The push button drawn in the export style. A click first takes the focus, which ends any
// editing in progress and commits the edited value, then acts as a button does.
class QMExportButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
