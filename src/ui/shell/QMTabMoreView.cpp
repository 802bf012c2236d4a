/*
 * Lists the desks that found no slot in the tab bar. The bar hands them over when it lays out its
 * tabs, and a left press builds a menu from the list as it stands then. Choosing an item selects
 * that desk in the document, and the bar brings it into view when it next lays out its tabs.
 */
#include "ui/shell/QMTabMoreView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

#include "artwork/QMStylebook.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "ui/shell/QMTabNameField.h"

QMTabMoreView::QMTabMoreView(QMDocument *document, QWidget *parent) : QMTabView(nullptr, document, parent)
{
    setObjectName(QStringLiteral("moreDesksTab"));
    label()->hide();
}

QMenu *QMTabMoreView::makeDeskMenu(QWidget *parent)
{
    auto *menu = new QMenu(QStringLiteral("Choose Desk Menu"), parent);
    menu->setObjectName(QStringLiteral("chooseDeskMenu"));
    QFont font = menu->font();
    font.setPointSizeF(11);
    menu->setFont(font);
    for (const auto &desk : m_moreDesks) {
        QAction *item = menu->addAction(desk->name());
        // The menu may stay open while its desk is deleted; a weak pointer neither keeps the desk
        // alive nor dangles.
        std::weak_ptr<QMDesk> weak = desk;
        connect(item, &QAction::triggered, this, [this, weak] {
            if (const auto chosen = weak.lock())
                deskClicked(chosen);
        });
    }
    return menu;
}

void QMTabMoreView::deskClicked(const std::shared_ptr<QMDesk> &desk)
{
    if (document() && desk)
        document()->setSelectedDesk(desk);
}

void QMTabMoreView::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    QMStylebook::drawMoreTab(context, bounds(), isMouseOver());
}

void QMTabMoreView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QMenu *menu = makeDeskMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPosition().toPoint());
}

void QMTabMoreView::contextMenuEvent(QContextMenuEvent *event)
{
    // An ignored event goes on to the parent widget, and no menu opens here.
    event->ignore();
}
