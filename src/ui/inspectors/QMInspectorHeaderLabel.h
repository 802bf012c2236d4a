#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/inspectors/QMInspectorClickForwarder.h"

class QAbstractButton;

// The title of a header drawn as the interface pictures draw it; a click on it is a click of
// its target button (highlighted while the mouse is down).
class QMInspectorHeaderLabel : public QWidget {
    Q_OBJECT

public:
    explicit QMInspectorHeaderLabel(const QString &text = QString(), QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QAbstractButton *target() const { return m_target; }
    void setTarget(QAbstractButton *button) { m_target = button; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_text;
    QPointer<QAbstractButton> m_target;
    QMInspectorClickForwarder m_forwarder;
};
