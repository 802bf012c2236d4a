// The progress sheets on document windows: imports and exports show them on their window, a
// Cancel click waiting in the queue stops an import and leaves the document as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMUndoManager.h"
#include "graphics/QMGroup.h"
#include "common/LargeDrawingTestSupport.h"
#include "ui/QMProgressBarWindowController.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

// Notes every progress sheet shown and on which window; optionally clicks its Cancel through
// the event queue, as a user would while the operation runs.
class SheetWatcher : public QObject {
public:
    bool clickCancel = false;
    std::vector<QObject *> shownOn;
    QPointer<QWidget> sheet;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || watched->objectName() != QLatin1String("progressSheet"))
            return false;
        shownOn.push_back(watched->parent());
        sheet = static_cast<QWidget *>(watched);
        if (clickCancel)
            if (auto *cancel = sheet->findChild<QPushButton *>(QStringLiteral("progressCancelButton")))
                for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    const QPointF centre = cancel->rect().center();
                    QCoreApplication::postEvent(
                        cancel, new QMouseEvent(type, centre, cancel->mapToGlobal(centre), Qt::LeftButton,
                                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                Qt::NoModifier));
                }
        return false;
    }
};

class ProgressSheetWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        qApp->installEventFilter(&watcher);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&watcher);
        ShellTest::TearDown();
    }

    SheetWatcher watcher;
};

TEST_F(ProgressSheetWindowTest, ImportShowsTheSheetOnItsWindowAndCancelLeavesTheDocumentAsItWas)
{
    const QString svg = scratchPath(QStringLiteral("squares.svg"));
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qmtest::manyPathsSvg(3000, 100, QStringLiteral("h8v8h-8z")));
    file.close();
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "completed");
        watcher.shownOn.clear();
        watcher.clickCancel = cancel;
        QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
        QMDocument &document = *window->document();
        ASSERT_EQ(document.desks().front()->canvases().size(), 1u);
        QMImporter::importPaths({svg}, document, nullptr, qm::Point(0, 0),
                                QMImportProgressController::forDocument(document));
        waitForImports(document);
        settle();
        ASSERT_EQ(watcher.shownOn.size(), 1u);
        EXPECT_EQ(watcher.shownOn.front(), window);
        ASSERT_TRUE(watcher.sheet);
        EXPECT_FALSE(watcher.sheet->isVisible());
        const auto &canvases = document.desks().front()->canvases();
        if (cancel) {
            ASSERT_EQ(canvases.size(), 1u);
            EXPECT_TRUE(canvases.front()->rootGroup()->shapesAndGroups().empty());
            EXPECT_FALSE(document.undoManager()->canUndo());
        } else {
            ASSERT_EQ(canvases.size(), 2u);
            EXPECT_EQ(canvases.back()->rootGroup()->shapes().size(), 3000u);
        }
        // The completed import is an unsaved change.
        AlertAnswerer answerer("dontSave");
        window->close();
        settle();
    }
}

TEST_F(ProgressSheetWindowTest, ImageExportShowsTheSheetOnItsWindowAndEndsIt)
{
    QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
    const QString folder = scratchPath(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(folder));
    window->document()->exportImagesWithDestination(folder);
    settle();
    ASSERT_FALSE(QDir(folder).entryList(QDir::Files).isEmpty());
    ASSERT_EQ(watcher.shownOn.size(), 1u);
    EXPECT_EQ(watcher.shownOn.front(), window);
    EXPECT_FALSE(watcher.sheet->isVisible());
}

TEST_F(ProgressSheetWindowTest, TheDocumentsProgressBarGoesOnItsWindow)
{
    QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
    window->document()->showProgressBarWithLabel(QStringLiteral("Working"));
    auto *sheet = window->findChild<QMProgressBarWindowController *>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    window->document()->hideProgressBar();
    EXPECT_FALSE(sheet->isVisible());
}

} // namespace
