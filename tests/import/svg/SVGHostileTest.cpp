/*
 * Gives the importer files that are small or well formed but would cost far too much memory, time
 * or stack, or that hold values out of range or point outside the input. The results fall into two
 * kinds: the whole file is refused, with a reason in refusal() and the log, or the costly part is
 * dropped and the remaining records still come out with their groups paired. Most limits are tried
 * from both sides, so that ordinary files near them still read. The log is shared by the whole
 * program, so a test that reads it clears it first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <unistd.h>

#include "import/svg/SVGPathParser.h"
#include "import/svg/SVGPointParser.h"
#include "import/svg/SVGTestSupport.h"
#include "platform/Image.h"
#include "platform/Logger.h"

using namespace svgtest;

namespace {

// The complete text of all records, so that a search finds a marker in whatever field it ended up.
QString everything(const SVGRecordList &records)
{
    return SVGRecordListDescription(records);
}

// Builds the file by hand, because a DOCTYPE has to stand between the XML declaration and the root
// element. The pieces are concatenated rather than filled in with arg(), so percent signs in an
// entity declaration stay as they are. The root declares the SVG namespace and no prefixes.
QByteArray withDoctype(const QString &doctype, const QString &content)
{
    return (QStringLiteral("<?xml version='1.0'?>\n") + doctype +
            QStringLiteral("\n<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>") + content +
            QStringLiteral("</svg>"))
        .toUtf8();
}

// A closed path with the given number of line segments after its start. The remainders keep the
// coordinates small while neighbouring points still differ: point 13, for instance, is 13 and 91 %
// 89 = 2.
QString heavyPath(int points)
{
    QString d = QStringLiteral("M0 0");
    for (int i = 0; i < points; ++i)
        d += QStringLiteral(" L%1 %2").arg(i % 97).arg(i * 7 % 89);
    return QStringLiteral("<path d='%1 Z' fill='blue'/>").arg(d);
}

} // namespace

TEST(SVGHostile, UseExpansionIsRefusedByItsWeight)
{
    // Small files whose fan-out would make gigabytes of records: a rectangle, groups in a
    // viewport, text, a heavy path, an image of 4 megapixels, a clip of a heavy path.
    const QString leaves[] = {
        QStringLiteral("<rect width='5' height='5' fill='red'/>"),
        QStringLiteral("<svg width='10' height='10'><g><g><rect width='5' height='5'/></g></g></svg>"),
        QStringLiteral("<text x='1' y='10' font-size='8'>A line of text that weighs by its characters</text>"),
        heavyPath(1000),
        QStringLiteral("<image width='20' height='20' xlink:href='%1'/>").arg(pngDataURI(2000, 2000)),
        QStringLiteral("<clipPath id='k'>%1</clipPath><rect width='5' height='5' clip-path='url(#k)'/>")
            .arg(heavyPath(1000)),
    };
    for (const QString &leaf : leaves) {
        SVGImporter importer;
        // Without this, a message from the previous leaf could satisfy the log check below.
        qm::Logger::clear();
        EXPECT_FALSE(parse(fannedOut(leaf, 10), &importer)) << leaf.left(80).toStdString();
        // The reason has to be the expansion of use elements. A refusal for another limit, such as
        // the image's pixels, would mean that the weight of this leaf wasn't counted.
        EXPECT_TRUE(importer.refusal().contains(QLatin1String("use elements"))) << leaf.left(80).toStdString();
        EXPECT_TRUE(qm::Logger::messages().contains(importer.refusal()));
        // The same leaf repeated a hundred times is an ordinary file.
        const auto ordinary = parse(fannedOut(leaf, 2), &importer);
        ASSERT_TRUE(ordinary) << leaf.left(80).toStdString();
        // The importer still held the reason of the refused file, so a successful parse has to
        // reset it.
        EXPECT_TRUE(importer.refusal().isEmpty());
        EXPECT_TRUE(SVGImporter::checkObjects(*ordinary));
    }
}

// A hundred uses of an embedded image have to share one decoded image, or the memory would grow
// with the number of references rather than with the file.
TEST(SVGHostile, EmbeddedImagesDecodeOnce)
{
    const QString image = QStringLiteral("<image id='i' width='20' height='20' xlink:href='%1'/>").arg(pngDataURI(40, 30));
    const auto records = parse(fannedOut(image, 2));
    ASSERT_TRUE(records);
    // Collects addresses, not contents: equal pointers mean one shared image, while separate
    // copies with the same pixels would count several times.
    std::set<const qm::Image *> decoded;
    size_t images = 0;
    for (const SVGRecord &record : *records)
        if (record.fillImage) {
            ++images;
            decoded.insert(record.fillImage.get());
        }
    // Two levels of fan-out give 10 × 10 copies, and all of them have to carry the image.
    EXPECT_EQ(images, 100u);
    EXPECT_EQ(decoded.size(), 1u);
    // The width is that of the embedded pixels, not the 20 units at which the element is drawn.
    EXPECT_EQ((*decoded.begin())->pixelsWide(), 40);
}

// Neither image is refused by itself in this test; it is the sum of their pixels, about 100
// million, that passes the limit. The second is ten rows shorter so that its data differs and the
// two can't be shared as one image.
TEST(SVGHostile, EmbeddedImagesTogetherHoldAtMostOneImagesPixels)
{
    // Two images of about 50 megapixels each, in a few kilobytes.
    const QString two = QStringLiteral("<image width='9' height='9' xlink:href='%1'/><image width='9' height='9' "
                                       "xlink:href='%2'/>")
                            .arg(pngDataURI(7100, 7100), pngDataURI(7100, 7090));
    SVGImporter importer;
    EXPECT_FALSE(parse(document(two), &importer));
    EXPECT_TRUE(importer.refusal().contains(QLatin1String("pixels")));
}

TEST(SVGHostile, EntityExpansionIsCapped)
{
    // Nested entities past Qt's limit per entity.
    QString laughs = QStringLiteral("<!DOCTYPE svg [<!ENTITY l0 'ha'>");
    // Every entity refers ten times to the one before, so l10 would expand to 10^10 copies of "ha"
    // from a declaration of a few hundred characters.
    for (int i = 1; i <= 10; ++i)
        laughs += QStringLiteral("<!ENTITY l%1 '%2'>").arg(i).arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10));
    laughs += QStringLiteral("]>");
    // The same entity is tried as text and in an attribute value, since both places expand
    // references.
    EXPECT_FALSE(parse(withDoctype(laughs, QStringLiteral("<text>&l10;</text>"))));
    EXPECT_FALSE(parse(withDoctype(laughs, QStringLiteral("<rect fill='&l10;'/>"))));

    // Each entity under that limit, but referenced often enough to pass the document's.
    const QString big = QStringLiteral("<!DOCTYPE svg [<!ENTITY b '%1'>]>").arg(QString(4000, QLatin1Char('a')));
    // 5000 references to 4000 characters make 20 million characters, although a single reference
    // is modest.
    EXPECT_FALSE(parse(withDoctype(big, QStringLiteral("<text>%1</text>").arg(QStringLiteral("&b;").repeated(5000)))));
    // A few references are fine.
    const auto few = parse(withDoctype(big, QStringLiteral("<title>&b;&b;</title>")));
    // Two references come to 8000 characters, so the limit must not catch ordinary use of
    // entities.
    ASSERT_TRUE(few);

    // Entities that expand into elements count as well.
    const QString markup = QStringLiteral("<!DOCTYPE svg [<!ENTITY r '%1'>]>")
                               .arg(QStringLiteral("<g/>").repeated(1000));
    // This comes to two million g elements from 1000 per reference, with no text at all.
    EXPECT_FALSE(parse(withDoctype(markup, QStringLiteral("&r;").repeated(2000))));

    // Markup with a prefix, which the reader expands itself, under the same limits.
    QString prefixed = QStringLiteral("<!DOCTYPE svg [<!ENTITY p0 '<x:g/>'>");
    // Builds the same tenfold nesting, this time with an element as the innermost content.
    for (int i = 1; i <= 10; ++i)
        prefixed += QStringLiteral("<!ENTITY p%1 '%2'>").arg(i).arg(QStringLiteral("&p%1;").arg(i - 1).repeated(10));
    prefixed += QStringLiteral("]>");
    EXPECT_FALSE(parse(withDoctype(prefixed, QStringLiteral("&p10;"))));
    // An entity that contains itself never finishes expanding, so it has to be refused. The next
    // case puts the reference first, where the expansion would recurse before it produces an
    // element.
    EXPECT_FALSE(parse(withDoctype(QStringLiteral("<!DOCTYPE svg [<!ENTITY r '<x:g>&r;</x:g>'>]>"), QStringLiteral("&r;"))));
    EXPECT_FALSE(parse(withDoctype(QStringLiteral("<!DOCTYPE svg [<!ENTITY r '&r;<x:g/>'>]>"), QStringLiteral("&r;"))));
    // The prefix x is not declared in the root, yet the file is accepted: an unknown prefix or a
    // repeated entity alone is no reason to refuse.
    EXPECT_TRUE(parse(withDoctype(QStringLiteral("<!DOCTYPE svg [<!ENTITY p '<x:g/>'>]>"), QStringLiteral("&p;&p;"))));
}

// Puts two files with distinct markers on disk and refers to them in several ways. Neither marker
// may turn up in the records, while the rest of the text still has to be imported.
TEST(SVGHostile, NothingOutsideTheInputIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile secret(dir.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET-MARKER");
    secret.close();
    QFile dtd(dir.filePath(QStringLiteral("evil.dtd")));
    ASSERT_TRUE(dtd.open(QIODevice::WriteOnly));
    // The entity m exists just in this file, so its marker can reach a record only if the DTD was
    // loaded.
    dtd.write("<!ENTITY m 'LOADED-MARKER'>");
    dtd.close();
    const QString secretURL = QStringLiteral("file://") + secret.fileName();
    const QString dtdURL = QStringLiteral("file://") + dtd.fileName();

    // The ways in are an external entity, an external DTD, a parameter entity that pulls in the
    // DTD, a public DTD named by a network address, and the references of image and use elements.
    const QByteArray files[] = {
        withDoctype(QStringLiteral("<!DOCTYPE svg [<!ENTITY x SYSTEM '%1'>]>").arg(secretURL),
                    QStringLiteral("<text>A&x;B</text>")),
        withDoctype(QStringLiteral("<!DOCTYPE svg SYSTEM '%1'>").arg(dtdURL), QStringLiteral("<text>A&m;B</text>")),
        withDoctype(QStringLiteral("<!DOCTYPE svg [<!ENTITY % p SYSTEM '%1'> %p;]>").arg(dtdURL),
                    QStringLiteral("<text>A&m;B</text>")),
        withDoctype(QStringLiteral("<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'http://127.0.0.1:9/svg11.dtd'>"),
                    QStringLiteral("<text>A&m;B</text>")),
        withDoctype(QString(), QStringLiteral("<image width='5' height='5' href='%1'/><use href='%2#a'/>")
                                   .arg(secretURL, dtdURL)),
    };
    for (const QByteArray &file : files) {
        const auto records = parse(file);
        // Refusing the file is as good as ignoring the reference, since nothing was read in either
        // case.
        if (!records)
            continue;
        const QString text = everything(*records);
        EXPECT_FALSE(text.contains(QLatin1String("MARKER"))) << file.constData();
        if (file.contains("<text>")) {
            // The reference has to vanish without taking its surroundings along: A and B remain
            // and close up.
            EXPECT_TRUE(text.contains(QLatin1String("text=AB"))) << file.constData();
        }
    }
}

// Elements are read and walked level by level, so the depth has to be limited before it uses up
// the stack. Both g elements and tspans inside a text are tried, as text has nesting of its own.
TEST(SVGHostile, DeepNestingIsRefused)
{
    const QString deep = QStringLiteral("<g>").repeated(100'000) + QStringLiteral("</g>").repeated(100'000);
    EXPECT_FALSE(parse(document(deep)));
    EXPECT_FALSE(parse(document(QStringLiteral("<text>") + QStringLiteral("<tspan>").repeated(300) + QStringLiteral("x") +
                                QStringLiteral("</tspan>").repeated(300) + QStringLiteral("</text>"))));
    // Nesting within the limit reads.
    const auto fine = parse(document(QStringLiteral("<g>").repeated(200) + QStringLiteral("<rect width='1' height='1'/>") +
                                     QStringLiteral("</g>").repeated(200)));
    ASSERT_TRUE(fine);
    // Two leading records, a start and an end for each of the 200 groups, and the rectangle.
    EXPECT_EQ(fine->size(), 2u + 400 + 1);
}

// Covers the two shapes a chain of uses can take: one that doubles at every level and is refused
// as a whole, and one that is merely long and is cut off at the depth limit.
TEST(SVGHostile, UseExpansionIsBounded)
{
    // Each level uses the one below twice: 2^30 rects if nothing stopped it.
    QString defs = QStringLiteral("<g id='g0'><rect width='1' height='1'/></g>");
    // Group g1 draws the rectangle twice, g2 four times, and g30 would draw it 2^30 times.
    for (int i = 1; i <= 30; ++i)
        defs += QStringLiteral("<g id='g%1'><use href='#g%2'/><use href='#g%2' x='1'/></g>").arg(i).arg(i - 1);
    qm::Logger::clear();
    SVGImporter importer;
    EXPECT_FALSE(parse(document(QStringLiteral("<defs>%1</defs><use href='#g30'/>").arg(defs)), &importer));
    EXPECT_FALSE(importer.refusal().isEmpty());
    EXPECT_TRUE(qm::Logger::messages().join(QLatin1Char('\n')).contains(QLatin1String("use elements")));

    // A long chain of uses through groups stops at the walk's depth limit.
    QString chain;
    // Every group uses the next one, and the last use reaches the rectangle c2000. The chain grows
    // by one step per level, so its cost is small and just its depth is the problem.
    for (int i = 0; i < 2000; ++i)
        chain += QStringLiteral("<g id='c%1'><use href='#c%2'/></g>").arg(i).arg(i + 1);
    const auto deep = parse(document(QStringLiteral("<defs>%1<rect id='c2000' width='1' height='1'/></defs><use href='#c0'/>")
                                         .arg(chain)));
    // In contrast to the doubling above, the file is accepted, and groups opened before the walk
    // stopped still have to be closed.
    ASSERT_TRUE(deep);
    EXPECT_TRUE(SVGImporter::checkObjects(*deep));
    // Allows the two leading records and at most one start and one end per level of the walk.
    EXPECT_LE(deep->size(), size_t(2 + 2 * SVGImporter::kMaxWalkDepth));
}

// Gradients and clip paths can refer to one another in long chains without a cycle, so a check for
// repeated ids alone wouldn't bound them. Following 5000 links must neither fail nor exhaust the
// stack.
TEST(SVGHostile, LongReferenceChainsEnd)
{
    QString gradients = QStringLiteral("<linearGradient id='l0'><stop stop-color='red'/></linearGradient>");
    QString clips = QStringLiteral("<clipPath id='k0'><rect width='5' height='5'/></clipPath>");
    for (int i = 1; i <= 5000; ++i) {
        gradients += QStringLiteral("<linearGradient id='l%1' href='#l%2'/>").arg(i).arg(i - 1);
        clips += QStringLiteral("<clipPath id='k%1' clip-path='url(#k%2)'><rect width='5' height='5'/></clipPath>").arg(i).arg(i - 1);
    }
    // The rectangle names the far end of both chains; the gradient with the stops and the clip
    // path without a further clip stand at the other end.
    const auto records = parse(document(QStringLiteral("<defs>%1%2</defs><rect width='1' height='1' fill='url(#l5000)' "
                                                       "clip-path='url(#k5000)'/>")
                                             .arg(gradients, clips)));
    ASSERT_TRUE(records);
    EXPECT_TRUE(SVGImporter::checkObjects(*records));
}

// Values that overflow a double, or are finite but too large to calculate with, must not reach the
// records, where a single infinity would spread through transforms and bounds.
TEST(SVGHostile, NumbersOutOfRangeDropTheirElement)
{
    // 1e400 is beyond the range of a double, whose largest value is about 1.8e308. 1e300 still
    // fits but overflows as soon as it is squared or scaled. The arc with tiny radii has harmless
    // looking input and gets its huge values from the calculation.
    const char *const dropped[] = {
        "<rect width='1e400' height='1'/>",
        "<rect x='1e300' width='1' height='1'/>",
        "<circle r='-1e400'/>",
        "<rect width='1' height='1' transform='scale(1e400)'/>",
        "<rect width='1' height='1' transform='matrix(1e300 0 0 1e300 0 0)'/>",
        "<rect width='1' height='1' transform='rotate(1e400)'/>",
        "<rect width='1' height='1' transform='skewX(1e400)'/>",
        "<rect width='1' height='1' stroke='red' stroke-width='1e400'/>",
        "<path d='M0 0 L 1 1e400'/>",
        "<path d='M0 0 A1e-300 1e-300 0 0 1 5e300 1'/>",
        "<polygon points='0 0 1e400 1'/>",
        "<text font-size='1e400'>A</text>",
        "<text x='1e400'>A</text>",
        // A gradient and the rectangle it fills, as one element of the table.
        "<linearGradient id='g' gradientUnits='userSpaceOnUse' x2='1e400'><stop stop-color='red'/><stop offset='1'/></linearGradient><rect width='1' height='1' fill='url(#g)'/>",
    };
    for (const char *content : dropped) {
        const QStringList lines = body(QString::fromLatin1(content), true);
        for (const QString &line : lines) {
            EXPECT_FALSE(line.contains(QLatin1String("inf")) || line.contains(QLatin1String("nan"))) << content;
            // Groups and clips around a dropped element may remain, drawables may not. No lines at
            // all is fine too.
            EXPECT_TRUE(line.startsWith(QLatin1String("QMGroup")) || line.startsWith(QLatin1String("QMClip"))) << content;
        }
    }
    // Path data that breaks off keeps what came before; "nan" is no number, so the length is 0.
    EXPECT_EQ(body(QStringLiteral("<path d='M0 0 L1 1 Q'/>"), true).value(0).section(' ', 0, 2),
              QStringLiteral("QMBezier id= bezierPath=[M0"));
    // The repeated Z adds nothing, and the numbers after it belong to no command, so reading ends
    // there with the closed path kept.
    EXPECT_EQ(body(QStringLiteral("<path d='M0 0 L1 1 Z Z 3 4 M'/>"), true).value(0).section(' ', 0, 6),
              QStringLiteral("QMBezier id= bezierPath=[M0 0 L1 1 Z]"));
    EXPECT_EQ(body(QStringLiteral("<rect x='nan' width='1' height='1'/>")).size(), 1);
    // A viewBox or size out of range is ignored or clamped.
    SVGImporter importer;
    ASSERT_TRUE(parse(document(QString(), QStringLiteral("width='1e400' height='1e30' viewBox='0 0 1e400 5'")), &importer));
    // The overflowing width counts as 0, while the finite height of 1e30 is cut to the largest
    // magnitude allowed.
    EXPECT_EQ(importer.svgSize(), qm::Size(0, SVGImporter::kMaxMagnitude));
}

TEST(SVGHostile, TestFilesParse)
{
    // Every test file reads and pairs its groups.
    const QDir dir(QStringLiteral(QM_TEST_DATA "/svg"));
    const QStringList files = dir.entryList({QStringLiteral("*.svg")});
    // A wrong directory would give an empty list, and the loop would then pass without testing a
    // file.
    EXPECT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        const auto records = parse(testFile(name));
        ASSERT_TRUE(records) << qPrintable(name);
        EXPECT_TRUE(SVGImporter::checkObjects(*records)) << qPrintable(name);
        // More than the two leading records, so the file has to give some content.
        EXPECT_GT(records->size(), 2u) << qPrintable(name);
    }
}

// A path keeps its first points up to its limit, and the paths after the document's limit are
// skipped, each limit named once in the log.
TEST(SVGHostile, PathPointsAreBounded)
{
    // The parsers stop at the number of points they are given.
    const struct {
        const char *text;
        // The parser is handed three more than this. In the first row that makes 7 for a path of
        // four points and a Z, and truncation is still expected, so the parser stops before its
        // limit is filled up.
        int points;
        bool truncated;
    } cases[] = {{"M0 0 L1 1 L2 2 L3 3 Z", 4, true}, {"M0 0 L1 1 L2 2", 4, false}, {"M0 0 H1 V1 H0 V0", 3, true}};
    for (const auto &c : cases) {
        SVGPathParser parser;
        const auto path = parser.parseString(QString::fromLatin1(c.text), c.points + 3);
        ASSERT_TRUE(path) << c.text;
        EXPECT_LE(path->elementCount(), c.points + 3) << c.text;
        EXPECT_EQ(parser.truncated(), c.truncated) << c.text;
    }
    bool truncated = false;
    // Here the limit is met exactly: three of the four points are kept, and the flag tells that
    // one was left out.
    EXPECT_EQ(SVGPointParser::parseString(QStringLiteral("0 0 1 1 2 2 3 3"), 3, &truncated)->elementCount(), 3);
    EXPECT_TRUE(truncated);

    const qint64 limit = SVGImporter::kMaxPathPoints;
    QString points;
    // A point takes four characters, a digit, a blank, a 1 and a blank, so the string is allocated
    // once.
    points.reserve(qsizetype(limit) * 4 + 16);
    // Runs up to and including the limit, which makes one point too many.
    for (qint64 i = 0; i <= limit; ++i)
        points += QStringLiteral("%1 1 ").arg(i % 10);
    const QString polyline = QStringLiteral("<polyline id='p%1' points='") + points + QStringLiteral("'/>");
    qm::Logger::setEchoEnabled(false);
    qm::Logger::clear();
    const auto records = parse(document(polyline.arg(1) + polyline.arg(2) + QStringLiteral("<path d='M0 0 L1 1'/>")));
    // Switched back before the first assertion, because a failing ASSERT leaves the test and would
    // keep the echo off for the tests after it.
    qm::Logger::setEchoEnabled(true);
    ASSERT_TRUE(records);
    std::vector<int> counts;
    for (const SVGRecord &record : *records)
        if (record.bezierPath)
            counts.push_back(record.bezierPath->elementCount());
    // The first polyline is cut to its own limit, the second gets what the document's limit has
    // left, and the short path after them gets nothing, so there are two counts and not three.
    EXPECT_EQ(counts, std::vector<int>({int(limit), int(SVGImporter::kMaxDocumentPathPoints - limit)}));
    const QStringList messages = qm::Logger::messages();
    EXPECT_EQ(messages.filter(QStringLiteral("SVG path \"p1\" holds more than %1 points; the rest of it is skipped").arg(limit)).size(), 1)
        << messages.join('\n').toStdString();
    EXPECT_EQ(messages.filter(QStringLiteral("The SVG file's paths hold more than %1 points; the paths after them are skipped")
                                  .arg(SVGImporter::kMaxDocumentPathPoints))
                  .size(),
              1);
}

namespace {

// Qt's message handler is a plain function and can't carry state, so the list to fill is passed
// through this pointer. It is null except while a test captures, since it then points to a local
// variable of that test.
QStringList *capturedMessages = nullptr;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (capturedMessages)
        *capturedMessages << text;
}

} // namespace

// An embedded PNG announcing 2^31 pixels draws nothing while the rest of the file imports, with
// the program's one line and nothing from the codecs, neither through Qt nor on standard error.
TEST(SVGHostile, AnImageTooLargeForAnyDecoderSaysSoOnce)
{
    const QString png = QStringLiteral("data:image/png;base64,iVBORw0KGgoAAAANSUhEUn////9/////CAIAAACbq5wxAAAAAElEQVQ1rwYe"
                                       "AAAAAElFTkSuQmCC");
    QTemporaryFile standardError;
    ASSERT_TRUE(standardError.open());
    // Writes out what was buffered before the switch, so that earlier output still goes to the
    // real standard error.
    std::fflush(stderr);
    // Keeps a second descriptor for the real standard error. The redirection works on the
    // descriptor itself, because libraries that write there directly would bypass Qt's handler.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(standardError.handle(), STDERR_FILENO);
    QStringList messages;
    capturedMessages = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    qm::Logger::clear();
    const auto records = parse(document(QStringLiteral("<image id='i' width='100' height='100' href='%1'/>"
                                                       "<image id='j' width='10' height='10' href='%1'/>"
                                                       "<rect width='5' height='5' fill='red'/>")
                                            .arg(png)));
    // The handler, the pointer and the descriptor are all put back before the first assertion. An
    // early exit would otherwise leave later messages going to a list that no longer exists.
    qInstallMessageHandler(previous);
    capturedMessages = nullptr;
    // Output still buffered from the import belongs to the redirected stretch, so it is written
    // out before the descriptor changes back.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ASSERT_TRUE(records);
    // The red rectangle comes after both images, so finding it last shows that the import went on
    // past them.
    EXPECT_EQ(records->back().recordClass, SVGRecordClass::Rectangle);
    EXPECT_FALSE(records->back().fillImage);
    // Both images hold the same data, but the message names i alone: the failure is remembered,
    // and j doesn't report it again.
    EXPECT_EQ(qm::Logger::messages(), QStringList(QStringLiteral("SVG image \"i\" is not readable: The image is too large: "
                                                                "2147483647 × 2147483647 pixels.")));
    // The log passes its lines on through Qt's messages, so the handler sees them too. Equality
    // means that Qt's own image code added none.
    EXPECT_EQ(messages, qm::Logger::messages());
    EXPECT_TRUE(standardError.readAll().isEmpty());
}
