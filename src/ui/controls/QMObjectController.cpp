/*
 * Connects bindings, addressed by string paths, with the selected model objects. Paths under the
 * selection prefix are read from and written to those objects; other paths use the controller's
 * own key-value access. Observations are counted per selection key, so the first one starts
 * observing the key on each distinct object and the last one ends it. A change reported by an
 * object comes back as a path notification, which runs the callbacks registered there or below.
 */
#include "ui/controls/QMObjectController.h"

#include <set>
#include <unordered_set>

#include "graphics/QMBezier.h"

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
    // Pending keys are settled first because the counts already include them. A key not yet
    // observed would be removed below without having been added, and one waiting to be let go
    // would be missed, leaving objects with an observer that is gone.
    applyKeyBatch();
    for (qm::KVObject *object : m_distinctSelection)
        for (const auto &[key, count] : m_watchedKeys)
            object->removeObserver(this, key, this);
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
    // Brings the old selection in line with m_watchedKeys, which the comparison below relies on,
    // even while a batch is open.
    applyKeyBatch();
    std::vector<qm::KVObject *> distinct;
    distinct.reserve(objects.size());
    std::unordered_set<const qm::KVObject *> after;
    // A selection of A, B, A is observed as A, B, so no object gets the same observer twice.
    for (const auto &object : objects)
        if (after.insert(object.get()).second)
            distinct.push_back(object.get());
    if (!m_watchedKeys.empty()) {
        const std::unordered_set<const qm::KVObject *> before(m_distinctSelection.begin(), m_distinctSelection.end());
        // Going from A, B to B, C takes the observers off A and puts them on C, while B is left
        // untouched. The old objects are still owned by m_selection here, which keeps these raw
        // pointers valid.
        for (qm::KVObject *object : m_distinctSelection)
            if (!after.count(object))
                for (const auto &[key, count] : m_watchedKeys)
                    object->removeObserver(this, key, this);
        for (qm::KVObject *object : distinct)
            if (!before.count(object))
                for (const auto &[key, count] : m_watchedKeys)
                    object->addObserver(this, key, 0, this);
    }
    m_selection = std::move(objects);
    m_distinctSelection = std::move(distinct);
    notifySelectionPaths();
}

void QMObjectController::notifySelectionPaths()
{
    // Paths are gathered before anything is called, since a callback may add or end observations.
    std::set<QString> paths;
    for (const auto &[token, observation] : m_observations)
        if (observation.path.startsWith(selectionPrefix()))
            paths.insert(observation.path);
    for (const QString &path : paths)
        notify(path);
}

void QMObjectController::watchKey(const QString &key, bool on)
{
    // Three observations of one key count 1, 2, 3; the objects are touched only on the steps from
    // 0 to 1 and from 1 to 0.
    int &count = m_watchedKeys[key];
    count += on ? 1 : -1;
    if (on && count == 1) {
        if (m_keyBatchDepth > 0) {
            // A key waiting to be let go is still observed on the objects, so cancelling that
            // entry is enough.
            if (!m_keysToLetGo.erase(key))
                m_keysToObserve.insert(key);
            return;
        }
        for (qm::KVObject *object : m_distinctSelection)
            object->addObserver(this, key, 0, this);
    } else if (!on && count == 0) {
        m_watchedKeys.erase(key);
        if (m_keyBatchDepth > 0) {
            // A key that was only waiting to be observed never reached the objects, so there is
            // nothing to remove from them.
            if (!m_keysToObserve.erase(key))
                m_keysToLetGo.insert(key);
            return;
        }
        for (qm::KVObject *object : m_distinctSelection)
            object->removeObserver(this, key, this);
    }
}

void QMObjectController::applyKeyBatch()
{
    if (m_keysToObserve.empty() && m_keysToLetGo.empty())
        return;
    // No key is in both sets, because watchKey cancels an opposite entry instead of adding a
    // second one.
    for (qm::KVObject *object : m_distinctSelection) {
        for (const QString &key : m_keysToLetGo)
            object->removeObserver(this, key, this);
        for (const QString &key : m_keysToObserve)
            object->addObserver(this, key, 0, this);
    }
    m_keysToObserve.clear();
    m_keysToLetGo.clear();
}

QMObjectController::KeyBatch::KeyBatch(QMObjectController *controller) : m_controller(controller)
{
    if (m_controller)
        ++m_controller->m_keyBatchDepth;
}

QMObjectController::KeyBatch::~KeyBatch()
{
    // Batches may nest; only the end of the outermost one applies the keys. A null controller
    // makes the batch do nothing, and any other must outlive it.
    if (m_controller && --m_controller->m_keyBatchDepth == 0)
        m_controller->applyKeyBatch();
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
        // A bezier answers its point keys with markers of its own: the panel shows them as ours.
        if (QMBezier::isMultipleValuesMarker(value))
            return multipleValuesMarker();
        // Unlike the multiple marker, this one takes part in the comparison: one object without a
        // selection and one with a value give multiple values.
        if (QMBezier::isNoSelectionMarker(value))
            value = noSelectionMarker();
        // Widths of 10 and 10 answer 10, while 10 and 20 answer the multiple marker. The flag is
        // needed because an empty value can itself be the first one.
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
    // A control that shows a marker may hand it back; it must not end up in the model.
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
    // Whatever else shows the path hears of the write, also for keys whose objects do not tell
    // (computed keys such as a box's visibility).
    notify(path);
}

int QMObjectController::observeBindingPath(const QString &path, std::function<void()> changed)
{
    // Tokens count up from 1 and are not reused, so stopping an old one again finds nothing and is
    // ignored.
    const int token = m_nextToken++;
    m_observations[token] = {path, std::move(changed)};
    if (path.startsWith(selectionPrefix()))
        watchKey(path.mid(selectionPrefix().size()), true);
    return token;
}

void QMObjectController::stopObserving(int token)
{
    auto found = m_observations.find(token);
    if (found == m_observations.end())
        return;
    // Copied because erasing the observation destroys its path, which is still needed to release
    // the key.
    const QString path = found->second.path;
    m_observations.erase(found);
    if (path.startsWith(selectionPrefix()))
        watchKey(path.mid(selectionPrefix().size()), false);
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
    // Prior notices come before the change, when a callback would still read the old value. The
    // path from the object is relative, so the prefix is put back.
    if (!change.isPrior)
        notify(selectionPrefix() + keyPath);
}

void QMObjectController::notify(const QString &path)
{
    // The callbacks are copied first, since one of them may add or end observations and so alter
    // the map being walked.
    std::vector<std::function<void()>> calls;
    for (const auto &[token, observation] : m_observations) {
        const QString &observed = observation.path;
        // The dot check keeps to whole keys: a notice for "frame" reaches "frame" and "frame.x"
        // but not "frameRate".
        if (observed.startsWith(path) && (observed.size() == path.size() || observed.at(path.size()) == QLatin1Char('.')))
            calls.push_back(observation.changed);
    }
    for (const auto &call : calls)
        call();
}
