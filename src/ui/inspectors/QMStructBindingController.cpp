/*
 * Keeps a copy of a target's struct value as up to four doubles and passes changes both ways. A
 * change of the target comes in through observeValueForKeyPath and setComponents, which does not
 * write back; a change of one key goes out through setComponent and updateConnectedObject. That
 * difference keeps an incoming value from being written to the target again.
 */
#include "ui/inspectors/QMStructBindingController.h"

#include "platform/Logger.h"

namespace {
// Notices of other observers of the same target carry other contexts and are ignored.
char structBindingObservingContext;
} // namespace

QMStructBindingController::QMStructBindingController(QStringList componentKeys)
    : m_componentKeys(std::move(componentKeys))
{
}

QMStructBindingController::~QMStructBindingController()
{
    disconnect();
}

void QMStructBindingController::connectToObject(qm::KVObject *target, const QString &keyPath)
{
    if (m_target) {
        qm::Logger::assertFailed(QStringLiteral("Already Connected"));
        return;
    }
    if (!target)
        return;
    m_target = target;
    m_keyPath = keyPath;
    // Target and key path are stored first because the initial notice already reads both in
    // observeValueForKeyPath.
    target->addObserver(this, keyPath, qm::KVObservingOptionInitial, &structBindingObservingContext);
}

void QMStructBindingController::disconnect()
{
    if (m_target)
        m_target->removeObserver(this, m_keyPath, &structBindingObservingContext);
    m_target = nullptr;
    m_keyPath.clear();
}

void QMStructBindingController::observeValueForKeyPath(const QString &, qm::KVObject *, const qm::KVChange &,
                                                        void *context)
{
    if (context != &structBindingObservingContext || !m_target)
        return;
    setComponents(componentsOfValue(m_target->valueForKeyPath(m_keyPath)));
}

void QMStructBindingController::setComponents(const std::array<double, 4> &components)
{
    // The two loops surround the single store, so no key is announced as changed before all
    // components are in place.
    for (const QString &key : m_componentKeys)
        willChangeValueForKey(key);
    m_components = components;
    for (const QString &key : m_componentKeys)
        didChangeValueForKey(key);
}

void QMStructBindingController::setComponent(int index, double value)
{
    const QString &key = m_componentKeys[index];
    willChangeValueForKey(key);
    m_components[size_t(index)] = value;
    didChangeValueForKey(key);
    updateConnectedObject();
}

void QMStructBindingController::updateConnectedObject()
{
    if (m_target)
        m_target->setValueForKeyPath(structValue(), m_keyPath);
}
