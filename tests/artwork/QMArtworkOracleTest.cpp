// The pictures against their shapes transcribed by hand into SVG, rendered by rsvg-convert and
// compared with ImageMagick's compare, all at four times their size.
#include <algorithm>
#include <cmath>
#include <functional>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ArtworkOracleTestSupport.h"
#include "ArtworkTestSupport.h"
#include "common/ExternalTool.h"
#include "common/SvgRendering.h"
#include "platform/qt/QtImage.h"

using qm::DrawingContext;
using qm::Rect;
using qmtest::ArtworkOracleTest;
using qmtest::expectAgreement;
using qmtest::kOracleScale;
using qmtest::OracleCase;
using qmtest::svgDocument;
using qmtest::svgGrey;
using qmtest::svgHex;

namespace {

// The button gradient (white, 0.959 at 0.43, 0.918) from one point to another.
QString buttonGradient(const QString &id, double x1, double y1, double x2, double y2)
{
    // With userSpaceOnUse the end points are in the units of the drawing, not fractions of the
    // shape, so callers pass the shape's own edges. The first point is the white end. The arg
    // calls fill the lowest free number each time and must stay in the order of the placeholders.
    return QStringLiteral("<linearGradient id='%1' gradientUnits='userSpaceOnUse' x1='%2' y1='%3' x2='%4' y2='%5'>"
                          "<stop offset='0' stop-color='#ffffff'/><stop offset='0.43' stop-color='%6'/>"
                          "<stop offset='1' stop-color='%7'/></linearGradient>")
        .arg(id).arg(x1).arg(y1).arg(x2).arg(y2).arg(svgGrey(0.959), svgGrey(0.918));
}

// Only the shadow cast inward by the shape: black at the alpha, offset (dx, dy) y up, blur
// radius twice the deviation.
QString innerShadowFilter(const QString &id, double dx, double dy, double blur, double alpha)
{
    // The shape's alpha is moved and blurred into 'cast'; 'out' then keeps the part of the shape
    // that cast does not cover, which is the shadowed rim. The last step has no 'in' and so takes
    // the result just before it, the flood: no step may come between them. The region reaches a
    // whole box beyond each side. The SVG default of 10 % would leave only 0.4 above a track 4
    // high.
    return QStringLiteral("<filter id='%1' x='-1' y='-1' width='3' height='3'>"
                          "<feOffset in='SourceAlpha' dx='%2' dy='%3'/><feGaussianBlur stdDeviation='%4' result='cast'/>"
                          "<feComposite in='SourceAlpha' in2='cast' operator='out' result='rim'/>"
                          "<feFlood flood-color='black' flood-opacity='%5'/>"
                          "<feComposite in2='rim' operator='in'/></filter>")
        .arg(id).arg(dx).arg(dy).arg(blur / 2).arg(alpha);
}

const QString kBorder = svgGrey(0.67), kSymbol = svgGrey(0.348);

// Three long lines from x 2 to 17 alternate with two short ones, whose ends tell the alignments
// apart. The y values end in .5 so that a stroke 1 wide fills whole units: 13.5 covers 13 to 14.
QString textAlignLines(double shortFrom, double shortTo)
{
    QString s;
    for (double y : {13.5, 9.5, 5.5})
        s += QStringLiteral("<line x1='2' x2='17' y1='%1' y2='%1'/>").arg(y);
    for (double y : {11.5, 7.5})
        s += QStringLiteral("<line x1='%1' x2='%2' y1='%3' y2='%3'/>").arg(shortFrom).arg(shortTo).arg(y);
    return QStringLiteral("<g stroke='%1' stroke-width='1'>%2</g>").arg(kSymbol, s);
}

// The two flags rank differently for fill and outline. For the fill active wins over selected; for
// the outline selected wins. With both set the triangle is blue with a white outline.
QString disclosureSvg(bool open, bool selected, bool active)
{
    // In y-up coordinates the open triangle has its tip at the bottom and the closed one has its
    // tip at the right.
    const QString points = open ? QStringLiteral("7.5,4.5 3.5,11.5 11.5,11.5") : QStringLiteral("10.5,8.5 3.5,4.5 3.5,12.5");
    // The highest y of the triangle, where its gradient starts white. The lowest is 4.5 in both
    // positions, so the other end is fixed.
    const double top = open ? 11.5 : 12.5;
    QString fill, defs;
    if (active)
        fill = svgHex(0.344, 0.622, 0.976);
    else if (selected) {
        defs = buttonGradient(QStringLiteral("face"), 0, top, 0, 4.5);
        fill = QStringLiteral("url(#face)");
    } else
        fill = svgGrey(0.626);
    // tableSelectionColorTop at saturation 0.935.
    const double lo = 0.976 * (1 - 0.935), mid = lo + (0.622 - 0.344) / (0.976 - 0.344) * (0.976 - lo);
    // Lowering the saturation keeps the largest channel and the hue. Blue stays 0.976, red falls
    // to 0.976 × 0.065 = 0.063, and green keeps its relative place between them, 0.278 / 0.632 =
    // 0.44 of the way, which gives 0.465.
    const QString stroke = selected ? QStringLiteral("#ffffff") : active ? svgHex(lo, mid, 0.976) : svgGrey(0.252);
    return defs + QStringLiteral("<polygon points='%1' fill='%2' stroke='%3' stroke-width='1'/>").arg(points, fill, stroke);
}

// Pairs each drawing call with a hand-written SVG of the same size and in the same coordinates.
// The loop gives three controls a plain and a lit form. Its lambdas capture lit by value because
// they run only after the loop has ended.
std::vector<OracleCase> oracleCases()
{
    std::vector<OracleCase> cases;
    for (bool lit : {false, true}) {
        // Stepper in an 11 × 19 frame: body (0.5, 0.5, 10, 18), right corners of radius 3.
        QString stepper = buttonGradient(QStringLiteral("body"), 0, 18.5, 0, 0.5) +
                          QStringLiteral("<path d='M0.5,0.5 H7.5 A3,3 0 0 1 10.5,3.5 V15.5 A3,3 0 0 1 7.5,18.5 H0.5 Z' "
                                         "fill='url(#body)' stroke='%1'/>"
                                         "<line x1='1' x2='10' y1='9.5' y2='9.5' stroke='black' stroke-opacity='0.158'/>"
                                         "<polygon points='3,12 8,12 5.5,16' fill='%2'/>"
                                         "<polygon points='3,7 8,7 5.5,3' fill='%2'/>")
                              .arg(kBorder, kSymbol);
        // The wash stays inside the border: the body's edge at 0.5 plus half a stroke gives 1, and
        // the corner radius shrinks from 3 to 2.5. The divider at 9.5 covers y 9 to 10, so the
        // halves stop at 9 and start at 10.
        if (lit)
            stepper += QStringLiteral("<g fill='black' fill-opacity='0.158'>"
                                      "<path d='M1,10 V18 H7.5 A2.5,2.5 0 0 0 10,15.5 V10 Z'/>"
                                      "<path d='M1,1 V9 H10 V3.5 A2.5,2.5 0 0 0 7.5,1 Z'/></g>");
        // Passing lit twice lights both halves together, which is why the SVG washes both.
        cases.push_back({lit ? "StepperHighlighted" : "Stepper", {11, 19},
                         [lit](DrawingContext &c) { QMStylebook::drawStepper(c, Rect(0, 0, 11, 19), lit, lit); }, stepper});
        // Check box 14 × 14: box (0.5, 0.5, 13, 13) radius 3; the check mark when on.
        QString check = buttonGradient(QStringLiteral("box"), 0, 0.5, 0, 13.5) +
                        QStringLiteral("<rect x='0.5' y='0.5' width='13' height='13' rx='3' fill='url(#box)' stroke='%1'/>")
                            .arg(kBorder);
        // After the shift the mark runs from (3.5, 4.5) by (7, 9) to (14.38, -1.14) and (15, -2).
        // The last two points lie beyond the 14 × 14 size, so the stroke runs off the picture's
        // edge.
        if (lit)
            check += QStringLiteral("<polyline transform='translate(5.36,3.08)' points='-1.86,1.42 1.64,5.92 9.02,-4.22 "
                                    "9.64,-5.08' fill='none' stroke='black' stroke-width='2' stroke-linejoin='round'/>");
        cases.push_back({lit ? "CheckboxOn" : "CheckboxOff", {14, 14},
                         [lit](DrawingContext &c) { QMStylebook::drawCheckbox(c, Rect(0, 0, 14, 14), false, lit); }, check});
        // Connection close symbol: a disc of 10 with a white cross; highlighted, washed lighter.
        const QString disc = lit ? svgHex(0.8, 0.32, 0.32) : svgHex(0.42, 0.048, 0.704);
        // Two of the four flag combinations are drawn: valid without highlight and invalid with
        // it. The wash comes last, over disc and cross: it lifts the disc's red from 0.8 to about
        // 0.84 and leaves the white cross white.
        cases.push_back({lit ? "ConnectionCloseInvalidHighlighted" : "ConnectionCloseValid", {10, 10},
                         [lit](DrawingContext &c) { QMStylebook::drawConnectionCloseSymbol(c, Rect(0, 0, 10, 10), lit, !lit); },
                         QStringLiteral("<circle cx='5' cy='5' r='5' fill='%1'/>"
                                        "<g stroke='white' stroke-width='1.5' stroke-linecap='round'>"
                                        "<line x1='3' y1='7' x2='7' y2='3'/><line x1='3' y1='3' x2='7' y2='7'/></g>%2")
                             .arg(disc, lit ? QStringLiteral("<circle cx='5' cy='5' r='5' fill='white' fill-opacity='0.191'/>")
                                            : QString())});
    }
    // Slider track in 100 × 14: (0.5, 5.5, 99, 4), radius 2, with the field's inner shadow.
    cases.push_back({"SliderTrack", {100, 14}, [](DrawingContext &c) { QMStylebook::drawSliderTrack(c, Rect(0, 0, 100, 14)); },
                     buttonGradient(QStringLiteral("track"), 0, 9.5, 0, 5.5) +
                         innerShadowFilter(QStringLiteral("inner"), 0.1, -1.1, 2.5, 0.1) +
                         QStringLiteral("<rect x='0.5' y='5.5' width='99' height='4' rx='2' fill='url(#track)'/>"
                                        "<rect x='0.5' y='5.5' width='99' height='4' rx='2' filter='url(#inner)'/>"
                                        "<rect x='0.5' y='5.5' width='99' height='4' rx='2' fill='none' stroke='%1'/>")
                             .arg(kBorder)});
    // Pop-up button 80 × 22: (0.5, 0.5, 79, 21) radius 3; arrows in the group at (69, 6).
    cases.push_back({"PopUpButton", {80, 22}, [](DrawingContext &c) { QMStylebook::drawPopUpButton(c, Rect(0, 0, 80, 22), false); },
                     buttonGradient(QStringLiteral("popup"), 0, 0.5, 0, 21.5) +
                         QStringLiteral("<rect x='0.5' y='0.5' width='79' height='21' rx='3' fill='url(#popup)' stroke='%1'/>"
                                        "<polygon points='71.5,6 69,10 74,10' fill='%2'/>"
                                        "<polygon points='71.5,16 69,12 74,12' fill='%2'/>")
                             .arg(kBorder, kSymbol)});
    // Toolbar pop-up arrows in 30 × 24: R = 25, group at 6; under a hard shadow 1.1 up.
    const QString arrows = QStringLiteral("<polygon points='21.5,17.00004 19,12.99996 24,12.99996'/>"
                                          "<polygon points='21.5,6.99996 19,11.00004 24,11.00004'/>");
    // Without blur the shadow is just a moved copy of the arrows, painted first so that the white
    // lies over it. The two arrows do not overlap, so an opacity set per polygon gives the same
    // result as one for the whole group.
    cases.push_back({"ToolbarPopUpArrows", {30, 24}, [](DrawingContext &c) { QMStylebook::drawToolbarPopUpButton(c, Rect(0, 0, 30, 24)); },
                     QStringLiteral("<g transform='translate(0.1,1.1)' fill='black' fill-opacity='0.36'>%1</g>"
                                    "<g fill='white' fill-opacity='0.83'>%1</g>")
                         .arg(arrows)});
    // Text-alignment icons.
    cases.push_back({"TextAlignLeft", {19, 19}, QMStylebook::drawTextAlignLeft, textAlignLines(2, 14)});
    // The short lines from 5 to 14 share the middle 9.5 with the long ones from 2 to 17.
    cases.push_back({"TextAlignCenter", {19, 19}, QMStylebook::drawTextAlignCenter, textAlignLines(5, 14)});
    // The right ends agree at 17 here, as the left ends agree at 2 for left alignment.
    cases.push_back({"TextAlignRight", {19, 19}, QMStylebook::drawTextAlignRight, textAlignLines(5, 17)});
    // Heads are filled without a stroke, since an outline 1 wide would make them larger by half a
    // unit all round.
    const auto arrowIcon = [](QString lines, QString heads) {
        return QStringLiteral("<g stroke='%1' stroke-width='1'>%2</g><g fill='%1'>%3</g>").arg(kSymbol, lines, heads);
    };
    // The bar covers y 13 to 14 and the head's tip touches it at 13. The shaft stops at 12.5,
    // where the head, 6 wide over a height of 3, is exactly 1 wide. A longer shaft would show its
    // corners beside the tip.
    cases.push_back({"TextAlignTop", {19, 19}, QMStylebook::drawTextAlignTop,
                     arrowIcon(QStringLiteral("<line x1='4' x2='15' y1='13.5' y2='13.5'/><line x1='9.5' x2='9.5' y1='4' y2='12.5'/>"),
                               QStringLiteral("<polygon points='9.5,13 12.5,10 6.5,10'/>"))});
    // The bar covers y 9 to 10. The arrows meet it from both sides with tips at 9 and 10, and each
    // shaft again ends half a unit short of its tip.
    cases.push_back({"TextAlignVerticalCenter", {19, 19}, QMStylebook::drawTextAlignVerticalCenter,
                     arrowIcon(QStringLiteral("<line x1='4' x2='15' y1='9.5' y2='9.5'/><line x1='9.5' x2='9.5' y1='3' y2='8.5'/>"
                                              "<line x1='9.5' x2='9.5' y1='10.5' y2='16'/>"),
                               QStringLiteral("<polygon points='9.5,9 12.5,6 6.5,6'/><polygon points='9.5,10 12.5,13 6.5,13'/>"))});
    // The top icon mirrored about the middle of the 19-unit frame: y becomes 19 - y, so the bar
    // goes from 13.5 to 5.5 and the tip from 13 to 6.
    cases.push_back({"TextAlignBottom", {19, 19}, QMStylebook::drawTextAlignBottom,
                     arrowIcon(QStringLiteral("<line x1='4' x2='15' y1='5.5' y2='5.5'/><line x1='9.5' x2='9.5' y1='6.5' y2='15'/>"),
                               QStringLiteral("<polygon points='9.5,6 12.5,9 6.5,9'/>"))});
    // Disclosure triangle, every combination.
    for (bool open : {false, true})
        for (bool selected : {false, true})
            for (bool active : {false, true})
                cases.push_back({"DisclosureTriangle", {16, 16},
                                 [=](DrawingContext &c) { QMStylebookExtras::drawDisclosureTriangle(c, open, selected, active); },
                                 disclosureSvg(open, selected, active)});
    // The position in this list becomes part of the name in the test. The eight triangles share
    // one name and take 15 to 22: 15 plus 4 for open, 2 for selected and 1 for active. A case
    // inserted earlier shifts these numbers.
    return cases;
}

// Each case gets a fresh bitmap, so nothing from one picture can show in the next. The bitmap
// carries the scale, which lets the drawing code work in the same units as the SVG.
TEST_F(ArtworkOracleTest, ChromeAgreesWithItsTranscription)
{
    int index = 0;
    for (const OracleCase &c : oracleCases()) {
        // The index keeps names unique where cases share one, so a failure points to a single
        // combination.
        const QString name = QStringLiteral("%1-%2").arg(QString::fromLatin1(c.name)).arg(index++);
        SCOPED_TRACE(name.toStdString());
        auto context = qmtest::artworkBitmap(c.size.width, c.size.height, kOracleScale);
        c.draw(*context);
        // ARGB32 holds colour that is not multiplied by alpha, so half-transparent edges keep
        // their full colour values.
        const QImage ours = qm::toQImage(context->makeImage()).convertToFormat(QImage::Format_ARGB32);
        expectAgreement(name, ours, qmtest::renderSvgDocument(svgDocument(c)), dir);
    }
}

// The window-button symbols in coverage: where the hovered picture differs from the plain
// one, against the symbol outline filled in SVG. (The symbol's colour lies under its inner
// shadow, which has no plain SVG form.)
TEST_F(ArtworkOracleTest, WindowButtonSymbolsCoverTheirOutline)
{
    using Draw = void (*)(DrawingContext &, bool, bool);
    // The svg names no colour. SVG fills with opaque black by default, so the alpha of the
    // rendered outline is its coverage.
    struct Symbol {
        const char *name;
        Draw draw;
        QString svg;
    };
    const Symbol symbols[] = {
        {"Close", QMStylebookTrafficLights::drawCloseSemaphore,
         QStringLiteral("<polygon points='11.16,13.41 12.57,12 10.45,9.88 12.57,7.76 11.16,6.34 9.04,8.46 6.91,6.34 5.5,7.76 "
                        "7.62,9.88 5.5,12 6.91,13.41 9.04,11.29'/>")},
        {"Hide", QMStylebookTrafficLights::drawHideSemaphore, QStringLiteral("<rect x='5' y='9' width='8' height='2'/>")},
        {"Zoom", QMStylebookTrafficLights::drawZoomSemaphore,
         QStringLiteral("<polygon points='10,14 10,11 13,11 13,9 10,9 10,6 8,6 8,9 5,9 5,11 8,11 8,14'/>")},
    };
    for (const Symbol &s : symbols) {
        SCOPED_TRACE(s.name);
        // Not pressed: there the symbol stands out from the ball all over.
        auto plain = qmtest::artworkBitmap(18, 18, kOracleScale), hovered = qmtest::artworkBitmap(18, 18, kOracleScale);
        // The two calls differ only in the first flag, so whatever changes between the pictures
        // comes from hovering.
        s.draw(*plain, false, false);
        s.draw(*hovered, true, false);
        const QImage a = qm::toQImage(plain->makeImage()), b = qm::toQImage(hovered->makeImage());
        // A pixel belongs to the symbol where it changes by at least 40 % of the largest change,
        // so that edge pixels count from about half coverage, as on the other side.
        const auto change = [&](int x, int y) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Takes the channel that changes most, because a symbol may differ from the ball
            // mainly in one of them.
            return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        };
        // The largest change is found first, over the whole picture, because the threshold below
        // is relative to it. That way one rule serves balls and symbols of different contrast.
        int largest = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                largest = std::max(largest, change(x, y));
        QImage mask(a.size(), QImage::Format_ARGB32);
        // The test is 40 % in whole numbers: with a largest change of 100, a change of 40 counts
        // and 39 does not. If hovering changed nothing, largest would be 0 and every pixel would
        // count as ink, a solid square that does not match the outline.
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                mask.setPixel(x, y, change(x, y) * 10 >= largest * 4 ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0));
        // The draw member stays empty, since both pictures have already been drawn above. This
        // case only carries the size and the outline to svgDocument.
        const OracleCase c{s.name, {18, 18}, {}, s.svg};
        const QString name = QStringLiteral("%1Symbol").arg(QString::fromLatin1(s.name));
        QImage theirs = qmtest::renderSvgDocument(svgDocument(c));
        // Coverage only: ink where the outline covers at least half a pixel.
        for (int y = 0; y < theirs.height(); ++y)
            for (int x = 0; x < theirs.width(); ++x)
                theirs.setPixel(x, y, qAlpha(theirs.pixel(x, y)) >= 128 ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0));
        // Both images now hold nothing but opaque black and clear pixels, so the comparison is
        // about shape alone and no colour or shading enters into it.
        expectAgreement(name, mask, theirs, dir);
    }
}

} // namespace
