#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "document/QMCanvasExporterDelegate.h"

class QMDocument;
class QMProgressSheet;
class QMProgress;

// The delegate of one export: turns the reports of the document, canvases and exporters into
// a nested progress whose overall fraction drives the progress sheet, shows what is being done
// and answers Cancel. Its cancel flag is sticky, so every export gets a controller of its own.
class QMExportProgressController : public QMCanvasExporterDelegate {
public:
    explicit QMExportProgressController(QMDocument &document);
    ~QMExportProgressController() override;
    QMExportProgressController(const QMExportProgressController &) = delete;
    QMExportProgressController &operator=(const QMExportProgressController &) = delete;

    void willGenerateResourcesWithCanvases(int canvasCount) override;
    void willExportCanvasOfName(const QString &canvasName, int exporterCount) override;
    bool exportShouldCancel() override;
    void willUseExporterWithFrames(int frameCount) override;
    void didGenerateFrameWithinExporter() override;
    void didEndUsingExporter() override;
    void didEndExportingCanvas() override;
    void didEndGeneratingResources() override;
    void willSaveResources(int fileCount) override;
    void didSaveResource() override;
    void didEndSavingResources() override;
    // Collected, and shown together in one alert when the writing has ended.
    void exportDidReportProblem(const QString &message) override;

    // Finishes the current level and goes on with its nearest unfinished ancestor.
    void unnestProgress();
    void setExportShouldCancel(bool cancel) { m_exportShouldCancel = m_exportShouldCancel || cancel; }

    QMDocument *document() const { return m_document; }
    const std::shared_ptr<QMProgress> &mainProgress() const { return m_mainProgress; }
    const std::shared_ptr<QMProgress> &currentProgress() const { return m_currentProgress; }
    // The overall fraction of the export, 0 to 1.
    double fractionCompleted() const;
    const QString &message() const { return m_message; }
    // What was not exported and why, in the order reported.
    const QStringList &reportedProblems() const { return m_problems; }
    // The sheet of the registered user interface; null without one.
    QMProgressSheet *progressSheet() const { return m_progressSheet.get(); }

    static QString exportingMessageForCanvasName(const QString &canvasName);
    static QString savingMessage();
    // The alert's message over the problems an export reported.
    static QString problemsMessage(qsizetype count);

private:
    void nestProgress(int totalWork);
    void showSheet();

    bool m_exportShouldCancel = false;
    QMDocument *m_document;
    std::shared_ptr<QMProgress> m_mainProgress;
    std::shared_ptr<QMProgress> m_currentProgress;
    std::unique_ptr<QMProgressSheet> m_progressSheet;
    bool m_isSheetShown = false;
    QString m_message;
    QStringList m_problems;
};
