// Copy, cut, duplicate and paste of graphics, canvases and library items: keyed archives on the
// pasteboard that carry the library items their contents use, and their import into a document.
// Pasteboard contents come from outside: they are decoded and checked in full before the
// document is touched, and refused as a whole when anything is wrong.
#include <cmath>
#include <set>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMKeyedUnarchiver.h"
#include "foundation/ColorAdditions.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangularGraphic.h"
#include "library/QMColor.h"
#include "library/QMVariable.h"
#include "platform/ArchiveError.h"
#include "platform/ArchivedAffineTransform.h"
#include "platform/KeyedArchiver.h"
#include "platform/Logger.h"
#include "platform/MenuItem.h"
#include "platform/Pasteboard.h"

namespace {

// The writers and readers below meet only through these keys, so both sides must use the same one
// for a value.
const QString kGraphicsKey = QStringLiteral("graphics");
const QString kCanvasesKey = QStringLiteral("canvases");
const QString kLibraryItemsKey = QStringLiteral("libraryItems");
// Holds the items given by the caller, apart from those that came along because the given ones use
// them.
const QString kSelectedLibraryItemsKey = QStringLiteral("selectedLibraryItems");
const QString kLibraryPointerKey = QStringLiteral("libraryPointer");
const QString kTransformKey = QStringLiteral("canvasFromGroupTransform");
const QString kCanvasSizeKey = QStringLiteral("canvasSize");

// Copies placed on top of what they copy move on by the offset, but not forever.
constexpr int kMaximumPlacementSteps = 100;

// Built on the first call, so a generator can be registered at any time, even during static
// initialisation. One generator serves all documents.
QMDocument::CodeForCopyGenerator &codeForCopyGenerator()
{
    static QMDocument::CodeForCopyGenerator generator;
    return generator;
}

QMDocument::PasteboardImporter &pasteboardImporter()
{
    static QMDocument::PasteboardImporter importer;
    return importer;
}

// Each writer and reader calls this before it opens an archive. The transform wrapper is
// registered apart, beside the document's own classes.
void registerPasteboardClasses()
{
    QMDocument::registerArchiveClasses();
    qm::ArchivedAffineTransform::registerArchiveClass();
}

// Throws the error type the readers catch, so a failed check inside their try blocks leaves by the
// same path as a decoding error, before beginChanges is reached.
[[noreturn]] void refuse(const QString &message)
{
    throw qm::ArchiveError(message);
}

// A set promises the reader no order. Where order matters, as in pasteboardDataWithLibraryItems,
// the items are written as an array instead.
qm::ArchiveValue itemSet(const QMLibraryItemSet &items)
{
    qm::ArchiveValue::Array values;
    for (const auto &item : items)
        values.emplace_back(item);
    return qm::ArchiveValue::set(std::move(values));
}

// The items under the key: a collection of library items, each listed once and detached.
QMLibraryItemList decodeItems(qm::KeyedUnarchiver &coder, const QString &key)
{
    const qm::ArchiveValue value = coder.decodeObject(key);
    QMLibraryItemList items;
    // A nil value gives an empty list rather than a refusal.
    if (value.isNil())
        return items;
    // Repeats are told by address: two separate items with equal identifiers both stay, while a
    // second mention of the same object is dropped without an error. Graphics and canvases listed
    // twice are refused instead.
    std::set<const QMLibraryItem *> seen;
    for (const auto &element : value.toArray()) {
        auto item = element.toObjectOfClass<QMLibraryItem>();
        if (!item)
            refuse(QStringLiteral("The pasteboard lists a library item that is none."));
        if (item->library())
            refuse(QStringLiteral("The pasteboard lists a library item of a library."));
        if (seen.insert(item.get()).second)
            items.push_back(item);
    }
    return items;
}

// Every decoded graphic once, at the top of its own tree.
void checkTopLevelGraphics(const QMDocument::GraphicList &graphics)
{
    std::set<const QMGraphic *> seen;
    for (const auto &graphic : graphics) {
        if (graphic->group() || graphic->canvas())
            refuse(QStringLiteral("A pasted graphic already belongs to a group."));
        // Each entry of the list is later transformed and imported by itself, so a graphic listed
        // twice would be transformed twice.
        if (!seen.insert(graphic.get()).second)
            refuse(QStringLiteral("A pasted graphic is listed twice."));
    }
}

// NaN and infinite sides fail, as do negative ones. Zero passes, so an empty canvas size is no
// reason to refuse a paste.
bool isFiniteSize(qm::Size size)
{
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width >= 0 && size.height >= 0;
}

void logRefusal(const QString &what, const qm::ArchiveError &error)
{
    qm::Logger::log(QStringLiteral("The pasteboard's %1 cannot be read: %2").arg(what, error.message()));
}

} // namespace

// Writers -----------------------------------------------------------------------------------

QByteArray QMDocument::pasteboardDataWithGraphics(const GraphicList &graphics, QMLibrary *library)
{
    (void)library;
    registerPasteboardClasses();
    // An item that several graphics use is kept once. The items it uses in turn go in too, so that
    // a document holding none of them can still read the graphics.
    QMLibraryItemSet items;
    for (const auto &graphic : graphics)
        for (const auto &item : graphic->usedLibraryItems()) {
            items.insert(item);
            items.insertAll(item->transitivelyUsedLibraryItems());
        }
    qm::AffineTransform transform;
    qm::Size canvasSize;
    // One transform is written for the whole list, taken from the first graphic. If that one is
    // not rectangular, or the list is empty, the default transform goes in.
    if (!graphics.empty()) {
        if (auto *rectangular = dynamic_cast<QMRectangularGraphic *>(graphics.front().get()))
            transform = rectangular->canvasFromGroupTransform();
        if (QMGraphicCanvas *canvas = graphics.front()->canvas())
            canvasSize = canvas->size();
    }
    qm::KeyedArchiver archiver;
    archiver.encodeObject(qm::ArchiveValue::arrayOf(graphics), kGraphicsKey);
    archiver.encodeObject(itemSet(items), kLibraryItemsKey);
    archiver.encodeObject(qm::ArchiveValue(std::make_shared<qm::ArchivedAffineTransform>(transform)), kTransformKey);
    archiver.encodeSize(canvasSize, kCanvasSizeKey);
    return archiver.encodedData();
}

// Gathers the library items of the canvases into one set, so that an item two canvases share is
// archived once, and writes them beside the canvases. The reader imports them first.
QByteArray QMDocument::pasteboardDataWithCanvases(const CanvasList &canvases, QMLibrary *library)
{
    (void)library;
    registerPasteboardClasses();
    QMLibraryItemSet items;
    for (const auto &canvas : canvases)
        items.insertAll(canvas->allTransitivelyUsedLibraryItems());
    qm::KeyedArchiver archiver;
    archiver.encodeObject(qm::ArchiveValue::arrayOf(canvases), kCanvasesKey);
    archiver.encodeObject(itemSet(items), kLibraryItemsKey);
    return archiver.encodedData();
}

// Writes the given items and everything they use as one ordered array, and the given items again
// as a set of their own. From the two a reader can tell a picked item from one that merely came
// along.
QByteArray QMDocument::pasteboardDataWithLibraryItems(const QMLibraryItemSet &items, QMLibrary *library)
{
    registerPasteboardClasses();
    QMLibraryItemSet transferred;
    for (const auto &item : items) {
        // Null entries are passed over here and again when the selected set is built, so the
        // caller's nulls reach neither list of the archive.
        if (!item)
            continue;
        transferred.insert(item);
        transferred.insertAll(item->transitivelyUsedLibraryItems());
    }
    // Declaration order of the source library, so that every item comes after those it uses.
    QMLibraryItemList ordered;
    if (library) {
        std::vector<const QMLibraryItemList *> lists = {&library->colors(), &library->gradients(),
                                                        &library->shadows(), &library->images()};
        // The variables are copied into a list of the base item type, because the lists below are
        // reached through pointers of one type. The copy has to outlive the loop that reads it.
        QMLibraryItemList variables(library->variables().begin(), library->variables().end());
        lists.push_back(&variables);
        for (const QMLibraryItemList *list : lists)
            for (const auto &item : QMLibrary::itemsOptimallyOrderedForDeclarations(*list))
                if (transferred.contains(item))
                    ordered.push_back(item);
    }
    // Items of no list of the library (system colours, items of another library) follow.
    for (const auto &item : transferred)
        if (std::find(ordered.begin(), ordered.end(), item) == ordered.end())
            ordered.push_back(item);

    qm::KeyedArchiver archiver;
    // The token lets a later paste tell whether the items return to the library they came from. 0
    // stands for no library and is not accepted as a match.
    archiver.encodeInteger(library ? library->pasteboardToken() : 0, kLibraryPointerKey);
    archiver.encodeObject(qm::ArchiveValue::arrayOf(ordered), kLibraryItemsKey);
    QMLibraryItemSet selected;
    for (const auto &item : items)
        if (item)
            selected.insert(item);
    archiver.encodeObject(itemSet(selected), kSelectedLibraryItemsKey);
    return archiver.encodedData();
}

// Readers -----------------------------------------------------------------------------------

QMLibraryItemList QMDocument::addLibraryItemsWithPasteboardData(const QByteArray &data)
{
    registerPasteboardClasses();
    QMLibraryItemList decoded;
    QMLibraryItemList selected;
    std::int64_t token = 0;
    try {
        QMKeyedUnarchiver coder(data);
        coder.setLibrary(m_library);
        decoded = decodeItems(coder, kLibraryItemsKey);
        // The search for an item among the selected ones compares pointers, so it counts on both
        // lists coming from the same unarchiver, with an item in both decoded to one object.
        selected = decodeItems(coder, kSelectedLibraryItemsKey);
        token = coder.decodeInteger(kLibraryPointerKey);
        // Stays inside the try, so that an error raised at the end of decoding still refuses the
        // data before the library is touched.
        coder.finishDecoding();
    } catch (const qm::ArchiveError &error) {
        logRefusal(QStringLiteral("library items"), error);
        return {};
    }

    // Variables are moved to the front and the archive's order is kept otherwise: colour a,
    // variable v, colour b are imported as v, a, b.
    QMLibraryItemList ordered;
    for (const auto &item : decoded)
        if (std::dynamic_pointer_cast<QMVariable>(item))
            ordered.push_back(item);
    for (const auto &item : decoded)
        if (!std::dynamic_pointer_cast<QMVariable>(item))
            ordered.push_back(item);

    // Without the test for 0, an archive written with no library could pass for one of this
    // library.
    const bool sameLibrary = token != 0 && token == m_library->pasteboardToken();
    // The early returns all stand above this line, so that beginChanges is matched by its
    // endChanges.
    beginChanges();
    QMVariableList importedVariables;
    std::map<QString, QString> identifierChanges;
    for (const auto &item : ordered) {
        // Noted before the import, since the result may be the same object under a new identifier.
        const QString identifier = item->identifier();
        // Only picked items going back into their own library are forced, not the ones that came
        // along with them. duplicateLibraryItems writes and reads with one library, so its tokens
        // agree.
        const bool forceAdd = sameLibrary && std::find(selected.begin(), selected.end(), item) != selected.end();
        const QMLibraryItemPtr result = item->importedToLibrary(m_library.get(), forceAdd);
        if (auto variable = std::dynamic_pointer_cast<QMVariable>(result))
            importedVariables.push_back(variable);
        // Every kind of item: variables name colours, gradients and the other items too.
        if (result && result->identifier() != identifier)
            identifierChanges[identifier] = result->identifier();
    }
    // Waits until everything is imported: the variables went first, and an item they name may have
    // been renamed after them. If colour a came in as a2, each imported variable is told of the
    // change from a to a2.
    for (const auto &[oldIdentifier, newIdentifier] : identifierChanges)
        for (const auto &variable : importedVariables)
            variable->boundVariableDidChangeOldIdentifier(oldIdentifier, newIdentifier);
    endChanges();
    // An empty answer means that the data was refused or held no items; paste reports either as
    // nothing pasted.
    return ordered;
}

QStringList QMDocument::libraryItemClassesOfPasteboardData(const QByteArray &data)
{
    registerPasteboardClasses();
    // Decoded into a library of their own that goes with them.
    const auto scratch = QMLibrary::library();
    QStringList classes;
    try {
        QMKeyedUnarchiver coder(data);
        coder.setLibrary(scratch);
        for (const auto &item : decodeItems(coder, kLibraryItemsKey))
            classes.push_back(item->archiveClassName());
        coder.finishDecoding();
    } catch (const qm::ArchiveError &error) {
        logRefusal(QStringLiteral("library items"), error);
        // The names gathered so far are dropped, so data refused halfway answers like data without
        // items.
        return {};
    }
    return classes;
}

// Decodes and checks first. Then, within one pair of beginChanges and endChanges, it imports the
// library items, fits each graphic to the target group, moves them all into place and selects
// them. Without a single selected canvas, a group to paste into or a graphic to paste, it changes
// nothing and returns an empty list.
QMDocument::GraphicList QMDocument::addGraphicsWithPasteboardData(const QByteArray &data, bool moveToBestPosition,
                                                                  double offset, bool centerIfOutsideOfCanvas)
{
    registerPasteboardClasses();
    const std::shared_ptr<QMCanvas> canvas = singleSelectedCanvas();
    if (!canvas)
        return {};
    // The active group comes before the root group, and the transformations below are worked out
    // for whichever is chosen.
    QMGroup *group = canvas->activeGroup() ? canvas->activeGroup() : canvas->rootGroup();
    if (!group)
        return {};

    GraphicList graphics;
    QMLibraryItemList items;
    qm::AffineTransform transform;
    try {
        QMKeyedUnarchiver coder(data);
        coder.setLibrary(m_library);
        graphics = coder.decodeArrayOfObjectsOfClass<QMGraphic>(kGraphicsKey);
        checkTopLevelGraphics(graphics);
        items = decodeItems(coder, kLibraryItemsKey);
        // If no transform is found the default one stays. Either way it must pass the test for an
        // inverse here, because after beginChanges the paste can no longer be refused.
        if (auto archived = coder.decodeObjectOfClass<qm::ArchivedAffineTransform>(kTransformKey))
            transform = archived->transform();
        if (!transform.isInvertible())
            refuse(QStringLiteral("The graphics' transform cannot be inverted."));
        // The size is tested only for being finite and not negative. Placement goes by the size of
        // the canvas pasted into.
        if (!isFiniteSize(coder.decodeSize(kCanvasSizeKey)))
            refuse(QStringLiteral("The graphics' canvas size is not a size."));
        coder.finishDecoding();
    } catch (const qm::ArchiveError &error) {
        logRefusal(QStringLiteral("graphics"), error);
        return {};
    }
    // An empty list is valid data, so it ends the paste quietly, with nothing logged.
    if (graphics.empty())
        return {};

    beginChanges();
    // Comes before the graphics, because the map of changed names it returns is handed to each of
    // them to follow renamed items.
    const std::map<QString, QString> nameChanges = m_library->importLibraryItems(items);
    for (const auto &graphic : graphics) {
        // Done before importToCanvas, while the graphic still has no group, which
        // checkTopLevelGraphics made sure of. The target group is therefore passed in by hand.
        if (auto *rectangular = dynamic_cast<QMRectangularGraphic *>(graphic.get()))
            rectangular->changeTransformationUsingCanvasFromOldGroupTransform(transform, group);
        graphic->importToCanvas(canvas.get(), m_library.get(), group, nameChanges);
    }
    // Runs after the last import, since it measures the graphics in canvas space and moves them in
    // the space of the group they joined.
    placePastedGraphics(*canvas, graphics, moveToBestPosition, offset, centerIfOutsideOfCanvas);
    canvas->setSelection(QMCanvas::GraphicSet(graphics.begin(), graphics.end()));
    endChanges();
    return graphics;
}

// Follows the same order as the graphics: decode and check, import the library items, then the
// canvases with the map of changed names. It needs a selected desk that allows canvases to be
// added, and a refusal leaves that desk as it was.
QMDocument::CanvasList QMDocument::addCanvasesWithPasteboardData(const QByteArray &data, bool placeOnFreeSpace)
{
    registerPasteboardClasses();
    const std::shared_ptr<QMDesk> desk = m_selectedDesk;
    if (!desk || !desk->canUserAddOrRemoveCanvases())
        return {};

    CanvasList canvases;
    QMLibraryItemList items;
    try {
        QMKeyedUnarchiver coder(data);
        coder.setLibrary(m_library);
        canvases = coder.decodeArrayOfObjectsOfClass<QMCanvas>(kCanvasesKey);
        std::set<const QMCanvas *> seen;
        // A canvas that already has a desk and one that is listed twice end in the same refusal.
        for (const auto &canvas : canvases)
            if (canvas->desk() || !seen.insert(canvas.get()).second)
                refuse(QStringLiteral("A pasted canvas is listed twice."));
        items = decodeItems(coder, kLibraryItemsKey);
        coder.finishDecoding();
    } catch (const qm::ArchiveError &error) {
        logRefusal(QStringLiteral("canvases"), error);
        return {};
    }
    if (canvases.empty())
        return {};

    beginChanges();
    const std::map<QString, QString> nameChanges = m_library->importLibraryItems(items);
    // A place is sought anew in each round, so the second canvas is placed with the first already
    // on the desk.
    for (const auto &canvas : canvases) {
        // Free space is sought before the canvas joins, so that it does not avoid itself.
        const qm::Point position = desk->bestPositionForNewCanvasOfSize(canvas->size());
        canvas->importToDesk(desk.get(), m_library.get(), nameChanges);
        // Otherwise the canvas stays where importToDesk left it, and the place found is dropped.
        if (placeOnFreeSpace)
            canvas->setPosition(position);
    }
    desk->setSelectedCanvases(QMDesk::CanvasSet(canvases.begin(), canvases.end()));
    endChanges();
    return canvases;
}

qm::Rect QMDocument::frameOfGraphics(const GraphicList &graphics)
{
    if (graphics.empty())
        return qm::Rect::zero();
    // Starts from the null rectangle, which adds nothing to a union. The zero rectangle could
    // stretch the frame to the origin.
    qm::Rect frame = qm::Rect::null();
    for (const auto &graphic : graphics)
        frame = frame.unionWith(graphic->rectInCanvasSpace());
    return frame.isNull() ? qm::Rect::zero() : frame.insetBy(-1, -1);
}

// Works out one vector for all the graphics, so that they keep their places relative to each
// other: first from the offset, then from centring. It is applied once, at the end. The graphics
// must already be on the canvas.
void QMDocument::placePastedGraphics(QMCanvas &canvas, const GraphicList &graphics, bool moveToBestPosition,
                                     double offset, bool centerIfOutsideOfCanvas)
{
    // NaN is unequal to 0 and would pass the test below, then spread through the vector into the
    // position of each graphic.
    if (!std::isfinite(offset))
        offset = 0;
    // The pasted graphics are by now among those of the canvas. Without this set each would be
    // found lying on itself, and the copies would move even where nothing else lies.
    const std::set<const QMGraphic *> pasted = [&graphics] {
        std::set<const QMGraphic *> set;
        for (const auto &graphic : graphics)
            set.insert(graphic.get());
        return set;
    }();
    // Whether a pasted graphic moved by the vector would lie exactly on a graphic of its kind.
    const QMCanvas::Graphics existing = canvas.allGraphics();
    // One covered graphic is enough to reject a vector for the whole paste. Graphics of another
    // class do not count, even with the same rectangle.
    auto coversAnother = [&](qm::Point vector) {
        for (const auto &graphic : graphics) {
            const qm::Rect moved = graphic->rectInCanvasSpace().offsetBy(vector.x, vector.y);
            for (const auto &other : existing)
                if (!pasted.count(other.get()) && other->archiveClassName() == graphic->archiveClassName()
                    && other->rectInCanvasSpace().isClose(moved))
                    return true;
        }
        return false;
    };

    qm::Point vector;
    if (offset != 0) {
        const qm::Point step(offset, -offset); // right and down on the screen
        if (!moveToBestPosition) {
            vector = step;
        } else {
            // The search starts at the zero vector, so graphics pasted where no twin lies stay
            // put. With an offset of 10, a first copy goes to (10, -10), and the next, finding
            // both places taken, to (20, -20). After 100 steps the vector (1000, -1000) is used,
            // covered or not.
            for (int i = 0; i < kMaximumPlacementSteps && coversAnother(vector); ++i)
                vector = qm::Point(vector.x + step.x, vector.y + step.y);
        }
    }
    // The frame is tested with the vector already added, so an offset that carries the graphics
    // off the canvas is caught too. A frame that overlaps the canvas even partly is left alone.
    if (centerIfOutsideOfCanvas) {
        const qm::Rect frame = frameOfGraphics(graphics).offsetBy(vector.x, vector.y);
        const qm::Rect bounds(qm::Point(), canvas.size());
        if (!frame.intersects(bounds)) {
            const qm::Point target = bounds.center(), center = frame.center();
            // Rounding keeps the added shift whole. On a canvas 200 wide, a frame centred at 530.4
            // is shifted by round(100 - 530.4) = -430 and ends centred at 100.4.
            vector = qm::Point(vector.x + std::round(target.x - center.x), vector.y + std::round(target.y - center.y));
        }
    }
    // Graphics that are already well placed are not touched at all.
    if (vector.x == 0 && vector.y == 0)
        return;
    for (const auto &graphic : graphics) {
        auto *rectangular = dynamic_cast<QMRectangularGraphic *>(graphic.get());
        if (!rectangular)
            continue;
        // The vector is in canvas space; graphics move in their group's space.
        const qm::Size inGroup = rectangular->groupFromCanvasTransform().applyToSize(qm::Size(vector.x, vector.y));
        // Converted as a size, the vector takes on the scale and rotation between the spaces but
        // not the translation: in a group shown at twice its size, 10 on the canvas becomes 5
        // here.
        rectangular->moveByOffset(qm::Point(inGroup.width, inGroup.height));
    }
}

// Commands ----------------------------------------------------------------------------------

void QMDocument::setCodeForCopyGenerator(CodeForCopyGenerator generator)
{
    // Replaces the generator for all documents. An empty function turns the code text off, since
    // copy tests for one before calling it.
    codeForCopyGenerator() = std::move(generator);
}

void QMDocument::setPasteboardImporter(PasteboardImporter importer)
{
    pasteboardImporter() = std::move(importer);
}

// Copy, cut and paste all get their pasteboard here, so a document with one of its own uses it for
// all three. duplicate hands its data over directly and leaves the pasteboard alone.
qm::Pasteboard &QMDocument::pasteboard() const
{
    return m_pasteboard ? *m_pasteboard : qm::Pasteboard::generalPasteboard();
}

// Chooses what copy, cut and duplicate act on. Two or more selected canvases, or a single one with
// no graphic selected, mean canvases. With no canvas selected the answer is false, and the
// commands then find no graphics and stop.
bool QMDocument::editsCanvases() const
{
    const auto selected = selectedCanvases();
    if (selected.size() >= 2)
        return true;
    const auto canvas = singleSelectedCanvas();
    return canvas && canvas->selection().empty();
}

QMDocument::CanvasList QMDocument::selectedCanvasesInDeskOrder() const
{
    CanvasList result;
    if (!m_selectedDesk)
        return result;
    const auto selected = selectedCanvases();
    // Walks the desk and not the selection, so that the archive lists the canvases in the desk's
    // order, whatever order the set keeps.
    for (const auto &canvas : m_selectedDesk->canvases())
        if (selected.contains(canvas))
            result.push_back(canvas);
    return result;
}

QMDocument::GraphicList QMDocument::selectedGraphicsInTreeOrder() const
{
    GraphicList result;
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return result;
    // The order comes from the canvas here too, so the archive does not depend on the order in
    // which graphics were selected.
    for (const auto &graphic : canvas->allGraphics())
        if (canvas->selection().contains(graphic))
            result.push_back(graphic);
    return result;
}

void QMDocument::copy(qm::ActionSender *)
{
    if (editsCanvases()) {
        const CanvasList canvases = selectedCanvasesInDeskOrder();
        if (canvases.empty())
            return;
        qm::Pasteboard &board = pasteboard();
        board.declareTypes({canvasesPasteboardType()});
        board.setData(pasteboardDataWithCanvases(canvases, m_library.get()), canvasesPasteboardType());
        return;
    }
    const auto canvas = singleSelectedCanvas();
    if (!canvas)
        return;
    const GraphicList graphics = selectedGraphicsInTreeOrder();
    const QByteArray data = pasteboardDataWithGraphics(graphics, m_library.get());
    qm::Pasteboard &board = pasteboard();
    // Asked for before any type is declared, because the string type is declared only when there
    // is code. With no generator, or one that returns no value, the graphics go out alone.
    const std::optional<QString> code =
        codeForCopyGenerator() ? codeForCopyGenerator()(*this, *canvas) : std::optional<QString>();
    if (code) {
        board.declareTypes({graphicsPasteboardType(), qm::Pasteboard::stringType()});
        board.setData(data, graphicsPasteboardType());
        board.setString(*code, qm::Pasteboard::stringType());
    } else {
        board.declareTypes({graphicsPasteboardType()});
        board.setData(data, graphicsPasteboardType());
    }
}

void QMDocument::cut(qm::ActionSender *sender)
{
    if (editsCanvases()) {
        const std::shared_ptr<QMDesk> desk = m_selectedDesk;
        const CanvasList canvases = selectedCanvasesInDeskOrder();
        // A desk keeps at least one canvas, and a control desk all of its own.
        if (!desk || canvases.empty() || canvases.size() >= desk->canvases().size()
            || !desk->canUserAddOrRemoveCanvases())
            return;
        // Copied only once the deletion is known to be allowed, so a refused cut leaves the
        // pasteboard's contents as they were. It has to come before the deletion, which empties
        // the selection that copy reads.
        copy(sender);
        desk->deleteCanvases(QMDesk::CanvasSet(canvases.begin(), canvases.end()));
    } else {
        const auto canvas = singleSelectedCanvas();
        if (!canvas || canvas->selection().empty())
            return;
        copy(sender);
        canvas->deleteGraphics(QMCanvas::GraphicSet(canvas->selection())); // a copy: deleting changes the selection
    }
    // Each refusal above returns first, so an undo step is named only after a deletion.
    m_undoManager->setActionName(QStringLiteral("Cut"));
}

void QMDocument::duplicate(qm::ActionSender *)
{
    if (editsCanvases()) {
        const CanvasList canvases = selectedCanvasesInDeskOrder();
        if (canvases.empty())
            return;
        addCanvasesWithPasteboardData(pasteboardDataWithCanvases(canvases, m_library.get()), true);
    } else {
        const GraphicList graphics = selectedGraphicsInTreeOrder();
        if (graphics.empty())
            return;
        // The originals still lie in the place of the copies, so the search for a free place moves
        // the copies by at least one step of 10.
        addGraphicsWithPasteboardData(pasteboardDataWithGraphics(graphics, m_library.get()), true, 10.0, true);
    }
    m_undoManager->setActionName(QStringLiteral("Duplicate"));
}

// The document's own types go before an outside importer. paste repeats the lookup with the same
// list of types, so the two lists have to stay alike for both to settle on the same branch.
bool QMDocument::canPaste() const
{
    const qm::Pasteboard &board = pasteboard();
    const QString type =
        board.availableTypeFromArray({graphicsPasteboardType(), libraryPasteboardType(), canvasesPasteboardType()});
    if (type == graphicsPasteboardType())
        return hasSingleSelectedCanvas();
    if (type == libraryPasteboardType())
        return true;
    if (type == canvasesPasteboardType())
        return m_selectedDesk && m_selectedDesk->canUserAddOrRemoveCanvases();
    const PasteboardImporter &importer = pasteboardImporter();
    // Both functions must be set, since paste calls importPasteboard relying on this test alone.
    return !board.types().isEmpty() && importer.isPasteboardSupported && importer.importPasteboard
        && importer.isPasteboardSupported(board);
}

// Tells whether anything was added. Data that a reader refuses gives false, because the reader
// then returns an empty list. An outside importer can be handed a null canvas, as only graphics
// require a selected one.
bool QMDocument::paste(qm::ActionSender *)
{
    if (!canPaste())
        return false;
    qm::Pasteboard &board = pasteboard();
    const QString type =
        board.availableTypeFromArray({graphicsPasteboardType(), libraryPasteboardType(), canvasesPasteboardType()});
    bool pasted = false;
    if (type == graphicsPasteboardType())
        pasted = !addGraphicsWithPasteboardData(board.dataForType(type), true, 10.0, true).empty();
    else if (type == libraryPasteboardType())
        pasted = !addLibraryItemsWithPasteboardData(board.dataForType(type)).empty();
    else if (type == canvasesPasteboardType())
        pasted = !addCanvasesWithPasteboardData(board.dataForType(type), true).empty();
    else // the import runs later and names its own undo step
        return pasteboardImporter().importPasteboard(board, *this, singleSelectedCanvas().get(), qm::Point());
    m_undoManager->setActionName(QStringLiteral("Paste"));
    return pasted;
}

void QMDocument::copyLibraryItems(const QMLibraryItemSet &items, qm::ActionSender *)
{
    if (items.empty())
        return;
    qm::Pasteboard &board = pasteboard();
    // The first item decides for the whole set. If it is a colour, the text lists the colours and
    // passes over other kinds; if not, no text is offered.
    if (std::dynamic_pointer_cast<QMColor>(*items.begin())) {
        // Each expression is added after a line break, so colours a and b give a break, a, a
        // break, b.
        QString text;
        for (const auto &item : items)
            if (auto color = std::dynamic_pointer_cast<QMColor>(item))
                text = QStringLiteral("%1\n%2").arg(text, qm::codeExpressionForTarget(color->nsColor(), operatingSystem()));
        board.declareTypes({libraryPasteboardType(), qm::Pasteboard::stringType()});
        board.setString(text, qm::Pasteboard::stringType());
    } else {
        board.declareTypes({libraryPasteboardType()});
    }
    board.setData(pasteboardDataWithLibraryItems(items, m_library.get()), libraryPasteboardType());
}

// Library items cannot be cut: the call only beeps, and both the library and the pasteboard stay
// as they are.
void QMDocument::cutLibraryItems(const QMLibraryItemSet &, qm::ActionSender *)
{
    beep();
}

QMLibraryItemList QMDocument::duplicateLibraryItems(const QMLibraryItemSet &items, qm::ActionSender *)
{
    if (items.empty())
        return {};
    // The archive passes straight from writer to reader, so what was copied before can still be
    // pasted afterwards.
    return addLibraryItemsWithPasteboardData(pasteboardDataWithLibraryItems(items, m_library.get()));
}

namespace {

QMDocument::LibraryItemDeleteControllerFactory &libraryItemDeleteControllerFactory()
{
    static QMDocument::LibraryItemDeleteControllerFactory factory;
    return factory;
}

} // namespace

QMDocument::LibraryItemDeleteController::~LibraryItemDeleteController() = default;

void QMDocument::setLibraryItemDeleteControllerFactory(LibraryItemDeleteControllerFactory factory)
{
    libraryItemDeleteControllerFactory() = std::move(factory);
}

// Hands the removal to the delete controller, which is made on first need and kept. With no
// factory, or one that returns null, the items are removed at once, and the next call asks for a
// controller again.
void QMDocument::tryRemoveItems(const QMLibraryItemSet &items, QMLibrary *)
{
    if (items.empty())
        return;
    if (!m_libraryItemDeleteController && libraryItemDeleteControllerFactory())
        m_libraryItemDeleteController = libraryItemDeleteControllerFactory()(*this);
    if (m_libraryItemDeleteController)
        m_libraryItemDeleteController->beginSheetOrRemoveRightAway(*this, items);
    else
        removeItems(items, library());
}

// Works on the document's own library; the library passed in has no say.
void QMDocument::removeItems(const QMLibraryItemSet &items, QMLibrary *)
{
    QMLibrary *own = library();
    if (!own || items.empty())
        return;
    beginChanges();
    // Null items and items of another library, or of none, are skipped, so the library is asked to
    // remove only what belongs to it.
    for (const auto &item : items)
        if (item && item->library() == own)
            own->removeLibraryItem(item);
    endChanges();
}
