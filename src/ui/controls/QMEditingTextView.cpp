/*
 * Gives a transparent text editor its own insertion point: Qt's cursor has width 0, and a bar 1
 * wide is painted over the text instead. A timer toggles the bar; gaining focus or moving the
 * cursor restarts it with the bar showing, and losing focus stops it.
 */
#include "ui/controls/QMEditingTextView.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>

QMEditingTextView::QMEditingTextView(QWidget *parent) : QTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    setCursorWidth(0);
    connect(this, &QTextEdit::cursorPositionChanged, this, &QMEditingTextView::restartBlinking);
}

void QMEditingTextView::setInsertionPointColor(const QColor &color)
{
    m_insertionPointColor = color;
    viewport()->update();
}

void QMEditingTextView::paintEvent(QPaintEvent *event)
{
    QFont font = document()->defaultFont();
    // Tested first because setting the default font lays the document out again, which must not
    // happen at every paint.
    if (!(font.styleStrategy() & QFont::NoSubpixelAntialias)) {
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoSubpixelAntialias));
        document()->setDefaultFont(font);
    }
    QTextEdit::paintEvent(event);
    if (!hasFocus() || !m_isInsertionPointOn || textCursor().hasSelection() || isReadOnly())
        return;
    const QRect at = cursorRect();
    QPainter painter(viewport());
    painter.fillRect(QRect(at.left(), at.top(), 1, at.height()), m_insertionPointColor);
}

void QMEditingTextView::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    restartBlinking();
}

void QMEditingTextView::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    m_blink.stop();
    m_isInsertionPointOn = false;
    viewport()->update();
}

void QMEditingTextView::timerEvent(QTimerEvent *event)
{
    // QTextEdit runs timers of its own, so other ids go to it.
    if (event->timerId() != m_blink.timerId()) {
        QTextEdit::timerEvent(event);
        return;
    }
    m_isInsertionPointOn = !m_isInsertionPointOn;
    viewport()->update();
}

void QMEditingTextView::restartBlinking()
{
    m_isInsertionPointOn = true;
    const int flash = QApplication::cursorFlashTime();
    // The flash time covers one on and one off phase: 1000 ms toggles every 500. Below 2 the timer
    // stops and the bar stays on while focused.
    if (hasFocus() && flash >= 2)
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
    viewport()->update();
}
