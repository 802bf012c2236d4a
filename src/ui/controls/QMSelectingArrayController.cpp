/*
 * Keeps a filtered and sorted arrangement of a content list together with a selection held both as
 * indexes and as objects. Changes to content, sorting or filter pass through arrange, which
 * rebuilds the order, finds the selected objects' new places and hands them to applySelection.
 * That method stores the selection and notifies observers of what changed. Sort key observation is
 * tied to the current content, descriptors and flag, so it has to be switched off before one of
 * them changes and on again afterwards.
 */
#include "ui/controls/QMSelectingArrayController.h"

#include <algorithm>

#include "platform/KVObserver.h"

namespace {

// Nulls first, then numbers by value, then strings by their characters; the order does not
// depend on the locale, so a table reads the same everywhere.
int compareSortValues(const qm::Value &a, const qm::Value &b)
{
    // Values of different kinds are ordered by rank alone, so the number 10 comes before the
    // string "9". Within a kind, the numbers 2 and 10 sort as 2, 10 but the strings sort as "10",
    // "2".
    const auto rank = [](const qm::Value &v) { return v.isNull() ? 0 : v.isNumber() ? 1 : 2; };
    if (rank(a) != rank(b))
        return rank(a) < rank(b) ? -1 : 1;
    if (a.isNull())
        return 0;
    if (a.isNumber()) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : y < x ? 1 : 0;
    }
    return a.toString().compare(b.toString());
}

} // namespace

// Rearranges when a sort key of an arranged object changes.
class QMSelectingArrayController::SortKeyWatcher : public qm::KVObserver {
public:
    explicit SortKeyWatcher(QMSelectingArrayController *owner) : m_owner(owner) {}
    void observeValueForKeyPath(const QString &, qm::KVObject *, const qm::KVChange &change, void *) override
    {
        // A prior notice arrives before the value changes, so sorting then would still use the old
        // key.
        if (!change.isPrior)
            m_owner->rearrangeObjects();
    }

private:
    QMSelectingArrayController *m_owner;
};

QMSelectingArrayController::QMSelectingArrayController() : m_watcher(std::make_unique<SortKeyWatcher>(this)) {}

QMSelectingArrayController::~QMSelectingArrayController()
{
    // The objects are shared and may outlive the controller, so they must not keep a pointer to
    // its watcher.
    watchSortKeys(false);
}

void QMSelectingArrayController::setContent(Objects content)
{
    // Without preservation the list is empty, and arrange picks index 0 if an empty selection is
    // to be avoided.
    const Objects selected = m_preservesSelection ? selectedObjects() : Objects();
    setContent(std::move(content), selected);
}

void QMSelectingArrayController::setContent(Objects content, const Objects &selected)
{
    // Nulls must go first, because watchSortKeys dereferences each object.
    content.erase(std::remove(content.begin(), content.end(), nullptr), content.end());
    // watchSortKeys walks m_content as it stands, so the old objects are released before the swap
    // and the new ones watched after it.
    watchSortKeys(false);
    m_content = std::move(content);
    watchSortKeys(true);
    arrange(selected, 0);
    notify(QStringLiteral("content"));
}

void QMSelectingArrayController::setSortDescriptors(std::vector<SortDescriptor> descriptors)
{
    // Removal has to name the keys that were registered, so it runs while the old descriptors are
    // still in place.
    watchSortKeys(false);
    m_sortDescriptors = std::move(descriptors);
    watchSortKeys(true);
    rearrangeObjects();
}

void QMSelectingArrayController::setFilterPredicate(std::function<bool(const qm::KVObject &)> predicate)
{
    m_filter = std::move(predicate);
    rearrangeObjects();
}

void QMSelectingArrayController::rearrangeObjects()
{
    arrange(selectedObjects(), selectionIndex());
}

void QMSelectingArrayController::setAutomaticallyRearrangesObjects(bool on)
{
    // watchSortKeys does nothing while the flag is off. The first call therefore acts on the old
    // setting and the second on the new one, and turning on what is already on does not register
    // twice.
    watchSortKeys(false);
    m_automaticallyRearranges = on;
    watchSortKeys(true);
}

void QMSelectingArrayController::watchSortKeys(bool on)
{
    if (!m_automaticallyRearranges)
        return;
    // An object listed twice is registered twice and also removed twice, so the calls balance as
    // long as content and descriptors stay the same between them.
    for (const auto &object : m_content)
        for (const SortDescriptor &descriptor : m_sortDescriptors) {
            if (on)
                object->addObserver(m_watcher.get(), descriptor.key, 0, this);
            else
                object->removeObserver(m_watcher.get(), descriptor.key, this);
        }
}

void QMSelectingArrayController::arrange(const Objects &selected, int fallback)
{
    Objects arranged;
    for (const auto &object : m_content)
        if (object && (!m_filter || m_filter(*object)))
            arranged.push_back(object);
    // Later descriptors only break ties of earlier ones. Objects equal under all of them keep
    // their content order, thanks to the stable sort.
    if (!m_sortDescriptors.empty())
        std::stable_sort(arranged.begin(), arranged.end(), [this](const auto &a, const auto &b) {
            for (const SortDescriptor &d : m_sortDescriptors) {
                const int order = compareSortValues(a->valueForKeyPath(d.key), b->valueForKeyPath(d.key));
                // Both comparisons are strict, as the sort requires; equal keys must not count as
                // less in either direction.
                if (order != 0)
                    return d.ascending ? order < 0 : order > 0;
            }
            return false;
        });
    const bool changed = arranged != m_arranged;
    m_arranged = std::move(arranged);
    if (changed) {
        // emplace keeps the first entry for a key, so in [A, B, A] object A maps to 0.
        m_arrangedIndexes.clear();
        for (size_t i = 0; i < m_arranged.size(); ++i)
            m_arrangedIndexes.emplace(m_arranged[i].get(), int(i));
    }
    std::vector<int> indexes;
    for (const auto &object : selected) {
        const int index = arrangedIndexOf(object.get());
        if (index >= 0)
            indexes.push_back(index);
    }
    // Clamping handles both ends: a fallback of -1 becomes 0, and after the last of four objects
    // is removed, 3 becomes 2.
    if (indexes.empty() && m_avoidsEmptySelection && !m_arranged.empty())
        indexes.push_back(std::clamp(fallback, 0, int(m_arranged.size()) - 1));
    applySelection(std::move(indexes), changed);
}

bool QMSelectingArrayController::setSelectionIndexes(std::vector<int> indexes)
{
    const size_t asked = indexes.size();
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(),
                                 [this](int i) { return i < 0 || i >= int(m_arranged.size()); }),
                  indexes.end());
    // A refusal leaves the present selection untouched and notifies nobody.
    if (indexes.empty() && m_avoidsEmptySelection && !m_arranged.empty())
        return false;
    // With five objects, asking for {2, 9} selects {2} but answers false, because 9 was dropped.
    const bool whole = indexes.size() == asked;
    applySelection(std::move(indexes), false);
    return whole;
}

bool QMSelectingArrayController::setSelectedObjects(const Objects &objects)
{
    std::vector<int> indexes;
    for (const auto &object : objects) {
        const int index = arrangedIndexOf(object.get());
        // One object outside the arrangement rejects the whole request before anything is changed.
        if (index < 0)
            return false;
        indexes.push_back(index);
    }
    return setSelectionIndexes(std::move(indexes));
}

void QMSelectingArrayController::applySelection(std::vector<int> indexes, bool arrangementChanged)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    // Indexes and objects are compared separately, since either can change alone. If a sort moves
    // the only selected object from 0 to 2, its index changes but the selected objects do not.
    const bool indexesChanged = indexes != m_selectionIndexes;
    Objects objects;
    for (int index : indexes)
        objects.push_back(m_arranged[size_t(index)]);
    const bool objectsChanged = objects != selectedObjects();
    m_selectionIndexes = std::move(indexes);
    // Observers hear the arrangement first, so a table has its rows before it selects them.
    if (arrangementChanged)
        notify(QStringLiteral("arrangedObjects"));
    if (objectsChanged) {
        // The qualified name is needed: this class's own setter leads back here through
        // setSelectionIndexes.
        QMObjectController::setSelectedObjects(std::move(objects));
        notify(QStringLiteral("selectedObjects"));
    }
    // A new arrangement is reported even with equal indexes, because the same numbers may now
    // stand for other objects.
    if (indexesChanged || arrangementChanged)
        notify(QStringLiteral("selectionIndexes"));
}

void QMSelectingArrayController::addObject(std::shared_ptr<qm::KVObject> object)
{
    if (!object)
        return;
    Objects content = m_content;
    content.push_back(object);
    // If the filter refuses the new object, arrange finds nothing to select and may fall back to
    // the old first index.
    const Objects selected = m_selectsInsertedObjects ? Objects{object} : selectedObjects();
    watchSortKeys(false);
    m_content = std::move(content);
    watchSortKeys(true);
    arrange(selected, selectionIndex());
    notify(QStringLiteral("content"));
}

void QMSelectingArrayController::removeObject(const std::shared_ptr<qm::KVObject> &object)
{
    // The place is read before the arrangement changes. Removing selected B from [A, B, C] gives
    // 1, which is then C's index.
    const int index = arrangedIndexOf(object.get());
    Objects content = m_content;
    const auto found = std::find(content.begin(), content.end(), object);
    if (found == content.end())
        return;
    content.erase(found);
    Objects selected = selectedObjects();
    selected.erase(std::remove(selected.begin(), selected.end(), object), selected.end());
    watchSortKeys(false);
    m_content = std::move(content);
    watchSortKeys(true);
    // When the selected object goes, the one that takes its place is selected.
    arrange(selected, index >= 0 ? index : selectionIndex());
    notify(QStringLiteral("content"));
}

void QMSelectingArrayController::removeObjectsAtArrangedObjectIndexes(const std::vector<int> &indexes)
{
    // Objects are collected first because every removal shifts the indexes. Removing 0 and then 1
    // directly from [A, B, C] would take A and C.
    Objects doomed;
    for (int index : indexes)
        if (index >= 0 && index < int(m_arranged.size()))
            doomed.push_back(m_arranged[size_t(index)]);
    for (const auto &object : doomed)
        removeObject(object);
}

int QMSelectingArrayController::arrangedIndexOf(const qm::KVObject *object) const
{
    const auto found = m_arrangedIndexes.find(object);
    return found == m_arrangedIndexes.end() ? -1 : found->second;
}

qm::Value QMSelectingArrayController::valueForUndefinedKey(const QString &key) const
{
    const auto list = [](const Objects &objects) {
        qm::ValueList values;
        for (const auto &object : objects)
            values.emplace_back(object);
        return qm::Value(std::move(values));
    };
    if (key == QLatin1String("content"))
        return list(m_content);
    if (key == QLatin1String("arrangedObjects"))
        return list(m_arranged);
    if (key == QLatin1String("selectedObjects"))
        return list(selectedObjects());
    if (key == QLatin1String("selectionIndexes")) {
        qm::ValueList values;
        for (int index : m_selectionIndexes)
            values.emplace_back(index);
        return qm::Value(std::move(values));
    }
    return QMObjectController::valueForUndefinedKey(key);
}

void QMSelectingArrayController::setValueForUndefinedKey(const qm::Value &value, const QString &key)
{
    const auto objects = [&value] {
        Objects list;
        // Items that hold no KVObject are skipped.
        for (const qm::Value &item : value.toList())
            if (auto object = item.toObject<qm::KVObject>())
                list.push_back(std::move(object));
        return list;
    };
    if (key == QLatin1String("content")) {
        setContent(objects());
    } else if (key == QLatin1String("selectedObjects")) {
        setSelectedObjects(objects());
    } else if (key == QLatin1String("selectionIndexes")) {
        std::vector<int> indexes;
        // The range is tested as a double, before the conversion, so a huge number cannot wrap
        // into a valid index.
        for (const qm::Value &item : value.toList())
            if (item.isNumber() && item.toDouble() >= 0 && item.toDouble() < double(m_arranged.size()))
                indexes.push_back(int(item.toInt()));
        setSelectionIndexes(std::move(indexes));
    } else if (key != QLatin1String("arrangedObjects")) {
        // A write to arrangedObjects is dropped silently; other unknown keys go to the base class.
        QMObjectController::setValueForUndefinedKey(value, key);
    }
}
