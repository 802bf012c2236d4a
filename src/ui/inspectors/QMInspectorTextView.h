#pragma once

#include <QPlainTextEdit>

// Multi-line text of a section, in the static text colour. It offers no word completions
// (the platform's text edit has none to switch off).
class QMInspectorTextView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit QMInspectorTextView(QWidget *parent = nullptr);

signals:
    // The view lost the focus after its text was edited: the edit is done.
    void editingFinished();

protected:
    void focusOutEvent(QFocusEvent *event) override;
};
