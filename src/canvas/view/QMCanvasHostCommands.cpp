/*
 * Takes commands from standard input as the bytes arrive and answers them on standard output. The
 * handler that listen() connects collects bytes until a line is complete and passes it to
 * answerHostCommand(), which offers the words to answerDeskCommand() first and then tries its own
 * commands. A line that matches no command, has the wrong number of words or needs a canvas that
 * isn't there is answered with "error".
 */
#include "canvas/view/QMCanvasHostCommands.h"

#include <cstdio>

#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <unistd.h>

#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPathGraphic.h"

namespace {
void answerHostCommand(QMCanvasView *view, QMDocument *document, const QString &line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QByteArray reply = "error";
    // A reply from here is final, even when it is "error"; only an empty optional lets the
    // commands below have their turn.
    if (auto desk = QMCanvasHostCommands::answerDeskCommand(view, document, words)) {
        reply = *desk;
    } else if (words.size() == 2 && words[0] == QLatin1String("tool")) {
        view->setTool(words[1].toInt());
        reply = "ok";
    } else if (words.size() == 3 && words[0] == QLatin1String("point") && view->desk()) {
        // Without a single selected canvas the first one of the desk serves; on an empty desk the
        // pointer stays null and the reply stays "error".
        QMCanvas *canvas = view->desk()->singleSelectedCanvas().get();
        if (!canvas && !view->desk()->canvases().empty())
            canvas = view->desk()->canvases().front().get();
        if (canvas) {
            const QPointF widget = view->widgetPointForViewPoint(
                view->geometry()->viewPointForModelPoint(qm::Point(words[1].toDouble(), words[2].toDouble()), *canvas));
            // Relative to the top left of the top-level window, not to the screen, and rounded to
            // whole pixels.
            const QPoint window = view->mapTo(view->window(), widget.toPoint());
            reply = QByteArray("point ") + QByteArray::number(window.x()) + ' ' + QByteArray::number(window.y());
        }
    } else if (words.size() == 1 && words[0] == QLatin1String("archive")) {
        reply = QByteArray("archive ") + document->archivedData().toBase64();
    } else if (words.size() == 1 && words[0] == QLatin1String("graphics") && view->desk()
               && view->desk()->singleSelectedCanvas()) {
        const QMCanvas &canvas = *view->desk()->singleSelectedCanvas();
        reply = "graphics";
        for (const auto &graphic : canvas.rootGroup()->shapesAndGroupsAndFrames()) {
            // A selected graphic of 10 by 20 at the canvas origin adds " 0,0,10,20,1".
            const qm::Rect r = graphic->rectInCanvasSpace();
            reply += ' ' + QByteArray::number(r.minX()) + ',' + QByteArray::number(r.minY()) + ','
                     + QByteArray::number(r.width()) + ',' + QByteArray::number(r.height()) + ','
                     + (canvas.selection().contains(graphic) ? '1' : '0');
        }
    } else if (words.size() == 1 && words[0] == QLatin1String("state")) {
        // The focus may also sit in a child of the view, which counts as the view having the
        // keyboard.
        const bool keys = view->window()->isActiveWindow() && QApplication::focusWidget()
                          && (QApplication::focusWidget() == view || view->isAncestorOf(QApplication::focusWidget()));
        reply = QByteArray("state ") + (keys ? '1' : '0') + ' ' + (view->editedText() ? '1' : '0');
    } else if (words.size() == 1 && words[0] == QLatin1String("undo")) {
        document->undoManager()->undo();
        reply = "ok";
    } else if (words.size() == 1 && words[0] == QLatin1String("redo")) {
        document->undoManager()->redo();
        reply = "ok";
    }
    std::fwrite(reply.constData(), 1, std::size_t(reply.size()), stdout);
    std::fputc('\n', stdout);
    // Output to a pipe is buffered in blocks, so without the flush the sender could wait for a
    // reply that is still held here.
    std::fflush(stdout);
}
} // namespace

void QMCanvasHostCommands::listen(QObject *parent, QMCanvasView *view, QMDocument *document)
{
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, parent);
    // Outlives this call because a line can be spread over several reads; it is deleted together
    // with the notifier.
    auto *pending = new QByteArray;
    QObject::connect(notifier, &QObject::destroyed, [pending] { delete pending; });
    QObject::connect(notifier, &QSocketNotifier::activated, [=] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            // At the end of input the descriptor stays readable, so the notifier would otherwise
            // fire without end.
            notifier->setEnabled(false);
            return;
        }
        pending->append(buffer, int(n));
        // A runaway line is dropped rather than kept growing.
        if (pending->size() > 65536)
            pending->clear();
        // One read may bring several lines or only a part of one; whatever follows the last line
        // break waits for the next read. An empty line is answered too, with "error".
        for (qsizetype end; (end = pending->indexOf('\n')) >= 0;) {
            const QString line = QString::fromUtf8(pending->left(end)).trimmed();
            pending->remove(0, end + 1);
            answerHostCommand(view, document, line);
        }
    });
}
