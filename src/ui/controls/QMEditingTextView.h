#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QTextEdit>

// The in-place editor of text graphics on the canvas: transparent, its text drawn without
// subpixel smoothing so it matches the canvas beneath, with an insertion point of its own
// colour (the text view's own one inverts what lies beneath).
class QMEditingTextView : public QTextEdit {

public:
    explicit QMEditingTextView(QWidget *parent = nullptr);

    QColor insertionPointColor() const { return m_insertionPointColor; }
    void setInsertionPointColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Shown again, and blinking from now on, whenever the insertion point moves or the
    // focus comes.
    void restartBlinking();

    QColor m_insertionPointColor = Qt::black;
    bool m_isInsertionPointOn = false;
    QBasicTimer m_blink;
};
