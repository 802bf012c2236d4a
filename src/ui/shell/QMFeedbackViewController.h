#pragma once

#include <chrono>
#include <memory>

#include <QObject>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include "ui/controls/QMPopover.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMDocument;
class QMFeedbackImageView;
class QMFeedbackTextView;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QTemporaryDir;
class QTimer;
class QWidget;

// The feedback form of a document window: a popover in which the user writes a message,
// optionally gives an e-mail address and attaches a screenshot of the window and the document,
// sent as one form post to the feedback endpoint (the setting "Feedback/Endpoint"). Only HTTPS
// with the platform's certificate checks leaves the machine; plain HTTP goes to loopback hosts
// alone. The machine is named by a keyed hash of its machine id, never the id itself. A message
// counts as delivered only on a 2xx answer; otherwise the form keeps what the user wrote. The
// screenshot lives in a private temporary folder removed when the form closes or is sent.
class QMFeedbackViewController : public QObject {
    Q_OBJECT

public:
    enum class State { Default, Progress, Error, Success };
    static constexpr int kFormWidth = 349;
    static constexpr int kFormHeight = 422;
    static constexpr int kErrorFormHeight = 442;
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    QMFeedbackViewController(QMDocument *document, QWidget *window, QObject *parent = nullptr);
    ~QMFeedbackViewController() override;

    // The toolbar button's action: prepares and shows the popover under the button.
    void showFeedbackForm(QAbstractButton *sender);
    // The send button's action: validates, then sends on the next turn of the event loop.
    void sendFeedback();
    bool isEmailValid() const;

    // The endpoint from the settings, HTTPS by default.
    static QUrl feedbackEndpoint();
    // HTTPS anywhere; plain HTTP to loopback hosts only.
    static bool isAllowedEndpoint(const QUrl &url);
    // The machine's name in feedback: an application-keyed SHA-256 hash of the machine id file.
    static QString machineIdentifier(const QString &machineIdPath = QStringLiteral("/etc/machine-id"));
    // The name of a target code in feedback.
    static QString targetName(int target);
    // The picture the document well shows and previews: its selected (or first) canvas, at most
    // kDocumentPictureSize points.
    static constexpr QSize kDocumentPictureSize{640, 480};
    static QImage documentPicture(QMDocument &document);
    // The form's body, fields in order.
    QByteArray requestBody() const;

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    State state() const { return m_state; }
    QMPopover *popover() const { return m_popover; }
    QWidget *view() const { return m_view; }
    QWidget *formView() const { return m_formView; }
    QWidget *successView() const { return m_successView; }
    QMFeedbackTextView *messageTextView() const { return m_messageTextView; }
    QLineEdit *emailTextField() const { return m_emailTextField; }
    QCheckBox *documentCheckbox() const { return m_documentCheckbox; }
    QCheckBox *screenshotCheckbox() const { return m_screenshotCheckbox; }
    QMFeedbackImageView *screenshotImageView() const { return m_screenshotImageView; }
    QMFeedbackImageView *documentImageView() const { return m_documentImageView; }
    QPushButton *sendButton() const { return m_sendButton; }
    QLabel *statusLabel() const { return m_statusLabel; }
    QProgressBar *progressIndicator() const { return m_progressIndicator; }
    // The private folder of the screenshot; empty when there is none.
    QString screenshotFolder() const;

signals:
    // The exchange ended, in success or error.
    void exchangeFinished();

private:
    void buildViews();
    void validate();
    void updateAppScreenshot();
    void removeScreenshot();
    void setViewHeight(int height);
    void switchToDefaultUI();
    void switchToProgressUI();
    void switchToErrorUI();
    void switchToSuccessUI();
    void handleError(const QString &message);
    void handleSuccess();
    void finishConnection();
    void sendFeedbackWithURLConnection();
    void connectionFinished();
    void resizePopover();
    // The bytes the document field carries: the file, or a package's content file.
    QByteArray documentData() const;

    QMDocument *m_document;
    QPointer<QWidget> m_window;
    QPointer<QAbstractButton> m_button;
    QPointer<QMPopover> m_popover;
    QWidget *m_view = nullptr;
    QWidget *m_formView = nullptr;
    QWidget *m_successView = nullptr;
    QMFeedbackTextView *m_messageTextView = nullptr;
    QLineEdit *m_emailTextField = nullptr;
    QCheckBox *m_documentCheckbox = nullptr;
    QCheckBox *m_screenshotCheckbox = nullptr;
    QMFeedbackImageView *m_screenshotImageView = nullptr;
    QMFeedbackImageView *m_documentImageView = nullptr;
    QPushButton *m_sendButton = nullptr;
    QLabel *m_statusLabel = nullptr;
    QProgressBar *m_progressIndicator = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_connection;
    QTimer *m_timeoutTimer = nullptr;
    bool m_timedOut = false;
    std::unique_ptr<QTemporaryDir> m_screenshotFolder;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
    State m_state = State::Default;
};
