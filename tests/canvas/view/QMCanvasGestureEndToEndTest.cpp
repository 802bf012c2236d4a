// Drawing, copying and selecting in the canvas host with real X input; after each gesture
// the document equals the same edit made through the model, and one undo restores it.
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/XSessionTestSupport.h"
#include "document/CanvasTestSupport.h"
#include "document/QMDesk.h"
#include "graphics/QMRectangle.h"

using qm::Point;
using qm::Rect;

namespace {

class CanvasGestureEndToEndTest : public CanvasTest {
protected:
    // The host's one-line answer to a command, without its first word.
    QByteArray ask(QProcess *host, const QByteArray &command)
    {
        host->write(command + '\n');
        const QDeadlineTimer deadline(20000);
        const QByteArray word = command.split(' ').front();
        while (!deadline.hasExpired()) {
            if (!host->canReadLine())
                host->waitForReadyRead(200);
            while (host->canReadLine()) {
                const QByteArray line = host->readLine().trimmed();
                if (line == "ok" && word != "point" && word != "archive")
                    return line;
                if (line.startsWith(word + ' '))
                    return line.mid(word.size() + 1);
            }
        }
        return {};
    }
    QPoint screenPoint(QProcess *host, Point canvasPoint)
    {
        const QList<QByteArray> words = ask(host, "point " + QByteArray::number(canvasPoint.x) + ' '
                                                      + QByteArray::number(canvasPoint.y))
                                            .split(' ');
        return words.size() == 2 ? origin + QPoint(words[0].toInt(), words[1].toInt()) : QPoint();
    }
    QByteArray archive(QProcess *host) { return QByteArray::fromBase64(ask(host, "archive")); }
    // The archive after the edit made through the model on a document read from `from`.
    QByteArray editedThroughModel(const QByteArray &from, const std::function<void(QMCanvas &)> &edit)
    {
        EXPECT_TRUE(document->readFromData(from));
        QMCanvas &c = *document->selectedDesk()->canvases().front();
        c.beginChanges();
        edit(c);
        c.endChanges();
        return document->archivedData();
    }
    std::shared_ptr<QMRectangle> addStyledRectangle(QMCanvas &c, const Rect &frame)
    {
        auto rectangle = QMRectangle::rectangleWithCanvas(&c);
        if (c.templateGraphic())
            rectangle->takeStyleFromGraphic(*c.templateGraphic());
        c.activeGroup()->addGraphic(rectangle);
        rectangle->setFrame(frame);
        c.setSelection({rectangle});
        return rectangle;
    }
    // Checks the gesture's archive against the model's and that undo gives `before` back;
    // then the gesture is made again so that the next one starts from its result.
    void checkGesture(QProcess *host, const char *what, const QByteArray &before, const QByteArray &expected,
                      const std::function<void()> &gesture)
    {
        gesture();
        XSession::settle(300);
        EXPECT_EQ(archive(host), expected) << what;
        ask(host, "undo");
        EXPECT_EQ(archive(host), before) << what << ": undo";
        gesture();
        XSession::settle(300);
    }
    using XSession = qmtest::XSession;
    QPoint origin;
};

TEST_F(CanvasGestureEndToEndTest, DrawASquareCopyWithOptionAndSelectWithABand)
{
    qmtest::XSession session;
    if (!session.isRunning())
        GTEST_SKIP() << session.error().toStdString();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("blank.svg"));
    {
        QFile svg(file);
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\"></svg>");
    }
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QM_CANVAS_HOST_COMMANDS"), QStringLiteral("1"));
    QProcess *host = session.start(QStringLiteral(QM_PROGRAM), {file}, extra);
    const quint64 window = session.waitForWindow(QStringLiteral("blank\\.svg"));
    ASSERT_NE(window, 0u) << host->readAllStandardError().toStdString();
    origin = session.windowGeometry(window).topLeft();
    session.focus(window);
    XSession::settle(500);

    const QByteArray initial = archive(host);
    ASSERT_FALSE(initial.isEmpty());
    const auto dragCanvas = [&](Point from, Point to) {
        ASSERT_TRUE(session.drag(screenPoint(host, from), screenPoint(host, to)));
    };

    ask(host, "tool 1");
    const QByteArray drawn = editedThroughModel(initial, [&](QMCanvas &c) { addStyledRectangle(c, {40, 40, 100, 60}); });
    checkGesture(host, "rectangle", initial, drawn, [&] {
        ask(host, "tool 1");
        dragCanvas({40, 40}, {140, 100});
    });

    const QByteArray squared =
        editedThroughModel(drawn, [&](QMCanvas &c) { addStyledRectangle(c, {180, 40, 60, 60}); });
    checkGesture(host, "square", drawn, squared, [&] {
        ask(host, "tool 1");
        session.keyDown(QStringLiteral("shift"));
        dragCanvas({180, 40}, {230, 100});
        session.keyUp(QStringLiteral("shift"));
    });

    const QByteArray copied = editedThroughModel(squared, [&](QMCanvas &c) {
        const auto first = c.rootGroup()->shapesAndGroupsAndFrames().front();
        const auto data = QMDocument::pasteboardDataWithGraphics({first}, document->library());
        const auto added = document->addGraphicsWithPasteboardData(data, true, 0, false);
        ASSERT_EQ(added.size(), 1u);
        added.front()->moveByOffset({20, 80});
    });
    checkGesture(host, "copy", squared, copied, [&] {
        session.keyDown(QStringLiteral("alt"));
        dragCanvas({60, 60}, {80, 140});
        session.keyUp(QStringLiteral("alt"));
    });

    const QByteArray banded = editedThroughModel(copied, [&](QMCanvas &c) {
        QMCanvas::GraphicSet all;
        for (const auto &graphic : c.rootGroup()->shapesAndGroupsAndFrames())
            if (graphic->rectInCanvasSpace().maxY() <= 100)
                all.insert(graphic);
        c.setSelection(all);
    });
    checkGesture(host, "band", copied, banded, [&] { dragCanvas({10, 10}, {250, 110}); });
}

} // namespace
