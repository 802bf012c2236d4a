#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/NotificationCenter.h"
#include "ui/browsers/QMVariablesTableOwner.h"

class QMenu;
class QMUsageViewController;
class QMVariablesTableDataSource;

// The variables section of the library pane: the variables table with its data source, owned
// by this small stand-in for the sidebar's controller. It lists the library's variables,
// reloads after every document change and removes the selected variable through the document.
class QMVariablesTableSection : public QWidget, public QMVariablesTableOwner {
public:
    explicit QMVariablesTableSection(QMDocument *document, QWidget *parent = nullptr);
    ~QMVariablesTableSection() override;

    QMLibraryTableView *tableView() const { return m_table; }
    QMVariablesTableDataSource *dataSource() const { return m_dataSource; }

    QMVariableList itemsForTableView(QMLibraryTableView *table) override;
    QMDocument *document() override { return m_document; }
    void variableTableViewSelectionDidChange(QMLibraryTableView *) override {}
    void removeItemFromTableView(QMLibraryTableView *table) override;
    QMenu *contextualMenuForTableView(QMLibraryTableView *table) override;
    // The usage popover beside the selected row.
    void showUsage(QMLibraryTableView *table);
    QMUsageViewController *usageViewController() const;

private:
    QMDocument *m_document;
    QMLibraryTableView *m_table;
    QMVariablesTableDataSource *m_dataSource;
    QMenu *m_menu = nullptr;
    // Owned by its popover once shown.
    QPointer<QMUsageViewController> m_usage;
    qm::NotificationCenter::ScopedObserver m_documentObserver;
};
