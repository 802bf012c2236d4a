// The progress sheets on document windows: imports and exports show them on their window, a
// Cancel click waiting in the queue stops an import and leaves the document as it was.
#include <functional>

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
#include "import/pdf/QMPDFImporter.h"
#include "ui/QMProgressBarWindowController.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

// A PDF of that many pages, each a page object of its own over one shared content stream.
QByteArray manyPagesPDF(int pages)
{
    QByteArray pdf = "%PDF-1.4\n";
    // Where each object starts, in bytes from the beginning of the file: entry k belongs to object
    // k + 1. The cross-reference table is written from it.
    std::vector<qsizetype> offsets;
    // Notes the offset before appending, then numbers the object by the count so far, so the first
    // call makes object 1. The order of the calls below therefore fixes the numbers that the
    // references use.
    auto object = [&](const QByteArray &body) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
    };
    // The page objects are referred to before they are written. Catalog, page tree and content
    // take numbers 1 to 3, so page i is object i + 4: 3000 pages are objects 4 to 3003.
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(i + 4) + " 0 R ";
    const QByteArray content = "0 0 1 rg 10 10 50 50 re f";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    for (int i = 0; i < pages; ++i)
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 3 0 R >>");
    // Taken before the table is appended, since startxref must give the position of the word xref
    // itself.
    const qsizetype xref = pdf.size();
    // One entry more than there are objects, for the free entry 0 that heads the table: 3000 pages
    // give 3003 objects and a size of 3004.
    pdf += "xref\n0 " + QByteArray::number(qsizetype(offsets.size()) + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, line end included, because readers compute its
    // position: ten digits, a space, five digits, a space, n, a space and the newline.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size()) + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The document's own controller, which also counts the canvases the import makes.
class CountingController : public QMImportProgressController {
public:
    using QMImportProgressController::QMImportProgressController;
    std::function<void(std::size_t)> onCanvas;
    // Advances only while onCanvas is set, as the increment is part of that call.
    std::size_t created = 0;

    // The base class handles the canvas first, so the callback runs with the import's own
    // bookkeeping for it done.
    void importCreatedCanvas(const std::shared_ptr<QMCanvas> &canvas) override
    {
        QMImportProgressController::importCreatedCanvas(canvas);
        if (onCanvas)
            onCanvas(++created);
    }
};

// Posts a press and a release at the button's centre instead of clicking directly. Nothing happens
// until the running operation lets the event loop deliver them, which is what the cancel tests are
// about. Qt owns posted events and deletes them.
void postClick(QPushButton *button)
{
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const QPointF centre = button->rect().center();
        QCoreApplication::postEvent(button, new QMouseEvent(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                             : Qt::NoButton,
                                                            Qt::NoModifier));
    }
}

// Notes every progress sheet shown and on which window; optionally clicks its Cancel through
// the event queue, as a user would while the operation runs.
class SheetWatcher : public QObject {
public:
    bool clickCancel = false;
    // The parent of each sheet in the order shown. Tests only compare these pointers and count
    // them.
    std::vector<QObject *> shownOn;
    // The latest sheet; becomes null by itself if the sheet is deleted.
    QPointer<QWidget> sheet;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, the filter sees the events of all its objects, so
        // everything but the showing of a progress sheet is passed over. It returns false
        // throughout, and the sheet still gets its event.
        if (event->type() != QEvent::Show || watched->objectName() != QLatin1String("progressSheet"))
            return false;
        shownOn.push_back(watched->parent());
        sheet = static_cast<QWidget *>(watched);
        if (clickCancel)
            if (auto *cancel = sheet->findChild<QPushButton *>(QStringLiteral("progressCancelButton")))
                postClick(cancel);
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
        // The watcher is a member of the fixture, so it stops listening before the rest is taken
        // down.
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
    // 3000 squares of 8 by 8, enough work for the queued click to be handled before the import is
    // done.
    file.write(qmtest::manyPathsSvg(3000, 100, QStringLiteral("h8v8h-8z")));
    file.close();
    // The same import, first left to finish and then cancelled, each time into a new document. The
    // watcher is shared by both rounds, so its list is cleared.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "completed");
        watcher.shownOn.clear();
        watcher.clickCancel = cancel;
        QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
        QMDocument &document = *window->document();
        // The canvas counts below, 1 when cancelled and 2 when completed, rest on this one.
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
            // Only the canvas the document started with, still empty and with nothing to undo: no
            // part of the import stays behind.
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

// Making the canvases of thousands of pages shows no progress, yet a Cancel click made meanwhile
// is answered before the last of them is made, and the document stays as it was.
TEST_F(ProgressSheetWindowTest, CancelIsAnsweredWhileAManyPageImportMakesItsCanvases)
{
    QMPDFImporter::registerImporterClass();
    constexpr int kPages = 3000;
    const QString path = scratchPath(QStringLiteral("pages.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(manyPagesPDF(kPages));
    file.close();
    QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
    QMDocument &document = *window->document();
    // Kept here as well as passed to the import, so that its count can be read once the import has
    // ended.
    auto controller = std::make_shared<CountingController>(document);
    std::size_t createdAtCancel = 0;
    controller->onCanvas = [&](std::size_t created) {
        // Acts once, at the tenth canvas. Without a sheet by then no click is posted,
        // createdAtCancel stays 0 and the lower bound below fails.
        if (created != 10 || !watcher.sheet)
            return;
        auto *cancel = watcher.sheet->findChild<QPushButton *>(QStringLiteral("progressCancelButton"));
        ASSERT_TRUE(cancel);
        // Records the count when the click is delivered, not when it is posted, which shows how
        // far the import ran before it answered.
        QObject::connect(cancel, &QPushButton::clicked, [&] { createdAtCancel = controller->created; });
        postClick(cancel);
    };
    QMImporter::importPaths({path}, document, nullptr, qm::Point(0, 0), controller);
    waitForImports(document);
    settle();
    EXPECT_GE(createdAtCancel, 10u);
    EXPECT_LT(createdAtCancel, std::size_t(kPages));
    // Not just answered but obeyed: the import stopped short of the last page.
    EXPECT_LT(controller->created, std::size_t(kPages));
    EXPECT_EQ(document.desks().front()->canvases().size(), 1u);
    EXPECT_FALSE(document.undoManager()->canUndo());
    AlertAnswerer answerer("dontSave");
    window->close();
    settle();
}

TEST_F(ProgressSheetWindowTest, ImageExportShowsTheSheetOnItsWindowAndEndsIt)
{
    QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
    const QString folder = scratchPath(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(folder));
    window->document()->exportImagesWithDestination(folder);
    settle();
    // Files in the folder show that the export did run, so a hidden sheet below means one that was
    // shown and ended.
    ASSERT_FALSE(QDir(folder).entryList(QDir::Files).isEmpty());
    ASSERT_EQ(watcher.shownOn.size(), 1u);
    EXPECT_EQ(watcher.shownOn.front(), window);
    EXPECT_FALSE(watcher.sheet->isVisible());
}

TEST_F(ProgressSheetWindowTest, TheDocumentsProgressBarGoesOnItsWindow)
{
    QMDocumentWindow *window = QMDocumentController::shared().openUntitledDocument();
    window->document()->showProgressBarWithLabel(QStringLiteral("Working"));
    // Looked up among the window's children straight after the call, without settling: the sheet
    // has to belong to this window and show at once.
    auto *sheet = window->findChild<QMProgressBarWindowController *>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    // Blocks input to this document's window only, so other documents stay usable.
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    window->document()->hideProgressBar();
    EXPECT_FALSE(sheet->isVisible());
}

} // namespace
