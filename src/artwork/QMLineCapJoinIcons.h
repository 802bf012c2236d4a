#pragma once

#include <QString>

#include "platform/Image.h"
#include "platform/Size.h"

namespace qm {
class DrawingContext;
}

// The pictures of the stroke's cap and join choices for the menus of the stroke inspector: a
// thick stroke as a grey band with its centre line and end or corner points. Each is drawn on
// its first request into a named image of 24 × 12 points and registered; later requests, and
// a name registered before the first, return the registered image without drawing.
class QMLineCapJoinIcons {
public:
    QMLineCapJoinIcons() = delete;

    enum Icon { JoinMiter, JoinBevel, JoinRound, CapSquare, CapButt, CapRound };
    static constexpr qm::Size kSize{24, 12};
    // Pixels per point of the registered images.
    static constexpr double kScale = 2;

    static const qm::Image &joinMiter() { return icon(JoinMiter); }
    static const qm::Image &joinBevel() { return icon(JoinBevel); }
    static const qm::Image &joinRound() { return icon(JoinRound); }
    static const qm::Image &capSquare() { return icon(CapSquare); }
    static const qm::Image &capButt() { return icon(CapButt); }
    static const qm::Image &capRound() { return icon(CapRound); }

    static const qm::Image &icon(Icon icon);
    // "joinMiter", "joinBevel", "joinRound", "capSquare", "capButt", "capRound".
    static QString name(Icon icon);
    // Draws the picture into a context of 24 × 12 points from its lower-left corner, y up (as
    // every bitmap context), so the registered image stands the right way up.
    static void draw(qm::DrawingContext &context, Icon icon);
    // How many pictures have been drawn into registered images (a hook for tests).
    static int timesDrawn();
};
