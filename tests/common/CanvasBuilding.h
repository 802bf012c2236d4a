#pragma once

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"

// A canvas of that name and size added to the desk.
inline std::shared_ptr<QMCanvas> addCanvasTo(QMDesk &desk, const QString &name, qm::Size size)
{
    auto canvas = QMCanvas::canvasWithDesk(&desk);
    desk.addCanvas(canvas);
    canvas->setName(name);
    canvas->setSize(size);
    return canvas;
}

// Names that end in a line continuation of C (a backslash, blanks after one, its trigraph),
// each on a group, its clip and a filled member with an inner shadow, one group below another.
inline void addGroupsNamedLikeLineContinuations(QMCanvas &canvas, const QMLibraryItemPtr &fill,
                                                const QMLibraryItemPtr &innerShadow)
{
    int serial = 0;
    for (const QString ending : {"\\", "\\ ", "?\?/"}) {
        ++serial;
        const auto named = [&](auto graphic, const char *role) {
            graphic->setName(QStringLiteral("%1 %2 %3").arg(QLatin1String(role)).arg(serial).arg(ending));
            return graphic;
        };
        auto group = named(QMGroup::groupWithCanvas(&canvas), "group");
        canvas.rootGroup()->addGraphic(group);
        const auto member = [&](auto graphic, const char *role, const qm::Rect &rect) {
            named(graphic, role);
            graphic->setAnchor(rect.origin);
            graphic->setFrame(qm::Rect(0, 0, rect.size.width, rect.size.height));
            group->addGraphic(graphic);
            return graphic;
        };
        const double y = 30 * serial;
        auto box = member(QMRectangle::rectangleWithCanvas(&canvas), "box", qm::Rect(10, y, 40, 20));
        box->setFill(fill);
        box->setFillInnerShadow(innerShadow);
        group->setClip(member(QMOval::ovalWithCanvas(&canvas), "clip", qm::Rect(10, y, 30, 20)));
    }
}
