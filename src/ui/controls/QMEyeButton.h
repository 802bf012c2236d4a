#pragma once

#include "ui/controls/QMControlButton.h"

// The visibility eye of the object browser's rows: closed (a solid lens) when off, open with
// a pupil when on and the row is hovered, nothing when on and not hovered; the selected text
// colour on a selected row. It takes every click in its cell.
class QMEyeButton : public QMControlButton {

public:
    explicit QMEyeButton(QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    void setIsOpen(bool open) { m_open = open; }
    bool isHovered() const { return m_hovered; }
    void setIsHovered(bool hovered)
    {
        m_hovered = hovered;
        update();
    }
    bool isSelected() const { return m_selected; }
    void setIsSelected(bool selected)
    {
        m_selected = selected;
        update();
    }

    QSize sizeHint() const override { return {20, 16}; }
    bool isFlipped() const override { return true; }
    void drawControl(qm::DrawingContext &context) const override;

protected:
    bool hitButton(const QPoint &) const override { return true; }

private:
    bool m_open = false, m_hovered = false, m_selected = false;
};
