/*
 * Runs the five library lists of one sidebar, four outlines and a variables table: it builds their
 * widgets, refreshes them from document changes and ties their selection to the editor and usage
 * popovers. Changes arrive in documentDidChange, which picks the lists concerned; structural ones
 * go through either a row-by-row update or a plain reload. Selection reports end in
 * setSelectedItems, which stores them, feeds the editor's controller and lets setSelectedItem
 * clear other lists and close popovers. Commands change the library rather than the lists, and
 * most then select the new item's row, because a popover over a list is anchored to its selected
 * row.
 */
#include "ui/browsers/QMLibrarySidebarViewController.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <typeinfo>
#include <unordered_set>

#include <QAction>
#include <QCursor>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTimer>

#include "document/QMDocument.h"
#include "document/QMDocumentChanges.h"
#include "import/QMImportProgressController.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"
#include "platform/Logger.h"
#include "ui/browsers/QMLibraryOutlineView.h"
#include "ui/browsers/QMLibraryOutlineViewDataSource.h"
#include "ui/browsers/QMLibraryTableView.h"
#include "ui/browsers/QMUsageDropDownButton.h"
#include "ui/browsers/QMUsageViewController.h"
#include "ui/browsers/QMVariablesTableDataSource.h"
#include "ui/browsers/items/QMConnectionSource.h"
#include "ui/browsers/items/QMConnectionSourceView.h"
#include "ui/controls/QMClosePopovers.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMMenuAdditions.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMPopover.h"
#include "ui/inspectors/QMColorViewController.h"
#include "ui/inspectors/QMGradientViewController.h"
#include "ui/inspectors/QMImageViewController.h"
#include "ui/inspectors/QMShadowViewController.h"
#include "ui/inspectors/QMVariableViewController.h"

namespace {

// A monotonic clock, so setting the system time cannot distort the gap between two structure
// changes. The value has no meaning by itself, just as a difference between two readings.
double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A null item stands for the root of an outline, so top-level rows can live in the same map as
// nested ones. This needs kRootKey to differ from the key of every real item.
std::uint64_t keyOf(const QMLibraryItemPtr &item)
{
    return item ? item->key() : QMLibrarySidebarViewController::kRootKey;
}

// A key missing from the note gives a default value instead of a failure, so the observers can ask
// for "item" and "edit" without testing first.
qm::Value valueOf(const qm::Notification &note, const char *key)
{
    const auto found = note.userInfo.find(QString::fromLatin1(key));
    return found == note.userInfo.end() ? qm::Value() : found->second;
}

// Membership in a list: a bit per identity key between the list's smallest and largest key
// (keys are serial numbers), so a test costs neither a hash nor a search.
class KeyMarks {
public:
    // The entries must not be null, since key() is called on each of them.
    explicit KeyMarks(const QMLibraryItemList &items)
        : KeyMarks(items, [](const QMLibraryItemPtr &item) { return item->key(); })
    {
    }
    // Any list of things with the key each stands for.
    template <typename List, typename KeyOf>
    KeyMarks(const List &list, KeyOf keyOf)
    {
        // An empty list leaves m_bits empty, which count() reads as nothing marked. The return
        // also keeps the next line from dereferencing the begin of an empty list.
        if (list.begin() == list.end())
            return;
        m_first = m_last = keyOf(*list.begin());
        for (const auto &entry : list) {
            m_first = std::min(m_first, keyOf(entry));
            m_last = std::max(m_last, keyOf(entry));
        }
        // One bit for each key from first to last, in words of 64. Keys 100, 103 and 170 give (170
        // - 100) / 64 + 1 = 2 words; key 170 is bit 6 of word 1. The memory follows the spread of
        // the keys and not their number, which suits serial numbers that lie close together.
        m_bits.assign((m_last - m_first) / 64 + 1, 0);
        for (const auto &entry : list)
            m_bits[(keyOf(entry) - m_first) / 64] |= std::uint64_t(1) << ((keyOf(entry) - m_first) % 64);
    }
    bool count(const QMLibraryItem *item) const { return item && count(item->key()); }
    bool count(std::uint64_t key) const
    {
        // The range test must come before the subtraction below: the keys are unsigned, so a key
        // under m_first would wrap to a huge index.
        if (m_bits.empty() || key < m_first || key > m_last)
            return false;
        // The shift binds tighter than the &, so this moves the key's bit to the lowest place and
        // then masks off the rest.
        return m_bits[(key - m_first) / 64] >> ((key - m_first) % 64) & 1;
    }

private:
    // The smallest and largest key of the list; they mean something just while m_bits is not
    // empty.
    std::uint64_t m_first = 0, m_last = 0;
    std::vector<std::uint64_t> m_bits;
};

// Gives the functions that return a list by reference something that outlives the call when there
// is nothing to list.
const QMLibraryItemList &emptyList()
{
    static const QMLibraryItemList none;
    return none;
}

// The variable kinds the add menu offers, a separator before each group but the first.
struct KindEntry {
    const char *title;
    // Handed on unchanged to finishAddingNewVariable and from there to the library, so the number
    // is what decides the variable made; the title is display text.
    int kind;
    bool separatorBefore;
};
constexpr KindEntry kVariableKinds[] = {
    {"Expression", 13, false}, {"Number", 0, true},  {"Fraction", 2, false}, {"Angle", 3, false}, {"Text", 4, true},
    {"Boolean", 5, false},     {"Point", 6, true},   {"Size", 7, false},     {"Rectangle", 8, false},
};

} // namespace

QMLibrarySidebarViewController::QMLibrarySidebarViewController(QMDocument *document, QWidget *popoverParent)
    : m_document(document), m_dataSource(std::make_unique<QMLibraryOutlineViewDataSource>(this)), m_clock(steadySeconds),
      m_popoverParent(popoverParent)
{
    QMControlDrawing::installLivePointer();
    // Indexed by Kind, like the other name tables here and in popover(), so their order has to
    // follow the enumerators.
    static const char *const names[] = {"colorOutlineView", "gradientOutlineView", "shadowOutlineView",
                                        "imageOutlineView"};
    for (int kind = ColorKind; kind <= ImageKind; ++kind) {
        auto *outline = new QMLibraryOutlineView();
        outline->setObjectName(QString::fromLatin1(names[kind]));
        outline->setLibraryViewController(this);
        m_outlines[kind] = outline;
    }
    // The types a new item of each kind can take, in the order a destination prefers them.
    static const char *const sourceNames[] = {"colorConnectionSourceView", "gradientConnectionSourceView",
                                              "shadowConnectionSourceView", "imageConnectionSourceView",
                                              "variableConnectionSourceView"};
    // One list of types for each kind, in the order of Kind; the variables' entry comes last and
    // is the one with several types.
    static const std::vector<int> promisedTypes[] = {{5}, {6}, {7}, {8}, {2, 4, 9, 10, 11, 3}};
    for (int kind = ColorKind; kind <= VariableKind; ++kind) {
        auto *source = new QMConnectionSourceView();
        source->setObjectName(QString::fromLatin1(sourceNames[kind]));
        source->setFixedSize(15, 15);
        source->setDocument(document);
        source->setPromisedTypes(promisedTypes[kind]);
        source->setToolTip(QStringLiteral("Drag onto an attribute to connect a new item"));
        m_connectionSources[kind] = source;
    }
    static const char *const usageNames[] = {"colorUsageButton", "gradientUsageButton", "shadowUsageButton",
                                             "imageUsageButton", "variableUsageButton"};
    for (int kind = ColorKind; kind <= VariableKind; ++kind) {
        auto *button = new QMUsageDropDownButton();
        button->setObjectName(QString::fromLatin1(usageNames[kind]));
        button->setFixedSize(36, 22);
        button->setToolTip(QStringLiteral("Commands for the Selected Items"));
        // The list is looked up when the menu is asked for, not now: the variables table does not
        // exist yet at this point, and its button would otherwise keep a null.
        button->setMenuProvider([this, kind] { return contextualMenuForTableView(listOfKind(Kind(kind))); });
        button->setEnabled(false);
        m_usageButtons[kind] = button;
    }
    // Made before the lists get their data sources and before the first selection update, because
    // setSelectedItems uses the controller of its kind without testing it.
    for (auto &controller : m_controllers)
        controller = std::make_unique<QMObjectController>();
    for (int kind = ColorKind; kind <= ImageKind; ++kind)
        m_outlines[kind]->setDataSource(m_dataSource.get());
    m_variableTable = new QMLibraryTableView();
    m_variableTable->setObjectName(QStringLiteral("variableTableView"));
    m_variableTable->setLibraryViewController(this);
    m_variablesDataSource = std::make_unique<QMVariablesTableDataSource>(this);
    m_variableTable->setDataSource(m_variablesDataSource.get());
    m_variableTable->reloadData();
    // Observing starts once the lists, controllers and data sources are in place, since
    // documentDidChange reaches for them.
    observeNotifications();
    // Brings the stored selections, the usage buttons and the controllers into a common starting
    // state, whatever the lists report as selected.
    updateSelectionForAllTableViews();
}

QMLibrarySidebarViewController::~QMLibrarySidebarViewController()
{
    // First of all, so that no notification caused by the teardown below calls back into a sidebar
    // that is half gone.
    m_observers.clear();
    closeAllPopoversExcept(nullptr);
    // The editors belong to their popovers. The outlines live in the window's layout when
    // placed; unplaced ones go with the sidebar.
    for (auto &outline : m_outlines) {
        if (!outline)
            continue;
        // Done for placed outlines too: they outlive the sidebar in their layout and must no
        // longer reach back to it. Just those without a parent are deleted here, as a parent
        // deletes its own children.
        outline->detach();
        if (!outline->parent())
            delete outline.data();
    }
    delete m_variableMenu.data();
    // The table's row hosts go before the data source's cache.
    if (m_variableTable) {
        // A table that stays in a layout is cut off from this controller before the controller
        // goes.
        m_variableTable->setLibraryViewController(nullptr);
        if (!m_variableTable->parent())
            delete m_variableTable.data();
    }
    for (auto &source : m_connectionSources)
        if (source && !source->parent())
            delete source.data();
    for (auto &button : m_usageButtons)
        if (button && !button->parent())
            delete button.data();
}

QMLibrary *QMLibrarySidebarViewController::library() const
{
    return m_document ? m_document->library() : nullptr;
}

QMLibraryOutlineView *QMLibrarySidebarViewController::outlineView(Kind kind) const
{
    // The range test lets callers pass NoKind or VariableKind and get null, which listOfKind and
    // setSelectedItem rely on.
    return kind >= ColorKind && kind <= ImageKind ? m_outlines[kind].data() : nullptr;
}

QMConnectionSourceView *QMLibrarySidebarViewController::connectionSourceView(Kind kind) const
{
    return kind >= ColorKind && kind <= VariableKind ? m_connectionSources[kind].data() : nullptr;
}

QMUsageDropDownButton *QMLibrarySidebarViewController::usageButton(Kind kind) const
{
    return kind >= ColorKind && kind <= VariableKind ? m_usageButtons[kind].data() : nullptr;
}

void QMLibrarySidebarViewController::observeNotifications()
{
    if (!m_document)
        return;
    // The observers are kept in m_observers for as long as the sidebar wants them; the destructor
    // clears the list to end them before the rest is taken down.
    m_observers.push_back(
        QMDocument::observeChanges(m_document, [this](const QMDocumentChanges &changes) { documentDidChange(changes); }));
    auto &center = qm::NotificationCenter::defaultCenter();
    // The other end of selectAndEdit. The document is the sender filtered on, so notes about other
    // documents do not select anything here.
    m_observers.emplace_back(center, QString::fromLatin1(QMSelectLibraryItemNotification), m_document,
                             [this](const qm::Notification &note) {
                                 const auto item = valueOf(note, "item").toObject<QMLibraryItem>();
                                 selectLibraryItem(item, valueOf(note, "edit").toBool());
                             });
    // Just the item's kind is used from the note: its list gets the focus, and after the delay the
    // list's last row is selected and its editor opened.
    m_observers.emplace_back(center, QString::fromLatin1(QMEditLibraryItemNotification), m_document,
                             [this](const qm::Notification &note) {
                                 const auto item = valueOf(note, "item").toObject<QMLibraryItem>();
                                 const Kind kind = kindOfItem(item.get());
                                 QWidget *list = listOfKind(kind);
                                 if (kind == NoKind || !list) {
                                     qm::Logger::assertFailed(QStringLiteral("Popover must not be nil"));
                                     return;
                                 }
                                 list->setFocus();
                                 runLater(kShowAfterAddDelayMs,
                                          [this, kind] { selectLastRowAndShowPopover(popover(kind), listOfKind(kind)); });
                             });
    // Posted with the window as sender: only this sidebar's window counts.
    m_observers.emplace_back(center, QMClosePopoversNotification(), nullptr, [this](const qm::Notification &note) {
        const QWidget *window = m_outlines[ColorKind] ? m_outlines[ColorKind]->window() : nullptr;
        if (note.sender && note.sender == window)
            closePopoversNotificationReceived();
    });
}

void QMLibrarySidebarViewController::runLater(int ms, std::function<void()> action)
{
    // With this as the context object, Qt drops the call if the sidebar is destroyed before the
    // time is up. That is what makes it possible for the actions to capture this.
    QTimer::singleShot(ms, this, std::move(action));
}

QMLibrarySidebarViewController::Kind QMLibrarySidebarViewController::kindOfItem(const QMLibraryItem *item)
{
    if (!item)
        return NoKind;
    // The exact class decides: a subclass is no kind of its own.
    const std::type_info &type = typeid(*item);
    if (type == typeid(QMColor))
        return ColorKind;
    if (type == typeid(QMGradient))
        return GradientKind;
    if (type == typeid(QMShadow))
        return ShadowKind;
    if (type == typeid(QMImage))
        return ImageKind;
    if (type == typeid(QMVariable))
        return VariableKind;
    return NoKind;
}

QMLibrarySidebarViewController::Kind QMLibrarySidebarViewController::kindOfView(const QWidget *view) const
{
    if (!view)
        return NoKind;
    for (int kind = ColorKind; kind <= ImageKind; ++kind)
        if (view == m_outlines[kind])
            return Kind(kind);
    return view && view == m_variableTable.data() ? VariableKind : NoKind;
}

QWidget *QMLibrarySidebarViewController::listOfKind(Kind kind) const
{
    if (kind == VariableKind)
        return m_variableTable.data();
    return outlineView(kind);
}

const QMLibraryItemList &QMLibrarySidebarViewController::itemsOfKind(Kind kind) const
{
    // A missing document or library shows as empty lists, so callers need no test of their own.
    const QMLibrary *lib = library();
    if (!lib)
        return emptyList();
    switch (kind) {
    case ColorKind:
        return lib->colors();
    case GradientKind:
        return lib->gradients();
    case ShadowKind:
        return lib->shadows();
    case ImageKind:
        return lib->images();
    case VariableKind: {
        // The variables as library items, kept so the answer can be a reference.
        static thread_local QMLibraryItemList variables;
        // The buffer is shared by all sidebars of a thread and refilled by the next call for
        // variables. A caller that needs the list beyond that has to copy it, as selectLibraryItem
        // does.
        variables.assign(lib->variables().begin(), lib->variables().end());
        return variables;
    }
    default:
        return emptyList();
    }
}

// ---- Refresh ---------------------------------------------------------------------------

void QMLibrarySidebarViewController::documentDidChange(const QMDocumentChanges &changes)
{
    // A set, because one kind can be named twice, for example when both the structure and the
    // hierarchy of the colours changed; its outline is then still refreshed once.
    std::set<Kind> kinds;
    for (const QString &name : changes.libraryClassesWithChangedStructure) {
        if (name == QMLibrary::colorClassName())
            kinds.insert(ColorKind);
        else if (name == QMLibrary::gradientClassName())
            kinds.insert(GradientKind);
        else if (name == QMLibrary::shadowClassName())
            kinds.insert(ShadowKind);
        else if (name == QMLibrary::imageClassName())
            kinds.insert(ImageKind);
        else if (name == QMLibrary::variableClassName())
            kinds.insert(VariableKind);
    }
    // Giving a colour another parent moves its row even if the list of colours stays the same, so
    // it is handled as a structure change.
    if (changes.libraryChangedColorsHierarchy)
        kinds.insert(ColorKind);
    if (!kinds.empty())
        reloadOutlineViewsOfClasses(kinds);

    // The outlines keep their rows here and are just repainted, while the variables table is read
    // anew.
    if (changes.libraryChangedUsageStructure) {
        reloadVariableTable();
        for (int kind = ColorKind; kind <= ImageKind; ++kind)
            if (m_outlines[kind])
                m_outlines[kind]->viewport()->update();
    }

    // Names and values: only the rows of the items concerned; a variable's row shows both.
    bool variableChanged = false;
    for (const auto *set : {&changes.libraryItemsWithChangedName, &changes.libraryItemsWithChangedValue})
        for (const auto &item : *set) {
            const Kind kind = kindOfItem(item.get());
            // NoKind and VariableKind lie above ImageKind, so this test also keeps the index
            // within the four outlines.
            if (kind <= ImageKind)
                m_outlines[kind]->reloadItem(item);
            variableChanged |= kind == VariableKind;
        }
    // Skips the reload if one of the two branches above has already done it. However many
    // variables changed, the table is reloaded once, after the loop.
    if (variableChanged && !kinds.count(VariableKind) && !changes.libraryChangedUsageStructure)
        reloadVariableTable();

    if (changes.stylebookModeDidChange) {
        for (int kind = ColorKind; kind <= ImageKind; ++kind)
            m_outlines[kind]->reloadData();
        reloadVariableTable();
    }
}

void QMLibrarySidebarViewController::reloadVariableTable()
{
    if (!m_variableTable)
        return;
    // A reload can drop the table's selection and report that as a change. Passed on, the report
    // would empty the stored selection and close the open variable editor. Callers that do want
    // the selection read again call updateSelectionForTableView afterwards, as
    // reloadOutlineViewsOfClasses does.
    m_ignoreVariableSelectionChange = true;
    m_variableTable->reloadData();
    m_ignoreVariableSelectionChange = false;
}

QMLibraryItemList QMLibrarySidebarViewController::variableTableSelection() const
{
    QMLibraryItemList items;
    if (!m_variableTable || !m_variableTable->selectionModel())
        return items;
    // In row order, as the outlines report theirs.
    QModelIndexList rows = m_variableTable->selectionModel()->selectedRows();
    // Qt gives selectedRows in no promised order, and the order matters to callers that take the
    // first item.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    const QMVariableList variables = library() ? library()->variables() : QMVariableList();
    for (const QModelIndex &row : rows)
        if (row.row() < int(variables.size()))
            items.push_back(variables[std::size_t(row.row())]);
    return items;
}

void QMLibrarySidebarViewController::selectVariableRow(int row)
{
    if (!m_variableTable)
        return;
    // A negative row means no row. selectLastRowInTableView counts on this: with no variables it
    // asks for 0 - 1 = -1.
    if (row < 0)
        m_variableTable->clearSelection();
    else
        m_variableTable->selectRow(row);
}

QMVariableList QMLibrarySidebarViewController::itemsForTableView(QMLibraryTableView *)
{
    return library() ? library()->variables() : QMVariableList();
}

void QMLibrarySidebarViewController::variableTableViewSelectionDidChange(QMLibraryTableView *)
{
    if (!m_ignoreVariableSelectionChange)
        updateSelectionForTableView(m_variableTable);
}

void QMLibrarySidebarViewController::removeItemFromTableView(QMLibraryTableView *table)
{
    removeItemFromTableView(static_cast<QWidget *>(table));
}

QMenu *QMLibrarySidebarViewController::contextualMenuForTableView(QMLibraryTableView *table)
{
    // The menu handed out last time is owned here and goes when the next one is made, so a caller
    // must not hold on to it or delete it. The QWidget overload gives its menu away instead.
    delete m_variableMenu.data();
    m_variableMenu = contextualMenuForTableView(static_cast<QWidget *>(table));
    return m_variableMenu;
}

void QMLibrarySidebarViewController::reloadOutlineViewsOfClasses(const std::set<Kind> &kinds)
{
    const double now = m_clock();
    // Row-by-row updates are for a change that comes after a quiet spell. The time is noted below
    // after plain reloads too, so changes that keep following each other closer than the interval
    // all take the reload, until a long enough gap occurs.
    const bool animate = now - m_libraryStructureLastChanged >= kStructureBurstInterval;
    for (int kind = ColorKind; kind <= ImageKind; ++kind) {
        QMLibraryOutlineView *outline = m_outlines[kind];
        if (!kinds.count(Kind(kind)) || !outline)
            continue;
        if (animate) {
            // The walk changes the outline one row at a time, each index counting on the steps
            // before it, so the steps are bracketed as a single update.
            outline->beginUpdates();
            libraryStructureDidChangeHandleOutlineView(outline);
            outline->endUpdates();
        } else {
            outline->reloadData();
        }
    }
    if (kinds.count(VariableKind)) {
        reloadVariableTable();
        // The reload kept its selection change quiet, so the selection is read explicitly here;
        // otherwise a removed variable would stay in m_selected.
        updateSelectionForTableView(m_variableTable);
    }
    m_lastRefreshWasAnimated = animate;
    m_libraryStructureLastChanged = now;
}

QMLibrarySidebarViewController::Hierarchy QMLibrarySidebarViewController::hierarchyFromArray(const QMLibraryItemList &items)
{
    // The root and every item with children have an array; a missing array is an empty one.
    Hierarchy hierarchy;
    // This reference is held while the loop adds more arrays to the hierarchy, so Hierarchy has to
    // be a container that leaves references to its elements valid on insertion.
    QMLibraryItemList &root = hierarchy[kRootKey];
    root.reserve(items.size());
    std::optional<KeyMarks> listed; // made at the first derived colour
    // Siblings keep the order of the list. From A, B derived from A, C derived from a colour not
    // listed, and D, the root gets A, C, D and the array of A gets B. A parent may come after its
    // child in the list, as membership is tested against the whole list.
    for (const auto &item : items) {
        const QMLibraryItemPtr &parent = QMLibraryOutlineViewDataSource::parentOfColor(item);
        if (parent && !listed)
            listed.emplace(items);
        // A parent outside the list (a system colour) cannot show its children: they sit at the root.
        (parent && listed->count(parent.get()) ? hierarchy[parent->key()] : root).push_back(item);
    }
    return hierarchy;
}

// Null is the answer both for a top-level item and for one that is not there; found tells the two
// apart, so a caller that can meet an absent item has to pass it. The search goes through the
// arrays one by one, which is why the walk calls it just for rows out of place.
QMLibraryItemPtr QMLibrarySidebarViewController::parentOfItem(const QMLibraryItemPtr &item, const Hierarchy &hierarchy,
                                                              bool *found)
{
    for (const auto &[key, children] : hierarchy)
        if (std::find(children.begin(), children.end(), item) != children.end()) {
            if (found)
                *found = true;
            return key == kRootKey ? nullptr : QMLibraryItem::itemForKey(key);
        }
    if (found)
        *found = false;
    return nullptr;
}

// The index counts among the item's siblings, not among the rows of the outline. An item in none
// of the arrays is a caller's mistake, hence the assertion; parentOfItem is the one to ask first.
int QMLibrarySidebarViewController::indexOfItem(const QMLibraryItemPtr &item, const Hierarchy &hierarchy)
{
    for (const auto &[key, children] : hierarchy) {
        const auto at = std::find(children.begin(), children.end(), item);
        if (at != children.end())
            return int(at - children.begin());
    }
    qm::Logger::assertFailed(QStringLiteral("You shouldn't use this method to test whether hierarchy contains the item"));
    return -1;
}

// Turns the rows the outline shows into those of the library by inserts, moves and removals.
// m_oldHierarchy is edited in step with the outline, so it describes the rows as they stand after
// each step, and the indices for moves and removals can be read from it. m_old keeps the list as
// it was before, for telling new items from known ones, until
// syncCachedContentHierarchiesForOutlineView replaces it.
void QMLibrarySidebarViewController::libraryStructureDidChangeHandleOutlineView(QMLibraryOutlineView *outline)
{
    const Kind kind = kindOfView(outline);
    if (kind > ImageKind)
        return;
    const QMLibraryItemList &newArray = itemsOfKind(kind);
    Hierarchy newHierarchy = hierarchyFromArray(newArray);
    Hierarchy &old = m_oldHierarchy[kind];
    const KeyMarks inOld(m_old[kind]);
    // Where the walk continues once a subtree is done: the parent and the index after the
    // subtree's root (its index in the new hierarchy, kept rather than searched for).
    std::vector<std::pair<QMLibraryItemPtr, int>> resume;
    std::size_t inserted = 0;
    // With the root as the single array no row has children, and the look-up for each row can be
    // spared.
    const bool flat = newHierarchy.size() == 1;
    const auto insertInto = [&old, &inOld](const QMLibraryItemPtr &parent, int index, const QMLibraryItemPtr &item) {
        if (parent && !inOld.count(parent.get()))
            return; // a parent that is new itself has no record
        const auto list = old.try_emplace(keyOf(parent)).first;
        // The clamp guards the iterator: an index beyond the recorded children puts the item at
        // their end.
        list->second.insert(list->second.begin() + std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(list->second.size())),
                            item);
    };
    const auto removeFrom = [&old](const QMLibraryItemPtr &parent, const QMLibraryItemPtr &item) {
        const auto list = old.find(keyOf(parent));
        if (list != old.end())
            list->second.erase(std::remove(list->second.begin(), list->second.end(), item), list->second.end());
    };

    // Only parents have arrays (never empty ones): a bit per parent's key tells a row with
    // rows of its own without a look-up per row.
    std::vector<std::uint64_t> parentKeys;
    for (const auto &entry : newHierarchy)
        if (entry.first != kRootKey)
            parentKeys.push_back(entry.first);
    // The keys themselves are the entries here, so the key function hands them back as they are.
    const KeyMarks parents(parentKeys, [](std::uint64_t key) { return key; });
    // The children of the parent the walk is in, new and as the outline shows them; the
    // shown ones are looked up again only when the parent or its record changes.
    const auto childrenOf = [&newHierarchy](const QMLibraryItemPtr &parent) -> const QMLibraryItemList & {
        const auto found = newHierarchy.find(keyOf(parent));
        return found == newHierarchy.end() ? emptyList() : found->second;
    };
    // Null, unlike an empty list, says there is no record: the parent is new or had no children
    // before. The walk then finds nothing in place under it.
    const auto shownChildrenOf = [&old](const QMLibraryItemPtr &parent) -> const QMLibraryItemList * {
        const auto found = old.find(keyOf(parent));
        return found == old.end() ? nullptr : &found->second;
    };

    // 1. Depth first through the new tree: insert what is new, move what moved.
    QMLibraryItemPtr current;
    int index = 0;
    const QMLibraryItemList *children = &childrenOf(current);
    const QMLibraryItemList *shown = shownChildrenOf(current);
    for (;;) {
        if (std::size_t(index) >= children->size()) {
            // The root is the one level with a null current, so reaching its end finishes the
            // walk. With A holding B, followed by C, the walk stores the root and index 0 at A,
            // goes through B, then takes up the root again at index 1, which is C.
            if (!current || resume.empty())
                break;
            current = resume.back().first;
            index = resume.back().second + 1;
            resume.pop_back();
            children = &childrenOf(current);
            shown = shownChildrenOf(current);
            continue;
        }
        // On arrival the shown children before index already match the new ones, and this step
        // settles the one at index. Rows that are to go may still stand behind it; they drift back
        // as others are put in front of them and are dealt with in step 2.
        const QMLibraryItemPtr &item = (*children)[std::size_t(index)];
        if (!inOld.count(item.get())) {
            ++inserted;
            outline->insertItem(index, current, item);
            insertInto(current, index, item);
            // The insert may have made the first record for this parent, so the pointer is fetched
            // again; it may have been null until now.
            shown = shownChildrenOf(current);
        } else {
            const bool inPlace = shown && std::size_t(index) < shown->size() && (*shown)[std::size_t(index)] == item;
            // With A, B, C shown and C, A, B wanted, C moves from 2 to 0; A and B are then in
            // place, so one move is enough. The same happens if a row ahead is to go: with A, C
            // wanted, C moves from 2 to 1 and B waits at 2 for its removal.
            if (!inPlace) {
                bool known = false;
                const QMLibraryItemPtr oldParent = parentOfItem(item, old, &known);
                if (known) {
                    // The old index is read before the record changes, and the outline is told
                    // first: both refer to the rows as they are before the move. An item taken
                    // from further down the same list leaves the target index correct, as nothing
                    // before it shifts.
                    outline->moveItem(indexOfItem(item, old), oldParent, index, current);
                    removeFrom(oldParent, item);
                    insertInto(current, index, item);
                    shown = shownChildrenOf(current);
                }
            }
        }
        // Children are visited right after their parent has its row, so the outline knows the
        // parent by the time rows go under it. A known child moving under a new parent is handled
        // here as well, as a move out of its old place.
        if (!flat && parents.count(item->key())) {
            resume.emplace_back(current, index);
            current = item;
            index = 0;
            children = &childrenOf(current);
            shown = shownChildrenOf(current);
        } else {
            ++index;
        }
    }

    // 2. Removals, in the old order; none when every old item is still there.
    const KeyMarks inNew(inserted + m_old[kind].size() == newArray.size() ? QMLibraryItemList() : newArray);
    for (const auto &item : inserted + m_old[kind].size() == newArray.size() ? emptyList() : m_old[kind]) {
        if (inNew.count(item.get()))
            continue;
        // Removals come after the walk for a reason: a child that outlives its parent has been
        // moved out by then, so taking the parent's row away does not take the child's with it.
        bool known = false;
        const QMLibraryItemPtr parent = parentOfItem(item, old, &known);
        if (!known)
            continue;
        // The index is searched for anew each time, since earlier removals have shifted the
        // siblings behind them, and the record is corrected right after for the same reason.
        outline->removeItems({indexOfItem(item, old)}, parent);
        removeFrom(parent, item);
    }
    // 3. The whole tree stays open.
    outline->expandEverything();
    // Data pointer and size serve as a mark of which list this hierarchy was made from, so that
    // the sync that follows need not build it a second time. The pointer is compared, not read
    // through.
    m_walkedData[kind] = newArray.data();
    m_walkedSize[kind] = newArray.size();
    m_walkedHierarchy[kind] = std::move(newHierarchy);
}

// Makes the library's present list the outline's known state, the base the next incremental update
// compares with. If it lagged behind the rows shown, that update would compute its indices from
// rows that are not there.
void QMLibrarySidebarViewController::syncCachedContentHierarchiesForOutlineView(QMLibraryOutlineView *outline)
{
    const Kind kind = kindOfView(outline);
    if (kind > ImageKind)
        return;
    const QMLibraryItemList &items = itemsOfKind(kind);
    // Over the old list in place: the items that stay where they were cost no copy.
    QMLibraryItemList &snapshot = m_old[kind];
    // A quarter is kept spare: growing to 100 items reserves 125, so the next 25 additions do not
    // reallocate the list.
    if (snapshot.capacity() < items.size())
        snapshot.reserve(items.size() + items.size() / 4);
    snapshot.assign(items.begin(), items.end());
    // The incremental update has just built the hierarchy of this very list.
    if (m_walkedData[kind] && m_walkedData[kind] == items.data() && m_walkedSize[kind] == items.size())
        m_oldHierarchy[kind] = std::move(m_walkedHierarchy[kind]);
    else
        m_oldHierarchy[kind] = hierarchyFromArray(snapshot);
    // The mark is good for one use. Clearing it keeps a later list that happens to have the same
    // address and size from picking up an outdated hierarchy.
    m_walkedData[kind] = nullptr;
    m_walkedHierarchy[kind].clear();
}

// ---- Selection -------------------------------------------------------------------------

void QMLibrarySidebarViewController::updateSelectionForTableView(QWidget *view)
{
    const Kind kind = kindOfView(view);
    if (kind == VariableKind) {
        setSelectedItems(VariableKind, variableTableSelection());
        return;
    }
    QMLibraryOutlineView *outline = outlineView(kind);
    if (!outline)
        return;
    QMLibraryItemList items;
    // Goes by the outline's own rows rather than the library's list, since a nested colour's row
    // and its place in the list can differ.
    for (int row : outline->selectedRowIndexes()) {
        if (auto item = outline->itemAtRow(row))
            items.push_back(item);
        else
            qm::Logger::assertFailed(QStringLiteral(
                "selectedRowIndexes names a selected row idx that no longer exists; something is out of step."));
    }
    setSelectedItems(kind, items);
}

void QMLibrarySidebarViewController::updateSelectionForAllTableViews()
{
    for (int kind = ColorKind; kind <= ImageKind; ++kind)
        updateSelectionForTableView(m_outlines[kind]);
    if (m_variableTable)
        updateSelectionForTableView(m_variableTable);
}

void QMLibrarySidebarViewController::outlineViewSelectionDidChange(QMLibraryOutlineView *outline)
{
    updateSelectionForTableView(outline);
}

// Keeps the whole selection of the kind for commands on several items, but gives the editor's
// controller an object just when exactly one is selected. Popovers are closed by setSelectedItem
// before the controller's object changes.
void QMLibrarySidebarViewController::setSelectedItems(Kind kind, const QMLibraryItemList &items)
{
    if (kind >= NoKind)
        return;
    m_selected[kind] = items;
    if (m_usageButtons[kind])
        m_usageButtons[kind]->setEnabled(!items.empty());
    const QMLibraryItemPtr single = items.size() == 1 ? items.front() : nullptr;
    setSelectedItem(single);
    std::vector<std::shared_ptr<qm::KVObject>> content;
    if (single)
        content.push_back(single);
    m_controllers[kind]->setSelectedObjects(content);
}

// Leaves one list with the selection and decides which popover stays open. Null comes in for an
// empty as well as for a multiple selection; then there is no list or editor to spare, and open
// popovers close.
void QMLibrarySidebarViewController::setSelectedItem(const QMLibraryItemPtr &item)
{
    // Clearing another list below can report back through setSelectedItems. Its stored selection
    // and button are still updated then, but the report must not get here, or it would close the
    // popover of the item just selected.
    if (m_isCleaningSelection)
        return;
    const Kind kind = kindOfItem(item.get());
    QMPopover *keep = kind < NoKind && m_editors[kind] ? m_editors[kind]->popover() : nullptr;
    QWidget *list = listOfKind(kind);
    // An open usage list stays and shows the new item instead, whatever its kind.
    const bool usageFollows = item && list && isUsagePopoverShown();
    if (usageFollows) {
        keep = m_usage->popover();
        m_usage->setTableView(list);
        m_usage->setItemToInspect(item);
        // Holds the usage list open while the other popovers are being closed; it is released
        // straight afterwards.
        m_usage->setIsForcedToRemainOpen(true);
        m_tableViewBeingInspected = list;
    }
    closeAllPopoversExcept(keep);
    if (usageFollows)
        m_usage->setIsForcedToRemainOpen(false);
    for (int other = ColorKind; other <= VariableKind; ++other) {
        QWidget *view = listOfKind(Kind(other));
        // A list with the focus keeps its selection. That matters for a multiple selection, where
        // list is null and the focus alone marks the list being worked in.
        if (!view || view == list || view->hasFocus())
            continue;
        m_isCleaningSelection = true;
        if (auto *outline = outlineView(Kind(other)))
            outline->deselectAll();
        else
            selectVariableRow(-1);
        m_isCleaningSelection = false;
    }
    // An open editor follows the selection to the item's row.
    if (!keep || !keep->isShown() || !list)
        return;
    showPopover(keep, list);
}

// The first kind, in the order of Kind, with exactly one item selected. Kinds with several
// selected are passed over.
QMLibraryItemPtr QMLibrarySidebarViewController::selectedItem() const
{
    for (const auto &items : m_selected)
        if (items.size() == 1)
            return items.front();
    return nullptr;
}

void QMLibrarySidebarViewController::selectLibraryItem(const QMLibraryItemPtr &item, bool edit)
{
    const Kind kind = kindOfItem(item.get());
    if (kind == NoKind || !library())
        return;
    // Colours in preorder: the rows of the fully expanded colour outline.
    const QMLibraryItemList items = kind == ColorKind ? library()->colorsInPreorder(library()->colors()) : itemsOfKind(kind);
    int row = int(std::find(items.begin(), items.end(), item) - items.begin());
    // If the very object is not in the library, an equivalent one is taken instead, so a note that
    // carries another instance of the item still finds its row.
    if (row == int(items.size()))
        row = int(std::find_if(items.begin(), items.end(), [&](const QMLibraryItemPtr &other) {
                      return other->isEquivalentTo(*item);
                  }) -
                  items.begin());
    if (row == int(items.size()))
        return;
    if (QMLibraryOutlineView *outline = outlineView(kind)) {
        // The outline is asked for the row because the position in the list is not relied on
        // there; the variables table, being flat, takes the position as its row.
        const int shownRow = outline->rowForItem(items[std::size_t(row)].get());
        if (shownRow < 0)
            return;
        outline->selectRowIndexes({shownRow}, false);
        outline->scrollTo(outline->model()->index(0, 0)); // the new row scrolls in below
        outline->scrollTo(outline->indexAt(outline->rectOfRow(shownRow).center()));
    } else if (m_variableTable) {
        selectVariableRow(row);
    } else {
        // Without a table there are no rows to select, so the selection is stored directly and the
        // editor's controller still gets the variable.
        setSelectedItems(VariableKind, {items[std::size_t(row)]});
    }
    if (edit)
        editItem(items[std::size_t(row)]);
}

// ---- Commands --------------------------------------------------------------------------

QMLibraryItemPtr QMLibrarySidebarViewController::addNewColor()
{
    // The colour editor may stay open and follow to the new colour; the popovers of the other
    // kinds close.
    closeAllPopoversExcept(m_editors[ColorKind] ? m_editors[ColorKind]->popover() : nullptr);
    if (!library())
        return nullptr;
    auto color = library()->addColorWithName(QMColor::defaultName(), qm::Color::hsb(m_newColorHue, 0.6, 0.8, 1));
    // The delay gives the list time to take in the new row. Selecting at once could hit the row
    // that was last before.
    runLater(kShowAfterAddDelayMs, [this] { selectLastRowAndShowPopover(popover(ColorKind), outlineView(ColorKind)); });
    // Successive new colours get different hues. The remainder keeps the hue within one turn: a
    // sum of 1.1 goes on at 0.1.
    m_newColorHue = std::fmod(m_newColorHue + kHueStep, 1.0f);
    return color;
}

QMLibraryItemPtr QMLibrarySidebarViewController::addNewGradient()
{
    closeAllPopoversExcept(m_editors[GradientKind] ? m_editors[GradientKind]->popover() : nullptr);
    if (!library())
        return nullptr;
    auto gradient = library()->addGradientWithName(QMGradient::defaultName(), library()->blackColor(), library()->whiteColor());
    runLater(kShowAfterAddDelayMs,
             [this] { selectLastRowAndShowPopover(popover(GradientKind), outlineView(GradientKind)); });
    return gradient;
}

QMLibraryItemPtr QMLibrarySidebarViewController::addNewShadow()
{
    closeAllPopoversExcept(m_editors[ShadowKind] ? m_editors[ShadowKind]->popover() : nullptr);
    if (!library())
        return nullptr;
    auto shadow = library()->addShadowWithName(QMShadow::defaultName(), library()->blackColor(), 3, -3, 5, 1);
    runLater(kShowAfterAddDelayMs, [this] { selectLastRowAndShowPopover(popover(ShadowKind), outlineView(ShadowKind)); });
    return shadow;
}

QMLibraryItemPtr QMLibrarySidebarViewController::addNewImage()
{
    closeAllPopoversExcept(m_editors[ImageKind] ? m_editors[ImageKind]->popover() : nullptr);
    if (!library())
        return nullptr;
    auto image = library()->addImageWithName(QStringLiteral("Image"));
    runLater(kShowAfterAddDelayMs, [this] { selectLastRowAndShowPopover(popover(ImageKind), outlineView(ImageKind)); });
    return image;
}

// The sender matters just to variables, where it places the menu of kinds; the other kinds add
// their item straight away.
void QMLibrarySidebarViewController::addNewItemOfKind(Kind kind, QWidget *sender)
{
    switch (kind) {
    case ColorKind:
        addNewColor();
        break;
    case GradientKind:
        addNewGradient();
        break;
    case ShadowKind:
        addNewShadow();
        break;
    case ImageKind:
        addNewImage();
        break;
    case VariableKind:
        addNewVariable(sender);
        break;
    default:
        break;
    }
}

QMenu *QMLibrarySidebarViewController::variableKindMenu()
{
    auto *menu = new QMenu();
    menu->setTitle(QStringLiteral("Variable Kind Menu"));
    // The menu has no parent and popup() returns at once, so nobody is left to delete it; closing
    // it does.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const KindEntry &entry : kVariableKinds) {
        if (entry.separatorBefore)
            menu->addSeparator();
        QAction *action = menu->addAction(QString::fromLatin1(entry.title));
        setMenuItemTag(action, entry.kind);
        QObject::connect(action, &QAction::triggered, this, [this, kind = entry.kind] { finishAddingNewVariable(kind); });
    }
    return menu;
}

void QMLibrarySidebarViewController::addNewVariable(QWidget *sender)
{
    closeAllPopoversExcept(m_editors[VariableKind] ? m_editors[VariableKind]->popover() : nullptr);
    QMenu *menu = variableKindMenu();
    QPoint at = QCursor::pos();
    // Under a button the menu opens at a fixed offset from it. Without a sender, or with the table
    // as sender, it opens at the mouse.
    if (sender && sender != m_variableTable.data())
        at = sender->mapToGlobal(QPoint(23, 4));
    menu->popup(at);
}

std::shared_ptr<QMVariable> QMLibrarySidebarViewController::finishAddingNewVariable(int kind)
{
    if (!library())
        return nullptr;
    auto variable = library()->addVariableWithName(QMVariable::defaultNameFromKind(kind), kind);
    if (!variable)
        return nullptr;
    selectLastRowInTableView(m_variableTable);
    if (m_variableTable)
        m_variableTable->setFocus();
    // Set explicitly rather than left to the table's report, so that the editor's controller holds
    // the new variable before the popover opens, and holds it even without a table.
    setSelectedItems(VariableKind, {variable});
    showPopover(popover(VariableKind), m_variableTable);
    return variable;
}

void QMLibrarySidebarViewController::selectAndEdit(const QMLibraryItemPtr &item)
{
    // Goes by notification, so whoever observes this document for it selects the item, this
    // sidebar's own observer included.
    if (item)
        qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMSelectLibraryItemNotification), m_document,
                                                     {{QStringLiteral("item"), qm::Value(item)},
                                                      {QStringLiteral("edit"), true}});
}

QMLibraryItemPtr QMLibrarySidebarViewController::addColorWithNSColor(const qm::Color &color, const QString &colorName)
{
    if (!library())
        return nullptr;
    // The change is closed before the item is selected: selectLibraryItem gives up on an item that
    // has no row in its outline yet.
    library()->beginChanges();
    auto added = library()->addColorWithName(colorName.isEmpty() ? QStringLiteral("color") : colorName, color);
    library()->endChanges();
    selectAndEdit(added);
    return added;
}

QMLibraryItemPtr QMLibrarySidebarViewController::addColorDerivedFromColor(const QMLibraryItemPtr &parent)
{
    auto *parentColor = QMColor::asColor(parent);
    if (!library() || !parentColor)
        return nullptr;
    library()->beginChanges();
    // Starts as a copy of the parent in name and colour. Parent, operation and amount are set
    // inside the same batch, so observers that wait for its end meet the finished derived colour
    // and not a plain one.
    auto added = library()->addColorWithName(parent->name(), parentColor->nsColor());
    if (auto *color = QMColor::asColor(added)) {
        color->setParentColor(parent);
        color->setOperation(1); // shadow
        color->setOperationAmount(0.5);
    }
    library()->endChanges();
    selectAndEdit(added);
    return added;
}

QMLibraryItemPtr QMLibrarySidebarViewController::addGradientWithColors(const QMLibraryItemList &colors)
{
    if (!library())
        return nullptr;
    QMLibraryItemPtr gradient;
    library()->beginChanges();
    // Two stops at least, which also keeps the division below from having a zero divisor.
    if (colors.size() >= 2) {
        std::vector<double> locations;
        // Spreads the stops evenly from 0 to 1, so three colours sit at 0, 0.5 and 1.
        for (std::size_t i = 0; i < colors.size(); ++i)
            locations.push_back(double(i) / double(colors.size() - 1));
        gradient = library()->addGradientWithName(QMGradient::defaultName(), colors, locations);
    }
    library()->endChanges();
    runLater(kShowAfterAddDelayMs,
             [this] { selectLastRowAndShowPopover(popover(GradientKind), outlineView(GradientKind)); });
    return gradient;
}

QMLibraryItemPtr QMLibrarySidebarViewController::addShadowWithColor(const QMLibraryItemPtr &color)
{
    if (!library())
        return nullptr;
    library()->beginChanges();
    auto shadow = library()->addShadowWithName(QMShadow::defaultName(), color, 3, -3, 5, 1);
    library()->endChanges();
    runLater(kShowAfterAddDelayMs, [this] { selectLastRowAndShowPopover(popover(ShadowKind), outlineView(ShadowKind)); });
    return shadow;
}

void QMLibrarySidebarViewController::addColorDerivedFromSelection()
{
    if (!selectedColors().empty())
        addColorDerivedFromColor(selectedColors().front());
}

void QMLibrarySidebarViewController::addShadowFromSelection()
{
    if (!selectedColors().empty())
        addShadowWithColor(selectedColors().front());
}

void QMLibrarySidebarViewController::addGradientFromSelection()
{
    addGradientWithColors(selectedColors());
}

void QMLibrarySidebarViewController::removeItemFromTableView(QWidget *view)
{
    const Kind kind = kindOfView(view);
    if (kind < NoKind)
        removeItems(m_selected[kind]);
}

void QMLibrarySidebarViewController::removeItems(const QMLibraryItemList &items)
{
    if (items.empty() || !library())
        return;
    // The popovers show items that may be about to go, so they close first, also when the handler
    // takes over.
    closeAllPopoversExcept(nullptr);
    if (m_removeItemsHandler) {
        m_removeItemsHandler(items);
        return;
    }
    // Without the delete sheet: the library's own undoable removal, in one batch.
    const QMLibraryItemList copy = items;
    library()->beginChanges();
    for (const auto &item : copy)
        library()->removeLibraryItem(item);
    library()->endChanges();
}

std::vector<QMLibrarySidebarViewController::ReplacementCandidate>
QMLibrarySidebarViewController::replacementCandidates(const QMLibraryItemPtr &item) const
{
    std::vector<ReplacementCandidate> candidates;
    if (!item || !library())
        return candidates;
    const Kind kind = kindOfItem(item.get());
    // A distance: 0 is a perfect match and larger is worse. A gradient without a value gets
    // infinity, which sorts it last. The casts rest on the caller having compared the kinds, which
    // kindOfItem decides by exact class.
    const auto fitness = [&](const QMLibraryItemPtr &other) -> double {
        constexpr double far = std::numeric_limits<double>::infinity();
        switch (kind) {
        case ColorKind:
            return QMColor::matchFitnessBetweenColor1(QMColor::asColor(item)->nsColor(), QMColor::asColor(other)->nsColor());
        case GradientKind: {
            const auto &a = static_cast<const QMGradient &>(*item).nsGradient();
            const auto &b = static_cast<const QMGradient &>(*other).nsGradient();
            return a && b ? QMGradient::matchFitnessBetweenGradient1(*a, *b) : far;
        }
        case ShadowKind:
            return QMShadow::matchFitnessBetweenShadow1(static_cast<const QMShadow &>(*item).nsShadow(),
                                                        static_cast<const QMShadow &>(*other).nsShadow());
        default:
            return 0;
        }
    };
    std::vector<std::pair<double, QMLibraryItemPtr>> scored;
    for (const auto &other : library()->validReplacementItemsForItem(*item))
        if (kindOfItem(other.get()) == kind)
            scored.emplace_back(kind <= ShadowKind ? fitness(other) : 0.0, other);
    // Closest first; ties keep the library's order.
    if (kind <= ShadowKind)
        std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // Just colours, gradients and shadows can be marked identical. Images and variables are not
    // compared, and their score of 0 says nothing about a match.
    for (const auto &[score, other] : scored)
        candidates.push_back({other, kind <= ShadowKind && score == 0});
    return candidates;
}

QMenu *QMLibrarySidebarViewController::libraryItemReplaceMenuForCurrentSelection()
{
    const auto candidates = replacementCandidates(selectedItem());
    if (candidates.empty())
        return nullptr;
    constexpr std::size_t kShown = 10;
    const auto fill = [this](QMenu *menu, auto begin, auto end) {
        for (auto it = begin; it != end; ++it) {
            QAction *action = menu->addAction(it->identical ? it->item->name() + QStringLiteral(" (identical)") : it->item->name());
            action->setProperty("qmIdentical", it->identical);
            setRepresentedObject(action, it->item);
            QObject::connect(action, &QAction::triggered, this,
                             [this, replacement = it->item] { menuDidChangeSelection(replacement); });
        }
    };
    auto *menu = new QMenu();
    menu->setTitle(QStringLiteral("Replace Menu"));
    // The best ten go in the menu itself and the rest under "Other": of 14 candidates 4 land
    // there, while with 10 or fewer there is no submenu.
    const auto split = candidates.begin() + std::ptrdiff_t(std::min(kShown, candidates.size()));
    fill(menu, candidates.begin(), split);
    if (split != candidates.end()) {
        addSeparatorItemIfNeeded(menu);
        auto *other = new QMenu(QStringLiteral("Other"), menu);
        other->setObjectName(QStringLiteral("Other Items"));
        fill(other, split, candidates.end());
        menu->addMenu(other);
    }
    return menu;
}

void QMLibrarySidebarViewController::menuDidChangeSelection(const QMLibraryItemPtr &replacement)
{
    // The item to be replaced is the one selected when the command runs, not when the menu was
    // built.
    const QMLibraryItemPtr item = selectedItem();
    if (item && replacement && library())
        library()->replaceLibraryItem(item, replacement);
}

// Builds a new menu that belongs to the caller; null for a view that is none of the lists. The
// commands read the selection when they run, but which of them appear is settled now.
QMenu *QMLibrarySidebarViewController::contextualMenuForTableView(QWidget *view)
{
    const Kind kind = kindOfView(view);
    if (kind == NoKind)
        return nullptr;
    auto *menu = new QMenu();
    menu->setTitle(QStringLiteral("Library Menu"));
    const bool single = m_selected[kind].size() == 1;
    const auto add = [&](const QString &title, auto handler) {
        QAction *action = menu->addAction(title);
        QObject::connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // Named by their commands, as the window's other menu items are.
    const auto showUsage = [&] {
        add(QStringLiteral("Show Usage"), [this, view] { showUsageOfItemsOfTableView(view); })
            ->setObjectName(QStringLiteral("showUsage:"));
    };
    const auto showEdit = [&] {
        add(QStringLiteral("Edit"), [this, view] { editItemFromTableView(view); })->setObjectName(QStringLiteral("showEdit:"));
    };
    // While an item is being edited or its usage inspected, the command for what is already open
    // is left out; otherwise a single selection gets both.
    if (m_isItemEdited) {
        showUsage();
    } else if (m_isItemInspected) {
        if (single)
            showEdit();
    } else if (single) {
        showEdit();
        showUsage();
    }
    addSeparatorItemIfNeeded(menu);
    if (single) {
        if (QMenu *replace = libraryItemReplaceMenuForCurrentSelection()) {
            // addMenu does not take ownership, so the submenu is made a child to be deleted with
            // its menu. The flags are passed along because setParent would otherwise reset them,
            // and the submenu would stop being a popup window.
            replace->setParent(menu, replace->windowFlags());
            QAction *item = menu->addMenu(replace);
            item->setText(QStringLiteral("Replace With"));
            addSeparatorItemIfNeeded(menu);
        }
        if (kind == ColorKind) {
            add(QStringLiteral("Create Shadow with Selected Color"), [this] { addShadowFromSelection(); });
            add(QStringLiteral("Create Color Derived from Selected Color"), [this] { addColorDerivedFromSelection(); });
        }
    }
    if (kind == ColorKind && m_selected[ColorKind].size() > 1)
        add(QStringLiteral("Create Gradient with Selected Colors"), [this] { addGradientFromSelection(); });
    return menu;
}

// ---- Popovers --------------------------------------------------------------------------

QMPopover *QMLibrarySidebarViewController::popover(Kind kind) const
{
    if (kind >= NoKind)
        return nullptr;
    // Being asked for the popover can create the editor, though the method is const to its
    // callers; hence the cast.
    auto *self = const_cast<QMLibrarySidebarViewController *>(this);
    QPointer<QMLibraryItemEditor> &editor = self->m_editors[kind];
    // The QPointer turns null if the parent takes the editor down with it, and the next request
    // makes a new one.
    if (!editor) {
        // Made on first use: five editors cost more than the lists they serve.
        QWidget *parent = m_popoverParent ? m_popoverParent.data() : listOfKind(kind);
        QMObjectController *controller = m_controllers[kind].get();
        switch (kind) {
        case ColorKind:
            editor = new QMColorViewController(controller, m_document, parent);
            break;
        case GradientKind:
            editor = new QMGradientViewController(controller, m_document, parent);
            break;
        case ShadowKind:
            editor = new QMShadowViewController(controller, m_document, parent);
            break;
        case ImageKind:
            editor = new QMImageViewController(controller, m_document, parent);
            break;
        // NoKind has been turned away above, so just VariableKind gets here.
        default:
            editor = new QMVariableViewController(controller, m_document, parent);
            break;
        }
        editor->setPopoverStatusUpdateDelegate(self);
        editor->setTableView(listOfKind(kind));
        static const char *const popoverNames[] = {"colorPopover", "gradientPopover", "shadowPopover", "imagePopover",
                                                   "variablePopover"};
        editor->popover()->setObjectName(QString::fromLatin1(popoverNames[kind]));
    }
    return editor->popover();
}

void QMLibrarySidebarViewController::showPopover(QMPopover *popover, QWidget *view)
{
    if (!popover || !view)
        return;
    QRect rect = view->rect();
    if (auto *outline = dynamic_cast<QMLibraryOutlineView *>(view)) {
        const int row = outline->selectedRow();
        // Without a selected row there is nothing to point at and the popover stays as it is.
        if (row < 0)
            return;
        // A thin band through the row's middle, as wide as the list.
        const QRect rowRect = outline->rectOfRow(row);
        rect = QRect(0, rowRect.center().y(), outline->viewport()->width(), 1);
        // Row rectangles are in viewport coordinates, so the viewport must go with them as the
        // view. A row with top 40 and height 20 gives a band at y = 49, one pixel high.
        view = outline->viewport();
    } else if (view == m_variableTable.data() && m_variableTable->selectionModel()) {
        const QModelIndexList rows = m_variableTable->selectionModel()->selectedRows();
        if (rows.isEmpty())
            return;
        const QRect rowRect = m_variableTable->visualRect(rows.front());
        rect = QRect(0, rowRect.center().y(), m_variableTable->viewport()->width(), 1);
        view = m_variableTable->viewport();
    }
    popover->showRelativeToRect(rect, view, Qt::RightEdge);
}

// Null closes them all. The editors and the usage list that have not been made yet are passed
// over, not created.
void QMLibrarySidebarViewController::closeAllPopoversExcept(QMPopover *keep)
{
    for (const auto &editor : m_editors)
        if (editor && editor->popover() != keep && editor->popover()->isShown())
            editor->popover()->closeDirectly();
    if (isUsagePopoverShown() && m_usage->popover() != keep)
        m_usage->popover()->closeDirectly();
}

QMUsageViewController *QMLibrarySidebarViewController::usageViewController() const
{
    // Made on first use as well; isUsagePopoverShown looks at m_usage directly so that merely
    // asking does not create it.
    if (!m_usage) {
        m_usage = new QMUsageViewController(m_document);
        // A child of the window the lists are in, like the editors' popovers.
        m_usage->makePopover(m_popoverParent ? m_popoverParent.data() : outlineView(ColorKind));
    }
    return m_usage;
}

QMPopover *QMLibrarySidebarViewController::usagePopover() const
{
    return usageViewController()->popover();
}

bool QMLibrarySidebarViewController::isUsagePopoverShown() const
{
    return m_usage && m_usage->popover() && m_usage->popover()->isShown();
}

void QMLibrarySidebarViewController::closePopoversNotificationReceived()
{
    auto *variables = dynamic_cast<QMVariableViewController *>(m_editors[VariableKind].data());
    // A variable editor with an error stays open so that its state is not lost with the popover;
    // the rest close.
    closeAllPopoversExcept(variables && variables->hasError() ? variables->popover() : nullptr);
}

void QMLibrarySidebarViewController::deselectInTableView(QWidget *view)
{
    auto *outline = dynamic_cast<QMLibraryOutlineView *>(view);
    const Kind kind = kindOfView(view);
    // A click on a row of an outline is left to the selection handling; the editor closes for a
    // click beside the rows.
    if (kind == NoKind || (outline && outline->isValidRowUnderMouse()))
        return;
    if (m_editors[kind] && m_editors[kind]->popover()->isShown())
        m_editors[kind]->popover()->closeDirectly();
}

void QMLibrarySidebarViewController::editItemFromTableView(QWidget *view)
{
    const Kind kind = kindOfView(view);
    if (kind == NoKind)
        return;
    auto *outline = outlineView(kind);
    // For the outlines and the table alike, the part below the last row counts as a request for a
    // new item.
    const bool onEmptyPart = outline ? !outline->isValidRowUnderMouse()
                                     : kind == VariableKind && m_variableTable && !m_variableTable->isValidRowUnderMouse();
    if (onEmptyPart) {
        // The variables table is the sender, so the kind menu pops up at the mouse.
        runLater(kAddDelayMs, [this, kind] { addNewItemOfKind(kind, m_variableTable); });
        return;
    }
    // Several colours, or none, end here with the popovers untouched. For the other kinds editItem
    // gets null instead, which closes the usage list and opens no editor.
    if (kind == ColorKind && m_selected[ColorKind].size() != 1)
        return;
    editItem(m_selected[kind].size() == 1 ? m_selected[kind].front() : nullptr);
}

void QMLibrarySidebarViewController::editItem(const QMLibraryItemPtr &item)
{
    // The usage list closes before the kind is tested, so this happens even for a null item.
    if (isUsagePopoverShown())
        m_usage->popover()->closeDirectly();
    const Kind kind = kindOfItem(item.get());
    if (kind == NoKind)
        return;
    showPopover(popover(kind), listOfKind(kind));
}

void QMLibrarySidebarViewController::showUsageOfItemsOfTableView(QWidget *view)
{
    const Kind kind = kindOfView(view);
    if (kind < NoKind)
        showUsageOfItems(m_selected[kind]);
}

void QMLibrarySidebarViewController::showUsageOfItems(const QMLibraryItemList &items)
{
    if (items.empty())
        return;
    // Everything closes first, an open usage list included, which is then filled with the new item
    // and shown at its row.
    closeAllPopoversExcept(nullptr);
    QWidget *list = listOfKind(kindOfItem(items.front().get()));
    if (!list)
        return;
    m_tableViewBeingInspected = list;
    QMUsageViewController *usage = usageViewController();
    // Of several items just the first is inspected. Item and list are set before the popover
    // opens, so it does not come up with the previous content.
    usage->setItemToInspect(items.front());
    usage->setTableView(list);
    showPopover(usage->popover(), list);
}

void QMLibrarySidebarViewController::selectLastRowInTableView(QWidget *view)
{
    if (auto *outline = dynamic_cast<QMLibraryOutlineView *>(view)) {
        const int last = outline->numberOfRows() - 1;
        if (last < 0)
            return;
        // In the colour outline the last row can be a nested colour, the last one of the fully
        // open tree.
        outline->selectRowIndexes({last}, false);
        outline->scrollToBottom();
    } else if (view && view == m_variableTable.data()) {
        selectVariableRow(int(library() ? library()->variables().size() : 0) - 1);
    }
}

void QMLibrarySidebarViewController::selectLastRowAndShowPopover(QMPopover *popover, QWidget *view)
{
    selectLastRowInTableView(view);
    showPopover(popover, view);
}
