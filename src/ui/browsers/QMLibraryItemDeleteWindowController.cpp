/*
 * Removes library items from a document, asking first in a sheet if anything else depends on them.
 * The list of affected things is built before any window exists; if it holds nothing beyond the
 * items themselves, they are removed at once. Otherwise a window, built once and reused, shows the
 * list through a model that reads it straight from the controller. Document, items and list belong
 * to one sheet and are cleared together at its end. Each change of the list needs a reload of the
 * model after it.
 */
#include "ui/browsers/QMLibraryItemDeleteWindowController.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphics/QMGraphic.h"
#include "library/QMLibrary.h"
#include "ui/QMProgressWindowController.h"
#include "ui/browsers/QMGroupTableHeader.h"
#include "ui/browsers/QMGroupTableItem.h"
#include "ui/browsers/QMLibraryItemDeleteTableView.h"
#include "ui/browsers/QMUsageViewController.h"

// Two columns, "name" and "info"; group rows are spanned by their header view.
class QMLibraryItemDeleteWindowController::Model : public QAbstractTableModel {
public:
    // Keeps no rows of its own, so the owner must outlive it.
    explicit Model(QMLibraryItemDeleteWindowController *owner) : m_owner(owner) {}
    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(m_owner->m_affectedThings.size());
    }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Group rows give no data, as their header view shows the name. The size is checked as
        // well because isGroupRow is false for a row past the end.
        if (!index.isValid() || m_owner->isGroupRow(index.row()) ||
            size_t(index.row()) >= m_owner->m_affectedThings.size())
            return {};
        qm::Object *thing = m_owner->m_affectedThings[size_t(index.row())].get();
        if (index.column() == 1)
            return role == Qt::DisplayRole ? QVariant(m_owner->infoOfRow(index.row())) : QVariant();
        if (role == Qt::DisplayRole)
            return QMUsageViewController::nameOfThing(thing);
        if (role == Qt::DecorationRole)
            return QMUsageViewController::imageOfThing(thing);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Group rows cannot be selected.
        if (!index.isValid() || m_owner->isGroupRow(index.row()))
            return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    // The rows have already changed in the owner; the empty reset makes the view read them again.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }

private:
    QMLibraryItemDeleteWindowController *m_owner;
};

QMLibraryItemDeleteWindowController::QMLibraryItemDeleteWindowController(WindowOfDocument windowOfDocument)
    : m_windowOfDocument(std::move(windowOfDocument))
{
}

// The table and the model are children of the window and go with it, before the lists the model
// reads are destroyed.
QMLibraryItemDeleteWindowController::~QMLibraryItemDeleteWindowController()
{
    delete m_window;
}

// Each call of the factory makes a new controller with its own copy of the window lookup.
void QMLibraryItemDeleteWindowController::registerWithDocuments(WindowOfDocument windowOfDocument)
{
    QMDocument::setLibraryItemDeleteControllerFactory([windowOfDocument](QMDocument &) {
        return std::make_shared<QMLibraryItemDeleteWindowController>(windowOfDocument);
    });
}

// False for rows outside the list, so callers that index into it must still check the range.
bool QMLibraryItemDeleteWindowController::isGroupRow(int row) const
{
    return row >= 0 && size_t(row) < m_affectedThings.size() &&
           QMUsageViewController::isHeading(m_affectedThings[size_t(row)].get());
}

// The order of the tests matters: what is neither the Stylebook row nor in the set to remove,
// graphics included, falls through to the last answer.
QString QMLibraryItemDeleteWindowController::infoOfRow(int row) const
{
    if (row < 0 || size_t(row) >= m_affectedThings.size() || isGroupRow(row))
        return {};
    const Thing &thing = m_affectedThings[size_t(row)];
    if (QMUsageViewController::isStylebookRow(thing.get()))
        return QStringLiteral("(may be affected)");
    if (auto item = std::dynamic_pointer_cast<QMLibraryItem>(thing); item && m_itemsToRemove.contains(item))
        return QStringLiteral("(will be deleted)");
    return QStringLiteral("(may change)");
}

// Row order is heading, items to delete, heading, graphics, library items that use them, and at
// most one Stylebook row.
void QMLibraryItemDeleteWindowController::beginSheetOrRemoveRightAway(QMDocument &document,
                                                                      const QMLibraryItemSet &items)
{
    if (items.empty())
        return;
    // A sheet already open is answered first; a second one would lose its items.
    if (m_window && m_window->isVisible())
        endSheet();
    // Set only after an open sheet has ended, since endSheet clears these same members.
    m_documentForSheet = &document;
    m_itemsToRemove = items;
    m_affectedThings.clear();
    m_affectedThings.push_back(QMGroupTableItem::groupItemWithName(QStringLiteral("These items will be deleted:")));
    m_affectedThings.insert(m_affectedThings.end(), items.begin(), items.end());
    m_affectedThings.push_back(QMGroupTableItem::groupItemWithName(QStringLiteral("These items will be affected:")));
    // Two headings plus the items: 4 rows for two items. Any row beyond that means something else
    // is affected.
    const size_t fixedRows = m_affectedThings.size();
    const QMLibraryItemList users = QMUsageViewController::usersOfItems(document, items);
    // Users count as well as the items, so that graphics which only use one of the users are
    // listed too.
    QMLibraryItemSet reaching = items;
    reaching.insertAll(users);
    const auto places = QMUsageViewController::graphicsUsingItems(document, reaching);
    m_affectedThings.insert(m_affectedThings.end(), places.begin(), places.end());
    m_affectedThings.insert(m_affectedThings.end(), users.begin(), users.end());
    bool stylebook = false;
    for (const auto &item : reaching)
        stylebook = stylebook || QMUsageViewController::isItemUsedInStylebook(item.get());
    if (stylebook)
        m_affectedThings.push_back(std::make_shared<QMUsageViewController::StylebookRow>(&document));
    // Nothing else is affected, so no sheet is needed, and the state is cleared as endSheet would
    // do.
    if (m_affectedThings.size() == fixedRows) {
        document.removeItems(items, document.library());
        m_documentForSheet = nullptr;
        m_itemsToRemove = {};
        m_affectedThings.clear();
        return;
    }
    // Creates the model on first use, so it must precede the reload. The reload in turn gives the
    // header its sections for the new rows, which the loop below then sizes.
    makeWindow();
    m_model->reload();
    auto *header = m_tableView->verticalHeader();
    for (int row = 0; row < int(m_affectedThings.size()); ++row) {
        const bool group = isGroupRow(row);
        header->resizeSection(row, group ? kGroupRowHeight : kRowHeight);
        if (group) {
            // One row high and two columns wide, so the header also covers the "info" column.
            m_tableView->setSpan(row, 0, 1, 2);
            m_tableView->setIndexWidget(m_model->index(row, 0),
                                        new QMGroupTableHeader(QMUsageViewController::nameOfThing(
                                            m_affectedThings[size_t(row)].get())));
        }
    }
    resizeSheetWindowToMatchContentSize();
    QWidget *parent = m_windowOfDocument ? m_windowOfDocument(document) : nullptr;
    if (parent) {
        // Giving a widget a new parent resets its window flags, so Qt::Dialog is passed to keep it
        // a window of its own.
        if (m_window->parentWidget() != parent)
            m_window->setParent(parent, Qt::Dialog);
        QMProgressWindowController::beginSheet(m_window, parent);
    } else {
        // With no document window to attach to, it blocks the whole application instead.
        m_window->setWindowModality(Qt::ApplicationModal);
        m_window->show();
    }
}

// Grows by 17 points a row: 4 rows give 272 and 9 give 357. From 10 rows on it stays at 363 and
// the table scrolls.
int QMLibraryItemDeleteWindowController::contentHeightForRowCount(int rows)
{
    return rows < 10 ? 17 * rows + 204 : 363;
}

// Fixes the size, so the user cannot resize the sheet; only the height follows the rows.
void QMLibraryItemDeleteWindowController::resizeSheetWindowToMatchContentSize()
{
    if (!m_window)
        return;
    m_window->setFixedSize(m_window->width(), contentHeightForRowCount(int(m_affectedThings.size())));
}

// Runs its body once; later sheets reuse the same widgets and connections.
void QMLibraryItemDeleteWindowController::makeWindow()
{
    if (m_window)
        return;
    m_window = new QDialog(nullptr, Qt::Sheet);
    m_window->setObjectName(QStringLiteral("deleteSheet"));
    m_window->setWindowTitle(QStringLiteral("Delete"));
    m_window->resize(420, 300);
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(20, 20, 20, 20);
    auto *title = new QLabel(QStringLiteral("Delete these library items?"), m_window);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto *text = new QLabel(
        QStringLiteral("Other items and shapes use them. They may change when the items are deleted."), m_window);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_tableView = new QMLibraryItemDeleteTableView(m_window);
    m_tableView->setObjectName(QStringLiteral("deleteSheetTable"));
    m_model = new Model(this);
    // The table's model is not owned through setModel, so the parent sees to its deletion.
    m_model->setParent(m_tableView);
    m_tableView->setModel(m_model);
    m_tableView->setGroupRowPredicate([this](int row) { return isGroupRow(row); });
    m_tableView->horizontalHeader()->setStretchLastSection(false);
    m_tableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tableView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The user cannot drag the heights, while resizeSection can still set them for each row.
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tableView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_tableView->setIconSize({16, 16});
    // Replaces the extended selection set by the table's constructor; the selection handler reads
    // a single row.
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_tableView, 1);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), m_window);
    cancel->setObjectName(QStringLiteral("deleteSheetCancel"));
    auto *remove = new QPushButton(QStringLiteral("Delete"), m_window);
    remove->setObjectName(QStringLiteral("deleteSheetDelete"));
    // Return confirms the deletion.
    remove->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(remove);
    layout->addLayout(buttons);
    // The window is the context of these connections, so they end with it.
    QObject::connect(cancel, &QPushButton::clicked, m_window, [this] { cancelClicked(); });
    QObject::connect(remove, &QPushButton::clicked, m_window, [this] { deleteClicked(); });
    // Closing the dialog with Escape arrives here and counts as Cancel.
    QObject::connect(m_window, &QDialog::rejected, m_window, [this] { endSheet(); });
    // Must follow setModel, which gives the view a new selection model.
    QObject::connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, m_window,
                     [this] { tableViewSelectionDidChange(); });
}

// The items are removed before endSheet, which forgets both the document and the set.
void QMLibraryItemDeleteWindowController::deleteClicked()
{
    if (m_documentForSheet)
        m_documentForSheet->removeItems(m_itemsToRemove, m_documentForSheet->library());
    endSheet();
}

void QMLibraryItemDeleteWindowController::cancelClicked()
{
    endSheet();
}

// Deletes nothing from the document and may be called repeatedly. After a rejection the dialog is
// already hidden, hence the check. The window itself is kept for the next sheet.
void QMLibraryItemDeleteWindowController::endSheet()
{
    if (m_window && m_window->isVisible())
        m_window->hide();
    // With the document cleared first, a selection change during the reload is ignored.
    m_documentForSheet = nullptr;
    m_itemsToRemove = {};
    m_affectedThings.clear();
    // There is no model until the first window has been made.
    if (m_model)
        m_model->reload();
}

void QMLibraryItemDeleteWindowController::tableViewSelectionDidChange()
{
    if (!m_tableView || !m_documentForSheet)
        return;
    const QModelIndexList rows = m_tableView->selectionModel()->selectedRows();
    if (rows.isEmpty() || size_t(rows.front().row()) >= m_affectedThings.size())
        return;
    // A shared copy keeps the thing alive even if the list is cleared during the call.
    const Thing thing = m_affectedThings[size_t(rows.front().row())];
    // Only graphics can be gone to; selecting a library item or the Stylebook row does nothing
    // more.
    if (std::dynamic_pointer_cast<QMGraphic>(thing))
        QMUsageViewController::goToThing(*m_documentForSheet, thing);
}
