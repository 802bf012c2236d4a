#pragma once

#include <functional>

#include "ui/controls/QMDropDownButtonCell.h"

class QMenu;

// A library list's action button: the drop-down bezel (gear and arrow) over the commands for the
// list's selected items (Edit, Show Usage, Replace With and the like), a menu made afresh on each
// press. The menu opens below the button with no item under the pointer; a command leaves no
// title on the bezel.
class QMUsageDropDownButton : public QMDropDownButtonCell {

public:
    explicit QMUsageDropDownButton(QWidget *parent = nullptr);

    // Makes the menu at each press; the button owns it from then on. None, or an empty one,
    // opens nothing.
    void setMenuProvider(std::function<QMenu *()> provider) { m_menuProvider = std::move(provider); }
    QPoint menuItemPosition() const override { return {-1, 24}; }
    void menuDidChangeSelection(QAction *item) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<QMenu *()> m_menuProvider;
};
