/*
 * Answers drop queries and paints the drop outline for one inspector attribute. The view owns its
 * destination and passes type checks and drops on to it. Begin decides whether the dragged types
 * fit, Update tracks which view is hovered and sets outline weight and opacity, and End clears the
 * valid flag without which drawControl paints nothing. The destination has to be set before Begin
 * arrives, since validity is worked out only then.
 */
#include "ui/browsers/items/QMConnectionDestinationView.h"

#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "ui/browsers/items/QMConnectionDestination.h"

namespace {

// A missing entry, or one that is not a list, gives an empty vector, so the callers need no check
// of their own.
std::vector<int> typesOfNotification(const qm::Notification &notification)
{
    std::vector<int> types;
    const auto found = notification.userInfo.find(QStringLiteral("promisedTypes"));
    if (found != notification.userInfo.end() && found->second.type() == qm::Value::Type::List)
        for (const qm::Value &type : found->second.toList())
            types.push_back(int(type.toInt()));
    return types;
}

} // namespace

QMConnectionDestinationView::QMConnectionDestinationView(const QRect &frame, QMDocument *document, QWidget *parent)
    : QMControlView(parent)
{
    setObjectName(QStringLiteral("connectionDestinationView"));
    // Drops still land here because the drag source finds its target by walking the widget tree,
    // not through Qt's mouse delivery.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(frame);
    auto &center = qm::NotificationCenter::defaultCenter();
    // Passing the document as sender ties the view to that document's drags. Without one nothing
    // is observed, so the view never becomes valid and never draws.
    if (document) {
        m_beginObserver = {center, QString::fromLatin1(QMConnectionBeginNotification), document,
                           [this](const qm::Notification &n) { connectionBegin(n); }};
        m_updateObserver = {center, QString::fromLatin1(QMConnectionUpdateNotification), document,
                            [this](const qm::Notification &n) { connectionUpdate(n); }};
        m_endObserver = {center, QString::fromLatin1(QMConnectionEndNotification), document,
                         [this](const qm::Notification &) { connectionEnd(); }};
    }
}

// Defined here, where QMConnectionDestination is a complete type, as the unique_ptr needs for
// deleting it.
QMConnectionDestinationView::~QMConnectionDestinationView() = default;

void QMConnectionDestinationView::setConnectionDestination(std::unique_ptr<QMConnectionDestination> destination)
{
    m_destination = std::move(destination);
}

bool QMConnectionDestinationView::canUseLibraryItemOfTypes(const std::vector<int> &types, qm::Point) const
{
    return m_destination && m_destination->canUseLibraryItemOfTypes(types);
}

int QMConnectionDestinationView::preferredTypeFromTypes(const std::vector<int> &types, qm::Point) const
{
    return m_destination ? m_destination->preferredTypeFromTypes(types) : 0;
}

std::optional<qm::BezierPath> QMConnectionDestinationView::connectionDestinationPathAtPoint(qm::Point) const
{
    // The overlay does not stroke this path but ends its line at the middle of the left edge: a
    // 100 by 30 view gives the rectangle (4, 4, 92, 22) and the end point (4, 15).
    return qm::BezierPath::roundedRect(bounds().insetBy(4, 4), 1, 1);
}

void QMConnectionDestinationView::useLibraryItem(const std::shared_ptr<QMLibraryItem> &item,
                                                 const std::vector<int> &types, qm::Point)
{
    if (m_destination)
        m_destination->useLibraryItem(item, m_destination->preferredTypeFromTypes(types));
}

void QMConnectionDestinationView::connectionBegin(const qm::Notification &notification)
{
    m_isValidDestination = m_destination && m_destination->canUseLibraryItemOfTypes(typesOfNotification(notification));
    update();
}

void QMConnectionDestinationView::connectionUpdate(const qm::Notification &notification)
{
    const auto found = notification.userInfo.find(QStringLiteral("hoveredView"));
    const qm::Value hovered = found != notification.userInfo.end() ? found->second : qm::Value();
    // Updates come with each pointer move, so an unchanged hover skips the repaint. The flag lets
    // the first update through even when its null value equals the initial m_hoveredDestination.
    if (m_hasHoveredDestination && hovered == m_hoveredDestination)
        return;
    m_hasHoveredDestination = true;
    m_hoveredDestination = hovered;
    m_isHovered = isHoveredView(hovered);
    // While another destination is hovered this one steps back.
    m_alpha = m_isHovered || hovered.isNull() ? 1.0 : 0.3;
    update();
}

void QMConnectionDestinationView::connectionEnd()
{
    m_isValidDestination = false;
    update();
}

void QMConnectionDestinationView::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    if (!m_isValidDestination)
        return;
    // Both strokes keep their outer edge 3 from the border: width 2 at inset 4 covers 3 to 5,
    // width 1 at inset 3.5 covers 3 to 4.
    const double inset = m_isHovered ? 4.0 : 3.5;
    const qm::BezierPath outline = qm::BezierPath::roundedRect(bounds().insetBy(inset, inset), 2, 2);
    context.setAlpha(m_alpha);
    // The layer applies m_alpha once to stroke and fill together, so their overlap does not show
    // through when the outline is faded.
    context.beginTransparencyLayer();
    context.setStrokeColor(QMStylebook::connectionColor());
    context.setLineWidth(m_isHovered ? 2 : 1);
    context.strokePath(outline);
    context.setFillColor(QMStylebook::connectionColor().withAlpha(0.1));
    context.fillPath(outline);
    context.endTransparencyLayer();
}
