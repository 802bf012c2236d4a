#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QString>

#include "ui/controls/QMObjectController.h"

// A controller of a list of model objects, as tables bind to it: its content, the arranged
// objects (content filtered and sorted) and the selected indexes of the arrangement. The
// selection follows the objects, not their places: rearranging, new content and removals keep
// the objects that were selected selected. "items.selection.<key>" reaches the selected
// objects, as for any object controller; "content", "arrangedObjects", "selectionIndexes" and
// "selectedObjects" are keys of its own, observable through observeBindingPath and writable
// (but "arrangedObjects") through setValueForBindingPath.
class QMSelectingArrayController : public QMObjectController {
public:
    using Objects = std::vector<std::shared_ptr<qm::KVObject>>;
    struct SortDescriptor {
        QString key;
        bool ascending = true;
    };

    QMSelectingArrayController();
    ~QMSelectingArrayController() override;

    const Objects &content() const { return m_content; }
    void setContent(Objects content);
    // New content with these of its objects selected, in one step: observers hear the new
    // selection once, and objects selected before and after stay observed.
    void setContent(Objects content, const Objects &selected);
    const Objects &arrangedObjects() const { return m_arranged; }

    const std::vector<SortDescriptor> &sortDescriptors() const { return m_sortDescriptors; }
    void setSortDescriptors(std::vector<SortDescriptor> descriptors);
    // Objects the predicate refuses are left out of the arrangement (and the selection).
    void setFilterPredicate(std::function<bool(const qm::KVObject &)> predicate);
    void rearrangeObjects();

    // Whether a change of a sort key of an arranged object rearranges at once.
    bool automaticallyRearrangesObjects() const { return m_automaticallyRearranges; }
    void setAutomaticallyRearrangesObjects(bool on);
    // Whether new content keeps the selected objects that it still holds.
    bool preservesSelection() const { return m_preservesSelection; }
    void setPreservesSelection(bool on) { m_preservesSelection = on; }
    // Whether the selection stays non-empty while there are objects.
    bool avoidsEmptySelection() const { return m_avoidsEmptySelection; }
    void setAvoidsEmptySelection(bool on) { m_avoidsEmptySelection = on; }
    // Whether added objects become the selection.
    bool selectsInsertedObjects() const { return m_selectsInsertedObjects; }
    void setSelectsInsertedObjects(bool on) { m_selectsInsertedObjects = on; }

    // Indexes into the arrangement, ascending. Indexes outside it are dropped; an empty
    // selection is refused while avoidsEmptySelection holds and there are objects. Answers
    // whether the selection is now what was asked.
    const std::vector<int> &selectionIndexes() const { return m_selectionIndexes; }
    bool setSelectionIndexes(std::vector<int> indexes);
    int selectionIndex() const { return m_selectionIndexes.empty() ? -1 : m_selectionIndexes.front(); }
    bool setSelectionIndex(int index) { return setSelectionIndexes({index}); }
    // Selects those of the objects that are arranged (hides the object controller's setter,
    // which would bypass the indexes).
    bool setSelectedObjects(const Objects &objects);

    void addObject(std::shared_ptr<qm::KVObject> object);
    void removeObject(const std::shared_ptr<qm::KVObject> &object);
    void removeObjectsAtArrangedObjectIndexes(const std::vector<int> &indexes);

    qm::Value valueForUndefinedKey(const QString &key) const override;
    void setValueForUndefinedKey(const qm::Value &value, const QString &key) override;

private:
    class SortKeyWatcher;

    // Arranges the content again and selects what of `selected` is still arranged; `fallback`
    // is the index to select when avoidsEmptySelection finds the selection empty.
    void arrange(const Objects &selected, int fallback);
    // Sets the indexes and the selected objects, and tells observers of what changed.
    void applySelection(std::vector<int> indexes, bool arrangementChanged);
    void watchSortKeys(bool on);
    int arrangedIndexOf(const qm::KVObject *object) const;

    Objects m_content;
    Objects m_arranged;
    std::unordered_map<const qm::KVObject *, int> m_arrangedIndexes; // first place of each
    std::vector<int> m_selectionIndexes;
    std::vector<SortDescriptor> m_sortDescriptors;
    std::function<bool(const qm::KVObject &)> m_filter;
    bool m_automaticallyRearranges = false;
    bool m_preservesSelection = true;
    bool m_avoidsEmptySelection = true;
    bool m_selectsInsertedObjects = true;
    std::unique_ptr<SortKeyWatcher> m_watcher;
};
