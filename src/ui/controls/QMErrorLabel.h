#pragma once

#include <QLabel>

// A label that shows its tool tip at the pointer when clicked (the name check's message).
class QMErrorLabel : public QLabel {

public:
    using QLabel::QLabel;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
