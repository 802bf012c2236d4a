/*
 * Gathers what importers report during a sequence and acts on it in two stages. Between
 * importWillStartSequence and importDidEndSequence, each import begins a canvas group, adds its
 * finished canvases and closes the group by finishing, failing or cancelling. The end of the
 * sequence lays the groups out at once and queues finishImportingProgress, which hides the
 * progress sheet, removes the marked initial canvas, shows alerts and warnings and focuses the
 * view. Results wait in members until that step takes them, so those of a sequence started
 * meanwhile join them.
 */
#include "import/QMImportProgressController.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include <QStringList>

#include "document/QMCanvas.h"
#include "document/QMCanvasViewInterface.h"
#include "document/QMDesk.h"
#include "foundation/QMEventTrace.h"
#include "foundation/RepeatCount.h"
#include "graphics/QMGroup.h"
#include "import/QMImportSequence.h"
#include "import/QMImportUserInterface.h"
#include "library/QMImage.h"
#include "platform/NotificationCenter.h"

namespace {

// Separates the columns of a group and also one group from the next.
constexpr double kHorizontalGap = 7;
constexpr double kVerticalGap = 16;
constexpr double kFocusDuration = 0.3;

// A failed or cancelled import reports its canvases and then undoes them: those still on their
// desks, found through a set of each desk's canvases made once, as an import may bring thousands.
class OnDesk {
public:
    bool operator()(const std::shared_ptr<QMCanvas> &canvas)
    {
        // A canvas may still name a desk that no longer holds it, so having a desk is not proof;
        // the set decides.
        const QMDesk *desk = canvas ? canvas->desk() : nullptr;
        if (!desk)
            return false;
        // The set is filled when a desk is first met and not refreshed. An instance must therefore
        // serve one pass during which no canvas comes or goes.
        auto [found, isNew] = m_canvasesOfDesks.try_emplace(desk);
        if (isNew)
            for (const auto &onDesk : desk->canvases())
                found->second.insert(onDesk.get());
        return found->second.contains(canvas.get());
    }

private:
    std::unordered_map<const QMDesk *, std::unordered_set<const QMCanvas *>> m_canvasesOfDesks;
};

} // namespace

QMImportProgressController::QMImportProgressController(QMDocument &document)
    : m_document(&document), m_importedRectInSingleCanvas(qm::Rect::null())
{
}

QMImportProgressController::~QMImportProgressController() = default;

std::shared_ptr<QMImportProgressController> QMImportProgressController::forDocument(QMDocument &document)
{
    // Registers the factory only when the document has no delegate yet, then asks again. The
    // result is null if the delegate is of another class.
    if (!document.sharedImportProgressController())
        registerWithDocuments();
    return std::dynamic_pointer_cast<QMImportProgressController>(document.sharedImportProgressController());
}

void QMImportProgressController::registerWithDocuments()
{
    QMDocument::setImportDelegateFactory([](QMDocument &document) -> std::shared_ptr<QMDocument::ImportDelegate> {
        return std::make_shared<QMImportProgressController>(document);
    });
}

// Only marks the canvas; finishImportingProgress deletes it. The first canvas of the first desk
// qualifies if it has no shapes or groups at this moment.
void QMImportProgressController::deleteInitialCanvasAfterImport()
{
    if (m_document->desks().empty() || m_document->desks().front()->canvases().empty())
        return;
    const std::shared_ptr<QMCanvas> &canvas = m_document->desks().front()->canvases().front();
    if (canvas->rootGroup() && canvas->rootGroup()->shapesAndGroups().empty())
        m_canvasToDelete = canvas;
}

// Makes the sheet on first use and keeps it. Without a user interface it stays null, so callers
// must test the result.
QMImportProgressSheet *QMImportProgressController::progressViewController()
{
    if (!m_progressViewController)
        if (QMImportUserInterface *userInterface = QMImportUserInterface::shared())
            m_progressViewController = userInterface->makeProgressSheet(*m_document);
    return m_progressViewController.get();
}

// ---- The importers' messages ------------------------------------------------------------------

void QMImportProgressController::importWillStartSequence(unsigned count)
{
    m_importCount = count;
    m_importIndex = 0;
    m_isInSequence = true;
    // Clears the results of the last sequence only. Imported canvases and warnings still to be
    // shown stay, as a queued finishing step may not have run yet.
    m_lastFailure.reset();
    m_lastWarnings.clear();
    m_createdCanvases.clear();
    if (QMImportProgressSheet *sheet = progressViewController())
        sheet->showProgressPanelOnWindow(*m_document);
}

void QMImportProgressController::importWillBeginWithType(const QString &, const QString &)
{
    // Opens an empty group, which finalizeCurrentCanvasGroup closes; canvases finished while none
    // is open are not laid out.
    m_currentCanvasGroup = CanvasGroup();
}

void QMImportProgressController::importCreatedCanvas(const std::shared_ptr<QMCanvas> &canvas)
{
    // The addresses serve only for comparison and keep no canvas alive.
    if (canvas)
        m_createdCanvases.insert(canvas.get());
}

void QMImportProgressController::importFinishedCanvas(const std::shared_ptr<QMCanvas> &canvas,
                                                      const std::vector<std::shared_ptr<QMGraphic>> &,
                                                      const qm::Rect &boundingBox)
{
    if (!canvas)
        return;
    m_importedCanvases.push_back(canvas);
    // The box is of use only while one canvas has been imported: the first sets it, the second
    // makes it null again.
    m_importedRectInSingleCanvas = m_importedCanvases.size() == 1 ? boundingBox : qm::Rect::null();
    // The canvas pasted or dropped into stays where the user has it.
    const bool created = m_createdCanvases.contains(canvas.get());
    if (m_currentCanvasGroup && created)
        m_currentCanvasGroup->push_back(canvas);
}

bool QMImportProgressController::importShouldCancel()
{
    // Reads the member rather than progressViewController(), so that asking never creates a sheet.
    // Without one nothing can be cancelled.
    QMImportProgressSheet *sheet = m_progressViewController.get();
    if (!sheet)
        return false;
    // Importers ask between steps that show no progress too: Cancel must get through then.
    sheet->letEventsThrough();
    return sheet->didClickCancel();
}

QString QMImportProgressController::statusTextForTitle(const QString &title) const
{
    // At index 1 of 3 with the title "a.png" this gives "Importing 2 of 3: a.png …"; a single
    // import without a title gives "Importing…".
    QString text = QStringLiteral("Importing");
    if (m_importCount > 1)
        text += QStringLiteral(" %1 of %2:").arg(m_importIndex + 1).arg(m_importCount);
    if (!title.isEmpty())
        text += QStringLiteral(" %1 ").arg(title);
    return text + QStringLiteral("\u2026");
}

void QMImportProgressController::importDidUpdateProgressTo(double progress, const QString &title)
{
    if (QMImportProgressSheet *sheet = m_progressViewController.get())
        sheet->updateProgress(progress, statusTextForTitle(title));
}

void QMImportProgressController::importResultedInImage(const std::shared_ptr<QMImage> &image, bool)
{
    // A later image replaces an earlier one, so a sequence of many images offers just the last for
    // editing.
    m_imageToEdit = image;
}

void QMImportProgressController::importFinishedWithIssues(const std::vector<QMImportIssue> &issues)
{
    // Kept twice because the lists end differently: the last warnings stay until the next sequence
    // starts, while those to show are taken by the finishing step.
    m_lastWarnings.insert(m_lastWarnings.end(), issues.begin(), issues.end());
    m_warningsToShow.insert(m_warningsToShow.end(), issues.begin(), issues.end());
    finalizeCurrentCanvasGroup();
    incrementImportIndex();
}

void QMImportProgressController::importFailedWithIssue(const QMImportIssue &issue)
{
    // Canvases finished before the failure are grouped too; positionAllCanvasGroups leaves out
    // those no longer on a desk.
    finalizeCurrentCanvasGroup();
    incrementImportIndex();
    // Holds one issue, so of several failures before the finishing step only the last is alerted.
    // m_lastFailure outlives the alert, until the next sequence starts.
    m_issueToAlert = issue;
    m_lastFailure = issue;
    // Outside a sequence (data or a file no importer takes) nothing else will show it.
    if (!m_isInSequence && !m_isFinishPending)
        finishImportingProgress();
}

void QMImportProgressController::importDidCancel()
{
    finalizeCurrentCanvasGroup();
    incrementImportIndex();
}

void QMImportProgressController::importDidEndSequence()
{
    // A count of 0 keeps the index at 0 for reports that come outside a sequence.
    m_importCount = 0;
    m_importIndex = 0;
    m_isInSequence = false;
    // Done before the finishing step is queued, so the canvases have their places when the view
    // focuses on them.
    positionAllCanvasGroups();
    // The finishing step (the initial canvas removed) joins the import's one code update.
    if (!m_isFinishPending && m_document)
        m_document->beginDeferringCodeUpdates();
    m_isFinishPending = true;
    // On the import queue, so that whoever waits for the imports waits for this too; a
    // controller that has gone with its document finishes nothing.
    std::weak_ptr<QMImportProgressController> weak = weak_from_this();
    QMImportSequence::addOperationAfterDelay(
        [weak] {
            if (const auto controller = weak.lock()) {
                controller->m_isFinishPending = false;
                controller->finishImportingProgress();
                if (controller->m_document)
                    controller->m_document->endDeferringCodeUpdates();
                QMEventTrace::note("import");
            }
        },
        QMImportSequence::startDelay());
}

// ---- Canvas groups ------------------------------------------------------------------------------

void QMImportProgressController::finalizeCurrentCanvasGroup()
{
    // Nothing is open if the import ended before it began, such as data no importer takes. A group
    // without canvases does get stored below, and positionAllCanvasGroups drops it.
    if (!m_currentCanvasGroup)
        return;
    // Single canvases of equal size share a grid; the pages of one import keep theirs.
    if (m_currentCanvasGroup->size() == 1)
        canvasGroupForSize(m_currentCanvasGroup->front()->size()).push_back(m_currentCanvasGroup->front());
    else
        m_canvasGroupsInOrder.push_back(std::make_shared<CanvasGroup>(*m_currentCanvasGroup));
    // Closed, so that a second ending message cannot add the same canvases again.
    m_currentCanvasGroup.reset();
}

QMImportProgressController::CanvasGroup &QMImportProgressController::canvasGroupForSize(qm::Size size)
{
    // A linear search by exact size; sizes that differ at all get separate groups.
    for (auto &[groupSize, group] : m_canvasGroupsBySize)
        if (groupSize == size)
            return *group;
    auto group = std::make_shared<CanvasGroup>();
    m_canvasGroupsBySize.emplace_back(size, group);
    // Both lists share the one group, so canvases added later appear at the place in the order
    // where their size first came up.
    m_canvasGroupsInOrder.push_back(group);
    return *group;
}

void QMImportProgressController::incrementImportIndex()
{
    // Stops at the last index: with a count of 3 it goes 0, 1, 2 and stays at 2, so the status
    // never says "4 of 3".
    m_importIndex = m_importCount == 0 ? 0 : std::min(m_importIndex + 1, m_importCount - 1);
}

std::pair<unsigned, unsigned> QMImportProgressController::gridForCanvasCount(unsigned count)
{
    if (count <= 3)
        return {1, count};
    const auto columns = unsigned(std::ceil(std::sqrt(double(count))));
    return {unsigned(std::ceil(double(count) / columns)), columns};
}

qm::Point QMImportProgressController::topLeftOriginOfCanvas(const QMCanvas &canvas)
{
    // A position is the bottom left corner and y grows upwards: at (10, 20) with height 100 the
    // top left is (10, 120).
    return {canvas.position().x, canvas.position().y + canvas.height()};
}

void QMImportProgressController::positionAllCanvasGroups()
{
    std::vector<std::shared_ptr<CanvasGroup>> groups;
    OnDesk onDesk;
    for (const auto &group : m_canvasGroupsInOrder) {
        auto kept = std::make_shared<CanvasGroup>();
        // Passed by reference because copy_if takes its predicate by value: a copy would lose its
        // desk sets after each group and build them anew.
        std::copy_if(group->begin(), group->end(), std::back_inserter(*kept), std::ref(onDesk));
        if (!kept->empty())
            groups.push_back(kept);
    }
    // Emptied before the early return as well, so the next sequence never lays out these groups
    // again.
    m_canvasGroupsInOrder.clear();
    m_canvasGroupsBySize.clear();
    if (groups.empty())
        return;
    // The origin is the right edge of what stands left of the groups: the first canvas
    // keeps its place, and each group keeps the gap from the one before.
    qm::Point origin = topLeftOriginOfCanvas(*groups.front()->front());
    origin.x -= kHorizontalGap;
    // One change for all the moves: each change of its own would remake every canvas's drawing.
    if (m_document)
        m_document->beginChanges();
    for (const auto &group : groups)
        alignCanvasGroupToGrid(*group, origin);
    if (m_document)
        m_document->endChanges();
}

void QMImportProgressController::alignCanvasGroupToGrid(const CanvasGroup &group, qm::Point &origin)
{
    const double left = origin.x + kHorizontalGap;
    // The first canvas decides for the whole group. Five canvases give 2 and 3: portrait ones fill
    // 3 columns in 2 rows, others 2 columns in 3 rows. Up to three landscape ones form a single
    // column.
    const auto [rows, columnsWhenWide] = gridForCanvasCount(unsigned(group.size()));
    const qm::Size first = group.front()->size();
    // Portrait canvases stand in a row; landscape and square ones stack in a column.
    const unsigned columns = first.height > first.width ? columnsWhenWide : rows;
    // Each column is as wide and each row as high as its largest canvas, so pages of
    // different sizes never overlap.
    std::vector<double> widths(columns, 0), heights((group.size() + columns - 1) / columns, 0);
    for (std::size_t k = 0; k < group.size(); ++k) {
        // Canvases fill the grid row by row: with 3 columns, number 4 (from 0) falls in column 1
        // of row 1.
        widths[k % columns] = std::max(widths[k % columns], group[k]->width());
        heights[k / columns] = std::max(heights[k / columns], group[k]->height());
    }
    std::vector<double> lefts(columns, left), tops(heights.size(), origin.y);
    for (std::size_t c = 1; c < columns; ++c)
        lefts[c] = lefts[c - 1] + widths[c - 1] + kHorizontalGap;
    // Rows go downwards, so heights are subtracted: below a row with its top at 500 and a height
    // of 100, the next top is 384.
    for (std::size_t r = 1; r < heights.size(); ++r)
        tops[r] = tops[r - 1] - heights[r - 1] - kVerticalGap;
    for (std::size_t k = 0; k < group.size(); ++k) {
        QMCanvas &canvas = *group[k];
        // Canvases line up by their tops within a row; the height is taken off because a position
        // is the bottom edge. A canvas 60 high under a top of 384 goes to y 324.
        const qm::Point position(lefts[k % columns], tops[k / columns] - canvas.height());
        if (!(canvas.position() == position))
            canvas.setPosition(position);
    }
    // Keeps y, so all groups share one top edge.
    origin = qm::Point(lefts.back() + widths.back(), origin.y);
}

// Merges warnings with equal messages into one line with a count, whatever their subjects or
// places. Eight different messages give six lines and "2 more warnings."; that number counts
// messages, not repetitions.
QString QMImportProgressController::noticeTextForWarnings(const std::vector<QMImportIssue> &warnings)
{
    // A file of many missing fonts would fill the window: the first few are named.
    constexpr std::size_t kShown = 6;
    // A list rather than a map, to keep the order in which the messages first came.
    std::vector<std::pair<QString, qsizetype>> messages;
    for (const QMImportIssue &warning : warnings) {
        auto said = std::find_if(messages.begin(), messages.end(),
                                 [&](const auto &message) { return message.first == warning.message(); });
        if (said != messages.end())
            ++said->second;
        else
            messages.emplace_back(warning.message(), 1);
    }
    QStringList lines;
    for (std::size_t i = 0; i < messages.size() && i < kShown; ++i)
        lines << qm::stringWithRepeatCount(messages[i].first, messages[i].second);
    if (messages.size() > kShown)
        lines << QStringLiteral("%1 more warnings.").arg(messages.size() - kShown);
    return lines.join(QLatin1Char('\n'));
}

// ---- Finishing --------------------------------------------------------------------------------------

void QMImportProgressController::finishImportingProgress()
{
    if (QMImportProgressSheet *sheet = m_progressViewController.get())
        sheet->hideProgressPanel();
    if (m_canvasToDelete) {
        // The marked canvas stays if something was imported into it, or if it is the desk's only
        // one, as after an import that brought nothing.
        const bool imported = std::find(m_importedCanvases.begin(), m_importedCanvases.end(), m_canvasToDelete)
                              != m_importedCanvases.end();
        QMDesk *desk = m_canvasToDelete->desk();
        if (!imported && desk && desk->canvases().size() > 1)
            desk->deleteCanvas(m_canvasToDelete);
        m_canvasToDelete.reset();
    }
    if (m_imageToEdit) {
        qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMEditLibraryItemNotification), m_document,
                                                     {{QStringLiteral("item"), qm::Value(m_imageToEdit)}});
        m_imageToEdit.reset();
    }
    if (m_issueToAlert) {
        // Copied and cleared before the alert opens, so that a finishing step run while it is
        // showing would not raise it again.
        const QMImportIssue issue = *m_issueToAlert;
        m_issueToAlert.reset();
        if (QMImportUserInterface *userInterface = QMImportUserInterface::shared()) {
            const QString informative = issue.place().isEmpty()
                                            ? issue.message()
                                            : QStringLiteral("%1: %2").arg(issue.place(), issue.message());
            userInterface->showAlert(*m_document, issue.type(), informative);
        }
    }
    // A fresh instance, made after the initial canvas may have been deleted, since its sets are
    // not refreshed. Undone canvases must go before the tests below, which take what is left as
    // the import's result.
    OnDesk onDesk;
    m_importedCanvases.erase(std::remove_if(m_importedCanvases.begin(), m_importedCanvases.end(),
                                            [&onDesk](const auto &canvas) { return !onDesk(canvas); }),
                             m_importedCanvases.end());
    if (!m_warningsToShow.empty()) {
        std::vector<QMImportIssue> warnings;
        // Taken out before anything is shown, so that each warning is shown once.
        std::swap(warnings, m_warningsToShow);
        // A file without pages imports nothing, and says only that.
        const bool foundNothing =
            m_importedCanvases.empty() && std::any_of(warnings.begin(), warnings.end(), [](const QMImportIssue &issue) {
                return issue.type() == QMImportIssue::emptyDocument();
            });
        if (QMImportUserInterface *userInterface = QMImportUserInterface::shared())
            userInterface->showWarnings(*m_document, noticeTextForWarnings(warnings), foundNothing);
    }
    if (QMCanvasViewInterface *view = m_document->canvasView()) {
        if (m_importedCanvases.size() == 1) {
            // The box is null when several canvases were imported but only one is still on a desk;
            // an empty rectangle then stands in for it.
            view->focusOnCanvas(m_importedCanvases.front().get(),
                                m_importedRectInSingleCanvas.isNull() ? qm::Rect() : m_importedRectInSingleCanvas,
                                kFocusDuration);
        } else if (!m_importedCanvases.empty()) {
            std::vector<QMCanvas *> canvases;
            for (const auto &canvas : m_importedCanvases)
                canvases.push_back(canvas.get());
            view->focusOnCanvases(canvases, kFocusDuration);
        }
    }
    // importFinishedCanvas counts from this list, so emptying it makes the next canvas a first one
    // again, with its own box.
    m_importedCanvases.clear();
    m_importedRectInSingleCanvas = qm::Rect();
    // Addresses of canvases that are gone must not remain, as a new canvas could get the same one
    // and pass for created.
    m_createdCanvases.clear();
}
