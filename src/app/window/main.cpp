// The application window: a QApplication, the services of the command line plus the
// interface's, and a document window per file named on the command line (an untitled one
// when none is). The executable `quillmark` starts this program when a display is there.
#include <memory>

#include <QApplication>
#include <QIcon>
#include <QStringList>

#include "app/QMApplicationMain.h"
#include "canvas/view/QMCanvasView.h"
#include "import/pdf/QMPDFImporter.h"
#include "platform/qt/ClipboardPasteboard.h"
#include "preview/QMWyrdlinkServiceProvider.h"
#include "preview/WyrdNetServiceBrowser.h"
#include "preview/devices/QMWyrdlinkController.h"
#include "ui/shell/QMApplicationIconEngine.h"
#include "ui/shell/QMDocumentController.h"
#include "ui/shell/web/QMNativeColorSpaceWindow.h"

int main(int argc, char **argv)
{
    QMUseHugePageHeapForWindow(argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmark"));
    QMNativeColorSpaceWindow::prepareApplication();
    QApplication application(argc, argv);
    // The installed desktop entry and icon theme name the program; the artwork stands in where
    // no theme has the icon (a run from the build tree).
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmark"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quillmark"), QIcon(new QMApplicationIconEngine)));
    QMInstallApplicationServices();
    QMRegisterPageImporters();
    QMCanvasView::install();
    qm::installClipboardPasteboard();
    QMDocumentController::installUserInterfaceServices();
    QMNativeColorSpaceWindow::install();
    QMWyrdlinkController::install();
    // Devices are found through Avahi, once the user opens the device list. Its compatibility
    // layer would otherwise print a notice on every start of a search.
    if (!qEnvironmentVariableIsSet("AVAHI_COMPAT_NOWARN"))
        qputenv("AVAHI_COMPAT_NOWARN", "1");
    QMWyrdlinkServiceProvider::setServiceBrowserFactory([] { return std::make_unique<WyrdNetServiceBrowser>(); });
    QMDocumentController &controller = QMDocumentController::shared();
    const QStringList files = QCoreApplication::arguments().mid(1);
    for (const QString &file : files)
        controller.openFile(file);
    if (files.isEmpty())
        controller.openUntitledDocument();
    return application.exec();
}
