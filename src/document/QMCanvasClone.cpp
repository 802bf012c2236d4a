// A canvas copied into a temporary document, optionally as a symbol shows it, and symbols
// replaced by such copies.
#include "document/QMCanvasClone.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMKeyedUnarchiver.h"
#include "document/QMUndoManager.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGraphicCopier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMSymbol.h"
#include "graphics/QMSymbolContentReplacer.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/Logger.h"

namespace {

// Answers null for a canvas that no shared pointer owns; both ways of copying then give up.
std::shared_ptr<QMCanvas> sharedCanvas(QMCanvas &canvas)
{
    return std::static_pointer_cast<QMCanvas>(canvas.weak_from_this().lock());
}

// Rectangles meet as the platform's union does: empty ones add nothing.
bool isEmptyRect(const qm::Rect &r)
{
    // The negated comparisons make a NaN size count as empty, along with zero and negative ones.
    return !(r.size.width > 0) || !(r.size.height > 0);
}

// Shared edges count as inside. An empty rectangle lies inside nothing, so placeAsSymbol treats a
// drawing without extent like one that sticks out.
bool containsRect(const qm::Rect &outer, const qm::Rect &inner)
{
    return !isEmptyRect(inner) && !isEmptyRect(outer) && inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX()
        && inner.minY() >= outer.minY() && inner.maxY() <= outer.maxY();
}

// What graphics bring along when they are copied: the items they use and the items those
// use (variables are named in expressions, so they travel beside the graphics).
std::vector<QMLibraryItemPtr> itemsToCopy(const QMLibraryItemSet &used)
{
    QMLibraryItemSet all;
    for (const auto &item : used) {
        all.insert(item);
        all.insertAll(item->transitivelyUsedLibraryItems());
    }
    std::vector<QMLibraryItemPtr> items;
    // Null pointers have to go here: copyItemsDirectly calls each used item without testing it.
    for (const auto &item : all)
        if (item && !item->isNull())
            items.push_back(item);
    return items;
}

// A missing item and one of another class are both reported and answered as null, so callers test
// the result before they write to it.
template <class T>
std::shared_ptr<T> checkedItem(const QMLibraryItemPtr &item, const char *message)
{
    auto typed = std::dynamic_pointer_cast<T>(item);
    if (!typed)
        qm::Logger::assertFailed(QString::fromLatin1(message));
    return typed;
}

// A direct copy of graphics. What copies only through the archive goes there in one batch:
// the items (those the graphics use, with what they use, and every item a direct copy refers
// to), the graphics without a direct copy, a canvas's guides and exporters. Encoded together,
// an item shared by them decodes to one copy, as in an archive of the whole canvas.
struct DirectCopy {
    explicit DirectCopy(const std::shared_ptr<QMLibrary> &library) : library(library), copier(library.get()) {}

    // Throws ArchiveError when the archived part cannot be read back.
    void prepare(const std::vector<QMGraphic *> &roots, const std::vector<QMLibraryItemPtr> &used, const QMCanvas *canvas)
    {
        std::vector<QMGraphic::Ptr> archived;
        QMLibraryItemSet referenced;
        for (QMGraphic *root : roots)
            QMGraphicCopier::collect(*root, archived, referenced);
        // The archive is skipped when no graphic, guide or exporter needs it and the items copy
        // directly too. copyItemsDirectly stands last because it fills the copier and the item
        // list, which must not happen when the archive is going to fill them.
        if (archived.empty() && (!canvas || (canvas->customLineMagnets().empty() && canvas->exporters().empty()))
            && copyItemsDirectly(used, referenced))
            return;
        // The set becomes a vector because the decoded copies are matched to their originals by
        // index.
        std::vector<QMLibraryItemPtr> referencedItems(referenced.begin(), referenced.end());
        qm::KeyedArchiver archiver;
        archiver.encodeObject(qm::ArchiveValue::arrayOf(used), QStringLiteral("items"));
        archiver.encodeObject(qm::ArchiveValue::arrayOf(referencedItems), QStringLiteral("referenced"));
        archiver.encodeObject(qm::ArchiveValue::arrayOf(archived), QStringLiteral("graphics"));
        qm::ArchiveValue::Array magnetList, exporterList;
        if (canvas) {
            for (const auto &object : canvas->customLineMagnets())
                magnetList.emplace_back(object);
            for (const auto &object : canvas->exporters())
                exporterList.emplace_back(object);
        }
        archiver.encodeObject(qm::ArchiveValue::array(std::move(magnetList)), QStringLiteral("customLineMagnets"));
        archiver.encodeObject(qm::ArchiveValue::array(std::move(exporterList)), QStringLiteral("exporters"));
        const QByteArray data = archiver.encodedData();

        QMKeyedUnarchiver coder(data);
        coder.setLibrary(library);
        items = coder.decodeObject(QStringLiteral("items")).toArrayOfClass<QMLibraryItem>();
        const auto referencedCopies = coder.decodeObject(QStringLiteral("referenced")).toArrayOfClass<QMLibraryItem>();
        const auto archivedCopies = coder.decodeObject(QStringLiteral("graphics")).toArrayOfClass<QMGraphic>();
        // One lost entry would shift the later pairs, giving an original the copy of its
        // neighbour, so a differing count ends the copy. The used items are not counted, since
        // nothing pairs them by index.
        if (referencedCopies.size() != referencedItems.size() || archivedCopies.size() != archived.size())
            throw qm::ArchiveError(QStringLiteral("The copy lost objects"));
        for (std::size_t i = 0; i < referencedItems.size(); ++i)
            copier.setItemCopy(referencedItems[i].get(), referencedCopies[i]);
        // The copier has to know these copies before the caller asks it for the roots, as it
        // cannot make them itself.
        for (std::size_t i = 0; i < archived.size(); ++i)
            copier.setGraphicCopy(archived[i].get(), archivedCopies[i]);
        for (const auto &value : coder.decodeObject(QStringLiteral("customLineMagnets")).toArray())
            if (auto object = value.toObject())
                magnets.push_back(std::move(object));
        for (const auto &value : coder.decodeObject(QStringLiteral("exporters")).toArray())
            if (auto object = value.toObject())
                exporters.push_back(std::move(object));
    }

    // Items that all copy directly need no archive (plain colours, the null item).
    bool copyItemsDirectly(const std::vector<QMLibraryItemPtr> &used, const QMLibraryItemSet &referenced)
    {
        // Maps each original to its one copy, so an item that is both used and referenced is not
        // copied twice and both roles share the result.
        std::unordered_map<const QMLibraryItem *, QMLibraryItemPtr> copies;
        auto copyOf = [&copies](const QMLibraryItemPtr &item) -> QMLibraryItemPtr {
            auto found = copies.find(item.get());
            if (found != copies.end())
                return found->second;
            QMLibraryItemPtr copy = item->directCopy();
            if (copy)
                copies.emplace(item.get(), copy);
            return copy;
        };
        std::vector<QMLibraryItemPtr> usedCopies;
        for (const auto &item : used) {
            usedCopies.push_back(copyOf(item));
            if (!usedCopies.back())
                return false;
        }
        for (const auto &item : referenced)
            if (!copyOf(item))
                return false;
        // The copier and the item list are written once every item has copied. After an early
        // return both are untouched, and prepare can send the whole set through the archive.
        for (const auto &[original, copy] : copies)
            copier.setItemCopy(original, copy);
        items = std::move(usedCopies);
        return true;
    }

    // Held shared here, while the copier is given the plain pointer. The lists below are results
    // of prepare: the callers take them over to join them to the target document.
    std::shared_ptr<QMLibrary> library;
    QMGraphicCopier copier;
    std::vector<QMLibraryItemPtr> items;
    QMCanvas::Objects magnets;
    QMCanvas::Objects exporters;
};

// Lets code that knows the replacer interface unpack a symbol through QMCanvasClone. The provider
// canvas is cloned as the symbol shows it, its graphics are copied into the symbol's group, and
// they take the symbol's place. When a cast or the clone fails, the answer is an empty list and
// the symbol stays where it was.
class CloneSymbolContentReplacer : public QMSymbolContentReplacer {
public:
    std::vector<QMGraphic::Ptr> replaceSymbolWithContent(QMSymbol &symbol, QMSymbolProvider &provider,
                                                         const std::map<QString, qm::Value> &parameters,
                                                         bool transitively) override
    {
        auto *canvas = dynamic_cast<QMCanvas *>(symbol.canvas());
        auto *providerCanvas = dynamic_cast<QMCanvas *>(&provider);
        auto *group = dynamic_cast<QMGroup *>(symbol.group());
        if (!canvas || !providerCanvas || !group)
            return {};
        // The symbol's own document goes along as the source, since providers of nested symbols
        // are found there and not in the clone's temporary document.
        auto clone = QMCanvasClone::cloneOfCanvas(*providerCanvas, &symbol, parameters, transitively,
                                                  canvas->owningDocument());
        if (!clone)
            return {};
        // One batch spans the import and the swap, so work left for the end of the batch finds the
        // symbol already replaced.
        canvas->beginChanges();
        auto graphics = clone->importToCanvas(*canvas, group);
        group->replaceShape(&symbol, graphics);
        canvas->endChanges();
        return graphics;
    }
};

// The canvases whose clones are replacing their nested symbols, outermost first. A damaged
// document can make canvases show one another in a circle; that symbol then stays a symbol.
thread_local std::vector<const QMCanvas *> t_canvasesBeingUnpacked;

// One setting for all threads, unlike the stack above. Direct is a preference: a canvas whose root
// group does not copy directly still goes through the archive.
QMCanvasClone::CopyMethod g_copyMethod = QMCanvasClone::CopyMethod::Direct;

// Scope guard for the stack above: whichever way cloneOfCanvas is left, its canvas is taken off
// again. Copying is forbidden because a copied guard would pop twice for one push.
struct UnpackingCanvas {
    explicit UnpackingCanvas(const QMCanvas *canvas) { t_canvasesBeingUnpacked.push_back(canvas); }
    ~UnpackingCanvas() { t_canvasesBeingUnpacked.pop_back(); }
    UnpackingCanvas(const UnpackingCanvas &) = delete;
    UnpackingCanvas &operator=(const UnpackingCanvas &) = delete;
};

} // namespace

QMCanvasClone::~QMCanvasClone() = default;

QMLibrary *QMCanvasClone::library() const
{
    return m_document ? m_document->library() : nullptr;
}

// The replacer is a function-local static, so the registered pointer outlives the call, and
// calling again registers the same object.
void QMCanvasClone::registerSymbolContentReplacer()
{
    static CloneSymbolContentReplacer replacer;
    QMSymbolContentReplacer::registerReplacer(&replacer);
}

// Works in stages, with a batch closed between them so that each stage reads settled geometry:
// copy and join, set the parameters, place as the symbol, then unpack nested symbols. Without a
// symbol the parameters are ignored and the canvas is copied as it is. The source document serves
// to find the providers of nested symbols. Null means that the canvas could not be copied.
QMCanvasClone::Ptr QMCanvasClone::cloneOfCanvas(QMCanvas &canvas, QMSymbol *symbol, const ParameterValues &parameters,
                                                bool replaceNestedSymbols, QMDocument *sourceDocument)
{
    Ptr clone(new QMCanvasClone());
    clone->m_document = QMDocument::makeDocument();
    QMDocument &document = *clone->m_document;
    // Nothing done to the copy is ever undone.
    document.undoManager()->disableUndoRegistration();
    document.beginChanges();
    // The copy keeps the canvas's name and identifier: the first canvas makes way.
    document.desks().front()->canvases().front()->setName(canvas.name() + QStringLiteral("a"));
    // The batch is closed on this way out too, so that begin and end stay paired.
    if (!clone->copyCanvas(canvas)) {
        document.endChanges();
        return nullptr;
    }
    document.endChanges();
    document.beginChanges();
    if (symbol) {
        if (!parameters.empty()) {
            clone->applyParameters(canvas, parameters);
            // The values reach the copy's graphics, symbols and caches at the end of the batch.
            document.endChanges();
            document.beginChanges();
        }
        clone->placeAsSymbol(canvas, *symbol);
        document.endChanges();
        document.beginChanges();
        // Hidden graphics leave before allGraphics is read below, so a hidden nested symbol is not
        // cloned for nothing.
        clone->removeInvisibleGraphicsFromGroup(*clone->m_canvas->rootGroup());
        // By now the parameter variables hold their values and the copy has been laid out by them,
        // so they leave its library. The loop walks the clone's own map, which the removal does
        // not touch, and passes over an item that belongs to another library.
        for (const auto &[identifier, item] : clone->m_itemsBySourceIdentifier)
            if (std::dynamic_pointer_cast<QMVariable>(item) && item->usage() == QMLibraryItemUsageParameter
                && item->library() == document.library())
                document.library()->removeLibraryItem(item);
    }
    // The source canvas goes on the stack before nested symbols are looked at, because
    // contentOfSymbol checks the stack and comes back here for each provider. If A shows B and B
    // shows A, cloning A pushes A, cloning B pushes B, and the symbol for A inside B is then found
    // on the stack and kept.
    UnpackingCanvas unpacking(&canvas);
    const Graphics graphics = replaceNestedSymbols ? clone->m_canvas->allGraphics() : Graphics();
    const bool hasNestedSymbol = std::any_of(graphics.begin(), graphics.end(),
                                             [](const QMGraphic::Ptr &g) { return g->asSymbol() != nullptr; });
    if (hasNestedSymbol) {
        // The pastes name their graphics as batches of their own would, without computing
        // the reserved names and numbering afresh for each.
        document.beginCarriedNamesAdditionToNamespace(clone->m_canvas.get());
        // Each group takes all its symbols' content in one change.
        std::vector<std::pair<QMGroup *, QMGroup::Replacements>> replacements;
        for (const auto &graphic : graphics) {
            QMSymbol *nested = graphic->asSymbol();
            if (!nested)
                continue;
            // Passing true makes the inner clone unpack its own symbols first, so the content
            // arrives already unpacked and the list of graphics taken above needs no second pass.
            auto content = clone->contentOfSymbol(*nested, true, sourceDocument);
            if (!content)
                continue;
            QMGroup *group = nested->group() ? nested->group()->asGroup() : nullptr;
            if (!group)
                continue;
            // The search is by group, so symbols of the same group collect in one entry, in the
            // order in which they were met.
            auto found = std::find_if(replacements.begin(), replacements.end(),
                                      [group](const auto &entry) { return entry.first == group; });
            if (found == replacements.end())
                found = replacements.insert(replacements.end(), {group, {}});
            found->second.emplace_back(nested, std::move(*content));
        }
        // The swaps wait until the loop is over, so no group changes its members while the content
        // of other symbols is still being worked out.
        for (const auto &[group, list] : replacements)
            group->replaceShapes(list);
        document.endCarriedNamesAddition();
    }
    document.endChanges();
    return clone;
}

QMCanvasClone::CopyMethod QMCanvasClone::copyMethod()
{
    return g_copyMethod;
}

// importToCanvas reads the method anew, so a change between making a clone and importing it
// affects the import as well.
void QMCanvasClone::setCopyMethod(CopyMethod method)
{
    g_copyMethod = method;
}

// Fills m_canvas and joins it to the temporary document. A root group that is missing or does not
// copy directly sends the whole canvas through the archive. On false the clone is of no use, and
// cloneOfCanvas drops it.
bool QMCanvasClone::copyCanvas(QMCanvas &canvas)
{
    if (g_copyMethod == CopyMethod::Archive || !canvas.rootGroup() || !canvas.rootGroup()->copiesDirectly())
        return copyCanvasThroughArchive(canvas);
    if (!sharedCanvas(canvas))
        return false;
    QMDocument &document = *m_document;
    DirectCopy copy(document.sharedLibrary());
    try {
        // prepare must come first, since it gives the copier the items and graphics that cannot be
        // copied directly. Guides and exporters then move into the new canvas, while the items
        // stay behind for the join.
        copy.prepare({canvas.rootGroup()}, itemsToCopy(canvas.usedLibraryItems()), &canvas);
        m_canvas = QMCanvas::copyOfCanvas(canvas, copy.copier, std::move(copy.magnets), std::move(copy.exporters));
    } catch (const qm::ArchiveError &error) {
        qm::Logger::log(QStringLiteral("Canvas copy failed: %1").arg(error.message()));
        return false;
    }
    if (!m_canvas)
        return false;
    placeAnchorsBeforeJoining();
    joinCopyToDocument(copy.items);
    return true;
}

void QMCanvasClone::placeAnchorsBeforeJoining()
{
    // Joining the document puts every anchor at its default place at the end of the batch,
    // with a change reported per graphic. Done first, while the copy is in no document, the
    // same steps report nothing, and the end of the batch finds the anchors in place. Moving
    // an anchor bound to values adjusts expressions the join may rename: those wait for it.
    const Graphics graphics = m_canvas->allGraphics();
    // A single graphic with a value provider is enough to leave the whole copy to the end of the
    // batch.
    for (const auto &graphic : graphics)
        if (!graphic->propertyValueProviders().empty())
            return;
    for (const auto &graphic : graphics)
        if (QMRectangularGraphic *rectangular = graphic->asRectangularGraphic())
            rectangular->setHasDirtyAnchor(true);
    // The marks move nothing by themselves; the walk from the root settles them, so they have to
    // be set on the graphics before it starts.
    if (QMGroup *root = m_canvas->rootGroup()) {
        root->setHasDirtyAnchor(true);
        root->updateDirtyAnchors();
    }
}

// Encodes the canvas and its items into one archive and reads them back. Being in one archive, an
// item in the list and the same item used by a graphic decode to one object, so importing the list
// covers both. The anchors are not placed beforehand here and wait for the end of the batch.
bool QMCanvasClone::copyCanvasThroughArchive(QMCanvas &canvas)
{
    auto original = sharedCanvas(canvas);
    if (!original)
        return false;
    QMDocument::registerArchiveClasses();
    qm::KeyedArchiver archiver;
    archiver.encodeObject(qm::ArchiveValue(original), QStringLiteral("canvas"));
    archiver.encodeObject(qm::ArchiveValue::arrayOf(itemsToCopy(canvas.usedLibraryItems())), QStringLiteral("items"));
    const QByteArray data = archiver.encodedData();
    QMDocument &document = *m_document;
    std::vector<QMLibraryItemPtr> items;
    try {
        QMKeyedUnarchiver coder(data);
        coder.setLibrary(document.sharedLibrary());
        m_canvas = coder.decodeObjectOfClass<QMCanvas>(QStringLiteral("canvas"));
        items = coder.decodeObject(QStringLiteral("items")).toArrayOfClass<QMLibraryItem>();
    } catch (const qm::ArchiveError &error) {
        qm::Logger::log(QStringLiteral("Canvas copy failed: %1").arg(error.message()));
        return false;
    }
    if (!m_canvas)
        return false;
    joinCopyToDocument(items);
    return true;
}

// Items join before the canvas, because the import answers which identifiers it changed and the
// canvas needs that map to follow the new names. The map kept in m_itemsBySourceIdentifier lets
// later steps find an item by the name it has in the source.
void QMCanvasClone::joinCopyToDocument(const std::vector<QMLibraryItemPtr> &items)
{
    QMDocument &document = *m_document;
    // Read before the import, which may rename these very objects.
    std::vector<QString> identifiers;
    for (const auto &item : items)
        identifiers.push_back(item ? item->identifier() : QString());
    const auto changes = document.library()->importLibraryItems(items);
    for (const QString &identifier : identifiers) {
        // If the import renames "size" to "size2", the item found under "size2" is stored under
        // "size". An identifier that the library does not serve gets no entry.
        auto renamed = changes.find(identifier);
        if (auto served = document.library()->itemWithIdentifier(renamed == changes.end() ? identifier : renamed->second))
            m_itemsBySourceIdentifier[identifier] = served;
    }
    m_canvas->importToDesk(document.desks().front().get(), document.library(), changes);
}

// A key is an identifier of the source canvas. The symbol frame's key resizes that frame; another
// key finds a library item of the copy, and the class of the value decides what is written to it.
// Items are changed in place, so the graphics that use them need no rewiring.
void QMCanvasClone::applyParameters(QMCanvas &source, const ParameterValues &parameters)
{
    QMCanvas &copy = *m_canvas;
    auto *frame = QMCanvas::symbolFrameForParameters(copy.parametersForGraphics(copy.allNonHiddenGraphics()));
    for (const auto &[key, value] : parameters) {
        if (frame && key == frame->identifier()) {
            // A value of another type counts as an empty rectangle at (0, 0).
            const qm::Rect r = value.type() == qm::Value::Type::Rect ? value.toRect() : qm::Rect();
            copy.beginChanges();
            // The lock comes before the resize, because graphics without a lock do not follow a
            // frame. It must also precede lockedAutoresizingContext, whose answer belongs to the
            // locked state.
            copy.lockAutoresizing();
            const double flip = source.isFlipped() ? source.height() : 0;
            const QMGraphicContext *locked = frame->lockedAutoresizingContext();
            // x and y are counted from the frame's anchor: rectangle x 30 with anchor x 10 gives
            // 20. In a flipped source of height 200, rectangle y 50 with anchor y 0 gives 50 - 200
            // = -150.
            frame->setXYWidthHeight(r.origin.x - frame->anchorX(), r.origin.y - frame->anchorY() - flip, r.size.width,
                                    r.size.height, 0, locked ? *locked : QMGraphicContext());
            copy.unlockAutoresizing();
            copy.endChanges();
            continue;
        }
        auto found = m_itemsBySourceIdentifier.find(key);
        // The map is asked first, since joining may have renamed the item; the library answers for
        // keys the map does not hold.
        QMLibraryItemPtr item = found != m_itemsBySourceIdentifier.end() ? found->second : nullptr;
        if (!item && library())
            item = library()->itemWithIdentifier(key);
        const auto object = value.toObject();
        if (auto color = std::dynamic_pointer_cast<QMColor>(object)) {
            if (auto target = checkedItem<QMColor>(item, "For this parameterValue, the corresponding library item must be a QMColor.")) {
                // The parent is taken away first, so the item stands on the colour set next and
                // not on one derived from another colour.
                target->setParentColor(QMNullItem::nullItem());
                target->setBasicNSColor(color->nsColor());
            }
        } else if (auto gradient = std::dynamic_pointer_cast<QMGradient>(object)) {
            if (auto target = checkedItem<QMGradient>(item, "For this parameterValue, the corresponding library item must be a QMGradient.")) {
                // The steps are made anew with the same colours and locations, so the two
                // gradients do not share step objects. The linearity steps below are created for
                // the target gradient.
                QMGradient::StepList steps;
                for (const auto &step : gradient->mainColors())
                    if (step)
                        steps.push_back(QMGradientStep::gradientColorWithColor(step->color(), step->location()));
                target->setMainColors(steps);
                QMGradient::LinearityList linearity;
                for (const auto &step : gradient->linearitySteps())
                    if (step)
                        linearity.push_back(QMGradientLinearityStep::linearityStepWithLocation(step->location(), target.get()));
                target->setLinearitySteps(linearity);
            }
        } else if (auto shadow = std::dynamic_pointer_cast<QMShadow>(object)) {
            if (auto target = checkedItem<QMShadow>(item, "For this parameterValue, the corresponding library item must be a QMShadow.")) {
                target->setBlurRadius(shadow->blurRadius());
                target->setXOffset(shadow->xOffset());
                target->setYOffset(shadow->yOffset());
                target->setColor(shadow->color());
            }
        } else if (auto image = std::dynamic_pointer_cast<QMImage>(object)) {
            if (auto target = checkedItem<QMImage>(item, "For this parameterValue, the corresponding library item must be a QMImage.")) {
                // The loop runs over its own copy of the list, because each removal changes the
                // image's list.
                for (const auto &resource : QMImage::ResourceList(target->imageResources()))
                    target->removeImageResource(resource);
                for (const auto &resource : image->imageResources())
                    target->addImageResource(resource);
            }
        } else if (auto variable = checkedItem<QMVariable>(item, "For this parameterValue, the corresponding library item must be a variable.")) {
            // For types 9, 10 and 11 a value of another kind becomes a default point, rectangle or
            // size. A type not listed here is reported and the variable keeps its value.
            switch (variable->type()) {
            case 2:
                variable->setDoubleValue(value.toDouble());
                break;
            case 3:
                variable->setStringValue(value.toString());
                break;
            case 4:
                variable->setBoolValue(value.toBool());
                break;
            case 9:
                variable->setPointValue(value.type() == qm::Value::Type::Point ? value.toPoint() : qm::Point());
                break;
            case 10:
                variable->setRectValue(value.type() == qm::Value::Type::Rect ? value.toRect() : qm::Rect());
                break;
            case 11:
                variable->setSizeValue(value.type() == qm::Value::Type::Size ? value.toSize() : qm::Size());
                break;
            default:
                qm::Logger::assertFailed(QStringLiteral("Invalid parametric variable type"));
                break;
            }
        }
    }
}

// Gathers the copied drawing into one group that takes over the symbol's anchor, position, scale
// and rotation. With a symbol frame, the parameters have already given the content its size and it
// is not stretched. Without one, the canvas is scaled to the size of the symbol. Content that
// reaches beyond the frame or canvas is clipped.
void QMCanvasClone::placeAsSymbol(QMCanvas &source, QMSymbol &symbol)
{
    QMCanvas &copy = *m_canvas;
    QMGroup &root = *copy.rootGroup();
    auto *frame = QMCanvas::symbolFrameForParameters(copy.parametersForGraphics(copy.allNonHiddenGraphics()));
    const double sourceWidth = source.width();
    const double sourceHeight = source.height();
    const bool sourceFlipped = source.isFlipped();
    const bool symbolFlipped = symbol.canvas() && symbol.canvas()->isFlipped();

    double sx = 1;
    double sy = 1;
    if (!frame) {
        // A 100 by 50 canvas in a 200 by 50 symbol gives sx 2 and sy 1. A source side of 0 gives 1
        // instead of a division by zero.
        sx = sourceWidth > 0 ? symbol.width() / sourceWidth : 1;
        sy = sourceHeight > 0 ? symbol.height() / sourceHeight : 1;
    }
    qm::Rect content = boundingRectOfGraphics(root.shapesAndGroupsAndFrames());
    const qm::Rect canvasRect(0, 0, sourceWidth, sourceHeight);
    bool inside = false;
    if (frame) {
        // Brings the frame into the space in which the bounds are measured. In a flipped source of
        // height 200, a frame 50 high with anchor y -120 starts at -120 + 150 = 30. Frames are
        // left out of the bounds compared with it.
        const qm::Rect frameRect(frame->anchorX(),
                                 frame->anchorY() + (sourceFlipped ? sourceHeight - frame->height() : 0),
                                 frame->width(), frame->height());
        inside = containsRect(frameRect, boundingRectOfGraphics(root.shapesAndGroups()));
    } else {
        inside = containsRect(canvasRect, content);
        // The clip will cover the canvas area, so the content rectangle has to take that in, as
        // the group's x and y are derived from it: content from x -20 to 50 on a canvas 100 wide
        // becomes -20 to 100.
        if (!inside)
            content = isEmptyRect(content) ? canvasRect : content.unionWith(canvasRect);
    }

    std::shared_ptr<QMRectangle> clip;
    // A scale of 0 would make the divisions below fail, so no clip is made then.
    if (!inside && sx != 0 && sy != 0) {
        clip = QMRectangle::rectangleWithCanvas(&copy);
        // Sized before scaling, because the group's scale will stretch the clip with the rest: a
        // symbol 200 wide at sx 2 needs a clip 100 wide.
        clip->setWidth(symbol.width() / sx);
        clip->setHeight(symbol.height() / sy);
        clip->setAnchorX(0);
        clip->setAnchorY(symbolFlipped ? -symbol.height() : 0);
        clip->setX(0);
        clip->setY(0);
        clip->setFill(QMNullItem::nullItem());
        clip->setStrokeColor(library()->blackColor());
        root.addGraphic(clip);
        root.sendToBack({clip.get()});
    }

    copy.lockAutoresizing();
    for (const auto &graphic : root.shapesAndGroupsAndFrames()) {
        // The clip already carries the symbol canvas's flip in its own anchor, so it moves by the
        // symbol's anchor alone. The others also cross from the source's y direction to the
        // symbol's: from a flipped source of height 200 into an unflipped canvas, anchor y 10
        // moves a shape by 210 and the clip by 10.
        double dy = symbol.anchorY();
        if (graphic != clip)
            dy += (symbolFlipped ? -symbol.height() : 0) + (sourceFlipped ? sourceHeight : 0);
        graphic->moveByOffset(qm::Point(symbol.anchorX(), dy));
    }
    copy.unlockAutoresizing();

    // Everything becomes one group in the root group's place.
    auto group = QMGroup::groupWithCanvas(&copy);
    // These lists keep the graphics alive between leaving the root group and entering the new one.
    // The root is emptied first, so that no graphic is a member of both.
    const QMGroup::Graphics shapes = root.shapesAndGroups();
    const QMGroup::Graphics frames = root.frames();
    root.setShapesAndGroups({});
    root.setFrames({});
    root.addGraphic(group);
    group->setShapesAndGroups(shapes);
    group->setFrames(frames);

    if (frame) {
        if (clip)
            group->setClip(clip);
        group->setAnchorX(symbol.anchorX());
        group->setAnchorY(symbol.anchorY());
        group->setX(symbol.x());
        group->setY(symbol.y());
        group->setScaleX(group->scaleX() * symbol.scaleX());
        group->setScaleY(group->scaleY() * symbol.scaleY());
        group->setRotation(symbol.rotation());
    } else {
        // The scale is set before the position, since x and y below are divided by it.
        group->setScaleX(symbol.scaleX() * sx);
        group->setScaleY(symbol.scaleY() * sy);
        group->setAnchorX(symbol.anchorX());
        group->setAnchorY(symbol.anchorY());
        // Group x is in units before the group's scale. With symbol x -100, symbol scale 1, sx 2
        // and content x -20, the offset is -40 - 100 = -140, and divided by 2 it gives -70. A
        // scale of 0 leaves x unchanged.
        if (group->scaleX() != 0)
            group->setX((sx * content.origin.x + symbol.x()) * symbol.scaleX() / group->scaleX());
        if (group->scaleY() != 0)
            group->setY((sy * content.origin.y + symbol.y()) * symbol.scaleY() / group->scaleY());
        group->setRotation(symbol.rotation());
        if (clip)
            group->setClip(clip);
    }
    // Asked once the anchor and the position are final; an anchor that the symbol placed elsewhere
    // is then not pulled back to the default place.
    group->setIsKeepingAnchorAtDefaultPosition(group->hasDefaultOrigin());
    copy.setActiveGroup(group.get());
    // The frame has served to size and measure the content and goes last; the list taken above
    // still holds it, so the pointer is valid here.
    if (frame)
        group->removeGraphics({frame});
}

// Copies the top-level graphics once more, into the target's library and canvas, and leaves the
// clone's own graphics in place. Without a group the target's active group takes them, or else its
// root group. With detached set and no group they end up in none, and the caller has to place
// them. An empty list can mean a failed copy as well as an empty drawing.
QMCanvasClone::Graphics QMCanvasClone::importToCanvas(QMCanvas &target, QMGroup *group, bool detached)
{
    QMDocument *document = target.owningDocument();
    if (!group && !detached)
        group = target.activeGroup() ? target.activeGroup() : target.rootGroup();
    if (!document || (!group && !detached) || !m_canvas)
        return {};
    const Graphics graphics = m_canvas->rootGroup()->shapesAndGroupsAndFrames();
    QMLibraryItemSet used;
    for (const auto &graphic : graphics)
        graphic->addUsedLibraryItems(used);
    Graphics copies;
    std::vector<QMLibraryItemPtr> items;
    try {
        if (g_copyMethod == CopyMethod::Archive) {
            qm::KeyedArchiver archiver;
            archiver.encodeObject(qm::ArchiveValue::arrayOf(graphics), QStringLiteral("graphics"));
            archiver.encodeObject(qm::ArchiveValue::arrayOf(itemsToCopy(used)), QStringLiteral("items"));
            const QByteArray data = archiver.encodedData();
            QMKeyedUnarchiver coder(data);
            coder.setLibrary(document->sharedLibrary());
            copies = coder.decodeObject(QStringLiteral("graphics")).toArrayOfClass<QMGraphic>();
            items = coder.decodeObject(QStringLiteral("items")).toArrayOfClass<QMLibraryItem>();
        } else {
            DirectCopy copy(document->sharedLibrary());
            std::vector<QMGraphic *> roots;
            for (const auto &graphic : graphics)
                roots.push_back(graphic.get());
            copy.prepare(roots, itemsToCopy(used), nullptr);
            for (const auto &graphic : graphics)
                if (auto copied = copy.copier.copyOf(*graphic))
                    copies.push_back(std::move(copied));
            items = std::move(copy.items);
        }
    } catch (const qm::ArchiveError &error) {
        qm::Logger::log(QStringLiteral("Graphics copy failed: %1").arg(error.message()));
        return {};
    }
    // The target is not changed before this point, so a copy that fails above leaves it as it was.
    target.beginChanges();
    // Items come before graphics, because each graphic needs the map of changed identifiers when
    // it joins.
    const auto changes = document->library()->importLibraryItems(items);
    // The copies are named as exceptions, so that their own names do not count as taken while they
    // are being added.
    std::vector<const void *> except;
    for (const auto &graphic : copies)
        except.push_back(graphic.get());
    document->beginMultipleNamesAdditionToNamespace(&target, except);
    for (const auto &graphic : copies)
        graphic->importToCanvas(&target, document->library(), group, changes);
    document->endMultipleNamesAddition();
    target.endChanges();
    return copies;
}

void QMCanvasClone::unpackContentOfSymbol(QMSymbol &symbol, bool transitively, QMDocument *sourceDocument)
{
    // The group may hold the last reference to the symbol, and replaceShape takes the symbol out
    // of it; this one keeps it alive until the method returns.
    auto keep = symbol.weak_from_this().lock();
    auto content = contentOfSymbol(symbol, transitively, sourceDocument);
    if (auto *group = dynamic_cast<QMGroup *>(symbol.group()); content && group)
        group->replaceShape(&symbol, *content);
}

// No value means that the symbol has to stay: its provider or group is not found, the canvases
// form a circle, or the copy failed. An empty list is an answer too, and the callers then put
// nothing in the symbol's place.
std::optional<QMCanvasClone::Graphics> QMCanvasClone::contentOfSymbol(QMSymbol &symbol, bool transitively,
                                                                      QMDocument *sourceDocument)
{
    if (!sourceDocument || !symbol.symbolProviderID())
        return std::nullopt;
    auto provider = sourceDocument->symbolProviderWithIDKey(symbol.symbolProviderID()->key());
    auto *group = dynamic_cast<QMGroup *>(symbol.group());
    if (!provider || !group)
        return std::nullopt;
    if (std::find(t_canvasesBeingUnpacked.begin(), t_canvasesBeingUnpacked.end(), provider.get())
        != t_canvasesBeingUnpacked.end()) {
        qm::Logger::log(QStringLiteral("Canvas %1 shows itself through symbols; its symbol stays.").arg(provider->name()));
        return std::nullopt;
    }
    ParameterValues values;
    // The values are read from the symbol but stored under the provider's identifiers, which is
    // how applyParameters looks them up. A parameter without a value is left out, so the copy
    // keeps the provider's own.
    for (const auto &parameter : provider->symbolParameters()) {
        qm::Value value = symbol.currentValueOfParameter(*parameter);
        if (value.isNull())
            qm::Logger::log(QStringLiteral("Current value of parameter %1 is nil!").arg(parameter->identifier()));
        else
            values[parameter->identifier()] = value;
    }
    auto inner = cloneOfCanvas(*provider, &symbol, values, transitively, sourceDocument);
    if (!inner)
        return std::nullopt;
    // The graphics are named for the copy detached: added first, each addition would rebuild
    // the group's whole member list. The symbol's name is free for the next ones as it leaves.
    Graphics graphics = inner->importToCanvas(*m_canvas, nullptr, true);
    m_document->graphicsDidLeaveCarriedNamespace({symbol.identifier()});
    return graphics;
}

void QMCanvasClone::removeInvisibleGraphicsFromGroup(QMGroup &group)
{
    // Hidden members are collected first, because removing them during the walk would change the
    // list being read. The child groups are asked for after the removal, so a hidden group goes as
    // a whole and is not searched.
    std::vector<QMGraphic *> hidden;
    for (const auto &graphic : group.shapesAndGroups())
        if (!graphic->isVisible())
            hidden.push_back(graphic.get());
    if (!hidden.empty())
        group.removeGraphics(hidden);
    for (QMGroup *child : group.groups())
        removeInvisibleGraphicsFromGroup(*child);
}

// The first rectangle with an extent starts the union and later ones widen it: x 10 to 30 and 50
// to 60 give 10 to 60. If no graphic has an extent the default rectangle is answered, and
// placeAsSymbol falls back on the canvas area when there is no frame.
qm::Rect QMCanvasClone::boundingRectOfGraphics(const Graphics &graphics)
{
    qm::Rect bounds;
    bool any = false;
    for (const auto &graphic : graphics) {
        const qm::Rect r = graphic->rectInCanvasSpace();
        if (isEmptyRect(r))
            continue;
        bounds = any ? bounds.unionWith(r) : r;
        any = true;
    }
    return bounds;
}
