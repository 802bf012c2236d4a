// Text edited in place in the canvas host with real X input: a double click on the text and
// typing with xdotool leave the canvas the same edit through the model leaves, one undo step
// per keystroke.
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/XSessionTestSupport.h"
#include "document/CanvasTestSupport.h"
#include "library/QMFont.h"
#include "platform/KeyedArchiver.h"

namespace {

class CanvasHostTextEditingTest : public CanvasTest {
protected:
    // The host's answer to a command, without its first word.
    QByteArray ask(const QByteArray &command)
    {
        host->write(command + '\n');
        const QByteArray word = command.split(' ').front();
        for (const QDeadlineTimer deadline(20000); !deadline.hasExpired();) {
            if (!host->canReadLine())
                host->waitForReadyRead(200);
            while (host->canReadLine()) {
                const QByteArray line = host->readLine().trimmed();
                if (word == "undo" && line == "ok")
                    return line;
                if (line.startsWith(word + ' '))
                    return line.mid(word.size() + 1);
            }
        }
        return {};
    }
    // The host's first canvas, archived alone.
    QByteArray hostCanvas()
    {
        const auto shown = QMDocument::makeDocument();
        if (!shown->readFromData(QByteArray::fromBase64(ask("archive"))))
            return {};
        return qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(shown->desks().front()->canvases().front()));
    }
    QByteArray modelCanvasWithText(const QString &string)
    {
        text->setText(string);
        return qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(canvas));
    }

    QProcess *host = nullptr;
    std::shared_ptr<QMRectangle> text;
};

TEST_F(CanvasHostTextEditingTest, TypingIntoADoubleClickedTextEditsItKeystrokeByKeystroke)
{
    qmtest::XSession session;
    if (!session.isRunning())
        GTEST_SKIP() << session.error().toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QMDocument::registerArchiveClasses();
    text = addRectangle(20, 20, 200, 60);
    text->setText(QStringLiteral("Harbour"));
    text->setFontSize(16);
    text->setFont(QMFont::fontByName(QStringLiteral("DejaVu Sans")));
    document->beginChanges();
    desk->setSingleSelectedCanvas(canvas);
    canvas->setSelection(setOf({text}));
    document->endChanges();
    const QString input = folder.filePath(QStringLiteral("text-doc"));
    ASSERT_TRUE(document->writeToPath(input, QMDocument::packageType()));

    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QM_CANVAS_HOST_COMMANDS"), QStringLiteral("1"));
    host = session.start(QStringLiteral(QM_PROGRAM), {input}, extra);
    const quint64 window = session.waitForWindow(QStringLiteral("text-doc"), 90000);
    ASSERT_NE(window, 0u) << host->readAllStandardError().toStdString();
    const QPoint origin = session.windowGeometry(window).topLeft();
    session.focus(window);
    // Right of the first line's last letter: the insertion point goes to the end. The host
    // fits the desk at start; wait until the text stays put.
    QPoint target;
    for (int i = 0; i < 40; ++i) {
        qmtest::XSession::settle(250);
        const QList<QByteArray> words = ask("point 190 70").split(' ');
        const QPoint now = words.size() == 2 ? origin + QPoint(words[0].toInt(), words[1].toInt()) : QPoint();
        if (now == target && !now.isNull())
            break;
        target = now;
    }
    ASSERT_FALSE(target.isNull());
    const QByteArray before = hostCanvas();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(before, modelCanvasWithText(QStringLiteral("Harbour")));

    ASSERT_TRUE(session.mouseMove(target));
    ASSERT_TRUE(session.xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                 QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
    qmtest::XSession::settle(500);
    for (const QString &letter : {QStringLiteral("s"), QStringLiteral("!"), QStringLiteral("?")}) {
        ASSERT_TRUE(session.type(letter));
        qmtest::XSession::settle(150);
    }
    qmtest::XSession::settle(300);
    EXPECT_EQ(hostCanvas(), modelCanvasWithText(QStringLiteral("Harbours!?")));
    // One undo takes back the last keystroke only.
    ask("undo");
    EXPECT_EQ(hostCanvas(), modelCanvasWithText(QStringLiteral("Harbours!")));
    EXPECT_EQ(host->state(), QProcess::Running) << host->readAllStandardError().toStdString();
}

} // namespace
