#pragma once

#include "ui/controls/QMControlButton.h"

// The dark check box: the artwork's box and a title in the static text colour at fontSize (the
// label font size when 0 or less).
class QMCheckBoxButton : public QMControlButton {

public:
    explicit QMCheckBoxButton(QWidget *parent = nullptr);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size) { m_fontSize = size; }
    // The size the title is drawn at.
    double titleFontSize() const;
    QSize sizeHint() const override { return {100, 18}; }
    void drawControl(qm::DrawingContext &context) const override;

private:
    double m_fontSize = 0;
};
