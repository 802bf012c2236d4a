#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;

// The shared preview window of the feedback form's attachment wells: it shows the picture of the
// well that controls it (the screenshot, or the document's picture) at a readable size, with the
// file's name. One panel serves every well; a well takes control when it opens the panel.
class QMFeedbackPreviewPanel : public QWidget {

public:
    static constexpr QSize kMaximumPictureSize{640, 480};

    // The shared panel, made on first use; null before unless `create`.
    static QMFeedbackPreviewPanel *sharedPanel(bool create = true);

    // The object that controls the panel now (a well), or null.
    QObject *controller() const { return m_controller; }
    // Shows the picture and the title for that controller, centred on the screen of the source
    // frame (screen coordinates) or on the primary screen when the frame is empty.
    void showItem(QObject *controller, const QImage &picture, const QString &title, const QRect &sourceFrame);
    // Hides the panel and forgets its controller.
    void closePanel();
    QImage shownPicture() const { return m_picture; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    explicit QMFeedbackPreviewPanel(QWidget *parent = nullptr);

    QLabel *m_pictureLabel;
    QLabel *m_titleLabel;
    QObject *m_controller = nullptr;
    QImage m_picture;
};
