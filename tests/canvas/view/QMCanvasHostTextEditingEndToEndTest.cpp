// Text edited in place in the canvas host with real X input: a double click on the text and
// typing with xdotool leave the canvas the same edit through the model leaves, one undo step
// per keystroke.
#include <QDeadlineTimer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "CanvasHostTestSupport.h"
#include "library/QMFont.h"
#include "library/QMLibrary.h"
#include "platform/KeyedArchiver.h"

namespace {

class CanvasHostTextEditingTest : public CanvasHostTest {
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
    // Asks again until the answer passes the check; false when it does not within 30 s.
    template <typename Check>
    bool waitForAnswer(const QByteArray &command, Check &&check)
    {
        for (QDeadlineTimer deadline(30000); !deadline.hasExpired(); qmtest::XSession::settle(100))
            if (check(ask(command)))
                return true;
        return false;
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

    QPoint screenPoint(const QPoint &origin, qm::Point canvasPoint)
    {
        const QList<QByteArray> words =
            ask("point " + QByteArray::number(canvasPoint.x) + ' ' + QByteArray::number(canvasPoint.y)).split(' ');
        return words.size() == 2 ? origin + QPoint(words[0].toInt(), words[1].toInt()) : QPoint();
    }
    // The screen over the text box against the text drawn here at the zoom, black on white,
    // left and top aligned from the box's corner: the editor shows it, the canvas under it
    // does not.
    // Polls until the screen shows the text (the editor repaints after the model changed).
    void expectScreenShowsText(const QPoint &origin, const QString &string)
    {
        const qm::Rect box = text->rectInCanvasSpace();
        const QPoint topLeft = screenPoint(origin, {box.minX(), box.maxY()});
        const QPoint topRight = screenPoint(origin, {box.maxX(), box.maxY()});
        const double zoom = double(topRight.x() - topLeft.x()) / box.width();
        ASSERT_GT(zoom, 0);
        const QSize size(int(box.width() * zoom), int(box.height() * zoom));
        QImage expected(size, QImage::Format_ARGB32);
        expected.fill(Qt::white);
        {
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(int(std::lround(16 * zoom)));
            font.setHintingPreference(QFont::PreferNoHinting);
            QTextDocument layout;
            layout.setDocumentMargin(0);
            layout.setUseDesignMetrics(true);
            layout.setDefaultFont(font);
            layout.setTextWidth(size.width());
            layout.setPlainText(string);
            QPainter painter(&expected);
            layout.drawContents(&painter);
        }
        // Inside the selection outline; the caret and antialiasing make a few pixels apart.
        int ink = 0, apart = 0;
        for (QDeadlineTimer deadline(30000);; qmtest::XSession::settle(200)) {
            const QImage shown = session.screenshot(QRect(topLeft, size));
            ASSERT_EQ(shown.size(), size);
            ink = apart = 0;
            for (int y = 3; y < size.height() - 3; ++y)
                for (int x = 3; x < size.width() - 3; ++x) {
                    const int want = qGray(expected.pixel(x, y)), got = qGray(shown.pixel(x, y));
                    ink += want < 128;
                    apart += std::abs(want - got) > 96;
                }
            if (apart <= ink / 6 || deadline.hasExpired())
                break;
        }
        ASSERT_GT(ink, 50) << "the picture has text";
        EXPECT_LE(apart, ink / 6) << apart << " of " << ink;
    }

    QProcess *host = nullptr;
    std::shared_ptr<QMRectangle> text;
};

TEST_F(CanvasHostTextEditingTest, TypingIntoADoubleClickedTextEditsItKeystrokeByKeystroke)
{
    text = addRectangle(20, 20, 200, 60);
    text->setText(QStringLiteral("Harbour"));
    text->setFontSize(16);
    text->setFont(QMFont::fontByName(QStringLiteral("DejaVu Sans")));
    text->setHorizontalAlignment(0);
    text->setVerticalAlignment(0);
    text->setFontColor(document->library()->addColorWithName(QStringLiteral("Ink"), qm::Color::rgb(0, 0, 0)));
    text->setFill(document->library()->addColorWithName(QStringLiteral("Paper"), qm::Color::rgb(1, 1, 1)));
    document->beginChanges();
    desk->setSingleSelectedCanvas(canvas);
    canvas->setSelection(setOf({text}));
    document->endChanges();
    const QString input = folder.filePath(QStringLiteral("text-doc"));
    ASSERT_TRUE(document->writeToPath(input, QMDocument::packageType()));

    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QM_CANVAS_HOST_COMMANDS"), QStringLiteral("1"));
    const QTemporaryDir settings;
    ASSERT_TRUE(giveHostSettingsOfItsOwn(settings, extra));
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
    ASSERT_TRUE(waitForAnswer("state", [](const QByteArray &state) { return state.endsWith(" 1"); }))
        << "the double click opened no editor";
    // Each letter once the one before it reached the model.
    QString typed = QStringLiteral("Harbour");
    for (const QString &letter : {QStringLiteral("s"), QStringLiteral("!"), QStringLiteral("?")}) {
        ASSERT_TRUE(session.type(letter));
        typed += letter;
        const QByteArray expected = modelCanvasWithText(typed);
        bool reached = false;
        for (QDeadlineTimer deadline(30000); !reached && !deadline.hasExpired(); qmtest::XSession::settle(100))
            reached = hostCanvas() == expected;
        EXPECT_TRUE(reached) << typed.toStdString();
    }
    EXPECT_EQ(hostCanvas(), modelCanvasWithText(QStringLiteral("Harbours!?")));
    expectScreenShowsText(origin, QStringLiteral("Harbours!?"));
    // One undo takes back the last keystroke only.
    ask("undo");
    EXPECT_EQ(hostCanvas(), modelCanvasWithText(QStringLiteral("Harbours!")));
    EXPECT_EQ(host->state(), QProcess::Running) << host->readAllStandardError().toStdString();
}

} // namespace
