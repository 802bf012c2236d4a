/*
 * Runs imports one sequence at a time on a process-wide queue fed by Qt timers. Scheduling tells
 * the delegate and starts holding back the documents' code updates at once; a timer later puts the
 * run into the queue, which is drained from the front. The run gives each importer its share of
 * the progress, and the delegate hears of the end before code updates resume. The queue has no
 * lock, so its callers must stay on one thread.
 */
#include "import/QMImportSequence.h"

#include <algorithm>
#include <deque>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "foundation/QMProgress.h"
#include "import/QMImporter.h"
#include "import/QMImporterDelegate.h"

namespace {

struct Queue {
    std::deque<std::function<void()>> operations;
    int pending = 0; // delayed, queued or running
    bool running = false;
};

Queue &queue()
{
    static Queue q;
    return q;
}

int g_startDelay = QMImportSequence::kStartDelay;

} // namespace

bool QMImportSequence::schedule(const std::vector<std::shared_ptr<QMImporter>> &importers,
                                std::shared_ptr<QMCanvas> preferredCanvas, qm::Point preferredPosition,
                                const std::shared_ptr<QMImporterDelegate> &delegate)
{
    if (importers.empty())
        return false;
    if (delegate)
        delegate->importWillStartSequence(unsigned(importers.size()));
    // Several importers each make canvases of their own.
    if (importers.size() != 1)
        preferredCanvas = nullptr;
    // The code is written once for the whole sequence, after it: from now on, so that the start
    // delay lets no update through either.
    std::vector<std::shared_ptr<QMDocument>> documents;
    // Importers of one document share a single begin and end pair: three importers on two
    // documents give two pairs.
    for (const auto &importer : importers)
        if (std::find(documents.begin(), documents.end(), importer->documentPointer()) == documents.end())
            documents.push_back(importer->documentPointer());
    for (const auto &document : documents)
        document->beginDeferringCodeUpdates();
    // The captured copies keep importers, documents and delegate alive through the delay and the
    // run; the importers themselves get just a raw delegate pointer.
    addOperationAfterDelay(
        [importers, preferredCanvas, preferredPosition, delegate, documents] {
            run(importers, preferredCanvas, preferredPosition, delegate);
            for (const auto &document : documents)
                document->endDeferringCodeUpdates();
        },
        startDelay());
    return true;
}

int QMImportSequence::startDelay()
{
    return g_startDelay;
}

void QMImportSequence::setStartDelay(int milliseconds)
{
    g_startDelay = std::max(0, milliseconds);
}

void QMImportSequence::addOperationAfterDelay(std::function<void()> operation, int milliseconds)
{
    // Counted now rather than when the timer fires, so processEventsUntilIdle also waits out the
    // delay. Operations queue as their delays end: one added with 0 ms can overtake an earlier one
    // still waiting 17 ms.
    ++queue().pending;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, [operation = std::move(operation)]() mutable {
        queue().operations.push_back(std::move(operation));
        drain();
    });
}

void QMImportSequence::drain()
{
    Queue &q = queue();
    // An operation that lets events through (a progress sheet) must not start the next one.
    if (q.running)
        return;
    q.running = true;
    while (!q.operations.empty()) {
        // Taken out before it runs, since an operation that lets events through may see others
        // appended meanwhile; this loop picks those up afterwards.
        std::function<void()> operation = std::move(q.operations.front());
        q.operations.pop_front();
        operation();
        --q.pending;
    }
    q.running = false;
}

int QMImportSequence::pendingOperations()
{
    return queue().pending;
}

bool QMImportSequence::processEventsUntilIdle(int timeoutMilliseconds)
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    // The deadline is checked between rounds, so a long operation can overrun it.
    while (queue().pending > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // What the last operation scheduled for right after it (the progress controller's
    // finishing step) runs too.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return queue().pending == 0;
}

void QMImportSequence::run(const std::vector<std::shared_ptr<QMImporter>> &importers,
                           const std::shared_ptr<QMCanvas> &preferredCanvas, qm::Point preferredPosition,
                           const std::shared_ptr<QMImporterDelegate> &delegate)
{
    const auto overall = QMProgress::progressWithTotalWork(double(importers.size()));
    // The callback reads the current importer through a cell, not the loop's variables.
    auto current = std::make_shared<QMImporter *>(nullptr);
    std::weak_ptr<QMProgress> weakOverall = overall;
    // A strong capture would make the progress keep itself alive through its own callback.
    overall->addCallback([weakOverall, current, delegate](QMProgress *, double) {
        const auto progress = weakOverall.lock();
        if (!progress || !delegate)
            return;
        QString title;
        if (*current && (*current)->mainProgress())
            title = (*current)->mainProgress()->title();
        delegate->importDidUpdateProgressTo(progress->progress(), title);
    });
    for (std::size_t i = 0; i < importers.size(); ++i) {
        QMImporter &importer = *importers[i];
        importer.setMainProgress(overall->childForWork(1, 1));
        importer.setPreferredCanvas(i == 0 ? preferredCanvas : nullptr);
        importer.setPreferredPosition(preferredPosition);
        importer.setDelegate(delegate.get());
        *current = &importer;
        // A run cancelled before setup returns without finishing its progress, hence the top-up
        // below: for the second importer with 1 unit completed, 2 - 1 = 1 is added.
        importer.run();
        // The importer's finished progress has carried its unit already.
        if (overall->completedWork() < double(i + 1))
            overall->advanceWorkBy(double(i + 1) - overall->completedWork());
        // Reads the latch without asking the delegate again; a failed importer does not stop the
        // ones after it.
        if (importer.wasCancelled())
            break;
    }
    overall->finish();
    *current = nullptr;
    if (delegate)
        delegate->importDidEndSequence();
}
