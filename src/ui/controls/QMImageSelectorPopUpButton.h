#pragma once

#include <QPointer>
#include <QString>

#include "ui/controls/QMPopUpButton.h"

class QMObjectController;

// A standard pop-up that carries, for whoever binds it, the label beside it and the object and
// key path its choice belongs to. It adds no behaviour of its own.
class QMImageSelectorPopUpButton : public QMPopUpButton {

public:
    explicit QMImageSelectorPopUpButton(QWidget *parent = nullptr);

    QWidget *label() const { return m_label; }
    void setLabel(QWidget *label) { m_label = label; }
    QMObjectController *targetObject() const { return m_targetObject; }
    void setTargetObject(QMObjectController *target) { m_targetObject = target; }
    QString targetKeyPath() const { return m_targetKeyPath; }
    void setTargetKeyPath(const QString &keyPath) { m_targetKeyPath = keyPath; }

private:
    QPointer<QWidget> m_label;
    QMObjectController *m_targetObject = nullptr;
    QString m_targetKeyPath;
};
