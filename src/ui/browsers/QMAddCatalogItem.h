#pragma once

#include "platform/BezierPath.h"
#include "ui/browsers/QMCatalogItem.h"

// The add button at the end of a Stylebook section: a plus in a round or rounded square
// button; a press asks the grid to add an item of its kind.
class QMAddCatalogItem : public QMCatalogItem {
public:
    QMAddCatalogItem(const QString &kind, const QString &title, qm::Size contentSize, bool circular)
        : QMCatalogItem(Object{nullptr, nullptr, kind, nullptr}, title, contentSize), m_isCircular(circular)
    {
    }

    bool isCircular() const { return m_isCircular; }
    std::optional<Qt::CursorShape> hoverCursor() const override { return Qt::PointingHandCursor; }
    bool wantsMouseMovedEvents() const override { return true; }
    void draw(qm::DrawingContext &context) const override;
    void mouseDown(int clickCount) override;
    // The button's outline: an oval or a rounded square in (12, 12, 76, 76).
    qm::BezierPath buttonShape() const;

private:
    bool m_isCircular;
};
