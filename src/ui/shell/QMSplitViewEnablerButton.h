#pragma once

#include <QAbstractButton>
#include <QString>

// An area button of the toolbar: the artwork of the code area ("bottom") or of the library
// area ("left"), pressed while the area shows; 60 % opacity when disabled or in a window that
// is not active; a press darkens only the drawn icon.
class QMSplitViewEnablerButton : public QAbstractButton {

public:
    QMSplitViewEnablerButton(const QString &side, QWidget *parent = nullptr);
    const QString &side() const { return m_side; }
    double drawingOpacity() const;
    QSize sizeHint() const override { return {25, 20}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_side;
};
