#include "ui/controls/QMEditingTextView.h"

#include <QPaintEvent>

QMEditingTextView::QMEditingTextView(QWidget *parent) : QTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
}

void QMEditingTextView::paintEvent(QPaintEvent *event)
{
    QFont font = document()->defaultFont();
    if (!(font.styleStrategy() & QFont::NoSubpixelAntialias)) {
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoSubpixelAntialias));
        document()->setDefaultFont(font);
    }
    QTextEdit::paintEvent(event);
}
