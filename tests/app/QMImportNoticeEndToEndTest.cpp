// What an import could not carry over, told in the window under Xvfb with real X input: a PDF
// whose font is missing opens with a notice naming the font, and a PDF without pages is an alert
// when opened alone and a notice when imported into a drawing.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QThread>

#include "app/WindowEndToEndTestSupport.h"
#include "common/SmallPdfSupport.h"
#include "common/XSessionTestSupport.h"
#include "document/QMDocument.h"

namespace {

using qmtest::GeometryMap;

class ImportNoticeWindowTest : public qmtest::ApplicationWindowTest {
protected:
    void write(const QString &name, const QByteArray &content) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The map once it shows the import notice, with the notice's text as the map names it.
    GeometryMap mapWithNotice() const
    {
        return mapOnceIt([](const GeometryMap &m) { return m.contains(QStringLiteral("notice_importNotice")); });
    }

    // The notice on the screen as drawn here: its dark glass inside the corners, where the
    // text leaves it. The text's white is only counted, so a third of the glass may differ. A
    // window that has just opened may still be placing it: the map is read again for a while.
    void expectScreenShowsNotice(const qmtest::XSession &session) const
    {
        QElapsedTimer timer;
        timer.start();
        QRect notice;
        QImage shot;
        qmtest::PictureComparison match;
        const auto shows = [&] { return match.compared > 500 && match.apart <= match.compared / 3; };
        do {
            notice = qmtest::readGeometryMap(mapPath()).value(QStringLiteral("notice_importNotice"));
            shot = session.screenshot();
            QImage picture(shot.size(), QImage::Format_ARGB32);
            picture.fill(Qt::transparent);
            QPainter(&picture).fillRect(notice.adjusted(8, 4, -8, -4), QColor(20, 20, 20));
            match = qmtest::compareWithPicture(shot, picture, 24);
        } while (!shows() && timer.elapsed() < 5000);
        EXPECT_GT(match.compared, 500);
        EXPECT_LE(match.apart, match.compared / 3) << "of " << match.compared << " pixels";
        EXPECT_FALSE(qmtest::colourArea(shot, notice.intersected(shot.rect()), qRgb(255, 255, 255), 40).isEmpty())
            << "no text on the notice";
    }
};

TEST_F(ImportNoticeWindowTest, APdfWhoseFontIsMissingOpensWithANoticeNamingTheFont)
{
    auto document = QMDocument::makeDocument();
    const QString start = path(QStringLiteral("start.qmvd"));
    ASSERT_TRUE(document->saveToPath(start, QMDocument::flatType()));
    write(QStringLiteral("font.pdf"), qmtest::pdfWithMissingFont());

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = launchWindow(session, start, &map);
    ASSERT_TRUE(window) << "no window";
    EXPECT_FALSE(map.contains(QStringLiteral("notice_importNotice")));

    choose(session, QStringLiteral("File"), {QStringLiteral("Open…")});
    ASSERT_TRUE(session.fillFileDialog(QStringLiteral("^Open$"), path(QStringLiteral("font.pdf"))));
    const quint64 opened = session.waitForWindow(QStringLiteral("^Untitled"), 30000);
    ASSERT_NE(opened, 0u) << stillRunning(window);
    session.focus(opened);
    map = mapWithNotice();
    ASSERT_TRUE(map.contains(QStringLiteral("notice_importNotice"))) << stillRunning(window);
    const QString text = QStringLiteral("noticeText_Font_%1_is_missing_on_page_1.").arg(QLatin1String(qmtest::kMissingPdfFont));
    EXPECT_TRUE(map.contains(text)) << "the notice says otherwise: " << map.keys().join(QLatin1Char(' ')).toStdString();
    expectScreenShowsNotice(session);
    // The page's red box shows on the canvas: what the file held was imported.
    EXPECT_FALSE(qmtest::redArea(qmtest::screenshotOnceRed(session, map.value(QStringLiteral("canvasView"))),
                                 map.value(QStringLiteral("canvasView")))
                     .isEmpty());
    EXPECT_EQ(stillRunning(window), "");
    window->terminate();
    window->waitForFinished(10000);
}

TEST_F(ImportNoticeWindowTest, APdfWithoutPagesIsAnAlertOpenedAloneAndANoticeImported)
{
    auto document = QMDocument::makeDocument();
    const QString start = path(QStringLiteral("start.qmvd"));
    ASSERT_TRUE(document->saveToPath(start, QMDocument::flatType()));
    write(QStringLiteral("nopages.pdf"), qmtest::pdfWithoutPages());

    qmtest::XSession session({1400, 1000});
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    GeometryMap map;
    QProcess *window = launchWindow(session, start, &map);
    ASSERT_TRUE(window) << "no window";
    const quint64 first = session.waitForWindow(QStringLiteral("^start\\.qmvd"));

    // Opened alone: an alert names the file, and no window is left for it.
    choose(session, QStringLiteral("File"), {QStringLiteral("Open…")});
    ASSERT_TRUE(session.fillFileDialog(QStringLiteral("^Open$"), path(QStringLiteral("nopages.pdf"))));
    const quint64 alert = session.waitForWindow(QStringLiteral("^nopages\\.pdf$"), 30000);
    ASSERT_NE(alert, 0u) << "no alert; " << stillRunning(window);
    QElapsedTimer timer;
    timer.start();
    while (!session.visibleWindows(QStringLiteral("^Untitled")).isEmpty() && timer.elapsed() < 10000)
        QThread::msleep(200);
    EXPECT_TRUE(session.visibleWindows(QStringLiteral("^Untitled")).isEmpty()) << "a blank window was left";
    session.focus(alert);
    session.key(QStringLiteral("Return"));
    timer.restart();
    while (!session.visibleWindows(QStringLiteral("^nopages\\.pdf$")).isEmpty() && timer.elapsed() < 30000)
        QThread::msleep(200);

    // Imported into the drawing: the notice says so.
    session.focus(first);
    choose(session, QStringLiteral("File"), {QStringLiteral("Import…")});
    ASSERT_TRUE(session.fillFileDialog(QStringLiteral("^Import$"), path(QStringLiteral("nopages.pdf"))));
    map = mapWithNotice();
    ASSERT_TRUE(map.contains(QStringLiteral("notice_importNotice"))) << stillRunning(window);
    EXPECT_TRUE(map.contains(QStringLiteral("noticeText_Document_is_empty.")))
        << "the notice says otherwise: " << map.keys().join(QLatin1Char(' ')).toStdString();
    expectScreenShowsNotice(session);
    EXPECT_EQ(stillRunning(window), "");
    window->terminate();
    window->waitForFinished(10000);
}

} // namespace
