#pragma once

#include "document/QMCanvas.h"
#include "document/QMDesk.h"

// A canvas of that name and size added to the desk.
inline std::shared_ptr<QMCanvas> addCanvasTo(QMDesk &desk, const QString &name, qm::Size size)
{
    auto canvas = QMCanvas::canvasWithDesk(&desk);
    desk.addCanvas(canvas);
    canvas->setName(name);
    canvas->setSize(size);
    return canvas;
}
