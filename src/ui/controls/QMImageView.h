#pragma once

#include <functional>

#include <QImage>
#include <QUrl>

#include "ui/controls/QMControlView.h"

class QMBinding;
class QMObjectController;

// An image well bound to a file URL: a double click opens a file, and image files (or image
// data) can be dropped or pasted. Loading a file sets the bound image, the URL and sends
// activated(); an image from anywhere else clears the URL. Files are checked before they
// are decoded: what is no image, or claims more pixels than an image may hold, changes nothing.
class QMImageView : public QMControlView {
    Q_OBJECT

public:
    explicit QMImageView(QWidget *parent = nullptr);

    // Larger files are refused unread.
    static constexpr qint64 kMaximumFileSize = qint64(256) << 20;

    // The image goes to this key path (boxed, QMValueBox<QImage>) instead of the view.
    void bindValue(QMObjectController *target, const QString &keyPath);
    // Every change of the URL goes to this key path.
    void bindUrl(QMObjectController *target, const QString &keyPath);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    // False when the file is no readable image of acceptable size (nothing changes then).
    bool setImageByURL(const QUrl &url);
    void openImageWithDialog();
    void paste();

    // Asks for a file to open; a file dialog unless replaced.
    std::function<QUrl()> chooseFile;

    static bool isImageFileName(const QString &fileName);

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

signals:
    void activated();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showImage(const QImage &image);

    QImage m_image;
    QUrl m_url;
    QMObjectController *m_valueTarget = nullptr;
    QString m_valueKeyPath;
    QMObjectController *m_urlTarget = nullptr;
    QString m_urlKeyPath;
    bool m_updatingUrlBindings = false;
};
