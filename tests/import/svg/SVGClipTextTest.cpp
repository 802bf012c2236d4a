/*
 * Feeds small SVG snippets to the importer and compares the records that come out, as text lines
 * where the whole sequence matters and as record fields where numbers or geometry do. The clip
 * tests follow how a clip-path reference becomes a start group, a clip record and an end group,
 * and in which coordinates the clip's outline lands. The text tests follow how a text element
 * splits into one rectangle record per run, and where the pen places the runs. Content starts at
 * the third record, so direct indexing into the records begins at 2, or at 3 for the clip inside
 * its group.
 */
#include <gtest/gtest.h>

#include "import/svg/SVGTestSupport.h"

using namespace svgtest;

namespace {

// Two clip paths with different outlines, which outline() puts before the content, so a test can
// let neighbours share a clip or differ in it by naming c or d. The definitions themselves leave
// no records, which is why outline() can skip a fixed number.
const QString kClips = QStringLiteral(
    "<defs><clipPath id='c'><rect width='10' height='10'/></clipPath>"
    "<clipPath id='d'><circle r='5'/></clipPath></defs>");

// The records of the content after the clip paths, as class, type, id or name.
QStringList outline(const QString &content)
{
    const auto records = parse(document(kClips + content));
    // A refused document gives the single line "none" instead of an empty list, so it can't be
    // mistaken for a document without content.
    if (!records)
        return {QStringLiteral("none")};
    QStringList lines;
    // The first two records come before the content of the document. With fewer than two records
    // the loop doesn't run and the result is empty.
    for (size_t i = 2; i < records->size(); ++i) {
        const SVGRecord &r = (*records)[i];
        QString line = SVGRecordClassName(r.recordClass);
        if (r.type)
            line += QLatin1Char(' ') + *r.type;
        // A group's id is written even when it is empty, which would leave a trailing blank. The
        // expected "QMGroup end" therefore also says that the end of a clip group has no id at
        // all, while the end of a g repeats the id of the g.
        if (r.recordClass == SVGRecordClass::Group && r.id)
            line += QLatin1Char(' ') + *r.id;
        // A clip without a name shows as "QMClip -", so a missing name stands out in the
        // comparison.
        if (r.recordClass == SVGRecordClass::Clip)
            line += QLatin1Char(' ') + r.name.value_or(QStringLiteral("-"));
        else if (r.id && !r.id->isEmpty() && r.recordClass != SVGRecordClass::Group)
            line += QLatin1Char(' ') + *r.id;
        lines << line;
    }
    return lines;
}

// The clip record of the content, with its outline.
QString clipOf(const QString &defs, const QString &content)
{
    // Takes the first clip in document order. For a clipped g that is the clip of the g itself,
    // not one of its children's.
    for (const QString &line : body(document(defs + content), true))
        if (line.startsWith(QLatin1String("QMClip")))
            return line;
    // Without a clip record the result is a null string, which differs from the expected lines in
    // the tables and fails the comparison there.
    return QString();
}

// The outline of a rectangle as the record description writes it: clockwise on screen from the top
// left corner, then closed. The third and fourth values are the far corner, not the size:
// rectPath(20, 10, 20, 30) gives "M20 10 L40 10 L40 40 L20 40 Z".
QString rectPath(double x, double y, double w, double h)
{
    return QStringLiteral("M%1 %2 L%3 %2 L%3 %4 L%1 %4 Z").arg(x).arg(y).arg(x + w).arg(y + h);
}

} // namespace

// Compares the sequence of records, because the rule at stake is where a clip group opens and
// closes. Neighbouring drawables with the same clip in the same place share one group; a change of
// clip, an unclipped drawable or the border of a g closes it.
TEST(SVGClips, ClipGroups)
{
    // The first marker is the id that outline() prints, the second takes further attributes such
    // as the clip reference. Both are filled by one arg() call.
    const QString r = QStringLiteral("<rect id='%1' width='1' height='1' %2/>");
    const QString c = QStringLiteral("clip-path='url(#c)'"), d = QStringLiteral("clip-path='url(#d)'");
    // Two neighbours with the same clip: one start, one clip and one end around both rectangles.
    EXPECT_EQ(outline(r.arg("a", c) + r.arg("b", c)),
              QStringList({"QMGroup start c", "QMClip c", "QMRectangle a", "QMRectangle b", "QMGroup end"}));
    // Another clip name ends the group of c before the group of d starts; the groups follow one
    // another and don't nest.
    EXPECT_EQ(outline(r.arg("a", c) + r.arg("b", d)),
              QStringList({"QMGroup start c", "QMClip c", "QMRectangle a", "QMGroup end", "QMGroup start d", "QMClip d",
                           "QMRectangle b", "QMGroup end"}));
    // The unclipped b has to come after the end of the group, or it would be clipped along with a.
    EXPECT_EQ(outline(r.arg("a", c) + r.arg("b", "")),
              QStringList({"QMGroup start c", "QMClip c", "QMRectangle a", "QMGroup end", "QMRectangle b"}));
    // A g element ends the clip group: its content is not clipped by its sibling's clip.
    EXPECT_EQ(outline(r.arg("a", c) + QStringLiteral("<g id='g'>") + r.arg("b", "") + QStringLiteral("</g>") +
                      r.arg("e", c)),
              QStringList({"QMGroup start c", "QMClip c", "QMRectangle a", "QMGroup end", "QMGroup start g",
                           "QMRectangle b", "QMGroup end g", "QMGroup start c", "QMClip c", "QMRectangle e",
                           "QMGroup end"}));
    // A g whose children all share a clip gets it, and its children form a clip group inside.
    EXPECT_EQ(outline(QStringLiteral("<g id='g'>") + r.arg("a", c) + r.arg("b", c) + QStringLiteral("</g>")),
              QStringList({"QMGroup start g", "QMClip c", "QMGroup start c", "QMClip c", "QMRectangle a",
                           "QMRectangle b", "QMGroup end", "QMGroup end g"}));
    // Not when a child's clip lands elsewhere: then each child clips itself.
    EXPECT_EQ(outline(QStringLiteral("<g id='g'>") + r.arg("a", c) +
                      QStringLiteral("<rect id='b' width='1' height='1' transform='scale(2)' %1/>").arg(c) +
                      QStringLiteral("</g>")),
              QStringList({"QMGroup start g", "QMGroup start c", "QMClip c", "QMRectangle a", "QMGroup end",
                           "QMGroup start c", "QMClip c", "QMRectangle b", "QMGroup end", "QMGroup end g"}));
    // The clip group of a g's last child ends inside the g.
    EXPECT_EQ(outline(QStringLiteral("<g id='g'>") + r.arg("a", c) + QStringLiteral("</g>")).mid(4),
              QStringList({"QMRectangle a", "QMGroup end", "QMGroup end g"}));
    // clip-path none clips nothing.
    EXPECT_EQ(outline(QStringLiteral("<g id='g' clip-path='none'>") + r.arg("a", "") + QStringLiteral("</g>")),
              QStringList({"QMGroup start g", "QMRectangle a", "QMGroup end g"}));
    // A drawable whose clip lands elsewhere gets a clip group of its own.
    EXPECT_EQ(outline(r.arg("a", c) + QStringLiteral("<rect id='b' width='1' height='1' transform='translate(5)' %1/>").arg(c)),
              QStringList({"QMGroup start c", "QMClip c", "QMRectangle a", "QMGroup end", "QMGroup start c",
                           "QMClip c", "QMRectangle b", "QMGroup end"}));
    // Nested svg elements keep the groups paired.
    const auto records = parse(document(kClips + r.arg("a", c) + QStringLiteral("<svg>") + r.arg("b", "") +
                                        QStringLiteral("</svg>")));
    // The list is dereferenced next, so a refused document has to leave the test here.
    ASSERT_TRUE(records);
    EXPECT_TRUE(SVGImporter::checkObjects(*records));
}

// Each row pairs definitions and content with the exact clip line they give, which pins both the
// coordinates of the outline and the fields that are present. The cases after the table look at
// curves and combined clips, where a written path would be too brittle and points inside or
// outside say more.
TEST(SVGClips, ClipPathOutlines)
{
    // The bounding-box rows work out as follows. For the box 20,10 with size 40 by 30, x .5 gives
    // 20 + 20 = 40 and width .5 gives 20; the scale of 2 then makes 80,20 with size 40 by 60. For
    // the group, the two rectangles span 10 to 50 and 0 to 20, half of that width is 20, and the
    // group's translation moves the left edge from 10 to 15.
    const struct {
        const char *defs;
        const char *content;
        // A line without a bezierPath field and one with an empty path are different results: the
        // first leaves the element unclipped, the second hides it. The clip of a g carries an id
        // field, here empty, which the clip of a drawable lacks.
        QString clip;
    } table[] = {
        {"<clipPath id='c'><rect width='10' height='10'/></clipPath>", "<rect width='1' height='1' clip-path='url(#c)'/>",
         QStringLiteral("QMClip name=c bezierPath=[%1]").arg(rectPath(0, 0, 10, 10))},
        // The element's own transform moves its clip along.
        {"<clipPath id='c'><rect width='10' height='10'/></clipPath>",
         "<rect width='1' height='1' transform='translate(5 0)' clip-path='url(#c)'/>",
         QStringLiteral("QMClip name=c bezierPath=[%1]").arg(rectPath(5, 0, 10, 10))},
        // Bounding-box units: fractions and percentages of the clipped element's box.
        {"<clipPath id='c' clipPathUnits='objectBoundingBox'><rect width='50%' height='100%'/></clipPath>",
         "<rect x='20' y='10' width='40' height='30' clip-path='url(#c)'/>",
         QStringLiteral("QMClip name=c bezierPath=[%1]").arg(rectPath(20, 10, 20, 30))},
        {"<clipPath id='c' clipPathUnits='objectBoundingBox'><rect x='.5' width='.5' height='1'/></clipPath>",
         "<rect x='20' y='10' width='40' height='30' clip-path='url(#c)' transform='scale(2)'/>",
         QStringLiteral("QMClip name=c bezierPath=[%1]").arg(rectPath(80, 20, 40, 60))},
        // A group's clip in bounding-box units refers to the box of its content.
        {"<clipPath id='c' clipPathUnits='objectBoundingBox'><rect width='.5' height='1'/></clipPath>",
         "<g clip-path='url(#c)' transform='translate(5 0)'><rect x='10' width='20' height='10'/><rect x='30' y='10' width='20' height='10'/></g>",
         QStringLiteral("QMClip id= name=c bezierPath=[%1]").arg(rectPath(15, 0, 20, 20))},
        // A use child clips with the referenced element, without its own offset; g, use of
        // a g and text children give nothing.
        {"<rect id='r' width='4' height='4'/><g id='g'><rect width='9' height='9'/></g>"
         "<clipPath id='c'><use href='#r' x='50'/><use href='#g'/><g><rect width='9' height='9'/></g><text>T</text></clipPath>",
         "<rect width='1' height='1' clip-path='url(#c)'/>", QStringLiteral("QMClip name=c bezierPath=[%1]").arg(rectPath(0, 0, 4, 4))},
        {"<clipPath id='c'><rect width='4' height='4' clip-rule='evenodd'/></clipPath>",
         "<rect width='1' height='1' clip-path='url(#c)'/>",
         QStringLiteral("QMClip name=c bezierPath=[%1] fill-rule=evenodd").arg(rectPath(0, 0, 4, 4))},
        // A reference to no clip path clips nothing; a clip path without outline clips everything.
        {"<rect id='r' width='4' height='4'/>", "<rect width='1' height='1' clip-path='url(#r)'/>",
         QStringLiteral("QMClip name=r")},
        {"", "<rect width='1' height='1' clip-path='url(#none)'/>", QStringLiteral("QMClip name=none")},
        {"<clipPath id='c'/>", "<rect width='1' height='1' clip-path='url(#c)'/>", QStringLiteral("QMClip name=c bezierPath=[]")},
        {"<clipPath id='c'><rect width='0' height='4'/></clipPath>", "<rect width='1' height='1' clip-path='url(#c)'/>",
         QStringLiteral("QMClip name=c bezierPath=[]")},
    };
    // A failing row doesn't stop the loop, and the definitions are printed to tell which row it
    // was.
    for (const auto &row : table)
        EXPECT_EQ(clipOf(QStringLiteral("<defs>%1</defs>").arg(QLatin1String(row.defs)), QString::fromLatin1(row.content)),
                  row.clip)
            << row.defs;

    // Two overlapping circles clip to their union: one outline around both.
    const auto records = parse(document(QStringLiteral(
        "<defs><clipPath id='c'><circle cx='10' cy='10' r='10'/><circle cx='25' cy='10' r='10'/></clipPath></defs>"
        "<rect width='1' height='1' clip-path='url(#c)'/>")));
    ASSERT_TRUE(records);
    // Record 2 starts the clip group of the rectangle and record 3 is its clip.
    const qm::BezierPath &clip = *(*records)[3].bezierPath;
    // The circles span 0 to 20 and 15 to 35 in x and both 0 to 20 in y. The tolerance is there
    // because the outline is computed from curves.
    EXPECT_TRUE(clip.bounds().isClose(qm::Rect(0, 0, 35, 20), 0.05));
    // This point is 7.5 from both centres, so it lies in the overlap. Two circles merely laid over
    // each other under the even-odd rule would leave a hole here.
    EXPECT_TRUE(clip.contains({17.5, 10}));
    // Inside the bounds but about 11.7 from both centres, in the notch above the overlap, so the
    // clip is not just the bounding rectangle.
    EXPECT_FALSE(clip.contains({17.5, 1}));
    // The clip of a clip path intersects.
    const auto intersected = parse(document(QStringLiteral(
        "<defs><clipPath id='d'><rect x='2' width='10' height='10'/></clipPath>"
        "<clipPath id='c' clip-path='url(#d)'><rect width='4' height='4'/></clipPath></defs>"
        "<rect width='1' height='1' clip-path='url(#c)'/>")));
    // c covers 0 to 4 in x and d covers 2 to 12, which leaves 2 to 4; in y the smaller height of 4
    // remains.
    EXPECT_TRUE((*intersected)[3].bezierPath->bounds().isClose(qm::Rect(2, 0, 2, 4)));
    // The even-odd rule of a child stays with its outline.
    const auto evenOdd = parse(document(QStringLiteral(
        "<defs><clipPath id='c'><path clip-rule='evenodd' d='M0 0 h10 v10 h-10 z M2 2 h6 v6 h-6 z'/></clipPath></defs>"
        "<rect width='1' height='1' clip-path='url(#c)'/>")));
    // Both squares run in the same direction, so the non-zero rule would fill the middle. The hole
    // shows that the path itself answers by the even-odd rule, without the record's fillRule.
    EXPECT_FALSE((*evenOdd)[3].bezierPath->contains({5, 5}));
    // A point in the ring between the two squares, which shows that the outline wasn't simply
    // lost.
    EXPECT_TRUE((*evenOdd)[3].bezierPath->contains({1, 5}));
    EXPECT_EQ((*evenOdd)[3].fillRule, QStringLiteral("evenodd"));
}

TEST(SVGClips, UserSpaceClipsFollowEachUse)
{
    // The same clip path is referenced under two different transforms, so its outline has to be
    // worked out per reference. An outline kept from the first use would put the second clip at
    // 100.
    const QStringList lines = body(document(QStringLiteral(
                                       "<defs><clipPath id='c'><rect width='10' height='10'/></clipPath></defs>"
                                       "<g transform='translate(100 0)'><rect width='1' height='1' clip-path='url(#c)'/></g>"
                                       "<g transform='scale(2)'><rect width='1' height='1' clip-path='url(#c)'/></g>")),
                                   true);
    QStringList clips;
    for (const QString &line : lines)
        if (line.startsWith(QLatin1String("QMClip")))
            clips << line;
    // Each g takes the clip its only child shares, in its own space, and the child's clip group
    // inside it has the same outline.
    const QString first = QStringLiteral("name=c bezierPath=[%1]").arg(rectPath(100, 0, 10, 10));
    const QString second = QStringLiteral("name=c bezierPath=[%1]").arg(rectPath(0, 0, 20, 20));
    // The order is the g's clip, then its child's, for both groups. The two lines of a pair differ
    // just in the empty id field.
    EXPECT_EQ(clips, QStringList({"QMClip id= " + first, "QMClip " + first, "QMClip id= " + second, "QMClip " + second}));
}

TEST(SVGClips, ReferenceCyclesEnd)
{
    // The cycles run through a clip path's own clip-path, through a pair of clip paths, and
    // through the children of a clip path, where a use also refers to itself.
    const char *const defs[] = {
        "<clipPath id='c' clip-path='url(#c)'><rect width='5' height='5'/></clipPath>",
        // Two clip paths that name each other, as one element of the table.
        "<clipPath id='c' clip-path='url(#d)'><rect width='5' height='5'/></clipPath><clipPath id='d' clip-path='url(#c)'><rect width='5' height='5'/></clipPath>",
        "<clipPath id='c'><rect width='5' height='5' clip-path='url(#c)'/><use id='u' href='#u'/></clipPath>",
    };
    for (const char *d : defs) {
        const QString clip = clipOf(QStringLiteral("<defs>%1</defs>").arg(QLatin1String(d)),
                                    QStringLiteral("<rect width='1' height='1' clip-path='url(#c)'/>"));
        // What matters is that the import returns and still writes a clip for the rectangle. The
        // outline that a cycle leaves is not fixed here, so just the start of the line is
        // compared.
        EXPECT_TRUE(clip.startsWith(QLatin1String("QMClip name=c"))) << d;
    }
}

TEST(SVGText, Runs)
{
    // The boxes come from the font size and the text, not from measured glyphs: "Hi" at the
    // default size 12 is 2 × 12 = 24 wide and 2 × 12 = 24 high, and "Hello world" is 11 × 12 = 132
    // wide once its blanks are collapsed. A textLength replaces the computed width. The scale of a
    // surrounding g goes into the font size, so 10 becomes 20 and the box grows with it.
    const struct {
        const char *content;
        const char *record;
    } table[] = {
        {"<text x='10' y='20'>Hi</text>",
         "QMRectangle id= x=10 y=20 width=24 height=24 text=Hi font=Helvetica fontSize=12 fill=blackColor"},
        {"<g transform='scale(2)'><text font-size='10'>A</text></g>",
         "QMRectangle id= x=0 y=0 width=20 height=40 text=A font=Helvetica fontSize=20 fill=blackColor"},
        {"<text font-size='50%'>A</text>", "QMRectangle id= x=0 y=0 width=6 height=12 text=A font=Helvetica fontSize=6 fill=blackColor"},
        {"<text font-weight='bold'>A</text>",
         "QMRectangle id= x=0 y=0 width=12 height=24 text=A font=Helvetica fontSize=12 font_weight=Bold fill=blackColor"},
        {"<text font-weight='800'>A</text>",
         "QMRectangle id= x=0 y=0 width=18 height=24 text=A font=Helvetica fontSize=12 font_weight=Bold fill=blackColor"},
        {"<text font-weight='300' font-style='italic'>A</text>",
         "QMRectangle id= x=0 y=0 width=12 height=24 text=A font=Helvetica fontSize=12 font_style=Italic font_weight=Light "
         "fill=blackColor"},
        {"<text font-style='oblique' font-weight='normal' text-anchor='middle' font-family='serif'>A</text>",
         "QMRectangle id= x=0 y=0 width=12 height=24 text=A font=Times fontSize=12 alignment=middle font_style=Oblique "
         "fill=blackColor"},
        {"<text textLength='100'>A</text>",
         "QMRectangle id= x=0 y=0 width=100 height=24 text=A font=Helvetica fontSize=12 fill=blackColor"},
        {"<text id='t' fill='red' opacity='0.5'>A</text>",
         "QMRectangle id=t x=0 y=0 width=12 height=24 text=A font=Helvetica fontSize=12 fill=color0"},
        // SVG's white space handling: line breaks go, blanks collapse, the ends are trimmed.
        {"<text>\n   Hello \t  world\n</text>",
         "QMRectangle id= x=0 y=0 width=132 height=24 text=Hello world font=Helvetica fontSize=12 fill=blackColor"},
        {"<text x='1,2' y='3 4'>A</text>",
         "QMRectangle id= x=1 y=3 width=12 height=24 text=A font=Helvetica fontSize=12 fill=blackColor"},
    };
    // The filter passes over the group records that a g adds around its text, and value(0) gives
    // an empty string when no rectangle came out. The miter limit is cut off so that the table
    // needn't repeat it.
    for (const auto &row : table)
        EXPECT_EQ(body(QString::fromLatin1(row.content)).filter(QStringLiteral("QMRectangle")).value(0).remove(QStringLiteral(" stroke-miterlimit=4")),
                  QString::fromLatin1(row.record))
            << row.content;
    // The root's font reaches its text.
    EXPECT_EQ(body(document(QStringLiteral("<text>A</text>"),
                            QStringLiteral("width='9' height='9' font-size='20' font-family='monospace'")))
                  .value(0),
              QStringLiteral("QMRectangle id= x=0 y=0 width=20 height=40 text=A font=Courier fontSize=20 fill=blackColor "
                             "stroke-miterlimit=4"));
}

// Every piece of the text becomes a run of its own, and the position where one run ends carries
// over to the next unless an attribute sets it.
TEST(SVGText, PenMovesFromRunToRun)
{
    const auto records = parse(document(QStringLiteral(
        "<defs><text id='ref'>X</text></defs>"
        "<text x='10' y='20'>A<tspan dy='5'>A</tspan>A<tspan x='100'>B</tspan>C<tref href='#ref'/></text>")));
    ASSERT_TRUE(records);
    // Two leading records and six runs: A, A, A, B, C and the X fetched by the tref. The text
    // inside defs gives none of its own.
    ASSERT_EQ(records->size(), 8u);
    // Counts runs from 0 by skipping the two leading records, and returns a copy of the record.
    auto run = [&](int i) { return (*records)[size_t(2 + i)]; };
    EXPECT_EQ(*run(0).text, QStringLiteral("A"));
    // The advance depends on the font that is installed, so it is measured from the first two runs
    // and then only checked for a plausible range.
    const double advance = *run(1).x - *run(0).x;
    EXPECT_GT(advance, 3);
    EXPECT_LT(advance, 12);
    // A dy moves the pen for the text after it as well.
    EXPECT_EQ(*run(1).y, 25);
    EXPECT_EQ(*run(2).y, 25);
    // The same letter at the same size advances by the same amount, apart from rounding.
    EXPECT_NEAR(*run(2).x - *run(1).x, advance, 1e-9);
    // An absolute x puts the pen at 100 whatever came before, and C then follows B from there.
    EXPECT_EQ(*run(3).x, 100);
    EXPECT_GT(*run(4).x, 100);
    EXPECT_EQ(*run(5).text, QStringLiteral("X"));
}

// x and y lists place the characters they reach, through tspans; the rest follow the pen.
TEST(SVGText, CoordinateListsPlaceCharacters)
{
    // In the first text B has a y of its own but no x, so it starts a run at the pen; C has
    // neither and joins it as "BC". In the second the lists continue into the tspan: B takes the
    // second entries, C the third x with the y of 70 kept, and D joins C.
    const auto records = parse(document(QStringLiteral(
        "<text x='10' y='20 40'>ABC</text><text x='10 50 90' y='60 70'>A<tspan>BCD</tspan></text>")));
    ASSERT_TRUE(records);
    QStringList runs;
    for (const SVGRecord &record : *records)
        if (record.text)
            runs << QStringLiteral("%1@%2,%3").arg(*record.text).arg(*record.x).arg(*record.y);
    ASSERT_EQ(runs.size(), 5) << runs.join(' ').toStdString();
    EXPECT_EQ(runs[0], QStringLiteral("A@10,20"));
    // The x of this run is where the pen stood after A, which varies with the font, so just its
    // text and y are compared.
    EXPECT_TRUE(runs[1].startsWith(QStringLiteral("BC@")) && runs[1].endsWith(QStringLiteral(",40")))
        << runs[1].toStdString();
    EXPECT_EQ(runs[2], QStringLiteral("A@10,60"));
    EXPECT_EQ(runs[3], QStringLiteral("B@50,70"));
    EXPECT_EQ(runs[4], QStringLiteral("CD@90,70"));
}

// dx and dy lists move the characters they reach from where the pen would put them; the pen
// stays moved.
TEST(SVGText, RelativeListsMoveCharacters)
{
    // A lands at 10 + 1 and 20 + 2. B is moved 30 beyond the pen with a dy of 0, C has no dx but a
    // dy of 5, which makes 27, and D adds the tspan's own 7 and keeps that y.
    const auto records = parse(document(QStringLiteral(
        "<text x='10' y='20' dx='1 30' dy='2 0 5'>ABC<tspan dx='7'>D</tspan></text>")));
    ASSERT_TRUE(records);
    // The pointers refer into the parsed list, which has to stay alive and unchanged while they
    // are used.
    std::vector<const SVGRecord *> runs;
    for (const SVGRecord &record : *records)
        if (record.text)
            runs.push_back(&record);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(*runs[0]->text, QStringLiteral("A"));
    EXPECT_EQ(*runs[0]->x, 11);
    EXPECT_EQ(*runs[0]->y, 22);
    EXPECT_EQ(*runs[1]->text, QStringLiteral("B"));
    // B stands at 11 plus the advance of A plus its dx of 30, so taking both off leaves the
    // advance.
    const double advanceOfA = *runs[1]->x - 30 - 11;
    EXPECT_GT(advanceOfA, 3);
    EXPECT_EQ(*runs[1]->y, 22);
    EXPECT_EQ(*runs[2]->text, QStringLiteral("C"));
    EXPECT_EQ(*runs[2]->y, 27);
    EXPECT_EQ(*runs[3]->text, QStringLiteral("D"));
    // The distance holds the advance of C, taken to be more than 3, and the dx of 7.
    EXPECT_GT(*runs[3]->x - *runs[2]->x, 7 + 3);
    EXPECT_EQ(*runs[3]->y, 27);
}

// A clip on a text element covers its runs together: one group holds both rectangles and closes
// before the next, unclipped element.
TEST(SVGText, ClipGroupsSpanRuns)
{
    const QStringList lines = body(QStringLiteral(
        "<defs><clipPath id='c'><rect width='10' height='10'/></clipPath></defs>"
        "<text clip-path='url(#c)'>A<tspan>B</tspan></text><rect width='1' height='1'/>"));
    QStringList classes;
    // The first two words are enough to tell the records apart and leave out positions and sizes.
    for (const QString &line : lines)
        classes << line.section(QLatin1Char(' '), 0, 1);
    EXPECT_EQ(classes, QStringList({"QMGroup type=start", "QMClip name=c", "QMRectangle id=", "QMRectangle id=",
                                    "QMGroup type=end", "QMRectangle id="}));
}
