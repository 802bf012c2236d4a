/*
 * Holds the state and default behaviour of one catalog entry, paired with a view that the item
 * creates and deletes. Mouse handlers and setters change flags and then ask the view to repaint,
 * and draw reads those flags later. Selection and removal are passed to the catalog, so without
 * one they have no effect.
 */
#include "ui/browsers/QMCatalogItem.h"

#include <algorithm>
#include <cmath>

#include "artwork/QMArtworkDrawing.h"
#include "platform/DrawingContext.h"
#include "ui/browsers/QMCatalogItemView.h"
#include "ui/browsers/QMCatalogView.h"
#include "ui/controls/QMControlDrawing.h"

QMCatalogItem::QMCatalogItem(Object object, const QString &title, qm::Size contentSize)
    : m_object(std::move(object)), m_title(title), m_contentSize(contentSize)
{
    m_view = new QMCatalogItemView(this);
}

QMCatalogItem::~QMCatalogItem()
{
    // The view may already have been destroyed elsewhere, hence the check. Otherwise it is
    // detached from this item before being deleted.
    if (m_view) {
        m_view->detachItem();
        delete m_view.data();
    }
}

void QMCatalogItem::setTitle(const QString &title)
{
    m_title = title;
    redisplay();
}

QMCatalogItemView *QMCatalogItem::view() const
{
    return m_view.data();
}

QMCatalogView *QMCatalogItem::catalog() const
{
    return m_catalog.data();
}

void QMCatalogItem::setCatalog(QMCatalogView *catalog)
{
    m_catalog = catalog;
}

void QMCatalogItem::setIsSelected(bool selected)
{
    // The catalog is not told of this change; a click goes the other way, through the catalog's
    // selectItem.
    m_isSelected = selected;
    redisplay();
}

qm::Size QMCatalogItem::size() const
{
    const qm::Size c = contentSize();
    // The extra 40 of height leaves room for the title: 100 by 100 content gives a 100 by 140
    // item, while 300 by 180 is capped at 200 by 200.
    return {std::min(200.0, std::max(30.0, c.width)), std::min(200.0, std::max(20.0, c.height + 40))};
}

qm::Rect QMCatalogItem::contentBounds() const
{
    const qm::Size c = contentSize();
    // Centred across and placed at the top. Content 25 wide in an item 30 wide spans 2.5 to 27.5,
    // which widens to 2 to 28 below. Content wider than the 200 limit gets a negative x and
    // overhangs both sides equally.
    const qm::Rect r((size().width - c.width) / 2, 0, c.width, c.height);
    // Integral: the smallest whole-point rectangle holding it.
    const double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
    return {x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0};
}

void QMCatalogItem::draw(qm::DrawingContext &c) const
{
    const qm::Rect b = bounds();
    c.setFillColor(m_isPressed ? qm::Color::rgb(1, 1, 1, 0.8) : qm::Color::rgb(1, 0, 0, 0.8));
    c.fillRect(b);
    c.setFillColor(qm::Color::rgb(1, 1, 0, 0.8));
    c.fillRect(contentBounds());
    // The title box is 20 high but starts 16 above the bottom, so it reaches 4 past the bounds.
    drawTitle(c, m_title, {0, b.height() - 16, b.width(), 20}, qm::Color::rgb(0, 0, 0));
}

void QMCatalogItem::drawTitle(qm::DrawingContext &c, const QString &title, const qm::Rect &rect, const qm::Color &color,
                              double size, bool centred)
{
    QMArtworkDrawing::TextStyle style;
    style.font = QMArtworkDrawing::namedFont(QStringLiteral("Avenir-Medium"), size);
    style.color = color;
    style.alignment = centred ? qm::TextAlignment::Center : qm::TextAlignment::Left;
    QMControlDrawing::drawUpright(c, rect, [&] { QMArtworkDrawing::drawTextFromTop(c, title, rect, style); });
}

void QMCatalogItem::mouseDown(int)
{
    // Selection comes before the pressed flag is set. Overrides that call this first can rely on
    // both being done.
    if (isSelectable() && m_catalog)
        m_catalog->selectItem(this);
    m_isPressed = true;
    redisplay();
}

void QMCatalogItem::mouseUp()
{
    m_isPressed = false;
    redisplay();
}

void QMCatalogItem::mouseMoved(bool inside)
{
    m_isHovered = inside;
    redisplay();
}

void QMCatalogItem::mouseExited()
{
    m_isHovered = false;
    redisplay();
}

void QMCatalogItem::remove()
{
    if (m_catalog)
        m_catalog->removeItem(this);
}

void QMCatalogItem::redisplay() const
{
    if (m_view)
        m_view->update();
}
