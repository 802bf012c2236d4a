#pragma once

#include <memory>
#include <vector>

#include "ui/shell/QMTabView.h"

class QMenu;

// The overflow tab: its menu lists the desks that have no visible tab, in desk order; choosing
// one selects it, and the bar shows it on the last desk slot.
class QMTabMoreView : public QMTabView {
public:
    static constexpr double kDefaultWidth = 30;
    static constexpr double kMinimalWidth = 30;

    explicit QMTabMoreView(QMDocument *document, QWidget *parent = nullptr);

    const std::vector<std::shared_ptr<QMDesk>> &moreDesks() const { return m_moreDesks; }
    void setMoreDesks(std::vector<std::shared_ptr<QMDesk>> desks) { m_moreDesks = std::move(desks); }
    // "Choose Desk Menu": one item per desk, no check marks; the caller owns it.
    QMenu *makeDeskMenu(QWidget *parent);
    void deskClicked(const std::shared_ptr<QMDesk> &desk);

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override { mousePressEvent(event); }
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    std::vector<std::shared_ptr<QMDesk>> m_moreDesks;
};
