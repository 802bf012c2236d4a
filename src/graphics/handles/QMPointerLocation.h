#pragma once

#include <functional>

#include "platform/Point.h"

// Where the pointer is, in screen points with y growing upwards (moving the pointer up raises
// y), sampled per call. Gestures of the controls and of the canvas view read it when no event
// carries the position. The interface installs the live source at start-up (this layer has no
// windows); tests and recorded input replace it.
class QMPointerLocation {
public:
    using Provider = std::function<qm::Point()>;
    // The replaced source when there is one, else the live one, else the origin.
    static qm::Point current();
    // Replaces where the position comes from; an empty provider restores the live source.
    // Returns the previous replacement.
    static Provider setProvider(Provider provider);
    // The live source (the interface's); kept under any replacement.
    static void setLiveProvider(Provider provider);
    static bool hasLiveProvider();
};
