#pragma once

#include <QPushButton>

// The push button drawn in the export style. A click first takes the focus, which ends any
// editing in progress and commits the edited value, then acts as a button does.
class QMExportButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    // Large enough for its title in the export style.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
