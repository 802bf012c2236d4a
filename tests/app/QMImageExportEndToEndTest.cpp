// Image export in the application window under Xvfb with real X input, in one window start:
// the selected canvas gets an exporter from the inspector's export header, its settings
// popover turns it into a PDF and another row into an animated GIF over a number variable,
// each change one undo step, and File ▸ Export writes the files the rows name through the
// export sheet, checked by identify, gifsicle, pdfinfo and xmllint; the exported SVG through
// rsvg-convert and the window's canvas are compared with the bar the test draws.
#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "common/ExternalTool.h"
#include "common/XSessionTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "export/QMCanvasExporterPDF.h"
#include "export/QMCanvasExporterPNG.h"
#include "export/QMCanvasExporterSVG.h"
#include "export/QMCanvasExporterSequenceGIF.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"

namespace {

class ImageExportWindowTest : public qmtest::ApplicationWindowTest {
protected:
    // The saved document's exporters, each as its class, suffix and (for sequences) variable.
    QStringList savedExporters(const QString &file) const
    {
        QStringList described;
        auto document = QMDocument::makeDocumentWithContentsOfPath(file, QMDocument::flatType());
        if (!document)
            return {QStringLiteral("(unreadable)")};
        for (const auto &exporter : document->desks().front()->canvases().front()->exporters()) {
            const auto *e = dynamic_cast<const QMCanvasExporterInterface *>(exporter.get());
            QString text = exporter->archiveClassName() + QLatin1Char(':') + (e ? e->suffix() : QString());
            if (const auto *sequence = dynamic_cast<const QMCanvasExporterSequence *>(exporter.get()))
                text += QLatin1Char(':') + (sequence->variable() ? sequence->variable()->name() : QStringLiteral("none"));
            described << text;
        }
        described.sort();
        return described;
    }
    // Saves with the window's Ctrl+S and waits until the file holds these exporters.
    QStringList saveAndReadExporters(const qmtest::XSession &session, const QString &file, const QStringList &expected) const
    {
        session.key(QStringLiteral("ctrl+s"));
        QElapsedTimer timer;
        timer.start();
        QStringList found = savedExporters(file);
        while (found != expected && timer.elapsed() < 60000) {
            QThread::msleep(500);
            found = savedExporters(file);
        }
        return found;
    }
    // The map once it names the part, read again after the window has had time to lay out.
    qmtest::GeometryMap mapWith(const QString &part) const
    {
        QThread::msleep(600);
        return qmtest::waitForGeometryMap(mapPath(), {part}, 60000);
    }
    // Picks the item at that place (separators not counted) in a pop-up's menu, which opens
    // without an active item: the first Down reaches the first item.
    void choose(const qmtest::XSession &session, const QString &popUp, int index) const
    {
        const qmtest::GeometryMap map = mapWith(popUp);
        ASSERT_TRUE(map.contains(popUp)) << popUp.toStdString();
        session.click(map.value(popUp).center());
        // Keys go to the menu once it shows.
        ASSERT_TRUE(mapWith(popUp + QStringLiteral("Menu")).contains(popUp + QStringLiteral("Menu")));
        for (int i = 0; i <= index; ++i)
            session.key(QStringLiteral("Down"));
        session.key(QStringLiteral("Return"));
        QThread::msleep(800);
    }
};

TEST_F(ImageExportWindowTest, ExportersChangeInThePopoverAndExportThroughTheSheet)
{
    for (const char *tool : {"identify", "gifsicle", "pdfinfo", "xmllint"})
        if (!qmtest::hasTool(QString::fromLatin1(tool)))
            GTEST_SKIP() << tool << " is missing";
    auto document = QMDocument::makeDocument();
    const auto canvas = document->desks().front()->canvases().front();
    canvas->setName(QStringLiteral("Logo"));
    canvas->setSize({100, 50});
    auto progress = document->library()->addVariableWithName(QStringLiteral("progress"), QMVariableKindNumber);
    progress->setUsage(QMLibraryItemUsageParameter);
    auto fill = QMColor::colorWithName(QStringLiteral("Bar"), qm::Color::rgb(1, 0, 0), document->library());
    document->library()->addLibraryItem(fill);
    auto bar = QMRectangle::rectangleWithCanvas(canvas.get());
    // 20 points right of and 10 below the canvas's top-left origin (y up): inside the canvas.
    bar->setAnchor({20, -40});
    bar->setFrame(qm::Rect(0, 0, 60, 30));
    bar->setFill(fill);
    canvas->rootGroup()->addGraphic(bar);
    canvas->setExporters({QMCanvasExporter::exporterWithSuffix<QMCanvasExporterPNG>(QString(QLatin1String("")), 1, 0),
                          QMCanvasExporter::exporterWithSuffix<QMCanvasExporterSVG>(QString(QLatin1String("")), 1, 0)});
    document->desks().front()->setSelectedCanvases({canvas});
    const QString saved = path(QStringLiteral("logo.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
    const QString id = canvas->identifier();
    const QString png = QStringLiteral("QMCanvasExporterPNG:"), svg = QStringLiteral("QMCanvasExporterSVG:"),
                  pdf = QStringLiteral("QMCanvasExporterPDF:");

    qmtest::XSession session({1400, 1000});
    const auto expectSaved = [&](const QStringList &expected) {
        EXPECT_EQ(saveAndReadExporters(session, saved, expected), expected);
    };
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    QProcess *window = session.start(QStringLiteral(QM_PROGRAM), {saved}, windowEnvironment());
    ASSERT_TRUE(window);
    qmtest::GeometryMap map = qmtest::waitForGeometryMap(mapPath(), {QStringLiteral("exportAddButton")});
    ASSERT_FALSE(map.isEmpty()) << window->readAllStandardError().toStdString();
    const quint64 windowId = session.waitForWindow(QStringLiteral("logo.qmvd"));
    ASSERT_NE(windowId, 0u);
    session.focus(windowId);
    QThread::msleep(1500);

    // The header adds "@2x" and opens its settings; PDF there is one undo step.
    session.click(mapWith(QStringLiteral("exportAddButton")).value(QStringLiteral("exportAddButton")).center());
    ASSERT_TRUE(mapWith(QStringLiteral("exportTypePopUp")).contains(QStringLiteral("exportTypePopUp")));
    // The box opened with it: both rows show.
    EXPECT_TRUE(mapWith(QStringLiteral("exportRow_") + id + QStringLiteral("@2x.png")).contains(QStringLiteral("exportRow_") + id + QStringLiteral("@2x.png")));
    expectSaved({png, png + "@2x", svg});
    choose(session, QStringLiteral("exportTypePopUp"), 1);
    expectSaved({pdf, png, svg});
    session.key(QStringLiteral("ctrl+z"));
    QThread::msleep(500);
    expectSaved({png, png + "@2x", svg});
    session.key(QStringLiteral("ctrl+shift+z"));
    QThread::msleep(500);
    expectSaved({pdf, png, svg});

    // The plain PNG row becomes an animated GIF over "progress": two undoable steps.
    const QString pngRow = QStringLiteral("exportRow_") + id + QStringLiteral(".png");
    map = mapWith(pngRow);
    ASSERT_TRUE(map.contains(pngRow));
    session.click(map.value(pngRow).center());
    choose(session, QStringLiteral("exportTypePopUp"), 4);
    const QString gif = QStringLiteral("QMCanvasExporterSequenceGIF::");
    expectSaved({pdf, svg, gif + "none"});
    choose(session, QStringLiteral("exportVariablePopUp"), 1);
    expectSaved({pdf, svg, gif + "progress"});
    session.key(QStringLiteral("ctrl+z"));
    QThread::msleep(500);
    expectSaved({pdf, svg, gif + "none"});
    session.key(QStringLiteral("ctrl+shift+z"));
    QThread::msleep(500);
    expectSaved({pdf, svg, gif + "progress"});

    // The rows name the files the export writes.
    map = mapWith(QStringLiteral("exportRow_") + id + QStringLiteral(".gif"));
    QStringList named;
    for (auto it = map.begin(); it != map.end(); ++it)
        if (it.key().startsWith(QLatin1String("exportRow_")))
            named << it.key().mid(10);
    named.sort();
    EXPECT_EQ(named, (QStringList{id + ".gif", id + ".pdf", id + ".svg"}));

    // File ▸ Export: the images tab of the sheet, Export, a folder.
    session.key(QStringLiteral("ctrl+e"));
    map = mapWith(QStringLiteral("exportSheetImagesTab"));
    ASSERT_TRUE(map.contains(QStringLiteral("exportSheetImagesTab")));
    session.click(map.value(QStringLiteral("exportSheetImagesTab")).center());
    QThread::msleep(1000);
    map = mapWith(QStringLiteral("exportSheetExportButton"));
    session.click(map.value(QStringLiteral("exportSheetExportButton")).center());
    const QString folder = path(QStringLiteral("exported"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(session.fillFileDialog(QStringLiteral("^Save$"), folder));
    QElapsedTimer timer;
    timer.start();
    QStringList files;
    while (timer.elapsed() < 60000) {
        files = QDir(folder).entryList(QDir::Files, QDir::Name);
        if (files.size() >= 3)
            break;
        QThread::msleep(300);
    }
    QThread::msleep(500);
    files = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, named);
    const QString gifFile = QDir(folder).filePath(id + ".gif");
    const QString gifInfo = QString::fromUtf8(qmtest::runTool(QStringLiteral("gifsicle"), {QStringLiteral("--info"), gifFile}));
    EXPECT_TRUE(gifInfo.contains(QLatin1String("10 images"))) << gifInfo.toStdString();
    EXPECT_TRUE(gifInfo.contains(QLatin1String("loop forever"))) << gifInfo.toStdString();
    EXPECT_TRUE(gifInfo.contains(QLatin1String("delay 0.05s"))) << gifInfo.toStdString();
    const QStringList frames = QString::fromUtf8(qmtest::runTool(QStringLiteral("identify"), {gifFile})).split(
        QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(frames.size(), 10);
    EXPECT_TRUE(frames.front().contains(QLatin1String("GIF 100x50"))) << frames.front().toStdString();
    const QString pdfInfo = QString::fromUtf8(qmtest::runTool(QStringLiteral("pdfinfo"), {QDir(folder).filePath(id + ".pdf")}));
    EXPECT_TRUE(pdfInfo.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b")))) << pdfInfo.toStdString();
    EXPECT_TRUE(pdfInfo.contains(QRegularExpression(QStringLiteral("Page size:\\s+100 x 50 pts")))) << pdfInfo.toStdString();
    EXPECT_FALSE(qmtest::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QDir(folder).filePath(id + ".svg")}).isNull());
    // The exported SVG, drawn by rsvg-convert on white at 4×, against the bar the test draws.
    const QString svgPicture = path(QStringLiteral("logo-svg.png"));
    ASSERT_FALSE(qmtest::runTool(QStringLiteral("rsvg-convert"), {QStringLiteral("-z"), QStringLiteral("4"), QStringLiteral("-b"),
                                                                  QStringLiteral("white"), QStringLiteral("-o"), svgPicture,
                                                                  QDir(folder).filePath(id + ".svg")})
                     .isNull());
    const QImage drawnSvg = QImage(svgPicture).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(drawnSvg.size(), QSize(400, 200));
    qmtest::expectScreenShowsBoxes(drawnSvg, drawnSvg.rect(), {{QRect(80, 40, 240, 120), Qt::red}}, "the exported SVG");
    // The window after all of it: the canvas, found by its white, shows the bar where the test
    // draws it.
    session.focus(windowId);
    session.key(QStringLiteral("Escape")); // an open settings popover could cover the canvas
    QThread::msleep(1000);
    const QImage shot = session.screenshot();
    const QRect canvasArea = mapWith(QStringLiteral("canvasView")).value(QStringLiteral("canvasView")).intersected(shot.rect());
    const QRect page = qmtest::colourArea(shot, canvasArea, qRgb(255, 255, 255), 0);
    ASSERT_FALSE(page.isEmpty()) << "no white canvas on the screen";
    const double zoom = page.width() / 100.0;
    EXPECT_NEAR(page.height(), 50 * zoom, 2);
    const auto at = [&](double v) { return int(std::lround(v * zoom)); };
    qmtest::expectScreenShowsBoxes(shot, canvasArea,
                                   {{QRect(page.left() + at(20), page.top() + at(10), at(60), at(30)), Qt::red}}, "the canvas");
    window->terminate();
    window->waitForFinished(10000);
}

} // namespace
