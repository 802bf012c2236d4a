// The canvas as a symbol provider: its parameters, symbol frame and size, compiled bytecode and
// the providers it shows; and the library items its graphics use, which decide the parameters.
#include <cmath>
#include <limits>
#include <unordered_set>

#include <QCoreApplication>
#include <QThread>

#include "document/QMCanvas.h"
#include "document/QMCanvasExporterInterface.h"
#include "document/QMCanvasSymbolCompiler.h"
#include "document/QMDocument.h"
#include "document/QMSymbolDrawingGuard.h"
#include "graphics/QMFrame.h"
#include "graphics/QMSymbol.h"
#include "library/QMLibrary.h"
#include "library/QMLimit.h"
#include "library/QMVariable.h"
#include "platform/Logger.h"

// ---- Library items ------------------------------------------------------------------------------

namespace {
// The graphics whose items a canvas uses: all but frames of subclasses of QMFrame.
bool countsTowardUsedItems(QMGraphic &graphic)
{
    // typeid compares the exact dynamic type, so a frame of a derived class fails here although
    // asFrame() answers it. Graphics that are no frames pass on the first half of the test.
    return !graphic.asFrame() || typeid(graphic) == typeid(QMFrame);
}
} // namespace

// Three filtered walks over the same tree fill one set, so an item used by several graphics
// appears once. Exporters come last, and those that do not implement QMCanvasExporterInterface add
// nothing.
QMLibraryItemSet QMCanvas::usedLibraryItems() const
{
    // Shapes, then groups, then frames, as the lists of them give them; walked in place.
    QMLibraryItemSet items;
    forEachGraphic([&items](QMGraphic &graphic) {
        if (!graphic.asGroup() && !isFrame(graphic))
            graphic.addUsedLibraryItems(items);
    });
    forEachGraphic([&items](QMGraphic &graphic) {
        if (graphic.asGroup())
            graphic.addUsedLibraryItems(items);
    });
    forEachGraphic([&items](QMGraphic &graphic) {
        if (graphic.asFrame() && countsTowardUsedItems(graphic))
            graphic.addUsedLibraryItems(items);
    });
    for (const auto &exporter : m_exporters)
        if (auto *used = dynamic_cast<QMCanvasExporterInterface *>(exporter.get()))
            items.insertAll(used->usedLibraryItems());
    return items;
}

// Goes one step itself and leaves the deeper steps to each item's own transitive list. Each item
// goes in ahead of the items it brings along.
QMLibraryItemSet QMCanvas::allTransitivelyUsedLibraryItems() const
{
    QMLibraryItemSet items;
    for (const auto &item : usedLibraryItems()) {
        items.insert(item);
        items.insertAll(item->transitivelyUsedLibraryItems());
    }
    return items;
}

// Gives one entry per graphic using an item: two shapes with the same colour yield that colour
// twice, where usedLibraryItems yields it once. Exporters are not asked.
std::vector<std::shared_ptr<QMLibraryItem>> QMCanvas::countedSetOfUsedLibraryItems() const
{
    std::vector<std::shared_ptr<QMLibraryItem>> uses;
    for (const Graphics &list : {allShapes(), allFrames(), allGroups()})
        for (const auto &graphic : list)
            for (const auto &item : graphic->usedLibraryItems())
                uses.push_back(item);
    return uses;
}

// Depth-first walk with an explicit stack, starting from the items the graphics use directly. A
// variable reached along several paths is returned once, because only the first visit of an item
// passes the visited test.
std::vector<std::shared_ptr<QMVariable>> QMCanvas::allVariablesTransitivelyUsedByGraphics(const Graphics &graphics)
{
    // With no live variable the walk could find none, so the graphics are not asked at all.
    if (QMVariable::liveCount() == 0)
        return {};
    // One set for all the graphics rather than one per graphic; the callers ask which variables,
    // not in what order.
    QMLibraryItemSet direct;
    for (const auto &graphic : graphics)
        graphic->addUsedLibraryItems(direct);
    std::vector<QMLibraryItemPtr> stack(direct.begin(), direct.end());
    // Items that use one another in a cycle (a damaged document) are walked once.
    std::unordered_set<const QMLibraryItem *> visited;
    std::vector<std::shared_ptr<QMVariable>> result;
    while (!stack.empty()) {
        QMLibraryItemPtr item = std::move(stack.back());
        stack.pop_back();
        if (!item || !visited.insert(item.get()).second)
            continue;
        // A variable is walked further like other items, since it may itself use variables that
        // have to be in the result.
        if (auto variable = std::dynamic_pointer_cast<QMVariable>(item))
            result.push_back(variable);
        for (const auto &used : item->usedLibraryItems())
            stack.push_back(used);
    }
    return result;
}

std::vector<std::shared_ptr<qm::Object>> QMCanvas::parametersForGraphics(const Graphics &graphics) const
{
    if (isControlStateCanvas())
        return {};
    return parametersForTransitivelyUsedVariables(allVariablesTransitivelyUsedByGraphics(graphics));
}

// The order of the result is fixed: frames first, then colours, gradients, shadows and images,
// then variables, each in the order of its list and not in the order of use. The variables passed
// in must already be the transitive ones; they are only filtered here.
std::vector<std::shared_ptr<qm::Object>>
QMCanvas::parametersForTransitivelyUsedVariables(const std::vector<std::shared_ptr<QMVariable>> &variables) const
{
    std::vector<std::shared_ptr<qm::Object>> result;
    if (isControlStateCanvas())
        return result;
    // A frame becomes a parameter only when it lies directly in the root group, has no frame of
    // its own, uses no variable, and the root group has no transitive frame. A frame inside a
    // nested group, or one steered by a variable, is left out.
    for (const auto &graphic : allFrames())
        if (!graphic->hasFrame() && graphic->group() == m_rootGroup.get() && dynamic_cast<QMFrame *>(graphic.get())
            && !graphic->usesVariable() && !m_rootGroup->hasTransitiveFrame())
            result.push_back(graphic);

    QMDocument *document = owningDocument();
    QMLibrary *library = document ? document->library() : nullptr;
    if (!library)
        return result;
    const QMLibraryItemList *const itemLists[] = {&library->colors(), &library->gradients(), &library->shadows(),
                                                  &library->images()};
    // Without parameter items the canvas's items decide nothing: not gathered at all.
    bool anyParameterItem = false;
    for (const QMLibraryItemList *list : itemLists)
        for (const auto &item : *list)
            anyParameterItem = anyParameterItem || item->usage() == QMLibraryItemUsageParameter;
    QMLibraryItemSet used;
    QSet<QString> identifiers;
    // The set is asked first, so an item met twice returns before the identifier check. The
    // assertion therefore fires only for two different items that share one identifier, which
    // would give two parameters the same key.
    auto collect = [&](const QMLibraryItemPtr &item) {
        if (!used.insert(item))
            return;
        if (identifiers.contains(item->identifier()))
            qm::Logger::assertFailed(QStringLiteral("duplicate identifiers %1").arg(item->identifier()));
        identifiers.insert(item->identifier());
    };
    if (anyParameterItem)
        for (const auto &item : usedLibraryItems()) {
            collect(item);
            // What a parameter item uses is not followed from that item. A plain gradient built on
            // a parameter colour brings in the colour; a parameter gradient built on it brings in
            // the gradient alone, unless the colour is also reached another way.
            if (item->usage() != QMLibraryItemUsageParameter)
                for (const auto &transitive : item->transitivelyUsedLibraryItems())
                    collect(transitive);
        }
    // Walks the library's lists instead of the used set, so the parameters keep the library's
    // order whichever graphic uses an item first.
    for (const QMLibraryItemList *list : itemLists)
        for (const auto &item : *list)
            if (used.contains(item) && item->usage() == QMLibraryItemUsageParameter)
                result.push_back(item);
    // Variables are matched by pointer, not by identifier, so the caller's list has to hold the
    // very objects of this library.
    for (const auto &variable : library->variables())
        if (variable->usage() == QMLibraryItemUsageParameter
            && std::find(variables.begin(), variables.end(), variable) != variables.end())
            result.push_back(variable);
    return result;
}

void QMCanvas::libraryDidChangeValuesOfItems(const QMDocumentChanges::Set<QMLibraryItem> &items)
{
    if (m_rootGroup)
        m_rootGroup->libraryDidChangeValuesOfItems(items);
}

namespace {
template <class A, class B>
bool meets(const A &a, const B &b)
{
    for (const auto &x : a)
        if (b.contains(x))
            return true;
    return false;
}
} // namespace

// Asks the transitive set because a change of usage deep inside another item can still add or
// remove a parameter. The cache is emptied before the notifications, so whoever asks for the
// parameters in answer to them gets a new list.
void QMCanvas::libraryDidChangeUsageOfItems(const QMDocumentChanges::Set<QMLibraryItem> &items)
{
    if (!meets(items, allTransitivelyUsedLibraryItems()))
        return;
    invalidateSymbolCache();
    canvasWillChangeOtherSymbolProviderAttribute();
    canvasDidChangeOtherSymbolProviderAttribute();
}

// Only the items used directly are compared. The early return stands before beginInspectorRefresh,
// so a begin is not left without its end.
void QMCanvas::libraryDidChangeKindOfVariables(const QMDocumentChanges::Set<QMVariable> &variables)
{
    const QMLibraryItemSet used = usedLibraryItems();
    bool concerned = false;
    for (const auto &variable : variables)
        concerned = concerned || used.contains(variable);
    QMDocument *document = owningDocument();
    if (!concerned || !document)
        return;
    document->beginInspectorRefresh();
    canvasWillChangeOtherSymbolProviderAttribute();
    canvasDidChangeOtherSymbolProviderAttribute();
    document->endInspectorRefresh();
}

bool QMCanvas::usesItemOfClasses(const QMDocumentChanges::ClassSet &classes) const
{
    if (classes.empty())
        return false;
    // Gathered as usedLibraryItems gathers them, asking each item once and stopping at the
    // first of a class asked: a canvas copied into a new library asks of every graphic.
    QMLibraryItemSet items;
    // Looks only at the items added since the last question. With 3 items held and 2 added by a
    // graphic, it starts after the third and asks 2. This needs a set that appends new items at
    // its end and whose iterators survive insertion, because last is taken before the graphic adds
    // its own.
    auto asksAfter = [&](std::size_t before, QMLibraryItemSet::const_iterator last) {
        for (auto it = before ? std::next(last) : items.begin(); it != items.end(); ++it)
            if (classes.contains((*it)->libraryClassName()))
                return true;
        return false;
    };
    // Graphics that are no groups first: a group gathers its whole subtree's items, so the
    // outermost group of an import would copy every item of the canvas before the first
    // shape answers. The answer is the same in either order.
    bool asked = false;
    // The walk cannot be broken off from inside the lambda, so once asked is true the remaining
    // graphics, and the whole second pass, return at the first test.
    for (const bool groups : {false, true})
        forEachGraphic([&](QMGraphic &graphic) {
            if (asked || (graphic.asGroup() != nullptr) != groups || !countsTowardUsedItems(graphic))
                return;
            // A graphic whose items were all in the set already leaves the size unchanged and
            // costs no lookups. For an empty set there is no last element to step back to, so
            // end() stands in and asksAfter starts from begin().
            const std::size_t before = items.size();
            const auto last = before ? std::prev(items.end()) : items.end();
            graphic.addUsedLibraryItems(items);
            asked = items.size() != before && asksAfter(before, last);
        });
    if (asked)
        return true;
    for (const auto &exporter : m_exporters)
        if (auto *used = dynamic_cast<QMCanvasExporterInterface *>(exporter.get()))
            for (const auto &item : used->usedLibraryItems())
                if (classes.contains(item->libraryClassName()))
                    return true;
    return false;
}

// A canvas that uses no item of these classes returns before its cache is touched and keeps its
// bytecode. For the others the cache is emptied first, so the notifications inside the refresh
// bracket already find it empty.
void QMCanvas::libraryDidChangeStructureOfClasses(const QMDocumentChanges::ClassSet &classes)
{
    QMDocument *document = owningDocument();
    if (!document || !usesItemOfClasses(classes))
        return;
    invalidateSymbolCache();
    document->beginInspectorRefresh();
    canvasWillChangeOtherSymbolProviderAttribute();
    canvasDidChangeOtherSymbolProviderAttribute();
    document->endInspectorRefresh();
}

void QMCanvas::libraryItemDidChangeOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier)
{
    if (m_rootGroup)
        m_rootGroup->libraryItemDidChangeOldIdentifier(oldIdentifier, newIdentifier);
    // Parameters cached before the rename still carry the old identifier, and that is what the
    // search compares. The cache must therefore be emptied after this search and not before it.
    const auto parameters = symbolParameters();
    const bool isParameter = std::any_of(parameters.begin(), parameters.end(),
                                         [&](const auto &p) { return p->identifier() == oldIdentifier; });
    if (isParameter)
        if (QMDocument *document = owningDocument())
            document->didChangeSymbolProviderOldParameterIdentifier(oldIdentifier, newIdentifier);
    invalidateSymbolCache();
}

// Exceptions are compared by address. The caller has to convert from a QMGraphic pointer, since
// another base class of the same object may lie at a different address and would not match.
QStringList QMCanvas::identifiersOfGraphics(const std::vector<const void *> &exceptForObjects) const
{
    // A canvas copied whole excepts all its graphics: looked up in a set, not a list.
    const std::unordered_set<const void *> excepted(exceptForObjects.begin(), exceptForObjects.end());
    QStringList identifiers;
    for (const auto &graphic : allGraphics())
        if (!excepted.count(static_cast<const void *>(graphic.get())))
            identifiers.append(graphic->identifier());
    return identifiers;
}

// ---- Symbol parameters ------------------------------------------------------------------------

namespace {
using Attributes = std::vector<QMGraphicAttribute::Ptr>;

// Every attribute, limit and default of a parameter is keyed through here, so the three tables
// agree. Identifier "A" with suffix "__x" gives "VIRTUAL__A__x", and without a suffix
// "VIRTUAL__A".
QString virtualKey(const QString &identifier, const char *suffix = "")
{
    return QStringLiteral("VIRTUAL__") + identifier + QString::fromLatin1(suffix);
}

// One attribute whose only expression maps its key to the value itself: "%@" stands alone, with no
// member path after it.
Attributes singleScheme(const QString &id, const QString &name, int type, int kind = 0)
{
    return {QMGraphicAttribute::graphicAttributeWithName(virtualKey(id), name, type, kind,
                                                         {{virtualKey(id), QStringLiteral("%@")}})};
}

// The first attribute stands for the whole point and tells how to split it: for identifier "P",
// "VIRTUAL__P__x" comes from "%@.x". The two component attributes carry no expressions of their
// own. Their keys must be those used in the limits and defaults of the point.
Attributes pointScheme(const QString &id, const QString &name)
{
    return {QMGraphicAttribute::graphicAttributeWithName(virtualKey(id), name, 9,
                                                         {{virtualKey(id, "__x"), QStringLiteral("%@.x")},
                                                          {virtualKey(id, "__y"), QStringLiteral("%@.y")}}),
            QMGraphicAttribute::graphicAttributeWithName(virtualKey(id, "__x"), name + QStringLiteral(" X"), 2, {}),
            QMGraphicAttribute::graphicAttributeWithName(virtualKey(id, "__y"), name + QStringLiteral(" Y"), 2, {})};
}

Attributes sizeScheme(const QString &id, const QString &name)
{
    return {QMGraphicAttribute::graphicAttributeWithName(virtualKey(id), name, 11,
                                                         {{virtualKey(id, "__width"), QStringLiteral("%@.width")},
                                                          {virtualKey(id, "__height"), QStringLiteral("%@.height")}}),
            QMGraphicAttribute::graphicAttributeWithName(virtualKey(id, "__width"), name + QStringLiteral(" Width"), 2, {}),
            QMGraphicAttribute::graphicAttributeWithName(virtualKey(id, "__height"), name + QStringLiteral(" Height"), 2, {})};
}

// Gives seven attributes over four numbers: the whole rectangle, its size, its origin, and the
// single components. The three compound ones all point to the same four component keys, so limits
// and defaults are needed for those four only.
Attributes rectangleScheme(const QString &id, const QString &name)
{
    const QMGraphicAttribute::PropertyExpressions x{{virtualKey(id, "__x"), QStringLiteral("%@.x")},
                                                    {virtualKey(id, "__y"), QStringLiteral("%@.y")}};
    const QMGraphicAttribute::PropertyExpressions wh{{virtualKey(id, "__width"), QStringLiteral("%@.width")},
                                                     {virtualKey(id, "__height"), QStringLiteral("%@.height")}};
    QMGraphicAttribute::PropertyExpressions all = x;
    all.insert(all.end(), wh.begin(), wh.end());
    return {QMGraphicAttribute::graphicAttributeWithName(virtualKey(id), name, 10, all),
            QMGraphicAttribute::graphicAttributeWithName(virtualKey(id, "__size"), name + QStringLiteral(" Size"), 11, wh),
            QMGraphicAttribute::graphicAttributeWithName(virtualKey(id, "__origin"), name + QStringLiteral(" Origin"), 9, x),
            QMGraphicAttribute::graphicAttributeWithName(virtualKey(id, "__x"), name + QStringLiteral(" X"), 2, {}),
            QMGraphicAttribute::graphicAttributeWithName(virtualKey(id, "__y"), name + QStringLiteral(" Y"), 2, {}),
            QMGraphicAttribute::graphicAttributeWithName(virtualKey(id, "__width"), name + QStringLiteral(" Width"), 2, {}),
            QMGraphicAttribute::graphicAttributeWithName(virtualKey(id, "__height"), name + QStringLiteral(" Height"), 2, {})};
}

// The identifier prefixes all keys, so the scheme, the limits and the defaults fit together only
// when built from the same one. The frame must be owned by a shared_ptr, as shared_from_this
// requires.
QMSymbolParameter::Ptr parameterForFrame(QMFrame &frame, bool isSymbolFrame)
{
    const QString id = frame.identifier();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The smallest size is asked for with an unbounded rectangle, and it becomes the lower limit
    // of width and height. Position is not limited.
    const qm::Size minimal = frame.minimalValidSizeByInvalidatingForProposedRect(qm::Rect(0, 0, inf, inf));
    QMSymbolParameter::Limits limits{{virtualKey(id, "__x"), QMLimit::limitReal()},
                                     {virtualKey(id, "__y"), QMLimit::limitReal()},
                                     {virtualKey(id, "__width"), QMLimit::limitWithMinMax(minimal.width, inf)},
                                     {virtualKey(id, "__height"), QMLimit::limitWithMinMax(minimal.height, inf)}};
    // The default is held twice: whole, as a Rect value that symbolSize reads back, and split by
    // component. A frame displayed at 10, 20 with size 100 by 50 gives Rect(10, 20, 100, 50) and
    // the four defaults 10, 20, 100 and 50.
    const qm::Rect rect(frame.displayAnchorX(), frame.displayAnchorY(), frame.displayWidth(), frame.displayHeight());
    QMSymbolParameter::DefaultValues defaults{{virtualKey(id, "__x"), rect.origin.x},
                                              {virtualKey(id, "__y"), rect.origin.y},
                                              {virtualKey(id, "__width"), rect.size.width},
                                              {virtualKey(id, "__height"), rect.size.height}};
    return QMSymbolParameter::symbolParameterWithIdentifier(
        id, std::static_pointer_cast<qm::Object>(frame.shared_from_this()), rectangleScheme(id, frame.name()),
        std::move(limits), qm::Value(rect), std::move(defaults), isSymbolFrame);
}

// The kind decides how the value is split: simple kinds keep one key, while points, sizes and
// rectangles get one key per component. The undivided value is passed on as well, whatever the
// kind.
QMSymbolParameter::Ptr parameterForVariable(const std::shared_ptr<QMVariable> &variable)
{
    const QString id = variable->identifier();
    const QString name = variable->name();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const qm::Value value = variable->value();
    Attributes attributes;
    QMSymbolParameter::Limits limits;
    QMSymbolParameter::DefaultValues defaults;
    switch (variable->kind()) {
    case QMVariableKindNumber:
        attributes = singleScheme(id, name, variable->type());
        limits = {{virtualKey(id), QMLimit::limitReal()}};
        defaults = {{virtualKey(id), value}};
        break;
    // These two also pass their kind to the attribute, where a plain number leaves it at 0.
    // Fractions are limited to 0 through 1; angles have no bounds.
    case QMVariableKindFraction:
    case QMVariableKindAngle:
        attributes = singleScheme(id, name, variable->type(), variable->kind());
        limits = {{virtualKey(id), variable->kind() == QMVariableKindFraction ? QMLimit::limitWithMinMax(0, 1)
                                                                              : QMLimit::limitReal()}};
        defaults = {{virtualKey(id), value}};
        break;
    // No limits are set, as a numeric range has no meaning for a text or a boolean.
    case QMVariableKindText:
    case QMVariableKindBoolean:
        attributes = singleScheme(id, name, variable->type());
        defaults = {{virtualKey(id), value}};
        break;
    case QMVariableKindPoint: {
        attributes = pointScheme(id, name);
        limits = {{virtualKey(id, "__x"), QMLimit::limitReal()}, {virtualKey(id, "__y"), QMLimit::limitReal()}};
        const qm::Point p = variable->pointValue();
        defaults = {{virtualKey(id, "__x"), p.x}, {virtualKey(id, "__y"), p.y}};
        break;
    }
    case QMVariableKindSize: {
        attributes = sizeScheme(id, name);
        // Width and height of a variable start at 1, whereas parameterForFrame takes the lower
        // limit from the frame itself. The same bound applies to rectangle variables below.
        limits = {{virtualKey(id, "__width"), QMLimit::limitWithMinMax(1, inf)},
                  {virtualKey(id, "__height"), QMLimit::limitWithMinMax(1, inf)}};
        const qm::Size s = variable->sizeValue();
        defaults = {{virtualKey(id, "__width"), s.width}, {virtualKey(id, "__height"), s.height}};
        break;
    }
    case QMVariableKindRectangle: {
        attributes = rectangleScheme(id, name);
        limits = {{virtualKey(id, "__x"), QMLimit::limitReal()},
                  {virtualKey(id, "__y"), QMLimit::limitReal()},
                  {virtualKey(id, "__width"), QMLimit::limitWithMinMax(1, inf)},
                  {virtualKey(id, "__height"), QMLimit::limitWithMinMax(1, inf)}};
        const qm::Rect r = variable->rectValue();
        defaults = {{virtualKey(id, "__x"), r.origin.x},
                    {virtualKey(id, "__y"), r.origin.y},
                    {virtualKey(id, "__width"), r.size.width},
                    {virtualKey(id, "__height"), r.size.height}};
        break;
    }
    default:
        qm::Logger::assertFailed(QStringLiteral("Invalid variable kind for symbol parameter."));
        break;
    }
    return QMSymbolParameter::symbolParameterWithIdentifier(id, variable, std::move(attributes), std::move(limits),
                                                            value, std::move(defaults), false);
}

// The item object is itself the value, both as the whole default and under its single key. There
// is nothing to bound, so the limits are empty.
QMSymbolParameter::Ptr parameterForItem(const QMLibraryItemPtr &item)
{
    const QString id = item->identifier();
    return QMSymbolParameter::symbolParameterWithIdentifier(id, item, singleScheme(id, item->name(), item->type()), {},
                                                            qm::Value(item), {{virtualKey(id), qm::Value(item)}},
                                                            false);
}
} // namespace

// The symbol frame exists only when it is unambiguous. One frame among the objects is returned;
// with two, the second ends the search with null, no parameter is marked, and symbolSize falls
// back to the canvas size.
QMFrame *QMCanvas::symbolFrameForParameters(const std::vector<std::shared_ptr<qm::Object>> &objects)
{
    QMFrame *found = nullptr;
    for (const auto &object : objects) {
        if (auto *frame = dynamic_cast<QMFrame *>(object.get())) {
            if (found)
                return nullptr;
            found = frame;
        }
    }
    return found;
}

namespace {
// The caches belong to the model, which only the main thread touches; tile workers draw
// from snapshots made there.
bool mayFillCaches()
{
    // Without an application object there is no main thread to compare with, so filling is
    // allowed.
    const QCoreApplication *application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}
} // namespace

std::vector<QMSymbolParameter::Ptr> QMCanvas::symbolParameters() const
{
    // Off the main thread the cached list is returned as it stands, which is empty if nothing has
    // filled it yet. The flag is separate from the list because a canvas without parameters has a
    // valid empty answer that need not be built again.
    if (m_hasCachedSymbolParameters || !mayFillCaches())
        return m_cachedSymbolParameters;
    // A canvas that shows itself (directly or through other canvases) inside one of its frames
    // asks for its own parameters while building them: it has none yet.
    if (m_isBuildingSymbolParameters)
        return {};
    m_isBuildingSymbolParameters = true;
    // Clears the flag on every way out, exceptions included. Left set, it would make each later
    // call that finds no cached list return an empty one.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_isBuildingSymbolParameters};
    // Hidden graphics are left out here, so a variable used only by a hidden shape gives no
    // parameter.
    const auto objects = parametersForGraphics(allNonHiddenGraphics());
    QMFrame *symbolFrame = symbolFrameForParameters(objects);
    std::vector<QMSymbolParameter::Ptr> parameters;
    for (const auto &object : objects) {
        if (auto *frame = dynamic_cast<QMFrame *>(object.get()))
            parameters.push_back(parameterForFrame(*frame, frame == symbolFrame));
        else if (auto variable = std::dynamic_pointer_cast<QMVariable>(object))
            parameters.push_back(parameterForVariable(variable));
        else if (auto item = std::dynamic_pointer_cast<QMLibraryItem>(object))
            parameters.push_back(parameterForItem(item));
    }
    m_cachedSymbolParameters = parameters;
    m_hasCachedSymbolParameters = true;
    return parameters;
}

QMSymbolParameter::Ptr QMCanvas::symbolFrameParameter() const
{
    for (const auto &parameter : symbolParameters())
        if (parameter->isSymbolFrame())
            return parameter;
    return nullptr;
}

// The size comes from the default rectangle of the symbol frame: a single frame of 100 by 50 on a
// canvas of 400 by 300 gives 100 by 50. Without a symbol frame it is the canvas's own size.
qm::Size QMCanvas::symbolSize() const
{
    auto frame = symbolFrameParameter();
    if (!frame)
        return size();
    const qm::Value &value = frame->defaultValue();
    return value.type() == qm::Value::Type::Rect ? value.toRect().size : qm::Size();
}

// A canvas without an identifier cannot be referred to by symbols and gets no ID. Callers have to
// expect null, as drawSymbolWithParameterValues does.
QMSymbolProviderID::Ptr QMCanvas::symbolProviderID() const
{
    if (m_identifier.isEmpty())
        return nullptr;
    return QMSymbolProviderID::symbolProviderIDWithIdentifier(m_identifier, m_name, QString());
}

// Compiles on first demand and keeps the result until invalidateSymbolCache. A null result is not
// remembered, so the next call on the main thread tries again. Other threads get what is cached,
// which may be null.
std::shared_ptr<qm::Object> QMCanvas::symbolBytecode() const
{
    if (!m_cachedSymbolBytecode && mayFillCaches())
        if (QMCanvasSymbolCompiler *compiler = QMCanvasSymbolCompiler::registeredCompiler())
            m_cachedSymbolBytecode = compiler->bytecodeWithCanvas(const_cast<QMCanvas &>(*this));
    return m_cachedSymbolBytecode;
}

void QMCanvas::invalidateSymbolCache()
{
    // The document is fetched once, so the same one hears both the will and the did call even if
    // the canvas's link to it changes in between.
    QMDocument *document = reportingDocument();
    if (document)
        document->canvasWillInvalidateSymbolCache(this);
    m_cachedSymbolBytecode.reset();
    m_cachedSymbolParameters.clear();
    m_hasCachedSymbolParameters = false;
    if (document)
        document->canvasDidInvalidateSymbolCache(this);
}

void QMCanvas::drawSymbolWithParameterValues(const std::map<QString, qm::Value> &values, qm::DrawingContext &context,
                                             double displayScale, bool flipped, qm::ColorSpace colorSpace)
{
    // Drawing needs a compiler, bytecode and a document; without any one of them nothing is drawn
    // and no error is raised.
    QMCanvasSymbolCompiler *compiler = QMCanvasSymbolCompiler::registeredCompiler();
    QMDocument *document = owningDocument();
    auto bytecode = symbolBytecode();
    if (!compiler || !bytecode || !document)
        return;
    // The provider's drawing may show this canvas again (files, pastes and moved graphics
    // can make such documents): the inner occurrence draws nothing.
    const QMSymbolProviderID::Ptr id = symbolProviderID();
    // The guard is a local object, so it covers the whole run of the bytecode below, nested
    // symbols included. A canvas without an ID is told apart by its key with "#" in front.
    const QMSymbolDrawingGuard guard(id ? id->key() : QStringLiteral("#") + QString::number(key()));
    if (!guard.isAllowed())
        return;
    const bool isIOS7 = document->isIOS7();
    // The document's renderer is preferred; only without one is the compiler asked for a context.
    // The shared pointer keeps that context alive while runBytecode works with the plain
    // reference.
    std::shared_ptr<qm::Object> interpreterContext = document->renderer();
    if (!interpreterContext)
        interpreterContext = compiler->interpreterContextWithDocument(*document);
    if (!interpreterContext)
        return;
    compiler->runBytecode(bytecode, context, colorSpace, values, displayScale, flipped, *interpreterContext, isIOS7);
}

// ---- Providers this canvas shows ----------------------------------------------------------------

std::vector<QMSymbolProvider *> QMCanvas::directlyUsedSymbolProviders() const
{
    // Two symbols showing the same provider give it twice, and symbols whose provider cannot be
    // found are skipped. Callers that need each provider once have to sort that out, as
    // usedSymbolProviders does.
    std::vector<QMSymbolProvider *> providers;
    for (const auto &symbol : symbols())
        if (QMSymbolProvider *provider = symbol->asSymbol()->symbolProvider())
            providers.push_back(provider);
    return providers;
}

QMCanvas::CanvasSet QMCanvas::usedSymbolProviders() const
{
    CanvasSet result;
    std::vector<const QMCanvas *> stack{this};
    // Starting with this canvas in the set ends cycles and keeps the canvas out of its own result.
    // If A shows B, and B shows A and C, the answer for A is B and C.
    std::unordered_set<const QMCanvas *> seen{this};
    while (!stack.empty()) {
        const QMCanvas *canvas = stack.back();
        stack.pop_back();
        for (QMSymbolProvider *provider : canvas->directlyUsedSymbolProviders()) {
            auto *used = dynamic_cast<QMCanvas *>(provider);
            if (!used || !seen.insert(used).second)
                continue;
            // A canvas not held by a shared_ptr locks to null and cannot go into the result, but
            // the canvases it shows are still walked.
            auto shared = std::static_pointer_cast<QMCanvas>(used->weak_from_this().lock());
            if (shared)
                result.insert(shared);
            stack.push_back(used);
        }
    }
    return result;
}

// The reference points into the cache and ends with the next forgetSymbols. Code that may change
// the tree while looping has to copy the list first, as forEachSymbol does.
const std::vector<QMGraphic::Ptr> &QMCanvas::symbols() const
{
    // Every change batch asks: a walk of the whole tree only after its structure changed.
    if (!m_symbols) {
        m_symbols.emplace();
        forEachGraphic([this](QMGraphic &graphic) {
            if (graphic.asSymbol())
                m_symbols->push_back(std::static_pointer_cast<QMGraphic>(graphic.shared_from_this()));
        });
    }
    return *m_symbols;
}

// Has to run after symbols are added to or taken from the tree, or symbols() keeps giving the old
// list. The cache is dropped before the document hears of it, so a question asked in return walks
// the new tree.
void QMCanvas::forgetSymbols()
{
    m_symbols.reset();
    if (QMDocument *document = owningDocument())
        document->canvasMayHaveChangedSymbols(*this);
}

namespace {
// A copy of the symbols: an action may change the tree.
template <class Action>
void forEachSymbol(const QMCanvas &canvas, Action action)
{
    // The copied shared pointers also keep each symbol alive until its turn, even if an earlier
    // action removed it from the canvas. Such a symbol still receives the action.
    const std::vector<QMGraphic::Ptr> symbols = canvas.symbols();
    for (const auto &symbol : symbols)
        action(*symbol->asSymbol());
}
} // namespace

void QMCanvas::symbolProvidersDidChange(const CanvasSet &providers)
{
    // Every canvas hears of every batch that changed content; most hold no symbols.
    if (symbols().empty())
        return;
    // Plain pointers suffice for the length of the call, because the set passed in holds the
    // canvases. The list is built once and given to each symbol.
    std::vector<QMSymbolProvider *> changed;
    for (const auto &provider : providers)
        changed.push_back(provider.get());
    forEachSymbol(*this, [&](QMSymbol &symbol) { symbol.symbolProvidersDidChange(changed); });
}

// Symbols resolve their provider by identifier when asked, but their drawing snapshots keep
// what they showed: a symbol whose provider comes or goes changes.
void QMCanvas::didAddSymbolProvider(const std::shared_ptr<QMCanvas> &provider)
{
    forEachSymbol(*this, [&](QMSymbol &symbol) { symbol.didAddSymbolProvider(provider.get()); });
}

void QMCanvas::didRemoveSymbolProvider(const std::shared_ptr<QMCanvas> &provider)
{
    forEachSymbol(*this, [&](QMSymbol &symbol) { symbol.didRemoveSymbolProvider(provider.get()); });
}

void QMCanvas::didChangeSymbolProviderOldID(const QMSymbolProviderID &oldID, const QMSymbolProviderID::Ptr &newID)
{
    forEachSymbol(*this, [&](QMSymbol &symbol) { symbol.didChangeSymbolProviderOldID(oldID, newID); });
}

// The keys of a parameter's attributes are built from its identifier by virtualKey, so a rename
// changes all of them: from "A" to "B", "VIRTUAL__A__x" becomes "VIRTUAL__B__x". Each symbol gets
// both identifiers and decides for itself whether it is concerned.
void QMCanvas::didChangeSymbolProviderOldParameterIdentifier(const QString &oldIdentifier, const QString &newIdentifier)
{
    forEachSymbol(*this, [&](QMSymbol &symbol) {
        symbol.didChangeSymbolProviderOldParameterIdentifier(oldIdentifier, newIdentifier);
    });
}
