#pragma once

#include <QMenu>

// A menu whose items may carry their own title colour (the QColor property "qmTextColor"),
// as the symbol pop-up's entry for a choice that is no longer valid does.
class QMColoredMenu : public QMenu {

public:
    using QMenu::QMenu;

    static void setItemTextColor(QAction *item, const QColor &color);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};
