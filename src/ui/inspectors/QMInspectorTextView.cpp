/*
 * Tells the user's edits from text set by the model. A change made while the view has focus marks
 * an edit, which blocks showText until the focus leaves and editingFinished is emitted.
 */
#include "ui/inspectors/QMInspectorTextView.h"

#include <algorithm>
#include <cmath>

#include "artwork/QMStylebook.h"
#include "ui/controls/QMControlDrawing.h"

QMInspectorTextView::QMInspectorTextView(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    document()->setDocumentMargin(2);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, QMControlDrawing::qColor(QMStylebook::staticTextColor()));
    setPalette(palette);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (hasFocus())
            m_editing = true;
    });
}

int QMInspectorTextView::preferredHeight(int maxLines) const
{
    // With 12 lines, maxLines 5 and a line spacing of 16, this gives 5 * 16 + 2 * 2 + 2 = 86.
    const int lines = std::clamp(std::max(document()->lineCount(), document()->blockCount()), 1, std::max(1, maxLines));
    return lines * fontMetrics().lineSpacing() + 2 * int(std::ceil(document()->documentMargin())) + 2;
}

void QMInspectorTextView::showText(const QString &text)
{
    // Equal text is skipped too, since setPlainText would reset the cursor and the undo history.
    if (m_editing || text == toPlainText())
        return;
    setPlainText(text);
}

void QMInspectorTextView::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A menu or a popup taking the keys for a moment ends nothing.
    if (event->reason() == Qt::PopupFocusReason || !m_editing)
        return;
    // Cleared before the signal, so a slot can already call showText.
    m_editing = false;
    emit editingFinished();
}
