/*
 * Passes a model and an item delegate to a table by way of two keys in m_keys. The setters only
 * store a reference under a key; the bindings made by loadView read the keys and hand the objects
 * to the table, at once and again after a change. A data source or delegate set before loading
 * therefore reaches the table when it loads.
 */
#include "ui/controls/QMAuxiliaryTableViewController.h"

#include <QItemSelectionModel>

#include "ui/controls/QMArrangedObjectsModel.h"
#include "ui/controls/QMAuxiliaryTableView.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMTableView.h"

namespace {

// A model value that refers to a Qt object without owning it.
class QMAuxiliaryTableReference : public qm::Object {
public:
    explicit QMAuxiliaryTableReference(QObject *object) : object(object) {}
    // Becomes null when the object is destroyed, so a value left under a key cannot lead to a dead
    // object.
    QPointer<QObject> object;
};

qm::Value auxiliaryTableReference(QObject *object)
{
    return object ? qm::Value(std::make_shared<QMAuxiliaryTableReference>(object)) : qm::Value();
}

template <class T>
T *auxiliaryTableReferenced(const qm::Value &value)
{
    // Gives null when the value holds no such reference, when the object is gone and when it is
    // not a T.
    const auto reference = value.toObject<QMAuxiliaryTableReference>();
    return reference ? qobject_cast<T *>(reference->object.data()) : nullptr;
}

} // namespace

QMAuxiliaryTableViewController::QMAuxiliaryTableViewController(QObject *parent) : QMViewController(parent) {}

// The bindings are children of the controller, and QObject deletes children only after the members
// are gone. Deleting them here ends them while m_keys and m_tableView still exist.
QMAuxiliaryTableViewController::~QMAuxiliaryTableViewController()
{
    // The bindings end here; the table keeps what it was last given.
    delete m_dataSourceBinding;
    delete m_delegateBinding;
    if (m_madeTable && !m_madeTable->parent())
        delete m_madeTable.data();
}

void QMAuxiliaryTableViewController::setDataSource(QAbstractItemModel *dataSource)
{
    m_dataSource = dataSource;
    m_keys.setValueForKey(auxiliaryTableReference(dataSource), QStringLiteral("dataSource"));
}

void QMAuxiliaryTableViewController::setDelegate(QAbstractItemDelegate *delegate)
{
    m_delegate = delegate;
    m_keys.setValueForKey(auxiliaryTableReference(delegate), QStringLiteral("delegate"));
}

void QMAuxiliaryTableViewController::loadView()
{
    if (isViewLoaded())
        return;
    // A table made here starts without a parent; the destructor deletes it only if it still has
    // none.
    if (!m_tableView)
        m_tableView = m_madeTable = new QMAuxiliaryTableView;
    if (!view())
        setView(m_tableView);
    QMAuxiliaryTableView *table = m_tableView;
    // Without a delegate of the controller's the table draws with its own.
    QPointer<QAbstractItemDelegate> ownDelegate = table->itemDelegate();
    // The binding calls its setter while it is being constructed, so showDataSource runs before
    // m_dataSourceBinding is assigned.
    m_dataSourceBinding = new QMBinding(this, &m_keys, QStringLiteral("dataSource"), [this](const qm::Value &value) {
        showDataSource(auxiliaryTableReferenced<QAbstractItemModel>(value));
    });
    m_delegateBinding =
        new QMBinding(this, &m_keys, QStringLiteral("delegate"), [this, ownDelegate](const qm::Value &value) {
            if (!m_tableView)
                return;
            QAbstractItemDelegate *delegate = auxiliaryTableReferenced<QAbstractItemDelegate>(value);
            // Setting the delegate to none brings back the one the table had at loading. The view
            // does not own either of them.
            m_tableView->setItemDelegate(delegate ? delegate : ownDelegate.data());
        });
}

void QMAuxiliaryTableViewController::showDataSource(QAbstractItemModel *model)
{
    if (!m_tableView)
        return;
    // Fetched first because setModel puts a new selection model in its place. Setting the same
    // model again keeps the old one, which must then not be deleted.
    QItemSelectionModel *previous = m_tableView->selectionModel();
    m_tableView->setModel(model);
    // The view leaves the old selection model to its caller.
    if (previous && previous != m_tableView->selectionModel())
        delete previous;
    if (auto *arranged = qobject_cast<QMArrangedObjectsModel *>(model))
        arranged->bindSelection(m_tableView->selectionModel());
}

void QMAuxiliaryTableViewController::reloadData()
{
    if (m_tableView)
        QMTableView::reloadPreservingSelection(*m_tableView);
}
