/*
 * Builds Qt menus by walking a menu model recursively and pairing actions with model items. The
 * model is the authority: a validator writes to the item, then the item's title, enabled flag and
 * state are copied onto its action. That happens when a menu is about to show and again when an
 * action fires, before the handler receives the item.
 */
#include "ui/shell/QMMenuBridge.h"

#include <memory>
#include <utility>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/qt/QtImage.h"

namespace {

using ActionItems = std::vector<std::pair<QAction *, qm::MenuItem::Ptr>>;

// Checkability only grows: once an action is checkable, a state of 0 just unticks it. State 1
// ticks it, and a state such as 2 leaves it checkable but unticked.
void mirrorItem(QAction *action, const qm::MenuItem &item)
{
    action->setText(item.title);
    action->setEnabled(item.enabled);
    action->setCheckable(item.state != 0 || action->isCheckable());
    action->setChecked(item.state == 1);
}

// Without a validator the items end up enabled and visible. The hidden flag starts false for each
// item, so one item's answer never carries over to the next.
void validateItems(const ActionItems &items, const QMMenuBridge::Validator &validator)
{
    for (const auto &[action, item] : items) {
        bool hidden = false;
        item->enabled = validator ? validator(*item, &hidden) : true;
        mirrorItem(action, *item);
        action->setVisible(!hidden);
    }
}

// keepAlive holds the model: items point at their parents, which validation reads.
void fillMenu(QMenu *menu, const qm::MenuItem &model, const QMMenuBridge::Handler &handler,
              const QMMenuBridge::Validator &validator, const QMMenuBridge::ShortcutLookup &shortcuts,
              const std::shared_ptr<const void> &keepAlive)
{
    // Shared because the aboutToShow lambda reads the list long after this call returns. Each
    // recursion makes its own, so opening a menu validates that level and not its submenus.
    auto items = std::make_shared<ActionItems>();
    for (const qm::MenuItem::Ptr &item : model.submenu) {
        if (item->isSeparator) {
            menu->addSeparator();
            continue;
        }
        // An item with children becomes a submenu only; its own action, if it has one, is not
        // connected here.
        if (!item->submenu.empty()) {
            QMenu *sub = menu->addMenu(item->title);
            fillMenu(sub, *item, handler, validator, shortcuts, keepAlive);
            continue;
        }
        QAction *action = menu->addAction(item->title);
        action->setObjectName(item->action);
        if (!item->image.isNull())
            action->setIcon(QIcon(QPixmap::fromImage(qm::toQImage(item->image))));
        if (shortcuts) {
            const QKeySequence key = shortcuts(*item);
            if (!key.isEmpty())
                action->setShortcut(key);
        }
        // Must come before mirrorItem, which keeps an action checkable once it is. The excluded
        // action becomes checkable only when its state is not 0.
        action->setCheckable(item->action.startsWith(QLatin1String("toggle"))
                             && item->action != QLatin1String("toggleDisplayMode:"));
        mirrorItem(action, *item);
        items->emplace_back(action, item);
        QObject::connect(action, &QAction::triggered, action, [action, item, handler, validator] {
            // A shortcut runs without the menu opening: validate now.
            if (validator) {
                bool hidden = false;
                item->enabled = validator(*item, &hidden);
                if (!item->enabled || hidden)
                    return;
            }
            if (handler)
                handler(item);
            // Qt has already flipped a checkable action when triggered arrives, so the tick is set
            // back to what the model says after the handler ran.
            mirrorItem(action, *item);
        });
    }
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [items, validator, keepAlive] { validateItems(*items, validator); });
}

} // namespace

QMenu *QMMenuBridge::makeMenu(const qm::MenuItem::Ptr &menu, QWidget *parent, Handler handler, Validator validator,
                              ShortcutLookup shortcuts)
{
    auto *result = new QMenu(menu->title, parent);
    fillMenu(result, *menu, handler, validator, shortcuts, menu);
    return result;
}

// Passes the whole model as the object to keep alive, not just the top item, so that parents above
// it stay valid too.
void QMMenuBridge::fillMenuBar(QMenuBar *bar, const qm::MenuItem::Ptr &model, Handler handler, Validator validator,
                               ShortcutLookup shortcuts)
{
    for (const qm::MenuItem::Ptr &top : model->submenu) {
        QMenu *menu = bar->addMenu(top->title);
        menu->setObjectName(top->title);
        fillMenu(menu, *top, handler, validator, shortcuts, model);
    }
}

void QMMenuBridge::forEachActionItem(const qm::MenuItem &menu, const std::function<void(const qm::MenuItem::Ptr &)> &visit)
{
    for (const qm::MenuItem::Ptr &item : menu.submenu) {
        if (!item->action.isEmpty())
            visit(item);
        forEachActionItem(*item, visit);
    }
}
