/*
 * Lays out the canvas view with two scroll bars and a row of zoom controls, and keeps them in step
 * through signals. When the view's frame changes, updateScrollBars copies range and position from
 * the geometry into the bars; when a bar moves, scrollBarsMoved hands its position to the view.
 * The signal blockers and m_isUpdating keep the first direction from setting off the second.
 * Buttons and pop-up zoom the view, and zoomDidChange rebuilds the pop-up's menu.
 */
#include "canvas/view/QMCanvasScrollView.h"

#include <cmath>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWheelEvent>

#include "canvas/view/QMCanvasView.h"

QMCanvasScrollView::QMCanvasScrollView(QWidget *parent)
    : QWidget(parent), m_view(new QMCanvasView(this)), m_horizontal(new QScrollBar(Qt::Horizontal, this)),
      m_vertical(new QScrollBar(Qt::Vertical, this)), m_zoomPopUp(new QComboBox(this)),
      m_zoomOut(new QToolButton(this)), m_zoomIn(new QToolButton(this))
{
    m_view->setObjectName(QStringLiteral("canvasView"));
    m_zoomPopUp->setObjectName(QStringLiteral("zoomPopUpButton"));
    m_zoomOut->setObjectName(QStringLiteral("zoomOutButton"));
    m_zoomIn->setObjectName(QStringLiteral("zoomInButton"));
    m_zoomOut->setText(QStringLiteral("\u2212"));
    m_zoomIn->setText(QStringLiteral("+"));
    QFont small = m_zoomPopUp->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_zoomPopUp->setFont(small);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 0, 0);
    layout->addWidget(m_vertical, 0, 1);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    bottom->addWidget(m_zoomPopUp);
    bottom->addWidget(m_zoomOut);
    bottom->addWidget(m_zoomIn);
    bottom->addWidget(m_horizontal, 1);
    layout->addLayout(bottom, 1, 0, 1, 2);

    connect(m_view, &QMCanvasView::frameDidChange, this, &QMCanvasScrollView::updateScrollBars);
    connect(m_view, &QMCanvasView::zoomDidChange, this, &QMCanvasScrollView::updateZoomButtons);
    connect(m_horizontal, &QScrollBar::valueChanged, this, &QMCanvasScrollView::scrollBarsMoved);
    connect(m_vertical, &QScrollBar::valueChanged, this, &QMCanvasScrollView::scrollBarsMoved);
    connect(m_zoomOut, &QToolButton::clicked, m_view, &QMCanvasView::zoomOut);
    connect(m_zoomIn, &QToolButton::clicked, m_view, &QMCanvasView::zoomIn);
    // activated comes from the user's choice and not from setCurrentIndex, so rebuilding the menu
    // does not zoom. The item's data is the zoom in whole percent.
    connect(m_zoomPopUp, &QComboBox::activated, this, [this](int index) {
        m_view->zoomMenuChosen(m_zoomPopUp->itemData(index).toInt());
    });
    // The pop-up would otherwise stay empty until the first zoomDidChange.
    updateZoomButtons();
}

void QMCanvasScrollView::setShowsZoomControls(bool shows)
{
    for (QWidget *control : {static_cast<QWidget *>(m_zoomPopUp), static_cast<QWidget *>(m_zoomOut),
                             static_cast<QWidget *>(m_zoomIn)})
        control->setVisible(shows);
}

// Scroll bar values run from the top; the view's scroll position from the bottom.
void QMCanvasScrollView::updateScrollBars()
{
    const auto &geometry = *m_view->geometry();
    const qm::Size frame = geometry.deskWithMarginSize(), visible = geometry.visibleSize();
    // A frame no larger than the visible area gives a span of 0, and the bar has nowhere to go.
    const int spanX = std::max(0, int(std::lround(frame.width - visible.width)));
    const int spanY = std::max(0, int(std::lround(frame.height - visible.height)));
    const qm::Point position = geometry.scrollPosition();
    m_isUpdating = true;
    {
        // setRange may clamp the old value and so emit valueChanged while the other bar still
        // holds its former position.
        const QSignalBlocker blockHorizontal(m_horizontal), blockVertical(m_vertical);
        m_horizontal->setRange(0, spanX);
        m_horizontal->setPageStep(int(visible.width));
        m_horizontal->setValue(int(std::lround(position.x)));
        m_vertical->setRange(0, spanY);
        m_vertical->setPageStep(int(visible.height));
        // With a span of 500 and a scroll position 120 from the bottom the bar stands at 380;
        // scrollBarsMoved turns that back into 500 - 380 = 120.
        m_vertical->setValue(spanY - int(std::lround(position.y)));
    }
    m_isUpdating = false;
}

void QMCanvasScrollView::scrollBarsMoved()
{
    if (m_isUpdating)
        return;
    m_view->didScroll(qm::Point(m_horizontal->value(), m_vertical->maximum() - m_vertical->value()));
}

void QMCanvasScrollView::updateZoomButtons()
{
    const QMCanvasView::ZoomMenu menu = QMCanvasView::zoomMenuForZoom(m_view->zoom());
    // Clearing and filling change the current index, which is no choice of the user's.
    const QSignalBlocker block(m_zoomPopUp);
    m_zoomPopUp->clear();
    for (std::size_t i = 0; i < menu.titles.size(); ++i)
        m_zoomPopUp->addItem(menu.titles[i], menu.tags[i]);
    m_zoomPopUp->setCurrentIndex(menu.selected);
}

void QMCanvasScrollView::wheelEvent(QWheelEvent *event)
{
    // An ignored event goes on to the parent widget.
    if (!m_view->desk() || !m_view->geometry()->visibleViewRect().size.width
        || !m_view->rect().contains(m_view->mapFrom(this, event->position().toPoint()))) {
        event->ignore();
        return;
    }
    // Pixel deltas are taken as they are. Without them the angle counts, in eighths of a degree: a
    // usual wheel notch of 120 becomes 40 pixels.
    const QPoint pixels = event->pixelDelta().isNull() ? event->angleDelta() / 3 : event->pixelDelta();
    // setValue clamps to the range and emits valueChanged, so the view scrolls through
    // scrollBarsMoved.
    m_horizontal->setValue(m_horizontal->value() - pixels.x());
    m_vertical->setValue(m_vertical->value() - pixels.y());
    // The desk moved under a pointer that did not: what it hovers changed now, not at the next move.
    m_view->refreshHovers();
    event->accept();
}
