// The canvas view as a destination of attribute connections: a library item (or a connection
// without one) dragged from the browsers highlights the graphic under the pointer and, dropped,
// offers that graphic's attributes that take it.
#include <algorithm>

#include <QAction>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

#include "artwork/QMIcons.h"
#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "foundation/BezierPathGeometry.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "import/QMImportProgressController.h"
#include "library/QMLibrary.h"
#include "library/QMNewLibraryItem.h"
#include "library/QMNullItem.h"
#include "library/QMVariable.h"
#include "platform/qt/QtImage.h"
#include "ui/controls/QMMenuAdditions.h"

using qm::Point;

namespace {

// The attribute menu starts a new section after these.
const char *const kConnectionSectionEnds[] = {"Height",       "Offset Y",      "Rotation",           "Fill Outer Shadow",
                                              "Stroke Shadow", "Corner Radius", "Stroke Pattern Phase"};

// The comparison is exact, including case, so an attribute whose description is reworded no longer
// ends a section until the table above follows.
bool endsConnectionSection(const QString &description)
{
    return std::any_of(std::begin(kConnectionSectionEnds), std::end(kConnectionSectionEnds),
                       [&description](const char *end) { return description == QLatin1String(end); });
}

// Bound to a variable, or holding a library item other than none.
bool isConnectedAttribute(const QMGraphic &graphic, const QMGraphicAttribute &attribute)
{
    // A variable counts as a connection whatever types the attribute takes, so it is checked
    // before the type test below can rule the attribute out.
    if (graphic.hasVariableValueForAttribute(attribute.name()))
        return true;
    const bool takesItems = std::any_of(attribute.types().begin(), attribute.types().end(),
                                        [](int type) { return type >= 5 && type <= 8; });
    // An attribute that takes none of the types 5 to 8 is never read as a library item. The
    // emptiness check also guards the call to front() below.
    if (!takesItems || attribute.propertyExpressions().empty())
        return false;
    const auto item = graphic.valueForKey(attribute.propertyExpressions().front().first).toObject<QMLibraryItem>();
    // An attribute set to the null item holds an object but still counts as unconnected.
    return item && !item->isNull();
}

QIcon connectionIcon(bool connected, double scale)
{
    const qm::Image image =
        connected ? QMIcons::connectedAttributeIcon(scale) : QMIcons::unconnectedAttributeIcon(scale);
    QImage pixels = qm::toQImage(image);
    // The icon is drawn with scale times as many pixels, and the ratio tells Qt to show it at its
    // logical size: 32 pixels at scale 2 take up 16 units in the menu.
    pixels.setDevicePixelRatio(scale);
    return QIcon(QPixmap::fromImage(pixels));
}

} // namespace

void QMCanvasView::observeConnections()
{
    // The old observers go first, so a call after the document changed never leaves the view
    // listening to the previous one, and a call without a document just stops listening. The
    // observers are tied to the document set at the time of the call.
    m_connectionUpdateObserver.reset();
    m_connectionEndObserver.reset();
    if (!m_document)
        return;
    auto &center = qm::NotificationCenter::defaultCenter();
    m_connectionUpdateObserver = {center, QString::fromLatin1(QMConnectionUpdateNotification), m_document,
                                  [this](const qm::Notification &notification) { connectionUpdate(notification); }};
    m_connectionEndObserver = {center, QString::fromLatin1(QMConnectionEndNotification), m_document,
                               [this](const qm::Notification &) { connectionEnd(); }};
}

Point QMCanvasView::connectionPointer() const
{
    // The drag belongs to its source: the view hears no moves and asks where the pointer is.
    return viewPointForWidgetPoint(m_pointerProvider ? m_pointerProvider() : QPointF(mapFromGlobal(QCursor::pos())));
}

// Topmost first within a canvas, canvases in desk order; a frame only when nothing else is there.
QMGraphic *QMCanvasView::graphicForConnectionAtPoint(Point point) const
{
    // A point outside the visible part of the view finds nothing, even where a canvas extends
    // beneath it.
    if (!desk() || !m_geometry->visibleViewRect().contains(point))
        return nullptr;
    QMGraphic *answer = nullptr, *frame = nullptr;
    for (const auto &canvas : desk()->canvases()) {
        const auto transformer = canvasViewTransformerForCanvas(canvas.get());
        // The vector serves as a stack whose back is tested first. If it holds A and a group G
        // with frame F and shapes B and C, G is taken off and replaced by F, B, C, so the tests
        // run C, B, F, A.
        std::vector<QMGraphic::Ptr> stack = canvas->rootGroup()->shapesAndGroupsAndFrames();
        while (!stack.empty() && !answer) {
            const QMGraphic::Ptr g = stack.back();
            stack.pop_back();
            // An invisible group is dropped before its children are pushed, so nothing inside it
            // can be found.
            if (!g->isVisible())
                continue;
            // A group is replaced by its children and is never itself the answer. Frames are
            // pushed before shapes so that the shapes come off the stack first.
            if (auto *group = dynamic_cast<QMGroup *>(g.get())) {
                stack.insert(stack.end(), group->frames().begin(), group->frames().end());
                stack.insert(stack.end(), group->shapesAndGroups().begin(), group->shapesAndGroups().end());
                continue;
            }
            if (!g->boundaryContainsPoint(point, *transformer))
                continue;
            // The first frame hit is kept as a fallback while the search goes on, since a shape
            // lower down still wins over it.
            if (!dynamic_cast<QMFrame *>(g.get()))
                answer = g.get();
            else if (!frame)
                frame = g.get();
        }
        // A shape ends the search at its canvas, but a frame does not: a frame hit on the first
        // canvas gives way to a shape hit on the second.
        if (answer)
            return answer;
    }
    return frame;
}

void QMCanvasView::connectionUpdate(const qm::Notification &notification)
{
    // The candidate stays null when the notification names no hovered view or names another one,
    // and passing that null on below clears the highlight left from an earlier update.
    QMGraphic *candidate = nullptr;
    const auto hovered = notification.userInfo.find(QStringLiteral("hoveredView"));
    if (hovered != notification.userInfo.end() && isHoveredView(hovered->second))
        candidate = graphicForConnectionAtPoint(connectionPointer());
    setHoveredConnectionCandidateGraphic(
        candidate ? std::static_pointer_cast<QMGraphic>(candidate->shared_from_this()) : nullptr);
}

void QMCanvasView::connectionEnd()
{
    setHoveredConnectionCandidateGraphic(nullptr);
    redisplay();
}

std::optional<qm::BezierPath> QMCanvasView::connectionDestinationPathAtPoint(Point) const
{
    // The point passed in is ignored and the pointer is asked for again, so the outline belongs to
    // the same graphic that connectionUpdate would find at this moment.
    QMGraphic *graphic = graphicForConnectionAtPoint(connectionPointer());
    auto *canvas = graphic ? dynamic_cast<QMCanvas *>(graphic->canvas()) : nullptr;
    if (!canvas)
        return std::nullopt;
    qm::BezierPath path =
        canvasViewTransformerForCanvas(canvas)->viewBezierPathForModelBezierPath(graphic->boundaryInCanvasSpace());
    qm::sharpen(path);
    // The half-unit shift is applied last, to the sharpened path, so a corner at (10, 20) ends up
    // at (10.5, 20.5).
    path.transform(qm::AffineTransform::translation(0.5, 0.5));
    return path;
}

Point QMCanvasView::connectionPointForWidgetPoint(Point widgetPoint) const
{
    return viewPointForWidgetPoint(QPointF(widgetPoint.x, widgetPoint.y));
}

Point QMCanvasView::widgetPointForConnectionPoint(Point point) const
{
    const QPointF widget = widgetPointForViewPoint(point);
    return {widget.x(), widget.y()};
}

// The caller's order decides, not the graphic's: for types 7, 5 and a graphic that accepts both,
// the answer is 7. Zero stands for no graphic or no common type, which is how
// canUseLibraryItemOfTypes reads it.
int QMCanvasView::preferredTypeFromTypes(const std::vector<int> &types, Point point) const
{
    QMGraphic *graphic = graphicForConnectionAtPoint(point);
    if (!graphic)
        return 0;
    std::vector<int> accepted;
    for (const auto &attribute : graphic->attributes())
        accepted.insert(accepted.end(), attribute->types().begin(), attribute->types().end());
    for (const int type : types)
        if (std::find(accepted.begin(), accepted.end(), type) != accepted.end())
            return type;
    return 0;
}

bool QMCanvasView::canUseLibraryItemOfTypes(const std::vector<int> &types, Point point) const
{
    return preferredTypeFromTypes(types, point) != 0;
}

// Returns null when no graphic is at the point. A graphic with no matching attribute still gives a
// menu, though an empty one. The menu is a child of the view, and useLibraryItem arranges for it
// to be deleted sooner.
QMenu *QMCanvasView::connectionMenu(const QMLibraryItemPtr &item, const std::vector<int> &types, Point point)
{
    QMGraphic *graphic = graphicForConnectionAtPoint(point);
    if (!graphic)
        return nullptr;
    const auto shared = std::static_pointer_cast<QMGraphic>(graphic->shared_from_this());
    auto *menu = new QMenu(QStringLiteral("Attribute Connection Menu"), this);
    menu->setObjectName(QStringLiteral("Attribute Connection Menu"));
    QFont font = menu->font();
    font.setPointSizeF(11);
    menu->setFont(font);
    const double scale = devicePixelRatioF();
    QString previous;
    for (const auto &attribute : graphic->attributes()) {
        // The first of the offered types that the attribute has is kept in the choice, and a new
        // library item is later made with that type.
        const auto offered = std::find_if(types.begin(), types.end(), [&attribute](int type) { return attribute->hasType(type); });
        if (offered == types.end())
            continue;
        // The separator is added when the next offered attribute comes up, so none trails at the
        // end of the menu. Attributes that are not offered never become previous, so a section end
        // that was skipped causes no break.
        if (endsConnectionSection(previous))
            addSeparatorItemIfNeeded(menu);
        previous = attribute->description();
        QAction *action = menu->addAction(connectionIcon(isConnectedAttribute(*graphic, *attribute), scale),
                                          attribute->description());
        // The choice is captured by value because the action fires after this method has returned.
        // It refers to the graphic weakly, so an open menu does not keep a deleted graphic alive.
        const ConnectionChoice choice{shared, attribute->name(), item, *offered};
        connect(action, &QAction::triggered, this, [this, choice] { connectionMenuDidSelect(choice); });
    }
    return menu;
}

void QMCanvasView::useLibraryItem(const QMLibraryItemPtr &item, const std::vector<int> &types, Point point)
{
    QMenu *menu = connectionMenu(item, types, point);
    if (!menu)
        return;
    // popup() returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(widgetPointForViewPoint(point).toPoint()));
}

void QMCanvasView::connectionMenuDidSelect(const ConnectionChoice &choice)
{
    // The graphic may have gone, or left its canvas, while the menu was open; the choice is then
    // dropped before any change is begun.
    const auto graphic = choice.graphic.lock();
    auto *canvas = graphic ? dynamic_cast<QMCanvas *>(graphic->canvas()) : nullptr;
    if (!m_document || !canvas)
        return;
    QMLibraryItemPtr item = choice.libraryItem;
    // Without an item to connect, one is made from the value the attribute has now, read before
    // the new item is applied to it.
    const bool created = !item || item->isNull();
    m_document->beginChanges();
    if (created) {
        const qm::Value value = graphic->valueForAttribute(choice.attributeName);
        item = QMNewLibraryItem::forAttribute(*m_document->library(), choice.type, value, choice.attributeName);
    }
    // No return lies between beginChanges and endChanges, so the two stay paired even when no item
    // could be made.
    if (item) {
        if (QMDesk *owner = canvas->desk())
            owner->setSingleSelectedCanvas(std::static_pointer_cast<QMCanvas>(canvas->shared_from_this()));
        graphic->useLibraryItem(item, choice.attributeName);
    }
    m_document->endChanges();
    // Posted after endChanges, so whoever opens the new item for editing finds the connection
    // already made. An item that existed before is not announced.
    if (created && item)
        qm::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMEditLibraryItemNotification), m_document,
                                                     {{QStringLiteral("item"), qm::Value(item)}});
}
