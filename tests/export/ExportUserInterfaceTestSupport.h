/*
 * Replaces the export user interface in tests with one that records calls in a shared log and
 * answers questions from values set in that log beforehand. A test creates a
 * ScopedExportUserInterface, sets the answers in its log, runs the export commands and then reads
 * what was recorded. The interface and the sheets it makes hold the same log through shared
 * pointers, so counts add up across several sheets and the log stays readable after a sheet is
 * gone.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "document/QMExportUserInterface.h"

// What the export commands showed the user, in order, with scripted answers: the folder the
// panel picks (none: the user cancels), the answer to the overwrite question, when the
// progress sheet's Cancel is pressed.
struct ExportUserInterfaceLog {
    std::optional<QString> folderToChoose;
    bool replaceAnswer = true;
    // Cancel is seen from this many-th question of the sheet on (1 based); 0 never.
    int cancelAtQuestion = 0;

    int panelCount = 0;
    std::vector<std::pair<QString, QString>> questions; // message, informative text
    std::vector<std::pair<QString, QString>> alerts;
    std::vector<std::pair<double, QString>> progressUpdates;
    int sheetsShown = 0;
    int sheetsHidden = 0;
    int cancelQuestions = 0;
    int exportSheetsOpened = 0;
};

class RecordingExportUserInterface : public QMExportUserInterface {
public:
    explicit RecordingExportUserInterface(std::shared_ptr<ExportUserInterfaceLog> log) : m_log(std::move(log)) {}

    class Sheet : public QMProgressSheet {
    public:
        explicit Sheet(std::shared_ptr<ExportUserInterfaceLog> log) : m_log(std::move(log)) {}
        void showProgressPanelOnWindow(QMDocument &) override { ++m_log->sheetsShown; }
        void updateProgress(double fraction, const QString &message) override
        {
            m_log->progressUpdates.emplace_back(fraction, message);
        }
        // Counts the question before comparing, so cancelAtQuestion 1 cancels at once, while 3
        // answers false twice and true from then on. The count lives in the log and not in the
        // sheet: a second sheet goes on counting where the first stopped.
        bool didClickCancel() const override
        {
            ++m_log->cancelQuestions;
            return m_log->cancelAtQuestion > 0 && m_log->cancelQuestions >= m_log->cancelAtQuestion;
        }
        void hideProgressPanel() override { ++m_log->sheetsHidden; }

    private:
        std::shared_ptr<ExportUserInterfaceLog> m_log;
    };

    std::unique_ptr<QMProgressSheet> makeProgressSheet(QMDocument &) override
    {
        return std::make_unique<Sheet>(m_log);
    }
    std::optional<QString> chooseExportFolder(QMDocument &) override
    {
        // Counted even when the scripted answer is a cancel.
        ++m_log->panelCount;
        return m_log->folderToChoose;
    }
    bool confirmReplace(QMDocument &, const QString &messageText, const QString &informativeText) override
    {
        m_log->questions.emplace_back(messageText, informativeText);
        return m_log->replaceAnswer;
    }
    void showAlert(QMDocument &, const QString &messageText, const QString &informativeText) override
    {
        m_log->alerts.emplace_back(messageText, informativeText);
    }
    void openExportSheet(QMDocument &) override { ++m_log->exportSheetsOpened; }
    // The progress bar leaves no trace in the log, so a test can't assert on it.
    void showProgressBar(QMDocument &, const QString &) override {}
    void hideProgressBar(QMDocument &) override {}

private:
    std::shared_ptr<ExportUserInterfaceLog> m_log;
};

// Registers a recording user interface for the scope.
class ScopedExportUserInterface {
public:
    ScopedExportUserInterface() : log(std::make_shared<ExportUserInterfaceLog>())
    {
        QMExportUserInterface::setShared(std::make_shared<RecordingExportUserInterface>(log));
    }
    // Passes null and not the interface registered earlier, so the end of a nested scope doesn't
    // bring the outer recorder back.
    ~ScopedExportUserInterface() { QMExportUserInterface::setShared(nullptr); }
    // A copy would clear the shared registration a second time when destroyed.
    ScopedExportUserInterface(const ScopedExportUserInterface &) = delete;
    ScopedExportUserInterface &operator=(const ScopedExportUserInterface &) = delete;
    std::shared_ptr<ExportUserInterfaceLog> log;
};
