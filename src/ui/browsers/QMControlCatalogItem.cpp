/*
 * Shows a desk as a working control inside a tile, drawing the control at the origin and the title
 * beneath it. Press, drag and release go to the base class first and then to the simulated
 * control, with the position that the item view stored just before the call. A redisplay follows,
 * so the control's new state is seen. The simulated control may be null, and each use tests for
 * that.
 */
#include "ui/browsers/QMControlCatalogItem.h"

#include <algorithm>

#include "document/QMSimulatedControl.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"
#include "ui/browsers/QMCatalogItemView.h"

QMControlCatalogItem::QMControlCatalogItem(const std::shared_ptr<QMDesk> &desk, const QString &title,
                                           qm::Size contentSize)
    : QMCatalogItem(Object{nullptr, nullptr, {}, desk}, title, contentSize),
      m_simulatedControl(QMSimulatedControl::simulatedControlWithDesk(desk))
{
    // The view was made before the control existed; the grid sizes it at its next layout.
}

QMControlCatalogItem::~QMControlCatalogItem() = default;

qm::Size QMControlCatalogItem::size() const
{
    const qm::Size control = m_simulatedControl ? m_simulatedControl->size() : qm::Size();
    // The extra 20 make room for the title: a control 50 high gives a tile of 70, while one 190
    // high is held at 200. The width is passed on without limits.
    return {control.width, std::min(200.0, std::max(20.0, control.height + 20))};
}

void QMControlCatalogItem::draw(qm::DrawingContext &context) const
{
    if (m_simulatedControl) {
        // The control's pictures show only over an opaque backdrop; the view is see-through,
        // so it lays down the grid's white itself.
        const qm::Size control = m_simulatedControl->size();
        context.setFillColor(qm::Color::white(1));
        context.fillRect(qm::Rect(0, 0, control.width, control.height));
        m_simulatedControl->draw(context);
    }
    const qm::Size s = size();
    // The title's strip is placed from the tile's bottom edge, not from the control: in a tile 70
    // high it starts at 51.
    drawTitle(context, title(), {0, s.height - 19, s.width, 20},
              isSelected() ? QMStyle::symbolHighlightColor() : QMStyle::dropBaseColor());
}

qm::Point QMControlCatalogItem::mousePosition() const
{
    const QMCatalogItemView *itemView = view();
    // The base class holds the view through a QPointer, so it can be null once the widget is gone;
    // a default point then stands in.
    return itemView ? qm::Point(itemView->mousePosition().x(), itemView->mousePosition().y()) : qm::Point();
}

void QMControlCatalogItem::mouseDown(int clickCount)
{
    QMCatalogItem::mouseDown(clickCount);
    if (m_simulatedControl)
        m_simulatedControl->mouseDown(mousePosition());
    redisplay();
}

void QMControlCatalogItem::mouseUp()
{
    QMCatalogItem::mouseUp();
    if (m_simulatedControl)
        m_simulatedControl->mouseUp(mousePosition());
    redisplay();
}

void QMControlCatalogItem::mouseDragged()
{
    QMCatalogItem::mouseDragged();
    if (m_simulatedControl)
        m_simulatedControl->mouseDragged(mousePosition());
    redisplay();
}

void QMControlCatalogItem::mouseMoved(bool inside)
{
    QMCatalogItem::mouseMoved(inside);
    if (m_simulatedControl)
        m_simulatedControl->mouseMoved(mousePosition());
}

void QMControlCatalogItem::mouseExited()
{
    QMCatalogItem::mouseExited();
    if (m_simulatedControl)
        m_simulatedControl->mouseExited(mousePosition());
}
