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
    const QTemporaryDir settings;
    ASSERT_TRUE(giveHostSettingsOfItsOwn(settings, extra));
    QProcess *host = session.start(QStringLiteral(QM_PROGRAM), {input}, extra);
    const quint64 window = session.waitForWindow(QStringLiteral("nudge-doc"));
    ASSERT_NE(window, 0u) << host->readAllStandardError().toStdString();
    session.focus(window);
    qmtest::XSession::settle(500);
    // Right 1, Shift-Right 10, Option-Left half a point back.
    for (const char *keys : {"ctrl+a", "Right", "shift+Right", "alt+Left", "ctrl+s"}) {
        ASSERT_TRUE(session.key(QString::fromLatin1(keys))) << keys;
        qmtest::XSession::settle(100);
    }
    QByteArray answer;
    for (QDeadlineTimer deadline(30000); !answer.startsWith("saved") && !deadline.hasExpired();) {
        host->waitForReadyRead(200);
        while (host->canReadLine())
            answer = host->readLine().trimmed();
    }
    ASSERT_TRUE(answer.startsWith("saved")) << answer.toStdString() << host->readAllStandardError().toStdString();

    const auto reopened = QMDocument::makeDocumentWithContentsOfPath(saved, QMDocument::packageType());
    ASSERT_TRUE(reopened);
    const auto shapes = reopened->desks().front()->canvases().front()->allShapes();
    ASSERT_EQ(shapes.size(), 1u);
    const auto *rectangle = dynamic_cast<const QMRectangularGraphic *>(shapes.front().get());
    ASSERT_TRUE(rectangle);
    EXPECT_EQ(rectangle->rectInCanvasSpace(), qm::Rect(30.5, 20, 40, 30));
    EXPECT_EQ(host->state(), QProcess::Running) << host->readAllStandardError().toStdString();
}

} // namespace
