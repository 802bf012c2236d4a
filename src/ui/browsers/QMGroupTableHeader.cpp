/*
 * Draws a heading row from a title and two border flags. Each setter stores its value and requests
 * a repaint, and the paint handler passes all three to the Stylebook's header drawing.
 */
#include "ui/browsers/QMGroupTableHeader.h"

#include <QPaintEvent>

#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

QMGroupTableHeader::QMGroupTableHeader(const QString &title, QWidget *parent) : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("groupHeader"));
}

void QMGroupTableHeader::setStringValue(const QString &title)
{
    m_title = title;
    update();
}

void QMGroupTableHeader::setHasTopBorder(bool has)
{
    m_top = has;
    update();
}

void QMGroupTableHeader::setHasBottomBorder(bool has)
{
    m_bottom = has;
    update();
}

void QMGroupTableHeader::paintEvent(QPaintEvent *event)
{
    const qm::Rect bounds(0, 0, width(), height());
    // The bounds cover the whole widget even when only part of it needs repainting; that part is
    // handed over separately.
    QMControlDrawing::paint(this, false, event->rect(), [this, bounds](qm::DrawingContext &c, const qm::Rect &) {
        QMStylebook::drawPlainHeader(c, bounds, m_title, m_top, m_bottom);
    });
}
