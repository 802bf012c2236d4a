/*
 * Checks how the importer handles a document as a whole: the order of its records, the root's size
 * and viewBox, inheritance, references by id, nesting and unreadable input. Snippets are wrapped
 * into a document, parsed, and compared as lines of text, with rect building the line for a plain
 * black rectangle. Where a test needs the size, title or error, it passes in its own importer and
 * asks it after the parse, since those values come from the parsing. Further tests feed in
 * circular references and require that parsing ends with a well-formed list.
 */
#include <gtest/gtest.h>

#include "import/svg/SVGTestSupport.h"
#include "platform/Logger.h"

using namespace svgtest;

namespace {

// Has the default black fill and miter limit built in, so a rectangle with another paint needs its
// text replaced or written in full.
const QString kRect = QStringLiteral("QMRectangle id=%1 x=%2 y=%3 width=%4 height=%5 fill=blackColor stroke-miterlimit=4");

// Gives the expected line for an untransformed-looking black rectangle: the numbers are the final
// ones, after all transforms. Whole numbers print without decimals, so 15.0 becomes x=15, as in
// the records.
QString rect(const char *id, double x, double y, double w, double h)
{
    // Each call fills the lowest marker still open, so the arguments must follow the order of the
    // numbers in kRect.
    return kRect.arg(QLatin1String(id)).arg(x).arg(y).arg(w).arg(h);
}

} // namespace

// Both tables are present even when empty, which lets other tests address them as records 0 and 1
// without searching.
TEST(SVGRecords, EmptyRootGivesTheTwoTables)
{
    const auto records = parse(document(QString()));
    ASSERT_TRUE(records);
    // Stops the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].description(), QStringLiteral("QMColor"));
    EXPECT_EQ((*records)[1].description(), QStringLiteral("QMGradient"));
}

// A nested svg brings its own pair of table records, placed before its group begins. The rectangle
// after it belongs to the outer document and gets no new pair.
TEST(SVGRecords, TablesAreLiveAndRepeatedBeforeNestedSVG)
{
    const auto records = parse(document(QStringLiteral(
        "<svg x='20' width='100' height='50'><rect width='10' height='10' fill='red'/></svg>"
        "<rect width='10' height='10' fill='#00f'/>")));
    ASSERT_TRUE(records);
    QStringList classes;
    // The type is optional and is added where a record has one, which tells the start of a group
    // from its end.
    for (const SVGRecord &r : *records)
        classes << SVGRecordClassName(r.recordClass) + (r.type ? QLatin1Char(':') + *r.type : QString());
    EXPECT_EQ(classes, QStringList({"QMColor", "QMGradient", "QMColor", "QMGradient", "QMGroup:start", "QMClip",
                                    "QMRectangle", "QMGroup:end", "QMRectangle"}));
    // Every occurrence is the same table, holding the colours of the whole document.
    EXPECT_EQ((*records)[0].colorTable, (*records)[2].colorTable);
    // Compares the tables themselves and not their text, so two separate but equal copies would
    // not do if these are pointers.
    EXPECT_EQ((*records)[1].gradientTable, (*records)[3].gradientTable);
    // Record 0 stands before both rectangles and still lists their two colours, so its text is
    // complete once the whole document has been parsed.
    EXPECT_EQ((*records)[0].description(), QStringLiteral("QMColor {redColor 1 0 0 1} {color0 0 0 1 1}"));
    // The clip is the nested viewport in outer coordinates: 100 by 50, moved right by 20.
    EXPECT_EQ((*records)[5].description(true), QStringLiteral("QMClip bezierPath=[M20 0 L120 0 L120 50 L20 50 Z]"));
}

// With a single paint the opacity would go into that paint's colour. Here there is none to carry
// it, so the record lists it itself.
TEST(SVGRecords, DrawableWithoutPaintKeepsOpacity)
{
    EXPECT_EQ(only(QStringLiteral("<rect width='10' height='10' fill='none'/>")),
              QStringLiteral("QMRectangle id= opacity=1 x=0 y=0 width=10 height=10 stroke-miterlimit=4"));
}

// The size and the content's scale both come from the root's attributes. In the 200 by 200 case
// the viewBox of 100 by 50 fits at the smaller scale, 2, and is 100 high; half of the 100 left
// over puts the content at y=50. A viewBox origin of 10,10 moves a rectangle at that point to 0,0.
TEST(SVGDocument, RootSizeAndViewBox)
{
    const struct {
        const char *root;
        const char *content;
        // A side that is missing or overflows comes out as 0 when no viewBox can supply it.
        double width, height;
        // Null where the row is about the size alone and the drawn lines are not checked.
        const char *record;
    } table[] = {
        // The viewBox scales the content; percentages refer to the viewBox.
        {"width='200' height='100' viewBox='0 0 100 50'", "<rect x='10' y='5' width='50%' height='10'/>", 200, 100,
         "QMRectangle id= x=20 y=10 width=100 height=20 fill=blackColor stroke-miterlimit=4"},
        {"width='50%'", "", 120, 0, nullptr},
        // Without a size the viewBox gives it, keeping its aspect ratio.
        {"viewBox='0 0 100 50'", "<rect x='10' width='80' height='10'/>", 100, 50,
         "QMRectangle id= x=10 y=0 width=80 height=10 fill=blackColor stroke-miterlimit=4"},
        {"viewBox='10 10 100 50'", "<rect x='10' y='10' width='80' height='10'/>", 100, 50,
         "QMRectangle id= x=0 y=0 width=80 height=10 fill=blackColor stroke-miterlimit=4"},
        {"width='200' viewBox='0 0 100 50'", "<rect width='10' height='10'/>", 200, 100,
         "QMRectangle id= x=0 y=0 width=20 height=20 fill=blackColor stroke-miterlimit=4"},
        {"height='100%' viewBox='0 0 100 50'", "", 100, 50, nullptr},
        // Without preserveAspectRatio the viewBox is centred, not stretched.
        {"width='200' height='200' viewBox='0 0 100 50'", "<rect width='100' height='50'/>", 200, 200,
         "QMRectangle id= x=0 y=50 width=200 height=100 fill=blackColor stroke-miterlimit=4"},
        {"width='1e400' height='20'", "", 0, 20, nullptr},
    };
    for (const auto &row : table) {
        // A new importer for each row, so that the size read below cannot be left over from the
        // previous one.
        SVGImporter importer;
        const QStringList lines =
            body(document(QString::fromLatin1(row.content), QString::fromLatin1(row.root)), false, &importer);
        // Has to come after the parse above, which works out the size.
        EXPECT_EQ(importer.svgSize(), qm::Size(row.width, row.height)) << row.root;
        if (row.record) {
            EXPECT_EQ(lines, QStringList(QString::fromLatin1(row.record))) << row.root;
        }
    }
}

// Paint attributes pass down from ancestors, but geometry does not. A rectangle without a width
// under a root with width='9' draws nothing, and the root's x='3' leaves its content at x=0.
TEST(SVGDocument, AttributeInheritance)
{
    // A group's attributes reach its content; so do the root's presentation attributes.
    EXPECT_EQ(body(QStringLiteral("<g fill='red'><rect width='1' height='1'/></g>")).value(1),
              QStringLiteral("QMRectangle id= x=0 y=0 width=1 height=1 fill=redColor stroke-miterlimit=4"));
    const struct {
        const char *root;
        const char *content;
        // Null here demands that nothing is drawn, unlike in the table for the root's size, where
        // it skips the check.
        const char *record;
    } table[] = {
        {"width='9' height='9' fill='red'", "<rect width='1' height='1'/>",
         "QMRectangle id= x=0 y=0 width=1 height=1 fill=redColor stroke-miterlimit=4"},
        {"width='9' height='9' style='fill:none; stroke:blue'", "<rect width='1' height='1'/>",
         "QMRectangle id= x=0 y=0 width=1 height=1 stroke=blueColor strokeWidth=1 stroke-miterlimit=4"},
        {"width='9' height='9' fill-rule='evenodd' stroke-linejoin='round'", "<path d='M0 0 L1 1'/>",
         "QMBezier id= fill=blackColor fill-rule=evenodd stroke-linejoin=round stroke-miterlimit=4"},
        // Not the root's geometry, opacity or clip.
        {"width='9' height='9' x='3' opacity='0.5'", "<rect height='1' width='2'/>",
         "QMRectangle id= x=0 y=0 width=2 height=1 fill=blackColor stroke-miterlimit=4"},
        {"width='9' height='9'", "<rect height='1'/>", nullptr},
        // Style entries win over attributes.
        {"width='9' height='9'", "<rect width='1' height='1' fill='red' style='fill: blue'/>",
         "QMRectangle id= x=0 y=0 width=1 height=1 fill=blueColor stroke-miterlimit=4"},
    };
    for (const auto &row : table) {
        const QStringList lines = body(document(QString::fromLatin1(row.content), QString::fromLatin1(row.root)));
        EXPECT_EQ(lines, row.record ? QStringList(QString::fromLatin1(row.record)) : QStringList()) << row.root;
    }
}

// Separates three kinds of element: unknown ones that let their content through, those whose
// content is not drawn where it stands, and those that act as groups.
TEST(SVGDocument, ElementsThatDrawAndThatDoNot)
{
    const QString r = QStringLiteral("<rect width='1' height='1'/>");
    // One line means the rectangle alone: an unknown element adds no group records around its
    // content.
    EXPECT_EQ(body(QStringLiteral("<foo:bar>%1</foo:bar>").arg(r)).size(), 1);
    // The content of these elements is kept for use by reference, so a visible rectangle inside
    // them must leave no line at their place in the document.
    for (const char *hidden : {"defs", "linearGradient", "radialGradient", "clipPath", "symbol", "mask", "pattern",
                               "marker"})
        EXPECT_TRUE(body(QStringLiteral("<%1>%2</%1>").arg(QLatin1String(hidden), r)).isEmpty()) << hidden;
    // A transparent container's own attributes do not reach its content.
    EXPECT_EQ(only(QStringLiteral("<foo:bar fill='blue'>%1</foo:bar>").arg(r)), rect("", 0, 0, 1, 1));
    // A link and a switch are groups: their attributes reach their content.
    for (const char *group : {"a", "switch"})
        EXPECT_EQ(body(QStringLiteral("<%1 id='l' fill='blue' transform='translate(2)'>%2</%1>")
                           .arg(QLatin1String(group), r))
                      .join(QLatin1Char('|')),
                  QStringLiteral("QMGroup type=start id=l|") +
                      rect("", 2, 0, 1, 1).replace(QStringLiteral("fill=blackColor"), QStringLiteral("fill=blueColor")) +
                      QStringLiteral("|QMGroup type=end id=l"))
            << group;
}

// When a title or an id occurs twice, the later one counts. The use element therefore draws the
// rectangle of width 2, which keeps the id a of its definition.
TEST(SVGDocument, TitleAndIds)
{
    SVGImporter importer;
    const QStringList lines = body(document(QStringLiteral(
                                       "<title>First</title><title>Second</title>"
                                       "<defs><rect id='a' width='1' height='1'/><rect id='a' width='2' height='2'/></defs>"
                                       "<use xlink:href='#a'/>")),
                                   false, &importer);
    EXPECT_EQ(importer.svgTitle(), QStringLiteral("Second"));
    EXPECT_EQ(lines, QStringList(rect("a", 0, 0, 2, 2)));
    // The reference may be a bare fragment or stand inside url(), with either kind of quotes and
    // with spaces around it; each form gives the plain id.
    EXPECT_EQ(SVGImporter::urlReference(QStringLiteral("url(#a)")), QStringLiteral("a"));
    EXPECT_EQ(SVGImporter::urlReference(QStringLiteral("#a")), QStringLiteral("a"));
    EXPECT_EQ(SVGImporter::urlReference(QStringLiteral("url('#a')")), QStringLiteral("a"));
    EXPECT_EQ(SVGImporter::urlReference(QStringLiteral("url( \"#a\" )")), QStringLiteral("a"));
    // An empty name gives no value at all and not an empty id, so a caller can test the result
    // before looking anything up.
    EXPECT_FALSE(SVGImporter::urlReference(QStringLiteral("url('#')")));
    EXPECT_FALSE(SVGImporter::urlReference(QStringLiteral("url(#)")));
    EXPECT_FALSE(SVGImporter::urlReference(QStringLiteral("none")));
}

// Failure shows in two ways that must agree: the parse gives no records, and the importer has an
// error text to show.
TEST(SVGDocument, UnreadableData)
{
    // Covers empty input, plain text, a tag left open, a second root and a declaration without any
    // element.
    for (const char *data : {"", "not xml", "<svg><rect></svg>", "<svg/><svg/>", "<?xml version='1.0'?>"}) {
        // With a shared importer, the error of an earlier row could make a later one pass.
        SVGImporter importer;
        EXPECT_FALSE(parse(QByteArray(data), &importer)) << data;
        EXPECT_FALSE(importer.parseError().isEmpty()) << data;
    }
    // The reader's errors say where.
    SVGImporter importer;
    EXPECT_FALSE(parse(QByteArray("<svg>\n<rect></svg>"), &importer));
    // The column is left open, because its exact value depends on where the XML reader notices the
    // mismatch.
    EXPECT_TRUE(importer.parseError().contains(QLatin1String("(line 2, column "))) << qPrintable(importer.parseError());
}

// A group gives a start and an end record that carry the same id. Its transform is worked into the
// content, 5 + 10 = 15, and not listed on the group.
TEST(SVGContainers, Groups)
{
    EXPECT_EQ(body(QStringLiteral("<g id='g' transform='translate(10, 0)'><rect x='5' width='1' height='1'/></g>")),
              QStringList({"QMGroup type=start id=g", rect("", 15, 0, 1, 1), "QMGroup type=end id=g"}));
    // An opacity above 1 is read as a percentage, so 50 means 0.5. A fill-opacity on a group
    // stands in for its opacity when that is not given; in the last row the opacity from the style
    // wins.
    const struct {
        const char *attributes;
        const char *start;
    } table[] = {
        {"opacity='0.5'", "QMGroup type=start id= opacity=0.5"},
        {"opacity='50'", "QMGroup type=start id= opacity=0.5"},
        {"fill-opacity='0.3'", "QMGroup type=start id= opacity=0.3"},
        {"style='opacity:0.25' fill-opacity='0.3'", "QMGroup type=start id= opacity=0.25"},
    };
    // The groups are empty, and their start record must appear all the same.
    for (const auto &row : table)
        EXPECT_EQ(body(QStringLiteral("<g %1/>").arg(QLatin1String(row.attributes))).value(0),
                  QString::fromLatin1(row.start))
            << row.attributes;
    // Empty groups and a rectangle without a size must not upset the structure that checkObjects
    // accepts.
    EXPECT_TRUE(SVGImporter::checkObjects(*parse(document(QStringLiteral("<g><g/><g><rect/></g></g>")))));
}

// A nested svg maps its viewBox into its own viewport: 10 by 5 in 100 by 50 is a scale of 10,
// moved right by 20. The unit square therefore ends up 10 by 10 at x=20.
TEST(SVGContainers, NestedSVG)
{
    const QStringList lines = body(
        document(QStringLiteral("<svg x='20' width='100' height='50' viewBox='0 0 10 5'><rect width='1' height='1'/></svg>")),
        true);
    EXPECT_EQ(lines.mid(2), QStringList({"QMGroup type=start", "QMClip bezierPath=[M20 0 L120 0 L120 50 L20 50 Z]",
                                         "QMRectangle id= bezierPath=[M20 0 L30 0 L30 10 L20 10 Z] transform=[10 0 0 10 20 0] "
                                         "x=20 y=0 width=10 height=10 fill=blackColor stroke-miterlimit=4",
                                         "QMGroup type=end"}));
    // Without a size a nested svg fills its parent's viewport.
    EXPECT_EQ(body(document(QStringLiteral("<svg x='5'><rect width='1' height='1'/></svg>")), true).value(3),
              QStringLiteral("QMClip bezierPath=[M5 0 L205 0 L205 100 L5 100 Z]"));
}

// Referenced content is placed by adding the use element's position to its own. A plain shape
// comes out without a group, while a symbol gets a group and a clip unless its overflow is
// visible.
TEST(SVGContainers, UseAndSymbol)
{
    const QString defs = QStringLiteral("<defs><rect id='r' x='5' width='1' height='1'/>"
                                        "<symbol id='s' viewBox='10 10 20 20'><rect x='10' y='10' width='1' height='1'/></symbol></defs>");
    EXPECT_EQ(body(defs + QStringLiteral("<use xlink:href='#r' x='10'/>")), QStringList(rect("r", 15, 0, 1, 1)));
    // A symbol's viewBox fills the use's size, or without one the viewport around it (200 by
    // 100): centred, as large as fits. What lies outside that viewport is clipped.
    const auto clipped = [](const QString &content) {
        // The four lines a clipped symbol gives around its single rectangle.
        return QStringList({"QMGroup type=start", "QMClip", content, "QMGroup type=end"});
    };
    // The 20 by 20 viewBox fits into 200 by 100 at scale 5 and is then 100 wide. Centring adds 50
    // and the use element 3, hence x=53.
    EXPECT_EQ(body(defs + QStringLiteral("<use href='#s' x='3' y='4'/>")), clipped(rect("", 53, 4, 5, 5)));
    // In 40 by 20 the scale is 1, and centring adds 10 to the 3 of the use element.
    EXPECT_EQ(body(defs + QStringLiteral("<use href='#s' x='3' y='4' width='40' height='20'/>")),
              clipped(rect("", 13, 4, 1, 1)));
    // The clip covers the whole viewport of the use, from 3 to 43, and not just the centred 20 by
    // 20 in its middle.
    EXPECT_EQ(body(defs + QStringLiteral("<use href='#s' x='3' y='4' width='40' height='20'/>"), true).value(1),
              QStringLiteral("QMClip bezierPath=[M3 4 L43 4 L43 24 L3 24 Z]"));
    // With slice the larger scale counts: 40 / 20 = 2 and not 20 / 20 = 1. xMinYMin keeps the
    // corner of the viewBox at 0,0, so the rectangle is 2 by 2 there.
    const QString sliced = QStringLiteral("<defs><symbol id='s' viewBox='10 10 20 20' preserveAspectRatio='xMinYMin slice'>"
                                          "<rect x='10' y='10' width='1' height='1'/></symbol></defs>");
    EXPECT_EQ(body(sliced + QStringLiteral("<use href='#s' width='40' height='20'/>")), clipped(rect("", 0, 0, 2, 2)));
    const QString visible = QStringLiteral("<defs><symbol id='s' overflow='visible'><rect width='1' height='1'/></symbol></defs>");
    EXPECT_EQ(body(visible + QStringLiteral("<use href='#s'/>")), QStringList(rect("", 0, 0, 1, 1)));
    // An unknown id and an empty one are skipped quietly, without leaving a group behind.
    EXPECT_TRUE(body(defs + QStringLiteral("<use href='#missing'/><use href='#'/>")).isEmpty());
    // The use element's own opacity applies to what it draws, as a group's would.
    EXPECT_EQ(body(defs + QStringLiteral("<use id='u' href='#r' opacity='0.5'/>")),
              QStringList({"QMGroup type=start id=u opacity=0.5", rect("r", 5, 0, 1, 1), "QMGroup type=end id=u"}));
}

// A use element that leads back to itself, directly or through its content, has to be cut off. The
// records up to that point must remain a valid list.
TEST(SVGContainers, UseCyclesEnd)
{
    // The circles run through the element itself, an enclosing group, two groups, two use elements
    // inside defs, and a symbol.
    const char *const cycles[] = {
        "<use id='u' href='#u'/>",
        "<g id='g'><rect width='1' height='1'/><use href='#g'/></g>",
        "<g id='a'><use href='#b'/></g><g id='b'><use href='#a'/></g>",
        "<defs><use id='x' href='#y'/><use id='y' href='#x'/></defs><use href='#x'/>",
        "<symbol id='s'><use href='#s'/></symbol><use href='#s'/>",
    };
    for (const char *content : cycles) {
        const auto records = parse(document(QString::fromLatin1(content)));
        ASSERT_TRUE(records) << content;
        EXPECT_TRUE(SVGImporter::checkObjects(*records)) << content;
        // A loose upper limit: it catches content repeated over and over without fixing at which
        // step the importer breaks the circle.
        EXPECT_LT(records->size(), 40u) << content;
    }
}
