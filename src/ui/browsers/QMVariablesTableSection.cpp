/*
 * Fills the variables table from the document's library and carries out the commands the table
 * hands on. The constructor joins the table to its data source and to this section, which answers
 * both as owner; from then on a document change reloads the table. Removal runs the other way,
 * from the table's selection to the document.
 */
#include "ui/browsers/QMVariablesTableSection.h"

#include <QMenu>
#include <QVBoxLayout>

#include "document/QMDocument.h"
#include "library/QMLibrary.h"
#include "ui/browsers/QMLibraryTableView.h"
#include "ui/browsers/QMUsageViewController.h"
#include "ui/browsers/QMVariablesTableDataSource.h"

QMVariablesTableSection::QMVariablesTableSection(QMDocument *document, QWidget *parent)
    : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("variablesSection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new QMLibraryTableView(this);
    m_table->setLibraryViewController(this);
    m_dataSource = new QMVariablesTableDataSource(this, this);
    m_table->setDataSource(m_dataSource);
    layout->addWidget(m_table);
    // Room for a few rows while the sidebar's other lists share the pane.
    setMinimumHeight(120);
    // Without a document nothing is observed and the table stays empty, since itemsForTableView
    // then answers with an empty list.
    if (document)
        m_documentObserver =
            QMDocument::observeChanges(document, [this](const QMDocumentChanges &) { m_table->reloadData(); });
    m_table->reloadData();
}

QMVariablesTableSection::~QMVariablesTableSection()
{
    // The table's row hosts go before the data source's cache.
    delete m_table;
}

QMVariableList QMVariablesTableSection::itemsForTableView(QMLibraryTableView *)
{
    return m_document && m_document->library() ? m_document->library()->variables() : QMVariableList();
}

void QMVariablesTableSection::removeItemFromTableView(QMLibraryTableView *table)
{
    // A null table counts as an empty selection, and an empty selection never reaches the
    // document.
    const QMLibraryItemSet items = table ? table->selection() : QMLibraryItemSet();
    if (m_document && !items.empty())
        m_document->tryRemoveItems(items, m_document->library());
}

// Null until showUsage has first run with a selection, and again once the controller is destroyed,
// because the QPointer clears itself.
QMUsageViewController *QMVariablesTableSection::usageViewController() const
{
    return m_usage;
}

void QMVariablesTableSection::showUsage(QMLibraryTableView *table)
{
    const QMLibraryItemSet items = table->selection();
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    if (items.empty() || rows.isEmpty())
        return;
    if (!m_usage)
        m_usage = new QMUsageViewController(m_document);
    m_usage->showUsageForItem(*items.begin(), table, table->visualRect(rows.front()));
}

QMenu *QMVariablesTableSection::contextualMenuForTableView(QMLibraryTableView *table)
{
    // Built on the first call and reused. The actions keep that call's table but read its
    // selection only when triggered, so the menu needs no rebuilding as the selection changes.
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->addAction(QStringLiteral("Copy"), this, [table] { table->copy(); });
        m_menu->addAction(QStringLiteral("Duplicate"), this, [table] { table->duplicate(); });
        m_menu->addAction(QStringLiteral("Show Usage"), this, [this, table] { showUsage(table); });
        m_menu->addSeparator();
        m_menu->addAction(QStringLiteral("Delete"), this, [this, table] { removeItemFromTableView(table); });
    }
    return m_menu;
}
