#include "ui/shell/QMFeedbackImageView.h"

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

#include "ui/shell/QMDocumentController.h"

namespace {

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
    setFocusPolicy(Qt::ClickFocus);
}

void QMFeedbackImageView::setIncludeCheckbox(QCheckBox *checkbox)
{
    m_includeCheckbox = checkbox;
}

void QMFeedbackImageView::setPath(const QString &path)
{
    m_path = path;
    if (m_accepted == Accepted::Image) {
        const QImage image = path.isEmpty() ? QImage() : QImage(path);
        setPixmap(image.isNull() ? QPixmap()
                                 : QPixmap::fromImage(image.scaled(size() - QSize(8, 8), Qt::KeepAspectRatio,
                                                                   Qt::SmoothTransformation)));
        if (m_includeCheckbox)
            m_includeCheckbox->setText(QStringLiteral("Include Image"));
    }
    setToolTip(QFileInfo(path).fileName());
}

bool QMFeedbackImageView::accepts(const QString &path) const
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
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
    if (accepts(path))
        takeFile(path);
}

void QMFeedbackImageView::mouseDoubleClickEvent(QMouseEvent *)
{
    openImageWithDialog();
}

void QMFeedbackImageView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        const QString path = firstLocalFile(QApplication::clipboard()->mimeData());
        if (accepts(path))
            takeFile(path);
        return;
    }
    QLabel::keyPressEvent(event);
}

void QMFeedbackImageView::dragEnterEvent(QDragEnterEvent *event)
{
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
