#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Point.h"

class QMCanvas;
class QMImporter;
class QMImporterDelegate;

// The main import queue and the sequences on it. A sequence runs its importers one after
// the other, each with its share of the sequence's progress, and stops after a cancelled
// one. The queue runs one operation at a time on the main thread, in the order they were
// added, so a sequence scheduled while another runs starts after it.
class QMImportSequence {
public:
    // Tells the delegate importWillStartSequence and adds the sequence to the queue 1/60 s
    // from now. NO for no importers, telling the delegate nothing.
    static bool schedule(const std::vector<std::shared_ptr<QMImporter>> &importers, std::shared_ptr<QMCanvas> preferredCanvas,
                         qm::Point preferredPosition, const std::shared_ptr<QMImporterDelegate> &delegate);

    // The delay between an entry point and its sequence, in milliseconds: time for the
    // window to show the progress sheet.
    static constexpr int kStartDelay = 17;
    // The delay in use, kStartDelay unless set. A run without windows (the command line)
    // sets 0: nothing needs to show, and the operations keep their order all the same.
    static int startDelay();
    static void setStartDelay(int milliseconds);
    static void addOperationAfterDelay(std::function<void()> operation, int milliseconds);
    // Operations added and not yet finished (waiting for their delay, queued or running).
    static int pendingOperations();
    // Drives the Qt event loop until every operation has finished, at most for the time
    // given; whether the queue came to rest. For tools and tests that run without a loop of
    // their own.
    static bool processEventsUntilIdle(int timeoutMilliseconds);

private:
    static void run(const std::vector<std::shared_ptr<QMImporter>> &importers, const std::shared_ptr<QMCanvas> &preferredCanvas,
                    qm::Point preferredPosition, const std::shared_ptr<QMImporterDelegate> &delegate);
    static void drain();
};
