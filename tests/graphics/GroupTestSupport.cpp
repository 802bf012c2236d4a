/*
 * Gives group tests a canvas whose root is a real group, and adds rectangles, frames and nested
 * groups to the given parent, or to the root when the parent is null.
 */
#include "GroupTestSupport.h"

GroupFixture::GroupFixture() : canvas(&document)
{
    QMLibrary::registerArchiveClasses();
    QMGroup::registerArchiveClasses();
    root = QMGroup::groupWithCanvas(&canvas);
    canvas.m_root = root.get();
    // Root and graphics list both get a bare pointer; the root member keeps the group alive.
    canvas.graphics.push_back(root.get());
}

std::shared_ptr<QMRectangularGraphic> GroupFixture::makeRect(QMGroup *parent, const qm::Rect &r)
{
    auto g = QMRectangularGraphic::rectangularGraphicWithCanvas(&canvas);
    // The size goes into a frame at zero and the origin into the anchor.
    g->setFrame({0, 0, r.size.width, r.size.height});
    g->setAnchor(r.origin);
    (parent ? parent : root.get())->addGraphic(g);
    return g;
}

std::shared_ptr<QMFrame> GroupFixture::makeFrame(QMGroup *parent, const qm::Rect &r)
{
    auto f = QMFrame::frameWithCanvas(&canvas);
    f->setFrame({0, 0, r.size.width, r.size.height});
    f->setAnchor(r.origin);
    (parent ? parent : root.get())->addGraphic(f);
    return f;
}

std::shared_ptr<QMGroup> GroupFixture::makeGroup(QMGroup *parent)
{
    auto g = QMGroup::groupWithCanvas(&canvas);
    (parent ? parent : root.get())->addGraphic(g);
    return g;
}
