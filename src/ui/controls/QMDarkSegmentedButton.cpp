/*
 * Paints a toolbar segment in a fixed order: gradient bezel, edge lines, symbol, pressed
 * darkening, title. The title comes last, so pressing does not darken it. The symbol's name
 * selects one of the static drawing methods, run with the origin moved to (6, 6); an empty or
 * unknown name draws no symbol.
 */
#include "ui/controls/QMDarkSegmentedButton.h"

#include <cmath>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMControlDrawing.h"

using D = QMArtworkDrawing;

namespace {

// A picture drawn in y-down terms casts its shadow in device space, y up.
void darkSymbolGroup(qm::DrawingContext &c, const qm::Shadow &shadow, const std::function<void()> &draw)
{
    D::drawGroupWithShadow(c, shadow, draw);
}

// The inner shadow is added after the group, so only the gradient shape casts the drop shadow.
void darkSymbolFill(qm::DrawingContext &c, const qm::BezierPath &path)
{
    darkSymbolGroup(c, qm::Shadow{{0, -1}, 2, qm::Color::rgb(0, 0, 0, 0.22)}, [&] {
        D::fillWithGradient(c, path, QMStyle::toolbarIconGradient(), -90);
    });
    D::drawInnerShadow(c, path, QMStyle::iconInnerShadow());
}

// Outline and strip share one group so that they cast a single shadow together.
void darkAreaWindow(qm::DrawingContext &c, const qm::Rect &window, const qm::Rect &strip)
{
    darkSymbolGroup(c, qm::Shadow{{0.1, -1.1}, 1, qm::Color::rgb(0, 0, 0, 0.62)}, [&] {
        D::stroke(c, qm::BezierPath::roundedRect(window, 1, 1), qm::Color::white(0.945, 0.917));
        D::fill(c, qm::BezierPath::rect(strip), qm::Color::white(1, 0.615));
    });
}

} // namespace

QMDarkSegmentedButton::QMDarkSegmentedButton(QWidget *parent) : QMControlButton(parent) {}

void QMDarkSegmentedButton::drawSettingsSymbol(qm::DrawingContext &c)
{
    qm::BezierPath gear;
    const qm::Point center(6, 9);
    // Sixteen steps of 22.5 degrees alternate between radius 6 and 4.2, which makes eight teeth.
    // Each step draws a straight edge 16 degrees wide: step 0 runs from -8 to 8 and step 1 from
    // 14.5 to 30.5, and the 6.5 degrees between them form the tooth's flank.
    for (int i = 0; i < 16; ++i) {
        const double a0 = (i * 22.5 - 8) * M_PI / 180, a1 = (i * 22.5 + 8) * M_PI / 180;
        const double r = (i % 2 == 0) ? 6 : 4.2;
        const qm::Point p0(center.x + r * std::cos(a0), center.y + r * std::sin(a0));
        const qm::Point p1(center.x + r * std::cos(a1), center.y + r * std::sin(a1));
        // Only the first point starts a subpath; a move at each step would break the outline
        // apart.
        i == 0 ? gear.moveTo(p0) : gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closePath();
    const qm::BezierPath hole = qm::BezierPath::oval({center.x - 2, center.y - 2, 4, 4});
    gear.append(hole);
    c.saveGState();
    // Lifts the gear's centre from y 9 to y 6.
    c.translateCTM(0, -3);
    D::drawGroupWithShadow(c, qm::Shadow{{0, -1}, 2, qm::Color::rgb(0, 0, 0, 0.22)}, [&] {
        c.saveGState();
        // Even-odd leaves the hole clear whichever way its oval runs, as points in it lie inside
        // two outlines.
        c.clipToPath(gear, qm::WindingRule::EvenOdd);
        // The gradient spans the gear's full height, the centre's y of 9 plus and minus the radius
        // of 6.
        c.drawLinearGradient(QMStyle::toolbarIconGradient(), {6, 3}, {6, 15}, qm::GradientDrawsBeyondBothEnds);
        c.restoreGState();
    });
    c.restoreGState();
}

void QMDarkSegmentedButton::drawRetinaSymbol(qm::DrawingContext &c)
{
    qm::BezierPath eye;
    eye.moveTo({-0.5, 6});
    // The control points at -0.7 and 12.7 pull the lids only to about y 1 and y 11 (0.25 * 6 +
    // 0.75 * 12.7 = 11.03), which is the span of the gradient below.
    eye.curveTo({16.5, 6}, {4, -0.7}, {12, -0.7});
    eye.curveTo({-0.5, 6}, {12, 12.7}, {4, 12.7});
    eye.closePath();
    eye.append(qm::BezierPath::oval({4.5, 2.5, 7, 7}));
    c.saveGState();
    c.clipToPath(eye, qm::WindingRule::EvenOdd);
    c.drawLinearGradient(QMStyle::toolbarIconGradient(), {8, 1}, {8, 11}, qm::GradientDrawsBeyondBothEnds);
    c.restoreGState();
    // The disc is 8 wide over a hole of 7, so it covers the hole's edge by half a point all round;
    // the pupil must follow it to stay visible.
    D::fill(c, qm::BezierPath::oval({4, 2, 8, 8}), qm::Color::white(1));
    const qm::BezierPath pupil = qm::BezierPath::oval({6.5, 4.5, 3, 3});
    darkSymbolFill(c, pupil);
}

void QMDarkSegmentedButton::drawAddSymbol(qm::DrawingContext &c)
{
    c.setFillColor(QMStylebook::buttonSymbolColor());
    // Both bars are centred on (4, 6).
    c.fillRect({0, 5, 8, 2});
    c.fillRect({3, 2, 2, 8});
}

void QMDarkSegmentedButton::drawSubtractSymbol(qm::DrawingContext &c)
{
    c.setFillColor(QMStylebook::buttonSymbolColor());
    // The same bar as in the add symbol, so the two line up in neighbouring segments.
    c.fillRect({0, 5, 8, 2});
}

void QMDarkSegmentedButton::drawExportSymbol(qm::DrawingContext &c)
{
    const qm::Color &color = QMStylebook::buttonSymbolColor();
    // A tray open at the top; y grows downwards, so the arrow below has its tip at -0.5 and points
    // up out of it.
    D::fill(c, D::polygon({{15, 11}, {0, 11}, {0, 6}, {2, 6}, {2, 9}, {13, 9}, {13, 6}, {15, 6}}), color);
    D::fill(c, D::polygon({{4.04, 4}, {7.5, -0.5}, {10.96, 4}}), color);
    D::fill(c, qm::BezierPath::rect({6, 4, 3, 3}), color);
}

void QMDarkSegmentedButton::drawCodeAreaSymbol(qm::DrawingContext &c)
{
    // The strip ends at y 14.5, the window's bottom edge (3.5 + 11).
    darkAreaWindow(c, {2.5, 3.5, 16, 11}, {3, 11, 15, 3.5});
}

void QMDarkSegmentedButton::drawLibraryAreaSymbol(qm::DrawingContext &c)
{
    // Here the strip stands at the right, from x 13 to 17, half a point inside the window's edge.
    darkAreaWindow(c, {1.5, 3.5, 16, 11}, {13, 4, 4, 10});
}

void QMDarkSegmentedButton::drawControl(qm::DrawingContext &c) const
{
    const qm::Rect frame = bounds();
    c.saveGState();
    c.setAlpha(0.4);
    c.beginTransparencyLayer();
    // In a frame 24 high the inset gives 2 to 22 and the shift 1 to 21.
    D::fillWithGradient(c, qm::BezierPath::rect(frame.insetBy(0, 2).offsetBy(0, -1)),
                        QMStylebook::inspectorButtonGradient(), 90);
    c.endTransparencyLayer();
    c.restoreGState();

    const bool both = m_segmentSide == QLatin1String("both");
    if (both || m_segmentSide == QLatin1String("right"))
        D::strokeLine(c, {frame.maxX() - 0.5, 1}, {frame.maxX() - 0.5, 22}, QMStylebook::separatorColor());
    if (both || m_segmentSide == QLatin1String("left"))
        D::strokeLine(c, {0.5, 1}, {0.5, 22}, qm::Color::white(1, 0.4));

    c.saveGState();
    // Stays set while the symbol draws, so bars filled straight into the context get this light
    // edge.
    c.setShadow(D::deviceShadow(c, qm::Shadow{{0, -1}, 0, qm::Color::white(1, 0.7)}));
    c.translateCTM(6, 6);
    if (m_symbol == QLatin1String("settings"))
        drawSettingsSymbol(c);
    else if (m_symbol == QLatin1String("retina"))
        drawRetinaSymbol(c);
    else if (m_symbol == QLatin1String("add"))
        drawAddSymbol(c);
    else if (m_symbol == QLatin1String("subtract"))
        drawSubtractSymbol(c);
    else if (m_symbol == QLatin1String("export"))
        drawExportSymbol(c);
    else if (m_symbol == QLatin1String("codearea"))
        drawCodeAreaSymbol(c);
    else if (m_symbol == QLatin1String("libraryarea"))
        drawLibraryAreaSymbol(c);
    // Ends the shadow and the shift to (6, 6), since the darkening and the title work in the
    // view's coordinates.
    c.restoreGState();

    if (isHighlighted())
        QMControlDrawing::darkenPressed(c, frame.offsetBy(0, -1));

    if (!text().isEmpty()) {
        D::TextStyle style;
        style.font = D::systemFont(D::kSmallSystemFontSize);
        style.color = QMStylebook::staticTextColor();
        style.alignment = qm::TextAlignment::Center;
        style.shadow = qm::Shadow{{0, -1}, 0, qm::Color::white(1, 0.7)};
        QMControlDrawing::drawUpright(c, {0, 0, frame.width(), frame.height()}, [&] {
            // Inside the mirrored space y grows upwards, so the offset of 1 lifts the title by a
            // point.
            D::drawCenteredText(c, text(), frame.insetBy(2, 0).offsetBy(0, 1), style);
        });
    }
}
