#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "common/ExternalTool.h"
#include "PathModelSupport.h"
#include "graphics/QMArchivedBezierPath.h"
#include "graphics/QMPath.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

using namespace pathmodel;
using qm::ArchiveValue;
using qm::BezierPath;

namespace {

// Writes whatever keys a test wants under the class name "QMPath", for archives of older
// versions and for damaged ones.
class HandMadePath : public qm::Archivable {
public:
    explicit HandMadePath(std::function<void(qm::KeyedArchiver &)> write) : m_write(std::move(write)) {}
    // The archive records this name, so the unarchiver creates a real QMPath from the keys and not
    // another object of this class.
    QString archiveClassName() const override { return QStringLiteral("QMPath"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override { m_write(coder); }
    // Nothing to read here, since decoding ends up in QMPath.
    void initWithCoder(qm::KeyedUnarchiver &) override {}

private:
    std::function<void(qm::KeyedArchiver &)> m_write;
};

QByteArray archive(const ArchiveValue &root)
{
    return qm::KeyedArchiver::archivedDataWithRootObject(root);
}

// The classes have to be registered before decoding so that the class names in the archive can be
// resolved. Each call registers them again, so a test can run alone or in any order.
std::shared_ptr<QMPath> read(const QByteArray &data)
{
    QMPath::registerArchiveClasses();
    return qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMPath>();
}

// Runs the callback while archiving and then decodes the result. An ArchiveError from decoding
// passes through to the caller, which the tests of damaged archives depend on.
std::shared_ptr<QMPath> readHandMadePath(std::function<void(qm::KeyedArchiver &)> write)
{
    return read(archive(ArchiveValue(std::make_shared<HandMadePath>(std::move(write)))));
}

// Builds one inner array per contour from the pointers as given. A pointer listed twice therefore
// stands for one object at two places, which the tests of repeated identifiers use.
ArchiveValue contoursValue(const std::vector<std::vector<std::shared_ptr<QMPathPoint>>> &contours)
{
    ArchiveValue::Array items;
    for (const auto &c : contours)
        items.push_back(ArchiveValue::arrayOf(c));
    return ArchiveValue::array(items);
}

ArchiveValue flagsValue(std::initializer_list<bool> flags)
{
    ArchiveValue::Array items;
    for (bool f : flags)
        items.emplace_back(f);
    return ArchiveValue::array(items);
}

// The counts are asserted before the loops because the indices of a are also used on b. A failed
// ASSERT leaves only this helper, so the calling test carries on after it.
void expectSamePoints(const QMPath &a, const QMPath &b)
{
    ASSERT_EQ(a.numberOfContours(), b.numberOfContours());
    for (std::int64_t c = 0; c < a.numberOfContours(); ++c) {
        EXPECT_EQ(a.contourIsClosed(c), b.contourIsClosed(c));
        ASSERT_EQ(a.numberOfPointsInContour(c), b.numberOfPointsInContour(c));
        for (std::int64_t i = 0; i < a.numberOfPointsInContour(c); ++i)
            EXPECT_TRUE(a.pathPointAtIndex(i, c)->isEqualToPathPoint(*b.pathPointAtIndex(i, c))) << c << "/" << i;
    }
}

} // namespace

TEST(QMPathArchive, RoundTripKeepsContoursFlagsAndCounter)
{
    // The coordinates mix very small, large and fractional values, so a loss of digits in the
    // number text would show up as unequal points.
    auto path = makePath({{{pt(0, 0.1, -2, {1e-9, 3}, {-4, 0.5}), pt(1, 10, 1e7)}, true},
                          polyline({{3, 3}, {4, 4}, {5, 3}}, false, 2)});
    // The greatest identifier is 4, so a counter of 40 shows that reading keeps a higher value and
    // does not recompute it as 5.
    path->setAvailablePathPointIdentifier(40);
    // Selects a point so that the empty selection after reading proves that the selection is not
    // archived.
    path->selectPathPointAtIndex(1, 1, 0);
    auto back = read(archive(ArchiveValue(path)));
    ASSERT_TRUE(back);
    expectSamePoints(*back, *path);
    EXPECT_EQ(back->availablePathPointIdentifier(), 40);
    EXPECT_TRUE(back->selectedPathPoints().empty());
    EXPECT_FALSE(back->contoursAlignment());
    EXPECT_TRUE(back->identifiersDuplicatedWhenRead().empty());
}

TEST(QMPathArchive, ArchiveReadsInPythonsPlistlib)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 missing";
    auto path = makePath({{{pt(7, 1.5, -2, {0.25, 0}), pt(8, 3, 4)}, true}});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("path.plist"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(archive(ArchiveValue(path)));
    // Closing flushes the buffered bytes; without it Python could read an incomplete file.
    out.close();
    // Follows the references by hand, as an independent reader of the layout.
    const char *script = R"(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    p = plistlib.load(f)
assert p['$archiver'] == 'NSKeyedArchiver', p['$archiver']
objs = p['$objects']
def val(x): return objs[x.data] if isinstance(x, plistlib.UID) else x
root = val(p['$top']['root'])
print(val(root['$class'])['$classname'])
print(val(root['availablePathPointIdentifier']))
contours = val(root['contours'])['NS.objects']
flags = [val(f) for f in val(root['contoursClosedStatus'])['NS.objects']]
print(len(contours), flags)
for c in contours:
    for ref in val(c)['NS.objects']:
        point = val(ref)
        print(val(point['$class'])['$classname'], val(point['identifier']), val(point['position']),
              val(point['enteringControlPoint']), val(point['exitingControlPoint']))
)";
    QString errors;
    const QString output =
        QString::fromUtf8(qmtest::runTool(python, {QStringLiteral("-c"), QString::fromLatin1(script), file}, {}, &errors));
    ASSERT_TRUE(errors.isEmpty()) << errors.toStdString();
    // The 9 is the counter, one above the greatest identifier 8. Positions and handles are stored
    // as text in braces, and a handle that was not set is written as {0, 0}.
    EXPECT_EQ(output, QStringLiteral("QMPath\n9\n1 [True]\n"
                                     "QMPathPoint 7 {1.5, -2} {0.25, 0} {0, 0}\n"
                                     "QMPathPoint 8 {3, 4} {0, 0} {0, 0}\n"));
}

TEST(QMPathArchive, OldArchivesConvertTheirPlatformPathAndContinueTheCounter)
{
    BezierPath outline;
    outline.moveTo(Point(0, 0));
    outline.lineTo(Point(10, 0));
    outline.curveTo(Point(10, 10), Point(12, 2), Point(12, 8));
    outline.closePath();
    outline.moveTo(Point(20, 0));
    outline.lineTo(Point(30, 0));
    // Only the platform path is stored, without contours or flags, so reading has to derive
    // points, closed state and identifiers from the outline.
    auto path = readHandMadePath([&](qm::KeyedArchiver &coder) {
        coder.encodeObject(ArchiveValue(std::make_shared<QMArchivedBezierPath>(outline)), QStringLiteral("bezierPath"));
        coder.encodeObject(ArchiveValue::array({ArchiveValue::array({Point(1, 0), Point(2, 1), Point(0, 0)}),
                                                ArchiveValue::array({Point(1, 0), Point(2, 2)})}),
                           QStringLiteral("contoursAlignment"));
    });
    ASSERT_TRUE(path);
    ASSERT_EQ(path->numberOfContours(), 2);
    EXPECT_TRUE(path->contourIsClosed(0));
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{0, 1, 2}));
    // Numbering runs on across contours: the first one takes 0 to 2, so the second starts at 3.
    EXPECT_EQ(ids(*path, 1), (std::vector<std::int64_t>{3, 4}));
    // Handles are offsets from their point: the curve's first control point (12, 2) minus the
    // position (10, 0) gives (2, 2).
    EXPECT_EQ(path->pathPointAtIndex(1, 0)->exitingControlPoint(), Point(2, 2));
    ASSERT_TRUE(path->contoursAlignment());
    EXPECT_EQ((*path->contoursAlignment())[0][1], Point(2, 1));
    // The archive had no counter: new points must not reuse 0 … 4.
    EXPECT_EQ(path->nextAvailablePathPointIdentifier(), 5);
}

TEST(QMPathArchive, AnArchiveWithoutOutlineIsAnEmptyPath)
{
    auto path = readHandMadePath([](qm::KeyedArchiver &coder) { coder.encodeInteger(3, QStringLiteral("availablePathPointIdentifier")); });
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->isEmpty());
    EXPECT_EQ(path->availablePathPointIdentifier(), 3);
    EXPECT_FALSE(path->contoursAlignment());
}

TEST(QMPathArchive, CounterBelowTheIdentifiersIsRaised)
{
    auto path = readHandMadePath([](qm::KeyedArchiver &coder) {
        coder.encodeInteger(1, QStringLiteral("availablePathPointIdentifier"));
        coder.encodeObject(contoursValue({{pt(4, 0, 0), pt(9, 1, 1)}}), QStringLiteral("contours"));
        coder.encodeObject(flagsValue({false}), QStringLiteral("contoursClosedStatus"));
    });
    // The stored counter of 1 would soon hand out 4 and 9 again, so reading lifts it to one above
    // the greatest identifier.
    EXPECT_EQ(path->nextAvailablePathPointIdentifier(), 10);
}

TEST(QMPathArchive, RepeatedIdentifiersGetFreshOnes)
{
    // An old duplicated point: the same object at both ends of one contour, and an id shared by
    // points of two contours.
    auto shared = pt(2, 5, 5, {1, 0}, {0, 1});
    auto path = readHandMadePath([&](qm::KeyedArchiver &coder) {
        coder.encodeInteger(6, QStringLiteral("availablePathPointIdentifier"));
        coder.encodeObject(contoursValue({{shared, pt(3, 6, 6), shared}, {pt(3, 9, 9), pt(5, 0, 0)}}), QStringLiteral("contours"));
        coder.encodeObject(flagsValue({false, true}), QStringLiteral("contoursClosedStatus"));
    });
    ASSERT_TRUE(path);
    // The first use of an identifier keeps it and later ones draw from the counter, which starts
    // at 6. The second 2 becomes 6, then the 3 in the other contour becomes 7, while 5 is still
    // unused and stays. The first point must remain 2 although the archive holds one object for
    // both ends, so the renumbered end has to be a separate point.
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{2, 3, 6}));
    EXPECT_EQ(ids(*path, 1), (std::vector<std::int64_t>{7, 5}));
    EXPECT_TRUE(path->pathPointAtIndex(2, 0)->isEqualToPathPoint(QMPathPoint(6, Point(5, 5), Point(1, 0), Point(0, 1))));
    // Each pair holds the old identifier and its replacement, in reading order. The list stays
    // until it is cleared.
    EXPECT_EQ(path->identifiersDuplicatedWhenRead(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 6}, {3, 7}}));
    EXPECT_EQ(path->nextAvailablePathPointIdentifier(), 8);
    path->clearIdentifiersDuplicatedWhenRead();
    EXPECT_TRUE(path->identifiersDuplicatedWhenRead().empty());
}

TEST(QMPathArchive, ExtremeIdentifiersStayUsable)
{
    auto path = readHandMadePath([&](qm::KeyedArchiver &coder) {
        coder.encodeInteger(INT64_MIN, QStringLiteral("availablePathPointIdentifier"));
        coder.encodeObject(contoursValue({{pt(INT64_MAX, 0, 0), pt(INT64_MAX, 1, 1), pt(0, 2, 2), pt(INT64_MIN, 3, 3)}}),
                           QStringLiteral("contours"));
    });
    ASSERT_TRUE(path);
    // Nothing fits above INT64_MAX, so the repeated one cannot simply take the next higher number.
    // It gets 1 and not 0, because 0 belongs to a point that comes later: the identifiers in use
    // must be known before the first replacement is chosen.
    EXPECT_EQ(ids(*path, 0), (std::vector<std::int64_t>{INT64_MAX, 1, 0, INT64_MIN}));
    EXPECT_EQ(path->nextAvailablePathPointIdentifier(), 2);
    // Missing flags read as open.
    EXPECT_FALSE(path->contourIsClosed(0));
}

TEST(QMPathArchive, FlagsAreMatchedToTheContours)
{
    auto path = readHandMadePath([&](qm::KeyedArchiver &coder) {
        coder.encodeObject(contoursValue({{pt(0, 0, 0), pt(1, 1, 1)}}), QStringLiteral("contours"));
        // Three flags meet one contour. The integer 1 reads as true, and the two surplus flags are
        // dropped.
        coder.encodeObject(ArchiveValue::array({ArchiveValue(1), ArchiveValue(false), ArchiveValue(true)}),
                           QStringLiteral("contoursClosedStatus"));
    });
    ASSERT_EQ(path->contoursClosedStatus(), (std::vector<bool>{true}));
}

TEST(QMPathArchive, ManyPointsReadBack)
{
    std::vector<std::shared_ptr<QMPathPoint>> points;
    for (int i = 0; i < 4000; ++i)
        points.push_back(pt(i, i, i % 7));
    auto one = pt(0, 1, 1);
    // Identifier 0 already belongs to the first point of the other contour, so even the first of
    // these 4000 entries counts as a repeat. That is why 4000 replacements are expected and not
    // 3999.
    std::vector<std::shared_ptr<QMPathPoint>> repeated(4000, one);
    auto path = readHandMadePath([&](qm::KeyedArchiver &coder) {
        coder.encodeObject(contoursValue({points, repeated}), QStringLiteral("contours"));
        coder.encodeObject(flagsValue({true, false}), QStringLiteral("contoursClosedStatus"));
    });
    ASSERT_TRUE(path);
    EXPECT_EQ(path->numberOfPathPointsInAllContours(), 8000);
    EXPECT_EQ(path->identifiersDuplicatedWhenRead().size(), 4000u);
    // The set drops equal values, so a size of 8000 proves that no identifier occurs twice across
    // the two contours.
    std::set<std::int64_t> all;
    for (std::int64_t c = 0; c < 2; ++c)
        for (std::int64_t id : ids(*path, c))
            all.insert(id);
    EXPECT_EQ(all.size(), 8000u);
}

TEST(QMPathArchive, SharedContoursCannotMultiplyIntoMillionsOfPoints)
{
    std::vector<std::shared_ptr<QMPathPoint>> points;
    for (int i = 0; i < 1000; ++i)
        points.push_back(pt(i, i, 0));
    const ArchiveValue contour = ArchiveValue::arrayOf(points);
    // Repeating one contour of 1000 points 5000 times asks for 5,000,000 points, although only
    // 1000 point objects exist.
    const ArchiveValue contours = ArchiveValue::array(ArchiveValue::Array(5000, contour));
    try {
        readHandMadePath([&](qm::KeyedArchiver &coder) { coder.encodeObject(contours, QStringLiteral("contours")); });
        ADD_FAILURE() << "read five million points";
    } catch (const qm::ArchiveError &e) {
        // The text is checked as well, because an ArchiveError for some other reason would not
        // prove that the limit on points took effect.
        EXPECT_TRUE(e.message().contains(QStringLiteral("more than"))) << e.message().toStdString();
    }
}

TEST(QMPathArchive, DamagedArchivesAreErrors)
{
    struct Case {
        const char *name;
        std::function<void(qm::KeyedArchiver &)> write;
    } cases[] = {
        {"contours not an array", [](qm::KeyedArchiver &c) { c.encodeObject(ArchiveValue(QStringLiteral("x")), QStringLiteral("contours")); }},
        {"a contour not an array", [](qm::KeyedArchiver &c) { c.encodeObject(ArchiveValue::array({ArchiveValue(3)}), QStringLiteral("contours")); }},
        {"a point of another class",
         [](qm::KeyedArchiver &c) {
             // A QMPath is a class the archive can decode, so the error must come from checking
             // the type of the element.
             c.encodeObject(ArchiveValue::array({ArchiveValue::array({ArchiveValue(std::make_shared<QMPath>())})}),
                            QStringLiteral("contours"));
         }},
        {"a nil point",
         [](qm::KeyedArchiver &c) {
             c.encodeObject(ArchiveValue::array({ArchiveValue::array({ArchiveValue::null()})}), QStringLiteral("contours"));
         }},
        {"a flag that is no number",
         [](qm::KeyedArchiver &c) {
             // The contour itself is sound, which leaves the flag as the only cause for an error.
             // Text is refused even if it reads like a yes, whereas the number 1 is accepted as a
             // flag.
             c.encodeObject(contoursValue({{pt(0, 0, 0)}}), QStringLiteral("contours"));
             c.encodeObject(ArchiveValue::array({ArchiveValue(QStringLiteral("YES"))}), QStringLiteral("contoursClosedStatus"));
         }},
        {"an outline of another class",
         [](qm::KeyedArchiver &c) { c.encodeObject(ArchiveValue(pt(0, 0, 0)), QStringLiteral("bezierPath")); }},
        {"alignment codes out of range",
         [](qm::KeyedArchiver &c) {
             // Alignment codes are stored as the coordinates of points. 1e300 fits no integer
             // type, and converting such a double is undefined in C++, so the range has to be
             // checked before the conversion. The error is also due when the archive has no
             // contours.
             c.encodeObject(ArchiveValue::array({ArchiveValue::array({Point(1e300, 0)})}), QStringLiteral("contoursAlignment"));
         }},
        {"alignment that is no point",
         [](qm::KeyedArchiver &c) {
             c.encodeObject(ArchiveValue::array({ArchiveValue::array({ArchiveValue(2)})}), QStringLiteral("contoursAlignment"));
         }},
    };
    for (const Case &c : cases)
        EXPECT_THROW(readHandMadePath(c.write), qm::ArchiveError) << c.name;
}

TEST(QMPathArchive, OldOutlineSegments)
{
    BezierPath p;
    p.moveTo(Point(1, 2));
    // The end point comes first in the argument list, followed by the two control points.
    p.curveTo(Point(7, 8), Point(3, 4), Point(5, 6));
    p.lineTo(Point(-1, 0.5));
    p.closePath();
    p.setWindingRule(qm::WindingRule::EvenOdd);
    const QByteArray segments = QMArchivedBezierPath::segmentsFromBezierPath(p);
    // Each element takes one type byte plus 16 bytes for each of its points: 17 for the move, 49
    // for the curve, 17 for the line and 1 for the close, 84 in all. That leaves no room for the
    // winding rule, so the next check compares elements only.
    EXPECT_EQ(segments.size(), 1 + 16 + 1 + 48 + 1 + 16 + 1);
    EXPECT_EQ(QMArchivedBezierPath::bezierPathFromSegments(segments).elements(), p.elements());

    QMPath::registerArchiveClasses();
    auto back = qm::KeyedUnarchiver::unarchiveObjectWithData(archive(ArchiveValue(std::make_shared<QMArchivedBezierPath>(p))))
                    .toObjectOfClass<QMArchivedBezierPath>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bezierPath(), p);

    QByteArray nan = QMArchivedBezierPath::segmentsFromBezierPath(p);
    const double notANumber = NAN;
    // Byte 0 is the type of the move, so its x coordinate fills bytes 1 to 8. Copying bytes avoids
    // writing a double at an odd address.
    std::memcpy(nan.data() + 1, &notANumber, 8);
    // Cutting 3 bytes removes the close and leaves the line with 14 of its 16 coordinate bytes.
    // The other two inputs are a lone byte 7 and a coordinate that is not a number.
    for (const QByteArray &damaged : {segments.left(segments.size() - 3), QByteArray("\x07", 1), nan})
        EXPECT_THROW(QMArchivedBezierPath::bezierPathFromSegments(damaged), qm::ArchiveError);
}
