/*
 * Parses small SVG snippets and compares the importer's records, written out as text, with
 * expected strings. Several tests run through a table that pairs a snippet with the text it should
 * give. The helper shape picks one drawable record and trims it, while the gradient tests cut a
 * record down to its paint or read the colour and gradient tables at the front of the record list.
 * Because the comparison is textual, the order and spelling of the fields count as much as their
 * values. Generated colour names start again at color0 with every parse.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "foundation/Base64.h"
#include "platform/Image.h"
#include "import/svg/SVGTestSupport.h"
#include "platform/qt/QtImage.h"

using namespace svgtest;

namespace {

// The records of one element, without "id= " and the default miter limit, to keep rows short.
QString shape(const QString &content, bool withGeometry = false)
{
    // Group and clip records are passed over, so a shape inside a transformed g can be compared
    // like a bare one. The first remaining record is returned and later ones are not looked at.
    // Cutting out " id=" suits elements without an id; with id='u' the letter would stay behind,
    // glued to the class name.
    for (QString line : body(content, withGeometry))
        if (!line.startsWith(QLatin1String("QMGroup")) && !line.startsWith(QLatin1String("QMClip")))
            return line.remove(QStringLiteral(" id=")).remove(QStringLiteral(" stroke-miterlimit=4"));
    // An element that draws nothing gives a null string, which Qt compares as equal to the empty
    // strings in the table.
    return QString();
}

} // namespace

// A shape keeps its own record class while the model can still express it after the transform, and
// otherwise becomes a path. Under scale(2) translate(10, 10) the circle's centre lands on 20,20
// with radius 10, hence x=10 and width=20. A rotation or a mirroring turns the same circle into a
// QMBezier.
TEST(SVGShapes, Table)
{
    // A missing or negative corner radius takes the value of the other, so rx=-2 ry=4 gives 4.
    // Each radius is limited to half its side: 8 and 7 both become 5 and, now equal, fit a single
    // cornerRadius. Percentages refer to a viewport of 200 by 100, so 50% of the width is 100 and
    // 10% of the height is 10, while 1in is 96.
    const struct {
        const char *content;
        // Empty where the element must draw nothing, for example with a zero or negative size, or
        // with a path that does not begin with a move.
        const char *record;
    } table[] = {
        {"<circle r='5'/>", "QMOval x=-5 y=-5 width=10 height=10 fill=blackColor"},
        {"<circle cx='1' cy='2' r='0'/>", ""},
        {"<g transform='scale(2) translate(10, 10)'><circle r='5'/></g>", "QMOval x=10 y=10 width=20 height=20 fill=blackColor"},
        {"<g transform='rotate(45)'><circle r='5'/></g>", "QMBezier fill=blackColor"},
        {"<g transform='scale(-1, 1)'><circle r='5'/></g>", "QMBezier fill=blackColor"},
        {"<ellipse cx='10' cy='10' rx='5' ry='2'/>", "QMOval x=5 y=8 width=10 height=4 fill=blackColor"},
        {"<ellipse rx='5'/>", ""},
        {"<rect width='10' height='10' rx='5'/>", "QMRectangle x=0 y=0 width=10 height=10 cornerRadius=5 fill=blackColor"},
        {"<rect width='10' height='10' ry='5'/>", "QMRectangle x=0 y=0 width=10 height=10 cornerRadius=5 fill=blackColor"},
        // The model's rectangle has one radius: elliptical corners come in as a path.
        {"<rect width='10' height='10' rx='3' ry='7'/>", "QMBezier fill=blackColor"},
        {"<g transform='scale(2, 1)'><rect width='10' height='10' rx='3'/></g>", "QMBezier fill=blackColor"},
        {"<rect width='10' height='10' rx='8' ry='7'/>", "QMRectangle x=0 y=0 width=10 height=10 cornerRadius=5 fill=blackColor"},
        {"<rect width='10' height='10' rx='0' ry='5'/>", "QMRectangle x=0 y=0 width=10 height=10 fill=blackColor"},
        {"<rect width='10' height='10' rx='-2' ry='4'/>", "QMRectangle x=0 y=0 width=10 height=10 cornerRadius=4 fill=blackColor"},
        {"<rect y='20' width='10' height='-10'/>", ""},
        {"<rect width='-10' height='10'/>", ""},
        {"<circle r='-5'/>", ""},
        {"<rect width='0' height='10'/>", ""},
        {"<rect width='50%' height='10%' x='1in'/>", "QMRectangle x=96 y=0 width=100 height=10 fill=blackColor"},
        {"<g transform='skewX(10)'><rect width='10' height='10'/></g>", "QMBezier fill=blackColor"},
        {"<line x1='3' y1='3' x2='3' y2='3'/>", "QMBezier fill=blackColor"},
        {"<path d='L1 1'/>", ""},
        {"<path d='M0 0 L1e400 1'/>", ""},
        {"<polygon points='0'/>", ""},
        {"<image width='10' height='10' xlink:href='picture.png'/>", ""},
    };
    for (const auto &row : table)
        EXPECT_EQ(shape(QString::fromLatin1(row.content)), QString::fromLatin1(row.record)) << row.content;

    // Asking for geometry adds the path and the transform to the text. A polygon is closed, which
    // shows as the final Z.
    EXPECT_EQ(shape(QStringLiteral("<polygon points='0,0 10,0 10,10'/>"), true),
              QStringLiteral("QMBezier bezierPath=[M0 0 L10 0 L10 10 Z] transform=[1 0 0 1 0 0] fill=blackColor"));
    // The same points as a polyline stay open, without Z, but are still filled.
    EXPECT_EQ(shape(QStringLiteral("<polyline points='0,0 10,0 10,10'/>"), true),
              QStringLiteral("QMBezier bezierPath=[M0 0 L10 0 L10 10] transform=[1 0 0 1 0 0] fill=blackColor"));
    // The points in the path already include the transform: translate(1) takes 1,2 to 2,2 and 3,4
    // to 4,4. Applying the listed transform to the path once more would move the line twice.
    EXPECT_EQ(shape(QStringLiteral("<line x1='1' y1='2' x2='3' y2='4' transform='translate(1)'/>"), true),
              QStringLiteral("QMBezier bezierPath=[M2 2 L4 4] transform=[1 0 0 1 1 0] fill=blackColor"));
}

// An image becomes a rectangle record that carries the decoded picture as its fill, so there is no
// record class of its own to look for.
TEST(SVGShapes, EmbeddedImages)
{
    const auto records = parse(document(
        QStringLiteral("<image x='5' y='20' width='20' height='10' href='%1'/>").arg(pngDataURI(4, 2))));
    ASSERT_TRUE(records);
    // The two tables come first even when no colour or gradient is used, which leaves the image as
    // the third and last record.
    ASSERT_EQ(records->size(), 3u);
    const SVGRecord &image = records->back();
    EXPECT_EQ(image.description(false), QStringLiteral("QMRectangle id= opacity=1 x=5 y=20 width=20 height=10 fill-image "
                                                       "stroke-miterlimit=4"));
    // Must stop the test here, since the next check goes through this pointer.
    ASSERT_TRUE(image.fillImage);
    // The picture keeps its own 4 pixels of width although the element is drawn 20 wide: scaling
    // is left to whoever draws the record.
    EXPECT_EQ(image.fillImage->pixelsWide(), 4);
    // The rectangle of an image has no path, unlike that of a rect element.
    EXPECT_FALSE(image.bezierPath);

    // Unreadable data, and an image announcing more pixels than the codecs allow, draw nothing.
    QByteArray huge = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") +
                      QByteArray::fromHex("0000ea600000ea600806000000") + QByteArray(4, '\0');
    // Each source must leave no record at all, not even the 9 by 9 rectangle that would have held
    // the picture.
    for (const QString &href : {QStringLiteral("data:image/png;base64,AAAA"),
                                QStringLiteral("data:image/png;base64,") + qm::stringByEncodingDataAsBase64(huge),
                                QStringLiteral("data:image/png;base64,")})
        EXPECT_TRUE(body(QStringLiteral("<image width='9' height='9' href='%1'/>").arg(href)).isEmpty());
}

// With exactly one visible paint, the opacity moves into that paint's colour and is not listed.
// With two paints or none it stays a field of the record, because overlapping fill and stroke must
// fade together. That is why opacity=1 appears in some rows and is absent from others.
TEST(SVGPaint, FillStrokeAndOpacity)
{
    // A plain colour name such as red keeps a name of its own, redColor, while a hex value or a
    // colour with reduced opacity gets a numbered one. Stroke widths are scaled with the element,
    // so 2 under scale(3) is 6. The width 0.1 under scale(2) would be 0.2 but is raised to 0.5; a
    // width of 0 is left at 0. Keywords are read without regard to case, and an opacity that
    // overflows, such as 1e400, is ignored.
    const struct {
        const char *content;
        const char *record;
    } table[] = {
        {"<path d='M0 0' fill='none'/>", "QMBezier opacity=1"},
        {"<path d='M0 0' fill='red' opacity='0.5'/>", "QMBezier fill=color0"},
        {"<path d='M0 0' fill='red' stroke='blue' opacity='0.5'/>", "QMBezier opacity=0.5 fill=redColor stroke=blueColor strokeWidth=1"},
        {"<path d='M0 0' fill='none' stroke='blue' stroke-opacity='50%' opacity='0.5'/>", "QMBezier stroke=color0 strokeWidth=1"},
        // currentColor is the inherited colour, black without one.
        {"<path d='M0 0' fill='currentColor'/>", "QMBezier fill=blackColor"},
        {"<path d='M0 0' color='red' fill='none' stroke='CurrentColor'/>", "QMBezier stroke=redColor strokeWidth=1"},
        {"<path d='M0 0' style='color:#00f' fill='currentColor'/>", "QMBezier fill=color0"},
        {"<path d='M0 0' fill='#fff' stroke='none'/>", "QMBezier fill=color0 strokeWidth=1"},
        {"<path d='M0 0' stroke='red' stroke-width='2' transform='scale(3)'/>", "QMBezier opacity=1 fill=blackColor stroke=redColor strokeWidth=6"},
        {"<path d='M0 0' stroke='red' stroke-width='0.1' transform='scale(2)'/>", "QMBezier opacity=1 fill=blackColor stroke=redColor strokeWidth=0.5"},
        // SVG's default width of 1 scales with the element like a given one.
        {"<path d='M0 0' stroke='red' transform='scale(3)'/>", "QMBezier opacity=1 fill=blackColor stroke=redColor strokeWidth=3"},
        // A stroke of width 0 draws nothing.
        {"<path d='M0 0' stroke='red' stroke-width='0'/>", "QMBezier fill=blackColor strokeWidth=0"},
        {"<path d='M0 0' fill='none' stroke='red' stroke-width='0px' opacity='0.5'/>", "QMBezier opacity=0.5 strokeWidth=0"},
        {"<path d='M0 0' stroke-linecap='ROUND' stroke-linejoin='Bevel' fill-rule='EvenOdd' stroke-miterlimit='8.5'/>",
         "QMBezier fill=blackColor fill-rule=evenodd stroke-linecap=round stroke-linejoin=bevel stroke-miterlimit=8.5"},
        {"<path d='M0 0' style='fill:#f00;fill-opacity:0.25' fill='blue'/>", "QMBezier fill=color0"},
        {"<path d='M0 0' fill-opacity='1e400'/>", "QMBezier fill=blackColor"},
    };
    for (const auto &row : table)
        EXPECT_EQ(shape(QString::fromLatin1(row.content)), QString::fromLatin1(row.record)) << row.content;

    // fill-opacity 50 is 0.5.
    EXPECT_EQ(parse(document(QStringLiteral("<path d='M0 0' fill='red' fill-opacity='50'/>")))->front().description(),
              QStringLiteral("QMColor {color0 1 0 0 0.5}"));
}

// Two colours share an entry when their components and alpha agree, however they were written.
// Here #ff0000 finds the entry made by red, whereas gray at half opacity needs a new one.
TEST(SVGPaint, ColoursKeepTheNameOfTheirFirstUse)
{
    // The number in a generated name counts the generated names, not the table's entries, so the
    // third entry is still color0. SVG's green is 128 of 255, which prints as 0.502.
    EXPECT_EQ(parse(document(QStringLiteral("<path d='M0 0' fill='red'/><path d='M0 0' fill='#ff0000'/>"
                                            "<path d='M0 0' fill='Green'/><path d='M0 0' fill='gray' fill-opacity='.5'/>")))
                  ->front()
                  .description(),
              QStringLiteral("QMColor {redColor 1 0 0 1} {greenColor 0 0.502 0 1} {color0 0.502 0.502 0.502 0.5}"));
    // In the opposite order the hex value comes first and gets color0, and the later red then
    // reuses that entry instead of becoming redColor.
    const QStringList reversed = body(QStringLiteral("<path d='M0 0' fill='#ff0000'/><path d='M0 0' fill='red'/>"));
    EXPECT_EQ(reversed, QStringList({"QMBezier id= fill=color0 stroke-miterlimit=4", "QMBezier id= fill=color0 stroke-miterlimit=4"}));
}

// Gradient coordinates are recorded in the final space of the drawing, with units, gradient
// transform and element transform already worked in. For translate(10, 5) inside scale(2), the end
// at 100,0 becomes (110 * 2, 5 * 2), which is 220,10.
TEST(SVGGradients, Geometry)
{
    const QString stops = QStringLiteral("<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>");
    // In bounding-box units a default linear gradient runs across the box, here from 10 to 110; in
    // user space it runs across the viewport, from 0 to 200. A radial one takes its radius from
    // the larger side: 0.25 doubled by the transform, times 20, is 10. A focus coordinate that is
    // not given falls back to the centre's.
    const struct {
        const char *gradient;
        const char *element;
        // The record's text from its fill onwards. Empty means no fill at all: a reference that
        // cannot be used does not fall back to black.
        const char *paint;
    } table[] = {
        {"<linearGradient id='g'>%1</linearGradient>", "<rect x='10' y='20' width='100' height='50' fill='url(#g)'/>",
         "fill=g gradient=linear startX=10 startY=20 endX=110 endY=20"},
        {"<linearGradient id='g' gradientUnits='userSpaceOnUse'>%1</linearGradient>",
         "<rect x='10' y='20' width='100' height='50' fill='url(#g)'/>",
         "fill=g gradient=linear startX=0 startY=0 endX=200 endY=0"},
        {"<linearGradient id='g' gradientUnits='userSpaceOnUse' x1='0' x2='100' gradientTransform='translate(10, 5)'>%1</linearGradient>",
         "<rect width='10' height='10' fill='url(#g)' transform='scale(2)'/>",
         "fill=g gradient=linear startX=20 startY=10 endX=220 endY=10"},
        // The gradient transform of bounding-box units works in the box's unit square.
        {"<linearGradient id='g' gradientTransform='rotate(90)'>%1</linearGradient>",
         "<rect x='10' y='20' width='100' height='50' fill='url(#g)'/>",
         "fill=g gradient=linear startX=10 startY=20 endX=10 endY=70"},
        {"<radialGradient id='g'>%1</radialGradient>", "<circle cx='50' cy='50' r='10' fill='url(#g)'/>",
         "fill=g gradient=radial centerX=50 centerY=50 focusX=50 focusY=50 radius=10"},
        {"<radialGradient id='g' fx='0.25' r='25%' gradientTransform='scale(2)'>%1</radialGradient>",
         "<rect width='10' height='20' fill='url(#g)'/>",
         "fill=g gradient=radial centerX=10 centerY=20 focusX=5 focusY=20 radius=10"},
        {"<radialGradient id='g' gradientUnits='userSpaceOnUse' cx='10' cy='10' r='5' fx='8'>%1</radialGradient>",
         "<rect width='10' height='20' fill='url(#g)' transform='translate(1 1) scale(2)'/>",
         "fill=g gradient=radial centerX=21 centerY=21 focusX=17 focusY=21 radius=10"},
        // A gradient's own coordinates win over those along its href chain; the stops come from it.
        {"<linearGradient id='base' x1='0.5' y2='1'>%1</linearGradient><linearGradient id='g' xlink:href='#base' x1='0'/>",
         "<rect width='10' height='10' fill='url(#g)'/>", "fill=g gradient=linear startX=0 startY=0 endX=10 endY=10"},
        {"<pattern id='g'><rect width='1' height='1'/></pattern>", "<rect width='10' height='10' fill='url(#g)'/>", ""},
        {"<linearGradient id='g'/>", "<rect width='10' height='10' fill='url(#g)'/>", ""},
        {"", "<rect width='10' height='10' fill='url(#missing)'/>", ""},
    };
    for (const auto &row : table) {
        // The stops go into the gradient first, and the two finished parts are then inserted in
        // one call, so that neither is searched for place markers again. Rows without a marker
        // come through the first step unchanged.
        const QString content = QStringLiteral("<defs>%1</defs>%2")
                                    .arg(QString::fromLatin1(row.gradient).arg(stops), QString::fromLatin1(row.element));
        const QString line = only(content);
        // The space in front and the equals sign behind keep the search from stopping at other
        // fields whose names contain the word, such as fill-rule.
        const qsizetype at = line.indexOf(QStringLiteral(" fill="));
        EXPECT_EQ(at < 0 ? QString() : line.mid(at + 1).remove(QStringLiteral(" stroke-miterlimit=4")),
                  QString::fromLatin1(row.paint))
            << row.gradient;
    }
}

// The opacity of the fill is multiplied into the stop colours, and the gradient is stored once
// under its id. The second rectangle uses g without a fill-opacity, yet adds neither a colour nor
// a second gradient.
TEST(SVGGradients, StopsAndTable)
{
    const auto records = parse(document(QStringLiteral(
        "<defs><linearGradient id='g'><stop offset='0' stop-color='red' stop-opacity='0.5'/>"
        "<stop offset='50%' style='stop-color:blue'/><stop offset='1'/>"
        "<stop offset='1' stop-color='none'/></linearGradient>"
        "<linearGradient id='h' href='#g'/></defs>"
        "<rect width='1' height='1' fill='url(#g)' fill-opacity='0.5'/>"
        "<rect width='1' height='1' fill='url(#g)'/>"
        "<rect width='1' height='1' fill='red' stroke='url(#h)'/>")));
    ASSERT_TRUE(records);
    // The first stop has 0.5 * 0.5 = 0.25 as its alpha, and the next two have 1 * 0.5. Colours are
    // listed in the order of use, so the red of the last rectangle follows those of the gradient.
    EXPECT_EQ((*records)[0].description(),
              QStringLiteral("QMColor {color0 1 0 0 0.25} {color1 0 0 1 0.5} {color2 0 0 0 0.5} {color3 0 0 0 0} "
                             "{redColor 1 0 0 1}"));
    // A stop without colour is black.
    EXPECT_EQ((*records)[1].description(),
              QStringLiteral("QMGradient {g colors=[color0 color1 color2 color3] stops=[0 0.5 1 1]}"));
    // A stroke that refers to a gradient is not painted; stop-color none stays transparent.
    EXPECT_EQ(records->back().description(false),
              QStringLiteral("QMRectangle id= opacity=1 x=0 y=0 width=1 height=1 fill=redColor strokeWidth=1 "
                             "stroke-miterlimit=4"));
    // With full opacity a stop colour of none is stored as noneColor, whereas under the
    // fill-opacity of 0.5 above it received a numbered name. The gradient is found although it
    // stands outside defs.
    EXPECT_EQ(parse(document(QStringLiteral("<linearGradient id='g'><stop stop-color='none'/></linearGradient>"
                                            "<rect width='1' height='1' fill='url(#g)'/>")))
                  ->front()
                  .description(),
              QStringLiteral("QMColor {noneColor 0 0 0 0}"));
}

// Following href from one gradient to the next has to end when the chain returns to a gradient
// already seen; otherwise these documents would keep the importer busy forever.
TEST(SVGGradients, HrefCyclesEnd)
{
    // A gradient that refers to itself, a pair that refer to each other, and a pair of different
    // kinds where one has a stop.
    const char *const cycles[] = {
        "<linearGradient id='g' href='#g'/>",
        "<linearGradient id='g' href='#h'/><linearGradient id='h' href='#g'/>",
        "<linearGradient id='g' href='#h'/><radialGradient id='h' href='#g'><stop offset='0' stop-color='red'/></radialGradient>",
    };
    for (const char *defs : cycles) {
        const auto records = parse(document(
            QStringLiteral("<defs>%1</defs><rect width='1' height='1' fill='url(#g)'/>").arg(QLatin1String(defs))));
        ASSERT_TRUE(records) << defs;
        // The two tables and the rectangle: a cycle among the gradients must not cost the element
        // that uses them.
        EXPECT_EQ(records->size(), 3u) << defs;
    }
}
