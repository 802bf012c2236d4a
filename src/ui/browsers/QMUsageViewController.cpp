/*
 * Works out where a library item is used and shows the places in a popover whose rows lead to
 * them. setItemToInspect fills m_usageArray: usageArrayForItem gathers the graphics, the dependent
 * library items and possibly the Stylebook, and sortedArrayOfAffectedItems turns them into sorted
 * lists under headings. The table's model keeps no copy but reads m_usageArray directly, so
 * updatePopOverContent has to run after the array changes and before the rows are seen. Selecting
 * a row goes through rowSelectionChanged to goToThing, which moves the document to that place.
 */
#include "ui/browsers/QMUsageViewController.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

#include "artwork/QMStylebook.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGraphic.h"
#include "graphics/QMGroup.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"
#include "platform/DrawingContext.h"
#include "platform/NotificationCenter.h"
#include "platform/qt/QtImage.h"
#include "ui/browsers/QMGroupTableHeader.h"
#include "ui/browsers/QMGroupTableItem.h"
#include "ui/controls/QMAuxiliaryTableView.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMInterfacePalette.h"
#include "ui/controls/QMPopover.h"

// The rows: names and pictures; headings are spanned by their header view.
class QMUsageViewController::Model : public QAbstractTableModel {
public:
    explicit Model(QMUsageViewController *owner) : QAbstractTableModel(owner), m_owner(owner) {}
    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(m_owner->m_usageArray.size());
    }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The bounds check matters because setItemToInspect can replace m_usageArray while the
        // popover is hidden, before a reset has told the table its new row count.
        if (!index.isValid() || size_t(index.row()) >= m_owner->m_usageArray.size())
            return {};
        qm::Object *thing = m_owner->m_usageArray[size_t(index.row())].get();
        // The header widget set over this row shows the name, so the cell itself supplies no text
        // or picture.
        if (isHeading(thing))
            return {};
        if (role == Qt::DisplayRole)
            return nameOfThing(thing);
        // Desks and the Stylebook show a name only. Other pictures are fetched on each request, as
        // the model caches none.
        if (role == Qt::DecorationRole && !dynamic_cast<QMDesk *>(thing) && !isStylebookRow(thing))
            return imageOfThing(thing);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Headings stay enabled but cannot be selected, so neither a click nor the arrow keys can
        // make one the current place.
        if (!index.isValid() || size_t(index.row()) >= m_owner->m_usageArray.size() ||
            isHeading(m_owner->m_usageArray[size_t(index.row())].get()))
            return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    void reload()
    {
        // Nothing happens between the two calls because m_usageArray has already been replaced.
        // The reset makes the table drop its selection, its row heights and its heading widgets,
        // which updatePopOverContent then sets up again.
        beginResetModel();
        endResetModel();
    }

private:
    QMUsageViewController *m_owner;
};

QMUsageViewController::QMUsageViewController(QMDocument *document, QWidget *parent)
    : QWidget(parent), m_document(document)
{
    QMControlDrawing::installLivePointer();
    setObjectName(QStringLiteral("usageView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *titleRow = new QHBoxLayout();
    titleRow->setContentsMargins(9, 10, 10, 0);
    m_image = new QLabel(this);
    m_image->setFixedSize(16, 16);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("usageSentence"));
    titleRow->addWidget(m_image);
    titleRow->addWidget(m_title, 1);
    layout->addLayout(titleRow);
    m_table = new QMAuxiliaryTableView(this);
    m_table->setObjectName(QStringLiteral("usageTable"));
    m_model = new Model(this);
    m_table->setModel(m_model);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The default minimum comes from the style and could keep rows taller than the heights
    // updatePopOverContent asks for.
    m_table->verticalHeader()->setMinimumSectionSize(0);
    // Fixed stops the user from dragging row borders, while resizeSection still works from code.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setIconSize({16, 16});
    layout->addWidget(m_table, 1);
    // This has to follow setModel, which gives the table a new selection model; a connection made
    // earlier would listen to the wrong one.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { rowSelectionChanged(); });
}

QMUsageViewController::~QMUsageViewController() = default;

bool QMUsageViewController::isHeading(const qm::Object *thing)
{
    return dynamic_cast<const QMGroupTableItem *>(thing) != nullptr;
}

// Supplies both the text of a row and the key the lists are sorted by. Null or an unknown type
// fails every cast and yields an empty string.
QString QMUsageViewController::nameOfThing(const qm::Object *thing)
{
    if (auto *heading = dynamic_cast<const QMGroupTableItem *>(thing))
        return heading->name();
    if (auto *graphic = dynamic_cast<const QMGraphic *>(thing))
        return graphic->name();
    if (auto *item = dynamic_cast<const QMLibraryItem *>(thing))
        return item->name();
    if (auto *canvas = dynamic_cast<const QMCanvas *>(thing))
        return canvas->name();
    if (auto *desk = dynamic_cast<const QMDesk *>(thing))
        return desk->name();
    if (auto *stylebook = dynamic_cast<const StylebookRow *>(thing))
        return stylebook->document ? stylebook->document->stylebookName() : QString();
    return {};
}

QImage QMUsageViewController::imageOfThing(qm::Object *thing)
{
    if (auto *graphic = dynamic_cast<QMGraphic *>(thing))
        return qm::toQImage(graphic->miniThumbnail());
    if (auto *item = dynamic_cast<QMLibraryItem *>(thing))
        return qm::toQImage(item->thumbnail());
    if (auto *canvas = dynamic_cast<QMCanvas *>(thing)) {
        const QImage image = qm::toQImage(canvas->thumbnail());
        // The aspect ratio is kept, so a 200 by 100 thumbnail becomes 16 by 8. A null image is
        // returned as it is, since there is nothing to scale.
        return image.isNull() ? image : image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (isStylebookRow(thing))
        return QMControlDrawing::render({16, 16}, 2, false,
                                        [](qm::DrawingContext &c, const qm::Rect &) {
                                            QMStylebook::drawIconOutlineStylebook(c);
                                        });
    return {};
}

// Looks at the item's own usage level only. A graphic or null fails the cast and gives false, so
// usageArrayForItem can pass any place in.
bool QMUsageViewController::isItemUsedInStylebook(const qm::Object *thing)
{
    auto *item = dynamic_cast<const QMLibraryItem *>(thing);
    return item && item->usage() == QMLibraryItemUsageStylebook;
}

bool QMUsageViewController::isItemUsed(const QMLibraryItemPtr &item) const
{
    return item && (item->isBeingUsed() || isItemUsedInStylebook(item.get()));
}

// Collects canvas by canvas, with shapes and frames ahead of groups. The result is not checked for
// duplicates; sortedArrayOfAffectedItems removes them.
QMUsageViewController::Things QMUsageViewController::graphicsUsingItems(QMDocument &document,
                                                                        const QMLibraryItemSet &items)
{
    Things found;
    for (const auto &canvas : document.allCanvases()) {
        for (const auto &graphic : canvas->allShapesOrFramesUsingSomeOfLibraryItems(items))
            found.push_back(graphic);
        for (const auto &group : canvas->allGroupsUsingSomeOfLibraryItems(items))
            found.push_back(group);
    }
    return found;
}

// Finds the library items that depend on the given ones, directly or through others, and returns
// them in library order: colors, gradients, shadows, then variables. The given items are left out
// even when they use each other.
QMLibraryItemList QMUsageViewController::usersOfItems(QMDocument &document, const QMLibraryItemSet &items)
{
    QMLibrary *library = document.library();
    if (!library)
        return {};
    const QMLibraryItemList users = library->allItemsTransitivelyUsingSomeOfLibraryItems(items);
    // The set serves only for lookup; the order of the result comes from walking the library's own
    // lists below.
    const QMLibraryItemSet userSet(users.begin(), users.end());
    QMLibraryItemList ordered;
    for (const QMLibraryItemList *kind : {&library->colors(), &library->gradients(), &library->shadows()})
        for (const auto &item : *kind)
            if (userSet.contains(item) && !items.contains(item))
                ordered.push_back(item);
    for (const auto &variable : library->variables())
        if (userSet.contains(variable) && !items.contains(variable))
            ordered.push_back(variable);
    return ordered;
}

// Follows use through other library items. If a color is used by a gradient and the gradient fills
// one shape, the search covers both items, and the places are the shape and the gradient. With the
// shape on a canvas in a desk, the result has eight rows: Tabs, Canvases, Shapes and Gradients,
// each a heading and one place.
QMUsageViewController::Things QMUsageViewController::usageArrayForItem(const QMLibraryItemPtr &item) const
{
    if (!item || !m_document)
        return {};
    const QMLibraryItemList users = usersOfItems(*m_document, {item});
    QMLibraryItemSet all(users.begin(), users.end());
    // The item joins its users here so that graphics using it directly are found too, but it is
    // not itself added to the places.
    all.insert(item);
    Things places = graphicsUsingItems(*m_document, all);
    places.insert(places.end(), users.begin(), users.end());
    // One Stylebook row appears if the item or any library item that uses it is at the Stylebook
    // level, however many of them are.
    bool stylebook = isItemUsedInStylebook(item.get());
    for (const auto &place : places)
        stylebook = stylebook || isItemUsedInStylebook(place.get());
    if (stylebook)
        places.push_back(std::make_shared<StylebookRow>(m_document));
    return sortedArrayOfAffectedItems(places);
}

// Sorts places into one list per kind, then joins the lists that have entries, each behind its
// heading. No places give no rows at all, which is how sentence and updatePopOverContent recognise
// an unused item.
QMUsageViewController::Things QMUsageViewController::sortedArrayOfAffectedItems(const Things &places)
{
    // The enumerators are the list indexes, the order of the sections and the indexes into
    // headings, so a new kind must go into both at the same position. Lists is the count and stays
    // last.
    enum { Tabs, Canvases, Groups, Shapes, Colors, Gradients, Shadows, Variables, Stylebooks, Lists };
    static const char *const headings[Lists] = {"Tabs",   "Canvases", "Groups",    "Shapes",    "Colors",
                                                "Gradients", "Shadows", "Variables", "Stylebooks"};
    std::vector<Things> lists(Lists);
    // Compares by pointer, so two things with the same name both stay, while a canvas reached from
    // ten shapes is listed once.
    const auto addOnce = [&lists](int list, const Thing &thing) {
        if (thing && std::find(lists[list].begin(), lists[list].end(), thing) == lists[list].end())
            lists[list].push_back(thing);
    };
    for (const auto &place : places) {
        if (auto *graphic = dynamic_cast<QMGraphic *>(place.get())) {
            if (graphic->asGroup())
                addOnce(Groups, place);
            // Canvases and tabs are not searched for on their own; they are derived from the
            // graphics found on them. A graphic without a canvas adds neither.
            if (auto *canvas = dynamic_cast<QMCanvas *>(graphic->canvas())) {
                addOnce(Canvases, canvas->shared_from_this());
                if (canvas->desk())
                    addOnce(Tabs, canvas->desk()->shared_from_this());
            }
            addOnce(Shapes, place);
        } else if (auto *variable = dynamic_cast<QMVariable *>(place.get())) {
            (void)variable;
            addOnce(Variables, place);
        } else if (auto *item = dynamic_cast<QMLibraryItem *>(place.get())) {
            const QString kind = item->libraryClassName();
            // Any class name other than these two ends up under Colors.
            addOnce(kind == QLatin1String("QMGradient") ? Gradients
                    : kind == QLatin1String("QMShadow") ? Shadows
                                                         : Colors,
                    place);
        } else if (isStylebookRow(place.get())) {
            addOnce(Stylebooks, place);
        }
    }
    Things rows;
    for (int list = 0; list < Lists; ++list) {
        if (lists[list].empty())
            continue;
        rows.push_back(QMGroupTableItem::groupItemWithName(QString::fromLatin1(headings[list])));
        // The comparison is by character code, so "Zebra" comes before "apple". Equal names keep
        // the order in which they were found.
        std::stable_sort(lists[list].begin(), lists[list].end(), [](const Thing &a, const Thing &b) {
            return nameOfThing(a.get()).compare(nameOfThing(b.get())) < 0;
        });
        rows.insert(rows.end(), lists[list].begin(), lists[list].end());
    }
    return rows;
}

// The array is computed once here and does not follow later edits to the document. A hidden
// popover is left alone, because popoverWillShow refreshes the content when it opens.
void QMUsageViewController::setItemToInspect(const QMLibraryItemPtr &item)
{
    m_itemToInspect = item;
    m_usageArray = usageArrayForItem(item);
    if (m_popover && m_popover->isShown())
        updatePopOverContent();
}

// Reads m_usageArray, so that must already belong to m_itemToInspect. A function named f gives
// "Function 'f' is used here:", while items other than variables have no kind word.
QString QMUsageViewController::sentence() const
{
    QString kind;
    if (auto *variable = dynamic_cast<QMVariable *>(m_itemToInspect.get()))
        kind = variable->kind() == QMVariableKindExpression ? QStringLiteral("Expression ")
               : variable->kind() == QMVariableKindFunction ? QStringLiteral("Function ")
                                                            : QStringLiteral("Variable ");
    const QString name = m_itemToInspect ? m_itemToInspect->name() : QString();
    // Passing both values to one arg call replaces them in a single pass, so a name that contains
    // %2 is shown literally.
    return m_usageArray.empty() ? QStringLiteral("%1'%2' is not used in this document.").arg(kind, name)
                                : QStringLiteral("%1'%2' is used here:").arg(kind, name);
}

// Brings the table, sentence, picture and size in line with m_usageArray. The reset comes first
// because row heights and heading widgets set before it would be lost.
void QMUsageViewController::updatePopOverContent()
{
    m_model->reload();
    m_table->clearSelection();
    for (int row = 0; row < int(m_usageArray.size()); ++row) {
        const bool heading = isHeading(m_usageArray[size_t(row)].get());
        m_table->verticalHeader()->resizeSection(row, heading ? kHeadingHeight : kPlaceHeight);
        // The table takes ownership of the header widget and deletes it at the next reset.
        if (heading)
            m_table->setIndexWidget(m_model->index(row, 0),
                                    new QMGroupTableHeader(nameOfThing(m_usageArray[size_t(row)].get())));
    }
    m_title->setText(sentence());
    const QImage thumbnail = m_itemToInspect ? qm::toQImage(m_itemToInspect->thumbnail()) : QImage();
    m_image->setPixmap(thumbnail.isNull() ? QPixmap() : QPixmap::fromImage(thumbnail));
    if (!m_usageArray.empty()) {
        m_table->show();
        // The height starts at 43 for the title row and grows with the first kMaximumGrowingRows
        // rows, headings included; further rows are reached by scrolling.
        int height = 43;
        for (size_t row = 0; row < std::min<size_t>(m_usageArray.size(), kMaximumGrowingRows); ++row)
            height += isHeading(m_usageArray[row].get()) ? kHeadingHeight : kPlaceHeight;
        m_contentSize = {kWidth, height};
    } else {
        m_table->hide();
        const int sentenceWidth = QFontMetrics(m_title->font()).horizontalAdvance(m_title->text());
        // The width follows the sentence between 100 and kWidth: a sentence 30 wide gives 100, and
        // one 200 wide gives 250 unless kWidth is less.
        m_contentSize = {std::min(kWidth, std::max(100, sentenceWidth + 50)), 43};
    }
    setFixedSize(m_contentSize);
    if (m_popover)
        m_popover->setContentSize(m_contentSize);
}

// Builds the popover on the first call and returns the same one afterwards, so the parent counts
// only that first time.
QMPopover *QMUsageViewController::makePopover(QWidget *parent)
{
    if (m_popover)
        return m_popover;
    m_popover = new QMPopover(parent);
    m_popover->setObjectName(QStringLiteral("usagePopover"));
    m_popover->setAppearance(QMInterfacePalette::popoverAppearance());
    m_popover->setContentWidget(this);
    m_popover->popoverShouldClose = [this] { return popoverShouldClose(); };
    m_popover->popoverWillShow = [this] { updatePopOverContent(); };
    // The popover takes the keys, so the arrows move through its places, not the list's rows.
    m_popover->popoverDidShow = [this] {
        m_popover->activateWindow();
        // With no places the table is hidden and cannot take the focus, so this widget takes it
        // instead.
        if (m_table->isVisible())
            m_table->setFocus(Qt::PopupFocusReason);
        else
            setFocus(Qt::PopupFocusReason);
    };
    // Escape, as the application's event monitor announces it.
    m_escapeObserver = qm::NotificationCenter::ScopedObserver(
        qm::NotificationCenter::defaultCenter(), QStringLiteral("QMEscapeObservingContext"), nullptr,
        [this](const qm::Notification &) {
            if (m_popover && m_popover->isShown())
                close();
        });
    return m_popover;
}

// Serves both opening and switching items. The item is set before the popover is shown, since
// popoverWillShow lays out from m_usageArray. A popover already on screen is not moved to the new
// rect; only its content changes.
void QMUsageViewController::showUsageForItem(const QMLibraryItemPtr &item, QWidget *list, const QRect &rect)
{
    m_inspectedList = list;
    makePopover(list ? list->window() : nullptr);
    setItemToInspect(item);
    if (!m_popover->isShown() && list)
        m_popover->showRelativeToRect(rect, list, Qt::RightEdge);
    else
        updatePopOverContent();
}

void QMUsageViewController::close()
{
    if (m_popover)
        m_popover->closeDirectly();
}

// Answers no while the pointer is over the inspected list, so the popover can stay up as the user
// picks another item there. Without a list it may close at once.
bool QMUsageViewController::popoverShouldClose() const
{
    if (!m_inspectedList)
        return true;
    // Through the pointer source, which tests can replace.
    const qm::Point at = QMControlDrawing::pointerInView(m_inspectedList, true);
    return !QRectF(m_inspectedList->rect()).contains(QPointF(at.x, at.y));
}

// Selecting from code has the same effect as a click, since the selection change leads to
// goToThing. Headings and rows out of range are ignored.
void QMUsageViewController::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount({}) || isHeading(m_usageArray[size_t(row)].get()))
        return;
    m_table->selectRow(row);
}

void QMUsageViewController::rowSelectionChanged()
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // Clearing the selection also arrives here, with no rows, and must not navigate.
    if (rows.isEmpty() || !m_document || size_t(rows.front().row()) >= m_usageArray.size())
        return;
    goToThing(*m_document, m_usageArray[size_t(rows.front().row())]);
}

// Handles graphics, canvases, desks and the Stylebook. Colors, gradients, shadows and variables
// match no branch, so selecting their rows leaves the document as it is.
void QMUsageViewController::goToThing(QMDocument &document, const Thing &thing)
{
    const auto deskOf = [](QMCanvas *canvas) -> std::shared_ptr<QMDesk> {
        return canvas && canvas->desk() ? std::static_pointer_cast<QMDesk>(canvas->desk()->shared_from_this())
                                        : nullptr;
    };
    if (auto graphic = std::dynamic_pointer_cast<QMGraphic>(thing)) {
        auto *canvas = dynamic_cast<QMCanvas *>(graphic->canvas());
        // Returning before beginChanges keeps the begin and end calls paired.
        if (!canvas)
            return;
        document.setShowCanvas(true);
        document.beginChanges();
        // The steps go from the outside in: desk, canvas, enclosing group, then the graphic. A
        // canvas without a desk skips the first two.
        if (const auto desk = deskOf(canvas)) {
            document.setSelectedDesk(desk);
            desk->setSingleSelectedCanvas(std::static_pointer_cast<QMCanvas>(canvas->shared_from_this()));
        }
        // A graphic whose parent is not a QMGroup makes the cast null, so no group is active when
        // it is selected.
        canvas->setActiveGroup(dynamic_cast<QMGroup *>(graphic->group()));
        canvas->setSelection({graphic});
        document.endChanges();
    } else if (auto canvas = std::dynamic_pointer_cast<QMCanvas>(thing)) {
        document.setShowCanvas(true);
        document.beginChanges();
        if (const auto desk = deskOf(canvas.get())) {
            document.setSelectedDesk(desk);
            desk->setSingleSelectedCanvas(canvas);
        }
        document.endChanges();
    } else if (auto desk = std::dynamic_pointer_cast<QMDesk>(thing)) {
        document.setShowCanvas(true);
        document.beginChanges();
        document.setSelectedDesk(desk);
        document.endChanges();
    } else if (isStylebookRow(thing.get())) {
        document.beginChanges();
        document.setShowCanvas(false);
        document.endChanges();
    }
}
