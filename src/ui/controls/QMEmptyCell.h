#pragma once

#include <QStyledItemDelegate>

// A column's cell where nothing is to be shown (the object browser gives it to frames and the
// root group, so those rows have no eye): it paints nothing and refuses every edit, whatever
// the item's flags allow: no editor, no check-box toggling.
class QMEmptyCell : public QStyledItemDelegate {

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
