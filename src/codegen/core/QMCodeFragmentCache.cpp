#include "codegen/core/QMCodeFragmentCache.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>
#include <vector>

#include <QSet>

#include "codegen/core/QMCodeProcedural.h"
#include "document/QMCanvas.h"
#include "document/QMDocumentChanges.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "platform/AffineTransform.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"

// Everything a fragment may read besides its graphics and the state it changes itself.
struct QMCodeFragmentCache::RunInputs {
    QString className;
    int operatingSystem = 0;
    int memoryManagement = 0;
    int iosVersion = 0;
    int osxVersion = 0;
    int resolutionBehavior = 0;
    QString stylebookIdentifier;
    const void *library = nullptr;
    bool flipped = false;
    bool writesGlobalFunctions = false;
    bool alwaysShouldGenerateMethod = false;
    bool shouldGenerateClassMethod = false;
    bool generatingStylebookCache = false;
    std::uint8_t flags = 0;
    const void *templateTextGraphic = nullptr;
    std::vector<const void *> globalVariableFunctions;
    std::shared_ptr<const QMCode::SetUp> setUp;

    RunInputs(const QMCodeProcedural &code, const QMCode::Request &request)
        : className(code.className())
        , operatingSystem(request.operatingSystem)
        , memoryManagement(request.memoryManagement)
        , iosVersion(request.iosVersion)
        , osxVersion(request.osxVersion)
        , resolutionBehavior(request.resolutionBehavior)
        , stylebookIdentifier(code.stylebookIdentifier())
        , library(code.library())
        , flipped(code.isFlipped())
        , writesGlobalFunctions(code.writesGlobalFunctions())
        , alwaysShouldGenerateMethod(code.alwaysShouldGenerateMethod())
        , shouldGenerateClassMethod(code.shouldGenerateClassMethod())
        , generatingStylebookCache(code.isGeneratingStylebookCache())
        , flags(code.fragmentFlags())
        , templateTextGraphic(code.templateTextGraphicForControl().get())
        , setUp(code.sharedSetUp())
    {
        for (const auto &variable : code.globalVariableFunctions())
            globalVariableFunctions.push_back(variable.get());
    }

    // Alike but perhaps for which plain groups fold into the frame or group around them.
    bool sameButFoldedGroups(const RunInputs &other) const
    {
        return className == other.className && operatingSystem == other.operatingSystem
               && memoryManagement == other.memoryManagement && iosVersion == other.iosVersion
               && osxVersion == other.osxVersion && resolutionBehavior == other.resolutionBehavior
               && stylebookIdentifier == other.stylebookIdentifier && library == other.library
               && flipped == other.flipped && writesGlobalFunctions == other.writesGlobalFunctions
               && alwaysShouldGenerateMethod == other.alwaysShouldGenerateMethod
               && shouldGenerateClassMethod == other.shouldGenerateClassMethod
               && generatingStylebookCache == other.generatingStylebookCache && flags == other.flags
               && templateTextGraphic == other.templateTextGraphic
               && globalVariableFunctions == other.globalVariableFunctions && sameSetUp(*setUp, *other.setUp);
    }

    static bool sameSetUp(const QMCode::SetUp &a, const QMCode::SetUp &b)
    {
        return &a == &b
               || (a.parameters == b.parameters && a.frames == b.frames && a.selection.size() == b.selection.size()
                   && a.frameOfGraphic == b.frameOfGraphic && a.optimizedFrameForFrame == b.optimizedFrameForFrame
                   && a.rootFrames == b.rootFrames && a.childrenOfFrame == b.childrenOfFrame);
    }
};

std::shared_ptr<QMCodeFragmentCache> QMCodeFragmentCache::fragmentCache()
{
    return std::shared_ptr<QMCodeFragmentCache>(new QMCodeFragmentCache());
}

QMCodeFragmentCache::QMCodeFragmentCache() = default;
QMCodeFragmentCache::~QMCodeFragmentCache() = default;

void QMCodeFragmentCache::beginRun(const QMCodeProcedural &code, const QMCode::Request &request)
{
    auto inputs = std::make_unique<RunInputs>(code, request);
    const std::uint64_t canvasKey = request.canvas ? request.canvas->key() : 0;
    if (!m_inputs || !m_inputs->sameButFoldedGroups(*inputs) || canvasKey != m_canvasKey)
        forgetAllFragments();
    else
        forgetRefoldedGroups(*m_inputs->setUp, *inputs->setUp);
    m_inputs = std::move(inputs);
    m_canvasKey = canvasKey;
    m_reused = 0;
    m_written = 0;
    m_stretchesRewrittenBefore = std::exchange(m_rewrittenStretches, {});
    m_tookSetUp = code.tookSetUp();
}

void QMCodeFragmentCache::shareIdentifiers(QMCodeProcedural &code)
{
    if (m_identifiers && code.identifierLog() == m_identifierLog && code.helperIdentifierLog() == m_helperIdentifierLog) {
        code.adoptAllIdentifiers(m_identifiers);
        // The same names, kept as this run split them into lists: the next run takes the same
        // fragments' lists and compares them by address, not name by name.
        m_identifierLog = code.identifierLog();
        m_helperIdentifierLog = code.helperIdentifierLog();
        return;
    }
    m_identifiers = code.sharedAllIdentifiers();
    m_identifierLog = code.identifierLog();
    m_helperIdentifierLog = code.helperIdentifierLog();
}

void QMCodeFragmentCache::forgetRefoldedGroups(const QMCode::SetUp &before, const QMCode::SetUp &now)
{
    if (&before == &now || before.groupsOptimizedAway == now.groupsOptimizedAway)
        return;
    // Whether a group folds reaches only its own text, which those around it hold: a group
    // that starts to need a transformation of its own (or stops) changed, and so did what it
    // places elsewhere now.
    QMCode::Graphics refolded;
    for (const auto &frame : now.frames)
        if (frame && before.groupsOptimizedAway.contains(frame->key()) != now.groupsOptimizedAway.contains(frame->key()))
            refolded.push_back(frame);
    for (const auto *folded : {&before.groupsOptimizedAway, &now.groupsOptimizedAway})
        for (std::uint64_t key : *folded)
            if (!before.groupsOptimizedAway.contains(key) || !now.groupsOptimizedAway.contains(key))
                m_fragments.remove(key);
    forgetGraphicsAndDependents(refolded);
}

void QMCodeFragmentCache::forgetAllFragments()
{
    m_fragments.clear();
    m_frameReaders.clear();
    m_mainText.forgetFragments();
}

void QMCodeFragmentCache::clear()
{
    forgetAllFragments();
    m_mainText.clear();
    m_setUp.reset();
    m_setUpDigests.clear();
    m_setUpFrameMapsStale = false;
}

namespace {

std::uint64_t mixed(std::uint64_t digest, std::uint64_t value)
{
    digest ^= value + 0x9e3779b97f4a7c15ULL + (digest << 12) + (digest >> 4);
    return digest * 0xff51afd7ed558ccdULL;
}

std::uint64_t mixed(std::uint64_t digest, const void *pointer)
{
    return mixed(digest, std::uint64_t(reinterpret_cast<std::uintptr_t>(pointer)));
}

std::uint64_t mixed(std::uint64_t digest, double value)
{
    return mixed(digest, std::bit_cast<std::uint64_t>(value));
}

} // namespace

QMCodeFragmentCache::SetUpDigest QMCodeFragmentCache::setUpDigest(QMGraphic &graphic) const
{
    // What the frame maps alone read of one graphic: how it folds into its group or resizes.
    std::uint64_t frameMaps = std::uint64_t(graphic.frameCompatibility());
    if (const QMRectangularGraphic *rect = graphic.asRectangularGraphic(); rect)
        frameMaps |= (std::uint64_t(rect->flexibleMinX()) | std::uint64_t(rect->flexibleMaxX()) << 1
                      | std::uint64_t(rect->flexibleMinY()) << 2 | std::uint64_t(rect->flexibleMaxY()) << 3
                      | std::uint64_t(rect->flexibleWidth()) << 4 | std::uint64_t(rect->flexibleHeight()) << 5
                      | std::uint64_t(rect->needsTransformation()) << 6)
                     << 8;
    // What the selection's closure and the lists read, and the frame maps too.
    std::uint64_t digest = mixed(graphic.isHidden() ? 1 : 2, graphic.group());
    digest = mixed(digest, graphic.autoresizingFrameIgnoringAutoresizingInProgress());
    if (const QMGroup *group = graphic.asGroup(); group) {
        digest = mixed(digest, group->clip());
        // The member list by its version: on a flat canvas the root holds thousands, and each
        // edit below it would hash them all.
        digest = mixed(digest, group->membersVersion());
        digest = mixed(digest, std::uint64_t(group->frames().size()));
        for (const auto &frame : group->frames())
            digest = mixed(digest, frame.get());
    }
    if (graphic.archiveClassName() == QLatin1String("QMBezier"))
        for (const std::uint64_t frame : static_cast<QMBezier &>(graphic).keysOfFrameToControlPointDictionary())
            digest = mixed(digest, frame);
    if (m_setUpReadsItems)
        for (const auto &item : graphic.usedLibraryItems())
            digest = mixed(digest, item.get());
    return {digest, frameMaps};
}

std::uint64_t QMCodeFragmentCache::placementOf(const QMGraphic &graphic)
{
    std::uint64_t digest = 1;
    const QMGraphicContainer *group = graphic.group();
    if (const QMGroup *parent = group ? group->asGroup() : nullptr) {
        // The group leaves its clip out of its stretches and draws it in its own text.
        digest = mixed(digest, std::uint64_t(parent->clip() == &graphic ? 2 : 3));
        // A bezier's point resizes with the first frame beside it that holds it.
        for (const auto &frame : parent->frames()) {
            const qm::Rect r = frame ? frame->rectInGroupSpace() : qm::Rect();
            digest = mixed(mixed(digest, frame.get()), r.origin.x);
            digest = mixed(mixed(mixed(digest, r.origin.y), r.size.width), r.size.height);
        }
    }
    // Coordinates are written in the space of the innermost group around that draws with a
    // transformation of its own (or the root's): each group on the way adds its anchor, and the
    // one that ends the way draws its transformation in its own text. The root adds nothing
    // and moves never: taking it in costs nothing.
    for (; group; group = group->group()) {
        const bool transformed = group->needsTransformation();
        digest = mixed(mixed(digest, std::uint64_t(group->key())), std::uint64_t(transformed ? 4 : 5));
        if (transformed)
            break;
        const qm::AffineTransform t = group->groupFromShapeTransform();
        digest = mixed(mixed(mixed(digest, t.a), t.b), t.c);
        digest = mixed(mixed(mixed(digest, t.d), t.tx), t.ty);
    }
    return digest;
}

std::shared_ptr<const QMCode::SetUp> QMCodeFragmentCache::setUpFor(const QMCanvas &canvas)
{
    if (!m_setUp || m_setUpCanvasKey != canvas.key())
        return nullptr;
    // The maps are made once the changes of the gesture are all in.
    if (std::exchange(m_setUpFrameMapsStale, false))
        m_setUp = QMCode::setUpWithFreshFrameMaps(*m_setUp);
    return m_setUp;
}

void QMCodeFragmentCache::keepSetUp(const QMCanvas &canvas, const QMLibrary &library,
                                    std::shared_ptr<const QMCode::SetUp> setUp)
{
    m_setUp = std::move(setUp);
    m_setUpCanvasKey = canvas.key();
    m_setUpReadsItems = !m_setUp->usedVariables.empty() || !library.variables().empty();
    for (const QMLibraryItemList *list : {&library.colors(), &library.gradients(), &library.shadows(), &library.images()})
        for (const auto &item : *list)
            m_setUpReadsItems = m_setUpReadsItems || (item && item->usage() == QMLibraryItemUsageParameter);
    m_setUpDigests.clear();
    m_setUpFrameMapsStale = false;
    if (QMGroup *root = canvas.rootGroup())
        m_setUpDigests.insert(root->key(), setUpDigest(*root));
    canvas.forEachGraphic([this](QMGraphic &graphic) { m_setUpDigests.insert(graphic.key(), setUpDigest(graphic)); });
    // Fragments of graphics no longer on the canvas would only hold them.
    const auto onCanvas = [this](std::uint64_t key, const Fragment &fragment) {
        if (fragment.members.empty())
            return m_setUpDigests.contains(key);
        return std::all_of(fragment.members.begin(), fragment.members.end(),
                           [this](std::uint64_t member) { return m_setUpDigests.contains(member); });
    };
    const qsizetype before = m_fragments.size();
    for (auto it = m_fragments.begin(); it != m_fragments.end();)
        it = onCanvas(it.key(), *it) ? std::next(it) : m_fragments.erase(it);
    // Nor should the reads of fragments that are gone. With none gone the reads stand: a set-up
    // made again after a group's transformation changed keeps thousands of fragments.
    if (m_fragments.size() == before)
        return;
    m_frameReaders.clear();
    for (auto it = m_fragments.cbegin(); it != m_fragments.cend(); ++it)
        noteReads(it.key(), *it);
}

void QMCodeFragmentCache::noteReads(std::uint64_t key, const Fragment &fragment)
{
    for (std::uint64_t frame : fragment.recording.frameKeys)
        m_frameReaders[frame].insert(key);
    // A stretch reads its members as a fragment reads a frame; a run its stretches.
    for (std::uint64_t member : fragment.stretches.empty() ? fragment.members : fragment.stretches)
        m_frameReaders[member].insert(key);
}

void QMCodeFragmentCache::forgetSetUpUnlessDigestsHold(const QMCode::Graphics &graphics)
{
    if (!m_setUp)
        return;
    const auto holds = [this](QMGraphic &graphic) {
        // A frame decides which of the graphics around it resize with it.
        if (graphic.asFrame())
            return false;
        const auto found = m_setUpDigests.find(graphic.key());
        if (found == m_setUpDigests.end())
            return false;
        const SetUpDigest now = setUpDigest(graphic);
        if (now.lists != found->lists)
            return false;
        if (now.frameMaps != found->frameMaps) {
            found->frameMaps = now.frameMaps;
            m_setUpFrameMapsStale = true;
        }
        return true;
    };
    for (const auto &graphic : graphics) {
        if (!graphic)
            continue;
        bool held = holds(*graphic);
        for (QMGraphic *around = graphic->group(); held && around; around = around->group())
            held = holds(*around);
        if (!held) {
            m_setUp.reset();
            m_setUpDigests.clear();
            m_setUpFrameMapsStale = false;
            return;
        }
    }
}

const QMCodeFragmentCache::Fragment *QMCodeFragmentCache::fragment(std::uint64_t graphicKey) const
{
    const auto found = m_fragments.constFind(graphicKey);
    return found == m_fragments.constEnd() ? nullptr : &*found;
}

void QMCodeFragmentCache::keep(std::uint64_t graphicKey, Fragment fragment)
{
    if (fragment.members.empty())
        ++m_written;
    // A run holds its stretches' texts as they were: one kept anew in place of another (other
    // members, say) must take the runs that read the old one with it.
    else if (fragment.addresses.empty() && m_fragments.contains(graphicKey))
        forgetWithReaders({graphicKey});
    noteReads(graphicKey, fragment);
    m_fragments.insert(graphicKey, std::move(fragment));
}

void QMCodeFragmentCache::documentDidChange(const QMDocumentChanges &changes)
{
    if (m_fragments.isEmpty() && !m_setUp)
        return;
    // Whatever is not a change of single graphics of the cached canvas may reach any fragment.
    const bool elsewhere =
        changes.desksStructureDidChange || changes.stylebookModeDidChange || changes.libraryChangedUsageStructure
        || changes.libraryChangedColorsHierarchy || changes.codeGenerationAttributeDidChange
        || !changes.libraryItemsWithChangedName.empty() || !changes.libraryItemsWithChangedValue.empty()
        || !changes.libraryItemsWithChangedUsage.empty() || !changes.variablesWithChangedKind.empty()
        || !changes.libraryClassesWithChangedStructure.empty() || !changes.canvasesWithChangedEntireContent.empty()
        || !changes.canvasesWithChangedOwnContent.empty() || !changes.canvasesWithChangedSize.empty()
        || !changes.canvasesWithChangedDisplaySize.empty() || !changes.canvasesWithChangedName.empty()
        || !changes.canvasesWithChangedUsage.empty() || !changes.canvasesWithChangedOtherSymbolProviderAttribute.empty()
        || !changes.desksWithChangedStructure.empty() || !changes.desksWithChangedName.empty();
    // A group whose members change reports itself as changed: the structure of the cached
    // canvas needs nothing more. Which variables it uses reaches the run's parameters, which
    // beginRun compares. Other canvases may be drawn as symbols.
    bool otherCanvas = false;
    for (const auto *canvases : {&changes.canvasesWithChangedContent, &changes.canvasesWithChangedStructure,
                                 &changes.canvasesWithChangedVariableUsage})
        for (const auto &canvas : *canvases)
            otherCanvas = otherCanvas || !canvas || canvas->key() != m_canvasKey;
    QMCode::Graphics changed;
    // The set-up reads no names.
    qsizetype appearanceChanged = 0;
    for (const auto *map : {&changes.graphicsWithChangedAppearanceInCanvases, &changes.graphicsWithChangedNameInCanvases})
        for (const auto &entry : *map) {
            otherCanvas = otherCanvas || entry.first != m_canvasKey;
            changed.insert(changed.end(), entry.second.begin(), entry.second.end());
            if (map == &changes.graphicsWithChangedAppearanceInCanvases)
                appearanceChanged = qsizetype(changed.size());
        }
    if (elsewhere || otherCanvas) {
        clear();
        return;
    }
    forgetSetUpUnlessDigestsHold(QMCode::Graphics(changed.begin(), changed.begin() + appearanceChanged));
    forgetGraphicsAndDependents(changed);
}

void QMCodeFragmentCache::forgetGraphicsAndDependents(const QMCode::Graphics &graphics)
{
    QMCode::KeySet dirty;
    // The changed graphics and the groups around them.
    std::vector<const QMGraphic *> work;
    QMCode::KeySet changed;
    for (const auto &graphic : graphics) {
        if (!graphic)
            continue;
        work.push_back(graphic.get());
        changed.insert(graphic->key());
        for (const QMGraphic *around = graphic->group(); around; around = around->group())
            dirty.insert(around->key());
    }
    // Inside a changed group, what it places elsewhere now, with everything inside that; what
    // it places as before keeps its text, and so does everything inside it.
    while (!work.empty()) {
        const QMGraphic *graphic = work.back();
        work.pop_back();
        dirty.insert(graphic->key());
        const QMGroup *group = graphic->asGroup();
        if (!group)
            continue;
        // Every member but the clip has the same placement: it is worked out once.
        std::optional<std::uint64_t> shared;
        for (const auto &member : group->shapesAndGroups()) {
            if (!member || changed.contains(member->key()))
                continue;
            const Fragment *kept = fragment(member->key());
            std::uint64_t placement = 0;
            if (kept) {
                if (member.get() == group->clip())
                    placement = placementOf(*member);
                else
                    placement = shared ? *shared : *(shared = placementOf(*member));
            }
            if (!kept || kept->placement != placement)
                work.push_back(member.get());
        }
    }
    // Then every fragment written against one of them as a frame, until none is left. A
    // fragment holds the frame reads of the fragments inside it, so the groups around a
    // dependent go with it.
    forgetWithReaders(std::move(dirty));
}

void QMCodeFragmentCache::forgetWithReaders(QMCode::KeySet dirty)
{
    std::vector<std::uint64_t> pending(dirty.begin(), dirty.end());
    while (!pending.empty()) {
        const std::uint64_t key = pending.back();
        pending.pop_back();
        m_fragments.remove(key);
        const auto readers = m_frameReaders.constFind(key);
        if (readers == m_frameReaders.constEnd())
            continue;
        for (std::uint64_t reader : *readers) {
            if (dirty.contains(reader))
                continue;
            const Fragment *read = fragment(reader);
            if (!read)
                continue;
            const auto &frames = read->recording.frameKeys;
            const auto &members = read->stretches.empty() ? read->members : read->stretches;
            if (std::find(frames.begin(), frames.end(), key) == frames.end()
                && std::find(members.begin(), members.end(), key) == members.end())
                continue;
            dirty.insert(reader);
            pending.push_back(reader);
        }
    }
}
