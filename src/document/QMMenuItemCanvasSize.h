#pragma once

#include <memory>

#include "platform/MenuItem.h"
#include "platform/Point.h"

class QMDocument;

// An entry of the desk's "Add Canvas Menu": the size of the canvas to add and, when the menu
// was opened on an empty spot, where on the desk its centre should go. Its action
// "addNewCanvas:" goes to the document.
class QMMenuItemCanvasSize : public qm::MenuItem {
public:
    using Ptr = std::shared_ptr<QMMenuItemCanvasSize>;

    static Ptr make(const QString &title, double width, double height, bool icon)
    {
        auto item = std::make_shared<QMMenuItemCanvasSize>();
        item->title = title;
        item->action = QStringLiteral("addNewCanvas:");
        item->canvasWidth = width;
        item->canvasHeight = height;
        item->isIcon = icon;
        return item;
    }

    double canvasWidth = 0;
    double canvasHeight = 0;
    // Switches on the icon guide figure of the new canvas.
    bool isIcon = false;
    qm::Point position;
    bool hasPosition = false;
    QMDocument *target = nullptr;
};
