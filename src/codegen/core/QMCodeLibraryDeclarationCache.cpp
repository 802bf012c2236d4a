/*
 * Keeps one written declaration per library item from run to run and hands it out again while it
 * would be written the same. Three checks guard that: the start of a run compares the run's inputs
 * with the last ones, a change batch that touches the library drops everything, and a lookup
 * compares how the declaration was asked for. A run therefore has to begin here before it looks
 * anything up.
 */
#include "codegen/core/QMCodeLibraryDeclarationCache.h"

#include <algorithm>
#include <iterator>
#include <tuple>

#include "codegen/core/QMCodeProcedural.h"
#include "document/QMDocumentChanges.h"

// What a declaration may read of the run besides its item and the library.
struct QMCodeLibraryDeclarationCache::Inputs {
    QString className;
    QString stylebookIdentifier;
    // Compared by address only; changes inside the same library arrive through documentDidChange.
    const void *library = nullptr;
    int system[5] = {};
    bool generatingStylebookCache = false;

    Inputs(const QMCodeProcedural &code, const QMCode::Request &request)
        : className(code.className())
        , stylebookIdentifier(code.stylebookIdentifier())
        , library(code.library())
        , system{request.operatingSystem, request.memoryManagement, request.iosVersion, request.osxVersion,
                 request.resolutionBehavior}
        , generatingStylebookCache(code.isGeneratingStylebookCache())
    {
    }
    bool operator==(const Inputs &other) const
    {
        // The array is compared element by element, since == on two arrays would compare their
        // addresses.
        return std::tie(className, stylebookIdentifier, library, generatingStylebookCache)
                   == std::tie(other.className, other.stylebookIdentifier, other.library,
                               other.generatingStylebookCache)
               && std::equal(std::begin(system), std::end(system), std::begin(other.system));
    }
};

// Both are defined here because Inputs is complete only in this file, and destroying the held one
// needs its full type.
QMCodeLibraryDeclarationCache::QMCodeLibraryDeclarationCache() = default;
QMCodeLibraryDeclarationCache::~QMCodeLibraryDeclarationCache() = default;

void QMCodeLibraryDeclarationCache::beginRun(const QMCodeProcedural &code, const QMCode::Request &request)
{
    auto inputs = std::make_unique<Inputs>(code, request);
    // The first run has no earlier inputs and so also starts from an empty cache.
    if (!m_inputs || !(*m_inputs == *inputs))
        clear();
    m_inputs = std::move(inputs);
    m_reused = 0;
}

void QMCodeLibraryDeclarationCache::documentDidChange(const QMDocumentChanges &changes)
{
    if (m_declarations.isEmpty())
        return;
    // A colour's value or name reaches the colours derived from it, and a system colour's the
    // choice of the system colour another one is written as: any change of the library may
    // reach any declaration.
    if (changes.stylebookModeDidChange || changes.libraryChangedUsageStructure || changes.libraryChangedColorsHierarchy
        || changes.codeGenerationAttributeDidChange || !changes.libraryItemsWithChangedName.empty()
        || !changes.libraryItemsWithChangedValue.empty() || !changes.libraryItemsWithChangedUsage.empty()
        || !changes.variablesWithChangedKind.empty() || !changes.libraryClassesWithChangedStructure.empty())
        clear();
}

const QMCodeLibraryDeclarationCache::Declaration *QMCodeLibraryDeclarationCache::declaration(std::uint64_t itemKey,
                                                                                          int components,
                                                                                          const QString &indent,
                                                                                          std::uint8_t flags) const
{
    // A declaration kept for the item in another form counts as missing: one kept with an indent
    // of four spaces is not found for eight. The pointer returned leads into the hash, so it must
    // not be used after a later keep or clear.
    const auto found = m_declarations.constFind(itemKey);
    if (found == m_declarations.constEnd() || found->components != components || found->flags != flags
        || found->indent != indent)
        return nullptr;
    return &*found;
}

void QMCodeLibraryDeclarationCache::keep(std::uint64_t itemKey, Declaration declaration)
{
    // Replaces what the item had, so an item asked for in two forms by turns is written afresh
    // each time.
    m_declarations.insert(itemKey, std::move(declaration));
}
