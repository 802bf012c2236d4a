#include "ui/controls/QMAuxiliaryTableView.h"

QMAuxiliaryTableView::QMAuxiliaryTableView(QWidget *parent) : QTableView(parent)
{
    setShowGrid(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFrameShape(QFrame::NoFrame);
}
