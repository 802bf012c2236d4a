#pragma once

#include <cstdint>
#include <memory>

#include <QHash>
#include <QString>
#include <QStringList>

#include "codegen/core/QMCode.h"
#include "platform/Object.h"

class QMCodeProcedural;
class QMDocumentChanges;

// The fragments of the document's live code, kept from one run to the next: per member of a
// group (one graphic's drawing, or a whole group's), its text, the changes of the run's state
// it made (requests, identifiers, warnings, images) and the frames it was written against. A
// run takes a fragment as it is while nothing it depends on changed, so that one edit rewrites
// the edited graphic and the groups around it rather than the whole canvas.
//
// The document hands the cache every change batch. A batch that changes graphics of the cached
// canvas forgets their fragments, those of the groups around them (which hold them), those of
// everything inside a changed group, and those written against any of these as a frame; a
// batch that changes anything else the code reads (library items, the canvas's structure or
// own settings, other canvases) forgets everything. A run under other inputs (canvas, target,
// settings, frame maps, parameters) starts afresh.
class QMCodeFragmentCache : public qm::Object {
public:
    struct Fragment {
        QString indent;
        std::uint8_t flags = 0;
        QString text;
        QMCode::FragmentRecording recording;
    };

    static std::shared_ptr<QMCodeFragmentCache> fragmentCache();
    ~QMCodeFragmentCache() override;

    // Before the run of a generator made for the request: forgets every fragment when the
    // run's inputs are not those of the last run.
    void beginRun(const QMCodeProcedural &code, const QMCode::Request &request);
    void documentDidChange(const QMDocumentChanges &changes);
    void clear();

    const Fragment *fragment(std::uint64_t graphicKey) const;
    void keep(std::uint64_t graphicKey, Fragment fragment);
    qsizetype count() const { return m_fragments.size(); }
    // The length of a group's content text in the last run, so the next one sizes it once.
    qsizetype contentSizeHint(std::uint64_t groupKey) const { return m_contentSizes.value(groupKey); }
    void noteContentSize(std::uint64_t groupKey, qsizetype size) { m_contentSizes.insert(groupKey, size); }
    // After a run: the run's identifiers become the set an earlier run made from the same
    // registrations, or are kept for the next run.
    void shareIdentifiers(QMCodeProcedural &code);
    // How many fragments the run since beginRun took from the cache.
    void noteReused() { ++m_reused; }
    int reusedInLastRun() const { return m_reused; }

private:
    QMCodeFragmentCache();
    void forgetGraphicsAndDependents(const QMCode::Graphics &graphics);

    struct RunInputs;
    std::unique_ptr<RunInputs> m_inputs;
    std::uint64_t m_canvasKey = 0;
    QHash<std::uint64_t, Fragment> m_fragments;
    QHash<std::uint64_t, qsizetype> m_contentSizes;
    int m_reused = 0;
    QStringList m_identifierLog;
    QStringList m_helperIdentifierLog;
    std::shared_ptr<const QMCodeIdentifiers> m_identifiers;
};
