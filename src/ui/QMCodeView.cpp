#include "ui/QMCodeView.h"

#include <algorithm>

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

struct QMCodeView::Result {
    Job job;
    QString newText;
    std::optional<QMHighlightedChange> change;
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
    auto result = std::make_shared<Result>(Result{job, displayText(job.source), std::nullopt});
    if (job.wholeText)
        result->change = QMHighlightedChange{
            {0, job.oldText.size()},
            QMHighlighter::highlightedStringForString(result->newText, job.extension, job.identifiers)};
    else
        result->change = QMHighlighter::highlightedChangeForOldSource(job.oldText, result->newText, job.extension,
                                                                      job.identifiers);
    return result;
}

void QMCodeView::finishHighlightingSource(const std::shared_ptr<Result> &result)
{
    // Someone else changed the text meanwhile: the job's range may not fit it any more.
    const bool outdated = !result->job.wholeText
        && (m_documentChangedOutside || result->job.oldText != m_shownText);
    if (!outdated && result->change)
        replaceShownText(*result);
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
    cursor.beginEditBlock();
    cursor.setPosition(int(location));
    cursor.setPosition(int(location + length), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    const QString &text = change.replacement.string;
    for (const QMColorRun &run : change.replacement.runs) {
        QTextCharFormat format;
        format.setForeground(QColor::fromRgbF(float(run.color.red), float(run.color.green), float(run.color.blue),
                                              float(run.color.alpha)));
        cursor.insertText(text.mid(run.location, run.length), format);
    }
    cursor.endEditBlock();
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
