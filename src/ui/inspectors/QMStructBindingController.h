#pragma once

#include <array>

#include <QString>
#include <QStringList>

#include "platform/KVObject.h"

// Shows the components of a point, size or rectangle at a key path of a target as number
// keys that controls bind to, and writes the whole value back when one component is set. The
// target is not owned: its owner disconnects the bridge before the target goes.
class QMStructBindingController : public qm::KVObject, private qm::KVObserver {
public:
    ~QMStructBindingController() override;

    // Observes the key path with an initial notice, so the components load at once. A
    // connected bridge logs "ASSERT FAILED: Already Connected" and stays as it was.
    void connectToObject(qm::KVObject *target, const QString &keyPath);
    void disconnect();

    qm::KVObject *target() const { return m_target; }
    QString keyPath() const { return m_keyPath; }

protected:
    // The component keys in order ("x", "y", "width", "height" as the kind has them).
    explicit QMStructBindingController(QStringList componentKeys);

    double component(int index) const { return m_components[size_t(index)]; }
    // Stores one component (observers hear it) and writes the whole value to the target.
    void setComponent(int index, double value);
    // Stores every component at once without writing back.
    void setComponents(const std::array<double, 4> &components);

    // The value of the current components, and the components of a target value (nil: zeros).
    virtual qm::Value structValue() const = 0;
    virtual std::array<double, 4> componentsOfValue(const qm::Value &value) const = 0;

private:
    void observeValueForKeyPath(const QString &keyPath, qm::KVObject *object, const qm::KVChange &change,
                                void *context) override;
    void updateConnectedObject();

    QStringList m_componentKeys;
    std::array<double, 4> m_components{};
    qm::KVObject *m_target = nullptr;
    QString m_keyPath;
};
