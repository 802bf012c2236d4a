// The import progress sheet in the application window under Xvfb: importing a large drawing
// shows the sheet over the window, and Cancel, clicked with real X input while the import runs,
// leaves the document as it was.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "app/QMApplicationMain.h"
#include "app/WindowGeometryTestSupport.h"
#include "common/LargeDrawingTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"

namespace {

// Both polling loops below call this repeatedly and take a null result as "not there yet", so it
// must stay free of assertions.
std::shared_ptr<QMDocument> readSavedDocument(const QString &path)
{
    return QMDocument::makeDocumentWithContentsOfPath(path, QMDocument::flatType());
}

TEST(ProgressSheetEndToEnd, CancelDuringALargeImportLeavesTheDocumentAsItWas)
{
    QMInstallApplicationServices();
    // Holds every file of the test, the program's settings included. Declared before the X
    // session, it is destroyed after it, so the paths outlive the program's session.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    // This one rectangle is the mark of the untouched document: after the cancelled import, the
    // saved copy must hold one canvas with just this shape.
    auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
    rectangle->setFrame(qm::Rect(0, 0, 120, 60));
    canvas->rootGroup()->addGraphic(rectangle);
    const QString saved = folder.filePath(QStringLiteral("box.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
    const QString drawing = folder.filePath(QStringLiteral("curves.svg"));
    QFile file(drawing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Closed curves, filled and stroked: slow enough to import that Cancel comes in time.
    file.write(qmtest::manyPathsSvg(20000, 200, QStringLiteral("c5-8 12-8 16 0s-4 10-8 12z"),
                                    QStringLiteral(" stroke='#222'")));
    // Closing flushes the buffered bytes, so the program finds the whole drawing when it opens the
    // file.
    file.close();

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    const QString mapPath = folder.filePath(QStringLiteral("geometry.txt"));
    QProcessEnvironment extra;
    // The program reports where its parts are in this file; the test polls it to find what to
    // click.
    extra.insert(QStringLiteral("QM_WINDOW_GEOMETRY_FILE"), mapPath);
    // Keeps the program's settings in the temporary folder, apart from those of the user running
    // the test.
    extra.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    QProcess *program = session.start(QStringLiteral(QM_PROGRAM), {saved}, extra);
    ASSERT_TRUE(program);
    ASSERT_FALSE(qmtest::waitForGeometryMap(mapPath).isEmpty())
        << "no window; it said: " << program->readAllStandardError().toStdString();
    const quint64 window = session.waitForWindow(QStringLiteral("^box.qmvd$"));
    ASSERT_NE(window, 0u);
    // Key presses go to the focused window, so the focus is set, and given a moment to settle,
    // before each menu shortcut.
    session.focus(window);
    QThread::msleep(500);

    // Import through the menu command's file dialog.
    session.key(QStringLiteral("ctrl+shift+i"));
    ASSERT_TRUE(session.fillFileDialog(QStringLiteral("^Import$"), drawing)) << "no import dialog";

    // The sheet comes up over the window while the import runs; its Cancel is clicked.
    const qmtest::GeometryMap map =
        qmtest::waitForGeometryMap(mapPath, {QStringLiteral("progressCancel")}, 120000);
    ASSERT_TRUE(map.contains(QStringLiteral("progressCancel")))
        << "no progress sheet; the window said: " << program->readAllStandardError().toStdString();
    // The map only says that the program laid out a Cancel button; this checks that the sheet is
    // also a window of its own on the screen.
    const quint64 sheet = session.waitForWindow(QStringLiteral("^Progress$"), 5000);
    ASSERT_NE(sheet, 0u) << "the sheet is not on screen";
    const QRect windowFrame = session.windowGeometry(window);
    const QRect sheetFrame = session.windowGeometry(sheet);
    EXPECT_TRUE(windowFrame.contains(sheetFrame.center())) << "the sheet is not over its window";
    ASSERT_TRUE(session.click(map.value(QStringLiteral("progressCancel")).center()));

    // The import stops and the sheet goes.
    QElapsedTimer timer;
    timer.start();
    // An id of 0 means no such window turned up within the 200 ms, which is what ends the loop;
    // otherwise it gives up after two minutes.
    while (session.waitForWindow(QStringLiteral("^Progress$"), 200) != 0 && timer.elapsed() < 120000)
        QThread::msleep(200);
    // Looks once more, because the loop also ends when its time runs out with the sheet still up.
    ASSERT_EQ(session.waitForWindow(QStringLiteral("^Progress$"), 200), 0u) << "the sheet stayed";
    QThread::msleep(500);

    // What the window holds now, saved elsewhere, is the document as it was.
    const QString copy = folder.filePath(QStringLiteral("after.qmvd"));
    session.focus(window);
    session.key(QStringLiteral("ctrl+shift+s"));
    ASSERT_TRUE(session.fillFileDialog(QStringLiteral("^Save$"), copy)) << "no save dialog";
    timer.restart();
    std::shared_ptr<QMDocument> after;
    // The existence check comes first, so reading starts only once the file is there. A file that
    // does not yet read as a document leaves the pointer null and is tried again.
    while (timer.elapsed() < 30000 && !(QFile::exists(copy) && (after = readSavedDocument(copy))))
        QThread::msleep(200);
    ASSERT_TRUE(after) << "nothing was saved";
    ASSERT_EQ(after->desks().size(), 1u);
    const auto &canvases = after->desks().front()->canvases();
    // Fatal, like the check of the desks, because the next line takes the front canvas.
    ASSERT_EQ(canvases.size(), 1u) << "the imported canvas stayed";
    const auto shapes = canvases.front()->rootGroup()->shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_TRUE(dynamic_cast<QMRectangle *>(shapes.front().get()));

    // A PDF of two pages, written by Ghostscript, imports through the same command as two
    // canvases of the pages' size; the canvas view shows the blue box of the first page.
    const QString postScript = folder.filePath(QStringLiteral("pages.ps"));
    const QString pdf = folder.filePath(QStringLiteral("pages.pdf"));
    QFile ps(postScript);
    ASSERT_TRUE(ps.open(QIODevice::WriteOnly));
    // The page size is set once and holds for both pages. Only the first page has blue, so finding
    // blue identifies it; its box is 80 by 40.
    ps.write("%!PS\n<< /PageSize [200 100] >> setpagedevice\n"
             "0 0 1 setrgbcolor 20 20 80 40 rectfill showpage\n"
             "0 0.5 0 setrgbcolor 100 40 60 30 rectfill showpage\n");
    ps.close();
    QProcess gs;
    gs.start(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                    QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=pdfwrite"),
                                    QStringLiteral("-o"), pdf, postScript});
    // Also fails when Ghostscript cannot be started, since waiting then returns false.
    ASSERT_TRUE(gs.waitForFinished(60000) && gs.exitCode() == 0) << gs.readAllStandardError().toStdString();
    session.focus(window);
    QThread::msleep(500);
    session.key(QStringLiteral("ctrl+shift+i"));
    ASSERT_TRUE(session.fillFileDialog(QStringLiteral("^Import$"), pdf)) << "no import dialog";
    // Read afresh, as the layout may have changed since the first map.
    const QRect canvasArea = qmtest::waitForGeometryMap(mapPath).value(QStringLiteral("canvasView"));
    QRect blue;
    timer.restart();
    while (blue.isEmpty() && timer.elapsed() < 60000) {
        QThread::msleep(500);
        const QImage shot = session.screenshot();
        // Joins each nearly pure blue pixel into one bounding rectangle, starting from an empty
        // one. The limits on the screenshot's size keep the pixel access in range if the canvas
        // view reaches past the screen.
        for (int y = canvasArea.top(); y <= canvasArea.bottom() && y < shot.height(); ++y)
            for (int x = canvasArea.left(); x <= canvasArea.right() && x < shot.width(); ++x)
                if (const QRgb p = shot.pixel(x, y); qRed(p) < 30 && qGreen(p) < 30 && qBlue(p) > 225)
                    blue |= QRect(x, y, 1, 1);
    }
    ASSERT_FALSE(blue.isEmpty()) << "the imported page is not on the canvas view";
    // The ratio is independent of the canvas zoom: 80 by 40 gives 2.0 at any scale. The tolerance
    // absorbs edge pixels, so 160 by 77 (2.08) passes and 160 by 76 (2.11) does not. The cast
    // avoids integer division.
    EXPECT_NEAR(double(blue.width()) / blue.height(), 2.0, 0.1) << blue.width() << " x " << blue.height();
    const QString imported = folder.filePath(QStringLiteral("imported.qmvd"));
    session.focus(window);
    session.key(QStringLiteral("ctrl+shift+s"));
    ASSERT_TRUE(session.fillFileDialog(QStringLiteral("^Save$"), imported)) << "no save dialog";
    timer.restart();
    std::shared_ptr<QMDocument> withPages;
    while (timer.elapsed() < 30000 && !(QFile::exists(imported) && (withPages = readSavedDocument(imported))))
        QThread::msleep(200);
    ASSERT_TRUE(withPages) << "nothing was saved";
    const auto &pages = withPages->desks().front()->canvases();
    // The original canvas plus two pages. A canvas left behind by the cancelled import would also
    // show up here as a fourth.
    ASSERT_EQ(pages.size(), 3u) << "one canvas per page beside the first";
    // Starts at 1 because canvas 0 is the original one, which does not have the pages' size to
    // check.
    for (std::size_t i = 1; i < pages.size(); ++i)
        EXPECT_EQ(pages[i]->size(), qm::Size(200, 100)) << i;
}

} // namespace
