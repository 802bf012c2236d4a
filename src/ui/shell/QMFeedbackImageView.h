#pragma once

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTimer>

class QCheckBox;

// An attachment well of the feedback form: shows the attached file (the picture of an image),
// takes another one by double click (a file dialog), by drop or by paste when its type fits,
// and then switches its include check box on. A single click (once the double-click interval
// has passed without a second) or Space shows its picture in the shared preview panel.
class QMFeedbackImageView : public QLabel {

public:
    enum class Accepted { Image, Document };
    explicit QMFeedbackImageView(Accepted accepted, QWidget *parent = nullptr);

    const QString &path() const { return m_path; }
    void setPath(const QString &path);
    void setIncludeCheckbox(QCheckBox *checkbox);
    // Whether a file is one this well takes.
    bool accepts(const QString &path) const;
    void openImageWithDialog();

    // What the preview shows: the image of an image well, or the picture the owner gives (the
    // document's), which the well then shows too.
    QImage previewPicture() const { return m_picture; }
    void setPreviewPicture(const QImage &picture);
    // Opens the shared preview panel with this well's picture, or closes it when it is open.
    void togglePreviewPanel();
    bool isPreviewShown() const;
    // Where the preview zooms from, in screen coordinates: the picture's rectangle fitted into
    // the bounds inset by 12; the empty rectangle when that lies outside the visible part.
    QRect previewSourceFrame() const;
    static QRectF previewSourceRect(const QRectF &bounds, QSizeF pictureSize);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void takeFile(const QString &path);

    void showPicture();

    Accepted m_accepted;
    QString m_path;
    QImage m_picture;
    // Tells a single click from the first half of a double click.
    QTimer m_doubleClickTimer;
    QPointer<QCheckBox> m_includeCheckbox;
};
