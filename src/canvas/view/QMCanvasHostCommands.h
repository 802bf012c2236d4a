#pragma once

#include <optional>

#include <QByteArray>
#include <QStringList>

class QMCanvasView;
class QMDocument;
class QObject;

// Lines on standard input that end-to-end tests send to the canvas host, each answered by
// one line on standard output: "tool N" (ok), "point X Y" (the window point of that point of
// the selected canvas: "point x y"), "archive" (the document's archive: "archive <base64>"),
// "graphics" (the selected canvas's top-level graphics: "graphics x,y,w,h,selected ..."),
// "undo" and "redo" (ok), "state" ("state A E": A 1 while the view has the keyboard in the
// active window, E 1 while a text is edited in place). The mouse itself comes from the display.
namespace QMCanvasHostCommands {
void listen(QObject *parent, QMCanvasView *view, QMDocument *document);
// The desk's commands: "desk" ("desk zoom x,y,w,h ..." with every canvas's bounds in desk
// order), "deskpoint X Y" (the window point of a desk point), "setbounds I X Y W H" (canvas
// I's bounds through the model), "guides" (the selected canvas's guides: "guides
// x1,y1,x2,y2 ..."), "removeguide I" (through the model). None for other commands.
std::optional<QByteArray> answerDeskCommand(QMCanvasView *view, QMDocument *document, const QStringList &words);
}
