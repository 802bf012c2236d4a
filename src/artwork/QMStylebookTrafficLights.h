#pragma once

namespace qm {
class DrawingContext;
}

// The window buttons of the custom title bar: close, minimise and zoom balls and the grey
// one of an inactive window. Fixed pictures drawn from the origin (the ball is the circle of
// diameter 11 centred on (9, 10)); the class keeps no palette, each picture makes its
// colours per call. Hovered coloured buttons show their symbol; pressed ones are darkened.
class QMStylebookTrafficLights {
public:
    QMStylebookTrafficLights() = delete;

    static void drawCloseSemaphore(qm::DrawingContext &context, bool isHover, bool isPressed);
    static void drawHideSemaphore(qm::DrawingContext &context, bool isHover, bool isPressed);
    static void drawZoomSemaphore(qm::DrawingContext &context, bool isHover, bool isPressed);
    static void drawInactiveSemaphore(qm::DrawingContext &context);
};
