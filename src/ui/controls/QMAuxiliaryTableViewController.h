#pragma once

#include <QPointer>

#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMViewController.h"

class QAbstractItemDelegate;
class QAbstractItemModel;
class QMAuxiliaryTableView;
class QMBinding;

// The controller of one small table of a sheet or popover. Once its view is loaded, the
// table's model and item delegate are bound to the controller's dataSource and delegate:
// setting either (also to none) reaches the table, until the controller goes away. A data
// source that arranges an array controller's objects also takes the table's selection.
class QMAuxiliaryTableViewController : public QMViewController {

public:
    explicit QMAuxiliaryTableViewController(QObject *parent = nullptr);
    ~QMAuxiliaryTableViewController() override;

    QMAuxiliaryTableView *tableView() const { return m_tableView; }
    // The table the interface places; it becomes the view unless one is set.
    void setTableView(QMAuxiliaryTableView *table) { m_tableView = table; }
    QAbstractItemModel *dataSource() const { return m_dataSource; }
    void setDataSource(QAbstractItemModel *dataSource);
    QAbstractItemDelegate *delegate() const { return m_delegate; }
    void setDelegate(QAbstractItemDelegate *delegate);

    // Makes the table when none was placed, and binds it.
    void loadView();
    bool isViewLoaded() const { return m_dataSourceBinding != nullptr; }
    // Reads the rows again and keeps the selected rows that remain.
    void reloadData();

private:
    void showDataSource(QAbstractItemModel *model);

    QPointer<QMAuxiliaryTableView> m_tableView;
    // A table made here, deleted with the controller unless it was placed in a window.
    QPointer<QMAuxiliaryTableView> m_madeTable;
    QPointer<QAbstractItemModel> m_dataSource;
    QPointer<QAbstractItemDelegate> m_delegate;
    // The controller's own keys, which the table's bindings observe.
    QMObjectController m_keys;
    QMBinding *m_dataSourceBinding = nullptr;
    QMBinding *m_delegateBinding = nullptr;
};
