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
    // The box and the whole title.
    QSize sizeHint() const override;
    // Where the title is drawn, right of the box.
    QRect titleRect() const { return {20, height() - 18, width() - 20, 16}; }
    void drawControl(qm::DrawingContext &context) const override;

private:
    double m_fontSize = 0;
};
