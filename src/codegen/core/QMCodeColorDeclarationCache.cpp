/*
 * Stores finished colour declarations between runs of a generator, so that a later run can take
 * one over instead of writing it again. beginRun opens each run and empties the store if what the
 * run reads differs from the previous run. During the run, declaration looks an entry up and keep
 * adds one. Between runs, documentDidChange empties the store on changes that may reach a
 * declaration.
 */
#include "codegen/core/QMCodeColorDeclarationCache.h"

#include <algorithm>
#include <iterator>
#include <tuple>

#include "codegen/core/QMCodeProcedural.h"
#include "document/QMDocumentChanges.h"

// What a colour's declaration may read of the run besides its colour and the library.
struct QMCodeColorDeclarationCache::Inputs {
    QString className;
    QString stylebookIdentifier;
    // Compared by address only, so a change inside the same library goes unnoticed here;
    // documentDidChange has to catch it.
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
        // The array is compared apart, because == on two arrays compares their addresses and would
        // make every run look different. A new member must join this comparison, or a change of it
        // leaves outdated declarations in use.
        return std::tie(className, stylebookIdentifier, library, generatingStylebookCache)
                   == std::tie(other.className, other.stylebookIdentifier, other.library,
                               other.generatingStylebookCache)
               && std::equal(std::begin(system), std::end(system), std::begin(other.system));
    }
};

QMCodeColorDeclarationCache::QMCodeColorDeclarationCache() = default;
QMCodeColorDeclarationCache::~QMCodeColorDeclarationCache() = default;

void QMCodeColorDeclarationCache::beginRun(const QMCodeProcedural &code, const QMCode::Request &request)
{
    auto inputs = std::make_unique<Inputs>(code, request);
    if (!m_inputs || !(*m_inputs == *inputs))
        clear();
    m_inputs = std::move(inputs);
    m_reused = 0;
}

void QMCodeColorDeclarationCache::documentDidChange(const QMDocumentChanges &changes)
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

const QMCodeColorDeclarationCache::Declaration *QMCodeColorDeclarationCache::declaration(std::uint64_t colorKey,
                                                                                          int components,
                                                                                          const QString &indent,
                                                                                          std::uint8_t flags) const
{
    // The key finds the colour alone; components, flags and indent must match too. A declaration
    // kept with an indent of four spaces is not returned for eight, and keeping the new one
    // replaces it. The pointer leads into the store, so use it before the next keep or clear.
    const auto found = m_declarations.constFind(colorKey);
    if (found == m_declarations.constEnd() || found->components != components || found->flags != flags
        || found->indent != indent)
        return nullptr;
    return &*found;
}

void QMCodeColorDeclarationCache::keep(std::uint64_t colorKey, Declaration declaration)
{
    m_declarations.insert(colorKey, std::move(declaration));
}
