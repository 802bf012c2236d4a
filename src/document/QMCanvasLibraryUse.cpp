// The canvas towards the library: which graphics use given items, the sequence exporters that
// step a replaced variable, the inspector's box keys, and a pasted canvas joining a desk.
#include "document/QMCanvas.h"
#include "document/QMCanvasExporterSequenceInterface.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "library/QMVariable.h"

namespace {
// True as soon as one item is found in the used set. With no items to look for, the answer is
// false.
bool meetsItems(const QMLibraryItemSet &used, const QMLibraryItemSet &items)
{
    for (const auto &item : items)
        if (used.contains(item))
            return true;
    return false;
}

const QString kBoxVisiblePrefix = QStringLiteral("isBoxVisible_");
} // namespace

QMCanvas::Graphics QMCanvas::allShapesOrFramesUsingSomeOfLibraryItems(const QMLibraryItemSet &items) const
{
    Graphics result;
    // Shapes come first in the result, frames after them. A graphic that uses several of the items
    // is still added only once.
    for (const Graphics &list : {allShapes(), allFrames()})
        for (const auto &graphic : list)
            if (meetsItems(graphic->usedLibraryItems(), items))
                result.push_back(graphic);
    return result;
}

QMCanvas::Graphics QMCanvas::allGroupsUsingSomeOfLibraryItems(const QMLibraryItemSet &items) const
{
    Graphics result;
    for (const auto &graphic : allGroups()) {
        auto *group = dynamic_cast<QMGroup *>(graphic.get());
        if (!group)
            continue;
        for (const auto &item : items) {
            // A group is listed only for what it uses itself, not for what its contents use;
            // otherwise every group around a matching shape would turn up as well.
            if (group->usesLibraryItemNonRecursive(item)) {
                result.push_back(graphic);
                break;
            }
        }
    }
    return result;
}

// The set is replaced between the two interface notifications, so observers can react to the state
// before and after.
void QMCanvas::setInvalidGraphics(const std::set<const QMGraphic *> &graphics)
{
    canvasWillChangeInterface();
    m_invalidGraphics = graphics;
    canvasDidChangeInterface();
}

// Answers keys made of the prefix and a box name: for isBoxVisible_Shadow it looks up Shadow among
// the document's visible boxes. Without a document the box counts as hidden, and keys without the
// prefix go to the base class.
qm::Value QMCanvas::valueForUndefinedKey(const QString &key) const
{
    if (!key.startsWith(kBoxVisiblePrefix))
        return qm::KVObject::valueForUndefinedKey(key);
    const QString box = key.mid(kBoxVisiblePrefix.size());
    QMDocument *document = owningDocument();
    return qm::Value(document && document->orderedVisibleInspectorBoxes().contains(box));
}

void QMCanvas::setValueForUndefinedKey(const qm::Value &value, const QString &key)
{
    if (!key.startsWith(kBoxVisiblePrefix)) {
        qm::KVObject::setValueForUndefinedKey(value, key);
        return;
    }
    QMDocument *document = owningDocument();
    if (!document)
        return;
    const QString box = key.mid(kBoxVisiblePrefix.size());
    QMDocument::StringSet boxes = document->orderedVisibleInspectorBoxes();
    // Both insert and erase report whether the set really changed, so setting a box to the state
    // it already has does not touch the document.
    const bool changed = value.toBool() ? boxes.insert(box) : boxes.erase(box);
    if (changed)
        document->setVisibleInspectorBoxes(boxes);
}

// Swaps the item in the graphics first and then in the exporters. A null replacement means the
// item goes away, and exporters are still processed then. If a variable is replaced by something
// that is not a variable, the exporters are left alone.
void QMCanvas::willReplaceItem(const std::shared_ptr<QMLibraryItem> &item, const std::shared_ptr<QMLibraryItem> &replacement)
{
    if (m_rootGroup)
        m_rootGroup->replaceLibraryItem(item, replacement);
    auto variable = std::dynamic_pointer_cast<QMVariable>(item);
    auto newVariable = std::dynamic_pointer_cast<QMVariable>(replacement);
    if (!variable || (replacement && !newVariable))
        return;
    // Only the exporters that step the replaced variable follow it; the others keep theirs.
    Objects exporters;
    bool changed = false;
    for (const auto &exporter : m_exporters) {
        auto *sequence = dynamic_cast<QMCanvasExporterSequenceInterface *>(exporter.get());
        if (!sequence || sequence->variable() != variable) {
            exporters.push_back(exporter);
            continue;
        }
        // A missing or incompatible new variable is passed on as null, leaving the exporter to
        // decide what it can do without one. If it returns nothing, it is dropped from the list,
        // which counts as a change too.
        const bool compatible = newVariable && sequence->isCompatibleWithVariable(newVariable);
        if (auto changedExporter = sequence->exporterByChangingVariable(compatible ? newVariable : nullptr))
            exporters.push_back(std::move(changedExporter));
        changed = true;
    }
    if (changed)
        replaceExportersForLibraryChange(exporters);
}

void QMCanvas::replaceExportersForLibraryChange(const Objects &exporters)
{
    // The old list is captured before it is overwritten. Undo runs this same method, which in turn
    // registers the list it replaces, and that provides redo.
    if (QMUndoManager *undo = undoManager())
        undo->registerUndoWithTarget(self(), [old = m_exporters](QMCanvas &canvas) {
            canvas.replaceExportersForLibraryChange(old);
        });
    m_exporters = exporters;
}

// Does nothing unless the desk belongs to a document. The name is settled against that document
// first, then graphics and exporters are imported, and only the finished canvas is added to the
// desk.
void QMCanvas::importToDesk(QMDesk *desk, QMLibrary *library, const std::map<QString, QString> &libraryItemNameChanges)
{
    QMDocument *document = desk ? desk->document() : nullptr;
    if (!document)
        return;
    setName(document->firstAvailableNameForProposedName(m_name, defaultName(), nullptr));
    setDesk(desk);
    // Read with the scale 1 of an archive: it shows as the other canvases of its document.
    m_displayScale = document->scaleAccordingToDisplayMode();
    // Collects the canvas itself and all its graphics as the objects the document is told to
    // except while names are being added. The begin and end calls must enclose both import steps.
    std::vector<const void *> except{this};
    for (const auto &graphic : allGraphics())
        except.push_back(graphic.get());
    document->beginMultipleNamesAdditionToNamespace(this, except);
    if (m_rootGroup)
        m_rootGroup->importToCanvas(this, library, nullptr, libraryItemNameChanges);
    for (const auto &exporter : m_exporters)
        if (auto *imported = dynamic_cast<QMCanvasExporterInterface *>(exporter.get()))
            imported->importToCanvas(this, library, libraryItemNameChanges);
    document->endMultipleNamesAddition();
    desk->addCanvas(self());
}
