/*
 * Supplies the shared look of the application's chrome: a fixed palette of colours, gradients and
 * shadows, and draw methods that paint headers, tabs, buttons, fields and icons with it. The
 * accessors hand out references into one palette object, which the draw methods read as well, so
 * changing a value there restyles its users together. A draw method keeps no state: it takes the
 * frame f and flags such as isHighlighted and paints from back to front, so the order of its calls
 * decides what covers what. Coordinates have y growing upwards, so f.maxY() is the top edge. The
 * text-alignment icons can also be fetched as images through QMArtworkImageCache.
 */
#include "artwork/QMStylebook.h"

#include <cmath>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMArtworkImageCache.h"
#include "foundation/ColorAdditions.h"
#include "platform/DrawingContext.h"

using namespace qm;
using D = QMArtworkDrawing;

namespace {

// A grey of level w, from 0 for black to 1 for white, opaque unless an alpha is given.
Color stylebookGrey(double w, double a = 1) { return Color::rgb(w, w, w, a); }

// The whole palette, built in one go in the order of its members; derived colours follow
// their bases.
struct StylebookPalette {
    Color borderColor = stylebookGrey(0.67);
    Color separatorColor = stylebookGrey(0.613);
    Color backgroundGradientBottom = stylebookGrey(0.119);
    Color backgroundGradientTop = stylebookGrey(0.205);
    Color staticTextColor = stylebookGrey(0.252);
    Color lighterStaticTextColor = staticTextColor.highlightWithLevel(0.5);
    // The brightness is set to 0.348, not raised by it, so symbols come out lighter than the 0.252
    // text colour they derive from.
    Color buttonSymbolColor = colorWithBrightnessComponent(staticTextColor, 0.348);
    Color inspectorButtonGradientColor1 = stylebookGrey(1);
    Color inspectorButtonGradientColor2 = stylebookGrey(0.918);
    Color darkerSeparatorColor = stylebookGrey(0.082);
    Color stripeBaseColor = Color::rgb(0.18, 0.179, 0.179);
    // Both toolbar colours come from the same expression, so the gradient in drawStripeBar starts
    // and ends in one colour until one of them is given a different level.
    Color toolbarGradientColor = stripeBaseColor.highlightWithLevel(0);
    Color toolbarGradientColor2 = stripeBaseColor.highlightWithLevel(0);
    Color centerHeaderToolbarGradientColor1 = stripeBaseColor.highlightWithLevel(0.1);
    Color centerHeaderToolbarGradientColor = stripeBaseColor.highlightWithLevel(0.1);
    Color connectionColor = Color::rgb(0.42, 0.048, 0.704);
    // Black at 15.8 percent, laid over finished artwork to show a highlight: a white area drops to
    // 0.842. As it is translucent, filling the same place twice darkens it twice.
    Color darkHighlightOverlay = stylebookGrey(0, 0.158);
    Color tableSelectionColorTop = Color::rgb(0.344, 0.622, 0.976);
    // In HSB terms the top colour has a saturation of (0.976 - 0.344) / 0.976, about 0.65. Asking
    // for 0.935 gives a deeper blue for the other end of the selection gradient.
    Color tableSelectionColorBottom = colorWithSaturationComponent(tableSelectionColorTop, 0.935);
    Color textFieldBackgroundColor = stylebookGrey(1);
    Color invalidColor = Color::rgb(0.8, 0.32, 0.32);
    Color inspectorBoxBottomColor = stylebookGrey(0.913);
    Color lightSeparatorColor = stylebookGrey(0.705);
    // Slightly translucent, so a title lets some of its band through. Code that needs solid white
    // takes this colour with withAlpha(1), as the active tab does.
    Color tabTitleColor = stylebookGrey(1, 0.83);
    Color tbAccNormalColor = Color::rgb(0.469, 0.471, 0.469);
    Color tbAccOver = tbAccNormalColor.shadowWithLevel(0.2);
    Color tbAccHighlight = tbAccNormalColor.shadowWithLevel(0.3);
    Color tableTextColorSelected = stylebookGrey(1);
    Color thumbnailFrame = stylebookGrey(0.5);
    Color displayColorOff = Color::rgb(0.122, 0.121, 0.121);
    Color disconnectedColor = stylebookGrey(0.701);
    Color connectedColor = Color::rgb(0.052, 0.848, 0.164);
    Color highlightBlueColor = Color::rgb(0.128, 0.549, 1);

    // From here on the members read colours declared above, so a new gradient has to stay below
    // the colours it uses; members are initialised in the order of declaration.
    Gradient backgroundGradient = D::threeStopGradient(backgroundGradientTop, 0.5, backgroundGradientBottom);
    Gradient inspectorButtonGradient =
        D::threeStopGradient(inspectorButtonGradientColor1, 0.43, inspectorButtonGradientColor2);
    // Both stops currently hold the same colour, stripeBaseColor highlighted by 0.1, so tabs and
    // the tab bar get a flat band. Giving the two colours different levels makes the gradient
    // visible.
    Gradient centerStripeGradient{{centerHeaderToolbarGradientColor, centerHeaderToolbarGradientColor1}, {0, 1}};
    Gradient tableSelectionGradient{{tableSelectionColorTop, tableSelectionColorBottom}, {0, 1}};

    // The sign of the vertical offset picks the side: header text gets a white edge below it,
    // toolbar text a dark edge above it. The zero keeps these edges sharp, while the export icon's
    // shadow is softened by 1.5.
    Shadow windowHighlight{Size(0.1, -1.1), 0, stylebookGrey(1, 0.2)};
    Shadow toolbarTextShadow{Size(0.1, 1.1), 0, stylebookGrey(0, 0.36)};
    Shadow headerTextShadow{Size(0.1, -1.1), 0, stylebookGrey(1)};
    Shadow exportIconShadow{Size(0.1, -1.1), 1.5, stylebookGrey(0, 0.51)};
};

// The palette is built on the first call and lives for the rest of the run, so references to its
// members may be kept. The language makes a concurrent first call wait until construction is done,
// and the object is const afterwards.
const StylebookPalette &stylebookPalette()
{
    static const StylebookPalette palette;
    return palette;
}

// Shared elements of the chrome.
const Shadow kLightInnerShadow{Size(0.1, -1.1), 0, stylebookGrey(1, 0.11)};
// Unlike the light inner shadow this one is dark and blurred, which makes text fields and the
// slider track look sunken.
const Shadow kFieldInnerShadow{Size(0.1, -1.1), 2.5, stylebookGrey(0, 0.1)};
// The two washes are translucent white and lighten what is already painted, so they have to come
// after the background they act on. When both apply, as on a hovered active tab, they add up.
const Color kHoverWash = stylebookGrey(1, 0.263);
const Color kSelectionWash = stylebookGrey(1, 0.191);
const Color kHeaderBandTop = stylebookGrey(0.928);

double stylebookFloor(double v) { return std::floor(v); }

// The face of a bezel: the button gradient at the angle, outlined in the border colour.
void drawBezelFace(DrawingContext &context, const BezierPath &path, double angle)
{
    const StylebookPalette &p = stylebookPalette();
    // The fill comes first because a stroke straddles its path: filling afterwards would cover the
    // inner half of the outline. Callers inset their paths by 0.5 so that a one-unit outline falls
    // on whole pixels.
    D::fillWithGradient(context, path, p.inspectorButtonGradient, angle);
    D::stroke(context, path, p.borderColor);
}

// Centres a title in rect with the small system font. Bold is the default; drawTab passes its
// isHighlighted flag here, so an inactive tab gets the regular weight.
void drawBandText(DrawingContext &context, const QString &title, const Rect &rect, const Color &color,
                  const Shadow &shadow, bool bold = true)
{
    D::TextStyle style;
    style.font = bold ? D::boldSystemFont(D::kSmallSystemFontSize) : D::systemFont(D::kSmallSystemFontSize);
    style.color = color;
    style.alignment = TextAlignment::Center;
    style.shadow = shadow;
    D::drawCenteredText(context, title, rect, style);
}

// The text is laid out from the top of rect, and the offset of -3 moves it down by three units.
// Callers therefore pass the full header rectangle and need no margin of their own.
void drawLabelText(DrawingContext &context, const QString &title, const Rect &rect)
{
    D::TextStyle style;
    style.font = D::namedFont(QStringLiteral("HelveticaNeue-Medium"), 14);
    style.color = stylebookPalette().staticTextColor;
    D::drawTextFromTop(context, title, rect.offsetBy(0, -3), style);
}

// Runs across the full width of frame at the height y. Callers pass an edge plus or minus 0.5, so
// that a one-unit line fills exactly the outermost row instead of blurring over two.
void strokeHorizontal(DrawingContext &context, const Rect &frame, double y, const Color &color)
{
    D::strokeLine(context, Point(frame.minX(), y), Point(frame.maxX(), y), color);
}

// The inner shadow follows the fill because it is painted inside the same shape and an opaque
// gradient would hide it.
void fillBandWithInnerShadow(DrawingContext &context, const BezierPath &band, const Gradient &gradient, double angle)
{
    D::fillWithGradient(context, band, gradient, angle);
    D::drawInnerShadow(context, band, kLightInnerShadow);
}

// The rectangle the hover wash of the add and more tabs covers.
Rect tabWashRect(const Rect &f, double widthFraction)
{
    // The lower inset grows with the height while the upper edge stays one unit below the top. For
    // a height of 25, a = floor(0.04 * 24 + 0.5) = 1, so the wash runs from 1 to 1 + 23 = 24.
    // Below a height of 13.5 the inset is 0.
    const double a = stylebookFloor(0.04 * (f.height() - 1) + 0.5);
    return Rect(f.minX(), f.minY() + a, stylebookFloor(f.width() * widthFraction + 0.5), (f.height() - 1) - a);
}

// Draws five text lines, long and short by turns. The long ones run from 2 to 17, leaving two
// units free at both sides of the 19-unit icon; the two arguments set the ends of the short ones
// and so show the alignment.
void drawTextAlignLines(DrawingContext &context, double shortFrom, double shortTo)
{
    const Color &color = stylebookPalette().buttonSymbolColor;
    for (double y : {13.5, 9.5, 5.5})
        D::strokeLine(context, Point(2, y), Point(17, y), color);
    for (double y : {11.5, 7.5})
        D::strokeLine(context, Point(shortFrom, y), Point(shortTo, y), color);
}

// The alignment icons use fixed coordinates laid out for this size, so changing it alone would
// leave them off centre or clipped rather than scaled.
const Size kTextAlignSize(19, 19);

} // namespace

// The accessors return references into the single palette, not fresh objects. They stay valid for
// the rest of the run, and the first call to any of them builds the whole palette.
const Color &QMStylebook::borderColor() { return stylebookPalette().borderColor; }
const Color &QMStylebook::separatorColor() { return stylebookPalette().separatorColor; }
const Color &QMStylebook::backgroundGradientBottom() { return stylebookPalette().backgroundGradientBottom; }
const Color &QMStylebook::backgroundGradientTop() { return stylebookPalette().backgroundGradientTop; }
const Color &QMStylebook::staticTextColor() { return stylebookPalette().staticTextColor; }
const Color &QMStylebook::lighterStaticTextColor() { return stylebookPalette().lighterStaticTextColor; }
const Color &QMStylebook::buttonSymbolColor() { return stylebookPalette().buttonSymbolColor; }
// There is no palette member for table text: it shares staticTextColor, so a change to that colour
// reaches tables too.
const Color &QMStylebook::tableTextColor() { return stylebookPalette().staticTextColor; }
const Color &QMStylebook::inspectorButtonGradientColor1() { return stylebookPalette().inspectorButtonGradientColor1; }
const Color &QMStylebook::inspectorButtonGradientColor2() { return stylebookPalette().inspectorButtonGradientColor2; }
const Color &QMStylebook::darkerSeparatorColor() { return stylebookPalette().darkerSeparatorColor; }
const Color &QMStylebook::stripeBaseColor() { return stylebookPalette().stripeBaseColor; }
const Color &QMStylebook::toolbarGradientColor() { return stylebookPalette().toolbarGradientColor; }
const Color &QMStylebook::toolbarGradientColor2() { return stylebookPalette().toolbarGradientColor2; }
const Color &QMStylebook::centerHeaderToolbarGradientColor1()
{
    return stylebookPalette().centerHeaderToolbarGradientColor1;
}
const Color &QMStylebook::centerHeaderToolbarGradientColor()
{
    return stylebookPalette().centerHeaderToolbarGradientColor;
}
const Color &QMStylebook::connectionColor() { return stylebookPalette().connectionColor; }
const Color &QMStylebook::darkHighlightOverlay() { return stylebookPalette().darkHighlightOverlay; }
const Color &QMStylebook::tableSelectionColorTop() { return stylebookPalette().tableSelectionColorTop; }
const Color &QMStylebook::tableSelectionColorBottom() { return stylebookPalette().tableSelectionColorBottom; }
const Color &QMStylebook::textFieldBackgroundColor() { return stylebookPalette().textFieldBackgroundColor; }
const Color &QMStylebook::invalidColor() { return stylebookPalette().invalidColor; }
const Color &QMStylebook::inspectorBoxBottomColor() { return stylebookPalette().inspectorBoxBottomColor; }
const Color &QMStylebook::lightSeparatorColor() { return stylebookPalette().lightSeparatorColor; }
const Color &QMStylebook::tabTitleColor() { return stylebookPalette().tabTitleColor; }
const Color &QMStylebook::tbAccNormalColor() { return stylebookPalette().tbAccNormalColor; }
const Color &QMStylebook::tbAccOver() { return stylebookPalette().tbAccOver; }
const Color &QMStylebook::tbAccHighlight() { return stylebookPalette().tbAccHighlight; }
const Color &QMStylebook::tableTextColorSelected() { return stylebookPalette().tableTextColorSelected; }
const Color &QMStylebook::thumbnailFrame() { return stylebookPalette().thumbnailFrame; }
const Color &QMStylebook::displayColorOff() { return stylebookPalette().displayColorOff; }
const Color &QMStylebook::disconnectedColor() { return stylebookPalette().disconnectedColor; }
const Color &QMStylebook::connectedColor() { return stylebookPalette().connectedColor; }
const Color &QMStylebook::highlightBlueColor() { return stylebookPalette().highlightBlueColor; }

const Gradient &QMStylebook::backgroundGradient() { return stylebookPalette().backgroundGradient; }
const Gradient &QMStylebook::inspectorButtonGradient() { return stylebookPalette().inspectorButtonGradient; }
const Gradient &QMStylebook::centerStripeGradient() { return stylebookPalette().centerStripeGradient; }
const Gradient &QMStylebook::tableSelectionGradient() { return stylebookPalette().tableSelectionGradient; }

const Shadow &QMStylebook::windowHighlight() { return stylebookPalette().windowHighlight; }
const Shadow &QMStylebook::toolbarTextShadow() { return stylebookPalette().toolbarTextShadow; }
const Shadow &QMStylebook::headerTextShadow() { return stylebookPalette().headerTextShadow; }
const Shadow &QMStylebook::exportIconShadow() { return stylebookPalette().exportIconShadow; }

// ---- Headers, bars, tabs and rows -------------------------------------------------------------

void QMStylebook::drawInspectorHeader(DrawingContext &context, const Rect &f, const QString &title, bool isHighlighted)
{
    const StylebookPalette &p = stylebookPalette();
    // Leaves one row free at the top and the bottom for the separator lines. With a height of 20
    // the band covers 1 to 19 and the lines sit at 0.5 and 19.5.
    const Rect band(f.minX(), f.minY() + 1, f.width(), f.height() - 2);
    const BezierPath bandPath = BezierPath::rect(band);
    D::fillWithGradient(context, bandPath, Gradient{{kHeaderBandTop, p.inspectorBoxBottomColor}, {0, 1}}, 90);
    drawBandText(context, title, band, p.staticTextColor, p.headerTextShadow);
    strokeHorizontal(context, f, f.maxY() - 0.5, p.lightSeparatorColor);
    strokeHorizontal(context, f, f.minY() + 0.5, p.lightSeparatorColor);
    // Comes after the title so that the highlight darkens text and band together. The separators
    // lie outside bandPath and keep their colour.
    if (isHighlighted)
        D::fill(context, bandPath, p.darkHighlightOverlay);
    // The whole band ends a tenth darker.
    context.saveGState();
    // The alpha is set before the layer begins, so it applies to the layer's result. Black at 0.1
    // turns the 0.928 end of the gradient into about 0.835. Saving and restoring the state keeps
    // the alpha from fading whatever the caller draws next.
    context.setAlpha(0.1);
    context.beginTransparencyLayer();
    D::fill(context, BezierPath::rect(D::fractionRect(band, 0, 0, 1, 1)), stylebookGrey(0));
    context.endTransparencyLayer();
    context.restoreGState();
}

// Draws the title and a triangle but no background, so the caller has to paint one first. The
// triangle has a fixed size and place measured from f.origin; it does not follow the height of f.
void QMStylebook::drawInspectorCollapseHeader(DrawingContext &context, const Rect &f, const QString &title,
                                              bool isHighlighted, bool isPressed)
{
    // The first 27 units are reserved for the triangle, which ends at 18. The label's right margin
    // grows with the width: for 106 the label gets floor(79 * 0.98734 + 0.5) = 78 of 79 units, for
    // 306 it gets 275 of 279.
    drawLabelText(context, title,
                  Rect(f.minX() + 27, f.minY(), stylebookFloor((f.width() - 27) * 0.98734 + 0.5),
                       stylebookFloor(f.height() + 0.5)));
    const Point o = f.origin;
    BezierPath triangle;
    // The highlight is tested first and wins when both flags are set. The shapes are one triangle
    // in different turns: it points right by default, is turned by 90 degrees when pressed, and is
    // halfway between the two, at 45 degrees, when highlighted.
    if (isHighlighted)
        triangle = D::polygon({{17.04, 12.54}, {8.2, 10.06}, {14.56, 3.7}}, o);
    else if (isPressed)
        triangle = D::polygon({{13.5, 14}, {9, 6}, {18, 6}}, o);
    else
        triangle = D::polygon({{18, 9.5}, {10, 14}, {10, 5}}, o);
    D::fill(context, triangle, stylebookPalette().staticTextColor);
}

// The label-only counterpart of the collapse header: the text starts at the left edge of f, as no
// room is kept for a triangle, and the background is again the caller's.
void QMStylebook::drawInspectorHeaderLabel(DrawingContext &context, const Rect &f, const QString &title)
{
    drawLabelText(context, title,
                  Rect(f.minX(), f.minY(), stylebookFloor(f.width() + 0.5), stylebookFloor(f.height() + 0.5)));
}

// The upper 41 units carry a gradient and the rest is flat. The gradient's second colour is also
// the flat fill's colour, which ties the two parts together.
void QMStylebook::drawInspectorBox(DrawingContext &context, const Rect &f)
{
    const StylebookPalette &p = stylebookPalette();
    D::fillWithGradient(context, BezierPath::rect(Rect(f.minX(), f.maxY() - 41, f.width(), 41)),
                        Gradient{{kHeaderBandTop, p.inspectorBoxBottomColor}, {0, 1}}, -90);
    // The parts add up to the full height: 1 for the white bottom line, height - 42 here and 41
    // for the gradient. With a height of 100 this fill runs from 1 to 59. The height must be at
    // least 42, or this rectangle's height turns negative.
    D::fill(context, BezierPath::rect(Rect(f.minX(), f.minY() + 1, f.width(), f.height() - 42)),
            p.inspectorBoxBottomColor);
    strokeHorizontal(context, f, f.minY() + 0.5, stylebookGrey(1));
    strokeHorizontal(context, f, f.minY() + 1.5, p.lightSeparatorColor);
}

void QMStylebook::drawStripeBar(DrawingContext &context, const Rect &f, const QString &title)
{
    const StylebookPalette &p = stylebookPalette();
    const Gradient gradient = D::threeStopGradient(p.toolbarGradientColor2, 0.46, p.toolbarGradientColor);
    strokeHorizontal(context, f, f.minY() + 0.5, p.darkerSeparatorColor);
    const Rect body(f.minX(), f.minY() + 1, f.width(), f.height() - 2);
    const BezierPath bodyPath = BezierPath::rect(body);
    const Point c = body.center();
    const double h = body.height();
    // The gradient starts far above the bar, so the bar shows just its last part. For a body
    // height of 24 it runs from 87.92 above the centre to 12 below, 99.92 in all; the body's top
    // lies at (87.92 - 12) / 99.92 = 0.76, already past the stop at 0.46. Scaling by h / 24 keeps
    // that slice the same for other heights.
    D::fillWithLinearGradient(context, bodyPath, gradient,
                              Point(c.x - 0.26 * f.width() / 129, c.y + 87.92 * h / 24), Point(c.x, c.y - 12 * h / 24));
    D::drawInnerShadow(context, bodyPath, kLightInnerShadow);
    drawBandText(context, title, body, p.tabTitleColor, p.toolbarTextShadow);
    strokeHorizontal(context, f, f.maxY() - 0.5, p.darkerSeparatorColor);
}

// Paints just the background of a selected row. It is opaque, so the row's content has to be drawn
// afterwards.
void QMStylebook::drawBrowserRowSelection(DrawingContext &context, const Rect &f)
{
    const StylebookPalette &p = stylebookPalette();
    const Rect r(f.minX(), f.minY(), stylebookFloor(f.width() + 0.5), stylebookFloor(f.height() + 0.5));
    D::fillWithGradient(context, BezierPath::rect(r), p.tableSelectionGradient, 90);
    // These lines are translucent and darken the gradient's outermost rows, so they must follow
    // the fill. They use the unrounded f, while the fill uses its size rounded to whole units.
    strokeHorizontal(context, f, f.maxY() - 0.5, p.darkHighlightOverlay);
    strokeHorizontal(context, f, f.minY() + 0.5, p.darkHighlightOverlay);
}

void QMStylebook::drawBrowserGroupRow(DrawingContext &context, const Rect &f)
{
    const StylebookPalette &p = stylebookPalette();
    const BezierPath r = BezierPath::rect(
        Rect(f.minX(), f.minY(), stylebookFloor(f.width() + 0.5), stylebookFloor(f.height() + 0.5)));
    D::fill(context, r, p.inspectorBoxBottomColor);
    D::drawInnerShadow(context, r, kLightInnerShadow);
    strokeHorizontal(context, f, f.minY() + 0.5, kSelectionWash);
    strokeHorizontal(context, f, f.maxY() - 0.5, p.darkHighlightOverlay);
    // The wash comes after both edge lines and so softens them along with the fill: the base grey
    // of 0.913 rises to 0.913 + 0.263 * 0.087 = 0.936. The inner shadow is then painted again
    // because the wash has dulled the first one.
    D::fill(context, r, kHoverWash);
    D::drawInnerShadow(context, r, kLightInnerShadow);
}

// Has to be drawn before the tabs, since its band is opaque. Its band uses the same inset,
// gradient and inner shadow as drawTab, so tabs blend into the bar.
void QMStylebook::drawTabBarBackground(DrawingContext &context, const Rect &f)
{
    const StylebookPalette &p = stylebookPalette();
    strokeHorizontal(context, f, f.minY() + 0.5, p.darkerSeparatorColor);
    fillBandWithInnerShadow(context, BezierPath::rect(Rect(f.minX(), f.minY() + 1, f.width(), f.height() - 2)),
                            p.centerStripeGradient, -90);
    strokeHorizontal(context, f, f.maxY() - 0.5, p.darkerSeparatorColor);
}

// Leaves the top and bottom rows of f to the bar's separator lines, apart from the tab's own side
// lines, which run over the full height. An active tab differs by a light wash and a bold, fully
// opaque title.
void QMStylebook::drawTab(DrawingContext &context, const Rect &f, const QString &title, bool isHighlighted,
                          bool isHovered)
{
    const StylebookPalette &p = stylebookPalette();
    const Rect band(f.minX(), f.minY() + 1, f.width(), f.height() - 2);
    fillBandWithInnerShadow(context, BezierPath::rect(band), p.centerStripeGradient, -90);
    // One unit narrower than the band, so the right-hand column is not lightened. The two washes
    // below are independent and both apply to an active tab under the pointer.
    const BezierPath wash = BezierPath::rect(Rect(f.minX(), f.minY() + 1, f.width() - 1, f.height() - 2));
    if (isHighlighted)
        D::fill(context, wash, kSelectionWash);
    if (isHovered)
        D::fill(context, wash, kHoverWash);
    // The side lines follow the washes, otherwise the left one would be lightened with the rest of
    // the tab.
    D::strokeLine(context, Point(f.maxX() - 0.5, f.minY()), Point(f.maxX() - 0.5, f.maxY()), p.darkerSeparatorColor);
    D::strokeLine(context, Point(f.minX() + 0.5, f.minY()), Point(f.minX() + 0.5, f.maxY()), p.darkerSeparatorColor);
    drawBandText(context, title, band, isHighlighted ? p.tabTitleColor.withAlpha(1) : p.tabTitleColor,
                 p.toolbarTextShadow, isHighlighted);
}

// The symbol keeps its fixed size and only its position follows f. Without hover or press just the
// cross is drawn, on whatever background is already there.
void QMStylebook::drawTabCloseSymbol(DrawingContext &context, const Rect &f, bool isHovered, bool isPressed)
{
    const StylebookPalette &p = stylebookPalette();
    const Point g(D::placed(f.minX(), f.width(), 14, 0.5), D::placed(f.minY(), f.height(), 14, 0.5));
    const BezierPath backing = BezierPath::roundedRect(Rect(g.x + 1, g.y + 1, 12, 12), 6, 6);
    // This fill is opaque and has to come before the pressed overlay, which it would otherwise
    // hide. With both flags set the backing is darkened twice: 0.082 becomes 0.069 and then 0.058.
    if (isHovered)
        D::fill(context, backing, p.darkerSeparatorColor);
    if (isPressed)
        D::fill(context, backing, p.darkHighlightOverlay);
    if (isHovered)
        D::fill(context, backing, p.darkHighlightOverlay);
    const Color cross = p.tabTitleColor.withAlpha(1);
    D::strokeLine(context, Point(g.x + 4.5, g.y + 4.5), Point(g.x + 9.5, g.y + 9.5), cross, 1.5, LineCap::Round);
    D::strokeLine(context, Point(g.x + 4.5, g.y + 9.5), Point(g.x + 9.5, g.y + 4.5), cross, 1.5, LineCap::Round);
}

void QMStylebook::drawAddTab(DrawingContext &context, const Rect &f, bool isHovered)
{
    const StylebookPalette &p = stylebookPalette();
    const Point top(f.minX(), f.maxY());
    // The offsets are measured from the top left corner, so y is negative going down. The plus
    // spans 9 to 17 in both directions with bars two units thick, and keeps its distance from the
    // top whatever the height of f.
    const BezierPath plus = D::polygon({{12, -9}, {14, -9}, {14, -12}, {17, -12}, {17, -14}, {14, -14}, {14, -17},
                                        {12, -17}, {12, -14}, {9, -14}, {9, -12}, {12, -12}},
                                       top);
    D::fillWithShadow(context, plus, p.tabTitleColor, p.toolbarTextShadow);
    if (isHovered)
        D::fill(context, BezierPath::rect(tabWashRect(f, 1)), kHoverWash);
}

// The separator is drawn first, and the hover wash is kept clear of it by a width fraction: for a
// width of 27 the wash gets floor(27 * 0.96296 + 0.5) = 26 units, leaving out the last column
// where the line stands.
void QMStylebook::drawMoreTab(DrawingContext &context, const Rect &f, bool isHovered)
{
    const StylebookPalette &p = stylebookPalette();
    D::strokeLine(context, Point(f.maxX() - 0.5, f.minY()), Point(f.maxX() - 0.5, f.maxY()), p.darkerSeparatorColor);
    const Point g(D::placed(f.minX(), f.width(), 18, 0.44444), D::placed(f.minY(), f.height(), 6, 0.5));
    // The dots are gathered in one path so that a single fill gives them one common shadow. They
    // are 4 wide and 6 apart, covering 1 to 17 of the 18-unit box; their order in the loop does
    // not affect the picture.
    BezierPath dots;
    for (double dx : {7.0, 13.0, 1.0})
        dots.append(BezierPath::oval(Rect(g.x + dx, g.y + 1, 4, 4)));
    D::fillWithShadow(context, dots, p.tabTitleColor, p.toolbarTextShadow);
    if (isHovered)
        D::fill(context, BezierPath::rect(tabWashRect(f, 0.96296)), kHoverWash);
}

// Draws just the pair of arrows, without bezel or title, so it can be laid over a toolbar item
// that paints itself.
void QMStylebook::drawToolbarPopUpButton(DrawingContext &context, const Rect &f)
{
    const StylebookPalette &p = stylebookPalette();
    const double gy = D::placed(f.minY(), f.height(), 12, 0.5);
    // The arrows are anchored to the right edge: they span r - 6 to r - 1, which is 11 to 6 units
    // inside f, whatever its width. Their bases face each other two units apart.
    const double r = f.maxX() - 5;
    BezierPath arrows = D::polygon({{r - 3.5, gy + 11.00004}, {r - 6, gy + 6.99996}, {r - 1, gy + 6.99996}});
    arrows.append(D::polygon({{r - 3.5, gy + 0.99996}, {r - 6, gy + 5.00004}, {r - 1, gy + 5.00004}}));
    D::fillWithShadow(context, arrows, p.tabTitleColor, p.toolbarTextShadow);
}

void QMStylebook::drawExportButton(DrawingContext &context, const Rect &f, const QString &title, bool isHighlighted)
{
    const StylebookPalette &p = stylebookPalette();
    const Rect button(f.minX() + 0.5, f.minY() + 0.5, D::scaledLength(f.width(), 0.5, 0.99762),
                      D::scaledLength(f.height(), 0.5, 0.98851));
    const BezierPath buttonPath = BezierPath::roundedRect(button, 8, 8);
    fillBandWithInnerShadow(context, buttonPath, p.tableSelectionGradient, 90);
    D::stroke(context, buttonPath, p.tableSelectionColorBottom);
    D::TextStyle style;
    style.font = D::namedFont(QStringLiteral("AvenirNext-DemiBold"), 20);
    style.color = stylebookGrey(1);
    style.alignment = TextAlignment::Center;
    style.shadow = p.toolbarTextShadow;
    // The title is centred in the button and then lowered by five units. It is drawn before the
    // highlight, so a highlighted button darkens its title too.
    D::drawCenteredText(context, title, button.offsetBy(0, -5), style);
    // The overlay is inset by 1 instead of 0.5 and uses radius 7 instead of 8, so it stays within
    // the outline and its corners run parallel to it.
    if (isHighlighted)
        D::fill(context,
                BezierPath::roundedRect(Rect(f.minX() + 1, f.minY() + 1, D::scaledLength(f.width(), 1, 0.99524),
                                             D::scaledLength(f.height(), 1, 0.97674)),
                                        7, 7),
                p.darkHighlightOverlay);
}

// ---- Buttons, fields, sliders and wells -------------------------------------------------------

void QMStylebook::drawSliderTrack(DrawingContext &context, const Rect &f)
{
    // The track is 4 units high and sits in the middle of f. For a height of 13, floor(4.5) + 0.5
    // = 4.5, so it runs from 4.5 to 8.5 around 6.5, which is also the centre of the knob when both
    // start at the same minY.
    const BezierPath track = BezierPath::roundedRect(
        Rect(f.minX() + 0.5, f.minY() + stylebookFloor((f.height() - 4) * 0.5) + 0.5,
             D::scaledLength(f.width(), 0.5, 0.99371), 4),
        2, 2);
    D::fillWithGradient(context, track, stylebookPalette().inspectorButtonGradient, -90);
    D::drawInnerShadow(context, track, kFieldInnerShadow);
    D::stroke(context, track, stylebookPalette().borderColor);
}

// The knob has a fixed size and f supplies only its lower left corner, so the caller moves the
// knob by moving f. The highlight disc is half a unit smaller all round and leaves the outline
// visible.
void QMStylebook::drawSliderKnob(DrawingContext &context, const Rect &f, bool isHighlighted)
{
    drawBezelFace(context, BezierPath::oval(Rect(f.minX() + 0.5, f.minY() + 0.5, 12, 12)), 90);
    if (isHighlighted)
        D::fill(context, BezierPath::oval(Rect(f.minX() + 1, f.minY() + 1, 11, 11)),
                stylebookPalette().darkHighlightOverlay);
}

// The dial is fixed at 22 units with its centre at 11.5, 11.5 from the corner of f. The angle is
// in degrees and turns the small knob clockwise, starting from the bottom.
void QMStylebook::drawCircularSlider(DrawingContext &context, const Rect &f, bool isHighlighted, double angle)
{
    drawBezelFace(context, BezierPath::oval(Rect(f.minX() + 0.5, f.minY() + 0.5, 22, 22)), 90);
    if (isHighlighted)
        D::fill(context, BezierPath::oval(Rect(f.minX() + 1, f.minY() + 1, 21, 21)),
                stylebookPalette().darkHighlightOverlay);
    // The origin moves to the dial's centre before the rotation; the other way round, the offset
    // itself would be turned and the knob would leave the dial. Restoring the state keeps both
    // changes from reaching the caller.
    context.saveGState();
    context.translateCTM(f.minX() + 11.5, f.minY() + 11.5);
    context.rotateCTM(-angle * M_PI / 180);
    // The knob's centre is at (0, -7), the bottom of the dial, when angle is 0. An angle of 90
    // rotates it to (-7, 0), the left side.
    const BezierPath knob = BezierPath::oval(Rect(-2, -9, 4, 4));
    D::fillWithGradient(context, knob, stylebookPalette().inspectorButtonGradient, -90);
    D::stroke(context, knob, stylebookPalette().borderColor);
    context.restoreGState();
}

// Everything hangs from the top edge of f in a fixed 19-unit height. Only the right corners are
// rounded, so the left side can sit flush against a neighbour such as a field. The arrows mirror
// each other about the dividing line at top - 9.5.
void QMStylebook::drawStepper(DrawingContext &context, const Rect &f, bool isTopHighlighted, bool isBottomHighlighted)
{
    const StylebookPalette &p = stylebookPalette();
    const double x = f.minX(), top = f.maxY();
    drawBezelFace(context, D::roundedRect(Rect(x + 0.5, top - 18.5, 10, 18), 3, D::TopRight | D::BottomRight), -90);
    D::strokeLine(context, Point(x + 1, top - 9.5), Point(x + 10, top - 9.5), p.darkHighlightOverlay);
    D::fill(context, D::polygon({{x + 3, top - 7}, {x + 8, top - 7}, {x + 5.5, top - 3}}), p.buttonSymbolColor);
    D::fill(context, D::polygon({{x + 3, top - 12}, {x + 8, top - 12}, {x + 5.5, top - 16}}), p.buttonSymbolColor);
    // The two halves are highlighted independently. They cover top - 9 to top - 1 and top - 18 to
    // top - 10, leaving the row of the dividing line free, and each rounds just the outer corner
    // that it shares with the bezel.
    if (isTopHighlighted)
        D::fill(context, D::roundedRect(Rect(x + 1, top - 9, 9, 8), 2.5, D::TopRight), p.darkHighlightOverlay);
    if (isBottomHighlighted)
        D::fill(context, D::roundedRect(Rect(x + 1, top - 18, 9, 8), 2.5, D::BottomRight), p.darkHighlightOverlay);
}

// Paints the field and its two captions but not the value, which the caller has to add.
void QMStylebook::drawTextfield(DrawingContext &context, const Rect &f, const QString &label,
                                const QString &rightLabel)
{
    const StylebookPalette &p = stylebookPalette();
    const BezierPath field = BezierPath::rect(Rect(f.minX() + 0.5, f.minY() + 0.5,
                                                   D::scaledLength(f.width(), 0.5, 0.99692),
                                                   D::scaledLength(f.height(), 0.5, 0.97436)));
    D::fill(context, field, p.textFieldBackgroundColor);
    D::drawInnerShadow(context, field, kFieldInnerShadow);
    D::stroke(context, field, p.borderColor);
    // Both labels use this one 15-unit strip with five units of margin at either side, so their
    // texts have to be short enough to share it.
    const double bandY = D::placed(f.minY(), f.height(), 15, 0.8);
    D::TextStyle style;
    style.font = D::namedFont(QStringLiteral("HelveticaNeue"), D::kSmallSystemFontSize);
    style.color = p.lighterStaticTextColor;
    D::drawTextFromTop(context, label,
                       Rect(f.minX() + 5, bandY, stylebookFloor(f.width() + 0.5) - 10, 15).offsetBy(0, -2), style);
    // The style is reused, and its alignment changes only after the first label is drawn. Moving
    // this line up would push the left label to the right as well.
    style.alignment = TextAlignment::Right;
    D::drawTextFromTop(context, rightLabel, Rect(f.minX() + 5, bandY, f.width() - 10, 15).offsetBy(0, -2), style);
}

// Paints the bezel and arrows without a title. The highlight comes last and so darkens the arrows
// together with the face.
void QMStylebook::drawPopUpButton(DrawingContext &context, const Rect &f, bool isHighlighted)
{
    const StylebookPalette &p = stylebookPalette();
    drawBezelFace(context,
                  BezierPath::roundedRect(Rect(f.minX() + 0.5, f.minY() + 0.5, D::scaledLength(f.width(), 0.5, 0.9969),
                                               D::scaledLength(f.height(), 0.5, 0.97436)),
                                          3, 3),
                  90);
    // The arrows keep a fixed distance from the right edge, covering 11 to 6 units inside f, so
    // widening the button does not move them away from it.
    const Point g(f.maxX() - 11, D::placed(f.minY(), f.height(), 10, 0.5));
    BezierPath arrows = D::polygon({{2.5, 0}, {0, 4}, {5, 4}}, g);
    arrows.append(D::polygon({{2.5, 10}, {0, 6}, {5, 6}}, g));
    D::fill(context, arrows, p.buttonSymbolColor);
    if (isHighlighted)
        D::fill(context,
                BezierPath::roundedRect(Rect(f.minX() + 1, f.minY() + 1, D::scaledLength(f.width(), 1, 0.99379),
                                             D::scaledLength(f.height(), 1, 0.94737)),
                                        2, 2),
                p.darkHighlightOverlay);
}

void QMStylebook::drawCheckbox(DrawingContext &context, const Rect &f, bool isHighlighted, bool isPressed)
{
    const StylebookPalette &p = stylebookPalette();
    drawBezelFace(context,
                  BezierPath::roundedRect(Rect(f.minX() + 0.5, f.minY() + 0.5, D::scaledLength(f.width(), 0.5, 0.96296),
                                               D::scaledLength(f.height(), 0.5, 0.96296)),
                                          3, 3),
                  90);
    if (isHighlighted)
        D::fill(context,
                BezierPath::roundedRect(Rect(f.minX() + 1, f.minY() + 1, D::scaledLength(f.width(), 1, 0.92308),
                                             D::scaledLength(f.height(), 1, 0.92308)),
                                        2, 2),
                p.darkHighlightOverlay);
    // It is isPressed, not isHighlighted, that adds the mark. It is stroked after the overlay and
    // so stays fully black, and the saved state confines the shifted origin to this one stroke.
    if (isPressed) {
        context.saveGState();
        context.translateCTM(f.minX() + 5.36, f.minY() + 3.08);
        D::stroke(context, D::polyline({{-1.86, 1.42}, {1.64, 5.92}, {9.02, -4.22}, {9.64, -5.08}}), stylebookGrey(0),
                  2, LineCap::Butt, LineJoin::Round);
        context.restoreGState();
    }
}

void QMStylebook::drawLibraryItemWell(DrawingContext &context, const Rect &f, bool isHighlighted)
{
    // The lower inset grows by whole units with the height while the top stays at f.maxY() - 0.5.
    // For a height of 48, floor(47.5 * 0.02128) = 1, so the bezel runs from 1.5 to 47.5. Under
    // about 47.5 the inset is 0.
    const double d = stylebookFloor((f.height() - 0.5) * 0.02128);
    drawBezelFace(context,
                  BezierPath::roundedRect(Rect(f.minX() + 0.5, f.minY() + d + 0.5,
                                               D::scaledLength(f.width(), 0.5, 0.99346), (f.height() - 1) - d),
                                          4, 4),
                  -90);
    if (isHighlighted) {
        // Computed separately from d, with rounding to nearest. For a height of 48, floor(0.04348
        // * 47 + 0.5) = 2, so the overlay runs from 2 to 47, half a unit inside the bezel at both
        // ends.
        const double e = stylebookFloor(0.04348 * (f.height() - 1) + 0.5);
        D::fill(context,
                BezierPath::roundedRect(Rect(f.minX() + 1, f.minY() + e, D::scaledLength(f.width(), 1, 0.98684),
                                             (f.height() - 1) - e),
                                        3, 3),
                stylebookPalette().darkHighlightOverlay);
    }
}

// Here the insets are plain subtractions, so the margins are the same on all sides at any size.
// The connection's name or close symbol is not part of this method.
void QMStylebook::drawConnectionButton(DrawingContext &context, const Rect &f, bool isHighlighted)
{
    drawBezelFace(context,
                  BezierPath::roundedRect(Rect(f.minX() + 0.5, f.minY() + 0.5, f.width() - 1, f.height() - 1), 3, 3),
                  90);
    if (isHighlighted)
        D::fill(context,
                BezierPath::roundedRect(Rect(f.minX() + 1, f.minY() + 1, f.width() - 2, f.height() - 2), 2.5, 2.5),
                stylebookPalette().darkHighlightOverlay);
}

// A disc of fixed size, positioned from f, whose colour tells a valid connection from an invalid
// one. The radius of 5 on a 10-unit square makes the rounded rectangle a circle.
void QMStylebook::drawConnectionCloseSymbol(DrawingContext &context, const Rect &f, bool isHighlighted, bool isValid)
{
    const StylebookPalette &p = stylebookPalette();
    const Point d(D::placed(f.minX(), f.width(), 10, 0.5), D::placed(f.minY(), f.height(), 10, 0.5));
    const BezierPath disc = BezierPath::roundedRect(Rect(d.x, d.y, 10, 10), 5, 5);
    D::fill(context, disc, isValid ? p.connectionColor : p.invalidColor);
    D::strokeLine(context, Point(d.x + 3, d.y + 7), Point(d.x + 7, d.y + 3), p.inspectorButtonGradientColor1, 1.5,
                  LineCap::Round);
    D::strokeLine(context, Point(d.x + 3, d.y + 3), Point(d.x + 7, d.y + 7), p.inspectorButtonGradientColor1, 1.5,
                  LineCap::Round);
    // The highlight lightens instead of darkening. The cross is already white and does not change,
    // so just the disc appears brighter.
    if (isHighlighted)
        D::fill(context, disc, kSelectionWash);
}

// ---- Text-alignment icons ---------------------------------------------------------------------

void QMStylebook::drawTextAlignLeft(DrawingContext &context) { drawTextAlignLines(context, 2, 14); }
// The short lines run from 5 to 14, centred on 9.5, the middle of the icon. The left version moves
// the near end to 2 and the right version the far end to 17, where the long lines end.
void QMStylebook::drawTextAlignCenter(DrawingContext &context) { drawTextAlignLines(context, 5, 14); }
void QMStylebook::drawTextAlignRight(DrawingContext &context) { drawTextAlignLines(context, 5, 17); }

// The alignment icons take no frame and draw at the context's origin, so a caller that wants one
// elsewhere has to translate the context first. Here the arrow's tip at 13 meets the lower edge of
// a one-unit line at 13.5.
void QMStylebook::drawTextAlignTop(DrawingContext &context)
{
    const Color &c = stylebookPalette().buttonSymbolColor;
    D::strokeLine(context, Point(4, 13.5), Point(15, 13.5), c);
    D::strokeLine(context, Point(9.5, 4), Point(9.5, 12.5), c);
    D::fill(context, D::polygon({{9.5, 13}, {12.5, 10}, {6.5, 10}}), c);
}

// Two arrows point at the middle line from both sides. They mirror each other about 9.5: the
// shafts start 6.5 units away from it and the tips stop half a unit short.
void QMStylebook::drawTextAlignVerticalCenter(DrawingContext &context)
{
    const Color &c = stylebookPalette().buttonSymbolColor;
    D::strokeLine(context, Point(4, 9.5), Point(15, 9.5), c);
    D::strokeLine(context, Point(9.5, 3), Point(9.5, 8.5), c);
    D::fill(context, D::polygon({{9.5, 9}, {12.5, 6}, {6.5, 6}}), c);
    D::strokeLine(context, Point(9.5, 10.5), Point(9.5, 16), c);
    D::fill(context, D::polygon({{9.5, 10}, {12.5, 13}, {6.5, 13}}), c);
}

// The top icon mirrored about 9.5, so 13.5 becomes 5.5 and 4 becomes 15. A change to one of the
// two has to be made in the other to keep them a pair.
void QMStylebook::drawTextAlignBottom(DrawingContext &context)
{
    const Color &c = stylebookPalette().buttonSymbolColor;
    D::strokeLine(context, Point(4, 5.5), Point(15, 5.5), c);
    D::strokeLine(context, Point(9.5, 6.5), Point(9.5, 15), c);
    D::fill(context, D::polygon({{9.5, 6}, {12.5, 9}, {6.5, 9}}), c);
}

// The image methods pass the cache a name, the size in units, the scale and the function that does
// the drawing. The name identifies the icon, so each of them needs its own and it must stay paired
// with the right draw function.
Image QMStylebook::imageOfTextAlignLeft(double scale)
{
    return QMArtworkImageCache::cachedImage(QStringLiteral("TextAlignLeft"), kTextAlignSize, scale, drawTextAlignLeft);
}

Image QMStylebook::imageOfTextAlignCenter(double scale)
{
    return QMArtworkImageCache::cachedImage(QStringLiteral("TextAlignCenter"), kTextAlignSize, scale,
                                            drawTextAlignCenter);
}

Image QMStylebook::imageOfTextAlignRight(double scale)
{
    return QMArtworkImageCache::cachedImage(QStringLiteral("TextAlignRight"), kTextAlignSize, scale,
                                            drawTextAlignRight);
}

Image QMStylebook::imageOfTextAlignTop(double scale)
{
    return QMArtworkImageCache::cachedImage(QStringLiteral("TextAlignTop"), kTextAlignSize, scale, drawTextAlignTop);
}

Image QMStylebook::imageOfTextAlignVerticalCenter(double scale)
{
    return QMArtworkImageCache::cachedImage(QStringLiteral("TextAlignVerticalCenter"), kTextAlignSize, scale,
                                            drawTextAlignVerticalCenter);
}

Image QMStylebook::imageOfTextAlignBottom(double scale)
{
    return QMArtworkImageCache::cachedImage(QStringLiteral("TextAlignBottom"), kTextAlignSize, scale,
                                            drawTextAlignBottom);
}
