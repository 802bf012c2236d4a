/*
 * Carries a value from a controller's key path to a setter function, and back through write(). A
 * change calls refresh(), which reads the path afresh through value() instead of being handed the
 * new value. The controller is held as a plain pointer, so each later use first checks its
 * lifetime token.
 */
#include "ui/controls/QMBinding.h"

#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMValueTransformer.h"

QMBinding::QMBinding(QObject *owner, QMObjectController *controller, const QString &keyPath,
                     std::function<void(const qm::Value &)> setter)
    : QMBinding(owner, controller, keyPath, std::move(setter), Options())
{
}

QMBinding::QMBinding(QObject *owner, QMObjectController *controller, const QString &keyPath,
                     std::function<void(const qm::Value &)> setter, Options options)
    : QObject(owner), m_controller(controller), m_keyPath(keyPath), m_setter(std::move(setter)),
      m_options(std::move(options))
{
    if (!m_options.valueTransformerName.isEmpty())
        m_transformer = QMValueTransformer::transformerWithName(m_options.valueTransformerName);
    if (m_controller) {
        m_controllerLifetime = m_controller->lifetime();
        m_token = m_controller->observeBindingPath(m_keyPath, [this] { refresh(); });
    }
    // The setter runs inside the constructor, so whatever it captures must be ready before the
    // binding is made.
    refresh();
}

QMBinding::~QMBinding()
{
    // A token of 0 means nothing was observed.
    if (m_controller && m_token && !m_controllerLifetime.expired())
        m_controller->stopObserving(m_token);
}

qm::Value QMBinding::boundValue() const
{
    // A missing or destroyed controller reads as no selection, so the control falls back to that
    // placeholder.
    return m_controller && !m_controllerLifetime.expired() ? m_controller->valueForBindingPath(m_keyPath) : QMObjectController::noSelectionMarker();
}

qm::Value QMBinding::value() const
{
    const qm::Value raw = boundValue();
    // The markers are sorted out before the transformer runs, so it never has to deal with one.
    if (raw == QMObjectController::multipleValuesMarker())
        return m_options.multipleValuesPlaceholder;
    if (raw == QMObjectController::noSelectionMarker())
        return m_options.noSelectionPlaceholder;
    if (raw == QMObjectController::notApplicableMarker())
        return m_options.notApplicablePlaceholder;
    const qm::Value transformed = m_transformer ? m_transformer->transformedValue(raw) : raw;
    // Covers a null at the key path as well as a null the transformer returns.
    return transformed.isNull() ? m_options.nullPlaceholder : transformed;
}

void QMBinding::write(const qm::Value &value)
{
    if (!m_controller || m_controllerLifetime.expired())
        return;
    // A one-way transformer makes the binding read-only: the value is dropped, not written
    // untransformed.
    if (m_transformer && !m_transformer->allowsReverseTransformation())
        return;
    m_controller->setValueForBindingPath(m_transformer ? m_transformer->reverseTransformedValue(value) : value,
                                         m_keyPath);
}

void QMBinding::refresh()
{
    if (m_setter)
        m_setter(value());
}
