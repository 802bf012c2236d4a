#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "codegen/core/QMCode.h"
#include "codegen/core/QMCodeLibraryDeclarationCache.h"
#include "codegen/core/QMCodeIdentifierLog.h"
#include "codegen/core/QMCodeMainTextRecycler.h"
#include "platform/Object.h"

class QMCanvas;
class QMCodeProcedural;
class QMGraphic;
class QMLibrary;
class QMDocumentChanges;

// The fragments of the document's live code, kept from one run to the next: per member of a
// group (one graphic's drawing, or a whole group's), its text, the changes of the run's state
// it made (requests, identifiers, warnings, images) and the frames it was written against. A
// run takes a fragment as it is while nothing it depends on changed, so that one edit rewrites
// the edited graphic and the groups around it rather than the whole canvas.
//
// Plain drawn members of a group that follow one another are also kept together as stretches, so
// that a flat canvas of thousands of graphics is taken in a few hundred pieces, and stretches that
// follow one another as runs, so that the run's changes of the state are repeated once for them
// all.
//
// The document hands the cache every change batch. A batch that changes graphics of the cached
// canvas forgets their fragments, those of the groups around them (which hold them), those inside
// a changed group whose placement changed with it, the stretches holding any of these, and those
// written against any of these as a frame; a batch that changes anything else the code reads (library items,
// the canvas's structure or own settings, other canvases) forgets everything. A run under
// other inputs (canvas, target, settings, frame maps, parameters) starts afresh; one where only
// which plain groups fold away changed forgets what those groups' own texts reach.
//
// The cache also keeps the last run's set-up (QMCode::SetUp: the selection of every non-hidden
// graphic, its lists, frame maps, used variables and parameters) with a digest of what of each
// graphic it was made from (hidden, container, frame, springs, transformation, members, library
// items while those can reach variables or parameters). The next run takes it while every
// graphic whose appearance changed and the groups around it digest as before and no frame
// changed. When only what the frame maps read changed (springs, frame compatibility, whether a
// group needs a transformation: a group loses its own when one of its members first moves), it
// takes the selection and lists with frame maps made afresh.
class QMCodeFragmentCache : public qm::Object {
public:
    struct Fragment {
        QString indent;
        std::uint8_t flags = 0;
        QString text;
        QMCode::FragmentRecording recording;
        // A stretch's members, in order; empty for one graphic's fragment. Any of them
        // changing forgets the stretch.
        std::vector<std::uint64_t> members;
        // One graphic's placement (placementOf) when it was written.
        std::uint64_t placement = 0;
        // A stretch's members' texts, which its text joins; a run of stretches: the texts of
        // all its stretches' members (text stays empty). Shared with the main text's recycler.
        // A run's members are also compared by address: holding them (not the whole set-up
        // they were selected in) keeps their addresses from going to another graphic while the
        // run exists.
        QMCodeMainTextRecycler::Run pieces;
        QMCode::Graphics addresses;
        std::size_t lastStretchLength = 0;
        // A run's stretches' keys. It reads its stretches, which read their members: any of these
        // changing, or a stretch kept anew in its place, forgets it.
        std::vector<std::uint64_t> stretches;
        // A run's group and the version of its member list that its addresses were last found
        // in: while the group's list is at that version, they still are.
        mutable std::uint64_t groupKey = 0;
        mutable std::uint64_t membersVersion = 0;
    };
    // The key a stretch is kept under: its first member's, marked so that it names no graphic.
    static constexpr std::uint64_t stretchKey(std::uint64_t firstMember) { return firstMember | kStretchKeyMark; }
    // The key a run of stretches is kept under: its first member's, marked otherwise. Graphic
    // keys all have the bit that this mark clears (they count up from it), so a run's key names
    // neither a graphic nor a stretch.
    static constexpr std::uint64_t runKey(std::uint64_t firstMember)
    {
        return (firstMember & ~kGraphicKeyBit) | kStretchKeyMark;
    }

    static std::shared_ptr<QMCodeFragmentCache> fragmentCache();
    // What a graphic's text reads of the groups around it: a change of a group that leaves it
    // the same leaves the text of the graphic the same.
    static std::uint64_t placementOf(const QMGraphic &graphic);
    ~QMCodeFragmentCache() override;

    // Before the run of a generator made for the request: forgets every fragment when the
    // run's inputs are not those of the last run.
    void beginRun(const QMCodeProcedural &code, const QMCode::Request &request);
    void documentDidChange(const QMDocumentChanges &changes);
    void clear();

    // The set-up of the last run on the canvas, while it still holds; null otherwise.
    std::shared_ptr<const QMCode::SetUp> setUpFor(const QMCanvas &canvas);
    // After a run that made its set-up afresh: keeps it with the digests of the canvas's graphics.
    void keepSetUp(const QMCanvas &canvas, const QMLibrary &library, std::shared_ptr<const QMCode::SetUp> setUp);

    const Fragment *fragment(std::uint64_t graphicKey) const;
    void keep(std::uint64_t graphicKey, Fragment fragment);
    qsizetype count() const { return m_fragments.size(); }
    // The length of a group's content text in the last run, so the next one sizes it once.
    qsizetype contentSizeHint(std::uint64_t groupKey) const { return m_contentSizes.value(groupKey); }
    void noteContentSize(std::uint64_t groupKey, qsizetype size) { m_contentSizes.insert(groupKey, size); }
    // The same for the text put in front of a group's content, and in front of the drawing.
    qsizetype headSizeHint(std::uint64_t groupKey) const { return m_headSizes.value(groupKey); }
    void noteHeadSize(std::uint64_t groupKey, qsizetype size) { m_headSizes.insert(groupKey, size); }
    qsizetype mainHeadSizeHint() const { return m_mainHeadSize; }
    void noteMainHeadSize(qsizetype size) { m_mainHeadSize = size; }
    // How many graphics asked for their rectangle in the last run: a run sizes its set once.
    qsizetype rectRequestsHint() const { return m_rectRequests; }
    void noteRectRequests(qsizetype count) { m_rectRequests = count; }
    // After a run: the run's identifiers become the set an earlier run made from the same
    // registrations, or are kept for the next run.
    void shareIdentifiers(QMCodeProcedural &code);
    // How many fragments the run since beginRun took from the cache.
    void noteReused() { ++m_reused; }
    int reusedInLastRun() const { return m_reused; }
    // How many fragments of single graphics the run since beginRun wrote afresh.
    int writtenInLastRun() const { return m_written; }
    // Stretches (by their first member's key) whose text a run wrote afresh because one of
    // their members changed: noted in one run, asked about in the next.
    void noteStretchRewritten(std::uint64_t firstMember) { m_rewrittenStretches.insert(firstMember); }
    bool wasStretchRewrittenInLastRun(std::uint64_t firstMember) const
    {
        return m_stretchesRewrittenBefore.contains(firstMember);
    }
    // Whether the run since beginRun took the set-up of an earlier one.
    bool tookSetUpInLastRun() const { return m_tookSetUp; }
    // The buffers the main text is written over.
    QMCodeMainTextRecycler &mainText() { return m_mainText; }
    const QMCodeMainTextRecycler &mainText() const { return m_mainText; }
    // The colour declarations, which outlive the fragments: they read no graphic.
    QMCodeLibraryDeclarationCache &libraryDeclarations() { return m_libraryDeclarations; }

private:
    static constexpr std::uint64_t kStretchKeyMark = std::uint64_t(1) << 63;
    static constexpr std::uint64_t kGraphicKeyBit = std::uint64_t(1) << 62;
    QMCodeFragmentCache();
    void noteReads(std::uint64_t key, const Fragment &fragment);
    void forgetGraphicsAndDependents(const QMCode::Graphics &graphics);
    // Forgets these fragments and, until none is left, those that read any of them.
    void forgetWithReaders(QMCode::KeySet dirty);
    void forgetAllFragments();
    void forgetRefoldedGroups(const QMCode::SetUp &before, const QMCode::SetUp &now);
    void forgetSetUpUnlessDigestsHold(const QMCode::Graphics &graphics);
    // What the selection and lists read of a graphic, and what only the frame maps read.
    struct SetUpDigest {
        std::uint64_t lists = 0;
        std::uint64_t frameMaps = 0;
    };
    SetUpDigest setUpDigest(QMGraphic &graphic) const;

    struct RunInputs;
    std::unique_ptr<RunInputs> m_inputs;
    std::uint64_t m_canvasKey = 0;
    QHash<std::uint64_t, Fragment> m_fragments;
    // Per frame, the graphics whose fragments were written against it, so that forgetting
    // follows the reads instead of scanning every fragment. Entries may outlive their
    // fragment: they are checked against it when followed.
    QHash<std::uint64_t, QSet<std::uint64_t>> m_frameReaders;
    QHash<std::uint64_t, qsizetype> m_contentSizes;
    QHash<std::uint64_t, qsizetype> m_headSizes;
    qsizetype m_mainHeadSize = 0;
    qsizetype m_rectRequests = 0;
    int m_reused = 0;
    int m_written = 0;
    QSet<std::uint64_t> m_rewrittenStretches;
    QSet<std::uint64_t> m_stretchesRewrittenBefore;
    bool m_tookSetUp = false;
    QMCodeIdentifierLog m_identifierLog;
    QMCodeIdentifierLog m_helperIdentifierLog;
    std::shared_ptr<const QMCodeIdentifiers> m_identifiers;
    std::shared_ptr<const QMCode::SetUp> m_setUp;
    std::uint64_t m_setUpCanvasKey = 0;
    // Whether the graphics' library items reach the set-up (the library has variables or
    // parameters, or the selection uses a variable).
    bool m_setUpReadsItems = false;
    QHash<std::uint64_t, SetUpDigest> m_setUpDigests;
    // The kept set-up's frame maps no longer hold; its selection and lists do.
    bool m_setUpFrameMapsStale = false;
    QMCodeMainTextRecycler m_mainText;
    QMCodeLibraryDeclarationCache m_libraryDeclarations;
};
