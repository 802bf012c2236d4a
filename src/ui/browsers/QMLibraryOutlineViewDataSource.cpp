/*
 * Answers what the sidebar's outlines ask about their rows and carries their drags and drops
 * through to the library. Rows are read from the sidebar controller's lists at each call: colours
 * form a tree by their parent colour, the other kinds are flat and have children only at the null
 * root. writeItems remembers the dragged items and marks its mime data as local. termsOf then
 * sorts out what a drag offers, for validateDrop, which turns the proposal into a parent and child
 * index, and again for acceptDrop, which expects that corrected position. A drop within the
 * sidebar reorders a copy of the list and hands it back whole; foreign data is added through the
 * document, the importers or the sidebar.
 */
#include "ui/browsers/QMLibraryOutlineViewDataSource.h"

#include <typeinfo>
#include <unordered_set>

#include <QColor>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include "document/QMDocument.h"
#include "foundation/ColorAdditions.h"
#include "import/QMAdobeColorImporter.h"
#include "import/QMImageImporter.h"
#include "import/QMImportProgressController.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMShadow.h"
#include "platform/qt/MimeDataPasteboard.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/browsers/QMLibraryOutlineView.h"
#include "ui/browsers/QMLibrarySidebarViewController.h"

// Null without a sidebar controller; acceptDrop gives up in that case.
QMLibrary *QMLibraryOutlineViewDataSource::library() const
{
    return m_libraryViewController ? m_libraryViewController->library() : nullptr;
}

// A null outline matches no kind, so callers need not check for it first. The three tests below
// follow the same rule.
bool QMLibraryOutlineViewDataSource::isColorOutlineView(const QMLibraryOutlineView *outline) const
{
    return outline && m_libraryViewController && outline == m_libraryViewController->colorOutlineView();
}

bool QMLibraryOutlineViewDataSource::isGradientOutlineView(const QMLibraryOutlineView *outline) const
{
    return outline && m_libraryViewController && outline == m_libraryViewController->gradientOutlineView();
}

bool QMLibraryOutlineViewDataSource::isShadowOutlineView(const QMLibraryOutlineView *outline) const
{
    return outline && m_libraryViewController && outline == m_libraryViewController->shadowOutlineView();
}

bool QMLibraryOutlineViewDataSource::isImageOutlineView(const QMLibraryOutlineView *outline) const
{
    return outline && m_libraryViewController && outline == m_libraryViewController->imageOutlineView();
}

const QMLibraryItemList &QMLibraryOutlineViewDataSource::itemsOfOutline(const QMLibraryOutlineView *outline) const
{
    // Gives the returned reference something lasting to refer to when there is no sidebar.
    static const QMLibraryItemList none;
    if (!m_libraryViewController)
        return none;
    return m_libraryViewController->itemsOfKind(m_libraryViewController->kindOfView(outline));
}

// Null means "at the root" to the callers, and covers a null item, an item that is not a plain
// QMColor and a colour that is not derived.
const QMLibraryItemPtr &QMLibraryOutlineViewDataSource::parentOfColor(const QMLibraryItemPtr &item)
{
    static const QMLibraryItemPtr none;
    if (!item)
        return none;
    // Exactly a colour, no subclass.
    const QMLibraryItem &object = *item;
    // The reference makes typeid report the dynamic type; equality is what allows the static_cast
    // that follows.
    if (typeid(object) != typeid(QMColor))
        return none;
    const auto *color = static_cast<const QMColor *>(&object);
    if (!color->isDerived())
        return none;
    return color->parentColor();
}

int QMLibraryOutlineViewDataSource::numberOfChildrenOfColor(const QMLibraryItemPtr &parent, const QMLibraryItemList &colors)
{
    int count = 0;
    // The comparison adds 1 or 0, so a null parent counts the colours that parentOfColor places at
    // the root.
    for (const auto &color : colors)
        count += parentOfColor(color) == parent;
    return count;
}

QMLibraryItemPtr QMLibraryOutlineViewDataSource::childOfColor(const QMLibraryItemPtr &parent, int index,
                                                              const QMLibraryItemList &colors)
{
    // The index is only decremented on a child of that parent, since && stops before it otherwise.
    // With index 1 the first child lowers it to 0 and the second is returned. An index past the
    // last child, or a negative one, ends in null.
    for (const auto &color : colors)
        if (parentOfColor(color) == parent && index-- == 0)
            return color;
    return nullptr;
}

// Counts the siblings that precede the colour in the flat list; -1 if the colour is not listed. In
// A, B (derived from A), C, the answer for C is 1: A counts as a root sibling, B does not.
int QMLibraryOutlineViewDataSource::indexOfChildColor(const QMLibraryItemPtr &color, const QMLibraryItemList &colors)
{
    const QMLibraryItemPtr parent = parentOfColor(color);
    int index = 0;
    for (const auto &other : colors) {
        if (other == color)
            return index;
        index += parentOfColor(other) == parent;
    }
    return -1;
}

// Keeps the order of the input and drops what asColor does not recognise.
QMLibraryItemList QMLibraryOutlineViewDataSource::colorItemsFromArray(const QMLibraryItemList &items)
{
    QMLibraryItemList colors;
    for (const auto &item : items)
        if (QMColor::asColor(item))
            colors.push_back(item);
    return colors;
}

// Children in list order, which indexOfChild and lastItemOfTree build on. The list itself is flat,
// so a colour's children need not stand next to it.
QMLibraryItemList QMLibraryOutlineViewDataSource::children(const QMLibraryOutlineView *outline,
                                                           const QMLibraryItemPtr &item) const
{
    const QMLibraryItemList &items = itemsOfOutline(outline);
    // In the flat lists every item is a child of the root, and an item has no children.
    if (!isColorOutlineView(outline))
        return item ? QMLibraryItemList() : items;
    // A colour whose parent is not in the list (a system colour) is shown at the root, as the
    // sidebar's hierarchy places it.
    std::unordered_set<const QMLibraryItem *> listed;
    // Raw pointers suffice as keys here, because the set is used only for lookups within this
    // call. It spares a search of the whole list for each colour's parent.
    for (const auto &color : items)
        listed.insert(color.get());
    QMLibraryItemList result;
    for (const auto &color : items) {
        QMLibraryItemPtr parent = parentOfColor(color);
        if (parent && !listed.count(parent.get()))
            parent = nullptr;
        // With a null item this collects the root: for A and B, where B derives from an unlisted
        // colour, both are returned and B has index 1.
        if (parent == item)
            result.push_back(color);
    }
    return result;
}

int QMLibraryOutlineViewDataSource::numberOfChildrenOfItem(const QMLibraryOutlineView *outline,
                                                           const QMLibraryItemPtr &item) const
{
    if (isColorOutlineView(outline))
        return numberOfChildrenOfColor(item, itemsOfOutline(outline));
    return item ? 0 : int(itemsOfOutline(outline).size());
}

QMLibraryItemPtr QMLibraryOutlineViewDataSource::child(const QMLibraryOutlineView *outline, int index,
                                                       const QMLibraryItemPtr &item) const
{
    const QMLibraryItemList &items = itemsOfOutline(outline);
    if (isColorOutlineView(outline))
        return childOfColor(item, index, items);
    // Only the root of a flat list has children; an index outside 0 to size - 1 gives null.
    if (item || index < 0 || index >= int(items.size()))
        return nullptr;
    return items[std::size_t(index)];
}

// The position among the children as children() lists them, or -1 if the child is not under that
// parent.
int QMLibraryOutlineViewDataSource::indexOfChild(const QMLibraryOutlineView *outline, const QMLibraryItemPtr &child,
                                                 const QMLibraryItemPtr &parent) const
{
    const QMLibraryItemList siblings = children(outline, parent);
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == child)
            return int(i);
    return -1;
}

// Follows the last child downwards until an item has none. If A holds B and C, and C holds D, the
// answer for A is D. An item without children is its own answer, so a null item yields null when
// the root is empty. acceptDrop uses this to find the place behind a whole subtree.
QMLibraryItemPtr QMLibraryOutlineViewDataSource::lastItemOfTree(const QMLibraryOutlineView *outline,
                                                                const QMLibraryItemPtr &item) const
{
    const QMLibraryItemList kids = children(outline, item);
    if (kids.empty())
        return item;
    return lastItemOfTree(outline, kids.back());
}

// ---- Drag and drop ---------------------------------------------------------------------

namespace {

// The data of the last drag written in this process. Another process can offer the same
// types, but never this object.
QPointer<const QMimeData> &lastLocalDragData()
{
    // The QPointer clears itself when the data is destroyed, so later data that happens to reuse
    // the address is not taken for this drag. Being static, it is shared by the data sources of
    // the whole process.
    static QPointer<const QMimeData> data;
    return data;
}

// Keeps the type written by writeItems in step with the outline's kind. Kinds without a case of
// their own get the variables type.
QString localDragTypeOfKind(QMLibrarySidebarViewController::Kind kind)
{
    switch (kind) {
    case QMLibrarySidebarViewController::ColorKind:
        return QMLibraryOutlineViewDataSource::colorsLocalDragType();
    case QMLibrarySidebarViewController::GradientKind:
        return QMLibraryOutlineViewDataSource::gradientsLocalDragType();
    case QMLibrarySidebarViewController::ShadowKind:
        return QMLibraryOutlineViewDataSource::shadowsLocalDragType();
    case QMLibrarySidebarViewController::ImageKind:
        return QMLibraryOutlineViewDataSource::imagesLocalDragType();
    default:
        return QMLibraryOutlineViewDataSource::variablesLocalDragType();
    }
}

bool offers(const QMimeData *data, const QString &type)
{
    // Formats are looked up under the name MimeDataPasteboard gives the type, the same mapping
    // writeItems uses to store them. Null data offers nothing.
    return data && data->hasFormat(qm::MimeDataPasteboard::formatForType(type));
}

// A new item of the same kind and look under the item's own name (made free by the library);
// a derived colour becomes plain.
QMLibraryItemPtr copyOfItem(QMLibrary &library, const QMLibraryItemPtr &item)
{
    // Only the resulting colour value is passed on, not the parent or the operation, which is why
    // a derived colour loses its link.
    if (auto *color = QMColor::asColor(item))
        return library.addColorWithName(item->name(), color->nsColor());
    // Colours and locations travel in two lists matched by position, so both must gain one entry
    // per step.
    if (auto gradient = std::dynamic_pointer_cast<QMGradient>(item)) {
        QMLibraryItemList colors;
        std::vector<double> locations;
        for (const auto &step : gradient->mainColors()) {
            colors.push_back(step->color());
            locations.push_back(step->location());
        }
        return library.addGradientWithName(item->name(), colors, locations);
    }
    if (auto shadow = std::dynamic_pointer_cast<QMShadow>(item))
        return library.addShadowWithName(item->name(), shadow->color(), shadow->xOffset(), shadow->yOffset(),
                                         shadow->blurRadius(), shadow->opacity());
    // The image is first added by name alone and then receives the resources of the original.
    if (auto image = std::dynamic_pointer_cast<QMImage>(item)) {
        auto copy = library.addImageWithName(item->name());
        if (auto *added = dynamic_cast<QMImage *>(copy.get()))
            added->setImageResources(image->imageResources());
        return copy;
    }
    // Other kinds have no copy; the caller leaves them out.
    return nullptr;
}

} // namespace

// What one drag offers to one outline. validateDrop and acceptDrop both derive it through termsOf,
// so they judge the same data alike. The defaults describe a drag without data: foreign and
// offering nothing.
struct QMLibraryOutlineViewDataSource::Terms {
    bool color = false;   // the platform's colour
    bool foreign = true;  // not from an outline of this sidebar
    bool library = false; // the library type
    // Counted only for foreign library data; they stay 0 for a drag from this sidebar, whose items
    // are in m_draggedItems.
    int colors = 0, gradients = 0, shadows = 0, images = 0;
    // True only for data written in this process. That can still be a foreign drag, when it comes
    // from an outline with another data source.
    bool colorsLocal = false, gradientsLocal = false, shadowsLocal = false, imagesLocal = false;
    // Asked only over the list that can import them: swatches over the colours, image files over
    // the images.
    bool swatchFiles = false, imageFiles = false;
    bool foreignLibrary() const { return foreign && library; }
};

// Compares the object, not its contents. The null check matters because the remembered pointer is
// itself null before the first drag and after its data is gone.
bool QMLibraryOutlineViewDataSource::isLocalDragData(const QMimeData *mimeData)
{
    return mimeData && mimeData == lastLocalDragData().data();
}

// Returns a new, unparented data object for the caller to pass on. Without a sidebar or items it
// is empty and is not registered as local, and the remembered items stay as they were.
QMimeData *QMLibraryOutlineViewDataSource::writeItems(QMLibraryOutlineView *outline, const QMLibraryItemList &items,
                                                      Qt::KeyboardModifiers modifiers)
{
    auto *data = new QMimeData();
    if (!m_libraryViewController || items.empty())
        return data;
    // A drop back into this sidebar works on these objects themselves instead of decoding the data
    // again.
    m_draggedItems = items;
    std::set<int> rows;
    for (const auto &item : items)
        if (const int row = outline->rowForItem(item.get()); row >= 0)
            rows.insert(row);
    // The selection is replaced by the dragged rows and then reported to the sidebar. Items that
    // have no row are skipped.
    outline->selectRowIndexes(rows, false);
    m_libraryViewController->updateSelectionForTableView(outline);

    // The identifiers, for the Stylebook catalog, under the local type of the outline's kind.
    QByteArray identifiers;
    {
        QDataStream stream(&identifiers, QIODevice::WriteOnly);
        QStringList list;
        for (const auto &item : items)
            list << item->identifier();
        stream << list;
    }
    data->setData(qm::MimeDataPasteboard::formatForType(localDragTypeOfKind(m_libraryViewController->kindOfView(outline))),
                  identifiers);
    // Mime data holds a single colour, so the first item stands for the whole drag.
    auto *first = QMColor::asColor(items.front());
    if (isColorOutlineView(outline) && first)
        data->setColorData(QMControlDrawing::qColor(first->nsColor()));
    // Colours offer their code to other applications, unless the command key is down.
    if (first && !(modifiers & Qt::ControlModifier)) {
        QString text;
        const int system = m_libraryViewController->document()->operatingSystem();
        // The two-argument arg() fills both places in one pass, so a percent sign in the code
        // gathered so far is not taken for a placeholder.
        for (const auto &item : items)
            if (auto *color = QMColor::asColor(item))
                text = QStringLiteral("%1\n%2").arg(text, qm::codeExpressionForTarget(color->nsColor(), system));
        data->setText(text);
    }
    // The full library data goes along as well; it is what outlines of another data source read,
    // through the foreign branch of termsOf.
    QMLibraryItemSet set;
    for (const auto &item : items)
        set.insert(item);
    data->setData(qm::MimeDataPasteboard::formatForType(QMDocument::libraryPasteboardType()),
                  QMDocument::pasteboardDataWithLibraryItems(set, library()));
    // From here on isLocalDragData recognises this drag; without it termsOf would ignore the local
    // types written above.
    lastLocalDragData() = data;
    return data;
}

// Drops the key of the decoded class names. The cache compares only the address of the data, which
// a new drag may share with an old one, so this has to run when a drag enters.
void QMLibraryOutlineViewDataSource::draggingEntered()
{
    m_decodedMimeData = nullptr;
}

// Releases the dragged items and repaints, so that nothing of the finished drag remains on show.
// The outline may be null.
void QMLibraryOutlineViewDataSource::draggingSessionEnded(QMLibraryOutlineView *outline)
{
    m_draggedItems.clear();
    m_isDragging = false;
    if (outline)
        outline->viewport()->update();
}

QMLibraryOutlineViewDataSource::Terms QMLibraryOutlineViewDataSource::termsOf(QMLibraryOutlineView *outline,
                                                                              const Drag &drag)
{
    Terms terms;
    const QMimeData *data = drag.mimeData;
    if (!data)
        return terms;
    const auto *sourceOutline = qobject_cast<const QMLibraryOutlineView *>(drag.source);
    // Being in the same process is not enough: an outline served by another data source counts as
    // foreign, since m_draggedItems here does not describe its items.
    terms.foreign = !sourceOutline || sourceOutline->dataSource() != this;
    terms.color = data->hasColor();
    terms.library = offers(data, QMDocument::libraryPasteboardType());
    // Local types count only for the data this process wrote: another application may offer
    // them too, and would steer a move of stale dragged items.
    const bool local = isLocalDragData(data);
    terms.colorsLocal = local && offers(data, colorsLocalDragType());
    terms.gradientsLocal = local && offers(data, gradientsLocalDragType());
    terms.shadowsLocal = local && offers(data, shadowsLocalDragType());
    terms.imagesLocal = local && offers(data, imagesLocalDragType());
    if (terms.foreign && terms.library) {
        // Decoded once per data object, as one drag may be validated many times before it is
        // dropped.
        if (m_decodedMimeData != data) {
            m_decodedClasses = QMDocument::libraryItemClassesOfPasteboardData(
                data->data(qm::MimeDataPasteboard::formatForType(QMDocument::libraryPasteboardType())));
            m_decodedMimeData = data;
        }
        // Each match adds 1: two colour names and one image name give colors 2 and images 1. Other
        // names are ignored.
        for (const QString &name : m_decodedClasses) {
            terms.colors += name == QMLibrary::colorClassName();
            terms.gradients += name == QMLibrary::gradientClassName();
            terms.shadows += name == QMLibrary::shadowClassName();
            terms.images += name == QMLibrary::imageClassName();
        }
    }
    const qm::MimeDataPasteboard pasteboard(data);
    if (isColorOutlineView(outline))
        terms.swatchFiles = QMImporter::isPasteboardSupported(pasteboard, QMAdobeColorImporter::className());
    if (isImageOutlineView(outline))
        terms.imageFiles = QMImporter::isPasteboardSupported(pasteboard, QMImageImporter::className());
    return terms;
}

// item and childIndex carry the outline's proposal in and the corrected position out; they are
// written only when the drop is acceptable. A null item is the root.
QMLibraryOutlineViewDataSource::Operation QMLibraryOutlineViewDataSource::validateDrop(QMLibraryOutlineView *outline,
                                                                                     const Drag &drag,
                                                                                     QMLibraryItemPtr *item,
                                                                                     int *childIndex)
{
    const Terms t = termsOf(outline, drag);
    // Foreign drags count as 0 items, so leftovers in m_draggedItems cannot influence the checks
    // below.
    const std::size_t dragged = t.foreign ? 0 : m_draggedItems.size();
    bool considered = false;
    // Besides its own kind, a list takes what can be turned into it: two or more local colours
    // become a gradient, exactly one becomes a shadow. A bare foreign colour counts for the colour
    // list only if the data brings no library colours, which would be preferred.
    if (isColorOutlineView(outline))
        considered = (t.colorsLocal && !t.foreignLibrary()) || (t.foreignLibrary() && t.colors > 0) ||
                     (t.color && t.colors == 0 && t.foreign) || t.swatchFiles;
    else if (isGradientOutlineView(outline))
        considered = (t.colorsLocal && dragged > 1) || t.gradientsLocal || (t.foreignLibrary() && t.gradients > 0);
    else if (isShadowOutlineView(outline))
        considered = (t.colorsLocal && dragged == 1) || (t.shadowsLocal && !t.foreign) ||
                     (t.foreignLibrary() && t.shadows > 0);
    else if (isImageOutlineView(outline))
        considered = t.imagesLocal || (t.foreignLibrary() && t.images > 0) || t.imageFiles;
    if (!considered)
        return None;

    Operation operation = Generic;
    QMLibraryItemPtr target = *item;
    int index = *childIndex;
    // A proposal that names an item is turned into a position between rows, chosen by the half of
    // the row under the mouse. For a row at y 48 with height 24 the middle is 60, so a mouse at 65
    // means below.
    if (target) {
        const QRect row = outline->rectOfRow(outline->rowForItem(target.get()));
        const bool below = drag.mouseY > row.y() + row.height() / 2.0;
        auto *first = dragged ? QMColor::asColor(m_draggedItems.front()) : nullptr;
        if (first && QMColor::asColor(target)) {
            // A colour without children cannot be told from a plain row, so the drop goes beside
            // it, under the same parent. A colour that has children stays the target, with the
            // index as proposed.
            if (numberOfChildrenOfItem(outline, target) == 0) {
                const QMLibraryItemPtr parent = parentOfColor(target);
                index = indexOfChild(outline, target, parent) + (below ? 1 : 0);
                target = parent;
            }
            // A single dragged colour that refuses the new parent rejects the whole drag.
            for (const auto &each : m_draggedItems)
                if (auto *color = QMColor::asColor(each); color && !color->isValidParentColor(target))
                    operation = None;
        } else {
            // Flat lists, and drags without a colour of this sidebar in front, are placed at the
            // root. Over the item at index 2, the upper half gives 2 and the lower half 3.
            index = indexOfChild(outline, target, nullptr) + (below ? 1 : 0);
            target = nullptr;
        }
    }
    // -1 still means "onto the target" instead of a place between children, and such a drop is
    // refused.
    if (index == -1)
        operation = None;
    // Comes after the refusals on purpose: acceptDrop appends foreign items whatever the position,
    // so a missing index does not matter for them.
    if (t.foreign && (t.library || t.color))
        operation = Copy;
    m_isDropAcceptable = operation != None;
    // Sets at most the entry of this outline's kind and clears the others, so that a verdict for
    // one list does not show in another.
    for (int kind = 0; kind < 4; ++kind)
        m_kindAcceptable[kind] = m_isDropAcceptable && m_libraryViewController &&
                                 m_libraryViewController->kindOfView(outline) == kind;
    if (operation == None)
        return None;
    *item = target;
    *childIndex = index;
    // Only reached by acceptable drops, so holding Alt cannot revive a refused one. acceptDrop
    // checks the same modifier to decide between copying and moving.
    if ((drag.modifiers & Qt::AltModifier) || t.imageFiles || t.swatchFiles)
        return Copy;
    return operation;
}

// Takes the target and index that validateDrop produced. Returns true on every path, even when
// there is no library, document or data to work with.
bool QMLibraryOutlineViewDataSource::acceptDrop(QMLibraryOutlineView *outline, const Drag &drag,
                                                const QMLibraryItemPtr &target, int childIndex)
{
    const Terms t = termsOf(outline, drag);
    QMLibrary *lib = library();
    QMDocument *document = m_libraryViewController ? m_libraryViewController->document() : nullptr;
    if (!lib || !document || !drag.mimeData)
        return true;
    const bool colorsForGradient = isGradientOutlineView(outline) && t.colorsLocal && m_draggedItems.size() > 1;
    const bool colorForShadow = isShadowOutlineView(outline) && t.colorsLocal && m_draggedItems.size() == 1;
    // The same test as in validateDrop; library colours in the data take precedence over the bare
    // colour.
    const bool plainColor = isColorOutlineView(outline) && t.color && t.colors == 0 && t.foreign;
    m_isDragging = false;
    const QMLibrarySidebarViewController::Kind kind = m_libraryViewController->kindOfView(outline);
    // A copy of the present order. The moves below edit only this copy, and the library receives
    // it in one piece at the end.
    QMLibraryItemList working = itemsOfOutline(outline);
    // Also a copy, so that the placement does not depend on m_draggedItems staying unchanged while
    // the library is altered.
    const QMLibraryItemList dragged = m_draggedItems;
    const auto isDragged = [&](const QMLibraryItemPtr &item) {
        return std::find(dragged.begin(), dragged.end(), item) != dragged.end();
    };

    // The element the drop goes before.
    QMLibraryItemPtr anchor;
    if (isColorOutlineView(outline)) {
        // Steps over dragged children, because they leave their place and cannot mark a position.
        // With children A, B, C and B dropped at index 1, the anchor becomes C and B returns to
        // its old place. A null anchor means behind the last child.
        for (int index = childIndex; index >= 0; ++index) {
            anchor = childOfColor(target, index, working);
            if (!anchor || !isDragged(anchor))
                break;
        }
    } else if (childIndex >= 0 && std::size_t(childIndex) < working.size()) {
        // Here the anchor may itself be dragged; the placement loop handles that through the item
        // before it. An index at the end leaves the anchor null.
        anchor = working[std::size_t(childIndex)];
    }

    // Every path from here has to close this batch before it returns.
    lib->beginChanges();
    if (t.foreign) {
        // From elsewhere: appended, whatever the position.
        if (plainColor) {
            // The colour is carried over as red, green, blue and alpha fractions from 0 to 1.
            const QColor color = drag.mimeData->colorData().value<QColor>();
            lib->endChanges();
            m_libraryViewController->addColorWithNSColor(
                qm::Color::rgb(color.redF(), color.greenF(), color.blueF(), color.alphaF()));
            return true;
        }
        const qm::MimeDataPasteboard pasteboard(drag.mimeData);
        // Files win over library data in the same drag. imageFiles is set only over the image
        // list, so the choice of importer follows from the outline.
        if (t.imageFiles || t.swatchFiles) {
            QMImporter::importPasteboard(pasteboard, *document, nullptr, {0, 0},
                                         QMImportProgressController::forDocument(*document),
                                         t.imageFiles ? QMImageImporter::className() : QMAdobeColorImporter::className());
        } else {
            document->addLibraryItemsWithPasteboardData(
                drag.mimeData->data(qm::MimeDataPasteboard::formatForType(QMDocument::libraryPasteboardType())));
        }
        lib->endChanges();
        return true;
    }

    if (drag.modifiers & Qt::AltModifier) {
        // Closes the still empty batch; the copies get one of their own.
        lib->endChanges();
        // Copies, appended under free names, selected.
        QMLibraryItemList copies;
        lib->beginChanges();
        for (const auto &item : dragged)
            if (auto copy = copyOfItem(*lib, item))
                copies.push_back(copy);
        lib->endChanges();
        // Rows are looked up once the batch has ended. A copy that has no row is left out of the
        // selection.
        std::set<int> rows;
        for (const auto &copy : copies)
            if (const int row = outline->rowForItem(copy.get()); row >= 0)
                rows.insert(row);
        outline->selectRowIndexes(rows, false);
        m_libraryViewController->updateSelectionForTableView(outline);
        return true;
    }

    QMLibraryItemList toPlace;
    // Colours dropped on another list are not moved: they make one new shadow or gradient, which
    // is then placed like a dragged item.
    if (colorForShadow) {
        if (auto shadow = m_libraryViewController->addShadowWithColor(dragged.front()))
            toPlace.push_back(shadow);
        // Read again, since adding the shadow changed the list. The anchor remains usable because
        // it is an item and not an index.
        working = itemsOfOutline(outline);
    } else if (colorsForGradient) {
        if (auto gradient = m_libraryViewController->addGradientWithColors(dragged))
            toPlace.push_back(gradient);
        working = itemsOfOutline(outline);
    } else {
        toPlace = dragged;
    }
    for (const auto &item : toPlace) {
        // The neighbour before the anchor has to be found before the item is erased. In A, B, C
        // with B dropped at index 1, B is its own anchor: erasing it leaves A, C, and the
        // neighbour A puts it back between them.
        const auto anchorAt = std::find(working.begin(), working.end(), anchor);
        const QMLibraryItemPtr before = anchor && anchorAt != working.begin() && anchorAt != working.end() ? *(anchorAt - 1) : nullptr;
        // Taking the item out first keeps it from appearing twice, and invalidates the iterators
        // found above; hence the fresh searches below.
        working.erase(std::remove(working.begin(), working.end(), item), working.end());
        if (!anchor) {
            if (isColorOutlineView(outline)) {
                // After the target's last child, else after the target, else at the start.
                auto at = working.begin();
                if (const QMLibraryItemPtr last = lastItemOfTree(outline, target)) {
                    // The last item can be the very one just erased; it is then no longer found,
                    // and the item goes to the end of the list.
                    const auto found = std::find(working.begin(), working.end(), last);
                    at = found == working.end() ? working.end() : found + 1;
                }
                working.insert(at, item);
            } else {
                working.push_back(item);
            }
        } else if (const auto stillThere = std::find(working.begin(), working.end(), anchor); stillThere != working.end()) {
            // The usual case: the anchor was not the item being placed, so the item goes directly
            // before it.
            working.insert(stillThere, item);
        } else if (const auto after = std::find(working.begin(), working.end(), before); before && after != working.end()) {
            working.insert(after + 1, item);
        } else {
            // No neighbour either: the anchor was the first of the list, so the item returns to
            // the start.
            working.insert(working.begin(), item);
        }
        if (auto *color = QMColor::asColor(item)) {
            // The position in the list does not set the parent, so that is changed separately. A
            // colour dragged together with its parent keeps it: with A and its child B dragged,
            // only A is attached to the target. A null target stands for the root.
            const QMLibraryItemPtr parent = parentOfColor(item);
            if (parent != target && !isDragged(parent))
                color->setGuessedOperationOrNsColorWhileSettingParentColor(target);
        }
    }
    // Each setter takes the complete list in its new order. For other kinds the reordered copy is
    // dropped.
    switch (kind) {
    case QMLibrarySidebarViewController::ColorKind:
        lib->setColors(working);
        break;
    case QMLibrarySidebarViewController::GradientKind:
        lib->setGradients(working);
        break;
    case QMLibrarySidebarViewController::ShadowKind:
        lib->setShadows(working);
        break;
    case QMLibrarySidebarViewController::ImageKind:
        lib->setImages(working);
        break;
    default:
        break;
    }
    // Closes the batch opened before the branches, so the new order and the changed parents belong
    // to one change.
    lib->endChanges();
    return true;
}
