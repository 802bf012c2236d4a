// The feedback form in the application window under Xvfb with real X input, in one window start:
// the toolbar's feedback button opens the form, whose background is compared with the one the
// test draws; the typed message goes to a loopback endpoint (python3's http.server) with the
// window's screenshot and the document, and the form thanks the user.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QPainter>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "artwork/QMStylebook.h"
#include "common/FeedbackServerTestSupport.h"
#include "common/XSessionTestSupport.h"
#include "document/QMDocument.h"

namespace {

using FeedbackWindowTest = qmtest::ApplicationWindowTest;

// The popover's background as the test draws it: the window palette's ground, in the 8-point
// border around the content; only the middle of each side counts, away from the rounded corners,
// the edges' antialiasing and the arrow.
QImage drawnPopoverBorder(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const qm::Color &theme = QMStylebook::inspectorBoxBottomColor();
    const QColor ground = QColor::fromRgbF(float(theme.red), float(theme.green), float(theme.blue));
    const int w = size.width(), h = size.height();
    for (const QRect &strip : {QRect(7, 20, 4, h - 40), QRect(w - 11, 20, 4, h - 40), QRect(20, 7, w - 40, 4),
                               QRect(20, h - 11, w - 40, 4)})
        painter.fillRect(strip, ground);
    return picture;
}

TEST_F(FeedbackWindowTest, TheToolbarButtonOpensTheFormThatPostsTheMessageWithTheDocument)
{
    qmtest::FeedbackServer server(path(QString()), QStringLiteral("ok"));
    ASSERT_NE(server.port(), 0) << "the test server did not start";
    // The window reads its endpoint from its settings.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("config/Quillmark"))));
    QFile settings(path(QStringLiteral("config/Quillmark/Quillmark.conf")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("[Feedback]\nEndpoint=http://127.0.0.1:%1/\n").arg(server.port()).toUtf8());
    settings.close();
    auto document = QMDocument::makeDocument();
    const QString saved = path(QStringLiteral("note.qmvd"));
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    qmtest::GeometryMap map;
    QProcess *window = launchWindow(session, saved, &map);
    ASSERT_TRUE(window);
    map = qmtest::waitForGeometryMap(mapPath(), {QStringLiteral("feedbackButton")});
    ASSERT_TRUE(map.contains(QStringLiteral("feedbackButton"))) << "the toolbar shows no feedback button";
    session.click(map.value(QStringLiteral("feedbackButton")).center());
    map = qmtest::waitForGeometryMap(mapPath(), {QStringLiteral("feedbackFormView"), QStringLiteral("feedbackSendButton")});
    ASSERT_TRUE(map.contains(QStringLiteral("feedbackFormView"))) << "the form did not open";
    QThread::msleep(1000);
    const QRect popover = map.value(QStringLiteral("feedbackPopover"));
    EXPECT_EQ(popover.size(), QSize(349 + 26, 422 + 26));
    const QRect button = map.value(QStringLiteral("feedbackButton"));
    EXPECT_GT(popover.top(), button.bottom()) << "not under its button";
    EXPECT_TRUE(popover.left() < button.center().x() && button.center().x() < popover.right()) << "not under its button";
    const qmtest::PictureComparison match =
        qmtest::compareWithPicture(session.screenshot(popover), drawnPopoverBorder(popover.size()), 10);
    EXPECT_GT(match.compared, 2000);
    EXPECT_EQ(match.apart, 0) << "of " << match.compared;

    // The message view has the focus: typed text and Send post it.
    const QString message = QStringLiteral("Guides & grids: 100% fine");
    session.type(message);
    QThread::msleep(500);
    session.click(map.value(QStringLiteral("feedbackSendButton")).center());
    QElapsedTimer timer;
    timer.start();
    while (!server.received() && timer.elapsed() < 60000)
        QThread::msleep(300);
    ASSERT_TRUE(server.received()) << "nothing was posted";
    QThread::msleep(300);
    const QJsonObject fields = server.post().value(QStringLiteral("fields")).toObject();
    EXPECT_EQ(fields.value(QStringLiteral("message")).toString(), message);
    EXPECT_FALSE(fields.value(QStringLiteral("screenshot")).toString().isEmpty());
    EXPECT_FALSE(fields.value(QStringLiteral("document")).toString().isEmpty()) << "a saved document goes along";
    EXPECT_TRUE(qmtest::waitForGeometryMap(mapPath(), {QStringLiteral("feedbackSuccessView")}, 30000)
                    .contains(QStringLiteral("feedbackSuccessView")))
        << "the form did not thank";
    window->terminate();
    window->waitForFinished(10000);
}

} // namespace
