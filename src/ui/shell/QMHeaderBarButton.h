#pragma once

#include "ui/controls/QMControlButton.h"

// A small button of the code header bar (zoom in and out, retina, export): the header's
// button gradient with a symbol or title in the middle.
class QMHeaderBarButton : public QMControlButton {
public:
    QMHeaderBarButton(const QString &title, int width, QWidget *parent = nullptr);

    void drawControl(qm::DrawingContext &context) const override;
};
