// The import progress sheet in the application window under Xvfb: importing a large drawing
// shows the sheet over the window, and Cancel, clicked with real X input while the import runs,
// leaves the document as it was.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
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

std::shared_ptr<QMDocument> readSavedDocument(const QString &path)
{
    return QMDocument::makeDocumentWithContentsOfPath(path, QMDocument::flatType());
}

TEST(ProgressSheetEndToEnd, CancelDuringALargeImportLeavesTheDocumentAsItWas)
{
    QMInstallApplicationServices();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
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
    file.close();

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    const QString mapPath = folder.filePath(QStringLiteral("geometry.txt"));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QM_WINDOW_GEOMETRY_FILE"), mapPath);
    extra.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    QProcess *program = session.start(QStringLiteral(QM_PROGRAM), {saved}, extra);
    ASSERT_TRUE(program);
    ASSERT_FALSE(qmtest::waitForGeometryMap(mapPath).isEmpty())
        << "no window; it said: " << program->readAllStandardError().toStdString();
    const quint64 window = session.waitForWindow(QStringLiteral("^box.qmvd$"));
    ASSERT_NE(window, 0u);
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
    const quint64 sheet = session.waitForWindow(QStringLiteral("^Progress$"), 5000);
    ASSERT_NE(sheet, 0u) << "the sheet is not on screen";
    const QRect windowFrame = session.windowGeometry(window);
    const QRect sheetFrame = session.windowGeometry(sheet);
    EXPECT_TRUE(windowFrame.contains(sheetFrame.center())) << "the sheet is not over its window";
    ASSERT_TRUE(session.click(map.value(QStringLiteral("progressCancel")).center()));

    // The import stops and the sheet goes.
    QElapsedTimer timer;
    timer.start();
    while (session.waitForWindow(QStringLiteral("^Progress$"), 200) != 0 && timer.elapsed() < 120000)
        QThread::msleep(200);
    ASSERT_EQ(session.waitForWindow(QStringLiteral("^Progress$"), 200), 0u) << "the sheet stayed";
    QThread::msleep(500);

    // What the window holds now, saved elsewhere, is the document as it was.
    const QString copy = folder.filePath(QStringLiteral("after.qmvd"));
    session.focus(window);
    session.key(QStringLiteral("ctrl+shift+s"));
    ASSERT_TRUE(session.fillFileDialog(QStringLiteral("^Save$"), copy)) << "no save dialog";
    timer.restart();
    std::shared_ptr<QMDocument> after;
    while (timer.elapsed() < 30000 && !(QFile::exists(copy) && (after = readSavedDocument(copy))))
        QThread::msleep(200);
    ASSERT_TRUE(after) << "nothing was saved";
    ASSERT_EQ(after->desks().size(), 1u);
    const auto &canvases = after->desks().front()->canvases();
    ASSERT_EQ(canvases.size(), 1u) << "the imported canvas stayed";
    const auto shapes = canvases.front()->rootGroup()->shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_TRUE(dynamic_cast<QMRectangle *>(shapes.front().get()));
}

} // namespace
