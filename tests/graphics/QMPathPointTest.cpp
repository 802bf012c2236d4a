/*
 * Checks the path point, an immutable value with an identifier, a position and two handles stored
 * relative to that position. The first tests cover its factories, the copies made by changing a
 * field and the tolerance for absent handles. The rest send points through the keyed archiver and
 * back, using a stand-alone archivable that writes chosen keys under the same class name, to see
 * how incomplete and damaged archives are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "graphics/QMPath.h"
#include "graphics/QMPathPoint.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

using qm::Point;

namespace {

// Writes the given keys under the class name "QMPathPoint", to make archives the system
// itself never writes.
class HandMadePathPoint : public qm::Archivable {
public:
    // Must be set before the object is archived, since encodeWithCoder calls it unconditionally
    // and an empty std::function throws when called.
    std::function<void(qm::KeyedArchiver &)> write;
    QString archiveClassName() const override { return QStringLiteral("QMPathPoint"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override { write(coder); }
    void initWithCoder(qm::KeyedUnarchiver &) override {}
};

// Registers the archive classes before decoding, as the reader has to turn the class name in the
// data into a type. An ArchiveError from the reader passes through to the caller, which the tests
// for damaged archives depend on.
std::shared_ptr<QMPathPoint> roundTrip(const qm::ArchiveValue &root)
{
    QMPath::registerArchiveClasses();
    const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(root);
    return qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMPathPoint>();
}

std::shared_ptr<QMPathPoint> readHandMadePoint(std::function<void(qm::KeyedArchiver &)> write)
{
    auto point = std::make_shared<HandMadePathPoint>();
    point->write = std::move(write);
    return roundTrip(qm::ArchiveValue(point));
}

} // namespace

TEST(QMPathPoint, ZeroPointHasItsIdentifierAndNoHandles)
{
    auto p = QMPathPoint::zeroPathPointWithId(7);
    EXPECT_EQ(p->identifier(), 7);
    EXPECT_EQ(p->position(), Point());
    EXPECT_EQ(p->enteringControlPoint(), Point());
    EXPECT_EQ(p->exitingControlPoint(), Point());
    // The absolute handles are the position plus the relative ones, so a zero handle lies on the
    // point itself.
    EXPECT_EQ(p->absoluteEnteringControlPoint(), p->position());
    EXPECT_EQ(p->absoluteExitingControlPoint(), p->position());
}

TEST(QMPathPoint, HandlesMoveWithThePosition)
{
    auto p = QMPathPoint::pathPointWithId(3, Point(10, 10), Point(-5, 0), Point(2, 1));
    auto moved = p->pathPointByChangingPosition(Point(20, 0));
    // The relative handles stay as they were: (20, 0) + (-5, 0) gives (15, 0), and (20, 0) + (2,
    // 1) gives (22, 1).
    EXPECT_EQ(moved->absoluteEnteringControlPoint(), Point(15, 0));
    EXPECT_EQ(moved->absoluteExitingControlPoint(), Point(22, 1));
    EXPECT_EQ(moved->identifier(), 3);
    // The original is untouched: points never change.
    EXPECT_EQ(p->position(), Point(10, 10));
}

TEST(QMPathPoint, ChangedCopiesKeepIdentifierAndUntouchedFields)
{
    auto p = QMPathPoint::pathPointWithId(42, Point(1, 2), Point(3, 4), Point(5, 6));
    auto e = p->pathPointByChangingEnteringControlPoint(Point(-1, -1));
    EXPECT_TRUE(e->isEqualToPathPoint(QMPathPoint(42, Point(1, 2), Point(-1, -1), Point(5, 6))));
    auto x = p->pathPointByChangingExitingControlPoint(Point(-2, -2));
    EXPECT_TRUE(x->isEqualToPathPoint(QMPathPoint(42, Point(1, 2), Point(3, 4), Point(-2, -2))));
    auto all = p->pathPointByChangingPositionEnteringControlPointExitingControlPoint(Point(9, 9), Point(), Point(1, 0));
    EXPECT_TRUE(all->isEqualToPathPoint(QMPathPoint(42, Point(9, 9), Point(), Point(1, 0))));
    auto swapped = p->pathPointBySwappingHandles();
    EXPECT_EQ(swapped->enteringControlPoint(), Point(5, 6));
    EXPECT_EQ(swapped->exitingControlPoint(), Point(3, 4));
    // Swapping twice must give back the starting point, identifier and position included.
    EXPECT_TRUE(swapped->pathPointBySwappingHandles()->isEqualToPathPoint(*p));
}

TEST(QMPathPoint, CopyIsTheSameObject)
{
    auto p = QMPathPoint::pathPointWithId(1, Point(1, 1), Point(), Point());
    // Sharing one object is enough for a copy because a point can't change after it is made.
    EXPECT_EQ(QMPathPoint::copy(p).get(), p.get());
}

TEST(QMPathPoint, ZeroHandleTolerance)
{
    // The tolerance applies to each coordinate, not to the length: this handle is about 0.00127
    // long and still counts as zero. The limit itself, 0.001, is already outside.
    EXPECT_TRUE(QMPathPoint::isZeroHandle(Point(0.0009, -0.0009)));
    EXPECT_FALSE(QMPathPoint::isZeroHandle(Point(0.001, 0)));
    EXPECT_FALSE(QMPathPoint::isZeroHandle(Point(0, -0.002)));
}

TEST(QMPathPoint, ArchiveReproducesAllFieldsExactly)
{
    // The identifier is -(2^53 + 1), which a double can't hold, so it would come back altered if
    // it were stored as a floating-point number. 0.1 and 1/3 need all their digits written to
    // return exactly.
    auto p = QMPathPoint::pathPointWithId(-9007199254740993LL, Point(0.1, -1e-300), Point(3.5e12, 1.0 / 3),
                                          Point(-0.0, 123456.789));
    auto back = roundTrip(qm::ArchiveValue(p));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqualToPathPoint(*p));
}

TEST(QMPathPoint, MissingKeysReadAsZero)
{
    // Writes the position alone; the identifier and both handles have no key in the archive.
    auto back = readHandMadePoint([](qm::KeyedArchiver &coder) { coder.encodePoint(Point(4, 5), QStringLiteral("position")); });
    ASSERT_TRUE(back);
    EXPECT_EQ(back->identifier(), 0);
    EXPECT_EQ(back->position(), Point(4, 5));
    EXPECT_EQ(back->enteringControlPoint(), Point());
    EXPECT_EQ(back->exitingControlPoint(), Point());
}

TEST(QMPathPoint, CoordinatesThatAreNotFiniteAreADamagedArchive)
{
    for (const char *text : {"{nan, 1}", "{1, inf}", "{-inf, 0}"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(readHandMadePoint([text](qm::KeyedArchiver &coder) {
                         // Points are read from text of the form {x, y}, so a string in place of a
                         // point lets the test write values that encodePoint would not be given in
                         // normal use.
                         coder.encodeObject(qm::ArchiveValue(QString::fromLatin1(text)),
                                            QStringLiteral("enteringControlPoint"));
                     }),
                     qm::ArchiveError);
    }
    // A point that is not a point at all.
    EXPECT_THROW(readHandMadePoint([](qm::KeyedArchiver &coder) {
                     coder.encodeObject(qm::ArchiveValue(QStringLiteral("{1, 2, 3}")), QStringLiteral("position"));
                 }),
                 qm::ArchiveError);
}
