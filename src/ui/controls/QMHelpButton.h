#pragma once

#include "ui/controls/QMButton.h"

// A button that shows its tool tip at the pointer once its click is done.
class QMHelpButton : public QMButton {
    Q_OBJECT

public:
    explicit QMHelpButton(QWidget *parent = nullptr);
};
