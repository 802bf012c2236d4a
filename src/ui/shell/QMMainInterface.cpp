#include "ui/shell/QMMainInterface.h"

#include <QMetaEnum>

#include "document/QMCommandTable.h"

namespace {

// The menu of that path ("Arrange/Canvas") under the bar, made when first named.
qm::MenuItem::Ptr menuAtPath(qm::MenuItem &bar, const QString &path)
{
    qm::MenuItem *parent = &bar;
    qm::MenuItem::Ptr menu;
    for (const QString &title : path.split(QLatin1Char('/'))) {
        menu = nullptr;
        for (const qm::MenuItem::Ptr &item : parent->submenu)
            if (item->action.isEmpty() && !item->isSeparator && item->title == title)
                menu = item;
        if (!menu) {
            menu = qm::MenuItem::make(title);
            parent->addSubmenuItem(menu);
        }
        parent = menu.get();
    }
    return menu;
}

QKeySequence keyOfCommand(const QMCommandTable::Command &command)
{
    const QLatin1String key(command.key), standard("Standard:");
    if (!key.startsWith(standard))
        return QKeySequence::fromString(key, QKeySequence::PortableText);
    bool known = false;
    const int value = QMetaEnum::fromType<QKeySequence::StandardKey>().keyToValue(key.data() + standard.size(), &known);
    return known ? QKeySequence(QKeySequence::StandardKey(value)) : QKeySequence();
}

} // namespace

qm::MenuItem::Ptr QMMainInterface::makeMainMenu()
{
    auto bar = qm::MenuItem::make(QStringLiteral("Main Menu"));
    for (const QMCommandTable::Command &command : QMCommandTable::commands()) {
        if (!*command.menu)
            continue;
        const qm::MenuItem::Ptr menu = menuAtPath(*bar, QString::fromUtf8(command.menu));
        menu->addSubmenuItem(command.isSeparator() ? qm::MenuItem::separator() : command.makeItem());
    }
    return bar;
}

QKeySequence QMMainInterface::shortcutForItem(const qm::MenuItem &item)
{
    return shortcutForAction(item.action, item.tag);
}

QKeySequence QMMainInterface::shortcutForAction(const QString &action, int tag)
{
    const QMCommandTable::Command *command = QMCommandTable::find(action, tag);
    return command ? keyOfCommand(*command) : QKeySequence();
}

QKeySequence QMMainInterface::shortcutForCommand(const QMCommandTable::Command &command)
{
    return keyOfCommand(command);
}

bool QMMainInterface::isMenuKey(const QKeySequence &key)
{
    if (key.isEmpty())
        return false;
    for (const QMCommandTable::Command &command : QMCommandTable::commands())
        if (*command.menu && !command.isSeparator() && keyOfCommand(command) == key)
            return true;
    return false;
}

QString QMMainInterface::toolTipWithShortcut(const QString &name, const QKeySequence &key)
{
    return key.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, key.toString(QKeySequence::NativeText));
}
