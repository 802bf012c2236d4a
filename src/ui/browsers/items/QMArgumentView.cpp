/*
 * Paints one token of the argument strip and sorts left-button input into drags and clicks. A
 * press arms m_pressed; the first move with the button held disarms it and starts a drag, while a
 * release that is still armed counts as a click and may open the type menu. The token changes
 * neither its place nor its type by itself: it hands its identifier to the list. The allowed types
 * set the width, the triangle and the menu alike, and their first entry is the current type.
 */
#include "ui/browsers/items/QMArgumentView.h"

#include <cmath>

#include <QDrag>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/browsers/items/QMArgumentList.h"
#include "ui/controls/QMMenuAdditions.h"

namespace {

QColor rgbF(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}

// Scales each channel by 1 - level, so at level 0.2 a red of 0.42 becomes 0.336. The alpha of the
// input is not carried over: the result is opaque.
QColor darkened(const QColor &colour, double level)
{
    return rgbF(colour.redF() * (1 - level), colour.greenF() * (1 - level), colour.blueF() * (1 - level));
}

} // namespace

QMArgumentView::QMArgumentView(QMArgumentList *list)
    : QWidget(list), m_list(list)
{
    // Without tracking, moves arrive only while a button is down, and the hover shading could not
    // pass from the body to the triangle.
    setMouseTracking(true);
    setCursor(Qt::OpenHandCursor);
}

void QMArgumentView::setArgumentIdentifier(const QString &identifier)
{
    m_identifier = identifier;
    update();
}

void QMArgumentView::setTypes(const std::vector<int> &types)
{
    m_types = types;
    update();
}

void QMArgumentView::setAlpha(double alpha)
{
    m_alpha = alpha;
    update();
}

// Both the measuring in tokenWidth and the painting take the font from here; a separate change in
// either would clip the label or leave a gap.
QFont QMArgumentView::labelFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(10);
    font.setBold(true);
    return font;
}

// The painted label area is 9 points narrower than the token, so the added 10 leaves the text at
// least a point to spare. A name 31.2 points wide with two types gives 31.2 + 10 + 10 = 51.2,
// rounded up to 52.
double QMArgumentView::tokenWidth() const
{
    return std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(m_identifier) + alternativePartWidth() + 10);
}

QRectF QMArgumentView::moveRect() const
{
    return QRectF(0, 0, width() - alternativePartWidth(), height());
}

QRectF QMArgumentView::alternativeRect() const
{
    return QRectF(width() - alternativePartWidth(), 0, alternativePartWidth(), height());
}

// Types count from 2, so type 5 reads titles[3], "Color". A number outside 2 to 11 gives a null
// string.
QString QMArgumentView::titleOfType(int type)
{
    static const char *const titles[] = {"Number", "String", "Boolean", "Color", "Gradient",
                                         "Shadow", "Image",  "Point",   "Rectangle", "Size"};
    return type >= 2 && type <= 11 ? QString::fromLatin1(titles[type - 2]) : QString();
}

void QMArgumentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_alpha);
    // The 0.2 that startDrag sets falls in this range, so the token left behind turns grey, and
    // the return below also leaves out its label and triangle.
    const bool dimmed = m_alpha <= 0.5;
    const QColor border = dimmed ? QColor::fromRgbF(0.4f, 0.4f, 0.4f) : rgbF(0.224, 0.388, 0.537);
    QColor top = dimmed ? QColor::fromRgbF(0.7f, 0.7f, 0.7f) : rgbF(0.42, 0.643, 0.847);
    QColor bottom = dimmed ? top : rgbF(0.329, 0.569, 0.776);
    // With the pointer away m_hover is (-1, -1), which lies outside both the body and the triangle
    // area, so neither is shaded.
    if (!dimmed && moveRect().contains(m_hover)) {
        top = darkened(top, 0.2);
        bottom = darkened(bottom, 0.2);
    }
    // The 16-point body at the top of the 20-point token.
    const QRectF body(0.5, 0.5, width() - 1, 16);
    QPainterPath outline;
    outline.addRoundedRect(body, 4, 4);
    QLinearGradient gradient(body.topLeft(), body.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillPath(outline, gradient);
    painter.setPen(QPen(border, 1));
    painter.drawPath(outline);
    if (dimmed)
        return;
    const QColor shadow(64, 64, 64);
    const QRectF label = body.adjusted(4, 1, -4, -1);
    painter.setFont(labelFont());
    painter.setPen(shadow);
    painter.drawText(label.translated(0.1, 1.1), Qt::AlignLeft | Qt::AlignVCenter, m_identifier);
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, m_identifier);
    if (m_types.size() > 1) {
        const double maxX = width();
        QPainterPath triangle;
        triangle.moveTo(maxX - 10, 6);
        triangle.lineTo(maxX - 7.5, 10.5);
        triangle.lineTo(maxX - 5, 6);
        triangle.closeSubpath();
        painter.fillPath(triangle.translated(0.1, 1.1), shadow);
        painter.fillPath(triangle, alternativeRect().contains(m_hover) ? border : QColor(Qt::white));
    }
}

void QMArgumentView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressPosition = event->position();
    update();
}

void QMArgumentView::mouseMoveEvent(QMouseEvent *event)
{
    m_hover = event->position();
    update();
    // There is no minimum distance: any change of position starts the drag. m_pressed is cleared
    // first because startDrag does not return until the drag ends, and a later release must not
    // count as a click.
    if (m_pressed && (event->buttons() & Qt::LeftButton) && event->position() != m_pressPosition) {
        m_pressed = false;
        startDrag();
    }
}

void QMArgumentView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    update();
    // A click anywhere on the token opens the menu; only the triangle says there is one.
    if (m_types.size() > 1)
        showTypeMenu();
}

void QMArgumentView::enterEvent(QEnterEvent *event)
{
    m_hover = event->position();
    update();
}

void QMArgumentView::leaveEvent(QEvent *)
{
    m_hover = QPointF(-1, -1);
    update();
}

void QMArgumentView::startDrag()
{
    auto *data = new QMimeData;
    data->setText(m_identifier);
    data->setData(QMArgumentList::tokenMimeType(), m_identifier.toUtf8());
    // Taken before the alpha drops to 0.2, so the picture under the pointer shows the token in
    // full colour with its label.
    const QPixmap snapshot = grab();
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(snapshot);
    drag->setHotSpot(m_pressPosition.toPoint());
    drag->setDragCursor(QCursor(Qt::ClosedHandCursor).pixmap(), Qt::MoveAction);
    // exec runs an event loop until the drop, in which this token or the list may be deleted. The
    // code after it therefore goes through these guarded locals and not through m_list, and the
    // list hears endDrag even if the token is gone.
    QPointer<QMArgumentView> self(this);
    QPointer<QMArgumentList> list(m_list);
    list->beginDragWithIdentifier(m_identifier);
    setAlpha(0.2);
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    if (self)
        setAlpha(1);
    if (list)
        list->endDrag();
}

// Replaces the previous menu, so a pointer obtained earlier from typeMenu() is dead after this
// call. Items follow the type numbers, not the order of m_types: {5, 2} lists Number, then Color,
// with Color checked because it comes first in m_types.
QMenu *QMArgumentView::makeTypeMenu()
{
    delete m_menu;
    m_menu = new QMenu(QStringLiteral("Alternatives"), this);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
    m_menu->setFont(font);
    m_menu->setMinimumWidth(std::max(0, width() - 2));
    const int current = m_types.empty() ? 2 : m_types.front();
    for (int type = 2; type <= 11; ++type) {
        if (std::find(m_types.begin(), m_types.end(), type) == m_types.end())
            continue;
        QAction *item = m_menu->addAction(titleOfType(type));
        setMenuItemTag(item, type);
        item->setCheckable(true);
        item->setChecked(type == current);
        // The handler works on copies, so a choice still goes to the argument the menu was built
        // for if the token's identifier changes while the menu is open.
        QPointer<QMArgumentList> list(m_list);
        const QString identifier = m_identifier;
        connect(item, &QAction::triggered, this, [list, identifier, type] {
            if (list)
                list->changeTypeOfArgumentWithIdentifier(identifier, type);
        });
    }
    return m_menu;
}

void QMArgumentView::showTypeMenu()
{
    // Below the token, no item placed under the pointer.
    makeTypeMenu()->popup(mapToGlobal(QPoint(0, height())));
}
