#pragma once

#include <cstdint>
#include <memory>

#include <QHash>
#include <QString>

#include "codegen/core/QMCode.h"

class QMCodeProcedural;
class QMDocumentChanges;

// The declarations of library items (colours, gradients, shadows) in the document's live code,
// kept from one run to the next: per item, its text and the changes of the run's state it made
// (identifiers, the colours it requested, flags), written for the components requested of it (a
// colour's; -1 for the others). A drawing that gives every path a colour of its own declares
// thousands, and an edit of a graphic changes none of them.
//
// A declaration reads its item, the colours it uses or derives from, the library's system colours
// and the run's language, platform and options, never a graphic or a canvas: the cache forgets
// everything when a change batch reaches the library or the code's settings, or when a run's
// language, platform or options are not those of the last run.
class QMCodeLibraryDeclarationCache {
public:
    struct Declaration {
        int components = 0;
        QString indent;
        std::uint8_t flags = 0;
        QString text;
        QMCode::FragmentRecording recording;
    };

    QMCodeLibraryDeclarationCache();
    ~QMCodeLibraryDeclarationCache();

    // Before a run; the run's set-up and canvas play no part.
    void beginRun(const QMCodeProcedural &code, const QMCode::Request &request);
    void documentDidChange(const QMDocumentChanges &changes);
    void clear() { m_declarations.clear(); }

    // The item's declaration kept for the same components, indentation and flags; null otherwise.
    const Declaration *declaration(std::uint64_t itemKey, int components, const QString &indent,
                                   std::uint8_t flags) const;
    void keep(std::uint64_t itemKey, Declaration declaration);
    // How many declarations the run since beginRun took from the cache.
    int reusedInLastRun() const { return m_reused; }
    void noteReused() { ++m_reused; }
    qsizetype count() const { return m_declarations.size(); }

private:
    struct Inputs;
    std::unique_ptr<Inputs> m_inputs;
    QHash<std::uint64_t, Declaration> m_declarations;
    int m_reused = 0;
};
