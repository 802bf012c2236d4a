#pragma once

#include "platform/Image.h"
#include "platform/Point.h"

// A cursor without widgets: its picture and the hot spot in points from the picture's
// top-left corner. The interface turns it into a platform cursor at the screen's pixel ratio.
struct QMArtworkCursor {
    qm::Image image;
    qm::Point hotSpot;

    bool isNull() const { return image.isNull(); }
};
