#pragma once

#include <QPlainTextEdit>

// Multi-line text of a section, in the static text colour. It offers no word completions
// (the platform's text edit has none to switch off).
class QMInspectorTextView : public QPlainTextEdit {

public:
    explicit QMInspectorTextView(QWidget *parent = nullptr);
};
