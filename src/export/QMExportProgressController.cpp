/*
 * Keeps a chain of nested progress levels and moves one pointer down it at each "will" call and up
 * again at each matching "did" call. The main level at the root has one unit for generating and
 * one for saving, and its changes refresh the sheet. Problems are gathered along the way and shown
 * after the saving has ended, so didEndSavingResources must come last.
 */
#include "export/QMExportProgressController.h"

#include <algorithm>

#include "document/QMExportUserInterface.h"
#include "foundation/QMProgress.h"

QMExportProgressController::QMExportProgressController(QMDocument &document)
    : m_document(&document)
{
    // Without a registered user interface the sheet stays null and the export runs unseen, so each
    // use of the sheet tests for null.
    if (auto *userInterface = QMExportUserInterface::shared())
        m_progressSheet = userInterface->makeProgressSheet(document);
    m_mainProgress = QMProgress::progressWithTotalWork(2); // generating, then saving
    m_currentProgress = m_mainProgress;
    // The callback holds a bare this, so the main progress must not report once the controller is
    // gone. It passes on the overall fraction, not the value it is given.
    m_mainProgress->addCallback([this](QMProgress *, double) {
        if (m_progressSheet)
            m_progressSheet->updateProgress(fractionCompleted(), m_message);
    });
}

// Defined here because the sheet's type is only declared in the header, and the unique_ptr needs
// the complete type to delete it.
QMExportProgressController::~QMExportProgressController() = default;

QString QMExportProgressController::exportingMessageForCanvasName(const QString &canvasName)
{
    return QStringLiteral("Exporting %1").arg(canvasName);
}

QString QMExportProgressController::savingMessage()
{
    return QStringLiteral("Saving files");
}

double QMExportProgressController::fractionCompleted() const
{
    const double total = m_mainProgress->totalWork();
    // With 1 of the 2 units done this gives 0.5; a total of zero gives 0 instead of a division by
    // zero.
    return total > 0 ? std::clamp(m_mainProgress->completedWork() / total, 0.0, 1.0) : 0.0;
}

// The new level is worth one unit of the current one and becomes the current one. For 2 canvases
// with one exporter of 3 frames each, the levels below the main one hold 2, 1 and 3 units; after
// the third frame, ending the exporter returns to the level of 1 and advances it.
void QMExportProgressController::nestProgress(int totalWork)
{
    // Counts come from documents and exporters; a negative one is no work at all.
    m_currentProgress = m_currentProgress->childForWork(1, double(std::max(totalWork, 0)));
}

void QMExportProgressController::unnestProgress()
{
    // The whole export ends only with the writing (a canvas stopped by Cancel leaves a level open).
    if (m_currentProgress == m_mainProgress)
        return;
    m_currentProgress->finish();
    if (auto parent = m_currentProgress->findUnfinishedParent()) {
        m_currentProgress = std::move(parent);
        m_currentProgress->advanceWorkBy(1);
    }
}

void QMExportProgressController::showSheet()
{
    if (m_progressSheet && !m_isSheetShown) {
        m_isSheetShown = true;
        m_progressSheet->showProgressPanelOnWindow(*m_document);
    }
}

void QMExportProgressController::willGenerateResourcesWithCanvases(int canvasCount)
{
    showSheet();
    nestProgress(canvasCount);
}

void QMExportProgressController::willExportCanvasOfName(const QString &canvasName, int exporterCount)
{
    m_message = exportingMessageForCanvasName(canvasName);
    nestProgress(exporterCount);
}

bool QMExportProgressController::exportShouldCancel()
{
    // The sheet is asked only while it is shown and until it first answers yes; from then on the
    // stored flag decides, even after the sheet is hidden.
    if (!m_exportShouldCancel && m_progressSheet && m_isSheetShown)
        m_exportShouldCancel = m_progressSheet->didClickCancel();
    return m_exportShouldCancel;
}

void QMExportProgressController::willUseExporterWithFrames(int frameCount)
{
    nestProgress(frameCount);
}

void QMExportProgressController::didGenerateFrameWithinExporter()
{
    m_currentProgress->advanceWorkBy(1);
}

void QMExportProgressController::didEndUsingExporter()
{
    unnestProgress();
}

void QMExportProgressController::didEndExportingCanvas()
{
    unnestProgress();
}

void QMExportProgressController::didEndGeneratingResources()
{
    unnestProgress();
}

void QMExportProgressController::willSaveResources(int fileCount)
{
    // A Stylebook export generates nothing first; its writing is shown and cancelled alike.
    showSheet();
    m_message = savingMessage();
    nestProgress(fileCount);
}

void QMExportProgressController::didSaveResource()
{
    m_currentProgress->advanceWorkBy(1);
}

void QMExportProgressController::didEndSavingResources()
{
    unnestProgress();
    // Finished explicitly and made current again, because levels left open by a cancelled canvas
    // can keep the step above from reaching the main level.
    m_mainProgress->finish();
    m_currentProgress = m_mainProgress;
    if (m_progressSheet && m_isSheetShown) {
        m_isSheetShown = false;
        m_progressSheet->hideProgressPanel();
    }
    // After a cancel the user already knows that files are lacking, so no alert follows.
    if (m_problems.isEmpty() || m_exportShouldCancel)
        return;
    if (auto *userInterface = QMExportUserInterface::shared())
        userInterface->showAlert(*m_document, problemsMessage(m_problems.size()), m_problems.join(QLatin1Char('\n')));
}

QString QMExportProgressController::problemsMessage(qsizetype count)
{
    return count == 1 ? QStringLiteral("A file was not exported.") : QStringLiteral("Some files were not exported.");
}

void QMExportProgressController::exportDidReportProblem(const QString &message)
{
    // The same message reported again, for example by several frames, appears once in the alert.
    if (!m_problems.contains(message))
        m_problems.push_back(message);
}
