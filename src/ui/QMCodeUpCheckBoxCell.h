#pragma once

#include <QAbstractButton>
#include <QImage>

// A small rounded toggle of the code pane, drawn in the theme's button style: a dot between
// two brackets, the dot raised and the brackets lowered when on. Pressed it loses its drop
// shadow and darkens by a tenth; disabled it is drawn at 60 % opacity. No title, no image.
class QMCodeUpCheckBoxCell : public QAbstractButton {

public:
    explicit QMCodeUpCheckBoxCell(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // The toggle of that size in points, upright, at the scale (pixels per point).
    static QImage toggleImage(QSize size, bool highlighted, bool on, double scale);

protected:
    void paintEvent(QPaintEvent *event) override;
};
