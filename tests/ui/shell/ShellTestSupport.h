/*
 * Gives each window test emptied settings and registered services, and drives the event loop by
 * hand, since a test body runs outside QApplication::exec. SetUp installs the services; TearDown
 * deletes the windows the shared document controller still lists. In between, a test calls settle
 * for events already queued and waitForImports for work on other threads. AlertAnswerer runs from
 * a timer instead, so it can click while the code under test sits in an alert's own event loop.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QMessageBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "canvas/render/QMRenderers.h"
#include "canvas/view/QMCanvasView.h"
#include "codegen/core/QMCodeDocumentGenerator.h"
#include "document/QMDocument.h"
#include "export/QMExportCommands.h"
#include "export/QMExporters.h"
#include "import/QMImportProgressController.h"
#include "import/QMImportSequence.h"
#include "import/QMImporter.h"
#include "import/svg/QMSVGImporter.h"
#include "platform/UserDefaults.h"
#include "ui/shell/QMDocumentController.h"
#include "ui/shell/QMDocumentWindow.h"

// Windows of the shell under the offscreen platform, with the application's services and
// settings in a scratch folder.
class ShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failure here leaves SetUp before any settings are touched. The settings path must be
        // set before clear(), which would otherwise empty the store at the usual location.
        ASSERT_TRUE(m_scratch.isValid());
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_scratch.path());
        QSettings().clear();
        QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
        QMDocument::registerArchiveClasses();
        QMCodeDocumentGenerator::install();
        QMRenderers::install();
        QMBytecodeSymbolCompiler::install();
        QMExporters::install();
        QMExportCommands::install();
        QMCanvasView::install();
        QMImporter::registerStandardImporters();
        QMSVGImporter::registerImporterClass();
        QMDocumentController::installUserInterfaceServices();
    }

    void TearDown() override
    {
        // The controller is shared between tests, so a window left open would turn up in the next
        // one.
        for (QMDocumentWindow *window : QMDocumentController::shared().windows())
            delete window;
        settle();
    }

    // A pass ends when no events are pending or after about 50 ms, so idle passes return almost at
    // once; later passes pick up what earlier ones posted.
    static void settle(int passes = 3)
    {
        for (int i = 0; i < passes; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    QString scratchPath(const QString &name) const { return m_scratch.filePath(name); }

    static void waitForImports(QMDocument &document)
    {
        // Imports run on workers: wait for them by the clock, not by a count of empty passes.
        const auto controller = QMImportProgressController::forDocument(document);
        // Reaching the deadline ends the loop without failing the test, so the caller has to check
        // the import's outcome.
        const QDeadlineTimer deadline(30000);
        while (controller->isImporting() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        QMImportSequence::processEventsUntilIdle(30000);
    }

private:
    QTemporaryDir m_scratch;
};

// Answers the next "save changes?" alert by clicking the named button; counts the alerts.
class AlertAnswerer : public QObject {
public:
    explicit AlertAnswerer(const char *button) : m_button(QString::fromLatin1(button))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *alert = qobject_cast<QMessageBox *>(widget);
                if (!alert || !alert->isVisible() || alert->objectName() != QLatin1String("saveChangesAlert"))
                    continue;
                // Counted on every tick that finds the alert open, so a button name that matches
                // nothing raises the count every 20 ms.
                ++alerts;
                text = alert->text();
                if (auto *button = alert->findChild<QAbstractButton *>(m_button))
                    QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        });
        m_timer.start();
    }
    int alerts = 0;
    QString text;

private:
    QString m_button;
    QTimer m_timer;
};
