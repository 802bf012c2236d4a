/*
 * Keeps a library of colours, gradients, shadows, images and variables, names them for
 * expressions, tracks which item uses which, and reads and writes the whole as an archive. Edits
 * replace or extend one of five lists through setList or appendToList, which register undo, notify
 * the observer and drop the caches the edit makes stale. Look-ups by identifier, equivalence,
 * derived items, use counts and declaration order are built when first asked for and kept until
 * then. A value change travels to dependent items in one ordered pass, which is held back while an
 * archive is being read. Reading fills the lists first, then attaches the items, prepares the
 * constants, and only then checks and evaluates the variables.
 */
#include "library/QMLibrary.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "expressions/PLItemFactory.h"
#include "expressions/PLNode.h"
#include "foundation/StringAdditions.h"
#include "library/QMColor.h"
#include "library/QMLibraryItemMaker.h"
#include "library/QMLibraryObserver.h"
#include "library/QMNullItem.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"
#include "platform/UndoManager.h"

namespace {

// Copies a list of a derived pointer type into a list of base pointers, one by one through the
// iterators. The items themselves are shared, not copied, so a change through either list is seen
// in both.
template <class T>
QMLibraryItemList asItems(const std::vector<std::shared_ptr<T>> &list)
{
    return QMLibraryItemList(list.begin(), list.end());
}

// Compares the dynamic types exactly: an object of a subclass does not match one of its base
// class. replaceLibraryItem and the declaration walk both depend on this strictness.
bool sameClass(const QMLibraryItem &a, const QMLibraryItem &b)
{
    return typeid(a) == typeid(b);
}

// Uses a dynamic cast, so a subclass of QMVariable counts as a variable too, unlike the exact
// match in sameClass.
bool isVariable(const QMLibraryItem &item)
{
    return dynamic_cast<const QMVariable *>(&item) != nullptr;
}

// The strongly connected parts of the use graph reached from items that hold a cycle: two
// or more items, or one that uses itself. Tarjan's algorithm, iteratively, so long chains do
// not exhaust the stack; each part lists its items in the order they were met.
std::vector<QMLibraryItemList> cyclicComponents(const QMLibraryItemList &roots)
{
    // An index of -1 marks an item not met yet. lowLink is the smallest index the item is known to
    // lead back to, and onStack says whether the item is still on path, that is, not yet assigned
    // to a component.
    struct Node {
        int index = -1;
        int lowLink = 0;
        bool onStack = false;
    };
    // One suspended call of the recursive form: the item, a fixed copy of what it uses, and the
    // position of the next used item to look at.
    struct Frame {
        QMLibraryItemPtr item;
        std::vector<QMLibraryItemPtr> used;
        std::size_t next = 0;
    };
    std::unordered_map<const QMLibraryItem *, Node> nodes;
    std::vector<QMLibraryItemPtr> path;
    std::vector<QMLibraryItemList> result;
    int counter = 0;
    // Numbers the item, puts it on path and opens its frame. The push can move the frames in
    // memory, so a Frame reference taken before the call must not be used after it. References
    // into nodes stay valid, as an unordered_map keeps its elements in place when it grows.
    auto enter = [&](const QMLibraryItemPtr &item, std::vector<Frame> &frames) {
        Node &node = nodes[item.get()];
        node.index = node.lowLink = counter++;
        node.onStack = true;
        path.push_back(item);
        const auto used = item->usedLibraryItems();
        frames.push_back({item, std::vector<QMLibraryItemPtr>(used.begin(), used.end()), 0});
    };
    // A root reached from an earlier root already has an index and is skipped, so each item is
    // entered once however many roots lead to it.
    for (const auto &root : roots) {
        if (nodes[root.get()].index >= 0)
            continue;
        std::vector<Frame> frames;
        enter(root, frames);
        while (!frames.empty()) {
            Frame &frame = frames.back();
            Node &node = nodes[frame.item.get()];
            if (frame.next < frame.used.size()) {
                // The pointer is copied, not referenced: entering the child may reallocate frames
                // and take the used vector's frame with it.
                const auto child = frame.used[frame.next++];
                if (!child)
                    continue;
                // Three cases: an item not met is entered, an item still on path closes a loop and
                // lowers this item's lowLink, and an item met but off path belongs to a finished
                // component and is ignored.
                const Node &met = nodes[child.get()];
                if (met.index < 0)
                    enter(child, frames);
                else if (met.onStack)
                    node.lowLink = std::min(node.lowLink, met.index);
                continue;
            }
            // An item whose lowLink is its own index is the first met of its component, and
            // everything above it on path belongs to it. With A using B and B using A, A gets 0
            // and B gets 1; B sees A on path and drops to 0, so B closes nothing. A then still has
            // 0, and both are popped here.
            if (node.lowLink == node.index) {
                QMLibraryItemList component;
                QMLibraryItemPtr member;
                do {
                    member = path.back();
                    path.pop_back();
                    nodes[member.get()].onStack = false;
                    component.push_back(member);
                } while (member != frame.item);
                // A component of one is a cycle only if the item uses itself. Popping yields the
                // members last met first, hence the reversal before the part is stored.
                if (component.size() > 1 || frame.item->usedLibraryItems().contains(frame.item)) {
                    std::reverse(component.begin(), component.end());
                    result.push_back(std::move(component));
                }
            }
            // Hands the result to the parent frame, as a return from a recursive call would.
            // Without it, an item further up would not learn that its descendants lead back past
            // it, and would close a component too early.
            const int lowLink = node.lowLink;
            frames.pop_back();
            if (!frames.empty()) {
                Node &parent = nodes[frames.back().item.get()];
                parent.lowLink = std::min(parent.lowLink, lowLink);
            }
        }
    }
    return result;
}

} // namespace

// Built on the first call. The base class's descriptor is fetched inside the initializer, so it
// exists before this one whatever the order of static initialization.
const qm::KVClass &QMLibrary::staticKVClass()
{
    static const qm::KVClass cls("QMLibrary", &qm::KVObject::staticKVClass(), {});
    return cls;
}

const qm::KVClass &QMLibrary::kvClass() const
{
    return staticKVClass();
}

// Leaves the library without system colours and alert items. library() adds them for a new
// library, while an archived one gets them from initWithCoder, so a directly constructed QMLibrary
// is not ready for use.
QMLibrary::QMLibrary()
{
    m_constants = {{QStringLiteral("IS_RETINA"), qm::Value(false)}};
}

// Items are held by shared pointers and may outlive the library, while their link back to it is a
// plain pointer that would dangle. The link is cleared only where it still points here, because an
// item may have moved to another library.
QMLibrary::~QMLibrary()
{
    for (const auto &item : allItems())
        if (item->library() == this)
            item->setLibrary(nullptr);
    // allItems() leaves out the system colours and the alert items, so they need their own passes.
    for (const auto &item : m_systemColors)
        if (item->library() == this)
            item->setLibrary(nullptr);
    for (const auto *alert : {&m_alertColor, &m_alertGradient, &m_alertShadow, &m_alertImage})
        if (*alert && (*alert)->library() == this)
            (*alert)->setLibrary(nullptr);
}

// The order counts: the constants prepared last refer to the alert items that
// initializeSystemItems makes.
QMLibrary::Ptr QMLibrary::library()
{
    auto library = std::make_shared<QMLibrary>();
    library->initializeSystemItems();
    library->prepareConstants();
    return library;
}

// Gives null instead of throwing when no shared pointer owns this library. Callers use that to
// leave out undo registration, since an undo step needs a library it can keep alive.
std::shared_ptr<QMLibrary> QMLibrary::sharedLibrary()
{
    return std::static_pointer_cast<QMLibrary>(weak_from_this().lock());
}

// The system colours must be set first, because the four colours below are found among them by
// name, and the alert items are then built from those. A name that is not found leaves its member
// null, and makeAlertItems skips what would need it.
void QMLibrary::initializeSystemItems()
{
    QMLibraryItemMaker *maker = QMLibraryItemMaker::shared();
    QMLibraryItemList colors;
    if (maker)
        colors = maker->systemColors(this);
    // systemColorWithName and the destructor dereference every entry without a test, so null
    // entries must not get into the list.
    std::erase(colors, nullptr);
    setSystemColors(colors);
    // System colours take part in the equivalence index, so an index built before them no longer
    // matches.
    m_equivalenceHashesValid = false;
    m_blackColor = systemColorWithName(QStringLiteral("blackColor"));
    m_grayColor = systemColorWithName(QStringLiteral("grayColor"));
    m_whiteColor = systemColorWithName(QStringLiteral("whiteColor"));
    m_alertColor = systemColorWithName(QStringLiteral("redColor"));
    m_nullItem = QMNullItem::nullItem();
    makeAlertItems(true, true, true);
}

// Each flag asks for one item to be made and replaces the one held; a false flag leaves the member
// alone. initWithCoder uses this to make just the items an archive did not supply. Without a maker
// nothing changes.
void QMLibrary::makeAlertItems(bool gradient, bool shadow, bool image)
{
    QMLibraryItemMaker *maker = QMLibraryItemMaker::shared();
    if (!maker)
        return;
    // Runs from black at location 0.0 to the alert colour at 1.0, and needs both colours.
    if (gradient && m_blackColor && m_alertColor)
        m_alertGradient = maker->gradientWithName(QStringLiteral("alertGradient"), {m_blackColor, m_alertColor},
                                                  {0.0, 1.0}, this);
    if (shadow && m_alertColor)
        m_alertShadow = maker->shadowWithName(QStringLiteral("alertShadow"), m_alertColor, 5, 5, 10, 1, this);
    if (image)
        m_alertImage = maker->imageWithName(QStringLiteral("alertImage"), this);
}

// Must run after the alert items exist, since their pointers are captured as values here.
// setConstants takes the map as the complete set, so a constant added earlier through
// setValueForConstant and not named here is gone afterwards.
void QMLibrary::prepareConstants()
{
    // A missing item becomes an empty value rather than a value that wraps a null pointer.
    auto item = [](const QMLibraryItemPtr &p) { return p ? qm::Value(p) : qm::Value(); };
    setConstants({
        {QStringLiteral("IS_RETINA"), qm::Value(false)},
        {QStringLiteral("MISSING_COLOR"), item(m_alertColor)},
        {QStringLiteral("MISSING_GRADIENT"), item(m_alertGradient)},
        {QStringLiteral("MISSING_SHADOW"), item(m_alertShadow)},
        {QStringLiteral("MISSING_IMAGE"), item(m_alertImage)},
    });
}

// equivalentItemOrAddedItem answers with this item in place of any null item it is given. If it is
// reset to nullptr, the given null item is handed back instead.
void QMLibrary::setNullItem(std::shared_ptr<QMNullItem> item)
{
    m_nullItem = std::move(item);
}

// Lists

template <class List>
void QMLibrary::setList(List &list, const List &newList, const QString &className, const QString &actionName,
                        bool usageStructure, void (QMLibrary::*setter)(const List &))
{
    // The undo step keeps the old list and a strong pointer to the library, and calls the public
    // setter. As that setter comes back through here, undoing registers the opposite step, which
    // is what makes redo work.
    if (qm::UndoManager *manager = undoManager(); manager && manager->isUndoRegistrationEnabled()) {
        auto self = sharedLibrary();
        if (self) {
            manager->registerUndo(this, [self, old = list, setter]() { ((*self).*setter)(old); });
            manager->setActionName(actionName);
        }
    }
    // The notices nest: usage opens first and closes last, with the class notice inside. Both
    // announcements go out before the list changes, so the observer can still read the old state.
    if (usageStructure)
        libraryWillChangeUsageStructure();
    libraryWillChangeStructureOfClass(className);
    // Both indexes are dropped after the assignment and before the closing notice, so an observer
    // that looks something up in answer to the notice gets an index built from the new list.
    list = newList;
    m_equivalenceHashesValid = false;
    invalidateIdentifierIndex();
    libraryDidChangeStructureOfClass(className);
    // Callers pass true for lists whose items use other items. The cached uses are then cleared
    // before the observer hears that the usage changed.
    if (usageStructure) {
        invalidateDerivedItemsCache();
        libraryDidChangeUsageStructure();
    }
}

template <class List>
void QMLibrary::appendToList(List QMLibrary::*member, const typename List::value_type &item, const QString &className,
                             const QString &actionName, bool usageStructure, void (QMLibrary::*setter)(const List &))
{
    // Unlike setList, the undo step records only the added item. Adding a thousand items one by
    // one would otherwise keep a thousand copies of a growing list in the undo history.
    if (qm::UndoManager *manager = undoManager(); manager && manager->isUndoRegistrationEnabled()) {
        auto self = sharedLibrary();
        if (self) {
            // Undo runs once every later change is undone, when the item is the list's last again.
            manager->registerUndo(this, [self, item, member, setter]() {
                // Works on a copy and hands it to the setter, so the removal sends the usual
                // notices and registers its own opposite.
                List list = (*self).*member;
                // Searches from the end to take out the latest occurrence. A reverse iterator's
                // base() points one past its element, so stepping on once before base() gives the
                // element itself: for A, B, X with X found first, the result points at X.
                const auto found = std::find(list.rbegin(), list.rend(), item);
                if (found != list.rend())
                    list.erase(std::next(found).base());
                ((*self).*setter)(list);
            });
            manager->setActionName(actionName);
        }
    }
    if (usageStructure)
        libraryWillChangeUsageStructure();
    libraryWillChangeStructureOfClass(className);
    (this->*member).push_back(item);
    // A valid equivalence index is extended in place; an invalid one needs nothing, as the next
    // query rebuilds it from the lists, this item included.
    if (m_equivalenceHashesValid && item)
        indexEquivalenceCandidate(equivalenceRankOfList(&(this->*member)), *item);
    // An import adds items one by one between look-ups: the index follows without a rebuild,
    // unless the identifier is taken and the lists' order decides which item it names.
    if (m_identifierIndexValid && item && !indexIdentifier(item, &(this->*member)))
        invalidateIdentifierIndex();
    libraryDidChangeStructureOfClass(className);
    if (usageStructure) {
        invalidateDerivedItemsCache();
        libraryDidChangeUsageStructure();
    }
}

// The false means no usage notices and no clearing of the derived-items cache. derivedItemsOfItem
// copes with new colours by rebuilding when it meets a key it does not know.
void QMLibrary::setColors(const QMLibraryItemList &colors)
{
    setList(m_colors, colors, colorClassName(), QStringLiteral("Change Colors"), false, &QMLibrary::setColors);
}

// True because a gradient uses colours: adding or removing one changes who uses them.
void QMLibrary::setGradients(const QMLibraryItemList &gradients)
{
    setList(m_gradients, gradients, gradientClassName(), QStringLiteral("Change Gradients"), true,
            &QMLibrary::setGradients);
}

void QMLibrary::setShadows(const QMLibraryItemList &shadows)
{
    setList(m_shadows, shadows, shadowClassName(), QStringLiteral("Change Shadows"), true, &QMLibrary::setShadows);
}

void QMLibrary::setImages(const QMLibraryItemList &images)
{
    setList(m_images, images, imageClassName(), QStringLiteral("Change Images"), false, &QMLibrary::setImages);
}

void QMLibrary::setVariables(const QMVariableList &variables)
{
    setList(m_variables, variables, variableClassName(), QStringLiteral("Change Variables"), true,
            &QMLibrary::setVariables);
}

// Returns a fresh list in a fixed order: colours, gradients, shadows, images, variables. System
// colours and alert items are not included. As it is a copy with shared ownership, callers may
// change the library while they go through it.
QMLibraryItemList QMLibrary::allItems() const
{
    QMLibraryItemList items;
    items.reserve(m_colors.size() + m_gradients.size() + m_shadows.size() + m_images.size() + m_variables.size());
    items.insert(items.end(), m_colors.begin(), m_colors.end());
    items.insert(items.end(), m_gradients.begin(), m_gradients.end());
    items.insert(items.end(), m_shadows.begin(), m_shadows.end());
    items.insert(items.end(), m_images.begin(), m_images.end());
    items.insert(items.end(), m_variables.begin(), m_variables.end());
    return items;
}

// The index holds shared pointers, so clearing it at once also lets go of items that have left the
// lists. When the index is already invalid there is nothing to do, as indexIdentifiers empties
// both tables before it fills them.
void QMLibrary::invalidateIdentifierIndex()
{
    if (!m_identifierIndexValid)
        return;
    m_identifierIndexValid = false;
    m_itemsByIdentifier.clear();
    m_variablesByIdentifier.clear();
}

// The first item of an identifier keeps it; false when the identifier was taken.
bool QMLibrary::indexIdentifier(const QMLibraryItemPtr &item, const void *list) const
{
    // The list is only compared by address, to learn which of the five it is. It must be the one
    // that holds the item, because the cast to QMVariable below is unchecked and relies on it.
    const QString &identifier = item->identifier();
    // A variable is recorded here even when another item already holds the identifier, and several
    // variables may share one. typeForVariable and functionWithIdentifier depend on this table
    // being complete.
    if (list == &m_variables)
        m_variablesByIdentifier[identifier].push_back(std::static_pointer_cast<QMVariable>(item));
    if (m_itemsByIdentifier.contains(identifier))
        return false;
    // typeForVariable's types; variables answer with their own.
    const int type = list == &m_colors      ? 5
                     : list == &m_gradients ? 6
                     : list == &m_shadows   ? 7
                     : list == &m_images    ? 8
                                            : 0;
    m_itemsByIdentifier.insert(identifier, IdentifiedItem{item, type});
    return true;
}

// Goes through the lists in the order of allItems(), and the first item with an identifier keeps
// it. If a colour and a variable are both called accent, itemWithIdentifier gives the colour,
// while the variable is still found through m_variablesByIdentifier.
void QMLibrary::indexIdentifiers() const
{
    if (m_identifierIndexValid)
        return;
    m_itemsByIdentifier.clear();
    m_variablesByIdentifier.clear();
    for (const auto *list : {&m_colors, &m_gradients, &m_shadows, &m_images})
        for (const auto &item : *list)
            if (item)
                indexIdentifier(item, list);
    for (const auto &variable : m_variables)
        if (variable)
            indexIdentifier(variable, &m_variables);
    m_identifierIndexValid = true;
}

// Builds the index on the first look-up after a change, then answers from the hash. System colours
// are not indexed, so they are not found here; an unknown identifier gives null.
QMLibraryItemPtr QMLibrary::itemWithIdentifier(const QString &identifier) const
{
    indexIdentifiers();
    const auto found = m_itemsByIdentifier.constFind(identifier);
    return found == m_itemsByIdentifier.constEnd() ? nullptr : found->item;
}

QMLibraryItemPtr QMLibrary::systemColorWithName(const QString &name) const
{
    for (const auto &color : m_systemColors)
        if (color->name() == name)
            return color;
    return nullptr;
}

// Looks for a system colour with the same value that exists on at least one of the given operating
// systems. A match that also has the same name wins at once; failing that, the first match by
// value is returned, or null if there is none.
QMLibraryItemPtr QMLibrary::systemColorMostCompatibleWithSystemColor(const QMColor &color,
                                                                    int operatingSystem) const
{
    if (!color.isSystem()) {
        qm::Logger::assertFailed(QStringLiteral("Color must be a system color"));
        return nullptr;
    }
    // Ten system colours at most: a scan costs less than keeping a table by value in step.
    QMLibraryItemPtr sameValue;
    for (const auto &item : m_systemColors) {
        // operatingSystem is a set of bits, and one shared bit is enough: a candidate with 3
        // passes for 1, since 3 & 1 is 1, while a candidate with 2 does not, since 2 & 1 is 0.
        const auto *candidate = dynamic_cast<const QMColor *>(item.get());
        if (!candidate || candidate->valueKey() != color.valueKey()
            || !(candidate->operatingSystem() & operatingSystem))
            continue;
        if (candidate->name() == color.name())
            return item;
        if (!sameValue)
            sameValue = item;
    }
    return sameValue;
}

// Adding

namespace {

// Identifiers the expression language reads as its own constants (yes, true, PI, …): an
// item with one could never be named in an expression.
bool isReservedIdentifier(const QString &name)
{
    // The test is made on the identifier form, as that is the form in which an expression would
    // name the item.
    return PLNode::constant(qm::identifierString(name)) != nullptr;
}

} // namespace

// Turns a proposed name into one an expression can refer to, and lets the observer settle clashes.
// With the default name Color, the reserved proposal yes becomes "Color yes". Without an observer,
// names are not compared with those in use, so duplicates are possible.
QString QMLibrary::availableName(const QString &proposed, const QString &defaultName, bool space) const
{
    QString name = proposed;
    if (isReservedIdentifier(name))
        name = QStringLiteral("%1 %2").arg(defaultName, proposed);
    if (!m_observer)
        return name;
    // The observer's interface takes a mutable library, although this method changes nothing
    // itself.
    auto *self = const_cast<QMLibrary *>(this);
    name = m_observer->libraryFirstAvailableNameForProposedName(self, name, defaultName, space);
    // The observer's answer may itself be a reserved word, so it is checked again and, if need be,
    // the observer is asked once more with the default name in front.
    if (isReservedIdentifier(name))
        name = m_observer->libraryFirstAvailableNameForProposedName(
            self, QStringLiteral("%1 %2").arg(defaultName, name), defaultName, space);
    return name;
}

// Copies the list, appends, and goes through setColors, so undo, notices and index invalidation
// come with it. The result is null when there is no maker or the maker returns nothing, and the
// library is then unchanged.
QMLibraryItemPtr QMLibrary::addColorWithName(const QString &name, const qm::Color &color)
{
    QMLibraryItemMaker *maker = QMLibraryItemMaker::shared();
    if (!maker)
        return nullptr;
    auto item = maker->colorWithName(availableName(name, QStringLiteral("Color"), true), color, this);
    if (!item)
        return nullptr;
    item->setLibrary(this);
    auto colors = m_colors;
    colors.push_back(item);
    setColors(colors);
    return item;
}

QMLibraryItemPtr QMLibrary::addGradientWithName(const QString &name, const QMLibraryItemList &colors,
                                                const std::vector<double> &locations)
{
    QMLibraryItemMaker *maker = QMLibraryItemMaker::shared();
    if (!maker)
        return nullptr;
    // Groups the name search and the list change for the observer. endChanges below is outside the
    // test for a made item, so the group is closed even when the maker returns nothing.
    beginChanges();
    auto item = maker->gradientWithName(availableName(name, QStringLiteral("Gradient"), true), colors, locations,
                                        this);
    if (item) {
        item->setLibrary(this);
        auto gradients = m_gradients;
        gradients.push_back(item);
        setGradients(gradients);
        invalidateDerivedItemsCache();
    }
    endChanges();
    return item;
}

// A gradient of two stops, the first colour at 0.0 and the second at 1.0.
QMLibraryItemPtr QMLibrary::addGradientWithName(const QString &name, const QMLibraryItemPtr &color1,
                                                const QMLibraryItemPtr &color2)
{
    return addGradientWithName(name, {color1, color2}, {0.0, 1.0});
}

QMLibraryItemPtr QMLibrary::addShadowWithName(const QString &name, const QMLibraryItemPtr &color, double xOffset,
                                              double yOffset, double blurRadius, double opacity)
{
    QMLibraryItemMaker *maker = QMLibraryItemMaker::shared();
    if (!maker)
        return nullptr;
    beginChanges();
    auto item = maker->shadowWithName(availableName(name, QStringLiteral("Shadow"), true), color, xOffset, yOffset,
                                      blurRadius, opacity, this);
    if (item) {
        item->setLibrary(this);
        auto shadows = m_shadows;
        shadows.push_back(item);
        setShadows(shadows);
        invalidateDerivedItemsCache();
    }
    endChanges();
    return item;
}

QMLibraryItemPtr QMLibrary::addImageWithName(const QString &name)
{
    QMLibraryItemMaker *maker = QMLibraryItemMaker::shared();
    if (!maker)
        return nullptr;
    auto item = maker->imageWithName(availableName(name, QStringLiteral("Image"), true), this);
    if (!item)
        return nullptr;
    item->setLibrary(this);
    auto images = m_images;
    images.push_back(item);
    setImages(images);
    return item;
}

// The name is requested with space set to false, unlike those of the other items. The variable is
// updated last, when the list already holds it and the identifier index has been dropped, so a
// look-up made during the update can find it.
std::shared_ptr<QMVariable> QMLibrary::addVariableWithName(const QString &name, int kind)
{
    auto variable = QMVariable::variableWithName(availableName(name, QMVariable::defaultName(), false), kind, this);
    auto variables = m_variables;
    variables.push_back(variable);
    setVariables(variables);
    variable->update();
    return variable;
}

// Types 5 to 8 give a colour, gradient, shadow or image with fixed starting values, and value is
// ignored. Other types give a variable, which takes its content from value when the type lies in 2
// to 11. The numbers agree with those indexIdentifier stores.
QMLibraryItemPtr QMLibrary::addLibraryItemWithType(int type, const qm::Value &value)
{
    switch (type) {
    case 5:
        return addColorWithName(QStringLiteral("Color"), qm::Color::rgb(1, 0, 0));
    case 6:
        // Runs from the alert colour to black, the reverse of the alert gradient itself.
        return addGradientWithName(QStringLiteral("Gradient"), m_alertColor, m_blackColor);
    case 7:
        return addShadowWithName(QStringLiteral("Shadow"), m_alertColor, 3, -3, 5, 1);
    case 8:
        return addImageWithName(QStringLiteral("Image"));
    default:
        break;
    }
    const int kind = QMVariable::kindFromType(type);
    // Several steps below switch on type while the variable was made from kind, so the two must
    // describe the same thing. A type that does not survive the conversion to a kind and back is
    // reported.
    if (QMVariable::typeFromKind(kind) != type)
        qm::Logger::assertFailed(QStringLiteral("Incompatible type and kind"));
    auto variable = addVariableWithName(QMVariable::defaultNameFromKind(kind), kind);
    // Outside this range the variable keeps the value it was created with, and value is not read.
    if (type < 2 || type > 11)
        return variable;
    switch (type) {
    // An empty text is replaced, so a string variable made here does not start out empty.
    case 3: {
        const QString text = value.toString();
        variable->setStringValue(text.isEmpty() ? QStringLiteral("Hello") : text);
        break;
    }
    case 4:
        variable->setBoolValue(value.toBool());
        break;
    case 9:
        variable->setPointValue(value.toPoint());
        break;
    case 10:
        variable->setRectValue(value.toRect());
        break;
    case 11:
        variable->setSizeValue(value.toSize());
        break;
    // Only type 2 gets here: 5 to 8 have returned above, and 3, 4 and 9 to 11 have their own
    // cases.
    default:
        variable->setDoubleValue(value.toDouble());
        break;
    }
    return variable;
}

// Takes a foreign item into the list of its class, renaming it if necessary. Null and null items
// come straight back without being listed. Callers must go on with the returned item, which for a
// system colour is a different object from the one given.
QMLibraryItemPtr QMLibrary::addLibraryItem(const QMLibraryItemPtr &item)
{
    if (!item || item->isNull())
        return item;
    beginChanges();
    // The item belongs to no library while its name is being settled, and is attached to this one
    // afterwards.
    item->setLibrary(nullptr);
    const bool variable = isVariable(*item);
    const QString className = item->libraryClassName();
    QString defaultName = QMLibraryItem::defaultName();
    if (variable)
        defaultName = QMVariable::defaultName();
    else if (className == colorClassName())
        defaultName = QStringLiteral("Color");
    else if (className == gradientClassName())
        defaultName = QStringLiteral("Gradient");
    else if (className == shadowClassName())
        defaultName = QStringLiteral("Shadow");
    else if (className == imageClassName())
        defaultName = QStringLiteral("Image");
    // Variables ask for a name without spaces, other items for one with them. With no observer and
    // no reserved word there is nothing to settle, and the name stays untouched.
    if (m_observer || isReservedIdentifier(item->name()))
        item->setName(availableName(item->name(), defaultName, !variable));
    item->setLibrary(this);

    QMLibraryItemPtr result = item;
    QMLibraryItemMaker *maker = QMLibraryItemMaker::shared();
    // A system colour is not listed among the library's own colours. An ordinary colour with its
    // name and value is made and listed in its place.
    if (className == colorClassName() && maker && maker->isSystemColor(*item)) {
        result = addColorWithName(item->name(), maker->colorOfItem(*item));
    } else if (className == colorClassName()) {
        appendToList(&QMLibrary::m_colors, item, colorClassName(), QStringLiteral("Change Colors"), false,
                     &QMLibrary::setColors);
    } else if (className == shadowClassName()) {
        appendToList(&QMLibrary::m_shadows, item, shadowClassName(), QStringLiteral("Change Shadows"), true,
                     &QMLibrary::setShadows);
    } else if (className == gradientClassName()) {
        appendToList(&QMLibrary::m_gradients, item, gradientClassName(), QStringLiteral("Change Gradients"), true,
                     &QMLibrary::setGradients);
    } else if (className == imageClassName()) {
        appendToList(&QMLibrary::m_images, item, imageClassName(), QStringLiteral("Change Images"), false,
                     &QMLibrary::setImages);
    } else if (auto v = std::dynamic_pointer_cast<QMVariable>(item)) {
        appendToList(&QMLibrary::m_variables, v, variableClassName(), QStringLiteral("Change Variables"), true,
                     &QMLibrary::setVariables);
    }
    endChanges();
    return result;
}

// Finds the item that should stand in for the given one: the library's null item for a null item,
// the item itself if it already belongs here, otherwise an equivalent listed item, preferably of
// the same name. Only when there is none is the item added, which keeps repeated imports from
// piling up copies.
QMLibraryItemPtr QMLibrary::equivalentItemOrAddedItem(const QMLibraryItemPtr &item)
{
    if (!item)
        return nullptr;
    if (item->isNull())
        return m_nullItem ? QMLibraryItemPtr(m_nullItem) : item;
    // An item of this library (a system colour too) serves itself; adding it would list it twice.
    if (item->library() == this
        || std::find(m_systemColors.begin(), m_systemColors.end(), item) != m_systemColors.end())
        return item;
    // Besides ruling out most misses by hash, this call builds the equivalence index if it is out
    // of date. The equal_range below reads that index, so the call must come first.
    if (!mayHoldEquivalentOf(*item))
        return addLibraryItem(item);
    // The candidates in the order the lists are walked: colours, system colours, gradients,
    // shadows, images, variables.
    const auto [first, last] = m_equivalenceIndex.equal_range(item->equivalenceHash());
    std::vector<EquivalenceCandidate> candidates;
    for (auto it = first; it != last; ++it)
        candidates.push_back(it->second);
    // The index keeps no list order among equal hashes, so rank decides first and then the order
    // of indexing. A colour appended late may have order 10, yet with rank 0 it still sorts before
    // a variable with rank 5 and order 9.
    std::sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) {
        return a.rank != b.rank ? a.rank < b.rank : a.order < b.order;
    });
    // Remembers the latest equivalent item whose name differs. If the lists hold equivalents named
    // Red and then Rouge and the given item is called Rot, Rouge is returned; had the given item
    // been called Red, the loop would have ended at Red.
    QMLibraryItem *lastOtherName = nullptr;
    for (const auto &entry : candidates) {
        QMLibraryItem *candidate = entry.item;
        // An item of this library serves itself; adding it again would rename it.
        if (candidate == item.get())
            return item;
        // Equal hashes only suggest equivalence, so each candidate is compared in full.
        if (!candidate->isEquivalentTo(*item))
            continue;
        if (candidate->name() == item->name())
            return candidate->sharedItem();
        lastOtherName = candidate;
    }
    if (lastOtherName)
        return lastOtherName->sharedItem();
    return addLibraryItem(item);
}

// The position of the list in the walking order, found by its address. It must agree with the
// ranks mayHoldEquivalentOf counts out, or items appended later would sort differently from those
// indexed in a rebuild. The pointers are untyped because the variable list has another type than
// the rest.
std::uint32_t QMLibrary::equivalenceRankOfList(const void *list) const
{
    const void *lists[] = {&m_colors, &m_systemColors, &m_gradients, &m_shadows, &m_images, &m_variables};
    return std::uint32_t(std::find(std::begin(lists), std::end(lists), list) - std::begin(lists));
}

// The index stores a plain pointer, valid only as long as a list holds the item. That is why
// setList marks the whole index invalid instead of taking entries out.
void QMLibrary::indexEquivalenceCandidate(std::uint32_t rank, QMLibraryItem &item) const
{
    m_equivalenceIndex.emplace(item.equivalenceHash(), EquivalenceCandidate{rank, m_equivalenceOrder++, &item});
}

// Rebuilds the index if necessary and tests the hash. False means no listed item shares the hash
// and the search can be left out; true still calls for a comparison of the candidates.
bool QMLibrary::mayHoldEquivalentOf(const QMLibraryItem &item) const
{
    if (!m_equivalenceHashesValid) {
        m_equivalenceIndex.clear();
        m_equivalenceOrder = 0;
        std::uint32_t rank = 0;
        for (const auto *list : {&m_colors, &m_systemColors, &m_gradients, &m_shadows, &m_images}) {
            for (const auto &candidate : *list)
                if (candidate)
                    indexEquivalenceCandidate(rank, *candidate);
            ++rank;
        }
        // The variables are in a list of another type and need their own loop. After five lists
        // rank has reached 5, the position of the variables in equivalenceRankOfList.
        for (const auto &candidate : m_variables)
            if (candidate)
                indexEquivalenceCandidate(rank, *candidate);
        m_equivalenceHashesValid = true;
    }
    return m_equivalenceIndex.count(item.equivalenceHash()) != 0;
}

// Brings the items in and returns, for each whose identifier came out different, the old
// identifier mapped to the new one. An item that is served by an equivalent with another
// identifier appears in the map as well.
std::map<QString, QString> QMLibrary::importLibraryItems(const QMLibraryItemList &items)
{
    // Variables come last, so the colours, gradients, shadows and images given with them have been
    // handled by the time a variable is imported.
    QMLibraryItemList ordered;
    for (const auto &item : items)
        if (item && !isVariable(*item))
            ordered.push_back(item);
    for (const auto &item : items)
        if (item && isVariable(*item))
            ordered.push_back(item);
    std::map<QString, QString> changes;
    for (const auto &item : ordered) {
        // Copied before the import, because the import may rename the item and change its
        // identifier. If accent is taken and the item ends up as accent2, the map gets accent to
        // accent2.
        const QString identifier = item->identifier();
        auto serving = item->importedToLibrary(this);
        if (serving && serving->identifier() != identifier)
            changes[identifier] = serving->identifier();
    }
    // Runs after all imports, so every given variable hears of every change, including those
    // caused by items imported after it.
    for (const auto &[oldIdentifier, newIdentifier] : changes)
        for (const auto &item : ordered)
            if (auto variable = std::dynamic_pointer_cast<QMVariable>(item))
                variable->boundVariableDidChangeOldIdentifier(oldIdentifier, newIdentifier);
    return changes;
}

// Replacing

void QMLibrary::replaceLibraryItem(const QMLibraryItemPtr &item, const QMLibraryItemPtr &replacement)
{
    // A null replacement is allowed and means that the item is removed.
    if (!item)
        return;
    // The checks run in order and the first that applies gives the message. The null-item test and
    // the class test come early so that the type comparison only ever sees two variables of the
    // same class.
    QString refusal;
    QMLibraryItemMaker *maker = QMLibraryItemMaker::shared();
    if (replacement && replacement->isNull())
        refusal = QStringLiteral("Cannot use QMNullItem as a replacement library item; use nil if you wish to remove the item");
    else if (replacement && !sameClass(*replacement, *item))
        refusal = QStringLiteral("The replacement library item must be of the same class as the item to be replaced");
    else if (replacement && isVariable(*replacement) && replacement->type() != item->type())
        refusal = QStringLiteral("The replacement variable must be of the same type as the variable to be replaced");
    else if (replacement && maker && replacement->libraryClassName() == colorClassName()
             && maker->isSystemColor(*replacement))
        refusal = QStringLiteral("Cannot replace color with system color (due to inability to use system colors in variables");
    else if (replacement == item)
        refusal = QStringLiteral("Cannot replace item with itself");
    if (!refusal.isEmpty()) {
        // A broken rule would leave uses of an item that leaves the library: refuse.
        qm::Logger::assertFailed(refusal);
        return;
    }
    auto keep = item; // the item may lose its last owner when it leaves its list
    // The observer is told before anything moves, while the item is still listed, so that uses
    // outside the library can be switched over too.
    if (m_observer)
        m_observer->libraryWillReplaceItem(this, item, replacement);
    // The set is returned by value. Replacing a use can clear the derived-items cache, and the
    // loop goes on undisturbed over its own copy.
    for (const auto &derived : derivedItemsOfItem(*item))
        derived->replaceLibraryItem(item, replacement);
    const QString className = item->libraryClassName();
    // The item leaves its list only after its users have been handed the replacement. The
    // shortened list goes through the setter of its class, which supplies undo and the notices.
    auto without = [&](const QMLibraryItemList &list) {
        QMLibraryItemList result;
        for (const auto &i : list)
            if (i != item)
                result.push_back(i);
        return result;
    };
    if (auto variable = std::dynamic_pointer_cast<QMVariable>(item)) {
        QMVariableList list;
        for (const auto &v : m_variables)
            if (v != variable)
                list.push_back(v);
        setVariables(list);
    } else if (className == colorClassName()) {
        setColors(without(m_colors));
    } else if (className == gradientClassName()) {
        setGradients(without(m_gradients));
    } else if (className == shadowClassName()) {
        setShadows(without(m_shadows));
    } else if (className == imageClassName()) {
        setImages(without(m_images));
    }
}

// Candidates

QMLibraryItemList QMLibrary::validParentColorsForColor(QMLibraryItem &color)
{
    // Colours derived from this one are left out, as taking one of them for a parent would close a
    // cycle: if B is derived from A, B is not offered as a parent for A.
    const auto excluded = color.allTransitivelyDerivedItems();
    QMLibraryItemList result;
    for (const auto &candidate : m_colors)
        if (color.isValidParentLibraryItem(*candidate) && !excluded.contains(candidate) && candidate.get() != &color)
            result.push_back(candidate);
    return result;
}

QMLibraryItemList QMLibrary::validStepColorsForGradient(const QMLibraryItem &gradient) const
{
    QMLibraryItemList result;
    for (const auto &candidate : m_colors)
        if (gradient.isValidParentLibraryItem(*candidate))
            result.push_back(candidate);
    return result;
}

// The test in validStepColorsForGradient only asks the given item which colours it accepts, so it
// serves a shadow just as well.
QMLibraryItemList QMLibrary::validColorsForShadow(const QMLibraryItem &shadow) const
{
    return validStepColorsForGradient(shadow);
}

// Offers items of the same class and, for variables, of the same type, in line with the rules
// replaceLibraryItem enforces.
QMLibraryItemList QMLibrary::validReplacementItemsForItem(QMLibraryItem &item)
{
    QMLibraryItemList candidates;
    const QString className = item.libraryClassName();
    if (isVariable(item)) {
        for (const auto &v : m_variables)
            if (v->type() == item.type())
                candidates.push_back(v);
    } else if (className == colorClassName()) {
        candidates = m_colors;
    } else if (className == gradientClassName()) {
        candidates = m_gradients;
    } else if (className == shadowClassName()) {
        candidates = m_shadows;
    } else if (className == imageClassName()) {
        candidates = m_images;
    }
    // Derived items cannot serve as replacements: if B is derived from A and A were replaced by B,
    // B would end up using itself.
    const auto excluded = item.allTransitivelyDerivedItems();
    QMLibraryItemList result;
    for (const auto &candidate : candidates)
        if (candidate.get() != &item && !excluded.contains(candidate))
            result.push_back(candidate);
    return result;
}

// Declaration orders.
//
// The walk of an item lists it, then the walks of its derived items of its class (those in
// the given items, in their order); items reached twice appear twice, which grows
// exponentially with diamonds. What the orders need is where each item occurs last: that is
// the reverse of the first occurrences in the reversed walk, a post-order with the children
// reversed, which needs each item only once.

namespace {

// Holds a reference to the given list, which must outlive the walk. position gives each item its
// place in the list; with duplicates emplace keeps the first place.
struct DeclarationWalk {
    const QMLibraryItemList &items;
    std::unordered_map<const QMLibraryItem *, std::size_t> position;

    explicit DeclarationWalk(const QMLibraryItemList &list) : items(list)
    {
        for (std::size_t i = 0; i < items.size(); ++i)
            position.emplace(items[i].get(), i);
    }

    // The children of item: its derived items of its class that are in items, in items order.
    QMLibraryItemList children(const QMLibraryItemPtr &item) const
    {
        // The set of derived items does not follow the order of the list, so places are collected
        // and sorted: children at places 4 and 1 come out as 1, 4. Derived items of another class
        // or outside the list are dropped.
        QMLibraryItemList result;
        const auto derived = item->derivedItems();
        std::vector<std::size_t> indices;
        for (const auto &d : derived) {
            auto it = position.find(d.get());
            if (it != position.end() && sameClass(*d, *item))
                indices.push_back(it->second);
        }
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        for (std::size_t i : indices)
            result.push_back(items[i]);
        return result;
    }

    // Appends to reversed the first occurrences of the reversed walk of root (post-order,
    // children last to first), skipping items already emitted. Iterative: chains may be long.
    void reversedWalk(const QMLibraryItemPtr &root, std::unordered_set<const QMLibraryItem *> &emitted,
                      QMLibraryItemList &reversed) const
    {
        struct Frame {
            QMLibraryItemPtr item;
            QMLibraryItemList children;
            std::size_t next = 0;
        };
        if (emitted.count(root.get()))
            return;
        std::unordered_set<const QMLibraryItem *> onStack{root.get()};
        std::vector<Frame> stack;
        stack.push_back({root, children(root), 0});
        while (!stack.empty()) {
            Frame &frame = stack.back();
            if (frame.next < frame.children.size()) {
                // Takes the children from last to first: with three children and next at 0, 1, 2
                // the places are 2, 1, 0. The pointer is copied because pushing a frame may move
                // the one it came from.
                const auto child = frame.children[frame.children.size() - 1 - frame.next++];
                if (emitted.count(child.get()) || onStack.count(child.get()))
                    continue; // done already, or a cycle in damaged data
                onStack.insert(child.get());
                stack.push_back({child, children(child), 0});
                continue;
            }
            // Reached once all children are done, so an item follows its children in reversed. If
            // A has children B and C, and both have the child D, the order is D, C, B, A; read
            // backwards it is A, B, C, D, with D after both its parents.
            emitted.insert(frame.item.get());
            onStack.erase(frame.item.get());
            reversed.push_back(frame.item);
            stack.pop_back();
        }
    }

    // Every item reachable from root through children.
    void reach(const QMLibraryItemPtr &root, std::unordered_set<const QMLibraryItem *> &seen) const
    {
        // Items are marked when they are found, not when they are expanded, so none is queued
        // twice. seen is shared between calls, and what earlier roots reached is not walked again.
        std::vector<QMLibraryItemPtr> pending{root};
        seen.insert(root.get());
        while (!pending.empty()) {
            auto item = pending.back();
            pending.pop_back();
            for (const auto &child : children(item))
                if (seen.insert(child.get()).second)
                    pending.push_back(child);
        }
    }
};

} // namespace

// Lists the item and then the items of its class derived from it, within the given items, each
// after those it depends on. Given items that cannot be reached from it are left out.
QMLibraryItemList QMLibrary::prefixItemsStartingInItem(const QMLibraryItemPtr &item, const QMLibraryItemList &items)
{
    if (!item)
        return {};
    // A copy, so that the item can be added if it is missing. It has to live as long as the walk,
    // which only refers to it.
    QMLibraryItemList list = items;
    if (std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
    DeclarationWalk walk(list);
    std::unordered_set<const QMLibraryItem *> emitted;
    QMLibraryItemList reversed;
    walk.reversedWalk(item, emitted, reversed);
    return QMLibraryItemList(reversed.rbegin(), reversed.rend());
}

// Orders items so that each follows those of its class it is derived from, whatever the given
// order. Null entries are skipped and duplicates appear once.
QMLibraryItemList QMLibrary::itemsOptimallyOrderedForDeclarations(const QMLibraryItemList &items)
{
    DeclarationWalk walk(items);
    // Which items start a walk: those no earlier walk reached.
    std::unordered_set<const QMLibraryItem *> seen;
    QMLibraryItemList roots;
    // An item becomes a root unless an earlier root led to it, and may still turn out to be
    // derived from a later one. For B, A with B derived from A, both are roots; the loop below
    // starts with A and emits B, A, then skips B, and the reversed result is A, B.
    for (const auto &item : items) {
        if (!item || seen.count(item.get()))
            continue;
        roots.push_back(item);
        walk.reach(item, seen);
    }
    std::unordered_set<const QMLibraryItem *> emitted;
    QMLibraryItemList reversed;
    // The roots are taken last to first because the collected list is turned round as a whole at
    // the end.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        walk.reversedWalk(*it, emitted, reversed);
    return QMLibraryItemList(reversed.rbegin(), reversed.rend());
}

// System colours come first in their own order, followed by the sorted library colours. The cached
// list is immutable and shared, so a caller can go on using its copy of the pointer after a change
// in the library has reset the cache.
std::shared_ptr<const QMLibraryItemList> QMLibrary::colorsInDeclarationOrder() const
{
    if (!m_colorsInDeclarationOrder) {
        QMLibraryItemList ordered = m_systemColors;
        const QMLibraryItemList colors = itemsOptimallyOrderedForDeclarations(m_colors);
        ordered.insert(ordered.end(), colors.begin(), colors.end());
        m_colorsInDeclarationOrder = std::make_shared<const QMLibraryItemList>(std::move(ordered));
    }
    return m_colorsInDeclarationOrder;
}

// Lists the colour, then each colour below it directly after its parent's branch begins, with
// children in library order. Without a maker parents are unknown, and the result is the colour
// alone.
QMLibraryItemList QMLibrary::hierarchyForColor(const QMLibraryItemPtr &color) const
{
    QMLibraryItemList result;
    QMLibraryItemMaker *maker = QMLibraryItemMaker::shared();
    if (!color)
        return result;
    // Keeps a colour from being listed twice and ends the recursion if parents form a loop.
    std::unordered_set<const QMLibraryItem *> visited;
    std::function<void(const QMLibraryItemPtr &)> visit = [&](const QMLibraryItemPtr &c) {
        if (!visited.insert(c.get()).second)
            return;
        result.push_back(c);
        if (!maker)
            return;
        for (const auto &candidate : m_colors)
            if (maker->parentColorOfItem(*candidate) == c)
                visit(candidate);
    };
    visit(color);
    return result;
}

// Returns the given colours in tree order, parents before children, with siblings in library
// order. Walks start only at given colours that have no parent, so a colour appears only if the
// top of its branch is among those given.
QMLibraryItemList QMLibrary::colorsInPreorder(const QMLibraryItemList &colors) const
{
    QMLibraryItemMaker *maker = QMLibraryItemMaker::shared();
    // Each colour's children in library order, found in one pass: a walk per root over the
    // whole library was quadratic in the number of colours.
    std::unordered_map<const QMLibraryItem *, QMLibraryItemList> children;
    if (maker)
        for (const auto &candidate : m_colors)
            if (auto parent = maker->parentColorOfItem(*candidate))
                children[parent.get()].push_back(candidate);
    QMLibraryItemList all;
    std::unordered_set<const QMLibraryItem *> visited;
    std::function<void(const QMLibraryItemPtr &)> visit = [&](const QMLibraryItemPtr &c) {
        if (!visited.insert(c.get()).second)
            return;
        all.push_back(c);
        if (const auto found = children.find(c.get()); found != children.end())
            for (const auto &child : found->second)
                visit(child);
    };
    for (const auto &color : colors) {
        auto parent = maker ? maker->parentColorOfItem(*color) : nullptr;
        if (color && (!parent || parent->isNull()))
            visit(color);
    }
    // The walk also passes through library colours that were not asked for, since they may lie
    // between two that were. This second pass filters them out and keeps the order.
    std::unordered_set<const QMLibraryItem *> input;
    for (const auto &color : colors)
        input.insert(color.get());
    QMLibraryItemList result;
    for (const auto &color : all)
        if (input.count(color.get()))
            result.push_back(color);
    return result;
}

// Reporting

void QMLibrary::beginChanges()
{
    // The library keeps no count of open groups; each call goes straight to the observer, and
    // callers pair it with endChanges. Like the other notices, it does nothing without an
    // observer.
    if (m_observer)
        m_observer->libraryBeginChanges(this);
}

void QMLibrary::endChanges()
{
    if (m_observer)
        m_observer->libraryEndChanges(this);
}

void QMLibrary::libraryWillChangeStructureOfClass(const QString &className)
{
    if (m_observer)
        m_observer->libraryWillChangeStructureOfClass(this, className);
}

void QMLibrary::libraryDidChangeStructureOfClass(const QString &className)
{
    // Both caches can depend on which items are listed, and they are emptied before the observer
    // is told, so it reads current results.
    m_transitivelyUsedItems.clear();
    m_colorsInDeclarationOrder.reset();
    if (m_observer)
        m_observer->libraryDidChangeStructureOfClass(this, className);
}

void QMLibrary::libraryItemWillChangeName(QMLibraryItem &item)
{
    if (m_observer)
        m_observer->libraryWillChangeNameOfItem(this, item);
}

void QMLibrary::libraryItemDidChangeName(QMLibraryItem &item)
{
    if (m_observer)
        m_observer->libraryDidChangeNameOfItem(this, item);
}

void QMLibrary::libraryItemWillChangeValue(QMLibraryItem &item)
{
    // Items are filed in the equivalence index under a hash that may depend on their value. The
    // next query rebuilds the index.
    m_equivalenceHashesValid = false;
    if (m_observer)
        m_observer->libraryWillChangeValueOfItem(this, item);
}

void QMLibrary::libraryItemDidChangeValue(QMLibraryItem &item)
{
    if (m_observer)
        m_observer->libraryDidChangeValueOfItem(this, item);
}

void QMLibrary::libraryWillChangeUsageStructure()
{
    if (m_observer)
        m_observer->libraryWillChangeUsageStructure(this);
}

void QMLibrary::libraryDidChangeUsageStructure()
{
    if (m_observer)
        m_observer->libraryDidChangeUsageStructure(this);
}

void QMLibrary::externalObjectWillChangeLibraryItemUsage()
{
    libraryWillChangeUsageStructure();
}

// For users outside the library's lists. Only the use counts take in the observer's items; the
// derived and transitive sets are computed from library items alone and remain valid.
void QMLibrary::externalObjectDidChangeLibraryItemUsage()
{
    m_numberOfUses.clear();
    m_hasNumberOfUses = false;
    libraryDidChangeUsageStructure();
}

// Drops everything computed from the uses between items: derived sets with their keys, declaration
// order, counts and transitive sets. The identifier and equivalence indexes have their own
// invalidation and are not touched.
void QMLibrary::invalidateDerivedItemsCache()
{
    m_derivedItems.clear();
    m_derivedItemsKeys.clear();
    m_hasDerivedItems = false;
    m_colorsInDeclarationOrder.reset();
    m_numberOfUses.clear();
    m_hasNumberOfUses = false;
    m_transitivelyUsedItems.clear();
}

void QMLibrary::libraryItemWillChangeUsedItems(QMLibraryItem &)
{
    // Equivalence may depend on the items used as well as on the item's own value, so a change of
    // use outdates the index too.
    m_equivalenceHashesValid = false;
    libraryWillChangeUsageStructure();
}

void QMLibrary::libraryItemDidChangeUsedItems(QMLibraryItem &)
{
    invalidateDerivedItemsCache();
    libraryDidChangeUsageStructure();
}

void QMLibrary::variableWillChangeKind(QMVariable &variable)
{
    if (m_observer)
        m_observer->libraryWillChangeKindOfVariable(this, variable);
}

void QMLibrary::variableDidChangeKind(QMVariable &variable)
{
    if (m_observer)
        m_observer->libraryDidChangeKindOfVariable(this, variable);
}

void QMLibrary::itemDidChangeOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier)
{
    // Goes over a copy, so the list may change while the variables react. The observer hears of
    // the new identifier after the variables have adapted.
    const auto variables = m_variables;
    for (const auto &variable : variables)
        variable->boundVariableDidChangeOldIdentifier(oldIdentifier, newIdentifier);
    if (m_observer)
        m_observer->libraryDidChangeItemOldIdentifier(this, oldIdentifier, newIdentifier);
}

// The library has no undo manager of its own: without an observer this is null, and changes are
// made without being recorded.
qm::UndoManager *QMLibrary::undoManager() const
{
    return m_observer ? m_observer->libraryUndoManager(const_cast<QMLibrary *>(this)) : nullptr;
}

// Dependencies

// Pushing a change along each dependency in turn updates an item once per path to it, which
// grows exponentially with diamond-shaped dependencies. One pass in dependency order (Kahn's
// algorithm over the dependents) updates each once, after everything it uses.
void QMLibrary::propagateChangeOfItem(QMLibraryItem &item)
{
    // An update may report its own change and come back here; the pass already running covers
    // those dependents. During reading, makeSound updates the variables itself in dependency
    // order, so nothing is pushed then.
    if (m_propagating || m_reading)
        return;
    auto dependents = item.allTransitivelyDerivedItems();
    std::vector<QMLibraryItemPtr> pending;
    // blockers counts, for each dependent, the used items that are dependents themselves and so
    // must be updated first; the changed item does not count. With B and C using A, and D using
    // both, a change of A gives B and C 0 and D 2. D is updated once, after the second of them.
    std::unordered_map<const QMLibraryItem *, int> blockers;
    std::unordered_map<const QMLibraryItem *, std::vector<QMLibraryItemPtr>> users;
    for (const auto &dependent : dependents) {
        if (dependent.get() == &item)
            continue;
        int count = 0;
        for (const auto &used : dependent->usedLibraryItems()) {
            if (used.get() != &item && dependents.contains(used)) {
                ++count;
                users[used.get()].push_back(dependent);
            }
        }
        blockers[dependent.get()] = count;
        if (count == 0)
            pending.push_back(dependent);
    }
    // Items are taken from the back, so the reversal makes the ones ready at the start come out in
    // the order they were found.
    std::reverse(pending.begin(), pending.end());
    m_propagating = true;
    // Clears the flag on every way out, including an exception from update(). If the flag stayed
    // set, later changes would no longer be passed on.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_propagating};
    while (!pending.empty()) {
        auto next = pending.back();
        pending.pop_back();
        next->update();
        for (const auto &user : users[next.get()])
            if (--blockers[user.get()] == 0)
                pending.push_back(user);
    }
}

// Gives the direct users of an item. The uses of all listed items are turned round once and cached
// by key, so later questions are simple look-ups until the cache is invalidated.
QMLibraryItemSet QMLibrary::derivedItemsOfItem(const QMLibraryItem &item)
{
    const auto known = [this](std::uint64_t key) {
        return std::binary_search(m_derivedItemsKeys.begin(), m_derivedItemsKeys.end(), key);
    };
    // The key must be known, not just the cache filled: setColors and setImages leave the cache in
    // place, and an item they added would otherwise seem to have no users. An item outside the
    // lists is never known, so asking about one rebuilds the cache each time.
    if (m_hasDerivedItems && known(item.key())) {
        const auto it = m_derivedItems.find(item.key());
        return it == m_derivedItems.end() ? QMLibraryItemSet() : it->second;
    }
    m_derivedItems.clear();
    const auto items = allItems();
    m_derivedItemsKeys.clear();
    m_derivedItemsKeys.reserve(items.size());
    for (const auto &i : items)
        m_derivedItemsKeys.push_back(i->key());
    // known() is a binary search, so the keys must be sorted before the loop below calls it. Used
    // items outside the lists, such as system colours, are not recorded.
    std::sort(m_derivedItemsKeys.begin(), m_derivedItemsKeys.end());
    for (const auto &user : items)
        for (const auto &used : user->usedLibraryItems())
            if (known(used->key()))
                m_derivedItems[used->key()].insert(user);
    m_hasDerivedItems = true;
    const auto it = m_derivedItems.find(item.key());
    return it == m_derivedItems.end() ? QMLibraryItemSet() : it->second;
}

// Collects everything an item uses, directly or through others, and caches the set of each item
// met on the way.
QMLibraryItemSet QMLibrary::transitivelyUsedItemsOfItem(QMLibraryItem &item)
{
    if (auto it = m_transitivelyUsedItems.find(item.key()); it != m_transitivelyUsedItems.end())
        return it->second;
    // Iterative post-order, so long chains do not exhaust the stack; an item met again while
    // its own set is being built (a cycle in damaged data) contributes what it has so far.
    struct Frame {
        // item keeps a child alive while its frame is open. The starting item arrives only as a
        // reference and has no pointer here, so all access goes through raw.
        QMLibraryItemPtr item;
        QMLibraryItem *raw;
        std::vector<QMLibraryItemPtr> used;
        std::size_t next = 0;
    };
    // Holds the keys of the open frames. A child found here is not opened again, which ends the
    // walk on a cycle.
    std::unordered_set<std::uint64_t> inProgress{item.key()};
    std::vector<Frame> stack;
    auto usedOf = [](QMLibraryItem &i) {
        const auto set = i.usedLibraryItems();
        return std::vector<QMLibraryItemPtr>(set.begin(), set.end());
    };
    stack.push_back({nullptr, &item, usedOf(item), 0});
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next < frame.used.size()) {
            auto child = frame.used[frame.next++];
            if (!child || m_transitivelyUsedItems.count(child->key()) || inProgress.count(child->key()))
                continue;
            inProgress.insert(child->key());
            stack.push_back({child, child.get(), usedOf(*child), 0});
            continue;
        }
        // All used items have been dealt with, so the set is the direct uses joined with their
        // cached sets. If A uses B and B uses C, C stores nothing, B stores C, and A stores B and
        // C.
        QMLibraryItemSet result;
        for (const auto &used : frame.used) {
            if (!used)
                continue;
            result.insert(used);
            if (auto it = m_transitivelyUsedItems.find(used->key()); it != m_transitivelyUsedItems.end())
                for (const auto &u : it->second)
                    result.insert(u);
        }
        m_transitivelyUsedItems[frame.raw->key()] = std::move(result);
        inProgress.erase(frame.raw->key());
        stack.pop_back();
    }
    return m_transitivelyUsedItems[item.key()];
}

// Counts one for each listed item that uses this one directly, plus one for each time the observer
// lists it. Two gradients and three entries from the observer make 5. A miss recounts the whole
// library, not just this item.
unsigned QMLibrary::numberOfUsesOfLibraryItem(const QMLibraryItem &item)
{
    if (auto it = m_numberOfUses.find(item.key()); it != m_numberOfUses.end())
        return it->second;
    const auto items = allItems();
    bool inLibrary = false;
    for (const auto &i : items)
        if (i.get() == &item)
            inLibrary = true;
    if (!inLibrary)
        return 0;
    std::vector<QMLibraryItemPtr> counted;
    if (m_observer)
        counted = m_observer->libraryCountedSetOfUsedLibraryItems(this);
    for (const auto &user : items)
        for (const auto &used : user->usedLibraryItems())
            counted.push_back(used);
    m_numberOfUses.clear();
    // Unused items get an explicit 0, so that asking for them again is answered from the cache
    // instead of starting another count.
    for (const auto &i : items)
        m_numberOfUses[i->key()] = 0;
    for (const auto &used : counted)
        if (used)
            ++m_numberOfUses[used->key()];
    m_hasNumberOfUses = true;
    if (auto it = m_numberOfUses.find(item.key()); it != m_numberOfUses.end())
        return it->second;
    qm::Logger::assertFailed(QStringLiteral("No usage count for this library item"));
    return 0;
}

// Keeps the order of allItems() and lists each item once, as the inner loop stops at the first
// match. An item need not use a given one directly; allItemsUsingSomeOfLibraryItems looks at
// direct uses only.
QMLibraryItemList QMLibrary::allItemsTransitivelyUsingSomeOfLibraryItems(const QMLibraryItemSet &items)
{
    QMLibraryItemList result;
    for (const auto &item : allItems()) {
        for (const auto &used : item->transitivelyUsedLibraryItems()) {
            if (items.contains(used)) {
                result.push_back(item);
                break;
            }
        }
    }
    return result;
}

QMLibraryItemList QMLibrary::allItemsUsingSomeOfLibraryItems(const QMLibraryItemList &items) const
{
    QMLibraryItemList result;
    for (const auto &item : allItems())
        for (const auto &given : items)
            if (item->usesLibraryItem(given)) {
                result.push_back(item);
                break;
            }
    return result;
}

// Constants

void QMLibrary::setConstants(const qm::ValueMap &constants)
{
    // Gathers the names whose value is new or different, and in the second loop those that are no
    // longer there, since a variable that names a removed constant needs a new value too.
    QStringList changed;
    for (const auto &[name, value] : constants) {
        auto it = m_constants.find(name);
        if (it == m_constants.end() || !(it->second == value))
            changed << name;
    }
    for (const auto &[name, value] : m_constants)
        if (!constants.count(name))
            changed << name;
    // Assigned before the updates, which fetch the constants through valueForConstant and must see
    // the new values.
    m_constants = constants;
    if (changed.isEmpty())
        return;
    // A copy, as an update may lead to changes in the list. Only variables that name a changed
    // constant are updated.
    const auto variables = m_variables;
    for (const auto &variable : variables) {
        const QStringList used = variable->usedConstants();
        if (std::any_of(used.begin(), used.end(), [&](const QString &n) { return changed.contains(n); }))
            variable->update();
    }
}

// Goes through setConstants with a full copy of the map, so setting a constant to the value it
// already has updates no variable.
void QMLibrary::setValueForConstant(const qm::Value &value, const QString &name)
{
    auto constants = m_constants;
    constants[name] = value;
    setConstants(constants);
}

// Expression context

PLValue QMLibrary::valueForVariable(const QString &name)
{
    // A variable yields its current value; a colour, gradient, shadow or image yields the item
    // itself. An unknown name yields an empty PLValue without a report.
    const QMLibraryItemPtr item = itemWithIdentifier(name);
    if (!item)
        return {};
    if (auto variable = std::dynamic_pointer_cast<QMVariable>(item))
        return QMPLValueFromValue(variable->value());
    return PLValue::item(item);
}

// Variables are asked first and answer with their present type, which is why the index stores only
// a 0 for them. For other items the type follows from their list. An unknown name also gives 0.
int QMLibrary::typeForVariable(const QString &name)
{
    indexIdentifiers();
    if (const auto variables = m_variablesByIdentifier.constFind(name); variables != m_variablesByIdentifier.constEnd())
        return variables->front()->type();
    const auto found = m_itemsByIdentifier.constFind(name);
    return found == m_itemsByIdentifier.constEnd() ? 0 : found->type;
}

// In expressions every listed item is a variable, so colours, gradients, shadows and images count
// as well.
bool QMLibrary::hasVariable(const QString &name)
{
    return itemWithIdentifier(name) != nullptr;
}

// Returns the first identifier, in list order, that equals the name or is a prefix of its
// identifier form, or the other way round. Matches are not ranked: for blue, an earlier blueSky is
// returned even if blue itself comes later.
std::optional<QString> QMLibrary::closestAvailableIdentifierForIdentifier(const QString &name)
{
    const QString s = qm::identifierString(name);
    for (const auto *list : {&m_colors, &m_gradients, &m_shadows, &m_images}) {
        for (const auto &item : *list) {
            const QString &id = item->identifier();
            if (id == name || id == s || id.startsWith(s) || s.startsWith(id))
                return id;
        }
    }
    for (const auto &item : m_variables) {
        const QString &id = item->identifier();
        if (id == name || id == s || id.startsWith(s) || s.startsWith(id))
            return id;
    }
    return std::nullopt;
}

std::shared_ptr<QMVariable> QMLibrary::functionWithIdentifier(const QString &name) const
{
    indexIdentifiers();
    // Kinds change without a change of the index: asked of the variables themselves.
    const auto variables = m_variablesByIdentifier.constFind(name);
    if (variables != m_variablesByIdentifier.constEnd())
        for (const auto &variable : *variables)
            if (variable->kind() == QMVariableKindFunction)
                return variable;
    return nullptr;
}

bool QMLibrary::hasFunction(const QString &name)
{
    return functionWithIdentifier(name) != nullptr;
}

std::vector<int> QMLibrary::argumentTypesForFunction(const QString &name)
{
    auto function = functionWithIdentifier(name);
    return function ? function->argumentTypes() : std::vector<int>();
}

// Gives 0 for an unknown function, as typeForVariable does for an unknown variable; hasFunction
// tells whether the name exists.
int QMLibrary::typeForFunction(const QString &name)
{
    auto function = functionWithIdentifier(name);
    return function ? function->type() : 0;
}

PLValue QMLibrary::valueForFunction(const QString &name, const std::vector<PLValue> &arguments)
{
    auto function = functionWithIdentifier(name);
    return function ? function->valueForArguments(arguments) : PLValue();
}

// Unlike an unknown variable, an unknown constant is reported before the empty value is returned.
PLValue QMLibrary::valueForConstant(const QString &name)
{
    auto it = m_constants.find(name);
    if (it == m_constants.end()) {
        qm::Logger::assertFailed(QStringLiteral("Unknown constant requested by PLNode"));
        return {};
    }
    return QMPLValueFromValue(it->second);
}

// Archive

void QMLibrary::encodeWithCoder(qm::KeyedArchiver &coder)
{
    // The keys must match those initWithCoder reads. Constants and caches are not written:
    // prepareConstants makes the constants anew after reading, and the caches are rebuilt when
    // needed.
    coder.encodeObject(qm::ArchiveValue(m_nullItem), QStringLiteral("nullItem"));
    coder.encodeObject(qm::ArchiveValue(m_alertColor), QStringLiteral("alertColor"));
    coder.encodeObject(qm::ArchiveValue(m_alertGradient), QStringLiteral("alertGradient"));
    coder.encodeObject(qm::ArchiveValue(m_alertShadow), QStringLiteral("alertShadow"));
    coder.encodeObject(qm::ArchiveValue(m_alertImage), QStringLiteral("alertImage"));
    coder.encodeObject(qm::ArchiveValue::arrayOf(m_systemColors), QStringLiteral("systemColors"));
    coder.encodeObject(qm::ArchiveValue::arrayOf(m_colors), QStringLiteral("colors"));
    coder.encodeObject(qm::ArchiveValue::arrayOf(m_gradients), QStringLiteral("gradients"));
    coder.encodeObject(qm::ArchiveValue::arrayOf(m_shadows), QStringLiteral("shadows"));
    coder.encodeObject(qm::ArchiveValue::arrayOf(m_images), QStringLiteral("images"));
    coder.encodeObject(qm::ArchiveValue::arrayOf(m_variables), QStringLiteral("variables"));
}

// The steps build on one another: system colours first, as others are found among them by name,
// then the lists, the alert items, the links to this library, the constants, and the check of the
// variables. Content that cannot be used ends in an ArchiveError.
void QMLibrary::initWithCoder(qm::KeyedUnarchiver &coder)
{
    invalidateDerivedItemsCache();
    m_equivalenceHashesValid = false;
    beginChanges();
    m_systemColors = coder.decodeArrayOfObjectsOfClass<QMLibraryItem>(QStringLiteral("systemColors"));
    m_blackColor = systemColorWithName(QStringLiteral("blackColor"));
    m_whiteColor = systemColorWithName(QStringLiteral("whiteColor"));
    m_grayColor = systemColorWithName(QStringLiteral("grayColor"));
    // Decoding only makes sure that the entries are library items. The class is checked here
    // because the rest of the code goes by the list: indexIdentifier, for instance, gives
    // everything in m_colors type 5. A gradient stored under colors is therefore refused.
    auto checkedList = [&](const QString &key, const QString &className) {
        auto list = coder.decodeArrayOfObjectsOfClass<QMLibraryItem>(key);
        for (const auto &item : list)
            if (item->libraryClassName() != className)
                throw qm::ArchiveError(QStringLiteral("The library list \"%1\" holds a %2").arg(key, item->libraryClassName()));
        return list;
    };
    m_colors = checkedList(QStringLiteral("colors"), colorClassName());
    m_gradients = checkedList(QStringLiteral("gradients"), gradientClassName());
    m_shadows = checkedList(QStringLiteral("shadows"), shadowClassName());
    m_images = checkedList(QStringLiteral("images"), imageClassName());
    m_variables = coder.decodeArrayOfObjectsOfClass<QMVariable>(QStringLiteral("variables"));
    // Look-ups while the items decoded indexed lists that are gone now.
    invalidateIdentifierIndex();
    m_nullItem = QMNullItem::nullItem(); // decoding always yields the shared instance
    (void)coder.decodeObjectOfClass<QMNullItem>(QStringLiteral("nullItem"));
    m_alertColor = coder.decodeObjectOfClass<QMLibraryItem>(QStringLiteral("alertColor"));
    if (!m_alertColor)
        m_alertColor = systemColorWithName(QStringLiteral("redColor"));
    if (!m_alertColor) {
        // Neither the alert colour nor red among the system colours: make one rather than fail.
        if (QMLibraryItemMaker *maker = QMLibraryItemMaker::shared())
            m_alertColor = maker->colorWithName(QStringLiteral("redColor"), qm::Color::rgb(1, 0, 0), nullptr);
    }
    m_alertGradient = coder.decodeObjectOfClass<QMLibraryItem>(QStringLiteral("alertGradient"));
    m_alertShadow = coder.decodeObjectOfClass<QMLibraryItem>(QStringLiteral("alertShadow"));
    m_alertImage = coder.decodeObjectOfClass<QMLibraryItem>(QStringLiteral("alertImage"));
    // The flags are negated, so only items the archive lacked are made. That needs the black and
    // alert colours, which are settled above.
    makeAlertItems(!m_alertGradient, !m_alertShadow, !m_alertImage);
    for (const auto &item : allItems())
        item->setLibrary(this);
    // Must come before makeSound, because the expressions compiled there may refer to constants
    // such as MISSING_COLOR.
    prepareConstants();
    // Stops propagateChangeOfItem while the variables are evaluated one by one; it must be cleared
    // again even if makeSound throws, or later changes would reach no dependents.
    m_reading = true;
    try {
        makeSound();
    } catch (...) {
        m_reading = false;
        throw;
    }
    m_reading = false;
    endChanges();
}

// Documents from outside are not trusted: every variable must have a provider of its kind,
// identifiers must be unique among variables, and each expression must compile again from
// its text in this library without making a cycle. A variable that fails gets its kind's
// default provider (logged); what cannot be mended is a damaged archive.
void QMLibrary::makeSound()
{
    // Compares the objects themselves across all five lists, so one object stored in two lists, or
    // twice in one, is refused.
    std::unordered_set<const QMLibraryItem *> seen;
    for (const auto &item : allItems())
        if (!seen.insert(item.get()).second)
            throw qm::ArchiveError(QStringLiteral("The library holds the item \"%1\" twice").arg(item->name()));
    // Gives a variable the default provider of its own kind, so its kind stays as stored. A kind
    // that has no default leaves nothing to fall back on, and the archive is refused.
    auto fallBack = [](const std::shared_ptr<QMVariable> &variable, const QString &reason) {
        qm::Logger::log(QStringLiteral("The variable \"%1\" could not be read (%2); it gets its default value")
                            .arg(variable->name(), reason));
        auto fallback = QMVariable::defaultValueProviderOfKind(variable->kind(), variable.get());
        if (!fallback)
            throw qm::ArchiveError(QStringLiteral("The variable \"%1\" cannot be read").arg(variable->name()));
        variable->setKindValueProvider(variable->kind(), fallback, false);
    };
    for (const auto &variable : m_variables) {
        // Tested before anything else, because the fallback picks its provider by kind.
        if (!QMVariable::isKnownKind(variable->kind()))
            throw qm::ArchiveError(QStringLiteral("A library variable has the unknown kind %1").arg(variable->kind()));
        if (!variable->valueProvider())
            fallBack(variable, QStringLiteral("no value"));
    }
    invalidateDerivedItemsCache();

    // Cycles, over the uses the stored texts name. A variable of a cycle loses its expression,
    // which breaks every cycle it is on; the rest of the document stays as it was.
    std::unordered_set<const QMLibraryItem *> onCycle;
    for (const auto &component : cyclicComponents(asItems(m_variables))) {
        // A cycle can only be broken by resetting a variable on it. If it runs through other items
        // alone there is nothing to reset, so the archive is refused.
        if (std::none_of(component.begin(), component.end(), [](const auto &i) { return isVariable(*i); }))
            throw qm::ArchiveError(
                QStringLiteral("The library's items depend on themselves (\"%1\")").arg(component.front()->name()));
        for (const auto &item : component)
            onCycle.insert(item.get());
    }
    // Goes over the variables, not the components, so the records come out in library order. Other
    // items on a cycle are left as they were. The flag true marks a variable that depended on
    // itself; the last loop stores false for those that did not compile.
    for (const auto &variable : m_variables) {
        if (onCycle.count(variable.get())) {
            fallBack(variable, QStringLiteral("it depends on itself"));
            m_variablesReadWithoutExpression.push_back({variable->name(), true});
        }
    }
    // The fallbacks have changed what these variables use, and the declaration order below is
    // derived from those uses.
    invalidateDerivedItemsCache();

    // Calls of functions nest while they are evaluated; a chain of calls as long as a hostile
    // file may hold would exhaust the stack. Post-order over the uses, which form no cycle now.
    std::unordered_map<const QMLibraryItem *, int> functionDepth; // -1 while on the path
    auto usedOf = [](const QMLibraryItemPtr &i) {
        const auto set = i->usedLibraryItems();
        return std::vector<QMLibraryItemPtr>(set.begin(), set.end());
    };
    for (const auto &start : m_variables) {
        if (functionDepth.count(start.get()))
            continue;
        struct Frame {
            QMLibraryItemPtr item;
            std::vector<QMLibraryItemPtr> used;
            std::size_t next = 0;
        };
        std::vector<Frame> stack;
        stack.push_back({start, usedOf(start), 0});
        functionDepth[start.get()] = -1;
        while (!stack.empty()) {
            Frame &frame = stack.back();
            if (frame.next < frame.used.size()) {
                auto child = frame.used[frame.next++];
                // emplace succeeds only for an item without an entry, so each item is opened once
                // even if many use it.
                if (functionDepth.emplace(child.get(), -1).second)
                    stack.push_back({child, usedOf(child), 0});
                continue;
            }
            // The depth is the largest among the used items, plus one if this item is a function;
            // other items just pass it on. If function f uses variable v, and v uses function g,
            // then g has 1, v has 1 and f has 2. A depth equal to the limit is still accepted.
            int depth = 0;
            for (const auto &used : frame.used)
                depth = std::max(depth, functionDepth[used.get()]);
            auto variable = std::dynamic_pointer_cast<QMVariable>(frame.item);
            if (variable && variable->kind() == QMVariableKindFunction && ++depth > kMaximumFunctionNesting)
                throw qm::ArchiveError(QStringLiteral("The library's functions call one another too deeply"));
            functionDepth[frame.item.get()] = depth;
            stack.pop_back();
        }
    }

    // In dependency order (used variables first), each expression is compiled again from its
    // text with every check of a new text, then evaluated once.
    std::unordered_set<const QMVariable *> failed;
    // A variable is compiled after those it uses have been settled, so it is checked against a
    // used variable that may already have fallen back to its default.
    for (const auto &item : itemsOptimallyOrderedForDeclarations(asItems(m_variables))) {
        auto variable = std::static_pointer_cast<QMVariable>(item);
        // Providers of other types have no text to compile, so the pointer is null and the
        // variable is only evaluated.
        auto expression = std::dynamic_pointer_cast<QMValueProviderExpression>(variable->valueProvider());
        QString message;
        if (expression && !expression->revalidate(&message)) {
            fallBack(variable, message);
            failed.insert(variable.get());
        }
        variable->update();
    }
    // Failures were met in dependency order; this pass records them in library order.
    for (const auto &variable : m_variables)
        if (failed.count(variable.get()))
            m_variablesReadWithoutExpression.push_back({variable->name(), false});
}

// Ties archive class names to the code that creates their objects, so it has to run before an
// archive with these classes is read.
void QMLibrary::registerArchiveClasses()
{
    using qm::ArchiveClassRegistry;
    ArchiveClassRegistry::registerClass("QMLibrary", "NSObject", [] { return std::make_shared<QMLibrary>(); });
    // Registered with an empty factory: it serves as the parent that the two item classes below
    // name.
    ArchiveClassRegistry::registerClass("QMLibraryItem", "NSObject", {});
    ArchiveClassRegistry::registerClass<QMNullItem>("QMNullItem", "QMLibraryItem");
    ArchiveClassRegistry::registerClass<QMVariable>("QMVariable", "QMLibraryItem");
    QMValueProvider::registerArchiveClasses();
}
