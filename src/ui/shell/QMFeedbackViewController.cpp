/*
 * Runs a feedback form in a popover, from opening it to delivering the message. showFeedbackForm()
 * resets the form, saves a screenshot in a temporary folder and renders the document's picture.
 * sendFeedback() checks the input, stores the address and posts on the next turn of the event
 * loop. When the reply finishes, connectionFinished() picks the success or the error view and then
 * emits exchangeFinished(). The switch methods keep m_state, the visible widgets and the view's
 * height in step. The screenshot lasts until the popover closes, the message is delivered or the
 * form is opened again.
 */
#include "ui/shell/QMFeedbackViewController.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "document/QMCanvas.h"
#include "document/QMCanvasBitmapRenderer.h"
#include "document/QMDocument.h"
#include "foundation/Base64.h"
#include "foundation/StringAdditions.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"
#include "platform/UserDefaults.h"
#include "ui/controls/QMInterfacePalette.h"
#include "ui/controls/QMPopover.h"
#include "ui/shell/QMFeedbackImageView.h"
#include "ui/shell/QMFeedbackTextView.h"

namespace {

constexpr const char *kEmailDefaultsKey = "userEmailAddress";
constexpr int kSuccessViewHeight = 160;
// Keys the machine id's hash: the same machine gets another name from any other program.
constexpr const char *kMachineIdKey = "Quillmark feedback machine identifier";

// Compares without resolving names: besides localhost only a literal loopback address counts. Any
// other host name makes a null address and gives false, even if it would lead to this machine.
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QMFeedbackViewController::QMFeedbackViewController(QMDocument *document, QWidget *window, QObject *parent)
    : QObject(parent), m_document(document), m_window(window)
{
    m_network = new QNetworkAccessManager(this);
    m_timeoutTimer = new QTimer(this);
    m_timeoutTimer->setSingleShot(true);
    connect(m_timeoutTimer, &QTimer::timeout, this, [this] {
        // Set before abort(), which makes the reply emit finished: connectionFinished() reads this
        // flag to tell a timeout from other failures.
        m_timedOut = true;
        if (m_connection)
            m_connection->abort();
    });
    buildViews();
}

QMFeedbackViewController::~QMFeedbackViewController()
{
    // Aborting emits finished, and connectionFinished() then still uses the popover and the form's
    // widgets, so this has to come before the popover is deleted.
    if (m_connection)
        m_connection->abort();
    delete m_popover.data();
}

void QMFeedbackViewController::buildViews()
{
    m_popover = new QMPopover(m_window);
    m_popover->setObjectName(QStringLiteral("feedbackPopover"));
    m_popover->setAppearance(QMInterfacePalette::popoverAppearance());
    m_popover->popoverDidClose = [this] { removeScreenshot(); };
    m_view = new QWidget();
    m_view->setObjectName(QStringLiteral("feedbackView"));
    m_view->resize(kFormWidth, kFormHeight);
    m_popover->setContentWidget(m_view);

    m_formView = new QWidget(m_view);
    m_formView->setObjectName(QStringLiteral("feedbackFormView"));
    m_messageTextView = new QMFeedbackTextView(m_formView);
    m_messageTextView->setGeometry(16, 16, 317, 170);
    auto *emailLabel = new QLabel(QStringLiteral("Your e-mail address (optional):"), m_formView);
    emailLabel->setGeometry(16, 194, 317, 18);
    m_emailTextField = new QLineEdit(m_formView);
    m_emailTextField->setGeometry(16, 214, 317, 24);
    m_screenshotImageView = new QMFeedbackImageView(QMFeedbackImageView::Accepted::Image, m_formView);
    m_screenshotImageView->setGeometry(16, 250, 154, 90);
    m_documentImageView = new QMFeedbackImageView(QMFeedbackImageView::Accepted::Document, m_formView);
    // The second column starts at 16 + 154 + 9 = 179 and ends at 333, level with the right edge of
    // the message field (16 + 317).
    m_documentImageView->setGeometry(179, 250, 154, 90);
    m_screenshotCheckbox = new QCheckBox(QStringLiteral("Include Screenshot"), m_formView);
    m_screenshotCheckbox->setGeometry(16, 344, 154, 20);
    m_screenshotCheckbox->setChecked(true);
    m_documentCheckbox = new QCheckBox(QStringLiteral("Include Document"), m_formView);
    m_documentCheckbox->setGeometry(179, 344, 154, 20);
    m_documentCheckbox->setChecked(true);
    m_screenshotImageView->setIncludeCheckbox(m_screenshotCheckbox);
    m_documentImageView->setIncludeCheckbox(m_documentCheckbox);
    m_statusLabel = new QLabel(m_formView);
    m_statusLabel->setObjectName(QStringLiteral("feedbackStatus"));
    m_statusLabel->setWordWrap(true);
    m_progressIndicator = new QProgressBar(m_formView);
    m_progressIndicator->setTextVisible(false);
    m_sendButton = new QPushButton(QStringLiteral("Send Feedback"), m_formView);
    m_sendButton->setObjectName(QStringLiteral("feedbackSendButton"));

    m_successView = new QWidget(m_view);
    m_successView->setObjectName(QStringLiteral("feedbackSuccessView"));
    m_successView->resize(kFormWidth, kSuccessViewHeight);
    auto *thanks = new QLabel(QStringLiteral("Thank you for your feedback!"), m_successView);
    thanks->setAlignment(Qt::AlignCenter);
    thanks->setGeometry(0, 0, kFormWidth, kSuccessViewHeight);
    m_successView->hide();

    connect(m_messageTextView, &QPlainTextEdit::textChanged, this, [this] { validate(); });
    connect(m_emailTextField, &QLineEdit::textChanged, this, [this] { validate(); });
    connect(m_sendButton, &QPushButton::clicked, this, [this] { sendFeedback(); });
    // Gives the status label, the progress bar and the send button their places; they were made
    // without any, so this must follow their creation.
    setViewHeight(kFormHeight);
    validate();
}

// ---- Opening ---------------------------------------------------------------------------------

void QMFeedbackViewController::showFeedbackForm(QAbstractButton *sender)
{
    // Kept as the anchor for later re-placing, when a state change alters the height. A null
    // sender is allowed: the popover is then placed relative to the window.
    m_button = sender;
    if (sender)
        sender->setChecked(false);
    m_popover->turnOffTransparency();
    switchToDefaultUI();
    updateAppScreenshot();
    const bool hasFile = m_document && !m_document->filePath().isEmpty();
    m_documentImageView->setEnabled(hasFile);
    m_documentCheckbox->setEnabled(hasFile);
    if (!hasFile)
        m_documentCheckbox->setChecked(false);
    m_documentImageView->setPath(hasFile ? m_document->filePath() : QString());
    // A document well does not load a picture from its path, so one is rendered and handed over
    // here. A null image clears what an earlier opening showed.
    m_documentImageView->setPreviewPicture(hasFile ? documentPicture(*m_document) : QImage());
    // Only an empty field is filled, so an address typed before is kept. A stored address that is
    // not valid is passed over, as it would make sendFeedback() refuse the message.
    if (m_emailTextField->text().isEmpty()) {
        const QString stored = qm::UserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(kEmailDefaultsKey));
        if (!stored.isEmpty() && qm::isValidEmailAddress(stored))
            m_emailTextField->setText(stored);
    }
    resizePopover();
    m_popover->activateWindow();
    m_messageTextView->setFocus();
}

// Both opens the popover and moves it after a change of height. Callers resize m_view first, so
// that the popover is placed for the new size.
void QMFeedbackViewController::resizePopover()
{
    // Re-placed under the button's frame moved 12 points left, at the new size.
    if (m_button)
        m_popover->showRelativeToRect(m_button->rect().translated(-12, 0), m_button, Qt::BottomEdge);
    else
        m_popover->showRelativeToRect(QRect(), m_window, Qt::BottomEdge);
}

// Renders one canvas, and falls back on its thumbnail when there is no renderer, the size is
// unusable or the rendering comes back null. A document without canvases gives a null image.
QImage QMFeedbackViewController::documentPicture(QMDocument &document)
{
    // The selected canvas, else the first: what the document looks like to its author.
    std::shared_ptr<QMCanvas> canvas = document.singleSelectedCanvas();
    if (!canvas) {
        const QMDocument::CanvasList canvases = document.allCanvases();
        if (canvases.empty())
            return {};
        canvas = canvases.front();
    }
    QMCanvasBitmapRenderer *renderer = QMCanvasBitmapRenderer::registeredRenderer();
    const qm::Size size = canvas->size();
    // Written as "not greater than zero" so that a NaN is turned down along with zero and negative
    // sizes, before the divisions below.
    if (!renderer || !(size.width > 0) || !(size.height > 0))
        return qm::toQImage(canvas->thumbnail());
    // The smallest ratio fits both sides, and the 1.0 keeps small canvases from being enlarged. A
    // canvas twice the allowed width and four times the allowed height gives 0.5, 0.25 and 1, so
    // it is drawn at 0.25.
    const double scale = std::min({kDocumentPictureSize.width() / size.width,
                                   kDocumentPictureSize.height() / size.height, 1.0});
    const qm::Image bitmap = renderer->bitmapForRect(*canvas, qm::Rect{0, 0, size.width, size.height}, scale,
                                                     QMCanvasBitmapRenderer::kContent |
                                                         QMCanvasBitmapRenderer::kBackground);
    return bitmap.isNull() ? qm::toQImage(canvas->thumbnail()) : qm::toQImage(bitmap);
}

void QMFeedbackViewController::updateAppScreenshot()
{
    // Done first, so that each early return below leaves the well empty and not with an outdated
    // screenshot.
    removeScreenshot();
    if (!m_window)
        return;
    // At a display scale of 2, a window of 800 by 600 is grabbed as 1600 by 1200 pixels and then
    // brought back to 800 by 600.
    QImage image = m_window->grab().toImage();
    // At display scale 1, as an RGBA picture.
    image = image.scaled(m_window->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGBA8888);
    image.setDevicePixelRatio(1);
    auto folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("quillmark-feedback-XXXXXX")));
    if (!folder->isValid())
        return;
    const QString path = folder->filePath(QStringLiteral("screenshot.png"));
    // The picture appears under its final name only on commit(), so a failed write leaves no
    // partial file at that path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        return;
    // Taken over only once the picture is written. On the returns above, the local pointer deletes
    // the folder with whatever is in it.
    m_screenshotFolder = std::move(folder);
    m_screenshotImageView->setPath(path);
    // Has to follow setPath(), which resets the caption to the general one.
    m_screenshotCheckbox->setText(QStringLiteral("Include Quillmark Screenshot"));
}

// Clears the well even if the user has put another image there. That file itself stays, since only
// the temporary folder is deleted.
void QMFeedbackViewController::removeScreenshot()
{
    m_screenshotFolder.reset(); // removes the folder and the picture
    if (m_screenshotImageView)
        m_screenshotImageView->setPath(QString());
}

QString QMFeedbackViewController::screenshotFolder() const
{
    return m_screenshotFolder ? m_screenshotFolder->path() : QString();
}

// ---- States ----------------------------------------------------------------------------------

void QMFeedbackViewController::setViewHeight(int height)
{
    // The button and the progress bar hang from the bottom edge, and the status label fills what
    // lies between 370 and 48 above it. A height of 500 puts the button at 456, the bar at 462 and
    // gives the label 82. The label has room only when the height exceeds 418.
    m_view->resize(kFormWidth, height);
    m_formView->setGeometry(0, 0, kFormWidth, height);
    // The bottom row follows the form's height.
    m_sendButton->setGeometry(kFormWidth - 16 - 150, height - 16 - 28, 150, 28);
    m_statusLabel->setGeometry(16, 370, kFormWidth - 32, height - 370 - 48);
    m_progressIndicator->setGeometry(16, height - 16 - 22, 150, 12);
}

// Undoes what the other states left behind: the retry caption, the coloured status text and the
// hidden form. It does not place the popover; showFeedbackForm() does that once the contents are
// filled in.
void QMFeedbackViewController::switchToDefaultUI()
{
    m_state = State::Default;
    m_sendButton->setText(QStringLiteral("Send Feedback"));
    m_sendButton->show();
    m_statusLabel->hide();
    m_progressIndicator->hide();
    m_successView->hide();
    m_formView->show();
    setViewHeight(kFormHeight);
    validate();
}

void QMFeedbackViewController::switchToProgressUI()
{
    m_state = State::Progress;
    m_successView->hide();
    m_formView->show();
    setViewHeight(kFormHeight);
    m_sendButton->hide();
    m_statusLabel->setStyleSheet(QStringLiteral("color: black;"));
    m_statusLabel->setText(QStringLiteral("Preparing feedback..."));
    m_statusLabel->show();
    // An empty range makes the bar show a busy state, which lasts until uploadProgress reports a
    // known total.
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->show();
    resizePopover();
    // Paints at once instead of waiting for the event loop, because building the request soon
    // occupies this thread.
    m_view->repaint();
}

// Shows the status text as it stands, so handleError() sets the message first.
void QMFeedbackViewController::switchToErrorUI()
{
    m_state = State::Error;
    m_successView->hide();
    m_formView->show();
    setViewHeight(kErrorFormHeight);
    m_statusLabel->setStyleSheet(QStringLiteral("color: rgb(220, 40, 40);"));
    m_statusLabel->show();
    m_sendButton->setText(QStringLiteral("Try Sending Again"));
    m_sendButton->show();
    // The retry button follows the message as well: after an attempt with an empty message it
    // stays disabled until something is typed.
    validate();
    resizePopover();
}

void QMFeedbackViewController::switchToSuccessUI()
{
    m_state = State::Success;
    m_formView->hide();
    // Takes the success view's size directly, as setViewHeight() would lay out the form, which is
    // hidden now.
    m_view->resize(m_successView->size());
    m_successView->move(0, 0);
    m_successView->show();
    // The address was stored on sending, so the next opening can fill it in again.
    m_emailTextField->clear();
    m_messageTextView->clear();
    m_sendButton->setEnabled(false);
    resizePopover();
}

void QMFeedbackViewController::handleError(const QString &message)
{
    m_statusLabel->setText(message);
    switchToErrorUI();
}

void QMFeedbackViewController::handleSuccess()
{
    switchToSuccessUI();
    // Sent: the screenshot has done its work.
    removeScreenshot();
}

// Tests the message only. The address is checked on sending, so a half-typed one does not disable
// the button. A message of spaces counts as text.
void QMFeedbackViewController::validate()
{
    m_sendButton->setEnabled(!m_messageTextView->toPlainText().isEmpty());
}

bool QMFeedbackViewController::isEmailValid() const
{
    const QString email = m_emailTextField->text();
    // The address is optional, so an empty one passes.
    return email.isEmpty() || qm::isValidEmailAddress(email);
}

// ---- Sending ---------------------------------------------------------------------------------

void QMFeedbackViewController::sendFeedback()
{
    if (!isEmailValid()) {
        handleError(QStringLiteral("Please enter a valid e-mail address."));
        return;
    }
    if (m_messageTextView->toPlainText().isEmpty()) {
        handleError(QStringLiteral("Please enter your feedback."));
        return;
    }
    switchToProgressUI();
    // Stored before the outcome is known, so it survives a failed attempt. An empty address is
    // stored too, which replaces an earlier one.
    qm::UserDefaults::standardUserDefaults().setObject(qm::Value(m_emailTextField->text()),
                                                       QString::fromLatin1(kEmailDefaultsKey));
    // On the next turn, so that the progress state is drawn first.
    QTimer::singleShot(0, this, [this] { sendFeedbackWithURLConnection(); });
}

// A value in the settings replaces the built-in endpoint; either one must still pass
// isAllowedEndpoint() before anything is posted.
QUrl QMFeedbackViewController::feedbackEndpoint()
{
    return QUrl(QSettings().value(QStringLiteral("Feedback/Endpoint"), QStringLiteral("https://feedback.quillmark.app/"))
                    .toString());
}

// Plain HTTP is accepted only for this machine, because the message, the address and the
// attachments would otherwise cross the network unencrypted.
bool QMFeedbackViewController::isAllowedEndpoint(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

// Yields a keyed SHA-256 of the file's content as 64 hex digits, so the raw id is not what gets
// sent. A missing, unreadable or blank file gives an empty string, and the feedback goes out with
// an empty id.
QString QMFeedbackViewController::machineIdentifier(const QString &machineIdPath)
{
    QFile file(machineIdPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Trimming keeps a trailing newline out of the hash, and the limit bounds what is read from an
    // unexpectedly large file.
    const QByteArray id = file.read(4096).trimmed();
    if (id.isEmpty())
        return QString();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(id, QByteArray(kMachineIdKey), QCryptographicHash::Sha256).toHex());
}

// Each case is a single bit. A combination such as 1 + 2 matches none and becomes "Target3";
// requestBody() passes 0 when there is no document, which becomes "Target0".
QString QMFeedbackViewController::targetName(int target)
{
    switch (target) {
    case 1: return QStringLiteral("OSX_ObjectiveC");
    case 2: return QStringLiteral("iOS_ObjectiveC");
    case 4: return QStringLiteral("iOS_MonoTouch");
    case 8: return QStringLiteral("JavaScript");
    case 16: return QStringLiteral("HTML_CSS");
    case 32: return QStringLiteral("SVG");
    case 64: return QStringLiteral("OSX_Swift");
    case 128: return QStringLiteral("iOS_Swift");
    default: return QStringLiteral("Target%1").arg(target);
    }
}

// Reads the file named in the well, not the open document, so changes that have not been saved are
// not included. A file that cannot be opened gives empty data.
QByteArray QMFeedbackViewController::documentData() const
{
    const QString path = m_documentImageView->path();
    const QFileInfo info(path);
    // A package is a folder: its content file holds the document.
    QFile file(info.isDir() ? QDir(path).filePath(QStringLiteral("content.qmdoc")) : path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray QMFeedbackViewController::requestBody() const
{
    // Only the major number is sent: "3.2.1" gives 3, and a version that does not start with a
    // number gives 0.
    const int version = QCoreApplication::applicationVersion().section(QLatin1Char('.'), 0, 0).toInt();
    // All values go into one arg() call, which fills the markers in a single pass. With chained
    // calls, the percent sequences of an encoded value, such as %20, could be taken for markers
    // and replaced. The product and target names are fixed plain text and need no encoding.
    QString body = QStringLiteral("product=%1&email=%2&message=%3&id=%4&target=%5&version=%6&origin=%7")
                       .arg(QStringLiteral("app.quillmark.Quillmark"),
                            qm::stringEncodedForURL(m_emailTextField->text()),
                            qm::stringEncodedForURL(m_messageTextView->toPlainText()),
                            qm::stringEncodedForURL(machineIdentifier()),
                            targetName(m_document ? m_document->operatingSystem() : 0), QString::number(version),
                            qm::stringEncodedForURL(QStringLiteral("Linux")));
    // The box and the path must both be there. A screenshot that cannot be opened is left out and
    // the message is sent without it.
    if (m_screenshotCheckbox->isChecked() && !m_screenshotImageView->path().isEmpty()) {
        QFile file(m_screenshotImageView->path());
        if (file.open(QIODevice::ReadOnly))
            body += QStringLiteral("&screenshot=") + qm::stringEncodedForURL(qm::stringByEncodingDataAsBase64(file.readAll()));
    }
    // Unlike the screenshot, the field is added even when documentData() comes back empty.
    if (m_documentCheckbox->isChecked() && !m_documentImageView->path().isEmpty())
        body += QStringLiteral("&document=") + qm::stringEncodedForURL(qm::stringByEncodingDataAsBase64(documentData()));
    return body.toUtf8();
}

void QMFeedbackViewController::sendFeedbackWithURLConnection()
{
    const QUrl url = feedbackEndpoint();
    // Nothing has been posted here, but the progress bar is already showing and listeners wait for
    // an end, so this path cleans up and emits exchangeFinished() like a finished reply.
    if (!isAllowedEndpoint(url)) {
        finishConnection();
        qm::Logger::log(QStringLiteral("Feedback refused: %1 is neither HTTPS nor a loopback address.").arg(url.toString()));
        handleError(QStringLiteral("Internet Connection Failed"));
        emit exchangeFinished();
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The platform's certificate checks stay as they are: an untrusted server fails the exchange.
    m_timedOut = false;
    m_connection = m_network->post(request, requestBody());
    connect(m_connection, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        // An unknown total is reported as -1, and a zero one could not be divided by; the bar
        // stays busy in both cases.
        if (total <= 0)
            return;
        m_progressIndicator->setRange(0, 100);
        // Multiplied before dividing, since whole-number division the other way round would give 0
        // until the end: 3000 of 12000 bytes gives 300000 / 12000 = 25.
        m_progressIndicator->setValue(int(sent * 100 / total));
        m_statusLabel->setText(QStringLiteral("Sending feedback..."));
    });
    connect(m_connection, &QNetworkReply::finished, this, [this] { connectionFinished(); });
    m_timeoutTimer->start(m_timeout);
}

void QMFeedbackViewController::connectionFinished()
{
    // Held locally because finishConnection() clears m_connection, while the reply is still needed
    // for deleteLater().
    QNetworkReply *reply = m_connection;
    if (!reply)
        return;
    const QNetworkReply::NetworkError error = reply->error();
    // Becomes 0 when no HTTP answer arrived, which the branches below use to tell a refusing
    // server from a failed connection.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString description = reply->errorString();
    // An abort by the timer reaches this point as a cancelled operation, so the flag is what
    // identifies it as a timeout.
    const bool timedOut = m_timedOut || error == QNetworkReply::TimeoutError;
    finishConnection();
    // Deferred, because this runs inside the reply's own finished signal.
    reply->deleteLater();
    // The order matters: a timeout or a dropped connection may come after a status was received,
    // so both are tested before it. An answer of 503 ends in the branch that names the status; a
    // failed certificate check has none and ends in the last one.
    if (timedOut) {
        handleError(QStringLiteral("Connection timed out, please try again in a few minutes."));
    } else if (error == QNetworkReply::RemoteHostClosedError) {
        handleError(QStringLiteral("Internet Connection Lost"));
    } else if (status >= 200 && status < 300 && error == QNetworkReply::NoError) {
        handleSuccess();
    } else if (status != 0) {
        // The server answered, but did not take the message: the form keeps it.
        handleError(QStringLiteral("The feedback could not be delivered (the server answered %1).").arg(status));
    } else {
        handleError(QStringLiteral("Internet Connection Failed"));
    }
    // The state shows which branch was taken, as handleError() sets Error and handleSuccess() sets
    // Success.
    if (m_state == State::Error)
        qm::Logger::log(QStringLiteral("Connection failed! Error - %1").arg(description));
    // Emitted last, so that listeners find the final state and no current connection.
    emit exchangeFinished();
}

// Does not delete the reply; connectionFinished() does that. Clearing the pointer keeps the timer
// and the destructor from aborting an exchange that is over.
void QMFeedbackViewController::finishConnection()
{
    m_timeoutTimer->stop();
    m_progressIndicator->hide();
    m_connection = nullptr;
}
