#pragma once

#include <memory>
#include <optional>

#include <QPlainTextEdit>
#include <QString>

#include "document/QMGeneratedCode.h"
#include "foundation/SplicedText.h"
#include "platform/NotificationCenter.h"

struct QMHighlightedChange;

// A read-only text view of generated code. A new source is coloured by a job: the lines that
// differ from the shown text are coloured on a pool thread, from copies, and the main thread
// puts them in place and scrolls to the change. For a change of the whole text (the first
// text, say) a new text document is built off the main thread, beside the colouring, and the
// view then shows it in place of its own, so that a text of megabytes costs the main thread
// little more than its line count. Such a document has the colours of its first lines only; the view colours the
// others as they come into view, from the colours of the whole text it keeps. One job runs
// at a time; sources that arrive meanwhile wait, and only the latest of them is shown when
// the job ends.
//
// The shown text is the source with its line ends made line feeds (a carriage return before
// a line feed is dropped, a lone one becomes a line feed), so that every UTF-16 unit of it is
// one position of the text document.
class QMCodeView : public QPlainTextEdit {
    Q_OBJECT

public:
    // Asks every code view that is its sender to colour its pending source at once.
    static const QString QMCodeViewDidReceiveUpdateRequest;

    explicit QMCodeView(QWidget *parent = nullptr);
    ~QMCodeView() override;

    // Menlo at 11 points, or the system's fixed-pitch font at 11 points without it.
    static QFont codeFont();

    // Shows a source (nothing for none), coloured by the highlighter of the extension. A
    // spliced source is joined by the job, off this thread.
    void setSource(const std::optional<qm::SplicedText> &source, const QString &extension,
                   const QMCodeIdentifiers &identifiers);

    // The text the view shows, as the last job left it.
    const QString &shownText() const { return m_shownText; }

    bool isHighlighting() const { return m_isHighlighting; }
    bool isPending() const { return m_isPending; }
    // The latest source that arrived during a job; kept after it was taken.
    const std::optional<qm::SplicedText> &pendingSource() const { return m_pendingSource; }
    const QString &pendingExtension() const { return m_pendingExtension; }
    const QMCodeIdentifiers &pendingIdentifiers() const { return *m_pendingIdentifiers; }

    // Colours the pending source now, on this thread, as both halves of a job at once.
    void receiveHighlightNotification();

signals:
    // A job has ended: its text is in place (or was dropped for a newer one).
    void highlightingFinished();

protected:
    // Select All and Copy act on the pane's text, not on the document's graphics the menu's
    // shortcuts would select; undo and redo stay the menu's.
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Job;
    struct Result;
    struct Colouring;
    class ColouringBuilder;

    // The colours of a text after a change, from those before it.
    static std::shared_ptr<const Colouring> colouringAfterChange(const Colouring &old,
                                                                 const QMHighlightedChange &change, qsizetype oldSize);
    // Gives the lines in view that have none their colours.
    void colourVisibleLines();

    // The identifiers as a set the jobs share: the last one when they are the same, so that
    // the tens of thousands of a large drawing are not copied for every change.
    std::shared_ptr<const QMCodeIdentifiers> sharedIdentifiers(const QMCodeIdentifiers &identifiers);
    void startJob(const qm::SplicedText &source, const QString &extension,
                  std::shared_ptr<const QMCodeIdentifiers> identifiers);
    // The background half: works on the job's own copies only.
    static std::shared_ptr<Result> prepareHighlightedSourceForOldSource(const Job &job);
    // The main half.
    void finishHighlightingSource(const std::shared_ptr<Result> &result);
    void replaceShownText(Result &result);
    // Shows a document that holds the whole new text in place of the current one.
    void takeDocument(std::unique_ptr<QTextDocument> fresh);
    // Notes changes of the shown document that no job made.
    void watchDocument();
    void scrollToShowPosition(qsizetype position);
    // The start of the shown line that holds the position; past the text, the position.
    qsizetype lineStartOf(qsizetype position) const;

    bool m_isHighlighting = false;
    bool m_isPending = false;
    std::optional<qm::SplicedText> m_pendingSource;
    QString m_pendingExtension;
    std::shared_ptr<const QMCodeIdentifiers> m_pendingIdentifiers = std::make_shared<const QMCodeIdentifiers>();
    std::shared_ptr<const QMCodeIdentifiers> m_identifiers;
    QString m_shownText;
    std::shared_ptr<const Colouring> m_colouring;
    // The document was changed by someone else since a job last put text in place, so the
    // next job replaces all of it.
    bool m_documentChangedOutside = false;
    bool m_isReplacing = false;
    qm::NotificationCenter::ScopedObserver m_updateRequestObserver;
};
