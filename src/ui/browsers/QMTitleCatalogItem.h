#pragma once

#include "ui/browsers/QMCatalogItem.h"

// A section title of the Stylebook grid: as wide as the grid less its margins, so always alone
// in its row.
class QMTitleCatalogItem : public QMCatalogItem {
public:
    QMTitleCatalogItem(const QString &title) : QMCatalogItem({}, title, qm::Size(1000, 50)) {}

    qm::Size size() const override;
    void draw(qm::DrawingContext &context) const override;
};
