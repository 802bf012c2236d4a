/*
 * Works out a title's size from the catalog's current width at each call, so 660 gives 600 by 50.
 */
#include "ui/browsers/QMTitleCatalogItem.h"

#include <QWidget>

#include "ui/browsers/QMCatalogView.h"

qm::Size QMTitleCatalogItem::size() const
{
    const double width = catalog() ? catalog()->width() : 0;
    return {width - 60, 50};
}

void QMTitleCatalogItem::draw(qm::DrawingContext &c) const
{
    drawTitle(c, title(), {5.5, 0, size().width, size().height}, qm::Color::white(0.5), 30, false);
}
