#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/Value.h"

class QMObjectController;
class QMValueTransformer;

// Keeps one property of a control in step with a key path of an object controller: the
// setter hears the value now and after every change; write() sends a new value back. The
// markers of the selection become the placeholders; a transformer named by class name turns
// the value on its way in (and back, when it allows). Ends with its owner, or goes quiet when
// the controller goes first.
class QMBinding : public QObject {

public:
    struct Options {
        qm::Value multipleValuesPlaceholder;
        qm::Value noSelectionPlaceholder;
        qm::Value nullPlaceholder;
        qm::Value notApplicablePlaceholder;
        QString valueTransformerName;
    };

    QMBinding(QObject *owner, QMObjectController *controller, const QString &keyPath,
              std::function<void(const qm::Value &)> setter, Options options);
    QMBinding(QObject *owner, QMObjectController *controller, const QString &keyPath,
              std::function<void(const qm::Value &)> setter);
    ~QMBinding() override;

    QMObjectController *controller() const { return m_controller; }
    QString keyPath() const { return m_keyPath; }
    // The value the control shows (placeholders and transformer applied).
    qm::Value value() const;
    // The raw value at the key path (markers included).
    qm::Value boundValue() const;
    // Writes the value to the key path (reverse-transformed when the transformer allows).
    void write(const qm::Value &value);
    // Hands the current value to the setter.
    void refresh();

private:
    QMObjectController *m_controller;
    QString m_keyPath;
    std::function<void(const qm::Value &)> m_setter;
    Options m_options;
    const QMValueTransformer *m_transformer = nullptr;
    int m_token = 0;
    std::weak_ptr<void> m_controllerLifetime;
};
