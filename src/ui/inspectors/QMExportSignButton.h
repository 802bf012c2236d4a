#pragma once

#include <QAbstractButton>

// The small round buttons of the image export box: a plus (add) or a minus (delete) in a
// circle, in the static text colour, brighter while pressed.
class QMExportSignButton : public QAbstractButton {
public:
    enum class Sign { Plus, Minus };

    QMExportSignButton(Sign sign, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Sign m_sign;
};
