/*
 * Shows function arguments as a horizontal strip of tokens that can be scrolled, reordered by
 * dragging and given another type. m_arguments and m_argumentViews run in parallel, so each
 * insertion, removal or move must touch both. placeInParent puts the strip inside a clip widget,
 * and scrolling shifts the strip within it by m_scrollX while two arrows fade in where tokens are
 * hidden. A drag runs from beginDragWithIdentifier to endDrag: tokens change places while the
 * pointer moves, and the delegate hears of it only at the end.
 */
#include "ui/browsers/items/QMArgumentList.h"

#include <algorithm>
#include <cmath>

#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTimer>

#include "library/QMFunctionArgument.h"
#include "ui/browsers/items/QMArgumentView.h"
#include "ui/controls/QMShadowCutScroller.h"

namespace {

constexpr int kArgumentAnimationMs = 100;

} // namespace

QMArgumentList::QMArgumentList(QWidget *parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
}

QMArgumentList::~QMArgumentList() = default;

// Takes effect once, and only when the strip already has a parent; frame is in that parent's
// coordinates. The strip moves into the new clip, while the arrows become children of the old
// parent so that the clip does not cut them.
void QMArgumentList::placeInParent(const QRect &frame)
{
    QWidget *superview = parentWidget();
    if (!superview || m_clip)
        return;
    m_clip = new QWidget(superview);
    m_clip->setObjectName(QStringLiteral("argumentListClip"));
    m_clip->setGeometry(frame);
    setParent(m_clip);
    setGeometry(0, 0, frame.width(), frame.height());
    m_leftScroller = new QMShadowCutScroller(false, superview);
    m_rightScroller = new QMShadowCutScroller(true, superview);
    // Each arrow overhangs the clip by 9 pixels and covers 6 inside it. For a frame at x 20 and
    // 200 wide, the left arrow spans 11 to 26 and the right one 214 to 229.
    m_leftScroller->setGeometry(frame.x() - 9, frame.y() - 2, 15, 35);
    m_rightScroller->setGeometry(frame.x() + frame.width() - 6, frame.y() - 2, 15, 35);
    m_leftScroller->setAction([this](QMShadowCutScroller *) { scrollToLeft(); });
    m_rightScroller->setAction([this](QMShadowCutScroller *) { scrollToRight(); });
    for (QMShadowCutScroller *arrow : {m_leftScroller, m_rightScroller}) {
        auto *effect = new QGraphicsOpacityEffect(arrow);
        effect->setOpacity(0);
        arrow->setGraphicsEffect(effect);
        arrow->show();
        arrow->raise();
    }
    m_clip->show();
    // Changing the parent hid the strip, so it has to be shown again.
    show();
    updateScrollers();
}

void QMArgumentList::setArguments(const QMFunctionArguments &arguments)
{
    // Copies: a type chosen here must not change the model's arguments behind its undo.
    m_arguments.clear();
    for (const auto &argument : arguments)
        if (argument)
            m_arguments.push_back(std::make_shared<QMFunctionArgument>(argument->identifier(), argument->types()));
    // Views are reused by position and only the difference in number is deleted or made.
    // updateViews then gives each one its identifier, types and frame, so the size set here is
    // provisional.
    while (m_argumentViews.size() > m_arguments.size()) {
        delete m_argumentViews.back();
        m_argumentViews.pop_back();
    }
    while (m_argumentViews.size() < m_arguments.size()) {
        auto *view = new QMArgumentView(this);
        view->setGeometry(0, 0, 100, 100);
        m_argumentViews.push_back(view);
    }
    updateViews();
}

void QMArgumentList::updateViews()
{
    // With no tokens x would stay 0 and the width below would come out negative.
    if (m_arguments.empty())
        return;
    QParallelAnimationGroup *group = m_isAnimated ? new QParallelAnimationGroup(this) : nullptr;
    int x = 0;
    for (std::size_t i = 0; i < m_arguments.size(); ++i) {
        QMArgumentView *view = m_argumentViews[i];
        view->setArgumentIdentifier(m_arguments[i]->identifier());
        view->setTypes(m_arguments[i]->types());
        const int width = int(view->tokenWidth());
        const QRect frame(x, kTokenY, width, kTokenHeight);
        // Only a visible token that really moves slides to its place; the others jump there. The
        // animation has no start value, so it begins at the view's present geometry.
        if (group && view->alpha() > 0 && view->geometry() != frame) {
            auto *move = new QPropertyAnimation(view, "geometry", group);
            move->setDuration(kArgumentAnimationMs);
            move->setEndValue(frame);
            group->addAnimation(move);
        } else {
            view->setGeometry(frame);
        }
        view->show();
        view->raise();
        x += width + kTokenGap;
    }
    if (group)
        group->start(QAbstractAnimation::DeleteWhenStopped);
    // The gap after the last token is taken off again: tokens 40 and 60 wide leave x at 100 plus
    // two gaps, and the strip gets 100 plus one.
    resize(x - kTokenGap, height());
    updateScrollers();
}

// Only the position on screen is rounded. m_scrollX keeps its fraction, so that slow scrolling
// adds up instead of getting lost.
void QMArgumentList::placeStrip()
{
    move(-int(std::lround(m_scrollX)), 0);
}

// With a 200 wide clip, a 320 wide strip and m_scrollX at 50, both arrows show, as 50 pixels are
// hidden on the left and 70 on the right; at 120 the right one goes. A fade starts only when an
// arrow's state changes, so calling this often costs little.
void QMArgumentList::updateScrollers()
{
    const double visibleWidth = m_clip ? m_clip->width() : 0;
    const bool left = m_clip && m_scrollX > 0;
    const bool right = m_clip && width() - (m_scrollX + visibleWidth) > 0;
    if (left != m_leftShown)
        fadeArrow(m_leftScroller, left);
    if (right != m_rightShown)
        fadeArrow(m_rightScroller, right);
    m_leftShown = left;
    m_rightShown = right;
}

void QMArgumentList::fadeArrow(QMShadowCutScroller *arrow, bool shown)
{
    if (!arrow)
        return;
    // The cast relies on placeInParent having installed an opacity effect on both arrows.
    auto *effect = static_cast<QGraphicsOpacityEffect *>(arrow->graphicsEffect());
    if (!effect)
        return;
    auto *fade = new QPropertyAnimation(effect, "opacity", arrow);
    fade->setDuration(kArgumentAnimationMs);
    fade->setEndValue(shown ? 1.0 : 0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void QMArgumentList::resizeEvent(QResizeEvent *)
{
    updateScrollers();
}

// A positive offset reveals tokens on the left, a negative one those on the right. The result is
// held within the strip: at m_scrollX 110 with a 320 wide strip in a 200 wide clip, an offset of
// -30 gives 120, not 140. An offset of 0 scrolls nowhere but settles the strip on a whole pixel.
void QMArgumentList::scrollByOffset(double offset)
{
    const double visibleWidth = m_clip ? m_clip->width() : width();
    double x = std::min(std::max(m_scrollX - offset, 0.0), std::max(width() - visibleWidth, 0.0));
    if (offset == 0)
        x = std::round(x);
    if (std::abs(x - m_scrollX) >= 0.001) {
        m_scrollX = x;
        placeStrip();
    }
    updateScrollers();
}

// Coasting starts above 0.5 and stops below 0.3, in either direction. The space between the two
// keeps a slowing strip from switching its timer on and off around one threshold.
void QMArgumentList::setVelocity(double velocity)
{
    m_velocity = velocity;
    if (!isCoasting() && std::abs(m_velocity) > 0.5) {
        if (!m_scrollTimer) {
            m_scrollTimer = new QTimer(this);
            m_scrollTimer->setInterval(1000 / 60);
            connect(m_scrollTimer, &QTimer::timeout, this, [this] { physicsTick(); });
        }
        m_scrollTimer->start();
    }
    if (isCoasting() && std::abs(m_velocity) < 0.3) {
        m_velocity = 0;
        m_scrollTimer->stop();
        scrollByOffset(0);
    }
}

bool QMArgumentList::isCoasting() const
{
    return m_scrollTimer && m_scrollTimer->isActive();
}

// Each tick keeps 96 percent of the speed, so 10 becomes 9.6, then 9.216, and the strip travels
// about 232 pixels before it stops, unless it meets an end. On the last tick setVelocity has
// already zeroed the speed.
void QMArgumentList::physicsTick()
{
    setVelocity(m_velocity * 0.96);
    scrollByOffset(m_velocity);
}

void QMArgumentList::beginDragWithIdentifier(const QString &identifier)
{
    m_draggedIdentifier = identifier;
    if (!m_dragTimer) {
        m_dragTimer = new QTimer(this);
        m_dragTimer->setInterval(50);
        // The timer repeats the last known position, because a pointer held still near an edge
        // must keep the strip scrolling and the token moving with it.
        connect(m_dragTimer, &QTimer::timeout, this, [this] { updateArgumentDragging(m_lastDragPosition); });
    }
    // Gives the first tick a real position even if no drag event has arrived yet.
    m_lastDragPosition = QCursor::pos();
    m_dragTimer->start();
}

void QMArgumentList::endDrag()
{
    // Must be cleared before didChangeArguments, which stays silent during a drag. That one call
    // reports all the moves of the drag, and is made even if the order is unchanged.
    m_draggedIdentifier = QString();
    if (m_dragTimer)
        m_dragTimer->stop();
    didChangeArguments();
}

void QMArgumentList::updateArgumentDragging(QPointF globalPosition)
{
    if (!isDraggingInProgress())
        return;
    const QPointF mouse = mapFromGlobal(globalPosition);
    const auto dragged = std::find_if(m_arguments.begin(), m_arguments.end(),
                                      [&](const auto &argument) { return argument->identifier() == m_draggedIdentifier; });
    if (dragged != m_arguments.end())
        moveArgumentAtIndex(int(dragged - m_arguments.begin()), indexOfViewAtPoint(mouse));
    // Held near an edge, the strip speeds up every tick.
    const double visibleX = m_scrollX, visibleWidth = m_clip ? m_clip->width() : width();
    // The edge zones reach 10 pixels into the visible part. With m_scrollX at 100 and a 200 wide
    // clip, x below 110 pushes to the left and x above 290 to the right.
    if (visibleX - mouse.x() > -10)
        setVelocity(m_velocity + 0.5);
    if (mouse.x() - (visibleX + visibleWidth) > -10)
        setVelocity(m_velocity - 0.5);
}

// Answers an insertion place from 0 to the number of views, not a token's index. If two tokens
// with their gaps take 50 and 70, the boundaries are 0, 50 and 120: x 30 gives 1, and x 25,
// midway, gives 0.
int QMArgumentList::indexOfViewAtPoint(QPointF point) const
{
    double boundary = 0, nearest = std::abs(point.x());
    int index = 0;
    for (std::size_t k = 0; k < m_argumentViews.size(); ++k) {
        boundary += m_argumentViews[k]->width() + kTokenGap;
        // Ties go to the smaller index.
        if (std::abs(point.x() - boundary) < nearest) {
            nearest = std::abs(point.x() - boundary);
            index = int(k) + 1;
        }
    }
    return index;
}

void QMArgumentList::moveArgumentAtIndex(int from, int to)
{
    const int count = int(m_arguments.size());
    if (from < 0 || from >= count || to < 0 || to > count)
        return;
    // The target counts places before the removal, so it drops by one once the token is taken out
    // in front of it. Moving 0 to place 2 inserts at 1, and moving 0 to place 1 changes nothing.
    if (from < to)
        --to;
    if (to == from)
        return;
    auto argument = m_arguments[std::size_t(from)];
    QMArgumentView *view = m_argumentViews[std::size_t(from)];
    m_arguments.erase(m_arguments.begin() + from);
    m_argumentViews.erase(m_argumentViews.begin() + from);
    m_arguments.insert(m_arguments.begin() + to, argument);
    m_argumentViews.insert(m_argumentViews.begin() + to, view);
    // Views travel with their arguments and are laid out again in the new order.
    updateViews();
    didChangeArguments();
}

// The chosen type goes to the front and the rest keep their order: choosing 3 in 1, 2, 3 gives 3,
// 1, 2. A type not yet in the list is added, and an unknown identifier changes nothing.
void QMArgumentList::changeTypeOfArgumentWithIdentifier(const QString &identifier, int type)
{
    for (std::size_t i = 0; i < m_arguments.size(); ++i) {
        if (m_arguments[i]->identifier() != identifier)
            continue;
        std::vector<int> types = m_arguments[i]->types();
        types.erase(std::remove(types.begin(), types.end(), type), types.end());
        types.insert(types.begin(), type);
        m_arguments[i]->setTypes(types);
        if (i < m_argumentViews.size())
            m_argumentViews[i]->setTypes(types);
        didChangeArguments();
        return;
    }
}

void QMArgumentList::didChangeArguments()
{
    if (!isDraggingInProgress() && m_delegate)
        m_delegate->didChangeArgumentsInList(this);
}

bool QMArgumentList::isOwnTokenDrag(const QMimeData *data) const
{
    // Only a token of this strip, dragged now: a text drag from elsewhere has no place here.
    if (!data || !isDraggingInProgress() || !data->hasFormat(tokenMimeType()))
        return false;
    if (QString::fromUtf8(data->data(tokenMimeType())) != m_draggedIdentifier)
        return false;
    // The arguments may have been replaced since the drag began, so the token must still be among
    // them.
    return std::any_of(m_arguments.begin(), m_arguments.end(),
                       [&](const auto &argument) { return argument->identifier() == m_draggedIdentifier; });
}

void QMArgumentList::dragEnterEvent(QDragEnterEvent *event)
{
    if (!isOwnTokenDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    // Kept in global coordinates, since the strip may scroll under a resting pointer and a local
    // position would then go stale.
    m_lastDragPosition = mapToGlobal(event->position());
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void QMArgumentList::dragMoveEvent(QDragMoveEvent *event)
{
    if (!isOwnTokenDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    m_lastDragPosition = mapToGlobal(event->position());
    updateArgumentDragging(m_lastDragPosition);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// Nothing is left to move here, as dragMoveEvent has already put the token in place. The drag
// stays in progress until endDrag.
void QMArgumentList::dropEvent(QDropEvent *event)
{
    if (!isOwnTokenDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
