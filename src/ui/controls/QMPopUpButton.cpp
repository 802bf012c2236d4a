/*
 * Shows the selected item of an owned menu as a button and lets a click change it. A press
 * highlights the button and pops the menu up; a triggered item comes back through
 * menuDidChangeSelection, which selects it and then emits activated. Painting reads the selection
 * through title(), so a subclass can shorten the text without touching the selection. Menu and
 * selected item are held by guarded pointers that turn null when the objects are deleted.
 */
#include "ui/controls/QMPopUpButton.h"

#include <QMenu>
#include <QMouseEvent>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMMenuAdditions.h"

QMPopUpButton::QMPopUpButton(QWidget *parent) : QMControlView(parent)
{
}

double QMPopUpButton::smallSystemTextWidth(const QString &text)
{
    // Measured by the text layer that draws the title, so a fitted bezel holds it on one line.
    return QMArtworkDrawing::textWidth(text, QMArtworkDrawing::systemFont(QMArtworkDrawing::kSmallSystemFontSize));
}

void QMPopUpButton::setMenu(QMenu *menu)
{
    // Setting the same menu again must not delete it, but it still clears the selection below.
    if (m_menu && m_menu != menu)
        m_menu->deleteLater();
    m_menu = menu;
    m_selected = nullptr;
    if (menu) {
        // The flags are passed along because setParent with a parent alone would clear the window
        // type and embed the menu in the button as an ordinary child.
        menu->setParent(this, menu->windowFlags());
        connectMenuItems();
    }
    update();
}

void QMPopUpButton::connectMenuItems()
{
    if (!m_menu)
        return;
    eachMenuItem(m_menu, [this](QAction *item) {
        if (item->isSeparator() || item->menu() || item->property("qmPopUpConnected").toBool())
            return;
        // The mark on the item lets connectMenuItems run again after items are added; without it
        // an item connected twice would report each choice twice.
        item->setProperty("qmPopUpConnected", true);
        connect(item, &QAction::triggered, this, [this, item] { menuDidChangeSelection(item); });
    });
}

void QMPopUpButton::selectItem(QAction *item)
{
    // Unchecking comes before checking, so choosing the current item again leaves it checked, even
    // though the click itself has just toggled a checkable item off.
    if (m_selected)
        m_selected->setChecked(false);
    m_selected = item;
    if (item && item->isCheckable())
        item->setChecked(true);
    update();
}

void QMPopUpButton::selectItemAtIndex(int index)
{
    const QList<QAction *> items = m_menu ? m_menu->actions() : QList<QAction *>();
    selectItem(index >= 0 && index < items.size() ? items[index] : nullptr);
}

int QMPopUpButton::indexOfSelectedItem() const
{
    // Searches the top level only: an item selected inside a submenu gives -1, although
    // selectedItem still returns it.
    return m_menu && m_selected ? int(m_menu->actions().indexOf(m_selected.data())) : -1;
}

QString QMPopUpButton::titleOfSelectedItem() const
{
    return m_selected ? m_selected->text().trimmed() : QString();
}

void QMPopUpButton::menuDidChangeSelection(QAction *item)
{
    // Selecting first means that listeners to activated already read the new selection and title.
    selectItem(item);
    emit activated(item);
}

void QMPopUpButton::popUpMenu(QPoint itemAt)
{
    if (!m_menu)
        return;
    QPoint at = mapToGlobal(itemAt);
    // Moves the menu back by the item's offset inside it: an item 40 below the menu's top opens
    // the menu 40 higher. An item in a submenu has no place in this menu, so the menu's own corner
    // goes to the point.
    if (m_selected && m_menu->actions().contains(m_selected.data()))
        at -= m_menu->actionGeometry(m_selected).topLeft();
    m_menu->popup(at);
    emit menuOpened(m_menu);
}

QPoint QMPopUpButton::menuItemPosition() const
{
    return {9, 3};
}

void QMPopUpButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    setHighlighted(true);
    // popup returns while the menu is still open, so the highlight is cleared when the menu hides.
    // The connection serves one hide only; otherwise they would pile up with every press.
    if (m_menu)
        connect(m_menu, &QMenu::aboutToHide, this, [this] { setHighlighted(false); }, Qt::SingleShotConnection);
    popUpMenu(menuItemPosition());
    // A menu that did not open sends no aboutToHide, so the highlight is taken back here.
    if (!m_menu || !m_menu->isVisible())
        setHighlighted(false);
}

void QMPopUpButton::setHighlighted(bool on)
{
    m_highlighted = on;
    update();
}

qm::Color QMPopUpButton::textColor() const
{
    return QMStylebook::staticTextColor();
}

qm::Rect QMPopUpButton::titleRect(const qm::Rect &frame) const
{
    // The title sits left of the arrows at the right end of the bezel.
    return {frame.minX() + 8, frame.minY(), std::max(0.0, frame.width() - 8 - 20), frame.height() - 2};
}

void QMPopUpButton::drawBezel(qm::DrawingContext &context, const qm::Rect &frame) const
{
    QMControlDrawing::beginEnabledLayer(context, isEnabled());
    QMStylebook::drawPopUpButton(context, {frame.minX(), frame.minY(), frame.width(), frame.height() - 2}, m_highlighted);
    QMControlDrawing::endEnabledLayer(context);
}

void QMPopUpButton::drawTitle(qm::DrawingContext &context, const qm::Rect &frame) const
{
    QMArtworkDrawing::TextStyle style;
    style.font = QMArtworkDrawing::systemFont(QMArtworkDrawing::kSmallSystemFontSize);
    style.color = textColor();
    style.singleLine = true;
    const qm::Rect rect = titleRect(frame).integral();
    QMControlDrawing::drawUpright(context, rect, [&] {
        QMArtworkDrawing::drawCenteredText(context, title(), rect, style);
    });
}

void QMPopUpButton::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    drawBezel(context, bounds());
    drawTitle(context, bounds());
}
