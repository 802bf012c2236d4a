// The canvas view's keys through a real window: xdotool types into the host, which saves the
// document; the saved file is read back.
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include "CanvasHostTestSupport.h"

namespace {

class CanvasHostKeyboardTest : public CanvasHostTest {};

TEST_F(CanvasHostKeyboardTest, ArrowKeysNudgeTheSelectedGraphicOfTheSavedDocument)
{
    addRectangle(20, 20, 40, 30);
    document->beginChanges();
    desk->setSingleSelectedCanvas(canvas);
    document->endChanges();
    const QString input = folder.filePath(QStringLiteral("nudge-doc")), saved = folder.filePath(QStringLiteral("saved"));
    ASSERT_TRUE(document->writeToPath(input, QMDocument::packageType()));

    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QM_CANVAS_HOST_SAVE"), saved);
    CanvasHostSession host(session);
    QString error;
    ASSERT_TRUE(host.start(input, QStringLiteral("nudge-doc"), &error, extra)) << error.toStdString();
    // Each key once the one before it has moved the rectangle: a modifier of the next key must
    // not reach one still waiting. Right 1, Shift-Right 10, Option-Left half a point back.
    struct Step {
        const char *keys;
        double x;
    };
    for (const Step &step : {Step{"ctrl+a", 20}, Step{"Right", 21}, Step{"shift+Right", 31}, Step{"alt+Left", 30.5}}) {
        ASSERT_TRUE(session.key(QString::fromLatin1(step.keys))) << step.keys;
        EXPECT_TRUE(host.waitFor("graphics", [&host, &step](const QByteArray &) {
            const auto shown = host.graphics();
            return shown.size() == 1 && shown.front()[4] == 1 && shown.front()[0] == step.x;
        })) << step.keys << ": " << host.ask("graphics").toStdString();
    }
    ASSERT_TRUE(session.key(QStringLiteral("ctrl+s")));
    QByteArray answer;
    for (QDeadlineTimer deadline(30000); !answer.startsWith("saved") && !deadline.hasExpired();) {
        host.process()->waitForReadyRead(200);
        while (host.process()->canReadLine())
            answer = host.process()->readLine().trimmed();
    }
    ASSERT_TRUE(answer.startsWith("saved")) << answer.toStdString() << host.process()->readAllStandardError().toStdString();

    const auto reopened = QMDocument::makeDocumentWithContentsOfPath(saved, QMDocument::packageType());
    ASSERT_TRUE(reopened);
    const auto shapes = reopened->desks().front()->canvases().front()->allShapes();
    ASSERT_EQ(shapes.size(), 1u);
    const auto *rectangle = dynamic_cast<const QMRectangularGraphic *>(shapes.front().get());
    ASSERT_TRUE(rectangle);
    EXPECT_EQ(rectangle->rectInCanvasSpace(), qm::Rect(30.5, 20, 40, 30));
    EXPECT_EQ(host.process()->state(), QProcess::Running) << host.process()->readAllStandardError().toStdString();
}

} // namespace
