/*
 * Builds a frameless scroll area in a theme colour.
 */
#include "ui/controls/QMScrollView.h"

#include "theme/QMStyle.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMVerticalScroller.h"

QMScrollView::QMScrollView(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBar(new QMVerticalScroller(this));
    QPalette p = palette();
    p.setColor(QPalette::Window, QMControlDrawing::qColor(QMStyle::tableViewRowB()));
    setPalette(p);
    // The viewport covers the area behind the content, so it needs the palette and the background
    // fill too.
    viewport()->setPalette(p);
    viewport()->setAutoFillBackground(true);
}
