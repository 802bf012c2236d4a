#pragma once

#include "ui/controls/QMControlButton.h"

class QMVariable;

// The check box of a boolean variable's row: a small rounded box with a check mark, the shared
// border by editability, the connection tint while pressed. Drawn at fixed places, y down.
class QMTableCheckBoxButton : public QMControlButton {

public:
    explicit QMTableCheckBoxButton(QWidget *parent = nullptr);

    QMVariable *variable() const { return m_variable; }
    void setVariable(QMVariable *variable) { m_variable = variable; }
    bool isSelected() const { return m_selected; }
    void setIsSelected(bool selected) { m_selected = selected; }
    bool isEditable() const { return m_editable; }
    void setIsEditable(bool editable)
    {
        m_editable = editable;
        update();
    }

    QSize sizeHint() const override { return {18, 18}; }
    bool isFlipped() const override { return true; }
    void drawControl(qm::DrawingContext &context) const override;

private:
    QMVariable *m_variable = nullptr;
    bool m_selected = false;
    bool m_editable = true;
};
