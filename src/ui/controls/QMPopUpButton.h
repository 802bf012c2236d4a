#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>

#include "platform/Color.h"
#include "ui/controls/QMControlView.h"

class QAction;

// The dark pop-up button: a menu (submenus allowed), the selected item's title on the bezel
// of the artwork, 60 % opacity when disabled. A click pops the menu up with the selected item
// over the button; a choice goes to menuDidChangeSelection, which selects it and reports it.
class QMPopUpButton : public QMControlView {
    Q_OBJECT

public:
    explicit QMPopUpButton(QWidget *parent = nullptr);

    // The button owns the menu from now on; its items are connected to menuDidChangeSelection.
    void setMenu(QMenu *menu);
    QMenu *menu() const { return m_menu; }
    // Reconnects items added to the menu after setMenu.
    void connectMenuItems();
    // The selected item, at the top level or in a submenu.
    QAction *selectedItem() const { return m_selected; }
    virtual void selectItem(QAction *item);
    // Top-level index, separators counted; out of range selects nothing.
    void selectItemAtIndex(int index);
    int indexOfSelectedItem() const;
    QString titleOfSelectedItem() const;
    // What the bezel shows: the selected item's title unless a kind of pop-up shortens it.
    virtual QString title() const { return titleOfSelectedItem(); }

    virtual void menuDidChangeSelection(QAction *item);
    // Opens the menu with the selected item at that point of the button (y down).
    void popUpMenu(QPoint itemAt);
    // Where a click puts the selected item of the menu (y down): (9, 3) of the button, so the
    // menu opens over it. Kinds that place their menus otherwise answer their own point.
    virtual QPoint menuItemPosition() const;

    virtual qm::Color textColor() const;
    bool isHighlighted() const { return m_highlighted; }

    // The width of a text in the controls' small system font (points).
    static double smallSystemTextWidth(const QString &text);

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;
    bool isFlipped() const override { return true; }

signals:
    // A choice from the menu, after the button has taken it.
    void activated(QAction *item);
    // The menu is on the screen.
    void menuOpened(QMenu *menu);

protected:
    virtual void drawBezel(qm::DrawingContext &context, const qm::Rect &frame) const;
    virtual void drawTitle(qm::DrawingContext &context, const qm::Rect &frame) const;
    virtual qm::Rect titleRect(const qm::Rect &frame) const;
    void mousePressEvent(QMouseEvent *event) override;
    void setHighlighted(bool on);

private:
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_selected;
    bool m_highlighted = false;
};
