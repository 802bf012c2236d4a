#include "ui/controls/QMObjectController.h"

#include <set>

namespace {

// The markers are objects of their own, so no model value can equal one.
class QMSelectionMarker : public qm::Object {};

qm::Value makeSelectionMarker()
{
    return qm::Value(std::make_shared<QMSelectionMarker>());
}

} // namespace

const qm::KVClass &QMObjectController::staticKVClass()
{
    static const qm::KVClass cls("QMObjectController", &KVObject::staticKVClass(), {});
    return cls;
}

const qm::KVClass &QMObjectController::kvClass() const
{
    return staticKVClass();
}

QMObjectController::QMObjectController() = default;

QMObjectController::~QMObjectController()
{
    watchSelection(false);
}

const qm::Value &QMObjectController::multipleValuesMarker()
{
    static const qm::Value marker = makeSelectionMarker();
    return marker;
}

const qm::Value &QMObjectController::noSelectionMarker()
{
    static const qm::Value marker = makeSelectionMarker();
    return marker;
}

const qm::Value &QMObjectController::notApplicableMarker()
{
    static const qm::Value marker = makeSelectionMarker();
    return marker;
}

bool QMObjectController::isMarker(const qm::Value &value)
{
    return value == multipleValuesMarker() || value == noSelectionMarker() || value == notApplicableMarker();
}

void QMObjectController::setSelectedObjects(std::vector<std::shared_ptr<qm::KVObject>> objects)
{
    watchSelection(false);
    m_selection = std::move(objects);
    watchSelection(true);
    std::set<QString> paths;
    for (const auto &[token, observation] : m_observations)
        if (observation.path.startsWith(selectionPrefix()))
            paths.insert(observation.path);
    for (const QString &path : paths)
        notify(path);
}

void QMObjectController::watchSelection(bool on)
{
    std::set<QString> keys;
    for (const auto &[token, observation] : m_observations)
        if (observation.path.startsWith(selectionPrefix()))
            keys.insert(observation.path.mid(selectionPrefix().size()));
    for (const auto &object : m_selection)
        for (const QString &key : keys) {
            if (on)
                object->addObserver(this, key, 0, this);
            else
                object->removeObserver(this, key, this);
        }
}

qm::Value QMObjectController::valueForBindingPath(const QString &path) const
{
    if (!path.startsWith(selectionPrefix()))
        return valueForKeyPath(path);
    if (m_selection.empty())
        return noSelectionMarker();
    const QString key = path.mid(selectionPrefix().size());
    qm::Value common;
    bool first = true;
    for (const auto &object : m_selection) {
        qm::Value value = object->valueForKeyPath(key);
        if (first)
            common = std::move(value);
        else if (!(value == common))
            return multipleValuesMarker();
        first = false;
    }
    return common;
}

void QMObjectController::setValueForBindingPath(const qm::Value &value, const QString &path)
{
    if (isMarker(value))
        return;
    if (!path.startsWith(selectionPrefix())) {
        setValueForKeyPath(value, path);
        return;
    }
    const QString key = path.mid(selectionPrefix().size());
    // A copy: a write may change the selection.
    const auto selection = m_selection;
    for (const auto &object : selection)
        object->setValueForKeyPath(value, key);
}

int QMObjectController::observeBindingPath(const QString &path, std::function<void()> changed)
{
    const int token = m_nextToken++;
    const bool selectionPath = path.startsWith(selectionPrefix());
    if (selectionPath) {
        watchSelection(false);
        m_observations[token] = {path, std::move(changed)};
        watchSelection(true);
    } else {
        m_observations[token] = {path, std::move(changed)};
    }
    return token;
}

void QMObjectController::stopObserving(int token)
{
    auto found = m_observations.find(token);
    if (found == m_observations.end())
        return;
    if (found->second.path.startsWith(selectionPrefix())) {
        watchSelection(false);
        m_observations.erase(found);
        watchSelection(true);
    } else {
        m_observations.erase(found);
    }
}

qm::Value QMObjectController::valueForUndefinedKey(const QString &key) const
{
    auto found = m_values.find(key);
    return found == m_values.end() ? qm::Value() : found->second;
}

void QMObjectController::setValueForUndefinedKey(const qm::Value &value, const QString &key)
{
    m_values[key] = value;
    notify(key);
}

void QMObjectController::observeValueForKeyPath(const QString &keyPath, qm::KVObject *, const qm::KVChange &change,
                                                void *)
{
    if (!change.isPrior)
        notify(selectionPrefix() + keyPath);
}

void QMObjectController::notify(const QString &path)
{
    std::vector<std::function<void()>> calls;
    for (const auto &[token, observation] : m_observations)
        if (observation.path == path || observation.path.startsWith(path + QLatin1Char('.')))
            calls.push_back(observation.changed);
    for (const auto &call : calls)
        call();
}
