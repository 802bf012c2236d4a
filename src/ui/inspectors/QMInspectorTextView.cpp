#include "ui/inspectors/QMInspectorTextView.h"

#include "artwork/QMStylebook.h"
#include "ui/controls/QMControlDrawing.h"

QMInspectorTextView::QMInspectorTextView(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, QMControlDrawing::qColor(QMStylebook::staticTextColor()));
    setPalette(palette);
}
