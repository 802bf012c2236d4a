/*
 * Keeps the row of tabs in step with the document's desks. A relevant document change or a resize
 * leads to refresh(), which matches tab widgets to desks, asks tabWidths() for the slots and
 * places the tabs, either at once or through a QMTransition that calls back transition() with the
 * values in between. A drag runs through beginTabDrag(), dragTabTo() and endTabDrag(); it reorders
 * the document's desks rather than the tab list, so the layout follows from the new desk order.
 * m_forceShowingDesk holds the desk that may take the last slot in place of the one whose turn it
 * is.
 */
#include "ui/shell/QMTabBarView.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>

#include "artwork/QMStylebook.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "foundation/QMTransition.h"
#include "platform/Logger.h"
#include "ui/controls/QMClosePopovers.h"
#include "ui/shell/QMTabAddView.h"
#include "ui/shell/QMTabMoreView.h"
#include "ui/shell/QMTabView.h"

QMTabBarView::QMTabBarView(QWidget *parent) : QMControlView(parent)
{
    setObjectName(QStringLiteral("tabBar"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_stylebookTab = new QMTabView(nullptr, nullptr, this);
    m_stylebookTab->setObjectName(QStringLiteral("stylebookTab"));
    m_addDeskTab = new QMTabAddView(nullptr, this);
    m_moreDesksTab = new QMTabMoreView(nullptr, this);
    refresh();
}

QMTabBarView::~QMTabBarView()
{
    // The observer and the transition both call back into this object, so they are ended before
    // its members go.
    m_changes.reset();
    if (m_transition)
        m_transition->stopTransition();
}

void QMTabBarView::setDocument(QMDocument *document)
{
    m_document = document;
    m_stylebookTab->setDocument(document);
    m_addDeskTab->setDocument(document);
    m_moreDesksTab->setDocument(document);
    m_changes.reset();
    if (document)
        m_changes = QMDocument::observeChanges(document, [this](const QMDocumentChanges &changes) {
            if (changes.desksStructureDidChange || changes.selectedDeskDidChange || changes.stylebookModeDidChange
                || !changes.desksWithChangedName.empty())
                refresh();
        });
    refresh();
}

void QMTabBarView::setClock(std::shared_ptr<QMClock> clock)
{
    // A running layout animation stays on the clock it began with: start afresh.
    if (m_transition)
        m_transition->stopTransition();
    m_transition.reset();
    m_clock = std::move(clock);
}

// Tries three layouts in turn: default widths for all, the whole bar shared out while the tabs
// keep at least their minimal width, and finally as many slots as fit beside the overflow tab. The
// Stylebook tab counts as one more slot next to the desks.
std::vector<float> QMTabBarView::tabWidths(int deskCount, double barWidth, bool *includesMoreTab)
{
    const int n = deskCount + 1;
    const double add = QMTabAddView::kDefaultWidth;
    std::vector<float> widths;
    // Splits the room into whole widths that add up to it, giving the spare pixels to the first
    // tabs: 250 over 3 gives 84, 83, 83.
    const auto divide = [&widths](double room, int count) {
        const double q = room / count;
        const double b = std::floor(q);
        const long e = std::lround((q - b) * count);
        for (int i = 0; i < count; ++i)
            widths.push_back(float(i < e ? b + 1 : b));
    };
    if (includesMoreTab)
        *includesMoreTab = false;
    if (barWidth >= n * QMTabView::kDefaultWidth + add) {
        widths.assign(std::size_t(n), float(QMTabView::kDefaultWidth));
    } else if (barWidth >= n * QMTabView::kMinimalWidth + add) {
        divide(barWidth - add, n);
    } else {
        if (includesMoreTab)
            *includesMoreTab = true;
        const double room = barWidth - add - QMTabMoreView::kDefaultWidth;
        // Not even the Stylebook tab fits. *includesMoreTab is already true here, so callers must
        // test for the empty list.
        if (room < QMTabView::kMinimalWidth)
            return {};
        divide(room, int(std::floor(room / QMTabView::kMinimalWidth)));
        widths.push_back(float(QMTabMoreView::kDefaultWidth));
    }
    widths.push_back(float(add));
    return widths;
}

QMTabView *QMTabBarView::tabViewForDesk(const QMDesk *desk) const
{
    for (QMTabView *tab : m_deskTabs)
        if (tab->deskPointer() == desk)
            return tab;
    return nullptr;
}

// Reuses the tabs of desks that are still there and appends tabs for new ones. m_deskTabs is
// therefore not always in desk order, which is why refresh() walks the desks and looks up each
// tab.
void QMTabBarView::updateSubviews()
{
    std::vector<QMTabView *> kept;
    std::vector<std::shared_ptr<QMDesk>> added;
    static const QMDocument::DeskList noDesks;
    const QMDocument::DeskList &desks = m_document ? m_document->desks() : noDesks;
    for (const auto &desk : desks) {
        if (QMTabView *tab = tabViewForDesk(desk.get()))
            kept.push_back(tab);
        else
            added.push_back(desk);
    }
    for (QMTabView *tab : m_deskTabs) {
        if (std::find(kept.begin(), kept.end(), tab) != kept.end())
            continue;
        if (m_forceShowingDesk && tab->deskPointer() == m_forceShowingDesk.get())
            m_forceShowingDesk.reset();
        if (m_drag.tab == tab)
            m_drag.tab = nullptr;
        tab->hide();
        tab->deleteLater();
    }
    m_deskTabs = kept;
    for (const auto &desk : added) {
        auto *tab = new QMTabView(desk, m_document, this);
        tab->setObjectName(QStringLiteral("deskTab"));
        // Hidden and without width, so refresh() places it without a slide, except during undo or
        // redo, where it grows from here.
        tab->setGeometry(0, 0, 0, height());
        tab->hide();
        m_deskTabs.push_back(tab);
    }
}

void QMTabBarView::refresh()
{
    updateSubviews();
    bool withMoreTab = false;
    const std::vector<float> widths =
        tabWidths(int(m_deskTabs.size()), width(), &withMoreTab);
    // The desk slots are what remains after the Stylebook and add-desk tabs, and the overflow tab
    // if present: five widths with it mean two desk slots.
    const int slotCount = int(widths.size()) - (withMoreTab ? 3 : 2);
    if (widths.empty()) {
        for (QMTabView *tab : m_deskTabs)
            tab->hide();
        m_stylebookTab->hide();
        m_moreDesksTab->hide();
        m_addDeskTab->hide();
        return;
    }
    const int h = height();
    const double w0 = widths[0];
    // The Stylebook and desk tabs begin one pixel before their slot and are one wider, so
    // neighbours share an edge pixel while the right end stays on the slot boundary.
    m_stylebookTab->setGeometry(-1, 0, int(w0) + 1, h);
    m_stylebookTab->show();
    static const QMDocument::DeskList noDesks;
    const QMDocument::DeskList &desks = m_document ? m_document->desks() : noDesks;
    const auto selected = m_document ? m_document->selectedDesk() : nullptr;
    if (slotCount >= 1 && selected) {
        const auto found = std::find(desks.begin(), desks.end(), selected);
        // A selected desk at or past the last slot claims that slot. Otherwise the previous claim
        // stands, so selecting an early desk does not change what the last slot shows.
        if (found != desks.end() && found - desks.begin() >= slotCount - 1)
            m_forceShowingDesk = selected;
    }
    const QMUndoManager *undo = m_document ? m_document->undoManager() : nullptr;
    const bool undoing = undo && (undo->isUndoing() || undo->isRedoing());
    double x = w0;
    int slot = 1;
    bool forcedPlaced = false;
    std::vector<std::shared_ptr<QMDesk>> overflow;
    QMTransition::Values start;
    QMTransition::Values end;
    const auto overflowTab = [&overflow](QMTabView *tab, const std::shared_ptr<QMDesk> &desk) {
        tab->hide();
        tab->setGeometry(0, 0, 0, 0);
        overflow.push_back(desk);
    };
    for (const auto &desk : desks) {
        QMTabView *tab = tabViewForDesk(desk.get());
        if (!tab)
            continue;
        if (slot > slotCount) {
            if (desk != m_forceShowingDesk)
                overflowTab(tab, desk);
            continue;
        }
        const double w = widths[std::size_t(slot)];
        // A dragged tab keeps the frame the drag gave it, but its slot still counts, which leaves
        // a gap for it.
        if (!tab->isBeingDragged()) {
            QMTabView *placed = tab;
            std::shared_ptr<QMDesk> placedDesk = desk;
            // With three slots and desks A to E, a forced E replaces C in the last slot: A, B and
            // E show, while C and D go to the overflow menu. forcedPlaced stops this when the
            // forced desk was already placed in an earlier slot.
            if (slot == slotCount && !forcedPlaced && m_forceShowingDesk && desk != m_forceShowingDesk) {
                overflowTab(tab, desk);
                placedDesk = m_forceShowingDesk;
                placed = tabViewForDesk(m_forceShowingDesk.get());
            }
            if (placed) {
                // Slides run from the tab's present frame to its slot, under the keys "x_" and
                // "w_" plus the desk's key, which transition() takes apart again.
                if ((placed->isVisible() && m_shouldAnimate) || undoing) {
                    placed->show();
                    const QString key = placedDesk->key();
                    start.insert(QStringLiteral("x_") + key, placed->x());
                    end.insert(QStringLiteral("x_") + key, x - 1);
                    start.insert(QStringLiteral("w_") + key, placed->width());
                    end.insert(QStringLiteral("w_") + key, w + 1);
                } else {
                    placed->show();
                    placed->setGeometry(int(x - 1), 0, int(w + 1), h);
                }
            }
            if (placedDesk == m_forceShowingDesk)
                forcedPlaced = true;
        }
        x += w;
        ++slot;
    }
    if (m_transition && m_transition->isRunning())
        m_transition->updateStartValues(start, end);
    else
        m_transition = QMTransition::transitionWithDuration(kTransitionDuration, start, end, kTransitionRefreshRate,
                                                            this, m_clock);
    // Once the desks have filled their slots, slot is the index of the next unused width: the
    // overflow tab's when there is one, otherwise the add-desk tab's.
    std::size_t index = std::size_t(slot);
    if (withMoreTab) {
        const double m = widths[index++];
        m_moreDesksTab->setMoreDesks(overflow);
        m_moreDesksTab->setGeometry(int(x), 0, int(m), h);
        m_moreDesksTab->show();
        x += m;
    } else {
        m_moreDesksTab->hide();
    }
    m_addDeskTab->setGeometry(int(x), 0, int(widths[std::min(index, widths.size() - 1)]), h);
    m_addDeskTab->show();
    for (QMTabView *tab : m_deskTabs)
        tab->update();
    m_stylebookTab->update();
}

void QMTabBarView::transition(QMTransition *, const QMap<QString, double> &values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        const auto desk = QMDesk::deskForKey(it.key().mid(2));
        QMTabView *tab = desk ? tabViewForDesk(desk.get()) : nullptr;
        if (!tab)
            continue;
        QRect frame = tab->geometry();
        if (it.key().startsWith(QLatin1Char('w')))
            frame.setWidth(int(std::lround(it.value())));
        else
            frame.moveLeft(int(std::lround(it.value())));
        tab->setGeometry(frame.x(), 0, frame.width(), height());
    }
    for (QMTabView *tab : m_deskTabs)
        tab->update();
}

// Moving the pointer out leaves m_transition empty, so the next refresh() starts a new one, while
// the queued lambda keeps the finished object alive until it has run.
void QMTabBarView::transitionDidFinish(QMTransition *)
{
    // Released on the next pass: the transition is still on the stack here.
    if (auto finished = std::move(m_transition))
        QMetaObject::invokeMethod(this, [finished] {}, Qt::QueuedConnection);
}

void QMTabBarView::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    QMStylebook::drawTabBarBackground(context, bounds());
}

void QMTabBarView::resizeEvent(QResizeEvent *event)
{
    QMControlView::resizeEvent(event);
    refresh();
}

void QMTabBarView::mousePressEvent(QMouseEvent *event)
{
    qm::NotificationCenter::defaultCenter().post(QMClosePopoversNotification(), window());
    event->accept();
}

void QMTabBarView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint position = mapFromGlobal(event->globalPosition().toPoint());
    // The drag starts where the button went down: a busy loop compresses moves, so the first one
    // may arrive far along the way.
    if (!m_isDraggingTab)
        beginTabDrag(mapFromGlobal(event->points().constFirst().globalPressPosition().toPoint()));
    dragTabTo(position);
}

void QMTabBarView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_isDraggingTab && event->button() == Qt::LeftButton)
        endTabDrag();
}

void QMTabBarView::beginTabDrag(QPoint position)
{
    m_shouldAnimate = true;
    m_drag = Drag();
    m_drag.start = position;
    int visible = 0;
    for (QMTabView *tab : m_deskTabs) {
        if (!tab->isVisible())
            continue;
        ++visible;
        if (!tab->geometry().contains(position) || m_drag.tab || !m_document)
            continue;
        const auto desk = tab->desk();
        if (!desk)
            continue;
        m_drag.tab = tab;
        m_drag.forced = m_forceShowingDesk;
        const auto &desks = m_document->desks();
        m_drag.startIndex = int(std::find(desks.begin(), desks.end(), desk) - desks.begin());
        m_drag.tabWidth = std::max(1, tab->width());
        // Later moves work from this order, not from the current one, so the result depends only
        // on the distance from the start.
        m_drag.snapshot = desks;
        m_drag.startFrame = tab->geometry();
        tab->setBeingDragged(true);
        tab->raise();
    }
    m_drag.highestIndex = visible - 1;
    // A forced desk may be eighth in the document yet stand third on screen; with three visible
    // tabs its start index 7 becomes 2.
    m_drag.startIndex = std::min(m_drag.startIndex, m_drag.highestIndex);
    m_isDraggingTab = true;
}

void QMTabBarView::dragTabTo(QPoint position)
{
    QMTabView *tab = m_drag.tab;
    if (!tab || !m_document)
        return;
    const auto desk = tab->desk();
    if (!desk)
        return;
    const long dx = std::lround(double(position.x() - m_drag.start.x()));
    tab->setGeometry(m_drag.startFrame.translated(int(dx), 0));
    // A step counts from half a tab's width: at width 100, 49 pixels give 0 steps, 50 give 1 and
    // 150 give 2.
    const int steps = int(std::floor(std::abs(double(dx) / m_drag.tabWidth) - 0.5)) + 1;
    const int target = std::clamp(dx >= 0 ? m_drag.startIndex + steps : m_drag.startIndex - steps, 0,
                                  std::max(0, m_drag.highestIndex));
    const auto &snapshot = m_drag.snapshot;
    const auto indexIn = [](const std::vector<std::shared_ptr<QMDesk>> &list, const std::shared_ptr<QMDesk> &d) {
        return int(std::find(list.begin(), list.end(), d) - list.begin());
    };
    const int highest = m_drag.highestIndex;
    const auto &forced = m_drag.forced;
    // The last slot shows a desk from further back, so both desks are put next to each other to
    // make the order match the screen. With A to E, E forced and three tabs visible, dragging A
    // there gives B, E, A, C, D.
    if (target == highest && forced && indexIn(snapshot, forced) > highest && desk != forced && highest >= 1) {
        std::vector<std::shared_ptr<QMDesk>> order;
        for (const auto &d : snapshot)
            if (d != forced && d != desk)
                order.push_back(d);
        order.insert(order.begin() + std::min<std::ptrdiff_t>(highest - 1, std::ptrdiff_t(order.size())), forced);
        order.insert(order.begin() + std::min<std::ptrdiff_t>(highest, std::ptrdiff_t(order.size())), desk);
        m_document->setDesks(order);
        // setDesks() can lead to refresh(), which may choose the selected desk instead, so the
        // forced desk is put back.
        m_forceShowingDesk = forced;
    } else if (target != indexIn(m_document->desks(), desk)) {
        std::vector<std::shared_ptr<QMDesk>> order = snapshot;
        order.erase(order.begin() + indexIn(order, desk));
        order.insert(order.begin() + std::min<std::ptrdiff_t>(target, std::ptrdiff_t(order.size())), desk);
        m_document->setDesks(order);
    }
    const auto &now = m_document->desks();
    for (std::size_t i = 0; i < now.size(); ++i)
        if (std::find(now.begin() + std::ptrdiff_t(i) + 1, now.end(), now[i]) != now.end()) {
            qm::Logger::assertFailed(QStringLiteral("Duplicate desks are not allowed in a document!"));
            break;
        }
}

// The dragging mark goes first so that refresh() places the dropped tab again, and m_shouldAnimate
// is cleared only after it so that the tab slides to its slot.
void QMTabBarView::endTabDrag()
{
    m_isDraggingTab = false;
    if (m_drag.tab) {
        m_drag.tab->setBeingDragged(false);
        m_drag.tab = nullptr;
        refresh();
    }
    m_drag = Drag();
    m_shouldAnimate = false;
}
