#pragma once

class QMCanvasView;
class QMDocument;
class QObject;

// Lines on standard input that end-to-end tests send to the canvas host, each answered by
// one line on standard output: "tool N" (ok), "point X Y" (the window point of that point of
// the selected canvas: "point x y"), "archive" (the document's archive: "archive <base64>"),
// "graphics" (the selected canvas's top-level graphics: "graphics x,y,w,h,selected ..."),
// "undo" (ok). The mouse itself comes from the display.
namespace QMCanvasHostCommands {
void listen(QObject *parent, QMCanvasView *view, QMDocument *document);
}
