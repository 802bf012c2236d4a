#pragma once

#include <QString>

// The observer of one export run: the canvases, their exporters and the writing step report
// their progress through it and ask it whether to stop. Every operation does nothing by
// default, so an observer implements only what it shows. Main thread only.
class QMCanvasExporterDelegate {
public:
    virtual ~QMCanvasExporterDelegate() = default;

    virtual void willGenerateResourcesWithCanvases(int canvasCount) { (void)canvasCount; }
    virtual void willExportCanvasOfName(const QString &canvasName, int exporterCount)
    {
        (void)canvasName;
        (void)exporterCount;
    }
    // Asked before each exporter of a canvas, each frame of a sequence and each file written.
    virtual bool exportShouldCancel() { return false; }
    virtual void willUseExporterWithFrames(int frameCount) { (void)frameCount; }
    virtual void didGenerateFrameWithinExporter() {}
    virtual void didEndUsingExporter() {}
    virtual void didEndExportingCanvas() {}
    virtual void didEndGeneratingResources() {}
    virtual void willSaveResources(int fileCount) { (void)fileCount; }
    virtual void didSaveResource() {}
    virtual void didEndSavingResources() {}
    // Something was not exported (an export size out of range, a name that leaves the folder,
    // two files of one name, a codec that failed): the message says what, for the user.
    virtual void exportDidReportProblem(const QString &message) { (void)message; }
};
