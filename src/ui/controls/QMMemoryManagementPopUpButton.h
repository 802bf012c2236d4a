#pragma once

#include "ui/controls/QMPopUpButton.h"

// Chooses manual retain and release (tag 0) or automatic reference counting (tag 1) and
// takes the width its choice needs.
class QMMemoryManagementPopUpButton : public QMPopUpButton {

public:
    explicit QMMemoryManagementPopUpButton(QWidget *parent = nullptr);

    int memoryManagement() const { return m_memoryManagement; }
    // Selects the item of that tag and fits the width.
    void setMemoryManagement(int memoryManagement);
    void selectItem(QAction *item) override;
    // 105 wide for tag 0, 47 for any other.
    void fitSizeToSelectedItem();

private:
    int m_memoryManagement = 0;
};
