#include "ui/shell/QMTabAddView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

#include "artwork/QMStylebook.h"
#include "document/QMDocument.h"
#include "ui/shell/QMTabNameField.h"

QMTabAddView::QMTabAddView(QMDocument *document, QWidget *parent) : QMTabView(nullptr, document, parent)
{
    setObjectName(QStringLiteral("addDeskTab"));
    label()->hide();
}

void QMTabAddView::addNewRegularTab()
{
    if (!document())
        return;
    document()->setShowCanvas(true);
    document()->addNewDesk();
}

void QMTabAddView::addNewIOSControlTab(int control)
{
    if (!document())
        return;
    document()->setShowCanvas(true);
    document()->addNewDeskForControl(control);
}

void QMTabAddView::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    QMStylebook::drawAddTab(context, bounds(), isMouseOver());
}

void QMTabAddView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        addNewRegularTab();
}

void QMTabAddView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A quick second click adds another desk, as a second click does.
    mousePressEvent(event);
}

void QMTabAddView::contextMenuEvent(QContextMenuEvent *event)
{
    event->ignore();
}
