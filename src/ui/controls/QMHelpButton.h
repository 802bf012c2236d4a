#pragma once

#include "ui/controls/QMButton.h"

// A button that shows its tool tip at the pointer once its click is done.
class QMHelpButton : public QMButton {

public:
    explicit QMHelpButton(QWidget *parent = nullptr);
};
