#pragma once

#include <QString>

#include "artwork/QMArtworkCursor.h"
#include "platform/BezierPath.h"
#include "platform/Color.h"
#include "platform/Gradient.h"
#include "platform/Image.h"
#include "platform/Rect.h"
#include "platform/Shadow.h"

namespace qm {
class DrawingContext;
}

// The older drawing class of the interface: a small palette, the cursors of the canvas and
// the editing controls, text-alignment symbol paths, two disclosure triangles, the plain
// control background, a chip, the attribute icons and placeholder tool icons.
//
// Palette entries are made on their first request and shared: a getter returns a reference
// to the same object every time. A colour's slot can be given another colour (setColor):
// later requests return the new one, shadows made before keep the colour they were made
// with, and references handed out before stay valid.
//
// Cursors are pictures with a hot spot from the top-left corner, drawn at the scale (pixels
// per point). Those without an angle are drawn once per scale and kept; those with an angle,
// and the duplicate cursor, are new on each request. Pictures are drawn in unflipped points
// into their own image, so a request leaves every caller's context as it was.
class QMIcons {
public:
    QMIcons() = delete;

    // Colours.
    static const qm::Color &baseGrayColor();
    static const qm::Color &baseGray50Color();
    static const qm::Color &baseBlueColor();
    static const qm::Color &baseBlueCursorColor();
    static const qm::Color &baseGreenGroupColor();
    static const qm::Color &baseBlueGroupColor();
    static const qm::Color &baseOrangeGroupColor();
    static const qm::Color &baseWhiteGroupColor();
    static const qm::Color &triangleColor();
    static const qm::Color &controlShadowWhite();
    static const qm::Color &iconShadowColor();
    static const qm::Color &iconShadowDarkerColor();

    // Replaces the colour of an entry's slot: setColor(&QMIcons::triangleColor, colour).
    using ColorEntry = const qm::Color &(*)();
    static void setColor(ColorEntry entry, const qm::Color &color);

    // Shadows, each made from its colour entry when first requested.
    static const qm::Shadow &iconShadow();
    static const qm::Shadow &innerShadow();
    static const qm::Shadow &cursorShadow();
    static const qm::Shadow &cursorPenShadow();

    // The colours of a control made from a base colour B and an on-state colour O; new on
    // every request. Gradients run from their first colour to their second.
    struct ControlColors {
        qm::Color frameColor;             // B shadowed by 0.1
        qm::Color frameColorHi;           // B shadowed by 0.3
        qm::Color frameColorLighter;      // B highlighted by 0.1
        qm::Gradient innerGradient;       // B shadowed 0.1 → B highlighted 0.3
        qm::Gradient innerGradientHi;     // B shadowed 0.3 → B highlighted 0.1
        qm::Gradient innerLighterGradient; // B highlighted 0.4 → 0.7
        qm::Color frameColorOn;           // O shadowed by 0.3
        qm::Color frameColorOnHi;         // O shadowed by 0.4
        qm::Color frameColorOnLighter;    // O highlighted by 0.4
        qm::Gradient innerGradientOn;     // O shadowed 0.1 → O highlighted 0.3
        qm::Gradient innerGradientOnHi;   // O shadowed 0.3 → O highlighted 0.1
        qm::Gradient innerLighterGradientOn; // O highlighted 0.4 → 0.7
        qm::Color lineColor;              // white

        friend bool operator==(const ControlColors &, const ControlColors &) = default;
    };
    static ControlColors controlColorsForBaseColor(const qm::Color &base, const qm::Color &on);
    // The inner gradient of the set for a control state (0 off; any other value, −1 mixed
    // included, on), highlighted or not; a reference into the set.
    static const qm::Gradient &innerGradientForState(int state, bool highlight, const ControlColors &colors);

    // Cursors (16 × 16 points, hot spot (7, 7), unless said). A positive angle (degrees)
    // turns the picture counter-clockwise.
    static QMArtworkCursor cursorResizeWithAngle(double angle, double scale = 1); // about (7, 7)
    static QMArtworkCursor cursorRotateWithAngle(double angle, double scale = 1); // about (7, 7)
    // The up-down picture turned about (7.5, 7.5).
    static QMArtworkCursor cursorUpDownWithAngle(double angle, double scale = 1);
    static QMArtworkCursor cursorUpDown(double scale = 1);
    static QMArtworkCursor cursorLeftRight(double scale = 1);
    static QMArtworkCursor cursorDiagonal45(double scale = 1);
    static QMArtworkCursor cursorDiagonal135(double scale = 1);
    static QMArtworkCursor cursorRotateTopLeft(double scale = 1);
    static QMArtworkCursor cursorRotateTopCenter(double scale = 1);
    static QMArtworkCursor cursorRotateTopRight(double scale = 1);
    static QMArtworkCursor cursorRotateCenterLeft(double scale = 1);
    static QMArtworkCursor cursorRotateCenterRight(double scale = 1);
    static QMArtworkCursor cursorRotateBottomLeft(double scale = 1);
    static QMArtworkCursor cursorRotateBottomCenter(double scale = 1);
    static QMArtworkCursor cursorRotateBottomRight(double scale = 1);
    static QMArtworkCursor cursorAdd(double scale = 1);      // 21 × 21, hot spot (2, 2)
    static QMArtworkCursor cursorPen(double scale = 1);      // 23 × 23, hot spot (7, 3)
    static QMArtworkCursor cursorPenAdd(double scale = 1);   // 23 × 23, hot spot (7, 3)
    static QMArtworkCursor cursorPenClose(double scale = 1); // 23 × 23, hot spot (7, 3)
    // An I-beam turned about (11.5, 11.5); 23 × 23, hot spot (8, 5).
    static QMArtworkCursor cursorTextWithAngle(double angle, double scale = 1);
    // An arrow with a plus; the arrow is drawn here, as the platform's is out of reach.
    static QMArtworkCursor cursorDuplicate(double scale = 1);

    // Text-alignment symbols for a segment's rectangle: five new horizontal lines (each a move
    // and a line) on half points, for the caller to stroke. Their start is the rectangle's mid x
    // less 13 (left), 10 (right) or 12 (middle), cut toward zero, so a start left of the origin
    // stays negative.
    static qm::BezierPath pathForLeftAlignTextIconForRect(const qm::Rect &rect);
    static qm::BezierPath pathForRightAlignTextIconForRect(const qm::Rect &rect);
    static qm::BezierPath pathForMiddleAlignTextIconForRect(const qm::Rect &rect);

    // 16 × 16 point disclosure triangles, pointing right when closed and down when open, kept
    // per flag and scale: flat in the table selection colour with a white outline when active,
    // light grey with a white inner shadow otherwise.
    static qm::Image disclosureTriangleClosedAndActive(bool active, double scale = 1);
    static qm::Image disclosureTriangleOpenAndActive(bool active, double scale = 1);
    static void drawDisclosureTriangle(qm::DrawingContext &context, bool open, bool active);

    // A light well with a soft ring shadow, inside the rectangle inset by 2.
    static void drawPlainControlBackground(qm::DrawingContext &context, const qm::Rect &rect);
    static void drawChipInFrame(qm::DrawingContext &context, const qm::Rect &frame);

    // 16 × 16 point ring, with a disc in the connection colour when connected; new per call.
    static qm::Image attributeIconConnected(bool connected, double scale = 1);
    static qm::Image unconnectedAttributeIcon(double scale = 1);
    static qm::Image connectedAttributeIcon(double scale = 1);
    static void drawAttributeIcon(qm::DrawingContext &context, bool connected);

    // Placeholder tool icons, 32 × 23 points from the origin, with a text label.
    static void drawDummyIconWithText(qm::DrawingContext &context, const QString &text);
    static void drawPNGToolIcon(qm::DrawingContext &context);
    static void drawTIFFToolIcon(qm::DrawingContext &context);
    static void drawPDFToolIcon(qm::DrawingContext &context);
    static void drawSVGToolIcon(qm::DrawingContext &context);
};
