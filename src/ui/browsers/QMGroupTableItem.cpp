/*
 * Builds a heading item, already named, under shared ownership.
 */
#include "ui/browsers/QMGroupTableItem.h"

std::shared_ptr<QMGroupTableItem> QMGroupTableItem::groupItemWithName(const QString &name)
{
    auto item = std::make_shared<QMGroupTableItem>();
    item->setName(name);
    return item;
}
