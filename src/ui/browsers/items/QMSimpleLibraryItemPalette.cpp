/*
 * Draws a grid of item thumbnails and turns a click on one into a menu choice. Mouse positions are
 * flipped to y-up coordinates and tested against rectForItemIndex, which also places the drawing,
 * so highlight and hit agree. The item found is kept in m_represented; a press and then a release
 * over a swatch attach it to m_sender, which goes to the target.
 */
#include "ui/browsers/items/QMSimpleLibraryItemPalette.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>

#include "library/QMLibrary.h"
#include "library/QMNullItem.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMLibraryMenus.h"
#include "ui/controls/QMMenuAdditions.h"

// Mouse tracking delivers moves with no button held, which the hover highlight needs. The sender
// is the palette's child because closeMenuOfSender starts climbing from its parent.
QMSimpleLibraryItemPalette::QMSimpleLibraryItemPalette(QWidget *parent)
    : QMControlView(parent), m_sender(new QAction(this))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_sender->setProperty("qmPaletteSender", true);
}

void QMSimpleLibraryItemPalette::setColumns(unsigned columns)
{
    // rectForItemIndex divides by this count, so zero is raised to one.
    m_columns = std::max(1u, columns);
    update();
}

void QMSimpleLibraryItemPalette::setItems(QMLibraryItemList items)
{
    m_items = std::move(items);
    m_represented = nullptr;
    update();
}

// With 12 columns, index 13 falls in column 1 (13 % 12), row 1 (13 / 12).
qm::Rect QMSimpleLibraryItemPalette::rectForItemIndex(std::size_t index) const
{
    const qm::Size t = QMLibraryItem::thumbnailSize();
    const double column = double(index % m_columns), row = double(index / m_columns);
    return {column * (t.width + 4) + 3, row * (t.height + 4), t.width + 4, t.height + 4};
}

QPointF QMSimpleLibraryItemPalette::viewPoint(QPointF widgetPoint) const
{
    return {widgetPoint.x(), height() - widgetPoint.y()};
}

void QMSimpleLibraryItemPalette::updateRepresentedObject(QPointF mouse)
{
    QMLibraryItemPtr found;
    QMLibraryItemPtr null;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const QMLibraryItemPtr &item = m_items[i];
        if (!item)
            continue;
        // The first item with a library supplies the null item, the result for a gap or an empty
        // cell.
        if (!null && item->library())
            null = item->library()->nullItem();
        if (!found && rectForItemIndex(i).contains({mouse.x(), mouse.y()}))
            found = item;
    }
    m_represented = found ? found : null;
}

void QMSimpleLibraryItemPalette::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const QMLibraryItemPtr &item = m_items[i];
        if (!item)
            continue;
        const qm::Rect cell = rectForItemIndex(i);
        if (item == m_represented) {
            context.setFillColor(qm::Color::rgb(highlight.redF(), highlight.greenF(), highlight.blueF()));
            context.fillRect(cell);
        }
        // A cell is 4 larger than the thumbnail each way, so an inset of 2 per side restores its
        // size and leaves the highlight as a border.
        context.drawImage(cell.insetBy(2, 2), item->thumbnail());
    }
}

void QMSimpleLibraryItemPalette::mouseMoveEvent(QMouseEvent *event)
{
    updateRepresentedObject(viewPoint(event->position()));
    update();
}

void QMSimpleLibraryItemPalette::mousePressEvent(QMouseEvent *event)
{
    // Swallowed: the menu must not take the press as a choice of its own.
    event->accept();
    m_pressed = true;
}

void QMSimpleLibraryItemPalette::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A release whose press was elsewhere (the press that opened a menu shifted under the
    // pointer) chooses nothing.
    if (!std::exchange(m_pressed, false))
        return;
    updateRepresentedObject(viewPoint(event->position()));
    if (!m_represented || m_represented->isNull() || !m_target)
        return;
    setRepresentedObject(m_sender, m_represented);
    m_target->menuDidChangeSelection(m_sender);
}

void QMSimpleLibraryItemPalette::leaveEvent(QEvent *)
{
    // Cells begin at x = 3 and y = 0, so this point lies in none.
    updateRepresentedObject({-1, -1});
    update();
}

void QMSimpleLibraryItemPalette::hideEvent(QHideEvent *event)
{
    // Without this, a press cut short by the menu closing would let a later stray release choose
    // an item.
    m_pressed = false;
    QMControlView::hideEvent(event);
}

bool QMSimpleLibraryItemPalette::isPaletteSender(const QAction *item)
{
    return item && item->property("qmPaletteSender").toBool();
}

void QMSimpleLibraryItemPalette::closeMenuOfSender(const QAction *item)
{
    if (!isPaletteSender(item))
        return;
    QWidget *at = qobject_cast<QWidget *>(item->parent());
    QMenu *outermost = nullptr;
    // The loop keeps the last menu met on the way up, so closing starts from the outermost one.
    for (; at; at = at->parentWidget())
        if (auto *menu = qobject_cast<QMenu *>(at))
            outermost = menu;
    if (outermost)
        outermost->close();
}

void QMSimpleLibraryItemPalette::installInLibraryMenus()
{
    // The initialiser of a local static runs once, so later buttons do not set the factory again.
    static const bool installed = [] {
        QMLibraryMenus::setPaletteFactory([](const QMLibraryItemList &colors, QMLibraryMenuTarget *target) -> QWidget * {
            auto *palette = new QMSimpleLibraryItemPalette;
            palette->setColumns(12);
            palette->setItems(colors);
            palette->setTarget(target);
            return palette;
        });
        return true;
    }();
    (void)installed;
}
