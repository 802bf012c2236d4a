/*
 * Gives export tests a document with the needed generators installed, a short way to run one
 * exporter, and a delegate that logs the run. A test makes an exporter, passes it to run, which
 * builds a renderer for the target canvas and returns the named resources, and can then write
 * those to a temporary folder. Passing the recording delegate lets it check the order of messages
 * or stop the export.
 */
#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QTemporaryDir>

#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "canvas/render/QMDocumentRenderer.h"
#include "canvas/render/RenderTestSupport.h"
#include "codegen/web/QMCodeSVG.h"
#include "common/ExternalTool.h"
#include "document/QMCanvasExporterDelegate.h"
#include "export/QMCanvasExporterGIF.h"
#include "export/QMCanvasExporterPDF.h"
#include "export/QMCanvasExporterPNG.h"
#include "export/QMCanvasExporterSVG.h"
#include "export/QMCanvasExporterTIFF.h"
#include "export/QMExporters.h"
#include "platform/qt/QtImage.h"

// Every message of an export run, in order, as one word each ("cancel?" for exportShouldCancel).
class RecordingExporterDelegate : public QMCanvasExporterDelegate {
public:
    std::vector<QString> calls;
    // Kept apart from calls, so that a reported problem does not disturb the expected sequence of
    // messages.
    std::vector<QString> problems;
    int cancelAfterQuestions = -1; // answers YES from this question on; -1 never

    void willGenerateResourcesWithCanvases(int n) override { calls.push_back(QStringLiteral("generate %1").arg(n)); }
    void willExportCanvasOfName(const QString &name, int n) override
    {
        calls.push_back(QStringLiteral("canvas %1 %2").arg(name).arg(n));
    }
    bool exportShouldCancel() override
    {
        calls.push_back(QStringLiteral("cancel?"));
        // The counter is compared before it is stepped: 2 lets two questions pass and cancels at
        // the third, and 0 cancels at the first. While the limit is negative the counter does not
        // advance.
        return cancelAfterQuestions >= 0 && questions++ >= cancelAfterQuestions;
    }
    void willUseExporterWithFrames(int n) override { calls.push_back(QStringLiteral("frames %1").arg(n)); }
    void didGenerateFrameWithinExporter() override { calls.push_back(QStringLiteral("frame")); }
    void didEndUsingExporter() override { calls.push_back(QStringLiteral("end exporter")); }
    void didEndExportingCanvas() override { calls.push_back(QStringLiteral("end canvas")); }
    void willSaveResources(int n) override { calls.push_back(QStringLiteral("save %1").arg(n)); }
    void didSaveResource() override { calls.push_back(QStringLiteral("saved")); }
    void didEndSavingResources() override { calls.push_back(QStringLiteral("end saving")); }
    void exportDidReportProblem(const QString &message) override { problems.push_back(message); }

private:
    int questions = 0;
};

// A document with the renderers, the bytecode, the SVG generator and the exporters installed.
class ExportTest : public RenderTest {
protected:
    void SetUp() override
    {
        QMExporters::install();
        RenderTest::SetUp();
        QMBytecodeSymbolCompiler::install();
        QMCodeSVG::install();
    }
    void TearDown() override
    {
        // The compiler goes before the exporters, the reverse of their order in SetUp, and the
        // base fixture is torn down last.
        QMBytecodeSymbolCompiler::uninstall();
        QMExporters::uninstall();
        RenderTest::TearDown();
    }

    template <class T>
    static std::shared_ptr<T> exporter(const QString &suffix, double size, int sizeType = 0)
    {
        return QMCanvasExporter::exporterWithSuffix<T>(suffix, size, sizeType);
    }
    // The export's document renderer, with the canvases included.
    std::shared_ptr<QMDocumentRenderer> exportRenderer(std::vector<QMCanvas *> canvases = {})
    {
        // An empty list stands for the fixture's own canvas. The raw pointers keep no canvas
        // alive.
        if (canvases.empty())
            canvases.push_back(canvas.get());
        return QMDocumentRenderer::rendererWithDocument(*document, canvases);
    }
    QMExportResources run(const QMCanvasExporterInterface &e, QMCanvas *target = nullptr,
                          QMCanvasExporterDelegate *delegate = nullptr)
    {
        QMCanvas &c = target ? *target : *canvas;
        // The renderer is made anew for each run and includes just the target canvas.
        return e.resourcesForCanvas(c, *exportRenderer({&c}), delegate);
    }
    // The files written into a new folder; the folder lives as long as the test.
    QString writeAll(const QMExportResources &resources)
    {
        for (const auto &[name, data] : resources) {
            // Opening for writing truncates, so a repeated name replaces the earlier file. Each
            // file is closed at the end of its iteration, before the path is returned.
            QFile file(folder.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
            file.write(data);
        }
        return folder.path();
    }
    QTemporaryDir folder;
};
