/*
 * Presents a controller's arranged objects as table rows and keeps values and selection in step
 * both ways. m_rows is the model's own copy of the arrangement, and it holds the objects alive
 * while they are observed. A new arrangement goes through arrangementChanged, a changed value
 * through observeValueForKeyPath, and selection through selectionToView and selectionFromView.
 * m_syncing is set while one side is being updated, so that the answering signal of the other side
 * is ignored.
 */
#include "ui/controls/QMArrangedObjectsModel.h"

#include <algorithm>
#include <map>
#include <set>

#include <QItemSelectionModel>

#include "platform/KVObject.h"
#include "ui/controls/QMSelectingArrayController.h"

namespace {

QVariant variantOfValue(const qm::Value &value)
{
    switch (value.type()) {
    case qm::Value::Type::Null:
        return {};
    case qm::Value::Type::Bool:
        return value.toBool();
    case qm::Value::Type::Int:
        return qlonglong(value.toInt());
    case qm::Value::Type::Double:
        return value.toDouble();
    default:
        return value.toString();
    }
}

// Integer types become one 64-bit value, and types not listed become text. An invalid variant
// becomes a null value, not an empty string.
qm::Value valueOfVariant(const QVariant &variant)
{
    switch (variant.typeId()) {
    case QMetaType::Bool:
        return variant.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return qm::Value(variant.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return variant.toDouble();
    default:
        return variant.isValid() ? qm::Value(variant.toString()) : qm::Value();
    }
}

} // namespace

QMArrangedObjectsModel::QMArrangedObjectsModel(QMSelectingArrayController *controller, QStringList keys,
                                               QObject *parent)
    : QAbstractTableModel(parent), m_controller(controller), m_keys(std::move(keys))
{
    if (!m_controller)
        return;
    // The controller is held by a raw pointer and may be destroyed before the model. This weak
    // token tells controllerAlive whether the pointer can still be used.
    m_controllerLifetime = m_controller->lifetime();
    m_rows = m_controller->arrangedObjects();
    watchRows(true);
    m_tokens.push_back(m_controller->observeBindingPath(QStringLiteral("arrangedObjects"), [this] { arrangementChanged(); }));
    m_tokens.push_back(m_controller->observeBindingPath(QStringLiteral("selectionIndexes"), [this] { selectionToView(); }));
}

QMArrangedObjectsModel::~QMArrangedObjectsModel()
{
    // Needs no controller: m_rows still owns the observed objects. Only the controller's own
    // tokens depend on it being alive.
    watchRows(false);
    if (controllerAlive())
        for (int token : m_tokens)
            m_controller->stopObserving(token);
}

QMSelectingArrayController *QMArrangedObjectsModel::controller() const
{
    return controllerAlive() ? m_controller : nullptr;
}

bool QMArrangedObjectsModel::controllerAlive() const
{
    return m_controller && !m_controllerLifetime.expired();
}

// Works on whatever m_rows holds at the moment. Observers must therefore come off before m_rows
// changes and go on after it, or objects that left would keep pointing at this model.
void QMArrangedObjectsModel::watchRows(bool on)
{
    // Each object once, however often it is arranged.
    std::set<qm::KVObject *> objects;
    for (const auto &object : m_rows)
        objects.insert(object.get());
    for (qm::KVObject *object : objects)
        for (const QString &key : m_keys) {
            if (on)
                object->addObserver(this, key, 0, this);
            else
                object->removeObserver(this, key, this);
        }
}

void QMArrangedObjectsModel::arrangementChanged()
{
    auto rows = controllerAlive() ? m_controller->arrangedObjects() : decltype(m_rows)();
    // Moving or resetting rows can make the view's selection change. Without the flag that passing
    // state would be sent to the controller as if the user had chosen it.
    m_syncing = true;
    watchRows(false);
    // Sorted copies compare the objects by identity and count, so an object arranged twice must
    // appear twice in both lists.
    auto sortedOld = m_rows, sortedNew = rows;
    std::sort(sortedOld.begin(), sortedOld.end());
    std::sort(sortedNew.begin(), sortedNew.end());
    if (sortedOld == sortedNew) {
        // The same objects in another order: a layout change, so open editors, the current
        // row and the view's selection move with their objects.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList from = persistentIndexList();
        // Places are filled from the last row down, so back() is the lowest one left and repeated
        // objects keep their order. Old rows A, B, A and new rows A, A, B give places A {1, 0} and
        // B {2}, and moved becomes 0, 2, 1. Equal contents guarantee that a place is left for each
        // old row.
        std::map<const qm::KVObject *, std::vector<int>> places;
        for (size_t row = rows.size(); row-- > 0;)
            places[rows[row].get()].push_back(int(row));
        std::vector<int> moved(m_rows.size());
        for (size_t row = 0; row < m_rows.size(); ++row) {
            auto &free = places[m_rows[row].get()];
            moved[row] = free.back();
            free.pop_back();
        }
        QModelIndexList to;
        for (const QModelIndex &index : from)
            to.push_back(index.isValid() ? this->index(moved[size_t(index.row())], index.column()) : QModelIndex());
        m_rows = std::move(rows);
        // Persistent indexes must be changed between the two layout signals, for that is how views
        // and selection models carry their rows over.
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    } else {
        // Different objects can't be matched row by row, so views are told to drop their indexes
        // and read everything again.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    watchRows(true);
    m_syncing = false;
    // A reset cleared the view's selection.
    selectionToView();
}

void QMArrangedObjectsModel::observeValueForKeyPath(const QString &keyPath, qm::KVObject *object,
                                                    const qm::KVChange &change, void *)
{
    // The notice sent before a change is skipped, since the cell would be redrawn with the old
    // value.
    if (change.isPrior)
        return;
    // A path that isn't one of the keys gives -1, and then the whole row is announced. The loop
    // goes through all rows because one object may fill several.
    const int column = int(m_keys.indexOf(keyPath));
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].get() == object)
            emit dataChanged(index(int(row), std::max(column, 0)), index(int(row), column < 0 ? columnCount() - 1 : column));
}

void QMArrangedObjectsModel::bindSelection(QItemSelectionModel *selection)
{
    disconnect(m_selectionConnection);
    m_selection = selection;
    if (!selection)
        return;
    m_selectionConnection = connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { selectionFromView(); });
    // On binding, the controller's selection wins over what the view had selected.
    selectionToView();
}

void QMArrangedObjectsModel::selectionToView()
{
    if (!m_selection || m_selection->model() != this || !controllerAlive() || m_syncing)
        return;
    const std::vector<int> &rows = m_controller->selectionIndexes();
    // Left alone when it agrees, so a selection the pointer is still extending stays as it is.
    std::set<int> shown;
    // selectedIndexes lists cells, so a row comes up once per selected column. The set reduces
    // them to single rows in ascending order for the comparison.
    for (const QModelIndex &index : m_selection->selectedIndexes())
        shown.insert(index.row());
    if (std::vector<int>(shown.begin(), shown.end()) == rows)
        return;
    QItemSelection selection;
    // Joins neighbouring rows into one range each: 1, 2, 3, 6 becomes 1 to 3 and 6. A range that
    // ends past the last row is left out.
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        if (rows[j] < rowCount() && columnCount() > 0)
            selection.select(index(rows[i], 0), index(rows[j], columnCount() - 1));
        i = j + 1;
    }
    m_syncing = true;
    m_selection->select(selection, QItemSelectionModel::ClearAndSelect);
    // The current row moves only when it is outside the new selection. NoUpdate keeps this step
    // from altering the selection just made.
    if (!rows.empty() && !m_selection->isRowSelected(m_selection->currentIndex().row(), {}))
        m_selection->setCurrentIndex(index(rows.front(), 0), QItemSelectionModel::NoUpdate);
    m_syncing = false;
}

void QMArrangedObjectsModel::selectionFromView()
{
    if (!m_selection || !controllerAlive() || m_syncing)
        return;
    std::vector<int> rows;
    for (const QModelIndex &index : m_selection->selectedIndexes())
        rows.push_back(index.row());
    // The controller announces its new indexes during this call. The flag holds back the update
    // until the controller has settled, and the call below then compares the result.
    m_syncing = true;
    m_controller->setSelectionIndexes(std::move(rows));
    m_syncing = false;
    // The controller may have kept another selection (it avoids an empty one).
    selectionToView();
}

int QMArrangedObjectsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QMArrangedObjectsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

QVariant QMArrangedObjectsModel::data(const QModelIndex &index, int role) const
{
    // The check guards the unchecked access to m_rows. Display and edit roles give the same value,
    // so an editor opens with what the cell shows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return variantOfValue(m_rows[size_t(index.row())]->valueForKeyPath(m_keys[index.column()]));
}

bool QMArrangedObjectsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::EditRole)
        return false;
    // The object announces the change; the observation above redraws the cell.
    const auto object = m_rows[size_t(index.row())];
    // The local shared pointer keeps the object alive even if the new value makes the controller
    // rearrange and m_rows drops it during this call.
    object->setValueForKeyPath(valueOfVariant(value), m_keys[index.column()]);
    return true;
}

Qt::ItemFlags QMArrangedObjectsModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant QMArrangedObjectsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_keys.size())
        return m_keys[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
