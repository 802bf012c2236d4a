#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QString>

#include "platform/KVObject.h"

// What bound controls talk to: a controller of selected model objects. Key paths that start
// with "items.selection." reach the selection: reading answers the value every selected object
// shares, or one of the markers below; writing sets every selected object. Any other key path
// is a key of the controller itself, which keeps such values as a plain dictionary.
class QMObjectController : public qm::KVObject, private qm::KVObserver {
public:
    QM_KV_OBJECT

    QMObjectController();
    ~QMObjectController() override;

    // The markers a selection answers instead of a value.
    static const qm::Value &multipleValuesMarker();
    static const qm::Value &noSelectionMarker();
    static const qm::Value &notApplicableMarker();
    static bool isMarker(const qm::Value &value);

    static QString selectionPrefix() { return QStringLiteral("items.selection."); }

    // The selected objects are kept alive by the controller.
    void setSelectedObjects(std::vector<std::shared_ptr<qm::KVObject>> objects);
    const std::vector<std::shared_ptr<qm::KVObject>> &selectedObjects() const { return m_selection; }

    // Tells every observer of a selection path to read its value again, once per path.
    void notifySelectionPaths();

    qm::Value valueForBindingPath(const QString &path) const;
    void setValueForBindingPath(const qm::Value &value, const QString &path);

    // Calls the function after each change of the value at the path (also when the selection
    // changes); the answer ends it through stopObserving.
    int observeBindingPath(const QString &path, std::function<void()> changed);
    void stopObserving(int token);

    // Expires when the controller goes away, so bindings that outlive it let it be.
    std::weak_ptr<void> lifetime() const { return m_lifetime; }

    // While one lives, the selection keys that observations start and stop reading reach the
    // selected objects only at its end, object by object: a panel that binds or lets go of many
    // keys at once visits each object once rather than every object once per key. A key let
    // go of and read again within it stays observed.
    class KeyBatch {
    public:
        explicit KeyBatch(QMObjectController *controller);
        ~KeyBatch();
        KeyBatch(const KeyBatch &) = delete;
        KeyBatch &operator=(const KeyBatch &) = delete;

    private:
        QMObjectController *m_controller;
    };

    qm::Value valueForUndefinedKey(const QString &key) const override;
    void setValueForUndefinedKey(const qm::Value &value, const QString &key) override;

protected:
    // Calls the observers of the path and of the paths below it.
    void notify(const QString &path);

private:
    void observeValueForKeyPath(const QString &keyPath, qm::KVObject *object, const qm::KVChange &change,
                                void *context) override;
    // Each key of the selection is observed once on every selected object, however many
    // bindings read it; a selection change observes only the objects that came and left.
    void watchKey(const QString &key, bool on);
    // What a batch held back, observed and let go of on every selected object.
    void applyKeyBatch();

    struct Observation {
        QString path;
        std::function<void()> changed;
    };
    std::vector<std::shared_ptr<qm::KVObject>> m_selection;
    // Each selected object once, in selection order: what every watched key is observed on.
    std::vector<qm::KVObject *> m_distinctSelection;
    std::map<QString, qm::Value> m_values;
    std::map<int, Observation> m_observations;
    std::map<QString, int> m_watchedKeys; // selection key → how many observations read it
    int m_keyBatchDepth = 0;
    std::set<QString> m_keysToObserve, m_keysToLetGo; // held back by a batch
    int m_nextToken = 1;
    std::shared_ptr<void> m_lifetime = std::make_shared<char>(0);
};
