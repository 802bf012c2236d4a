#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

class QCheckBox;

// An attachment well of the feedback form: shows the attached file (the picture of an image),
// takes another one by double click (a file dialog), by drop or by paste when its type fits,
// and then switches its include check box on.
class QMFeedbackImageView : public QLabel {
    Q_OBJECT

public:
    enum class Accepted { Image, Document };
    explicit QMFeedbackImageView(Accepted accepted, QWidget *parent = nullptr);

    const QString &path() const { return m_path; }
    void setPath(const QString &path);
    void setIncludeCheckbox(QCheckBox *checkbox);
    // Whether a file is one this well takes.
    bool accepts(const QString &path) const;
    void openImageWithDialog();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void takeFile(const QString &path);

    Accepted m_accepted;
    QString m_path;
    QPointer<QCheckBox> m_includeCheckbox;
};
