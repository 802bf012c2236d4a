// A small window that shows a document's desks in the canvas view: the view in its scroll
// view with the zoom controls, and a tab per desk. Takes a document file or any file an
// importer reads (imported into a new document's canvas).
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "canvas/render/QMRenderers.h"
#include "canvas/view/QMCanvasScrollView.h"
#include "canvas/view/QMCanvasGLSurface.h"
#include "canvas/view/QMCanvasHostCommands.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMDocumentChanges.h"
#include "import/QMImportProgressController.h"
#include "import/QMImporter.h"
#include "import/svg/QMSVGImporter.h"
#include "platform/UserDefaults.h"

namespace {

// The file's type is taken from the path itself. `error` is written only when no document comes
// back, so a caller tests the returned pointer and not the string.
std::shared_ptr<QMDocument> openDocumentFile(const QString &path, QString *error)
{
    QMDocument::FileError fileError;
    auto document = QMDocument::makeDocumentWithContentsOfPath(path, QMDocument::typeOfFileAtPath(path), &fileError);
    if (!document)
        *error = QStringLiteral("The document could not be opened.");
    return document;
}

// A package folder is a document; any other file is imported when an importer takes it, and
// read as a flat document file otherwise.
std::shared_ptr<QMDocument> openDocument(const QString &path, QString *error)
{
    // The folder test comes first, so a package is not offered to the importers.
    if (QFileInfo(path).isDir())
        return openDocumentFile(path, error);
    auto document = QMDocument::makeDocument();
    // The import goes into the first canvas of the first desk, so this relies on a new document
    // having both; front() on an empty list is undefined.
    const auto canvas = document->desks().front()->canvases().front();
    // Fetched before the import starts, because the same controller is asked below whether work is
    // still going on and whether it failed.
    const auto controller = QMImportProgressController::forDocument(*document);
    // A false answer means the import did not start. The new document is then dropped and the path
    // is read as a document file. The path is made absolute because a file URL built from a
    // relative path would stay relative.
    if (!QMImporter::importURL(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), *document, canvas,
                               qm::Point(0, 0), controller))
        return openDocumentFile(path, error);
    // An import may still be running after importURL returns. Events are processed here because
    // application.exec() has not been reached yet, and WaitForMoreEvents sleeps between them
    // instead of spinning.
    while (controller->isImporting())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // A failure found after the import ended gives up the whole document, including whatever had
    // already been placed on the canvas.
    if (const auto &failure = controller->lastFailure()) {
        *error = failure->message();
        return nullptr;
    }
    return document;
}

} // namespace

// Sets up the process, opens the document, builds the window around it and enters the event loop.
// The lambdas below capture main's locals by reference, which holds because exec() returns before
// those locals go away.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmark Canvas Host"));
    QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
    QMDocument::registerArchiveClasses();
    QMRenderers::install();
    QMBytecodeSymbolCompiler::install();
    QMCanvasView::install();
    // Importers have to be registered before openDocument runs, since it offers the file to them.
    QMImporter::registerStandardImporters();
    QMSVGImporter::registerImporterClass();

    // Read through Qt and not from argv, so options that QApplication consumes itself, such as
    // -platform, do not get taken for the file.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: %s <document or importable file>\n", argv[0]);
        return 1;
    }
    QString error;
    // Declared before the window so that it is destroyed after it: the view is handed a bare
    // pointer to this document.
    const std::shared_ptr<QMDocument> document = openDocument(arguments.at(1), &error);
    if (!document) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    QWidget window;
    window.setWindowTitle(QFileInfo(arguments.at(1)).fileName());
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *tabs = new QTabBar(&window);
    tabs->setObjectName(QStringLiteral("deskTabs"));
    auto *addDesk = new QToolButton(&window);
    addDesk->setObjectName(QStringLiteral("addDeskButton"));
    addDesk->setText(QStringLiteral("New Desk"));
    auto *top = new QHBoxLayout;
    top->addWidget(tabs, 1);
    top->addWidget(addDesk);
    layout->addLayout(top);
    auto *scrollView = new QMCanvasScrollView(&window);
    layout->addWidget(scrollView, 1);
    QMCanvasView *view = scrollView->canvasView();

    // Rebuilds the bar from the document, one tab per desk in the order of desks(), so a tab's
    // index is also its desk's index.
    const auto fillTabs = [&] {
        // Signals are blocked because the first tab added to an empty bar becomes current. With
        // three desks and the third selected, currentChanged(0) would otherwise select the first
        // desk before the loop reached the third.
        const QSignalBlocker block(tabs);
        while (tabs->count() > 0)
            tabs->removeTab(0);
        int index = 0;
        for (const auto &desk : document->desks()) {
            tabs->addTab(desk->name());
            if (desk == document->selectedDesk())
                tabs->setCurrentIndex(index);
            ++index;
        }
    };
    fillTabs();
    QObject::connect(tabs, &QTabBar::currentChanged, [&](int index) {
        // QTabBar reports -1 when no tab is current, and at() needs an index within the list.
        if (index < 0 || index >= int(document->desks().size()))
            return;
        document->beginChanges();
        document->setSelectedDesk(document->desks().at(index));
        document->endChanges();
    });
    QObject::connect(addDesk, &QToolButton::clicked, [&] {
        document->beginChanges();
        // Adding the desk and selecting it share one pair of beginChanges and endChanges. The tabs
        // are refilled afterwards, when selectedDesk() already names the new desk.
        document->setSelectedDesk(document->addNewDesk());
        document->endChanges();
        fillTabs();
    });

    document->startObservingChanges();
    view->setDocument(document.get());
    window.resize(900, 700);
    window.show();
    view->setDesk(document->selectedDesk());
    // Comes after show(), when the layout has given the view its size, and after setDesk(), which
    // supplies the desk to fit.
    view->zoomToFitDesk();
    view->setFocus();
    // Select All, and Save to the file QM_CANVAS_HOST_SAVE names (end-to-end tests read it back).
    auto *selectAll = new QShortcut(QKeySequence::SelectAll, &window);
    QObject::connect(selectAll, &QShortcut::activated, [&] { document->selectAll(nullptr); });
    if (const QString savePath = qEnvironmentVariable("QM_CANVAS_HOST_SAVE"); !savePath.isEmpty()) {
        auto *save = new QShortcut(QKeySequence::Save, &window);
        // savePath is copied because it lives only as long as the if statement, while the shortcut
        // fires later; document lives in main and can be captured by reference.
        QObject::connect(save, &QShortcut::activated, [&document, savePath] {
            const bool saved = document->writeToPath(savePath, QMDocument::packageType());
            std::printf("%s %s\n", saved ? "saved" : "unsaved", qPrintable(savePath));
            // Standard output is buffered in blocks when it goes to a pipe, so without the flush a
            // waiting test would not see the line.
            std::fflush(stdout);
        });
    }
    if (qEnvironmentVariableIsSet("QM_CANVAS_HOST_LAYOUT")) {
        // Where the controls are, in window coordinates, for end-to-end tests that click them.
        QCoreApplication::processEvents();
        // Prints name, x, y, width and height. Only the corner is mapped, as size is the same in
        // both coordinate systems: a 24 by 20 button at 860, 640 in the window gives "860 640 24
        // 20".
        const auto report = [&window](const QString &name, QWidget *widget, QRect rect) {
            const QPoint origin = widget->mapTo(&window, rect.topLeft());
            std::printf("%s %d %d %d %d\n", qPrintable(name), origin.x(), origin.y(), rect.width(), rect.height());
        };
        report(QStringLiteral("canvasView"), view, view->rect());
        report(QStringLiteral("zoomInButton"), scrollView->zoomInButton(), scrollView->zoomInButton()->rect());
        report(QStringLiteral("zoomOutButton"), scrollView->zoomOutButton(), scrollView->zoomOutButton()->rect());
        report(QStringLiteral("addDeskButton"), addDesk, addDesk->rect());
        // The first tab's own rectangle is reported, since the bar stretches across the window and
        // its middle may hold no tab.
        report(QStringLiteral("firstDeskTab"), tabs, tabs->tabRect(0));
        std::printf("picture %s\n", view->isUsingOpenGL() ? "opengl" : "painter");
        std::fflush(stdout);
    }
    if (qEnvironmentVariableIsSet("QM_CANVAS_HOST_COMMANDS"))
        QMCanvasHostCommands::listen(&window, view, document.get());
    return application.exec();
}
