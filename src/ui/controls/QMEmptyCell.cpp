/*
 * Overrides that do nothing keep the base delegate from painting, opening an editor or writing to
 * the model; editorEvent reports every event as unhandled.
 */
#include "ui/controls/QMEmptyCell.h"

void QMEmptyCell::paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const {}

QWidget *QMEmptyCell::createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return nullptr;
}

void QMEmptyCell::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const {}

bool QMEmptyCell::editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &)
{
    return false;
}
