#pragma once

#include "platform/Color.h"
#include "ui/controls/QMControlView.h"

// Two colours side by side in a white, shadowed frame: the colour before and after an edit.
class QMColorPreviewView : public QMControlView {

public:
    explicit QMColorPreviewView(QWidget *parent = nullptr);

    qm::Color colorA() const { return m_colorA; }
    void setColorA(const qm::Color &color);
    qm::Color colorB() const { return m_colorB; }
    void setColorB(const qm::Color &color);

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

private:
    qm::Color m_colorA{0, 0, 0, 1};
    qm::Color m_colorB{1, 1, 1, 1};
};
