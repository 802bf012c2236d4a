#include "codegen/core/QMCodeFragmentCache.h"

#include <vector>

#include <QSet>

#include "codegen/core/QMCodeProcedural.h"
#include "document/QMCanvas.h"
#include "document/QMDocumentChanges.h"
#include "graphics/QMGroup.h"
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
    std::vector<const void *> parameters;
    std::vector<const void *> globalVariableFunctions;
    QMCode::Graphics frames;
    qsizetype selectionSize = 0;
    QMCode::GraphicMap frameOfGraphic;
    QMCode::GraphicMap optimizedFrameForFrame;
    QMCode::KeySet groupsOptimizedAway;
    QMCode::Graphics rootFrames;
    QMCode::GraphicListMap childrenOfFrame;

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
        , frames(code.frames())
        , selectionSize(qsizetype(code.selection().size()))
        , frameOfGraphic(code.frameOfGraphicMap())
        , optimizedFrameForFrame(code.optimizedFrameForFrame())
        , groupsOptimizedAway(code.groupsOptimizedAway())
        , rootFrames(code.rootFrames())
        , childrenOfFrame(code.childrenOfFrame())
    {
        for (const auto &parameter : code.parameters())
            parameters.push_back(parameter.get());
        for (const auto &variable : code.globalVariableFunctions())
            globalVariableFunctions.push_back(variable.get());
    }

    bool operator==(const RunInputs &other) const
    {
        return className == other.className && operatingSystem == other.operatingSystem
               && memoryManagement == other.memoryManagement && iosVersion == other.iosVersion
               && osxVersion == other.osxVersion && resolutionBehavior == other.resolutionBehavior
               && stylebookIdentifier == other.stylebookIdentifier && library == other.library
               && flipped == other.flipped && writesGlobalFunctions == other.writesGlobalFunctions
               && alwaysShouldGenerateMethod == other.alwaysShouldGenerateMethod
               && shouldGenerateClassMethod == other.shouldGenerateClassMethod
               && generatingStylebookCache == other.generatingStylebookCache && flags == other.flags
               && templateTextGraphic == other.templateTextGraphic && parameters == other.parameters
               && globalVariableFunctions == other.globalVariableFunctions && frames == other.frames
               && selectionSize == other.selectionSize && frameOfGraphic == other.frameOfGraphic
               && optimizedFrameForFrame == other.optimizedFrameForFrame
               && groupsOptimizedAway == other.groupsOptimizedAway && rootFrames == other.rootFrames
               && childrenOfFrame == other.childrenOfFrame;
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
    if (!m_inputs || !(*m_inputs == *inputs) || canvasKey != m_canvasKey)
        m_fragments.clear();
    m_inputs = std::move(inputs);
    m_canvasKey = canvasKey;
    m_reused = 0;
}

void QMCodeFragmentCache::shareIdentifiers(QMCodeProcedural &code)
{
    if (m_identifiers && code.identifierLog() == m_identifierLog && code.helperIdentifierLog() == m_helperIdentifierLog) {
        code.adoptAllIdentifiers(m_identifiers);
        return;
    }
    m_identifiers = code.sharedAllIdentifiers();
    m_identifierLog = code.identifierLog();
    m_helperIdentifierLog = code.helperIdentifierLog();
}

void QMCodeFragmentCache::clear()
{
    m_fragments.clear();
}

const QMCodeFragmentCache::Fragment *QMCodeFragmentCache::fragment(std::uint64_t graphicKey) const
{
    const auto found = m_fragments.constFind(graphicKey);
    return found == m_fragments.constEnd() ? nullptr : &*found;
}

void QMCodeFragmentCache::keep(std::uint64_t graphicKey, Fragment fragment)
{
    m_fragments.insert(graphicKey, std::move(fragment));
}

void QMCodeFragmentCache::documentDidChange(const QMDocumentChanges &changes)
{
    if (m_fragments.isEmpty())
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
    for (const auto *map : {&changes.graphicsWithChangedAppearanceInCanvases, &changes.graphicsWithChangedNameInCanvases})
        for (const auto &entry : *map) {
            otherCanvas = otherCanvas || entry.first != m_canvasKey;
            changed.insert(changed.end(), entry.second.begin(), entry.second.end());
        }
    if (elsewhere || otherCanvas) {
        clear();
        return;
    }
    forgetGraphicsAndDependents(changed);
}

void QMCodeFragmentCache::forgetGraphicsAndDependents(const QMCode::Graphics &graphics)
{
    QMCode::KeySet dirty;
    // The changed graphics, everything inside them, and the groups around them.
    std::vector<const QMGraphic *> work;
    for (const auto &graphic : graphics) {
        if (!graphic)
            continue;
        work.push_back(graphic.get());
        for (const QMGraphic *around = graphic->group(); around; around = around->group())
            dirty.insert(around->key());
    }
    while (!work.empty()) {
        const QMGraphic *graphic = work.back();
        work.pop_back();
        dirty.insert(graphic->key());
        if (const QMGroup *group = graphic->asGroup())
            for (const auto &member : group->shapesAndGroups())
                if (member)
                    work.push_back(member.get());
    }
    // Then every fragment written against one of them as a frame, until none is left. A
    // fragment holds the frame reads of the fragments inside it, so the groups around a
    // dependent go with it.
    for (bool more = true; more;) {
        more = false;
        for (auto it = m_fragments.begin(); it != m_fragments.end();) {
            bool reads = dirty.contains(it.key());
            for (std::uint64_t frame : it->recording.frameKeys)
                reads = reads || dirty.contains(frame);
            if (!reads) {
                ++it;
                continue;
            }
            if (!dirty.contains(it.key())) {
                dirty.insert(it.key());
                more = true;
            }
            it = m_fragments.erase(it);
        }
    }
}
