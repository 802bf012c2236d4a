/*
 * Takes an image from a dialog, a drop or the clipboard and shows it scaled to fit. Files go
 * through setImageByURL, which decodes first, then updates the image and the URL and emits
 * activated(); raw image data goes through setImage, which shows it and clears the URL. With a
 * bound value, a loaded file is written to the target, and showing it is left to the binding's
 * callback. Bound URLs are written by setUrl alone.
 */
#include "ui/controls/QMImageView.h"

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>

#include "platform/DrawingContext.h"
#include "platform/Image.h"
#include "platform/RegularFile.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMObjectController.h"
#include "foundation/QMValueBox.h"
#include "platform/qt/QtImage.h"

QMImageView::QMImageView(QWidget *parent) : QMControlView(parent)
{
    setAcceptDrops(true);
    // Key presses, and with them paste, reach the view only while it has the focus, which a click
    // gives.
    setFocusPolicy(Qt::ClickFocus);
    chooseFile = [this] {
        QStringList patterns;
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          QStringLiteral("Images (%1)").arg(patterns.join(' ')));
        return file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file);
    };
}

bool QMImageView::isImageFileName(const QString &fileName)
{
    // Lower case because the reader lists its formats so: "photo.PNG" is tested as "png", and a
    // name without an extension is refused.
    const QByteArray extension = QFileInfo(fileName).suffix().toLower().toLatin1();
    return !extension.isEmpty() && QImageReader::supportedImageFormats().contains(extension);
}

void QMImageView::bindValue(QMObjectController *target, const QString &keyPath)
{
    m_valueTarget = target;
    m_valueKeyPath = keyPath;
    // A value that holds no image empties the view. The callback uses showImage because setImage
    // would also clear the URL.
    new QMBinding(this, target, keyPath, [this](const qm::Value &value) {
        const auto image = QMValueBox<QImage>::unbox(value);
        showImage(image ? *image : QImage());
    });
}

void QMImageView::bindUrl(QMObjectController *target, const QString &keyPath)
{
    m_urlTarget = target;
    m_urlKeyPath = keyPath;
}

void QMImageView::showImage(const QImage &image)
{
    m_image = image;
    update();
}

void QMImageView::setImage(const QImage &image)
{
    showImage(image);
    setUrl(QUrl()); // an image that came from no file has no URL
}

void QMImageView::setUrl(const QUrl &url)
{
    // Loading the same file again refreshes the image but stops here, so the bound URL isn't
    // written twice.
    if (url == m_url)
        return;
    m_url = url;
    // Writing to the target may lead back into setUrl; the flag keeps such a nested call from
    // writing again.
    if (m_urlTarget && !m_updatingUrlBindings) {
        m_updatingUrlBindings = true;
        m_urlTarget->setValueForBindingPath(url.isEmpty() ? qm::Value() : qm::Value(url.toString()), m_urlKeyPath);
        m_updatingUrlBindings = false;
    }
    setToolTip(url.toString());
    update();
}

bool QMImageView::setImageByURL(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    // Read and decoded as every image of the application is: a file too large to read, or one
    // claiming more pixels than an image may hold, is refused before anything is allocated.
    const std::optional<QByteArray> data = qm::RegularFile::read(url.toLocalFile(), kMaximumFileSize);
    const qm::Image decoded = data ? qm::Image::decode(*data) : qm::Image();
    if (decoded.isNull())
        return false;
    const QImage image = qm::toQImage(decoded);
    if (m_valueTarget)
        m_valueTarget->setValueForBindingPath(QMValueBox<QImage>::box(std::make_shared<QImage>(image)), m_valueKeyPath);
    else
        showImage(image);
    // The image is handed over before the URL changes, and activated() comes last, when both are
    // done.
    setUrl(url);
    emit activated();
    return true;
}

void QMImageView::openImageWithDialog()
{
    const QUrl url = chooseFile ? chooseFile() : QUrl();
    if (!url.isEmpty())
        setImageByURL(url);
}

void QMImageView::mousePressEvent(QMouseEvent *)
{
    // A single click does nothing; the platform's handling is not wanted either.
}

void QMImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (isEnabled() && event->button() == Qt::LeftButton)
        openImageWithDialog();
}

void QMImageView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    bool acceptable = false;
    // Only the first URL counts, and one that is no local image file refuses the drag even if
    // image data comes with it.
    if (data->hasUrls())
        acceptable = !data->urls().isEmpty() && data->urls().first().isLocalFile() &&
                     isImageFileName(data->urls().first().toLocalFile());
    else
        acceptable = data->hasImage();
    // A source that offers no copy is refused; otherwise copying replaces whatever action was
    // proposed.
    if (acceptable && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void QMImageView::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasUrls()) {
        if (!data->urls().isEmpty())
            setImageByURL(data->urls().first());
    } else if (data->hasImage()) {
        setImage(qvariant_cast<QImage>(data->imageData()));
    }
    event->acceptProposedAction();
}

void QMImageView::paste()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    // Unlike a drag, a clipboard whose URL doesn't qualify can still supply image data below.
    if (data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile() &&
        isImageFileName(data->urls().first().toLocalFile())) {
        setImageByURL(data->urls().first());
        return;
    }
    if (data->hasImage())
        setImage(qvariant_cast<QImage>(data->imageData()));
}

void QMImageView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste))
        paste();
    else
        QMControlView::keyPressEvent(event);
}

void QMImageView::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    if (m_image.isNull())
        return;
    // Scaled to fit, centred, never enlarged.
    const qm::Rect b = bounds().insetBy(2, 2);
    // A 400 by 200 image in a 100 by 100 area gets the scale 0.25 and is drawn 100 by 50.
    const double scale = std::min({1.0, b.width() / m_image.width(), b.height() / m_image.height()});
    const double w = m_image.width() * scale;
    const double h = m_image.height() * scale;
    context.drawImage({b.midX() - w / 2, b.midY() - h / 2, w, h}, qm::imageFromQImage(m_image));
}
