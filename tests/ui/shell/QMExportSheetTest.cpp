// The export sheet on a document window: File ▸ Export opens it, its table lists the desks
// and canvases that can export, its check boxes decide what Export writes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolBar>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "export/QMCanvasExporterPNG.h"
#include "export/QMCanvasExporterSequence.h"
#include "platform/UserDefaults.h"
#include "ui/controls/QMAuxiliaryTableView.h"
#include "ui/shell/QMCanvasExportWindowController.h"
#include "ui/shell/QMCanvasesForExportTableViewDataSource.h"
#include "ui/shell/QMExportButton.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

class ExportSheetTest : public ShellTest {
protected:
    QMCanvasExportWindowController *openSheet(QMDocumentWindow *window)
    {
        // What File ▸ Export runs.
        window->document()->openExportSheet();
        settle();
        return window->findChild<QMCanvasExportWindowController *>(QStringLiteral("exportSheet"));
    }
    static QString rowTitle(QMCanvasesForExportTableViewDataSource &source, int row)
    {
        return source.data(source.index(row, 0), Qt::AccessibleTextRole).toString();
    }
};

TEST_F(ExportSheetTest, ListsDesksWithExportingCanvasesAndExportsTheCheckedOnes)
{
    // Switching targets writes the default of new documents: the next tests get it back.
    struct ForgetTarget {
        ~ForgetTarget() { qm::UserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("target")); }
    } forgetTarget;
    QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
    const auto document = window->document();
    // The first desk's only canvas has an invalid sequence; the second desk has two canvases.
    const auto first = document->desks().front();
    first->canvases().front()->setExporters({QMCanvasExporterSequence::sequenceWithSuffix<QMCanvasExporterSequence, QMCanvasExporterPNG>(
        QString(QLatin1String("")), 1, 0, nullptr, 0, 100, 10, 0)});
    auto second = QMDesk::deskWithDocument(document.get());
    second->setName(QStringLiteral("Icons"));
    document->setDesks({first, second});
    auto zebra = QMCanvas::canvasWithDesk(second.get());
    second->addCanvas(zebra);
    zebra->setName(QStringLiteral("Zebra"));
    auto apple = QMCanvas::canvasWithDesk(second.get());
    second->addCanvas(apple);
    apple->setName(QStringLiteral("Apple"));
    document->setOperatingSystem(2);
    for (const auto &canvas : document->allCanvases())
        canvas->setIsExported(false);

    QMCanvasExportWindowController *sheet = openSheet(window);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // The first opening: the Stylebook tab, 22 points taller than a later switch makes it.
    EXPECT_EQ(sheet->selectedTabIndex(), 0);
    EXPECT_EQ(sheet->size(), QSize(310, 252));
    EXPECT_EQ(sheet->toolbar()->actions().indexOf(sheet->stylebookItem()), 1);
    sheet->selectTabAtIndex(1);
    EXPECT_EQ(sheet->size(), QSize(310, 350));
    EXPECT_EQ(sheet->tabView()->currentIndex(), 1);

    QMCanvasesForExportTableViewDataSource &rows = *sheet->dataSource();
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_TRUE(rows.isGroupRow(0));
    EXPECT_EQ(rowTitle(rows, 0), QStringLiteral("Icons"));
    EXPECT_EQ(rowTitle(rows, 1), QStringLiteral("Apple"));
    EXPECT_EQ(rowTitle(rows, 2), QStringLiteral("Zebra"));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rows.itemAtRow(3)));
    EXPECT_EQ(sheet->canvasTable()->verticalHeader()->sectionSize(0), 20);
    EXPECT_EQ(sheet->canvasTable()->verticalHeader()->sectionSize(1), 29);

    // Clicking a row selects nothing; its check box marks the canvas.
    QMAuxiliaryTableView *table = sheet->canvasTable();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(rows.index(1, 0)).center() + QPoint(80, 0));
    EXPECT_TRUE(table->selectionModel()->selectedIndexes().isEmpty());
    auto *appleBox = sheet->findChild<QCheckBox *>(QStringLiteral("exportSheetCheckBox_1"));
    ASSERT_NE(appleBox, nullptr);
    EXPECT_FALSE(sheet->exportButton()->isEnabled());
    QTest::mouseClick(appleBox, Qt::LeftButton);
    EXPECT_TRUE(apple->isExported());
    EXPECT_TRUE(sheet->exportButton()->isEnabled());
    QTest::mouseClick(appleBox, Qt::LeftButton);
    EXPECT_FALSE(sheet->exportButton()->isEnabled());
    QTest::mouseClick(appleBox, Qt::LeftButton);

    // Export asks for a folder (answered here) and writes only the checked canvas.
    const QString folder = scratchPath(QStringLiteral("images"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The panel runs its own loop: answer it once it shows.
    QTimer answer;
    answer.setInterval(100);
    QObject::connect(&answer, &QTimer::timeout, [&answer, folder] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *chooser = qobject_cast<QFileDialog *>(top);
                chooser && chooser->isVisible() && top->objectName() == QLatin1String("exportFolderDialog")) {
                answer.stop();
                // selectFile() leaves a focused name field alone: write the path into it instead.
                auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(name, nullptr);
                name->setText(folder);
                QMetaObject::invokeMethod(chooser, "accept");
            }
    });
    answer.start();
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{apple->identifier() + QStringLiteral(".png")});

    // SVG has no Stylebook: the images tab without its item; Objective-C brings it back once.
    document->setOperatingSystem(32);
    sheet = openSheet(window);
    EXPECT_EQ(sheet->selectedTabIndex(), 1);
    EXPECT_FALSE(sheet->toolbar()->actions().contains(sheet->stylebookItem()));
    sheet->closeExportSheet();
    document->setOperatingSystem(1);
    sheet = openSheet(window);
    sheet->update();
    EXPECT_EQ(sheet->toolbar()->actions().count(sheet->stylebookItem()), 1);
    EXPECT_EQ(sheet->toolbar()->actions().indexOf(sheet->stylebookItem()), 1);
    EXPECT_EQ(sheet->size().height(), 350) << "only the first opening is taller";
    sheet->closeExportSheet();
}

} // namespace
