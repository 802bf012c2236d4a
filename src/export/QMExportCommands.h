#pragma once

#include <QByteArray>
#include <QString>

class QMCanvas;

// Connects the document's export commands to this module at start-up (and registers the frame
// sequences' archive classes): a fresh progress
// controller for every export, the document renderer with the exported canvases, the
// Stylebook's and the SVG generator's files, and one canvas's data as PNG, TIFF, PDF or EPS.
class QMExportCommands {
public:
    static void install();
    // The user's full name from the password database (its first comma field); empty when unknown.
    static QString userFullName();
    // A canvas as a PNG or TIFF file through its renderer, with the background when the canvas
    // exports it; an opaque image is written without alpha. Empty when it cannot be drawn.
    static QByteArray bitmapDataOfCanvas(QMCanvas &canvas, bool tiff, double scale);
    // One PDF page of the canvas with its name as title, the user as author and the product
    // with its version as creator.
    static QByteArray pdfDataOfCanvas(QMCanvas &canvas, double scale);
    static QString creatorName();
};
