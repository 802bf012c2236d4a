// The menu, scissors-mode, phone-control and no-symbol icons against their shapes transcribed
// by hand into SVG, rendered by rsvg-convert and compared with ImageMagick's compare.
#include <vector>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "ArtworkOracleTestSupport.h"
#include "ArtworkTestSupport.h"
#include "common/SvgRendering.h"
#include "platform/qt/QtImage.h"

using qmtest::ArtworkOracleTest;
using qmtest::expectAgreement;
using qmtest::kOracleScale;
using qmtest::OracleCase;
using qmtest::svgDocument;
using qmtest::svgGrey;
using qmtest::svgHex;
using S = QMStylebook;

namespace {

// Both are finished colour strings, ready to be put into a fill or stroke attribute by the helpers
// below.
const QString kPointBlue = svgHex(0.102, 0.682, 0.933), kAlignBlue = svgHex(0.114, 0.705, 1);

// The stroke covers radii 0.5 to 2.5, and the second circle paints white over its inner part
// again, leaving a blue ring from 1 to 2.5. Without that circle the white centre would be only
// half a point in radius.
QString pointMark(double cx, double cy)
{
    return QStringLiteral("<circle cx='%1' cy='%2' r='1.5' fill='white' stroke='%3' stroke-width='2'/>"
                          "<circle cx='%1' cy='%2' r='1' fill='white'/>")
        .arg(cx).arg(cy).arg(kPointBlue);
}

// The bar is centred on the origin, so it turns about its own middle before being moved to (cx,
// cy). Two calls at 45 and −45 make a cross.
QString crossBar(double cx, double cy, double degrees)
{
    return QStringLiteral("<rect transform='translate(%1 %2) rotate(%3)' x='-6' y='-0.5' width='12' height='1' fill='red'/>")
        .arg(cx).arg(cy).arg(degrees);
}

// The dash argument is complete attribute text rather than a pattern; when left empty it vanishes
// from the element and the line is solid.
QString pointLine(const QString &points, const QString &dash = QString())
{
    return QStringLiteral("<polyline points='%1' fill='none' stroke='%2' stroke-width='1' %3/>").arg(points, kPointBlue, dash);
}

QString redLine(double x1, double y1, double x2, double y2)
{
    return QStringLiteral("<line x1='%1' y1='%2' x2='%3' y2='%4' stroke='red' stroke-width='1'/>").arg(x1).arg(y1).arg(x2).arg(y2);
}

// Coordinates are in points with y up, as in the drawing code, so x and y name the lower-left
// corner.
QString alignSquare(double x, double y, double w, double h, double radius)
{
    return QStringLiteral("<rect x='%1' y='%2' width='%3' height='%4' rx='%5' fill='%6'/>")
        .arg(x).arg(y).arg(w).arg(h).arg(radius).arg(kAlignBlue);
}

// The line is appended last and therefore lies over both squares where they meet, as in the two
// centred icons.
QString alignIcon(const qm::Rect &a, const qm::Rect &b, double x1, double y1, double x2, double y2)
{
    return alignSquare(a.minX(), a.minY(), a.width(), a.height(), 1) + alignSquare(b.minX(), b.minY(), b.width(), b.height(), 1) +
           redLine(x1, y1, x2, y2);
}

// The scissors-mode frame and its guide lines: all dashed passes, then all faint solid ones.
QString scissorsIcon(const QStringList &dashed, const QStringList &solid, const QString &pattern, double phase)
{
    // The frame's grey is half-way from 0.252 to white: 0.252 + 0.748 × 0.5 = 0.626. The elements
    // here name no stroke width and rely on SVG's default of 1.
    QString svg = QStringLiteral("<rect x='2.5' y='2.5' width='14' height='14' rx='1.5' fill='none' stroke='%1'/>")
                      .arg(svgGrey(0.252 + (1 - 0.252) * 0.5));
    // On a dash the faint pass changes nothing, red over red; it shows in the gaps. The dashed and
    // solid lists are separate because their ends can differ.
    for (const QString &l : dashed)
        svg += QStringLiteral("<path d='%1' stroke='red' stroke-dasharray='%2' stroke-dashoffset='%3'/>").arg(l, pattern).arg(phase);
    for (const QString &l : solid)
        svg += QStringLiteral("<path d='%1' stroke='red' stroke-opacity='0.212'/>").arg(l);
    return svg;
}

// Phone-control colours.
const QString kControlBlue = svgHex(0.452, 0.705, 1);
// Four fifths of the way from the control blue to white: 0.452 becomes 0.890, 0.705 becomes 0.941,
// and blue is already 1.
const QString kLightControlBlue = svgHex(0.452 + 0.548 * 0.8, 0.705 + 0.295 * 0.8, 1);
// Saturation 1 at the same hue and brightness: the smallest component goes to 0.
const QString kSaturatedBlue = svgHex(0, (0.705 - 0.452) / (1 - 0.452), 1);
const QString kLightGrey = svgGrey(2.0 / 3);

// The masks are in the icon's own points, y up, and are cleared from both pictures before they are
// compared. An empty list compares the whole icon.
struct IconOracleCase {
    OracleCase picture;
    std::vector<qm::Rect> masked; // left out of both sides (texts)
};

// Draws the lower end of a phone, y up, with its round button at y 4.5 and the bar above it. The
// shapes run to y 17, past the icon's 15 points, and are cut off by the picture's edge.
QString phoneBar(bool tabBar)
{
    // The filter region is three times the shape's box, because the default margin of a tenth
    // could clip the blur. The blurred alpha goes into the merge first, so the shadow lies under
    // the body.
    QString svg = QStringLiteral("<filter id='body' x='-1' y='-1' width='3' height='3'><feGaussianBlur in='SourceAlpha' "
                                 "stdDeviation='1'/><feOffset dx='0.1' dy='0.1' result='s'/><feMerge><feMergeNode in='s'/>"
                                 "<feMergeNode in='SourceGraphic'/></feMerge></filter>"
                                 "<path d='M1.5,16.5 V3.5 A2,2 0 0 1 3.5,1.5 H19.5 A2,2 0 0 1 21.5,3.5 V16.5 Z' fill='white' "
                                 "filter='url(#body)'/>"
                                 "<path d='M1.5,16.5 V3.5 A2,2 0 0 1 3.5,1.5 H19.5 A2,2 0 0 1 21.5,3.5 V16.5 Z' fill='none' "
                                 "stroke='white'/>"
                                 "<path d='M2,7 V4 A2,2 0 0 1 4,2 H19 A2,2 0 0 1 21,4 V7 Z' fill='white'/>"
                                 "<rect x='2' y='7' width='19' height='5' fill='%1'/>"
                                 "<circle cx='11.5' cy='4.5' r='1.5' fill='white' stroke='%2'/>")
                      .arg(kControlBlue, kLightGrey);
    // The centres are one point to the right of these numbers, at 13.5, 17.5, 5.5 and 9.5. With
    // their strokes the dots are 3 points wide and 4 apart, so the drawing order has no effect.
    // Only the tab bar has a black dot, the one at 13.5.
    for (double x : {12.5, 16.5, 4.5, 8.5}) {
        const QString c = tabBar && x == 12.5 ? QStringLiteral("black") : QStringLiteral("white");
        svg += QStringLiteral("<circle cx='%1' cy='9.5' r='1' fill='%2' stroke='%2'/>").arg(x + 1).arg(c);
    }
    // The screen begins at y 12, where the blue bar of y 7 to 12 ends, and so leaves the dots
    // uncovered.
    return svg + QStringLiteral("<rect x='2' y='12' width='19' height='5' fill='%1'/>").arg(svgGrey(0.797));
}

std::vector<IconOracleCase> iconOracleCases()
{
    std::vector<IconOracleCase> cases;
    // The draw argument is a plain function pointer, so each icon must be drawable from the
    // context alone. Leaving out the last argument means that nothing is masked.
    const auto add = [&](const char *name, qm::Size size, void (*draw)(qm::DrawingContext &), QString svg,
                         std::vector<qm::Rect> masked = {}) {
        cases.push_back({{name, size, draw, std::move(svg)}, std::move(masked)});
    };
    // Point icons.
    add("SharpPoint", {23, 15}, S::drawBezierIconSharpPoint, pointLine("2.5,2.5 11.5,11.5 20.5,2.5") + pointMark(11.5, 11.5));
    // The middle curve reaches (11.5, 12) at its half-way point, half a point from the mark's
    // centre, so the mark covers it. The two outer curves mirror each other about x 11.5.
    add("RoundPoint", {23, 15}, S::drawBezierIconRoundPoint,
        QStringLiteral("<path d='M2.56,2 C2.26,4.62 3.12,7.35 5.14,9.36 C8.65,12.88 14.35,12.88 17.86,9.36 "
                       "C19.88,7.35 20.74,4.62 20.44,2' fill='none' stroke='%1'/>")
                .arg(kPointBlue) +
            pointMark(11.5, 11.5));
    // The order is cross, line, mark, so the point stays whole on top. A phase of 3 in a 2 2
    // pattern starts inside the gap: clear from x 1.5 to 2.5, then a dash to 4.5.
    add("RemovePoint", {23, 15}, S::drawBezierIconRemovePoint,
        crossBar(11.5, 7.5, -45) + crossBar(11.5, 7.5, 45) +
            pointLine("1.5,7.5 22.5,7.5", "stroke-dasharray='2 2' stroke-dashoffset='3'") + pointMark(11.5, 7.5));
    // The second half is the first turned half-way about (11.5, 7.5). Each line ends 1.4 points
    // from its mark's centre, within the 2.5 it covers, so the end is hidden.
    add("DuplicatePoint", {23, 15}, S::drawBezierIconDuplicatePoint,
        pointLine("9.5,10.5 6.5,7.5 1,7.5") + pointLine("13.5,4.5 16.5,7.5 22,7.5") + pointMark(10.5, 11.5) +
            pointMark(12.5, 3.5));
    // The second bar is centred a tenth of a point off in both directions, which moves it about
    // 0.14 sideways; rounding it to 11.5, 7.5 would change the cross.
    add("RemoveSegment", {23, 15}, S::drawBezierIconRemoveSegment,
        pointLine("0,7.5 23,7.5", "stroke-dasharray='1 1'") + crossBar(11.5, 7.5, 45) + crossBar(11.6, 7.6, -45));
    // Both lines run half a point past their mark's centre, and the marks, drawn later, hide those
    // ends. The gap between them is left to the red line.
    add("SplitSegment", {23, 15}, S::drawBezierIconSplitSegment,
        pointLine("0,7.5 8,7.5") + pointMark(7.5, 7.5) + pointLine("15,7.5 23,7.5") + pointMark(15.5, 7.5) +
            redLine(11.5, 13, 11.5, 2));
    // Opacity set on a group fades its finished picture, so a line under a mark does not shine
    // through as it would if each element were faded by itself. The marks grow from 0.1 through
    // 0.3 to full strength at the centre.
    add("MergePoints", {23, 15}, S::drawBezierIconMergePoints,
        QStringLiteral("<g opacity='0.1'>%1</g><g opacity='0.3'>%2</g>%3")
            .arg(pointLine("0,7.5 2.5,7.5") + pointLine("20.5,7.5 23,7.5") + pointMark(4.5, 7.5) + pointMark(18.5, 7.5),
                 pointMark(7.5, 7.5) + pointMark(15.5, 7.5), pointMark(11.5, 7.5)));
    // Alignment, distribution and arrangement.
    add("AlignTop", {15, 15}, S::drawAlignIconVerticalTop, alignIcon({3, 7, 4, 5}, {8, 2, 4, 10}, 14, 13.5, 1, 13.5));
    // Both squares are centred on the line: y 5 to 10 and 3 to 12 each have their middle at 7.5.
    add("AlignVerticalCenter", {15, 15}, S::drawAlignIconVerticalCenter,
        alignIcon({3, 5, 4, 5}, {8, 3, 4, 9}, 14, 7.5, 1, 7.5));
    // Both squares start at y 3, one and a half points above the middle of the line at 1.5.
    add("AlignBottom", {15, 15}, S::drawAlignIconVerticalBottom, alignIcon({3, 3, 4, 5}, {8, 3, 4, 10}, 14, 1.5, 1, 1.5));
    add("AlignLeft", {15, 15}, S::drawAlignIconHorizontalLeft, alignIcon({3, 8, 5, 4}, {3, 3, 10, 4}, 1.5, 14, 1.5, 1));
    add("AlignHorizontalCenter", {15, 15}, S::drawAlignIconHorizontalCenter,
        alignIcon({5, 8, 5, 4}, {3, 3, 9, 4}, 7.5, 14, 7.5, 1));
    // The shared edge is the right one, 7 + 5 = 2 + 10 = 12, so the left coordinates differ and
    // must change with the widths.
    add("AlignRight", {15, 15}, S::drawAlignIconHorizontalRight, alignIcon({7, 8, 5, 4}, {2, 3, 10, 4}, 13.5, 14, 13.5, 1));
    QString vertically, horizontally;
    // Each 3 × 3 square is centred on its line, for example 11 to 14 for 12.5. The horizontal icon
    // takes 15 − v, which visits the same three places in another order; nothing overlaps between
    // steps, so the order does not show.
    for (double v : {2.5, 12.5, 7.5}) {
        vertically += redLine(1, v, 14, v) + alignSquare(6, v - 1.5, 3, 3, 1);
        horizontally += redLine(15 - v, 14, 15 - v, 1) + alignSquare(15 - v - 1.5, 6, 3, 3, 1);
    }
    add("DistributeVertically", {15, 15}, S::drawDistributeIconVertically, vertically);
    add("DistributeHorizontally", {15, 15}, S::drawDistributeIconHorizontally, horizontally);
    QString row, column, grid;
    // Cells of 3 points every 4 leave gaps of 1 and fill 2 to 13, a margin of 2 on both sides. The
    // row and the column are fixed at 6, the middle cell.
    for (double v : {2, 6, 10}) {
        row += alignSquare(v, 6, 3, 3, 0);
        column += alignSquare(6, v, 3, 3, 0);
        for (double w : {2, 6, 10})
            grid += alignSquare(v, w, 3, 3, 0);
    }
    add("ArrangeInRow", {15, 15}, S::drawIconArrangeInRow, row);
    add("ArrangeInColumn", {15, 15}, S::drawIconArrangeInColumn, column);
    add("ArrangeInGrid", {15, 15}, S::drawIconArrangeInGrid, grid);
    // Scissors modes.
    add("ScissorsNone", {19, 19}, S::drawIconScissorsNone, scissorsIcon({}, {}, QString(), 0));
    // Phase 2 in a 2 1 pattern begins with the gap, so y 3 to 4 is clear and the first dash runs
    // from 4 to 6.
    add("ScissorsVertical", {19, 19}, S::drawIconScissorsVertical,
        scissorsIcon({"M6.5,3 V16", "M12.5,3 V16"}, {"M6.5,3 V16", "M12.5,3 V16"}, "2 1", 2));
    // The lines are written from right to left because dashes are counted from a path's start. The
    // dashed ones begin at x 15 and end at 4 and 3, while the faint ones span the full 16 to 3.
    add("ScissorsHorizontal", {19, 19}, S::drawIconScissorsHorizontal,
        scissorsIcon({"M15,6.5 H4", "M15,12.5 H3"}, {"M16,6.5 H3", "M16,12.5 H3"}, "2 1", 0));
    // One list serves both passes here, so the dashes and the faint lines have the same ends;
    // phase 1 in a 1 1 pattern again starts with a gap.
    const QStringList all = {"M6.5,3 V16", "M12.5,3 V16", "M3,6.5 H16", "M3,12.5 H16"};
    add("ScissorsVerticalAndHorizontal", {19, 19}, S::drawIconScissorsVerticalAndHorizontal,
        scissorsIcon(all, all, "1 1", 1));
    // Phone controls; texts left out.
    add("UIButton", {23, 15}, S::drawIconUIButton,
        QStringLiteral("<rect x='2' y='3.5' width='19' height='8' rx='4' fill='%1' stroke='%2'/>").arg(kLightControlBlue, kControlBlue));
    // The single path holds the divider at x 11.5, the plus on the right as two crossing strokes,
    // and the minus on the left.
    add("UIStepper", {23, 15}, S::drawIconUIStepper,
        QStringLiteral("<g stroke='%1' fill='none'><rect x='2.5' y='3.5' width='18' height='8' rx='2'/>"
                       "<path d='M11.5,11 V4 M15.5,10 V5 M13,7.5 H18 M5,7.5 H10'/></g>")
            .arg(kControlBlue));
    // The two parts meet at x 10 with square ends, and only their outer ends are rounded, with a
    // radius of half the bar's height.
    add("UIProgressView", {23, 15}, S::drawIconUIProgressView,
        QStringLiteral("<path d='M10,6 V8 H3 A1,1 0 0 1 2,7 A1,1 0 0 1 3,6 Z' fill='%1'/>"
                       "<path d='M10,6 H20 A1,1 0 0 1 21,7 A1,1 0 0 1 20,8 H10 Z' fill='%2'/>")
            .arg(kSaturatedBlue, kLightGrey));
    const QString green = svgHex(0.251, 0.816, 0.31);
    // The knob is centred where the track's right cap is, 3.5 + 16 − 4 = 15.5, with the same
    // radius of 4, so their outlines coincide there.
    add("UISwitch", {23, 15}, S::drawIconUISwitch,
        QStringLiteral("<rect x='3.5' y='3.5' width='16' height='8' rx='4' fill='%1' stroke='%1'/>"
                       "<circle cx='15.5' cy='7.5' r='4' fill='white' stroke='%1'/>")
            .arg(green));
    // The blue part overlaps the grey from x 11 to 12 and is drawn over it, but the knob covers x
    // 7.5 to 15.5 and hides the seam. The mask also takes the lowest half point of the knob's
    // outline, which reaches down to 3.5.
    add("UISlider", {23, 15}, S::drawIconUISlider,
        QStringLiteral("<rect x='11' y='7' width='10' height='1' fill='%1'/><rect x='2' y='7' width='10' height='1' fill='%2'/>"
                       "<circle cx='11.5' cy='7.5' r='3.5' fill='white' stroke='%1'/>")
            .arg(kLightGrey, kSaturatedBlue),
        {qm::Rect(5, 0, 13, 4)}); // the knob's soft shadow below it
    // The left half has no stroke and ends at x 11. The right half is stroked, so its path starts
    // at 11.5 for its outer edge to meet that line.
    add("UISegmentedControl", {23, 15}, S::drawIconUISegmentedControl,
        QStringLiteral("<path d='M11,3 V12 H3 A2,2 0 0 1 1,10 V5 A2,2 0 0 1 3,3 Z' fill='%1'/>"
                       "<path d='M11.5,3.5 H19.5 A2,2 0 0 1 21.5,5.5 V9.5 A2,2 0 0 1 19.5,11.5 H11.5 Z' fill='white' stroke='%1'/>")
            .arg(kSaturatedBlue),
        {qm::Rect(4, 4, 5, 7), qm::Rect(14, 4, 5, 7)});
    // The mask begins at 3.5, half a point inside the stroke's inner edge at 3, so the whole
    // outline is still compared and only the text area is dropped.
    add("UITextField", {23, 15}, S::drawIconUITextField,
        QStringLiteral("<rect x='2.5' y='2.5' width='18' height='10' rx='3' fill='none' stroke='%1'/>").arg(kLightGrey),
        {qm::Rect(3.5, 3.5, 16, 8)});
    // The mask starts at x 4, which leaves the pointed tip at 1.5 in the comparison.
    add("UIBarButtonItemBack", {23, 15}, S::drawIconUIBarButtonItemBack,
        QStringLiteral("<path d='M1.5,7.5 C1.5,7.5 5.34,2.5 7,2.5 L19.5,2.5 C20.66,2.5 21.5,3.34 21.5,4.5 L21.5,10.5 "
                       "C21.5,11.66 20.66,12.5 19.5,12.5 L7,12.5 C5.34,12.5 1.5,7.5 1.5,7.5 Z' fill='none' stroke='%1'/>")
            .arg(kSaturatedBlue),
        {qm::Rect(4, 3.5, 17, 8)});
    add("UIBarButtonItem", {23, 15}, S::drawIconUIBarButtonItem,
        QStringLiteral("<rect x='1.5' y='2.5' width='20' height='10' rx='3' fill='none' stroke='%1'/>").arg(kSaturatedBlue),
        {qm::Rect(2.5, 3.5, 18, 8)});
    add("UIToolbar", {23, 15}, S::drawIconUIToolbar, phoneBar(false));
    add("UITabBar", {23, 15}, S::drawIconUITabBar, phoneBar(true));
    // The arrow with its round ends reaches x 6 and the mask starts at 7, so the arrow is still
    // checked.
    add("UINavigationBar", {23, 15}, S::drawIconUINavigationBar,
        QStringLiteral("<rect x='1' y='1' width='21' height='13' fill='%1'/>"
                       "<polyline points='5.5,9.5 3.5,7.5 5.5,5.5' fill='none' stroke='white' stroke-linecap='round' "
                       "stroke-linejoin='bevel'/>")
            .arg(kControlBlue),
        {qm::Rect(7, 2, 14, 10)});
    // The field has no rounding on the right because it runs to the bar's own edge at x 22. The
    // handle starts 2.1 points from the lens's centre, within its ring, so no gap shows between
    // them.
    add("UISearchBar", {23, 15}, S::drawIconUISearchBar,
        QStringLiteral("<rect x='1' y='1' width='21' height='13' fill='%1'/>"
                       "<path d='M22,3 V12 H6 A3,3 0 0 1 3,9 V6 A3,3 0 0 1 6,3 Z' fill='%2'/>"
                       "<circle cx='8' cy='8' r='2.25' fill='none' stroke='%3'/>"
                       "<path d='M9.5,6.5 L11.5,4.5 Z' stroke='%3'/>")
            .arg(kControlBlue, kLightControlBlue, svgGrey(1.0 / 3)));
    // The no-symbol sign: a ring crossed by a bar at 45°.
    add("NoSymbol", {40, 25}, S::drawIconNoSymbol,
        QStringLiteral("<mask id='cut' maskUnits='userSpaceOnUse' x='0' y='0' width='40' height='25'>"
                       "<rect width='40' height='25' fill='white'/><circle cx='20.5' cy='12.5' r='7.5' fill='black'/>"
                       "<rect transform='translate(20.5 12.5) rotate(45)' x='-9' y='-1' width='18' height='2' fill='white'/>"
                       "</mask><circle cx='20.5' cy='12.5' r='9.5' fill='%1' mask='url(#cut)'/>")
            .arg(svgHex(0.8, 0.32, 0.32)));
    return cases;
}

// The image with the rectangles (points, y up) made transparent.
QImage withoutRects(QImage image, const std::vector<qm::Rect> &rects, double height)
{
    // The image is a parameter taken by value, so clearing it leaves the caller's picture as it
    // was.
    QPainter painter(&image);
    // Clear mode sets the covered pixels to transparent whatever the brush. Rows count from the
    // top in the image, so a rectangle's top is the height less its maxY: a mask of y 0 to 4 in a
    // 15-point icon starts 11 points down.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const qm::Rect &r : rects)
        painter.fillRect(QRectF(r.minX() * kOracleScale, (height - r.maxY()) * kOracleScale, r.width() * kOracleScale,
                                r.height() * kOracleScale),
                         Qt::transparent);
    return image;
}

TEST_F(ArtworkOracleTest, IconsAgreeWithTheirTranscription)
{
    // A failed ASSERT leaves the test at once, so icons later in the list are then not compared.
    for (const IconOracleCase &c : iconOracleCases()) {
        const QString name = QString::fromLatin1(c.picture.name);
        SCOPED_TRACE(name.toStdString());
        // The bitmap is enlarged by kOracleScale, the same factor by which withoutRects scales the
        // masks, so both must use that constant.
        auto context = qmtest::artworkBitmap(c.picture.size.width, c.picture.size.height, kOracleScale);
        c.picture.draw(*context);
        const QImage ours = qm::toQImage(context->makeImage()).convertToFormat(QImage::Format_ARGB32);
        const QImage theirs = qmtest::renderSvgDocument(svgDocument(c.picture));
        ASSERT_FALSE(theirs.isNull());
        // Both sides lose the same rectangles, so a masked area is equal by construction and says
        // nothing about the text drawn there.
        expectAgreement(name, withoutRects(ours, c.masked, c.picture.size.height),
                        withoutRects(theirs, c.masked, c.picture.size.height), dir);
    }
}

} // namespace
