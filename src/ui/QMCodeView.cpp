#include "ui/QMCodeView.h"

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>

#include "codegen/core/QMHighlighter.h"
#include "foundation/QMEventTrace.h"

const QString QMCodeView::QMCodeViewDidReceiveUpdateRequest = QStringLiteral("QMCodeViewDidReceiveUpdateRequest");

// What a job works on: copies, so the pool thread shares nothing with the view.
struct QMCodeView::Job {
    QString oldText;
    qm::SplicedText source;
    QString extension;
    std::shared_ptr<const QMCodeIdentifiers> identifiers;
    // The shown text cannot be trusted: replace all of it.
    bool wholeText = false;
    QFont font;
    // The colours of the shown text, where it has lines still to colour.
    std::shared_ptr<const Colouring> colouring;
};

static QColor codeViewColor(const qm::Color &c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// The colours of the whole shown text as runs that start where the one before ends: a start
// and an index into the few colours there are. A text of megabytes has millions of runs, so
// they are kept in chunks of a thousand that colourings share: the colouring after a change
// copies the chunks the change touches and shifts the starts of those after it.
struct QMCodeView::Colouring {
    // Starts relative to the chunk's first run, which starts at 0.
    using Chunk = std::vector<std::pair<qsizetype, int>>;
    static constexpr std::size_t kChunkRuns = 1024;

    std::vector<QColor> colors;
    // Each chunk's first run's start in the text.
    std::vector<qsizetype> starts;
    std::vector<std::shared_ptr<const Chunk>> chunks;

    int indexOfColor(const qm::Color &c)
    {
        const QColor color = codeViewColor(c);
        const auto found = std::find(colors.begin(), colors.end(), color);
        if (found != colors.end())
            return int(found - colors.begin());
        colors.push_back(color);
        return int(colors.size()) - 1;
    }
    bool isEmpty() const { return chunks.empty(); }

    // Calls `paint(from, to, colour index)` for the runs over [start, end), clipped.
    template <class Paint>
    void forEachRun(qsizetype start, qsizetype end, Paint paint) const
    {
        if (chunks.empty())
            return;
        const auto after = std::upper_bound(starts.begin(), starts.end(), start);
        std::size_t c = after == starts.begin() ? 0 : std::size_t(after - starts.begin()) - 1;
        const Chunk *chunk = chunks[c].get();
        const auto runAfter =
            std::upper_bound(chunk->begin(), chunk->end(), start - starts[c],
                             [](qsizetype p, const std::pair<qsizetype, int> &run) { return p < run.first; });
        std::size_t r = runAfter == chunk->begin() ? 0 : std::size_t(runAfter - chunk->begin()) - 1;
        while (true) {
            const qsizetype runStart = starts[c] + (*chunk)[r].first;
            if (runStart >= end)
                return;
            const int color = (*chunk)[r].second;
            if (++r == chunk->size()) {
                r = 0;
                if (++c == chunks.size()) {
                    paint(std::max(start, runStart), end, color);
                    return;
                }
                chunk = chunks[c].get();
            }
            const qsizetype next = starts[c] + (*chunk)[r].first;
            if (std::min(end, next) > std::max(start, runStart))
                paint(std::max(start, runStart), std::min(end, next), color);
        }
    }
};

// Builds a colouring run by run, or a chunk of another colouring at a time.
class QMCodeView::ColouringBuilder {
public:
    explicit ColouringBuilder(std::vector<QColor> colors = {})
        : m_colouring(std::make_shared<Colouring>())
    {
        m_colouring->colors = std::move(colors);
    }
    Colouring &colouring() { return *m_colouring; }

    void append(qsizetype start, int color)
    {
        if (m_lastColor == color)
            return;
        if (m_chunk.size() == Colouring::kChunkRuns)
            flush();
        if (m_chunk.empty()) {
            m_chunkStart = start;
            m_chunk.reserve(Colouring::kChunkRuns);
        }
        m_chunk.emplace_back(start - m_chunkStart, color);
        m_lastColor = color;
    }
    // A chunk of a colouring with the same colours, whose first run starts at `start`.
    void appendChunk(const std::shared_ptr<const Colouring::Chunk> &chunk, qsizetype start)
    {
        flush();
        m_colouring->starts.push_back(start);
        m_colouring->chunks.push_back(chunk);
        m_lastColor = chunk->back().second;
    }
    std::shared_ptr<const Colouring> finish()
    {
        flush();
        return std::move(m_colouring);
    }

private:
    void flush()
    {
        if (m_chunk.empty())
            return;
        m_colouring->starts.push_back(m_chunkStart);
        m_colouring->chunks.push_back(std::make_shared<const Colouring::Chunk>(std::move(m_chunk)));
        m_chunk = {};
    }

    std::shared_ptr<Colouring> m_colouring;
    Colouring::Chunk m_chunk;
    qsizetype m_chunkStart = 0;
    int m_lastColor = -1;
};

namespace {
// One span of the replaced range that differs: offsets into the old range and the replacement.
struct QMCodeViewPiece {
    qsizetype oldStart = 0, oldLength = 0, newStart = 0, newLength = 0;
};
} // namespace

struct QMCodeView::Result {
    Job job;
    QString newText;
    std::optional<QMHighlightedChange> change;
    // The change as the runs of lines that differ, last first; empty: the whole range.
    std::vector<QMCodeViewPiece> pieces;
    // For a change of the whole text, or of so much of it that editing it in would hold the
    // interface up: a document that holds the new text already, built on the pool thread and
    // handed to the main thread, so that the view only takes it in.
    std::unique_ptr<QTextDocument> document;
    // The colours of the new text, for the lines the view colours when they come into view.
    std::shared_ptr<const Colouring> colouring;
    // That document replaces a part of the text: the view keeps its place and shows the change.
    bool documentKeepsPlace = false;
};

namespace {

// The text document turns "\r\n", "\r" and the frame marks into one block separator each;
// with these replaced, every UTF-16 unit of the text is one position of the document.
QString displayText(QString source)
{
    if (source.contains(u'\r')) {
        source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        source.replace(u'\r', u'\n');
    }
    constexpr char16_t beginningOfFrame = 0xFDD0, endOfFrame = 0xFDD1;
    if (source.contains(QChar(beginningOfFrame)) || source.contains(QChar(endOfFrame))) {
        source.replace(QChar(beginningOfFrame), QChar::ReplacementCharacter);
        source.replace(QChar(endOfFrame), QChar::ReplacementCharacter);
    }
    return source;
}

// Where each line starts, and the end of the text.
std::vector<qsizetype> lineStartsOfText(const QString &text)
{
    std::vector<qsizetype> starts{0};
    for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1))
        starts.push_back(i + 1);
    if (starts.back() != text.size())
        starts.push_back(text.size());
    return starts;
}

// The colour runs of [start, end), clipped, from `next` on; `next` moves past runs that end
// before `end`, as lines are asked for in order.
std::vector<QMColorRun> runsOfSpan(const std::vector<QMColorRun> &runs, std::size_t &next, qsizetype start, qsizetype end)
{
    std::vector<QMColorRun> span;
    while (next < runs.size() && runs[next].location + runs[next].length <= start)
        ++next;
    for (std::size_t i = next; i < runs.size() && runs[i].location < end; ++i) {
        const qsizetype from = std::max(start, runs[i].location);
        const qsizetype to = std::min(end, runs[i].location + runs[i].length);
        if (to > from)
            span.push_back({from - start, to - from, runs[i].color});
    }
    return span;
}

// A change that spans a large text (an edit near its top and one near its end) mostly keeps
// lines as they were: with as many lines before as after, only the runs of lines that read or
// colour differently are replaced, so the pane's work follows what changed.
std::vector<QMCodeViewPiece> piecesOfChange(const QString &oldText, const QMHighlightedChange &change,
                                            const QString &extension, const QMCodeIdentifiers &identifiers)
{
    const QString oldSpan = oldText.mid(change.rangeToReplace.location, change.rangeToReplace.length);
    const QString &newSpan = change.replacement.string;
    const std::vector<qsizetype> oldLines = lineStartsOfText(oldSpan), newLines = lineStartsOfText(newSpan);
    if (oldLines.size() != newLines.size() || oldLines.size() < 3)
        return {};
    const std::vector<QMColorRun> oldRuns =
        QMHighlighter::highlightedStringForString(oldSpan, extension, identifiers).runs;
    const std::vector<QMColorRun> &newRuns = change.replacement.runs;
    std::vector<QMCodeViewPiece> pieces;
    std::size_t nextOld = 0, nextNew = 0;
    std::optional<std::size_t> differingFrom;
    const std::size_t lines = oldLines.size() - 1;
    for (std::size_t line = 0; line <= lines; ++line) {
        bool same = line == lines;
        if (!same) {
            const qsizetype o0 = oldLines[line], o1 = oldLines[line + 1];
            const qsizetype n0 = newLines[line], n1 = newLines[line + 1];
            same = QStringView(oldSpan).mid(o0, o1 - o0) == QStringView(newSpan).mid(n0, n1 - n0)
                && runsOfSpan(oldRuns, nextOld, o0, o1) == runsOfSpan(newRuns, nextNew, n0, n1);
        }
        if (!same && !differingFrom)
            differingFrom = line;
        if (same && differingFrom) {
            pieces.push_back({oldLines[*differingFrom], oldLines[line] - oldLines[*differingFrom],
                              newLines[*differingFrom], newLines[line] - newLines[*differingFrom]});
            differingFrom.reset();
        }
    }
    std::reverse(pieces.begin(), pieces.end());
    return pieces;
}

// The coloured runs of [newStart, newStart + newLength) of the replacement, at the cursor.
void insertColouredText(QTextCursor &cursor, const QMHighlightedString &replacement, qsizetype newStart,
                        qsizetype newLength)
{
    std::size_t next = 0;
    for (const QMColorRun &run : runsOfSpan(replacement.runs, next, newStart, newStart + newLength)) {
        QTextCharFormat format;
        format.setForeground(codeViewColor(run.color));
        cursor.insertText(replacement.string.mid(newStart + run.location, run.length), format);
    }
}

// A block's user state once its text has its colours.
constexpr int kColouredBlock = 1;

// Editing text into the shown document costs about a third of a microsecond a character, run by
// run, on the interface thread. A change larger than this (old and new characters counted) is
// shown through a new document built on the pool thread instead, whose lines get their colours
// as they come into view.
constexpr qsizetype kEditedInAtMost = qsizetype(1) << 17;

qsizetype editedCharacters(const QMHighlightedChange &change, const std::vector<QMCodeViewPiece> &pieces)
{
    if (pieces.empty())
        return change.rangeToReplace.length + change.replacement.string.size();
    qsizetype edited = 0;
    for (const QMCodeViewPiece &piece : pieces)
        edited += piece.oldLength + piece.newLength;
    return edited;
}

// A document of a text, uncoloured and with no line laid out: the view lays out what it shows.
std::unique_ptr<QTextDocument> plainDocumentOfText(const QString &text, const QFont &font)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font);
    QTextCursor(document.get()).insertText(text);
    // The layout of a plain text view, set after the text so that it lays out no line here.
    // Each line's layout object is made here too, rather than on the main thread when the
    // view first gives the layout its width.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        block.layout();
    return document;
}

// Colours the first lines of a document of the replacement. A run costs as much as a few
// thousand characters, so the lines after them get their colours when they come into view.
void colourFirstLines(QTextDocument &document, const QMHighlightedString &replacement)
{
    const QString &text = replacement.string;
    constexpr qsizetype kColouredAtOnce = 1 << 16;
    qsizetype coloured = text.size();
    if (text.size() > kColouredAtOnce) {
        const qsizetype lineEnd = text.indexOf(u'\n', kColouredAtOnce);
        coloured = lineEnd < 0 ? text.size() : lineEnd + 1;
    }
    QTextCursor cursor(&document);
    // One edit block: the document announces the colours once, not each run.
    cursor.beginEditBlock();
    for (const QMColorRun &run : replacement.runs) {
        if (run.location >= coloured)
            break;
        QTextCharFormat format;
        format.setForeground(codeViewColor(run.color));
        cursor.setPosition(int(run.location));
        cursor.setPosition(int(std::min(coloured, run.location + run.length)), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    cursor.endEditBlock();
    for (QTextBlock block = document.begin(); block.isValid() && block.position() < coloured; block = block.next())
        block.setUserState(kColouredBlock);
    if (coloured == text.size())
        document.lastBlock().setUserState(kColouredBlock);
}

} // namespace

std::shared_ptr<const QMCodeView::Colouring> QMCodeView::colouringAfterChange(const Colouring &old,
                                                                             const QMHighlightedChange &change,
                                                                             qsizetype oldSize)
{
    // The highlighter's range holds every character whose colour changes; the chunks wholly
    // before and after it are shared.
    ColouringBuilder colouring(old.colors);
    const qsizetype location = change.rangeToReplace.location, oldEnd = location + change.rangeToReplace.length;
    const qsizetype shift = change.replacement.string.size() - change.rangeToReplace.length;
    std::size_t c = 0;
    for (; c < old.chunks.size(); ++c) {
        if (c + 1 < old.chunks.size() && old.starts[c + 1] <= location) {
            colouring.appendChunk(old.chunks[c], old.starts[c]);
            continue;
        }
        for (const auto &run : *old.chunks[c]) {
            if (old.starts[c] + run.first >= location)
                break;
            colouring.append(old.starts[c] + run.first, run.second);
        }
        break;
    }
    for (const QMColorRun &run : change.replacement.runs)
        colouring.append(location + run.location, colouring.colouring().indexOfColor(run.color));
    if (oldEnd < oldSize && !old.isEmpty()) {
        bool first = true;
        old.forEachRun(oldEnd, oldEnd + 1, [&](qsizetype, qsizetype, int color) {
            if (first)
                colouring.append(oldEnd + shift, color);
            first = false;
        });
        // The runs after oldEnd in its chunk, then the chunks after it.
        const auto after = std::upper_bound(old.starts.begin(), old.starts.end(), oldEnd);
        c = after == old.starts.begin() ? 0 : std::size_t(after - old.starts.begin()) - 1;
        for (const auto &run : *old.chunks[c])
            if (old.starts[c] + run.first > oldEnd)
                colouring.append(old.starts[c] + run.first + shift, run.second);
        for (++c; c < old.chunks.size(); ++c)
            colouring.appendChunk(old.chunks[c], old.starts[c] + shift);
    }
    return colouring.finish();
}

bool QMCodeView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy)) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

QMCodeView::QMCodeView(QWidget *parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    setFont(codeFont());
    // The colours of the highlighters are made for dark text on white, whatever the theme.
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::white);
    colors.setColor(QPalette::Text, Qt::black);
    setPalette(colors);
    watchDocument();
    m_updateRequestObserver = qm::NotificationCenter::ScopedObserver(
        qm::NotificationCenter::defaultCenter(), QMCodeViewDidReceiveUpdateRequest, this,
        [this](const qm::Notification &) { receiveHighlightNotification(); });
}

QMCodeView::~QMCodeView() = default;

void QMCodeView::watchDocument()
{
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        if (!m_isReplacing)
            m_documentChangedOutside = true;
    });
}

QFont QMCodeView::codeFont()
{
    QFont font = QFontDatabase::hasFamily(QStringLiteral("Menlo"))
                     ? QFont(QStringLiteral("Menlo"))
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(11);
    return font;
}

void QMCodeView::setSource(const std::optional<qm::SplicedText> &source, const QString &extension,
                           const QMCodeIdentifiers &identifiers)
{
    if (!source)
        return;
    if (m_isHighlighting) {
        m_isPending = true;
        m_pendingSource = source;
        m_pendingExtension = extension;
        m_pendingIdentifiers = sharedIdentifiers(identifiers);
        return;
    }
    startJob(*source, extension, sharedIdentifiers(identifiers));
}

std::shared_ptr<const QMCodeIdentifiers> QMCodeView::sharedIdentifiers(const QMCodeIdentifiers &identifiers)
{
    if (!m_identifiers || *m_identifiers != identifiers)
        m_identifiers = std::make_shared<const QMCodeIdentifiers>(identifiers);
    return m_identifiers;
}

void QMCodeView::startJob(const qm::SplicedText &source, const QString &extension,
                          std::shared_ptr<const QMCodeIdentifiers> identifiers)
{
    m_isHighlighting = true;
    auto job = std::make_shared<Job>(
        Job{m_shownText, source, extension, std::move(identifiers), m_documentChangedOutside, font(), m_colouring});
    QThreadPool::globalInstance()->start([view = QPointer<QMCodeView>(this), job, home = thread()]() mutable {
        auto result = prepareHighlightedSourceForOldSource(*job);
        if (result->document)
            result->document->moveToThread(home);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [view = std::move(view), result = std::move(result)] {
                if (view)
                    view->finishHighlightingSource(result);
            },
            Qt::QueuedConnection);
    });
}

std::shared_ptr<QMCodeView::Result> QMCodeView::prepareHighlightedSourceForOldSource(const Job &job)
{
    // A spliced source is joined here, off the interface thread.
    auto result =
        std::make_shared<Result>(Result{job, displayText(job.source.toString()), std::nullopt, {}, nullptr, nullptr, false});
    // A new text for all of the view: its document is built beside the colouring, on a thread
    // of its own, and handed to this one.
    std::future<std::unique_ptr<QTextDocument>> plain;
    if (job.wholeText || job.oldText.isEmpty())
        plain = std::async(std::launch::async,
                           [text = result->newText, font = job.font, here = QThread::currentThread()] {
                               auto document = plainDocumentOfText(text, font);
                               document->moveToThread(here);
                               return document;
                           });
    if (job.wholeText)
        result->change = QMHighlightedChange{
            {0, job.oldText.size()},
            QMHighlighter::highlightedStringForString(result->newText, job.extension, *job.identifiers)};
    else
        result->change = QMHighlighter::highlightedChangeForOldSource(job.oldText, result->newText, job.extension,
                                                                      *job.identifiers);
    if (!result->change)
        return result;
    const qm::StringRange &range = result->change->rangeToReplace;
    if (job.wholeText || (range.location == 0 && range.length == job.oldText.size())) {
        const QMHighlightedString &replacement = result->change->replacement;
        result->document = plain.valid() ? plain.get() : plainDocumentOfText(replacement.string, job.font);
        colourFirstLines(*result->document, replacement);
        ColouringBuilder colouring;
        for (const QMColorRun &run : result->change->replacement.runs)
            colouring.append(run.location, colouring.colouring().indexOfColor(run.color));
        result->colouring = colouring.finish();
    } else {
        result->pieces = piecesOfChange(job.oldText, *result->change, job.extension, *job.identifiers);
        if (job.colouring)
            result->colouring = colouringAfterChange(*job.colouring, *result->change, job.oldText.size());
        if (result->colouring && editedCharacters(*result->change, result->pieces) > kEditedInAtMost) {
            result->document = plainDocumentOfText(result->newText, job.font);
            result->documentKeepsPlace = true;
            result->pieces.clear();
        }
    }
    return result;
}

void QMCodeView::finishHighlightingSource(const std::shared_ptr<Result> &result)
{
    // Someone else changed the text meanwhile: the job's range may not fit it any more.
    const bool outdated = !result->job.wholeText
        && (m_documentChangedOutside || result->job.oldText != m_shownText);
    if (!outdated && result->change) {
        replaceShownText(*result);
        QMEventTrace::note("code");
    }
    m_isHighlighting = false;
    if (m_isPending) {
        m_isPending = false;
        startJob(*m_pendingSource, m_pendingExtension, m_pendingIdentifiers);
    } else if (outdated) {
        startJob(result->job.source, result->job.extension, result->job.identifiers);
    }
    emit highlightingFinished();
}

void QMCodeView::receiveHighlightNotification()
{
    if (!m_pendingSource)
        return;
    const auto result = prepareHighlightedSourceForOldSource(
        Job{m_shownText, *m_pendingSource, m_pendingExtension, m_pendingIdentifiers, m_documentChangedOutside, font(),
            m_colouring});
    if (result->change)
        replaceShownText(*result);
}

void QMCodeView::replaceShownText(Result &result)
{
    m_colouring = result.colouring;
    const QMHighlightedChange &change = *result.change;
    if (result.document) {
        const int top = verticalScrollBar()->value(), left = horizontalScrollBar()->value();
        takeDocument(std::move(result.document));
        m_documentChangedOutside = false;
        m_shownText = result.newText;
        if (result.documentKeepsPlace) {
            verticalScrollBar()->setValue(top);
            horizontalScrollBar()->setValue(left);
            if (change.rangeToReplace.length > 0)
                scrollToShowPosition(lineStartOf(change.rangeToReplace.location));
        }
        return;
    }
    const qsizetype documentLength = document()->characterCount() - 1;
    const qsizetype location = std::clamp<qsizetype>(change.rangeToReplace.location, 0, documentLength);
    const qsizetype length = std::clamp<qsizetype>(change.rangeToReplace.length, 0, documentLength - location);

    m_isReplacing = true;
    QTextCursor cursor(document());
    const QString &text = change.replacement.string;
    // An edit block each: one block would announce (and lay out) everything between pieces.
    const auto replace = [&](qsizetype oldStart, qsizetype oldLength, qsizetype newStart, qsizetype newLength) {
        cursor.beginEditBlock();
        cursor.setPosition(int(location + oldStart));
        cursor.setPosition(int(location + oldStart + oldLength), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // The lines the text brings are coloured as far as the line they split was.
        const int state = cursor.block().userState();
        insertColouredText(cursor, change.replacement, newStart, newLength);
        for (QTextBlock block = document()->findBlock(int(location + oldStart)).next();
             block.isValid() && block.position() <= cursor.position(); block = block.next())
            block.setUserState(state);
        cursor.endEditBlock();
    };
    // The pieces come last first, so the positions of those before them stay put.
    const bool piecewise = !result.pieces.empty() && location == change.rangeToReplace.location
        && length == change.rangeToReplace.length;
    if (piecewise)
        for (const QMCodeViewPiece &piece : result.pieces)
            replace(piece.oldStart, piece.oldLength, piece.newStart, piece.newLength);
    else
        replace(0, length, 0, text.size());
    m_isReplacing = false;
    m_documentChangedOutside = false;
    m_shownText = result.newText;

    // Pure insertions, such as the first text, do not scroll.
    if (length == 0)
        return;
    scrollToShowPosition(lineStartOf(location));
}

qsizetype QMCodeView::lineStartOf(qsizetype position) const
{
    if (position >= m_shownText.size())
        return position;
    return document()->findBlock(int(position)).position();
}

void QMCodeView::paintEvent(QPaintEvent *event)
{
    colourVisibleLines();
    QPlainTextEdit::paintEvent(event);
}

void QMCodeView::colourVisibleLines()
{
    // Text someone else put in has no colours of ours.
    if (!m_colouring || m_documentChangedOutside || m_colouring->isEmpty())
        return;
    const Colouring &colouring = *m_colouring;
    const qreal bottom = viewport()->rect().bottom();
    QTextCursor cursor(document());
    bool editing = false;
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (blockBoundingGeometry(block).translated(contentOffset()).top() > bottom)
            break;
        if (block.userState() == kColouredBlock)
            continue;
        if (!editing) {
            m_isReplacing = true;
            cursor.beginEditBlock();
            editing = true;
        }
        const qsizetype start = block.position(), end = start + block.length() - 1;
        colouring.forEachRun(start, end, [&](qsizetype from, qsizetype to, int color) {
            QTextCharFormat format;
            format.setForeground(colouring.colors[std::size_t(color)]);
            cursor.setPosition(int(from));
            cursor.setPosition(int(to), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        });
        block.setUserState(kColouredBlock);
    }
    if (editing) {
        cursor.endEditBlock();
        m_isReplacing = false;
    }
}

void QMCodeView::takeDocument(std::unique_ptr<QTextDocument> fresh)
{
    // Only the lines in view are laid out, as they are painted.
    QTextDocument *old = document();
    const bool ownsOld = old->parent() == this;
    fresh->setParent(this);
    setDocument(fresh.release());
    watchDocument();
    if (ownsOld)
        delete old;
    // A text that replaces all of the old one starts at its top.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void QMCodeView::scrollToShowPosition(qsizetype position)
{
    QTextCursor cursor(document());
    cursor.setPosition(int(std::clamp<qsizetype>(position, 0, document()->characterCount() - 1)));
    const QRect character = cursorRect(cursor);
    const QRect visible = viewport()->rect();
    // The vertical scroll bar counts lines.
    QScrollBar *vertical = verticalScrollBar();
    const int line = cursor.block().firstLineNumber();
    if (character.top() < visible.top())
        vertical->setValue(line);
    else if (character.bottom() > visible.bottom())
        vertical->setValue(line - std::max(1, visible.height() / std::max(1, character.height())) + 1);
    QScrollBar *horizontal = horizontalScrollBar();
    const int margin = int(document()->documentMargin());
    if (character.left() < visible.left() + margin)
        horizontal->setValue(horizontal->value() + character.left() - visible.left() - margin);
    else if (character.right() > visible.right() - margin)
        horizontal->setValue(horizontal->value() + character.right() - visible.right() + margin);
}
