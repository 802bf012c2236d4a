/*
 * Paints an invitation over an empty plain text editor and refreshes it after each key press.
 */
#include "ui/shell/QMFeedbackTextView.h"

#include <QFontDatabase>
#include <QPainter>

QMFeedbackTextView::QMFeedbackTextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

void QMFeedbackTextView::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (!document()->isEmpty())
        return;
    // A text edit paints in its viewport, so the painter must be opened there and not on the
    // widget itself.
    QPainter painter(viewport());
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(0.667f, 0.667f, 0.667f));
    // A viewport 300 wide gives a text area from x = 5 to x = 297.
    const QRectF bounds = QRectF(viewport()->rect()).adjusted(4, 0, -4, 0).translated(1, -1);
    painter.drawText(bounds.adjusted(0, document()->documentMargin(), 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     placeholder());
}

void QMFeedbackTextView::keyPressEvent(QKeyEvent *event)
{
    QPlainTextEdit::keyPressEvent(event);
    // Updates the whole viewport, since the invitation may cover more than the part the edit
    // itself refreshes.
    viewport()->update();
}
