/*
 * Attaches a file to a well and previews its picture. Dialog, paste and drop all pass accepts()
 * before takeFile(), which sets the path and ticks the check box; an owner calling setPath()
 * leaves the tick as it is. A left press starts a timer that toggles the preview unless a double
 * click stops it first. The panel is shared between wells, so its controller is compared with this
 * well before it is treated as its own.
 */
#include "ui/shell/QMFeedbackImageView.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "ui/shell/QMDocumentController.h"
#include "ui/shell/QMFeedbackPreviewPanel.h"

namespace {

// Looks at the first URL only. If that one is not a local file the result is empty, which
// accepts() turns down.
QString firstLocalFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty() || !mime->urls().first().isLocalFile())
        return {};
    return mime->urls().first().toLocalFile();
}

} // namespace

QMFeedbackImageView::QMFeedbackImageView(Accepted accepted, QWidget *parent)
    : QLabel(parent), m_accepted(accepted)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setAcceptDrops(true);
    // Space and paste reach keyPressEvent() only while the well has the focus, and a click is what
    // gives it.
    setFocusPolicy(Qt::ClickFocus);
    m_doubleClickTimer.setSingleShot(true);
    connect(&m_doubleClickTimer, &QTimer::timeout, this, &QMFeedbackImageView::togglePreviewPanel);
}

void QMFeedbackImageView::setIncludeCheckbox(QCheckBox *checkbox)
{
    m_includeCheckbox = checkbox;
}

// In a document well only the path and the tool tip change; its picture comes through
// setPreviewPicture(). In an image well an empty or unreadable path gives a null picture, which
// clears the label.
void QMFeedbackImageView::setPath(const QString &path)
{
    m_path = path;
    if (m_accepted == Accepted::Image) {
        m_picture = path.isEmpty() ? QImage() : QImage(path);
        showPicture();
        // Puts back the general caption, so a caller that wants another one sets it after this
        // call.
        if (m_includeCheckbox)
            m_includeCheckbox->setText(QStringLiteral("Include Image"));
    }
    setToolTip(QFileInfo(path).fileName());
}

void QMFeedbackImageView::setPreviewPicture(const QImage &picture)
{
    m_picture = picture;
    showPicture();
}

void QMFeedbackImageView::showPicture()
{
    // Leaves 8 off each dimension: a well of 154 by 90 has room for 146 by 82, so a picture of
    // 1640 by 820 is drawn at 146 by 73. Smaller pictures are enlarged to fit.
    setPixmap(m_picture.isNull() ? QPixmap()
                                 : QPixmap::fromImage(m_picture.scaled(size() - QSize(8, 8), Qt::KeepAspectRatio,
                                                                       Qt::SmoothTransformation)));
    // Asks without creating, as there is no point in making a panel just to close it. An open
    // preview of this well would still show the previous picture.
    QMFeedbackPreviewPanel *panel = QMFeedbackPreviewPanel::sharedPanel(false);
    if (panel && panel->controller() == this)
        panel->closePanel();
}

bool QMFeedbackImageView::isPreviewShown() const
{
    const QMFeedbackPreviewPanel *panel = QMFeedbackPreviewPanel::sharedPanel(false);
    return panel && panel->isVisible() && panel->controller() == this;
}

void QMFeedbackImageView::togglePreviewPanel()
{
    if (isPreviewShown()) {
        QMFeedbackPreviewPanel::sharedPanel()->closePanel();
        return;
    }
    if (m_picture.isNull())
        return;
    QMFeedbackPreviewPanel::sharedPanel()->showItem(this, m_picture, QFileInfo(m_path).fileName(),
                                                    previewSourceFrame());
}

// Bounds of 154 by 90 leave a frame of 130 by 66. A picture of 260 by 66 gives the ratios 2 and 1,
// so it is divided by 2 to 130 by 33 and centred on (77, 45).
QRectF QMFeedbackImageView::previewSourceRect(const QRectF &bounds, QSizeF pictureSize)
{
    const QRectF frame = bounds.adjusted(12, 12, -12, -12);
    if (frame.width() <= 0 || frame.height() <= 0 || pictureSize.isEmpty())
        return {};
    // Fitted whole: the larger of the two ratios, so the picture never spills out of the frame.
    const double scale = std::max(pictureSize.width() / frame.width(), pictureSize.height() / frame.height());
    QRectF rect(QPointF(), pictureSize / scale);
    rect.moveCenter(frame.center());
    return rect;
}

QRect QMFeedbackImageView::previewSourceFrame() const
{
    const QRect source = previewSourceRect(QRectF(rect()), QSizeF(m_picture.size())).toAlignedRect();
    // A null picture gives an empty rectangle, which intersects nothing and so ends here too.
    if (!source.intersects(visibleRegion().boundingRect()))
        return {};
    return QRect(mapToGlobal(source.topLeft()), source.size());
}

bool QMFeedbackImageView::accepts(const QString &path) const
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // Goes by the file's content, not its suffix, so a drop or paste may bring a format that the
    // dialog's filter does not list.
    if (m_accepted == Accepted::Image)
        return !QImageReader::imageFormat(path).isEmpty();
    return QMDocumentController::isOwnDocumentFile(path);
}

void QMFeedbackImageView::takeFile(const QString &path)
{
    setPath(path);
    if (m_includeCheckbox)
        m_includeCheckbox->setChecked(true);
}

void QMFeedbackImageView::openImageWithDialog()
{
    const QString filter = m_accepted == Accepted::Image ? QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.tiff *.bmp)")
                                                         : QStringLiteral("Quillmark documents (*.qmvd)");
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), filter, nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    // A cancelled dialog returns an empty path, which is refused here, so the current attachment
    // stays.
    if (accepts(path))
        takeFile(path);
}

void QMFeedbackImageView::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_doubleClickTimer.start(QApplication::doubleClickInterval());
}

void QMFeedbackImageView::mouseDoubleClickEvent(QMouseEvent *)
{
    // Stopped before the dialog opens: the dialog runs its own event loop, in which the timer
    // would still fire and toggle the preview.
    m_doubleClickTimer.stop();
    openImageWithDialog();
}

void QMFeedbackImageView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        togglePreviewPanel();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        const QString path = firstLocalFile(QApplication::clipboard()->mimeData());
        if (accepts(path))
            takeFile(path);
        // The paste key is used up even when the clipboard holds no fitting file.
        return;
    }
    QLabel::keyPressEvent(event);
}

void QMFeedbackImageView::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag that does not offer copying is refused, since the well keeps just the path and needs
    // the file to stay where it is.
    if (accepts(firstLocalFile(event->mimeData())) && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void QMFeedbackImageView::dropEvent(QDropEvent *event)
{
    const QString path = firstLocalFile(event->mimeData());
    if (!accepts(path)) {
        event->ignore();
        return;
    }
    takeFile(path);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
