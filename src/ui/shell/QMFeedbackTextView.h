#pragma once

#include <QPlainTextEdit>

// The message field of the feedback form: draws a grey invitation while it is empty; Tab and
// Backtab move the focus on instead of typing.
class QMFeedbackTextView : public QPlainTextEdit {

public:
    static QString placeholder() { return QStringLiteral("Please, tell us what we can do better."); }
    explicit QMFeedbackTextView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
