#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QString>

#include "foundation/SplicedText.h"

// The live code's main text is most of a canvas's code, and one edit changes a small part of
// it. Writing it afresh copies every kept fragment into a new buffer, which on a large canvas
// costs more than making the changed fragments. The recycler keeps the last two main texts
// and writes a run's text over the buffer of one of them that nothing else holds any more
// (the code pane holds the newest; after the first run, a copy of it stands in for the
// older): a fragment already at the place it goes in that buffer,
// the very same string, is left where it is, so a run copies only what changed. A changed
// fragment of another length moves the shorter side of the text around it instead.
//
// The content is written from its start and only appended to (a fragment through append);
// what comes before it is put in front of it (notePrefix), and the finished text is handed to
// keep. After the content, only what follows its last character that is not a line feed may
// change. A text reallocated or moved on the way is kept whole, without its fragments' places.
class QMCodeMainTextRecycler {
public:
    // Starts the main content in text, with room for head characters in front of it and body
    // after, and slack on either side: over a kept buffer when one is free and fits, in a new
    // one otherwise.
    void begin(QString &text, qsizetype head, qsizetype body, qsizetype slack);
    // Appends a fragment to the content begun, or leaves it in place when it is there already.
    // A fragment may be spliced in only when what follows it is written after it (the blank
    // line after a member), as the text's end is read and rewritten where it lies.
    void append(QString &text, const QString &fragment, bool maySplice = true);
    // Fragments kept together, each followed by a blank line's two line feeds: appended as
    // append would each, or left in place at once when the same run lies there, so that a
    // kept run touches its place in the buffer only at its two ends.
    using Run = std::shared_ptr<const std::vector<QString>>;
    void appendRun(QString &text, const Run &run);
    // After text of this length was put in front of the content.
    void notePrefix(qsizetype length);
    // Where a splice ends at or after from in the text (the characters from there on are about
    // to be read or rewritten where they lie): joins the text with its splices, which then are
    // none. Answers whether it did.
    bool unspliceFrom(QString &text, qsizetype from);
    // The finished main text of the run: kept for a later run to write over. Returns it with
    // the run's splices.
    qm::SplicedText keep(const QString &text);
    // Forgets where the kept texts' fragments lie (their buffers stay for reuse), so that they
    // no longer keep forgotten fragments alive.
    void forgetFragments();
    void clear();
    // How many characters of the content the last run left in place.
    qsizetype keptInPlaceInLastRun() const { return m_keptInPlace; }
    // A change of length splices when the text on both sides of it is at least this long:
    // below, moving one side costs less than a reader's joining. At most so many per run.
    static constexpr qsizetype kSpliceFrom = qsizetype(1) << 14;
    static constexpr std::size_t kMaxSplices = 32;

private:
    struct Piece {
        qsizetype at = 0; // from the buffer's start, not the text's
        qsizetype length = 0;
        QString text; // held, so its address names this text as long as the piece exists
        Run run;      // instead of text: a run, held likewise
        // A splice: length characters of the buffer are skipped, and text stands there.
        bool hole = false;
    };
    struct Kept {
        QString text;
        std::vector<Piece> pieces;
        qsizetype contentStart = 0;
        qsizetype end = 0; // from the buffer's start
    };
    void realign(QString &text, qsizetype oldLength, qsizetype newLength);
    // Whether a fragment of another length in place of the old one at the end of text (where
    // the old text went on to oldEnd) is spliced in rather than realigned.
    bool shouldSplice(const QString &text, qsizetype oldLength) const;
    void splice(QString &text, qsizetype oldLength, const QString &fragment);
    std::vector<qm::SplicedText::Splice> takeSplices();
    // Puts the fragments of the old run at m_old[index] in its place, for a text that does not
    // take it whole.
    void splitOldRun(std::size_t index);
    static Kept spareOf(const Kept &kept);

    std::array<Kept, 2> m_kept;
    std::size_t m_newest = 0;
    // The run's state between begin and keep.
    bool m_running = false;
    const void *m_buffer = nullptr;
    qsizetype m_contentStart = 0;
    qsizetype m_prefix = 0;
    qsizetype m_head = 0;
    qsizetype m_oldEnd = 0;
    std::vector<Piece> m_old;
    std::size_t m_next = 0;
    std::vector<Piece> m_written;
    // The run's splices, at their places from the content's start.
    std::vector<qm::SplicedText::Splice> m_splices;
    qsizetype m_keptInPlace = 0;
};
