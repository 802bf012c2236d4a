#pragma once

#include <memory>
#include <vector>

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include "platform/KVObserver.h"

class QItemSelectionModel;
class QMSelectingArrayController;

// The data source of a table whose rows are the arranged objects of an array controller, one
// column per key. Cells show the objects' values and write edits back to them; rows follow
// the arrangement and cells the objects' changes. A selection model bound to it and the
// controller's selection indexes follow each other: what the controller refuses (an empty
// selection it avoids) goes back to the view.
class QMArrangedObjectsModel : public QAbstractTableModel, private qm::KVObserver {
    Q_OBJECT

public:
    QMArrangedObjectsModel(QMSelectingArrayController *controller, QStringList keys, QObject *parent = nullptr);
    ~QMArrangedObjectsModel() override;

    QMSelectingArrayController *controller() const;
    const QStringList &keys() const { return m_keys; }

    // The view's selection model, whose rows take the controller's selection and give theirs
    // to it; replaces the one bound before.
    void bindSelection(QItemSelectionModel *selection);
    QItemSelectionModel *boundSelection() const { return m_selection; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void observeValueForKeyPath(const QString &keyPath, qm::KVObject *object, const qm::KVChange &change,
                                void *context) override;
    bool controllerAlive() const;
    void arrangementChanged();
    void watchRows(bool on);
    void selectionToView();
    void selectionFromView();

    QMSelectingArrayController *m_controller;
    std::weak_ptr<void> m_controllerLifetime;
    QStringList m_keys;
    std::vector<std::shared_ptr<qm::KVObject>> m_rows;
    QPointer<QItemSelectionModel> m_selection;
    QMetaObject::Connection m_selectionConnection;
    std::vector<int> m_tokens;
    bool m_syncing = false;
};
