// The feedback form against a loopback server (python3's http.server, started by the test):
// what arrives and how it decodes, the outcomes of failed exchanges, the refusal of untrusted
// and non-loopback plain addresses, and the popover's states.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include "common/ExternalTool.h"
#include "common/FeedbackServerTestSupport.h"
#include "document/QMCanvas.h"
#include "ui/controls/QMPopover.h"
#include "ui/shell/QMFeedbackImageView.h"
#include "ui/shell/QMFeedbackPreviewPanel.h"
#include "ui/shell/QMFeedbackTextView.h"
#include "ui/shell/QMFeedbackViewController.h"
#include "ui/shell/ShellTestSupport.h"

namespace {

using qmtest::FeedbackServer;

// Fills in and submits a feedback form through its widgets, then compares what a local server
// recorded with what the form shows. Every fixture test gets its own visible window, which forms
// attach to and take their screenshot from. Tests that send store the server's address in the
// settings first, then build a form and pass it to send(), which opens it, enters the text and
// clicks the button. The server's post() and received() tell what arrived, while state(), the
// status text and the view sizes tell how the form took it. The last test needs no window and
// checks only the arithmetic of the preview's start rectangle.
class FeedbackFormTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first. A fatal failure below keeps the test body from running, so
        // no test works with a window that never showed.
        ShellTest::SetUp();
        window.resize(420, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The temporary QSettings writes to the application's shared store, so other QSettings objects
    // in this process see the address at once. It stays there until something overwrites or
    // removes it.
    void useEndpoint(const QString &address) { QSettings().setValue(QStringLiteral("Feedback/Endpoint"), address); }
    void useServer(const FeedbackServer &server)
    {
        // The assertion leaves only this helper: with port 0 the stored address stays as it was
        // and the calling test runs on.
        ASSERT_NE(server.port(), 0) << "the test server did not start";
        useEndpoint(QStringLiteral("http://127.0.0.1:%1/").arg(server.port()));
    }

    // Opens the form, fills it in and sends; waits for the exchange when one starts.
    void send(QMFeedbackViewController &form, const QString &message, const QString &email)
    {
        // Opening has to come before filling in, because a form can offer the last address again
        // when it opens. Setting the email afterwards replaces that offer, also with an empty
        // string.
        form.showFeedbackForm(nullptr);
        form.messageTextView()->setPlainText(message);
        form.emailTextField()->setText(email);
        // The spy exists before the click, so an exchange that ends quickly cannot slip past it.
        QSignalSpy finished(&form, &QMFeedbackViewController::exchangeFinished);
        QTest::mouseClick(form.sendButton(), Qt::LeftButton);
        // Input that fails the form's own checks leaves it in the Error state with no exchange
        // under way. Waiting then would use up the full 30 seconds for a signal that does not
        // come.
        if (form.state() == QMFeedbackViewController::State::Progress) {
            ASSERT_TRUE(finished.wait(30000)) << "no end of the exchange";
        }
    }

    // Forms are locals of the test bodies and hold a pointer to this window, which outlives them
    // as a member of the fixture.
    QWidget window;
};

// Undoes the Base64 that binary fields travel in. A field that is absent gives an empty array
// instead of an error, so callers have to compare against known content.
QByteArray decodedField(const QJsonObject &post, const char *name)
{
    return QByteArray::fromBase64(post.value(QStringLiteral("fields")).toObject().value(QLatin1String(name)).toString().toLatin1());
}

TEST_F(FeedbackFormTest, FieldsArriveInOrderAndDecodeToTheInputs)
{
    FeedbackServer server(scratchPath(QString()), QStringLiteral("ok"));
    useServer(server);
    struct Row {
        const char *name;
        QString type;
    };
    // Both kinds of document go through the same server, each with a new form, because a flat
    // document is one file and a package is a folder.
    for (const Row &row : {Row{"flat", QMDocument::flatType()}, Row{"package", QMDocument::packageType()}}) {
        SCOPED_TRACE(row.name);
        auto document = QMDocument::makeDocument();
        // Set, not the default: programs other tests start share the settings and may change it.
        document->setOperatingSystem(2);
        const QString path = scratchPath(QStringLiteral("sent-%1.qmvd").arg(QLatin1String(row.name)));
        ASSERT_TRUE(document->saveToPath(path, row.type));
        // The form gets a bare pointer to the document. Being declared after it, the form is
        // destroyed first.
        QMFeedbackViewController form(document.get(), &window);
        // The text mixes characters that form encoding treats differently: multi-byte letters, the
        // separators & and =, a literal plus and percent, the unreserved ~._- and a line break.
        const QString message = QStringLiteral("Gr\u00FC\u00DFe & thanks: a+b=c ~._- 100% \u2713\nsecond line");
        const QString email = QStringLiteral("someone@example.org");
        send(form, message, email);
        ASSERT_EQ(form.state(), QMFeedbackViewController::State::Success) << form.statusLabel()->text().toStdString();
        EXPECT_EQ(form.view()->size(), form.successView()->size());
        EXPECT_TRUE(form.successView()->isVisible());
        EXPECT_FALSE(form.formView()->isVisible());
        const QJsonObject post = server.post();
        QStringList names;
        for (const QJsonValue &name : post.value(QStringLiteral("names")).toArray())
            names << name.toString();
        // Order is compared through the array of names, since a QJsonObject sorts its keys and
        // cannot show the order of arrival.
        EXPECT_EQ(names, (QStringList{"product", "email", "message", "id", "target", "version", "origin",
                                      "screenshot", "document"}));
        const QJsonObject fields = post.value(QStringLiteral("fields")).toObject();
        EXPECT_EQ(fields.value(QStringLiteral("message")).toString(), message);
        EXPECT_EQ(fields.value(QStringLiteral("email")).toString(), email);
        // The number 2 set on the document above travels as this name.
        EXPECT_EQ(fields.value(QStringLiteral("target")).toString(), QStringLiteral("iOS_ObjectiveC"));
        EXPECT_EQ(post.value(QStringLiteral("type")).toString(), QStringLiteral("application/x-www-form-urlencoded"));
        const QString raw = post.value(QStringLiteral("raw")).toString();
        // Worked through: ü is C3 BC in UTF-8 and becomes %C3%BC, a space becomes +, and a real
        // plus becomes %2B so that the two stay distinct. The fragment stops before the check
        // mark; the comparison of the decoded message covers the rest.
        EXPECT_TRUE(raw.contains(QLatin1String("&message=Gr%C3%BC%C3%9Fe+%26+thanks%3A+a%2Bb%3Dc+~._-+100%25+")));
        // Matches a lower-case letter as the first or second digit of an escape, such as %c3 or
        // %3a. A plain letter after a complete escape, as in %2Bb or %3Dc, is not a match.
        EXPECT_FALSE(raw.contains(QRegularExpression(QStringLiteral("%[0-9A-Fa-f]?[a-f]")))) << "lower-case escape";
        // The machine is named by a keyed hash, computed here by Python's hmac.
        const QByteArray expectedId = qmtest::runTool(
            QStringLiteral("python3"),
            {QStringLiteral("-c"), QStringLiteral("import hashlib, hmac; print(hmac.new(b'Quillmark feedback machine "
                                                  "identifier', open('/etc/machine-id', 'rb').read().strip(), "
                                                  "hashlib.sha256).hexdigest())")});
        QFile machineId(QStringLiteral("/etc/machine-id"));
        // The identifier is checked only where the file can be read. Both sides strip the line end
        // before hashing or comparing.
        if (machineId.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(fields.value(QStringLiteral("id")).toString().toLatin1(), expectedId.trimmed());
            // The raw identifier must not appear anywhere in the body. Without trimmed() the
            // file's line end would be part of the search text and the check could pass for the
            // wrong reason.
            EXPECT_FALSE(raw.contains(QString::fromLatin1(machineId.readAll().trimmed())));
        }
        // The screenshot is a PNG of the window's size, as ImageMagick reads it.
        const QString png = scratchPath(QStringLiteral("shot.png"));
        QFile shot(png);
        ASSERT_TRUE(shot.open(QIODevice::WriteOnly));
        shot.write(decodedField(post, "screenshot"));
        // Closing flushes the buffered bytes to disk, where the separate identify process reads
        // them.
        shot.close();
        // For a window of 420 by 300 the expected output is "PNG 420 300". The size is taken from
        // the window, as the platform may have given it another than the one asked for.
        EXPECT_EQ(qmtest::runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), png}),
                  QStringLiteral("PNG %1 %2").arg(window.width()).arg(window.height()).toLatin1());
        // The document: the file, or the package's content file.
        QFile content(row.type == QMDocument::packageType() ? QDir(path).filePath(QStringLiteral("content.qmdoc")) : path);
        ASSERT_TRUE(content.open(QIODevice::ReadOnly));
        EXPECT_EQ(decodedField(post, "document"), content.readAll());
        // Delivered: the form empties, the private folder has gone, and the address is offered again.
        EXPECT_TRUE(form.messageTextView()->toPlainText().isEmpty());
        EXPECT_TRUE(form.emailTextField()->text().isEmpty());
        EXPECT_TRUE(form.screenshotFolder().isEmpty());
        // Holds when the well has no path left; if it still has one, the folder of that picture
        // must be gone.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(form.screenshotImageView()->path()).path()) &&
                     !form.screenshotImageView()->path().isEmpty());
        form.showFeedbackForm(nullptr);
        // The field was empty a moment ago, so the address comes from somewhere other than the
        // field itself.
        EXPECT_EQ(form.emailTextField()->text(), email);
        EXPECT_TRUE(form.messageTextView()->toPlainText().isEmpty());
    }
}

TEST_F(FeedbackFormTest, AnUntitledDocumentSendsNoDocumentAndSpacesAreAMessage)
{
    FeedbackServer server(scratchPath(QString()), QStringLiteral("ok"));
    useServer(server);
    auto document = QMDocument::makeDocument();
    QMFeedbackViewController form(document.get(), &window);
    form.showFeedbackForm(nullptr);
    // A document that was never saved has no file to attach, so the box is both cleared and
    // locked.
    EXPECT_FALSE(form.documentCheckbox()->isChecked());
    EXPECT_FALSE(form.documentCheckbox()->isEnabled());
    const QString folder = form.screenshotFolder();
    // The folder's path is noted before sending, because a delivered form no longer reports one.
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("screenshot.png"))));
    // Masks out the group and other read bits and expects none of them, as the screenshot may show
    // private work.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    send(form, QStringLiteral("   "), QString());
    ASSERT_EQ(form.state(), QMFeedbackViewController::State::Success);
    const QJsonObject fields = server.post().value(QStringLiteral("fields")).toObject();
    // The three spaces arrive untrimmed, so only a message of no characters counts as empty.
    EXPECT_EQ(fields.value(QStringLiteral("message")).toString(), QStringLiteral("   "));
    EXPECT_FALSE(fields.contains(QStringLiteral("document")));
    // send() opened the form a second time; the folder noted at the first opening must be gone all
    // the same.
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the screenshot's folder stayed";
}

TEST_F(FeedbackFormTest, EmailAddressesAreCheckedBeforeAnythingIsSent)
{
    FeedbackServer server(scratchPath(QString()), QStringLiteral("ok"));
    useServer(server);
    auto document = QMDocument::makeDocument();
    struct Row {
        QString email;
        bool valid;
    };
    for (const Row &row : {Row{QString(), true}, Row{QStringLiteral("me@example.org"), true},
                           Row{QStringLiteral("me@example"), false}, Row{QStringLiteral("not an address"), false}}) {
        SCOPED_TRACE(row.email.toStdString());
        QMFeedbackViewController form(document.get(), &window);
        form.showFeedbackForm(nullptr);
        form.emailTextField()->setText(row.email);
        EXPECT_EQ(form.isEmailValid(), row.valid);
        // Valid rows stop here. Sending them would reach the shared server and spoil the
        // received() check of the rows that follow.
        if (row.valid)
            continue;
        send(form, QStringLiteral("Hello"), row.email);
        EXPECT_EQ(form.state(), QMFeedbackViewController::State::Error);
        EXPECT_EQ(form.statusLabel()->text(), QStringLiteral("Please enter a valid e-mail address."));
        EXPECT_FALSE(server.received());
    }
}

TEST_F(FeedbackFormTest, FailedExchangesKeepTheFormWithTheirMessage)
{
    // A port nobody listens on.
    QTcpServer probe;
    // Listening without naming a port lets the system pick a free one. Once closed, it refuses
    // connections.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // The number has to be read before close(), since a server that is not listening reports port
    // 0.
    const quint16 closedPort = probe.serverPort();
    probe.close();

    struct Row {
        QString mode;
        QString text;
    };
    for (const Row &row : {Row{QStringLiteral("error"), QStringLiteral("The feedback could not be delivered (the server answered 500).")},
                           Row{QStringLiteral("slow"), QStringLiteral("Connection timed out, please try again in a few minutes.")},
                           Row{QStringLiteral("refused"), QStringLiteral("Internet Connection Failed")},
                           Row{QStringLiteral("close"), QStringLiteral("Internet Connection Lost")}}) {
        SCOPED_TRACE(row.mode.toStdString());
        // Stays null for the refused row. It is declared outside the branch so that a running
        // server outlives the form that talks to it.
        std::unique_ptr<FeedbackServer> server;
        if (row.mode == QLatin1String("refused")) {
            useEndpoint(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
        } else {
            server = std::make_unique<FeedbackServer>(scratchPath(QString()), row.mode);
            useServer(*server);
        }
        auto document = QMDocument::makeDocument();
        QMFeedbackViewController form(document.get(), &window);
        // Only the slow server may time out: the others answer at once, even on a loaded machine.
        form.setTimeout(std::chrono::milliseconds(row.mode == QLatin1String("slow") ? 1000 : 20000));
        // Both time limits, 1 and 20 seconds, lie below the 30 seconds send() waits, so the form's
        // own timeout ends the exchange first.
        send(form, QStringLiteral("Keep me"), QStringLiteral("me@example.org"));
        EXPECT_EQ(form.state(), QMFeedbackViewController::State::Error);
        EXPECT_EQ(form.statusLabel()->text(), row.text);
        // Unlike after a delivery, the text and the address stay, so the user can try again
        // without typing them anew.
        EXPECT_EQ(form.messageTextView()->toPlainText(), QStringLiteral("Keep me"));
        EXPECT_EQ(form.emailTextField()->text(), QStringLiteral("me@example.org"));
        EXPECT_EQ(form.sendButton()->text(), QStringLiteral("Try Sending Again"));
        EXPECT_TRUE(form.sendButton()->isVisible() && form.sendButton()->isEnabled());
        EXPECT_EQ(form.view()->size(), QSize(349, 442));
    }
}

TEST_F(FeedbackFormTest, UntrustedAndPlainRemoteServersAreRefused)
{
    struct Row {
        const char *address;
        bool allowed;
    };
    // Encrypted addresses may be anywhere, while plain http passes only for loopback, whether
    // written as a name, in IPv4 or in IPv6. The ftp row shows that a loopback host alone is not
    // enough.
    for (const Row &row : {Row{"https://feedback.example.org/", true}, Row{"http://127.0.0.1:8080/", true},
                           Row{"http://localhost/", true}, Row{"http://[::1]/", true},
                           Row{"http://feedback.example.org/", false}, Row{"ftp://127.0.0.1/", false},
                           Row{"not an address", false}})
        EXPECT_EQ(QMFeedbackViewController::isAllowedEndpoint(QUrl(QString::fromLatin1(row.address))), row.allowed)
            << row.address;
    // Asked before this test stores an address of its own further down.
    EXPECT_EQ(QMFeedbackViewController::feedbackEndpoint().scheme(), QStringLiteral("https"));

    if (!qmtest::hasTool(QStringLiteral("openssl")))
        GTEST_SKIP() << "openssl is not installed";
    const QString cert = scratchPath(QStringLiteral("cert.pem")), key = scratchPath(QStringLiteral("key.pem"));
    ASSERT_FALSE(qmtest::runTool(QStringLiteral("openssl"),
                                 {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                  QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                                  QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("1"),
                                  QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                                  QStringLiteral("subjectAltName=IP:127.0.0.1")})
                     .isNull());
    FeedbackServer server(scratchPath(QString()), QStringLiteral("ok"), {cert, key});
    ASSERT_NE(server.port(), 0);
    useEndpoint(QStringLiteral("https://127.0.0.1:%1/").arg(server.port()));
    auto document = QMDocument::makeDocument();
    QMFeedbackViewController form(document.get(), &window);
    send(form, QStringLiteral("Secret"), QString());
    EXPECT_EQ(form.state(), QMFeedbackViewController::State::Error);
    // The same text as for a closed port: the form does not single out a rejected certificate.
    EXPECT_EQ(form.statusLabel()->text(), QStringLiteral("Internet Connection Failed"));
    EXPECT_FALSE(server.received()) << "the message went to a server whose certificate nobody vouches for";
}

TEST_F(FeedbackFormTest, PopoverStatesSizesAndPlaceholder)
{
    auto document = QMDocument::makeDocument();
    QMFeedbackViewController form(document.get(), &window);
    form.showFeedbackForm(nullptr);
    EXPECT_TRUE(form.popover()->isVisible());
    EXPECT_EQ(form.view()->size(), QSize(349, 422));
    EXPECT_EQ(form.formView()->geometry(), QRect(0, 0, 349, 422));
    EXPECT_EQ(form.popover()->contentSize(), QSize(349, 422));
    EXPECT_EQ(form.sendButton()->text(), QStringLiteral("Send Feedback"));
    EXPECT_FALSE(form.sendButton()->isEnabled()) << "nothing to send yet";
    EXPECT_FALSE(form.statusLabel()->isVisible());

    // The placeholder shows while the message is empty, in grey, and goes with the first key.
    QMFeedbackTextView *text = form.messageTextView();
    // Counts pixels whose red lies between 121 and 199 and differs from blue by less than 8; green
    // is not looked at. Smoothed edges of dark letters can fall into that range too, which is why
    // the check after typing asks for under a quarter and not for zero.
    const auto greyPixels = [text] {
        const QImage image = text->viewport()->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 120 && c.red() < 200 && qAbs(c.red() - c.blue()) < 8;
            }
        return count;
    };
    const int placeholder = greyPixels();
    EXPECT_GT(placeholder, 50);
    QTest::keyClicks(text, QStringLiteral("x"));
    EXPECT_LT(greyPixels(), placeholder / 4) << "the placeholder stayed under the text";
    EXPECT_TRUE(form.sendButton()->isEnabled());
    QTest::keyClick(text, Qt::Key_Backspace);
    // Deleting the only character must bring back exactly the same picture of the placeholder.
    EXPECT_EQ(greyPixels(), placeholder);
    EXPECT_FALSE(form.sendButton()->isEnabled());

    // An empty message is an error of its own; the error state is 442 high.
    form.sendFeedback();
    // The button is disabled while the message is empty, so a click could not get this far; the
    // direct call reaches the check inside sendFeedback().
    EXPECT_EQ(form.state(), QMFeedbackViewController::State::Error);
    EXPECT_EQ(form.statusLabel()->text(), QStringLiteral("Please enter your feedback."));
    // The view and the popover around it grow together by 20, from 422 to 442.
    EXPECT_EQ(form.view()->size(), QSize(349, 442));
    EXPECT_EQ(form.popover()->contentSize(), QSize(349, 442));
    // Opening again returns to the default state.
    form.showFeedbackForm(nullptr);
    EXPECT_EQ(form.state(), QMFeedbackViewController::State::Default);
    EXPECT_EQ(form.view()->size(), QSize(349, 422));
    // Closing the popover removes the screenshot's folder.
    const QString folder = form.screenshotFolder();
    // Makes sure the folder was there, or its absence after closing would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(folder));
    form.popover()->performClose();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(FeedbackFormTest, WellsPreviewTheScreenshotAndTheDocument)
{
    auto document = QMDocument::makeDocument();
    const std::shared_ptr<QMCanvas> canvas = document->allCanvases().front();
    canvas->setSize(qm::Size(300, 200));
    // The green part of 0.5 becomes 127.5 out of 255 and rounds to 128, hence the qRgb(0, 128,
    // 255) expected below.
    canvas->setBackgroundColor(qm::Color::rgb(0, 0.5, 1));
    const QString path = scratchPath(QStringLiteral("previewed.qmvd"));
    ASSERT_TRUE(document->saveToPath(path, QMDocument::flatType()));
    // The window turns red before the form opens, so that its screenshot can be told from the blue
    // document picture.
    window.setStyleSheet(QStringLiteral("background: #ff0000"));
    QMFeedbackViewController form(document.get(), &window);
    form.showFeedbackForm(nullptr);
    QMFeedbackImageView *screenshot = form.screenshotImageView();
    QMFeedbackImageView *documentWell = form.documentImageView();

    // The document well shows the canvas, as the renderer draws it, not a file name.
    const QImage picture = documentWell->previewPicture();
    ASSERT_FALSE(picture.isNull());
    // The picture has device pixels: at a ratio of 2 it measures 600 by 400.
    EXPECT_EQ(picture.size(), QSize(300, 200) * picture.devicePixelRatio());
    EXPECT_EQ(picture.pixelColor(picture.rect().center()).rgb(), qRgb(0, 128, 255));
    ASSERT_FALSE(documentWell->pixmap().isNull());
    // A point close to the corner shows that the canvas colour reaches there and is not just in
    // the middle.
    EXPECT_EQ(documentWell->pixmap().toImage().pixelColor(4, 4).rgb(), qRgb(0, 128, 255));
    EXPECT_EQ(documentWell->toolTip(), QStringLiteral("previewed.qmvd"));

    // A single click opens the preview once the double-click interval has passed.
    QTest::mouseClick(screenshot, Qt::LeftButton);
    EXPECT_FALSE(screenshot->isPreviewShown()) << "opened before a double click could follow";
    ASSERT_TRUE(QTest::qWaitFor([&] { return screenshot->isPreviewShown(); }, 3000));
    // Both wells share this one panel, so at most one of them can be showing its preview.
    QMFeedbackPreviewPanel *panel = QMFeedbackPreviewPanel::sharedPanel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->shownPicture().size(), window.size());
    EXPECT_EQ(panel->shownPicture().pixelColor(window.width() / 2, window.height() / 2).rgb(), qRgb(255, 0, 0));

    // Space on the other well hands the panel to it; Space again closes it.
    documentWell->setFocus();
    QTest::keyClick(documentWell, Qt::Key_Space);
    EXPECT_TRUE(documentWell->isPreviewShown());
    EXPECT_FALSE(screenshot->isPreviewShown());
    // The middle of the 300 by 200 picture: the panel now holds the document and no longer the red
    // window.
    EXPECT_EQ(panel->shownPicture().pixelColor(150, 100).rgb(), qRgb(0, 128, 255));
    QTest::keyClick(documentWell, Qt::Key_Space);
    EXPECT_FALSE(panel->isVisible());

    // A double click goes to the file dialog and never toggles the preview.
    QTimer::singleShot(0, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    // The timer is queued first because a modal dialog would hold up this call; it then closes the
    // dialog from within the dialog's own event loop.
    QTest::mouseDClick(screenshot, Qt::LeftButton);
    // Waits 200 ms past the interval, by which time a preview still pending from a single click
    // would have opened.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    EXPECT_FALSE(screenshot->isPreviewShown());
}

// Where the preview zooms from: the picture fitted into the well's bounds inset by 12.
TEST(FeedbackWellPreview, SourceRectFitsThePictureIntoTheInsetBounds)
{
    struct Row {
        QRectF bounds;
        QSizeF picture;
        QRectF expected;
    };
    // Bounds of 154 by 90 leave 130 by 66 after the inset. A picture of 100 by 200 is scaled by
    // 66/200 to 33 by 66 and centred at x = 12 + (130 - 33) / 2 = 60.5. One of 400 by 100 is
    // scaled by 130/400 to a height of 32.5, at y = 12 + (66 - 32.5) / 2 = 28.75. Bounds of 20
    // leave 20 - 24 = -4, so the result is empty.
    const Row rows[] = {
        {{0, 0, 154, 90}, {260, 132}, {12, 12, 130, 66}},    // the frame's own shape: fills it
        {{0, 0, 154, 90}, {100, 200}, {60.5, 12, 33, 66}},   // taller: fills its height
        {{0, 0, 154, 90}, {13, 6.6}, {12, 12, 130, 66}},     // small pictures grow too
        {{0, 0, 154, 90}, {400, 100}, {12, 28.75, 130, 32.5}}, // wider: fills the width
        {{0, 0, 20, 20}, {10, 10}, {}},                      // no room inside the inset
        {{0, 0, 154, 90}, {}, {}},                           // no picture
    };
    for (const Row &row : rows) {
        const QRectF rect = QMFeedbackImageView::previewSourceRect(row.bounds, row.picture);
        // Scaling and centring are done in floating point, so the values are compared with a
        // tolerance. An empty expectation means zero for all four numbers, position included.
        EXPECT_NEAR(rect.x(), row.expected.x(), 1e-9);
        EXPECT_NEAR(rect.y(), row.expected.y(), 1e-9);
        EXPECT_NEAR(rect.width(), row.expected.width(), 1e-9);
        EXPECT_NEAR(rect.height(), row.expected.height(), 1e-9);
    }
}

} // namespace
