/*
 * Keeps one tool window that shows a picture and a title on behalf of a controlling object.
 * showItem() records the controller, fills the labels and places the window; closePanel() or any
 * other hiding clears the controller again. A well can therefore tell from the controller whether
 * the panel is showing its picture.
 */
#include "ui/shell/QMFeedbackPreviewPanel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

QMFeedbackPreviewPanel *QMFeedbackPreviewPanel::sharedPanel(bool create)
{
    // The panel deletes itself when its window is closed; the guarded pointer then turns null and
    // the next creating call builds a new one. Merely hiding it keeps the same panel.
    static QPointer<QMFeedbackPreviewPanel> panel;
    if (!panel && create)
        panel = new QMFeedbackPreviewPanel();
    return panel;
}

QMFeedbackPreviewPanel::QMFeedbackPreviewPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("feedbackPreviewPanel"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Preview"));
    auto *layout = new QVBoxLayout(this);
    m_pictureLabel = new QLabel(this);
    m_pictureLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pictureLabel, 1);
    layout->addWidget(m_titleLabel);
}

void QMFeedbackPreviewPanel::showItem(QObject *controller, const QImage &picture, const QString &title,
                                      const QRect &sourceFrame)
{
    m_controller = controller;
    m_picture = picture;
    // Large pictures are shrunk to fit; small ones keep their pixels.
    const QImage shown = picture.width() > kMaximumPictureSize.width() || picture.height() > kMaximumPictureSize.height()
                             ? picture.scaled(kMaximumPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : picture;
    // A picture of 1280 by 720 arrives here as 640 by 360.
    m_pictureLabel->setPixmap(QPixmap::fromImage(shown));
    m_titleLabel->setText(title);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Preview") : title);
    // Must follow the new pixmap and title, because the centring below uses the resulting size.
    adjustSize();
    // No screen is found for a point outside all of them, so the primary screen serves in that
    // case as well.
    QScreen *screen = sourceFrame.isEmpty() ? nullptr : QGuiApplication::screenAt(sourceFrame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void QMFeedbackPreviewPanel::closePanel()
{
    m_controller = nullptr;
    hide();
}

void QMFeedbackPreviewPanel::keyPressEvent(QKeyEvent *event)
{
    // Space and Escape close it again, as they opened it.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape) {
        closePanel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QMFeedbackPreviewPanel::hideEvent(QHideEvent *event)
{
    // Covers hiding that does not pass through closePanel(), such as closing the window by its
    // title bar.
    m_controller = nullptr;
    QWidget::hideEvent(event);
}
