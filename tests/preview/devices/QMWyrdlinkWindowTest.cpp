#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <gtest/gtest.h>

#include "artwork/QMWyrdlinkIcons.h"
#include "common/ExternalTool.h"
#include "common/XSessionTestSupport.h"
#include "platform/qt/QtImage.h"
#include "preview/devices/QMWyrdlinkController.h"
#include "preview/devices/QMWyrdlinkTableRowView.h"
#include "preview/devices/WyrdlinkTestSupport.h"
#include "ui/shell/QMDocumentInterface.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

using qmtest::WyrdDevice;

constexpr const char *kProbeTitle = "Wyrdlink window probe";

// What the window program printed: the last line that starts with the word, split in words.
QList<QByteArray> lastReport(const QByteArray &output, const QByteArray &word)
{
    QList<QByteArray> found;
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith(word + ' '))
            found = line.split(' ');
    return found;
}

QRect rectOf(const QList<QByteArray> &words)
{
    return words.size() >= 5 ? QRect(words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt()) : QRect();
}

QStringList sortedKeys(const QJsonValue &dictionary)
{
    QStringList keys = dictionary.toObject().keys();
    keys.sort();
    return keys;
}

class WyrdlinkWindowTest : public ShellTest {};

// The user's path through a real X server: the toolbar button opens the list and starts
// discovery, the device that answers is listed with its picture, Connect sends it the whole
// document, and after an edit a new connection sends the new state.
TEST_F(WyrdlinkWindowTest, OnAnXDisplayConnectSendsTheDocumentToTheDevice)
{
    for (const char *tool : {"xdotool", "python3", "import"})
        if (!qmtest::hasTool(QString::fromLatin1(tool)))
            GTEST_SKIP() << tool << " is missing";
    qmtest::XSession session({1280, 900});
    if (!session.isRunning())
        GTEST_SKIP() << session.error().toStdString();
    WyrdDevice device;
    QTemporaryDir commands;
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    extra.insert(QStringLiteral("QM_TEST_WYRD_PORT"), QString::number(device.port()));
    extra.insert(QStringLiteral("QM_TEST_WYRD_COMMANDS"), commands.filePath("commands"));
    QProcess *child = session.start(QCoreApplication::applicationFilePath(),
                                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                                     QStringLiteral("--gtest_filter=WyrdlinkWindowTest.DISABLED_ServesTheProbeWindow")},
                                    extra);
    QByteArray output;
    const auto waitFor = [&](const std::function<bool()> &done, int ms = 60000) {
        return qmtest::waitUntil([&] {
            output += child->readAllStandardOutput();
            return done();
        }, ms);
    };
    const auto command = [&](const QByteArray &word) {
        QFile file(commands.filePath("commands"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(word + '\n');
    };
    // The probe is the session's only window; an edit may title it with its document's name.
    ASSERT_TRUE(session.waitForWindow(QStringLiteral("^(%1|Untitled)").arg(QLatin1String(kProbeTitle)), 120000))
        << child->readAllStandardError().toStdString();
    ASSERT_TRUE(waitFor([&] { return !lastReport(output, "canvases").isEmpty() && !lastReport(output, "button").isEmpty(); }))
        << output.toStdString();
    QStringList canvases = QString::fromUtf8(lastReport(output, "canvases").value(1)).split(',');
    canvases.sort();

    // Nothing is browsed until the list is first opened.
    qmtest::XSession::settle(500);
    EXPECT_EQ(device.count("open"), 0);
    output += child->readAllStandardOutput();   // the toolbar button where the settled window has it
    const QRect button = rectOf(lastReport(output, "button"));
    ASSERT_TRUE(session.click(button.center()));
    ASSERT_TRUE(device.waitForMessages(1));
    EXPECT_EQ(WyrdDevice::typeOf(device.messages().front()), "hello");
    device.send(1, QJsonObject{{"userAssignedDeviceName", "Ada's phone"}, {"modelCode", "iPhone7,2"},
                               {"deviceColorCode", "#3b3b3c"}});
    ASSERT_TRUE(waitFor([&] { return lastReport(output, "row").value(5) == "Connect"; })) << output.toStdString();

    // The row's picture is the space grey iPhone 6 the artwork draws.
    const QRect picture = rectOf(lastReport(output, "picture"));
    const QImage expected = qm::toQImage(QMWyrdlinkIcons::imageOfIPhone6IconWithFrameColorCode(1, 1));
    EXPECT_EQ(picture.size(), expected.size());
    // A loaded machine may show the row before it has painted it.
    qmtest::PictureComparison comparison;
    for (const QDeadlineTimer deadline(20000); !deadline.hasExpired(); qmtest::XSession::settle(300)) {
        const QImage shot = session.screenshot(picture);
        ASSERT_FALSE(shot.isNull());
        comparison = qmtest::compareWithPicture(shot, expected, 3);
        if (comparison.apart <= comparison.compared / 50)
            break;
    }
    EXPECT_GT(comparison.compared, 200);
    EXPECT_LE(comparison.apart, comparison.compared / 50);

    // Connect: the device gets the update of every canvas on a connection of its own.
    EXPECT_EQ(device.messages().size(), 1u);
    ASSERT_TRUE(session.click(rectOf(lastReport(output, "row")).center()));
    ASSERT_TRUE(device.waitForMessages(2)) << output.toStdString();
    QJsonObject update = device.messages().back().toObject();
    EXPECT_EQ(update.value("messageType"), "update");
    for (const char *key : {"canvasBytecodes", "canvasFlipStatuses", "canvasParameters", "canvasSizes"})
        EXPECT_EQ(sortedKeys(update.value(key)), canvases) << key;
    ASSERT_TRUE(waitFor([&] { return lastReport(output, "row").value(5) == "Disconnect"; })) << output.toStdString();
    EXPECT_EQ(lastReport(output, "toolbar").value(1), "on");

    // An edit reaches the device when it is connected again.
    command("edit");
    ASSERT_TRUE(waitFor([&] { return !lastReport(output, "edited").isEmpty(); }));
    canvases << QString::fromUtf8(lastReport(output, "edited").value(1));
    canvases.sort();
    ASSERT_TRUE(session.click(rectOf(lastReport(output, "row")).center()));
    ASSERT_TRUE(waitFor([&] { return lastReport(output, "row").value(5) == "Connect"; })) << output.toStdString();
    EXPECT_EQ(lastReport(output, "toolbar").value(1), "off");
    ASSERT_TRUE(session.click(rectOf(lastReport(output, "row")).center()));
    ASSERT_TRUE(device.waitForMessages(3)) << output.toStdString();
    update = device.messages().back().toObject();
    EXPECT_EQ(update.value("messageType"), "update");
    EXPECT_EQ(sortedKeys(update.value("canvasBytecodes")), canvases);
    EXPECT_EQ(sortedKeys(update.value("canvasSizes")), canvases);
    // Each update went over a connection of its own; only the hello's was dropped by the provider.
    int conns = 0;
    for (const auto &record : device.records())
        conns = std::max(conns, record.conn);
    EXPECT_EQ(conns, 3);
    command("quit");
}

// The window program of the test above: a document window with the device list, over a
// browser that announces the loopback device once discovery starts. It reports where its
// controls are on screen and edits the document when told.
TEST_F(WyrdlinkWindowTest, DISABLED_ServesTheProbeWindow)
{
    const quint16 port = qEnvironmentVariable("QM_TEST_WYRD_PORT").toUShort();
    const QString commands = qEnvironmentVariable("QM_TEST_WYRD_COMMANDS");
    QMWyrdlinkServiceProvider::setServiceBrowserFactory([] { return std::make_unique<qmtest::FakeServiceBrowser>(); });
    QMWyrdlinkController::install();
    qmtest::WyrdlinkDocument f;
    QMDocumentWindow *window = QMDocumentInterface::makeWindow(f.document);
    window->move(0, 0);
    window->show();
    window->windowControllerDidLoadNib();
    // Set after loading, which titles the window with its document's name.
    window->setWindowTitle(QString::fromLatin1(kProbeTitle));
    auto *controller = window->findChild<QMWyrdlinkController *>();
    ASSERT_TRUE(controller);
    QStringList identifiers;
    for (const auto &canvas : f.document->allCanvases())
        identifiers << canvas->identifier();
    std::printf("canvases %s\n", identifiers.join(',').toUtf8().constData());
    const auto report = [](const char *word, QWidget *widget, const QRect &rect, const char *extra = "") {
        const QPoint at = widget->mapToGlobal(rect.topLeft());
        std::printf("%s %d %d %d %d %s\n", word, at.x(), at.y(), rect.width(), rect.height(), extra);
    };
    QWidget *button = controller->toolbarButton();
    bool found = false, edited = false;
    QByteArray lastRow;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (button->isVisible() && !button->rect().isEmpty())
            report("button", button, button->rect());
        if (auto *browser = qmtest::FakeServiceBrowser::current(); browser && !found) {
            found = true;
            browser->find(WyrdNetService("Ada", QMWyrdlinkServiceProvider::kServiceType,
                                         QMWyrdlinkServiceProvider::kDomain, "127.0.0.1", port));
        }
        if (controller->viewController()) {
            for (auto *row : controller->viewController()->findChildren<QMWyrdlinkTableRowView *>()) {
                if (!row->isVisible() || row->button()->property("tag").toInt() != 0)
                    continue;
                const QByteArray state = row->button()->text().toUtf8();
                QPushButton *rowButton = row->button();
                report("row", rowButton, rowButton->rect(), state.constData());
                const QSize pixmap = row->imageView()->pixmap().deviceIndependentSize().toSize();
                const QRect area = row->imageView()->rect();
                report("picture", row->imageView(), QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, pixmap, area));
            }
        }
        std::printf("toolbar %s\n", controller->toolbarButton()->isChecked() ? "on" : "off");
        QFile file(commands);
        const QByteArray told = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (told.contains("edit\n") && !edited) {
            edited = true;
            f.document->beginChanges();
            auto late = qmtest::WyrdlinkDocument::addCanvas(*f.document->desks().front(), QStringLiteral("Late"),
                                                            qm::Size(30, 30), false);
            f.document->endChanges();
            std::printf("edited %s\n", late->identifier().toUtf8().constData());
        }
        if (told.contains("quit\n"))
            QCoreApplication::quit();
        std::fflush(stdout);
    });
    poll.start(100);
    QTimer::singleShot(180000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    delete window;
}

} // namespace
