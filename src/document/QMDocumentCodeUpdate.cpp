// The document as the first observer of its own change notification: which batches touch the
// generated code, and the regeneration of the code and its warnings.
#include <algorithm>
#include <new>

#include <QCoreApplication>
#include <QThread>

#include "document/QMCanvas.h"
#include "document/QMCanvasViewInterface.h"
#include "document/QMCodeViewInterface.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMDocumentCodeGenerator.h"
#include "platform/Logger.h"

void QMDocument::setShouldGenerateCode(bool generate)
{
    // The value is not compared first, so setting the one already held still goes through both
    // callbacks.
    codeGenerationAttributeWillChange();
    m_shouldGenerateCode = generate;
    codeGenerationAttributeDidChange();
}

qm::NotificationCenter::ScopedObserver QMDocument::observeChanges(const QMDocument *document,
                                                                  std::function<void(const QMDocumentChanges &)> handler)
{
    // The filter on the document keeps batches of other documents away from the handler; the
    // observation belongs to the returned object, which the caller must keep.
    return qm::NotificationCenter::ScopedObserver(
        qm::NotificationCenter::defaultCenter(), QString::fromLatin1(QMDocumentDidChangeNotification), document,
        [handler = std::move(handler)](const qm::Notification &notification) {
            const auto found = notification.userInfo.find(QStringLiteral("changes"));
            if (found == notification.userInfo.end())
                return;
            // A notification with no "changes" entry, or with an entry of another type, is dropped
            // silently. The handler gets a reference, so it must not rely on the record after it
            // returns.
            if (const auto changes = found->second.toObject<QMDocumentChanges>())
                handler(*changes);
        });
}

void QMDocument::startObservingChanges()
{
    // A second observer would run every batch through documentDidChange twice.
    if (m_changeObserver)
        return;
    m_changeObserver = std::make_unique<qm::NotificationCenter::ScopedObserver>(
        observeChanges(this, [this](const QMDocumentChanges &changes) { documentDidChange(changes); }));
}

// Decides from the kinds of change alone, without looking at the generated code. Selection
// changes, display size changes and inspector changes are among those that do not call for an
// update by themselves.
bool QMDocument::changesRequireCodeUpdate(const QMDocumentChanges &changes) const
{
    if (changes.codeGenerationAttributeDidChange || changes.stylebookModeDidChange
        || changes.libraryChangedUsageStructure || changes.selectedDeskDidChange)
        return true;
    if (!changes.libraryItemsWithChangedName.empty() || !changes.libraryItemsWithChangedValue.empty()
        || !changes.libraryClassesWithChangedStructure.empty() || !changes.graphicsWithChangedNameInCanvases.empty()
        || !changes.desksWithChangedSelectedCanvas.empty())
        return true;
    if (!changes.canvasesWithChangedContent.empty() || !changes.canvasesWithChangedEntireContent.empty()
        || !changes.canvasesWithChangedSize.empty())
        return true;
    // A renamed canvas counts only if it lies on the selected desk. With no desk selected, a batch
    // holding nothing but canvas names asks for no update.
    return std::any_of(changes.canvasesWithChangedName.begin(), changes.canvasesWithChangedName.end(),
                       [this](const std::shared_ptr<QMCanvas> &canvas) {
                           return canvas && m_selectedDesk && canvas->desk() == m_selectedDesk.get();
                       });
}

void QMDocument::driveCanvasView(const QMDocumentChanges &changes)
{
    if (!m_canvasView)
        return;
    const auto onSelectedDesk = [this](const QMDocumentChanges::Set<QMCanvas> &canvases) {
        return std::any_of(canvases.begin(), canvases.end(), [this](const std::shared_ptr<QMCanvas> &canvas) {
            return canvas && m_selectedDesk && canvas->desk() == m_selectedDesk.get();
        });
    };
    // A changed canvas list triggers both the new-canvases and the resize step below, even when no
    // canvas reported a new size. The view takes in the new list before it adapts to sizes.
    const bool canvasListChanged = changes.desksStructureDidChange || !changes.desksWithChangedStructure.empty();
    if (canvasListChanged)
        m_canvasView->adaptToNewCanvases();
    if (onSelectedDesk(changes.canvasesWithChangedDisplaySize))
        m_canvasView->adaptToNewDeskDisplaySize();
    if (canvasListChanged || onSelectedDesk(changes.canvasesWithChangedSize))
        m_canvasView->adaptToCanvasResize();
    // The view is told of every batch, an empty one included, but repaints only when something was
    // recorded. The refresh comes last, after the view has adapted.
    m_canvasView->documentDidChange(changes);
    if (!changes.isEmpty())
        m_canvasView->refresh();
}

void QMDocument::documentDidChange(const QMDocumentChanges &changes)
{
    driveCanvasView(changes);
    // The cache must see the batch before an update is requested, because requestCodeUpdate may
    // regenerate at once and would otherwise reuse code from before this change.
    if (m_codeCache)
        if (QMDocumentCodeGenerator *generator = QMDocumentCodeGenerator::registeredGenerator())
            generator->codeCacheDidSeeChanges(*m_codeCache, changes);
    if (changesRequireCodeUpdate(changes))
        requestCodeUpdate();
}

QMClock &QMDocument::codeUpdateClock()
{
    // The system clock is fetched on first use, so passing null to setCodeUpdateClock returns the
    // document to it.
    if (!m_codeUpdateClock)
        m_codeUpdateClock = QMClock::systemClock();
    return *m_codeUpdateClock;
}

void QMDocument::setCodeUpdateClock(std::shared_ptr<QMClock> clock)
{
    // The timer and both timings belong to the old clock and mean nothing on the new one. A
    // pending update is scheduled again unless updates are deferred; in that case
    // endDeferringCodeUpdates takes care of it.
    m_codeUpdateTimer.reset();
    m_codeUpdateClock = std::move(clock);
    m_lastCodeUpdateEnd = m_lastCodeUpdateDuration = 0;
    if (m_codeUpdatePending && m_codeUpdateDeferrals == 0)
        scheduleCodeUpdate(kCodeUpdateFrame);
}

void QMDocument::scheduleCodeUpdate(double delay)
{
    // There is one timer slot, so scheduling again replaces the earlier timer. The timer repeats,
    // but updateCodeIfNeeded drops it after its first firing.
    m_codeUpdateTimer = codeUpdateClock().scheduleRepeatingTimer(delay, [this] { updateCodeIfNeeded(); });
}

void QMDocument::requestCodeUpdate()
{
    m_codeUpdatePending = true;
    // During a plain deferral the request is only remembered. During a gesture each request
    // restarts the timer, so code is written once the changes pause, even though the deferral is
    // still open. If the last update took 0.3, the pause must last at least 0.6.
    if (m_codeUpdateDeferrals > 0) {
        // A pause shorter than a slow update is no pause: the update would stall the next step.
        if (m_gestureDeferrals > 0)
            scheduleCodeUpdate(std::max(kCodeUpdateGesturePause, 2 * m_lastCodeUpdateDuration));
        return;
    }
    if (m_codeUpdateTimer)
        return; // joins the update already due
    // Slow updates are kept from running back to back. If the last one took 0.5, counts as slow
    // and ended 0.2 ago, the new one waits for the timer, and requests arriving meanwhile join it.
    // Had it ended 0.6 ago, the code would be written at once, inside this call.
    const double sinceLast = codeUpdateClock().now() - m_lastCodeUpdateEnd;
    if (m_pacesCodeUpdates && m_lastCodeUpdateDuration > kCodeUpdateSlow && sinceLast < m_lastCodeUpdateDuration) {
        scheduleCodeUpdate(kCodeUpdateFrame);
        return;
    }
    updateCode();
}

void QMDocument::updateCodeIfNeeded()
{
    // The pending flag may already be cleared by an update that ran directly, in which case only
    // the timer is left to drop.
    if (m_codeUpdatePending)
        updateCode();
    m_codeUpdateTimer.reset();
}

void QMDocument::beginDeferringCodeUpdates(bool gesture)
{
    // Deferrals nest. The first counter covers all of them and the second only gestures, so the
    // matching end must pass the same gesture value.
    ++m_codeUpdateDeferrals;
    if (gesture)
        ++m_gestureDeferrals;
}

void QMDocument::endDeferringCodeUpdates(bool gesture)
{
    // An end without a begin is ignored rather than letting the counter wrap or go negative.
    if (m_codeUpdateDeferrals == 0)
        return;
    --m_codeUpdateDeferrals;
    if (gesture && m_gestureDeferrals > 0)
        --m_gestureDeferrals;
    // Only the outermost end schedules an update, and only if a request arrived in the meantime.
    if (m_codeUpdateDeferrals == 0 && m_codeUpdatePending)
        scheduleCodeUpdateAfterCanvasPaint();
}

void QMDocument::scheduleCodeUpdateAfterCanvasPaint()
{
    // The update follows the paint itself rather than a guess of its length: a fixed wait was
    // idle time after a quick paint and too short for a slow one.
    m_canvasPaintWait = std::make_shared<int>();
    // The callback holds the token weakly. A later call replaces the token and the document's
    // destruction drops it; either way an outdated callback finds it gone and does not touch the
    // document. It also holds back if a new deferral has begun before the paint.
    const bool waits = m_canvasView
                    && m_canvasView->runAfterPendingPaint([this, wait = std::weak_ptr<int>(m_canvasPaintWait)] {
                           if (wait.lock() && m_codeUpdateDeferrals == 0)
                               updateCodeIfNeeded();
                       });
    // With a paint pending, the timer is the fallback in case the callback does not come;
    // whichever runs first writes the code and drops the timer. Without one, the update is due
    // with no delay.
    scheduleCodeUpdate(waits ? kCodeUpdatePaintWait : 0);
}

QMCodeWarningList QMDocument::documentWarnings() const
{
    QMCodeWarningList warnings;
    QMDocumentCodeGenerator *generator = QMDocumentCodeGenerator::registeredGenerator();
    // Warnings are built by the generator, so none can be made before one is registered.
    if (!generator)
        return warnings;
    for (const auto &canvas : allCanvases()) {
        // The warning needs all three conditions. A version value of 69 still warns and 70 does
        // not, which matches the iOS 7 limit in the message.
        if (canvas->imageRenderingMode() != 0 && (canvas->usage() & 2) != 0 && m_iosVersion <= 69)
            warnings.push_back(generator->warningWithMessage(
                QStringLiteral("Custom UIImage rendering mode for canvas is only supported on iOS 7 and higher."),
                {canvas}));
        // Walked in place: this runs on every code update. Only a retina mode warns.
        if (QMGraphic::anyHasRetinaVisibilityMode())
            canvas->forEachGraphic([&](QMGraphic &graphic) {
                const int mode = graphic.visibilityMode();
                // A graphic whose visibility mode is supplied by a variable is not warned about,
                // as the message recommends just that.
                if ((mode == 2 || mode == 3) && !graphic.hasVariableValueForProperty(QStringLiteral("visibilityMode")))
                    warnings.push_back(generator->warningWithMessage(
                        QStringLiteral("This visibility mode is no longer supported. Use Boolean variable instead in '%1'.")
                            .arg(graphic.name()),
                        {std::static_pointer_cast<QMGraphic>(graphic.shared_from_this())}));
            });
    }
    return warnings;
}

// Moves the current code into a box that outlives single updates, leaving m_code null. Whatever
// the box still held loses this reference. The box exists so that a delayed release can refer to
// it weakly.
void QMDocument::retireCode()
{
    // One is retired at most, so that the generator finds the text of the update before last
    // free to write over.
    if (!m_retiredCode)
        m_retiredCode = std::make_shared<std::shared_ptr<QMGeneratedCode>>();
    *m_retiredCode = std::move(m_code);
}

void QMDocument::releaseRetiredCode()
{
    // The code of a large canvas takes as long to free as a good part of its generation: it
    // goes once the pane shows the new code, which waits for this thread meanwhile.
    if (!m_retiredCode || !*m_retiredCode)
        return;
    QCoreApplication *application = QCoreApplication::instance();
    // Without an application, or on a thread other than its own, the release is not postponed and
    // the code is freed here.
    if (!application || application->thread() != QThread::currentThread()) {
        m_retiredCode->reset();
        return;
    }
    // The box dies with the document, so a release that comes too late does nothing. Otherwise it
    // empties whatever the box holds at that moment.
    auto release = [retired = std::weak_ptr<std::shared_ptr<QMGeneratedCode>>(m_retiredCode)] {
        if (const auto box = retired.lock())
            box->reset();
    };
    // Without a code pane there is no display to wait for, so the release goes through the
    // application's event queue and runs after the current call.
    if (m_codeViewController)
        m_codeViewController->afterShowingCode(std::move(release));
    else
        QMetaObject::invokeMethod(application, std::move(release), Qt::QueuedConnection);
}

void QMDocument::updateCode()
{
    // Whatever was pending is written now; a timer left running finds nothing to do.
    m_codeUpdatePending = false;
    const double started = codeUpdateClock().now();
    std::shared_ptr<QMCanvas> canvas = m_selectedDesk ? m_selectedDesk->singleSelectedCanvas() : nullptr;
    // With no single canvas selected on the desk, the preview canvas stands in. It has to be
    // updated before it is read.
    if (!canvas && m_canvasView) {
        m_canvasView->updateCanvasForPreview();
        canvas = m_canvasView->canvasForPreview();
    }
    QMCodeWarningList warnings = documentWarnings();
    QMDocumentCodeGenerator *generator = QMDocumentCodeGenerator::registeredGenerator();
    const auto &stylebookTargets = supportedTargetsThatAlsoSupportStylebooks();
    // The Stylebook is shown only when the canvas is hidden, code generation is on and the current
    // target is among those supporting Stylebooks.
    const bool stylebookMode = !m_showCanvas && m_shouldGenerateCode
                               && std::find(stylebookTargets.begin(), stylebookTargets.end(), operatingSystem())
                                      != stylebookTargets.end();
    std::shared_ptr<QMGeneratedCode> shown;
    try {
        if (stylebookMode) {
            // Stylebook code is passed to the pane but not kept in m_code, so the canvas code is
            // let go here.
            m_code.reset();
            shown = generator ? generator->stylebookCode(*this) : nullptr;
        } else if (canvas && m_shouldGenerateCode) {
            // The cache holds only while every change batch reaches it.
            if (!isObservingChanges())
                m_codeCache.reset();
            // Retiring comes before generating, so m_code is null if no generator is registered
            // and the old code is not shown again as new.
            retireCode();
            if (generator)
                m_code = isObservingChanges()
                           ? generator->codeForCanvasUpdate(*this, canvas, m_codeCache)
                           : generator->codeForCanvas(*this, canvas, QMDocumentCodeGenerator::nonHiddenGraphicsOf(*canvas));
            shown = m_code;
        }
    } catch (const std::bad_alloc &) {
        // This runs from change notifications: an allocation failure must end the update, not
        // the program with every open document. The code pane keeps its last text and says why.
        m_code.reset();
        // Without the cache the next update starts from nothing, and codeForCanvasUpdate makes a
        // new one.
        m_codeCache.reset();
        shown.reset();
        qm::Logger::log(QStringLiteral("Code update failed: not enough memory"));
        if (generator)
            warnings.push_back(generator->warningWithMessage(
                QStringLiteral("Not enough memory to generate the code for this canvas."), {}));
    }
    // The pane's text is replaced only when there is code to show, but its warnings are set on
    // every update, so old ones do not linger. The document's own warnings come before those of
    // the generated code.
    if (shown) {
        if (m_codeViewController)
            m_codeViewController->setCode(*shown);
        const QMCodeWarningList &own = shown->warnings();
        warnings.insert(warnings.end(), own.begin(), own.end());
    }
    if (m_codeViewController)
        m_codeViewController->setWarnings(warnings);
    // This must follow setCode, since the release waits for the pane to show the new code.
    releaseRetiredCode();
    // The duration covers generation, warnings and the handover to the pane. requestCodeUpdate
    // uses it to pace the next update and to set the gesture pause.
    m_lastCodeUpdateEnd = codeUpdateClock().now();
    m_lastCodeUpdateDuration = m_lastCodeUpdateEnd - started;
}
