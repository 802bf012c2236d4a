#pragma once

#include <QTextEdit>

// The in-place editor of text graphics on the canvas: transparent, its text drawn without
// subpixel smoothing so it matches the canvas beneath.
class QMEditingTextView : public QTextEdit {
    Q_OBJECT

public:
    explicit QMEditingTextView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
