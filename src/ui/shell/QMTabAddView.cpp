/*
 * Turns clicks on the last tab of the bar into new desks. A left press adds a plain desk, and the
 * context menu offers that as well as desks for a few control kinds; both paths end in the two add
 * methods, which turn the canvas on before asking the document for the desk. The tab has no desk
 * of its own, so it passes null to its base class and hides the name label.
 */
#include "ui/shell/QMTabAddView.h"

#include <utility>

#include <QContextMenuEvent>
#include <QMenu>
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
    // The tab bar creates this tab without a document, so a click before one is set does nothing.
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

QMenu *QMTabAddView::addMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("addDeskMenu"));
    connect(menu->addAction(QStringLiteral("Add Desk")), &QAction::triggered, this, [this] { addNewRegularTab(); });
    QMenu *controls = menu->addMenu(QStringLiteral("Add Control Desk"));
    // The control kinds whose desks the Stylebook can show as live controls.
    const std::pair<const char *, int> kinds[] = {{"Button", 1}, {"Progress View", 3}, {"Slider", 5}, {"Text Field", 7}};
    // The init-capture copies control, since a C++17 lambda cannot capture a structured binding by
    // name.
    for (const auto &[title, control] : kinds)
        connect(controls->addAction(QString::fromLatin1(title)), &QAction::triggered, this,
                [this, control = control] { addNewIOSControlTab(control); });
    return menu;
}

void QMTabAddView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = addMenu();
    // popup() returns at once, so the menu has to delete itself; each request builds another.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
