#pragma once

#include <cstdint>
#include <memory>

#include "document/QMDocumentChanges.h"
#include "platform/MenuItem.h"

class QMCanvas;
class QMDesk;

// An entry of the desk's "Align Canvases" menu: the canvases to arrange and how (0 row,
// 1 column, 2 grid). Its action "alignCanvases:" goes to the desk.
class QMMenuItemCanvasAlignment : public qm::MenuItem {
public:
    using Ptr = std::shared_ptr<QMMenuItemCanvasAlignment>;

    QMDocumentChanges::Set<QMCanvas> canvases;
    std::uint64_t alignmentType = 0;
    QMDesk *target = nullptr;
};
