#pragma once

#include "ui/shell/QMTabView.h"

class QMenu;

// The add-desk tab at the right end of the tab bar: a click adds a plain desk and selects it;
// its context menu also adds a desk that imitates a control.
class QMTabAddView : public QMTabView {
public:
    static constexpr double kDefaultWidth = 26;
    static constexpr double kMinimalWidth = 26;

    explicit QMTabAddView(QMDocument *document, QWidget *parent = nullptr);

    void addNewRegularTab();
    // The control kind (1 to 13) of a desk that simulates a control.
    void addNewIOSControlTab(int control);
    // The context menu: "Add Desk", then "Add Control Desk" with the kinds the Stylebook shows
    // live (the caller owns it).
    QMenu *addMenu();

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
