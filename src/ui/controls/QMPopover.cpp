/*
 * Places, shows and closes a frameless window that points at a rectangle of another widget.
 * Showing sizes the window from its content, picks a side with room on the screen, puts the
 * gradient background beneath the content and starts watching the application's mouse presses. A
 * press outside, a window close and performClose all ask popoverShouldClose first, while
 * closeDirectly skips the question; both ways end in finishClose. m_shown and m_closing keep the
 * closing callbacks from running twice for one showing.
 */
#include "ui/controls/QMPopover.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "ui/controls/QMPopoverView.h"

const QMouseEvent *QMPopover::s_pressClosingPopover = nullptr;

QMPopover::QMPopover(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
}

QMPopover::~QMPopover()
{
    qApp->removeEventFilter(this);
    // Delegates may be among the children about to go.
    popoverShouldClose = nullptr;
    popoverWillShow = nullptr;
    popoverDidShow = nullptr;
    popoverWillClose = nullptr;
    popoverDidClose = nullptr;
}

void QMPopover::setContentWidget(QWidget *content)
{
    // The replaced content is deleted from the event loop, so a handler of that content may still
    // be running when this is called.
    if (m_content && m_content != content)
        m_content->deleteLater();
    m_content = content;
    if (content) {
        content->setParent(this);
        content->move(kBorder, kBorder);
    }
}

QSize QMPopover::contentSize() const
{
    return m_content ? m_content->size() : QSize();
}

QMPopoverView *QMPopover::backgroundView() const
{
    for (QObject *child : children())
        if (child->metaObject() == &QMPopoverView::staticMetaObject) // exactly the plain background
            return static_cast<QMPopoverView *>(child);
    return nullptr;
}

void QMPopover::showRelativeToRect(const QRect &rect, QWidget *view, Qt::Edge edge)
{
    // Runs before the content is measured, so the callback can still set or resize the content.
    if (popoverWillShow)
        popoverWillShow();
    const QSize content = contentSize();
    // Content of 200 × 100 makes a window of 226 × 126.
    const QRect backgroundFrame(0, 0, content.width() + 2 * kBorder, content.height() + 2 * kBorder);
    resize(backgroundFrame.size());

    // Without a view, rect is already in screen coordinates.
    const QRect anchor = view ? QRect(view->mapToGlobal(rect.topLeft()), rect.size()) : rect;
    const auto placedOn = [&](Qt::Edge side) -> QPoint {
        switch (side) {
        case Qt::TopEdge:
            return {anchor.center().x() - width() / 2, anchor.top() - height()};
        case Qt::LeftEdge:
            return {anchor.left() - width(), anchor.center().y() - height() / 2};
        case Qt::RightEdge:
            // QRect::right() is the last pixel inside the rectangle, so the neighbouring one is 1
            // further; bottom() works the same way.
            return {anchor.right() + 1, anchor.center().y() - height() / 2};
        case Qt::BottomEdge:
            break;
        }
        return {anchor.center().x() - width() / 2, anchor.bottom() + 1};
    };
    QPoint at = placedOn(edge);
    if (const QScreen *screen = view ? view->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        // As the platform's popovers do: where the preferred edge leaves no room, the opposite
        // edge, then the other two, so that the popover never covers what it points at.
        const auto fitsAcross = [&](Qt::Edge side) {
            // Checks only the direction in which the popover leaves the anchor; an overhang along
            // the edge is left to the clamping below.
            const QPoint p = placedOn(side);
            return side == Qt::LeftEdge || side == Qt::RightEdge ? p.x() >= room.left() && p.x() + width() <= room.right() + 1
                                                                 : p.y() >= room.top() && p.y() + height() <= room.bottom() + 1;
        };
        const auto opposite = [](Qt::Edge side) {
            switch (side) {
            case Qt::TopEdge:
                return Qt::BottomEdge;
            case Qt::BottomEdge:
                return Qt::TopEdge;
            case Qt::LeftEdge:
                return Qt::RightEdge;
            case Qt::RightEdge:
                break;
            }
            return Qt::LeftEdge;
        };
        const bool across = edge == Qt::LeftEdge || edge == Qt::RightEdge;
        // For BottomEdge the order is bottom, top, right, left, and the first that fits wins. If
        // none fits, the preferred edge stays and only the clamping moves the window.
        for (Qt::Edge side : {edge, opposite(edge), across ? Qt::BottomEdge : Qt::RightEdge, across ? Qt::TopEdge : Qt::LeftEdge})
            if (fitsAcross(side)) {
                at = placedOn(side);
                break;
            }
        // The inner max keeps the upper limit from falling below the lower one, which std::clamp
        // requires. A popover wider than the screen therefore starts at the left edge; one 226
        // wide on a room of 0 to 1919 goes no further right than 1694.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - height())));
    }
    move(at);

    QMPopoverView *background = backgroundView();
    if (background) {
        background->setGeometry(backgroundFrame);
    } else {
        background = new QMPopoverView(this);
        background->setGeometry(backgroundFrame);
        background->setAppearance(m_appearance);
    }
    // A background made just now is the newest child and would otherwise cover the content.
    background->lower();
    background->show();
    background->setPositioningView(view);
    background->setPositioningRect(rect);

    show();
    raise();
    if (!m_shown)
        qApp->installEventFilter(this);
    m_shown = true;
    if (popoverDidShow)
        popoverDidShow();
}

bool QMPopover::performClose()
{
    // m_closing turns away a popoverWillClose callback that tries to close again.
    if (!m_shown || m_closing)
        return false;
    if (popoverShouldClose && !popoverShouldClose())
        return false;
    finishClose();
    return true;
}

void QMPopover::closeDirectly()
{
    if (m_shown && !m_closing)
        finishClose();
}

void QMPopover::setContentSize(const QSize &size)
{
    if (!m_content)
        return;
    // A hidden popover needs no more than this, since the next show measures the content afresh.
    m_content->resize(size);
    if (!m_shown)
        return;
    const QRect backgroundFrame(0, 0, size.width() + 2 * kBorder, size.height() + 2 * kBorder);
    resize(backgroundFrame.size());
    if (QMPopoverView *background = backgroundView())
        background->setGeometry(backgroundFrame);
}

void QMPopover::finishClose()
{
    m_closing = true;
    if (popoverWillClose)
        popoverWillClose();
    qApp->removeEventFilter(this);
    m_shown = false;
    hide();
    // Both flags are cleared before popoverDidClose, so that callback may show the popover again
    // at once.
    m_closing = false;
    if (popoverDidClose)
        popoverDidClose();
}

void QMPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so the size is
    // reduced to keep the right and bottom lines inside.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void QMPopover::closeEvent(QCloseEvent *event)
{
    // A close asked for by the window system goes through the same question; when it is refused,
    // ignoring the event keeps the window open.
    if (m_shown && !performClose())
        event->ignore();
}

bool QMPopover::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and also sees presses delivered to window objects that
    // are not widgets; the check makes the cast below valid.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A press in a menu or list that pops up over the screen (the popover's own pop-up
        // buttons open them) belongs to that pop-up, wherever it lies.
        const QWidget *window = widget->window();
        if (window != this && window->windowType() != Qt::Popup
            && !geometry().contains(mouse->globalPosition().toPoint())) {
            // The previous value is put back afterwards, so a nested press handled during the
            // close callbacks cannot wipe the outer one.
            const QMouseEvent *outer = std::exchange(s_pressClosingPopover, mouse);
            performClose();
            s_pressClosingPopover = outer;
        }
    }
    // The press is not swallowed: it goes on to the widget under the pointer even after it closed
    // the popover.
    return QWidget::eventFilter(watched, event);
}
