#pragma once

// Connects the document's export commands to this module at start-up, and registers the frame
// sequences' archive classes: a fresh progress controller for every export, the document
// renderer with the exported canvases, the Stylebook's and the SVG generator's files, one
// canvas's data as PNG, TIFF, PDF or EPS, and the writer of the files.
class QMExportCommands {
public:
    QMExportCommands() = delete;

    static void install();
};
