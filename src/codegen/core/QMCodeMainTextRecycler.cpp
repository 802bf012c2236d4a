#include "codegen/core/QMCodeMainTextRecycler.h"

#include <algorithm>
#include <cstring>

#include "foundation/StringAdditions.h"

namespace {

// Where the text begins in its buffer.
qsizetype startInBuffer(const QString &text)
{
    return const_cast<QString &>(text).data_ptr().freeSpaceAtBegin();
}

const void *bufferOf(const QString &text)
{
    return const_cast<QString &>(text).data_ptr().d_ptr();
}

// Below this many characters a run copies its whole text faster than a spare is worth keeping.
constexpr qsizetype kSpareFrom = qsizetype(1) << 16;

// What follows each fragment of a run: a blank line.
const QString &runSeparator()
{
    static const QString separator = QStringLiteral("\n\n");
    return separator;
}

} // namespace

void QMCodeMainTextRecycler::begin(QString &text, qsizetype head, qsizetype body, qsizetype slack)
{
    m_running = true;
    m_prefix = 0;
    m_old.clear();
    m_written.clear();
    m_splices.clear();
    m_next = 0;
    m_oldEnd = 0;
    m_keptInPlace = 0;
    head = std::max<qsizetype>(head, 0);
    body = std::max<qsizetype>(body, 1);
    slack = std::max<qsizetype>(slack, 0);
    m_head = head;
    const qsizetype needed = head + body + 2 * slack;
    // The newest text when the code pane let it go, else the one before it.
    Kept *free = nullptr;
    for (std::size_t i : {m_newest, 1 - m_newest}) {
        Kept &kept = m_kept[i];
        // Not a buffer far larger than the text needs.
        if (!kept.text.isNull() && kept.text.isDetached() && kept.text.capacity() >= needed
            && kept.text.capacity() <= 2 * needed + 65536) {
            free = &kept;
            break;
        }
    }
    if (!free) {
        qm::reserveTextWithHead(text, head + slack, body + slack);
        m_buffer = bufferOf(text);
        m_contentStart = startInBuffer(text);
        return;
    }
    // The content starts where it started in that buffer while there is room for the head,
    // so that the fragments there line up.
    const qsizetype start =
        free->contentStart >= head && free->contentStart + body <= free->text.capacity()
            ? free->contentStart
            : head + slack;
    if (start == free->contentStart) {
        m_old = std::move(free->pieces);
        m_oldEnd = free->end;
    }
    text = std::move(free->text);
    *free = Kept();
    QString::DataPointer &data = text.data_ptr();
    char16_t *buffer = data.data() - data.freeSpaceAtBegin();
    data.setBegin(buffer + start);
    data.size = 0;
    *data.data() = u'\0';
    m_buffer = data.d_ptr();
    m_contentStart = start;
}

void QMCodeMainTextRecycler::append(QString &text, const QString &fragment, bool maySplice)
{
    if (!m_running || fragment.isEmpty()) {
        text += fragment;
        return;
    }
    QString::DataPointer &data = text.data_ptr();
    // Reallocated or moved within its buffer, the text no longer lies over the old one.
    if (data.d_ptr() != m_buffer || data.freeSpaceAtBegin() != m_contentStart || data.needsDetach()) {
        m_buffer = nullptr;
        m_old.clear();
    }
    qsizetype at = m_contentStart + data.size;
    while (m_next < m_old.size() && m_old[m_next].at < at)
        ++m_next;
    if (m_next < m_old.size() && m_old[m_next].at == at && m_old[m_next].run)
        splitOldRun(m_next);
    if (m_next < m_old.size() && m_old[m_next].at == at) {
        const Piece &old = m_old[m_next];
        const bool same = old.text.constData() == fragment.constData();
        if (old.length != fragment.size()) {
            if (maySplice && shouldSplice(text, old.length)) {
                if (same)
                    m_keptInPlace += fragment.size();
                splice(text, old.length, fragment);
                return;
            }
            realign(text, old.length, fragment.size());
            at = m_contentStart + data.size;
        } else if (same && !old.hole && data.freeSpaceAtEnd() >= fragment.size()) {
            // Only its first character was overwritten since: by the terminating null.
            char16_t *end = data.data() + data.size;
            *end = fragment.front().unicode();
            data.size += fragment.size();
            data.data()[data.size] = u'\0';
            m_keptInPlace += fragment.size();
            // The same string: taken over from the old piece rather than counted once more, which
            // would touch its header, mostly out of the cache, twice per run.
            m_written.push_back(std::move(m_old[m_next]));
            return;
        }
    }
    // A hole of the fragment's length is written over like any other old text.
    text += fragment;
    if (m_buffer && text.data_ptr().d_ptr() == m_buffer && startInBuffer(text) == m_contentStart)
        m_written.push_back({at, fragment.size(), fragment, nullptr});
}

bool QMCodeMainTextRecycler::shouldSplice(const QString &text, qsizetype oldLength) const
{
    if (!m_buffer || m_splices.size() >= kMaxSplices)
        return false;
    const QString::DataPointer &data = const_cast<QString &>(text).data_ptr();
    const qsizetype tail = m_oldEnd - (m_contentStart + data.size + oldLength);
    return std::min(data.size, tail) >= kSpliceFrom && data.freeSpaceAtEnd() >= oldLength;
}

void QMCodeMainTextRecycler::splice(QString &text, qsizetype oldLength, const QString &fragment)
{
    QString::DataPointer &data = text.data_ptr();
    m_splices.push_back({data.size, oldLength, fragment});
    m_written.push_back({m_contentStart + data.size, oldLength, fragment, nullptr, true});
    // The old characters stay where they are and the text goes on after them; only their first
    // one was overwritten, by the terminating null, and the next one is now.
    data.size += oldLength;
    data.data()[data.size] = u'\0';
}

void QMCodeMainTextRecycler::appendRun(QString &text, const Run &run)
{
    const QString &separator = runSeparator();
    qsizetype length = 0;
    for (const QString &fragment : *run)
        length += fragment.size() + separator.size();
    QString::DataPointer &data = text.data_ptr();
    if (m_running && !run->empty() && data.d_ptr() == m_buffer && data.freeSpaceAtBegin() == m_contentStart
        && !data.needsDetach()) {
        const qsizetype at = m_contentStart + data.size;
        while (m_next < m_old.size() && m_old[m_next].at < at)
            ++m_next;
        if (m_next < m_old.size() && m_old[m_next].at == at && m_old[m_next].run == run
            && data.freeSpaceAtEnd() >= length) {
            char16_t *end = data.data() + data.size;
            const QString &first = run->front();
            *end = first.isEmpty() ? separator.front().unicode() : first.front().unicode();
            data.size += length;
            data.data()[data.size] = u'\0';
            m_keptInPlace += length;
            m_written.push_back(std::move(m_old[m_next]));
            return;
        }
    }
    // Fragment by fragment, each left in place where it lies; the buffer then holds the run,
    // unless one was spliced in: then its fragments stay pieces of their own.
    const std::size_t written = m_written.size();
    const std::size_t spliced = m_splices.size();
    for (const QString &fragment : *run) {
        append(text, fragment);
        text += separator;
    }
    if (!m_running || m_splices.size() != spliced)
        return;
    m_written.resize(written);
    if (m_buffer && text.data_ptr().d_ptr() == m_buffer && startInBuffer(text) == m_contentStart)
        m_written.push_back({m_contentStart + text.size() - length, length, QString(), run});
}

void QMCodeMainTextRecycler::splitOldRun(std::size_t index)
{
    Piece run = std::move(m_old[index]);
    std::vector<Piece> fragments;
    fragments.reserve(run.run->size());
    qsizetype at = run.at;
    for (const QString &fragment : *run.run) {
        // An empty fragment is never left in place, and would share its place with the next.
        if (!fragment.isEmpty())
            fragments.push_back({at, fragment.size(), fragment, nullptr});
        at += fragment.size() + runSeparator().size();
    }
    m_old.erase(m_old.begin() + std::ptrdiff_t(index));
    m_old.insert(m_old.begin() + std::ptrdiff_t(index), std::make_move_iterator(fragments.begin()),
                 std::make_move_iterator(fragments.end()));
}

void QMCodeMainTextRecycler::realign(QString &text, qsizetype oldLength, qsizetype newLength)
{
    // A changed fragment of another length in place of the old one: what follows it in the
    // old text is most likely what follows it now, so one side is moved by the difference,
    // the shorter one, rather than every fragment after it copied again.
    const qsizetype shift = newLength - oldLength;
    QString::DataPointer &data = text.data_ptr();
    const qsizetype at = m_contentStart + data.size;
    const qsizetype tailStart = at + oldLength;
    const qsizetype tail = m_oldEnd - tailStart;
    if (shift == 0 || tail <= 0)
        return;
    char16_t *buffer = data.data() - data.freeSpaceAtBegin();
    const qsizetype capacity = data.constAllocatedCapacity();
    // The written part moves by the opposite amount, keeping the room the head needs.
    const bool prefixMoves = m_contentStart - shift >= m_head;
    const bool tailMoves = m_oldEnd + shift <= capacity;
    if (prefixMoves && (data.size <= tail || !tailMoves)) {
        char16_t *to = data.data() - shift;
        std::memmove(to, data.data(), std::size_t(data.size) * sizeof(char16_t));
        data.setBegin(to);
        to[data.size] = u'\0';
        m_contentStart -= shift;
        for (Piece &piece : m_written)
            piece.at -= shift;
    } else if (tailMoves) {
        std::memmove(buffer + tailStart + shift, buffer + tailStart, std::size_t(tail) * sizeof(char16_t));
        for (std::size_t i = m_next + 1; i < m_old.size(); ++i)
            m_old[i].at += shift;
        m_oldEnd += shift;
    }
}

void QMCodeMainTextRecycler::notePrefix(qsizetype length)
{
    m_prefix += length;
}

bool QMCodeMainTextRecycler::unspliceFrom(QString &text, qsizetype from)
{
    if (!m_running || m_splices.empty())
        return false;
    const qm::SplicedText::Splice &last = m_splices.back();
    if (m_prefix + last.at + last.length < from)
        return false;
    text = qm::SplicedText(text, takeSplices()).toString();
    // A text of its own now, kept without places.
    m_buffer = nullptr;
    m_written.clear();
    return true;
}

qm::SplicedText QMCodeMainTextRecycler::keep(const QString &text)
{
    if (!m_running)
        return text;
    m_running = false;
    m_old.clear();
    // Put in front or moved, the content must still start where its fragments were written.
    const bool inPlace = m_buffer && bufferOf(text) == m_buffer && startInBuffer(text) + m_prefix == m_contentStart;
    const std::size_t slot = m_kept[m_newest].text.isNull() ? m_newest : 1 - m_newest;
    m_kept[slot].text = text;
    m_kept[slot].contentStart = startInBuffer(text) + m_prefix;
    m_kept[slot].end = startInBuffer(text) + text.size();
    m_kept[slot].pieces = inPlace ? std::move(m_written) : std::vector<Piece>();
    m_written.clear();
    // What was written after the content (its trailing line feeds cut, the method's end) may
    // have run over the last pieces: only what is still there as it was written is a piece.
    // That writing starts after the content's last character that is not a line feed, so of a
    // piece only its closing line feeds can differ.
    std::vector<Piece> &pieces = m_kept[slot].pieces;
    const QChar *buffer = text.constData() - startInBuffer(text);
    while (!pieces.empty()) {
        const Piece &last = pieces.back();
        // What the text skips there is not read.
        if (last.hole) {
            if (last.at + last.length <= m_kept[slot].end)
                break;
            pieces.pop_back();
            continue;
        }
        // A run ends in its last fragment and two line feeds.
        const QString &tail = last.run ? last.run->back() : last.text;
        qsizetype from = tail.size();
        while (from > 0 && tail.at(from - 1) == u'\n')
            --from;
        const qsizetype feeds = tail.size() - from + (last.run ? 2 : 0);
        const qsizetype tailStart = last.at + last.length - feeds;
        // A run whose last fragment is all line feeds is not looked into.
        if (last.at + last.length <= m_kept[slot].end && (from > 0 || !last.run)
            && std::all_of(buffer + tailStart, buffer + tailStart + feeds, [](QChar c) { return c == u'\n'; }))
            break;
        pieces.pop_back();
    }
    m_newest = slot;
    // The code pane holds the first run's text, so the next run (the first edit) would find no
    // buffer to write over and copy the whole text: a copy made now, when nothing waits on it,
    // lets that edit write only what changed.
    Kept &other = m_kept[1 - slot];
    if (other.text.isNull() && text.size() >= kSpareFrom)
        other = spareOf(m_kept[slot]);
    return qm::SplicedText(text, takeSplices());
}

std::vector<qm::SplicedText::Splice> QMCodeMainTextRecycler::takeSplices()
{
    std::vector<qm::SplicedText::Splice> splices = std::move(m_splices);
    m_splices.clear();
    // At their places in the text, behind what was put in front of the content.
    for (qm::SplicedText::Splice &splice : splices)
        splice.at += m_prefix;
    return splices;
}

QMCodeMainTextRecycler::Kept QMCodeMainTextRecycler::spareOf(const Kept &kept)
{
    // The same layout in a buffer of its own: the pieces lie at the same places there.
    const qsizetype start = startInBuffer(kept.text);
    Kept spare;
    spare.text.reserve(const_cast<QString &>(kept.text).data_ptr().constAllocatedCapacity());
    QString::DataPointer &data = spare.text.data_ptr();
    char16_t *buffer = data.data() - data.freeSpaceAtBegin();
    std::memcpy(buffer + start, kept.text.constData(), std::size_t(kept.text.size()) * sizeof(char16_t));
    data.setBegin(buffer + start);
    data.size = kept.text.size();
    data.data()[data.size] = u'\0';
    spare.pieces = kept.pieces;
    spare.contentStart = kept.contentStart;
    spare.end = kept.end;
    return spare;
}

void QMCodeMainTextRecycler::forgetFragments()
{
    for (Kept &kept : m_kept)
        kept.pieces.clear();
    m_old.clear();
    m_written.clear();
    m_splices.clear();
    m_buffer = nullptr;
}

void QMCodeMainTextRecycler::clear()
{
    forgetFragments();
    m_kept = {};
    m_running = false;
}
