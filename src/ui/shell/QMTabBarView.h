#pragma once

#include <memory>
#include <vector>

#include "foundation/QMTransitionDelegate.h"
#include "platform/NotificationCenter.h"
#include "ui/controls/QMControlView.h"

class QMClock;
class QMDesk;
class QMDocument;
class QMTabAddView;
class QMTabMoreView;
class QMTabView;
class QMTransition;

// The strip of desk tabs over the middle area: the Stylebook tab, one tab per desk in desk
// order, the overflow tab when not every desk fits and the add-desk tab. Widths fit the bar;
// the selected desk stays visible on the last desk slot; dragging a tab sideways reorders
// the desks, and tabs slide to their places during drags, undo and redo.
class QMTabBarView : public QMControlView, public QMTransitionDelegate {
public:
    static constexpr double kTransitionDuration = 0.2;
    static constexpr double kTransitionRefreshRate = 0.02;

    explicit QMTabBarView(QWidget *parent = nullptr);
    ~QMTabBarView() override;

    QMDocument *document() const { return m_document; }
    // Gives the fixed tabs the document and follows its change notifications.
    void setDocument(QMDocument *document);
    // The clock the layout animation runs on; the system clock unless a test sets one.
    void setClock(std::shared_ptr<QMClock> clock);

    // The width list for that many desks in a bar that wide: the Stylebook tab, each desk slot,
    // the overflow tab when *includesMoreTab, the add-desk tab; empty when nothing fits.
    static std::vector<float> tabWidths(int deskCount, double barWidth, bool *includesMoreTab);

    void refresh();
    void updateSubviews();
    QMTabView *tabViewForDesk(const QMDesk *desk) const;
    QMTabView *stylebookTab() const { return m_stylebookTab; }
    QMTabAddView *addDeskTab() const { return m_addDeskTab; }
    QMTabMoreView *moreDesksTab() const { return m_moreDesksTab; }
    const std::vector<QMTabView *> &deskTabs() const { return m_deskTabs; }
    std::shared_ptr<QMDesk> forceShowingDesk() const { return m_forceShowingDesk; }
    bool isDraggingTab() const { return m_isDraggingTab; }
    QMTransition *transition() const { return m_transition.get(); }

    // The drag of a tab, by bar positions (y down); moves take positions after the start.
    void beginTabDrag(QPoint position);
    void dragTabTo(QPoint position);
    void endTabDrag();

    void transition(QMTransition *transition, const QMap<QString, double> &values) override;
    void transitionDidFinish(QMTransition *transition) override;

    void drawControl(qm::DrawingContext &context, const qm::Rect &dirty) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void placeTab(QMTabView *tab, double x, double width);

    QMDocument *m_document = nullptr;
    QMTabView *m_stylebookTab = nullptr;
    QMTabAddView *m_addDeskTab = nullptr;
    QMTabMoreView *m_moreDesksTab = nullptr;
    std::vector<QMTabView *> m_deskTabs;
    std::shared_ptr<QMDesk> m_forceShowingDesk;
    std::shared_ptr<QMTransition> m_transition;
    std::shared_ptr<QMClock> m_clock;
    qm::NotificationCenter::ScopedObserver m_changes;
    bool m_shouldAnimate = false;
    bool m_isDraggingTab = false;
    // The drag in progress.
    struct Drag {
        QMTabView *tab = nullptr;
        QPoint start;
        QRect startFrame;
        int startIndex = 0;
        int highestIndex = 0;
        double tabWidth = 1;
        std::shared_ptr<QMDesk> forced;
        std::vector<std::shared_ptr<QMDesk>> snapshot;
    } m_drag;
};
