#include "ui/QMCodeView.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>

#include "codegen/core/QMHighlighter.h"
#include "foundation/QMEventTrace.h"

const QString QMCodeView::QMCodeViewDidReceiveUpdateRequest = QStringLiteral("QMCodeViewDidReceiveUpdateRequest");

// What a job works on: copies, so the pool thread shares nothing with the view.
struct QMCodeView::Job {
    QString oldText;
    QString source;
    QString extension;
    QMCodeIdentifiers identifiers;
    // The shown text cannot be trusted: replace all of it.
    bool wholeText = false;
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

} // namespace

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
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        if (!m_isReplacing)
            m_documentChangedOutside = true;
    });
    m_updateRequestObserver = qm::NotificationCenter::ScopedObserver(
        qm::NotificationCenter::defaultCenter(), QMCodeViewDidReceiveUpdateRequest, this,
        [this](const qm::Notification &) { receiveHighlightNotification(); });
}

QMCodeView::~QMCodeView() = default;

QFont QMCodeView::codeFont()
{
    QFont font = QFontDatabase::hasFamily(QStringLiteral("Menlo"))
                     ? QFont(QStringLiteral("Menlo"))
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(11);
    return font;
}

void QMCodeView::setSource(const std::optional<QString> &source, const QString &extension,
                           const QMCodeIdentifiers &identifiers)
{
    if (!source)
        return;
    if (m_isHighlighting) {
        m_isPending = true;
        m_pendingSource = source;
        m_pendingExtension = extension;
        m_pendingIdentifiers = identifiers;
        return;
    }
    startJob(*source, extension, identifiers);
}

void QMCodeView::startJob(const QString &source, const QString &extension, const QMCodeIdentifiers &identifiers)
{
    m_isHighlighting = true;
    auto job = std::make_shared<Job>(Job{m_shownText, source, extension, identifiers, m_documentChangedOutside});
    QThreadPool::globalInstance()->start([view = QPointer<QMCodeView>(this), job]() mutable {
        auto result = prepareHighlightedSourceForOldSource(*job);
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
    auto result = std::make_shared<Result>(Result{job, displayText(job.source), std::nullopt, {}});
    if (job.wholeText)
        result->change = QMHighlightedChange{
            {0, job.oldText.size()},
            QMHighlighter::highlightedStringForString(result->newText, job.extension, job.identifiers)};
    else
        result->change = QMHighlighter::highlightedChangeForOldSource(job.oldText, result->newText, job.extension,
                                                                      job.identifiers);
    if (!job.wholeText && result->change)
        result->pieces = piecesOfChange(job.oldText, *result->change, job.extension, job.identifiers);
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
        Job{m_shownText, *m_pendingSource, m_pendingExtension, m_pendingIdentifiers, m_documentChangedOutside});
    if (result->change)
        replaceShownText(*result);
}

void QMCodeView::replaceShownText(const Result &result)
{
    const QMHighlightedChange &change = *result.change;
    const qsizetype documentLength = document()->characterCount() - 1;
    qsizetype location = std::clamp<qsizetype>(change.rangeToReplace.location, 0, documentLength);
    qsizetype length = std::clamp<qsizetype>(change.rangeToReplace.length, 0, documentLength - location);
    if (result.job.wholeText) {
        location = 0;
        length = documentLength;
    }

    m_isReplacing = true;
    QTextCursor cursor(document());
    const QString &text = change.replacement.string;
    // An edit block each: one block would announce (and lay out) everything between pieces.
    const auto replace = [&](qsizetype oldStart, qsizetype oldLength, qsizetype newStart, qsizetype newLength) {
        cursor.beginEditBlock();
        cursor.setPosition(int(location + oldStart));
        cursor.setPosition(int(location + oldStart + oldLength), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        std::size_t next = 0;
        for (const QMColorRun &run : runsOfSpan(change.replacement.runs, next, newStart, newStart + newLength)) {
            QTextCharFormat format;
            format.setForeground(QColor::fromRgbF(float(run.color.red), float(run.color.green),
                                                  float(run.color.blue), float(run.color.alpha)));
            cursor.insertText(text.mid(newStart + run.location, run.length), format);
        }
        cursor.endEditBlock();
    };
    // The pieces come last first, so the positions of those before them stay put.
    const bool piecewise = !result.job.wholeText && !result.pieces.empty()
        && location == change.rangeToReplace.location && length == change.rangeToReplace.length;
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
    qsizetype target = location;
    if (location < m_shownText.size())
        target = document()->findBlock(int(location)).position();
    scrollToShowPosition(target);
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
