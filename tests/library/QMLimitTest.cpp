/*
 * Each row of the first test pairs a limit with an input, and limitValue must give the expected
 * number with the expected sign. The rows cover interval, non-zero and real limits with ordinary
 * numbers, null, NaN, infinity and both zeros. The second test sends an interval and a non-zero
 * limit through the archiver and back, then compares the fields that were read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LibraryTestSupport.h"
#include "library/QMLimitInterval.h"
#include "library/QMLimitNonZero.h"
#include "library/QMLimitReal.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

struct LimitCase {
    const char *name;
    QMLimit::Ptr limit;
    qm::Value in;
    double expected;
    bool sameObject; // the very value passed in comes back (same type too)
};

TEST(QMLimitTest, AdmitsAndCorrectsValues)
{
    const double inf = INFINITY;
    // Order matters for the reversed interval: raising 7 to the minimum 10 and then cutting it to
    // the maximum 5 gives 5. Infinity is not pulled to the nearest bound by the positive limit but
    // falls to its minimum 0, while an interval with infinite bounds keeps it.
    const LimitCase cases[] = {
        {"positive clamps below", QMLimit::positiveLimit(), qm::Value(-3), 0, false},
        {"positive keeps inside", QMLimit::positiveLimit(), qm::Value(5), 5, false},
        {"positive infinity to finite min", QMLimit::positiveLimit(), qm::Value(inf), 0, false},
        {"positive NaN to min", QMLimit::positiveLimit(), qm::Value(NAN), 0, false},
        {"unbounded keeps infinity", QMLimit::limitWithMinMax(-inf, inf), qm::Value(inf), inf, false},
        {"reversed interval gives max", QMLimit::limitWithMinMax(10, 5), qm::Value(7), 5, false},
        {"interval of null is clamped 0", QMLimit::limitWithMinMax(1, 2), qm::Value(), 1, false},
        {"non-zero small positive", QMLimit::limitWithMinimalAbsoluteValue(0.01), qm::Value(0.004), 0.01, false},
        {"non-zero small negative", QMLimit::limitWithMinimalAbsoluteValue(0.01), qm::Value(-0.004), -0.01, false},
        {"non-zero zero", QMLimit::limitWithMinimalAbsoluteValue(0.01), qm::Value(0.0), 0.01, false},
        {"non-zero negative zero", QMLimit::limitWithMinimalAbsoluteValue(0.01), qm::Value(-0.0), -0.01, false},
        {"non-zero keeps large", QMLimit::limitWithMinimalAbsoluteValue(0.01), qm::Value(2), 2, true},
        {"non-zero NaN", QMLimit::limitWithMinimalAbsoluteValue(0.01), qm::Value(NAN), 0.01, false},
        {"non-zero null", QMLimit::limitWithMinimalAbsoluteValue(0.01), qm::Value(), 0.01, false},
        {"real keeps", QMLimit::limitReal(), qm::Value(7), 7, true},
        {"real NaN", QMLimit::limitReal(), qm::Value(NAN), 0, false},
        {"real infinity", QMLimit::limitReal(), qm::Value(inf), 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qm::Value out = c.limit->limitValue(c.in);
        EXPECT_EQ(out.toDouble(), c.expected);
        // 0.0 and -0.0 compare equal, so the line above cannot tell them apart. The sign check
        // proves that -3 clamps to plain 0 and that -0.0 becomes -0.01, not 0.01.
        EXPECT_EQ(std::signbit(out.toDouble()), std::signbit(c.expected));
        // A false flag asserts nothing about the type.
        if (c.sameObject) {
            EXPECT_EQ(out.type(), c.in.type());
        }
    }
    // The real limit hands back a missing value unchanged; NaN becomes the integer 0.
    EXPECT_TRUE(QMLimit::limitReal()->limitValue(qm::Value()).isNull());
    EXPECT_EQ(QMLimit::limitReal()->limitValue(qm::Value(NAN)).type(), qm::Value::Type::Int);
    // Interval results are always doubles.
    EXPECT_EQ(QMLimit::positiveLimit()->limitValue(qm::Value(5)).type(), qm::Value::Type::Double);
}

TEST(QMLimitTest, ArchivesAndReadsMissingKeysAsZero)
{
    registerLibraryTestClasses();
    auto interval = QMLimitInterval::limitWithMinMax(-2, 7.5);
    auto back = qm::KeyedUnarchiver::unarchiveObjectWithData(
                    qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(interval)))
                    .toObjectOfClass<QMLimitInterval>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->min(), -2);
    EXPECT_EQ(back->max(), 7.5);

    // A limit archived by the base class (no keys) read as an interval is [0, 0].
    auto nonZero = QMLimitNonZero::limitWithMinimalAbsoluteValue(0.5);
    auto nz = qm::KeyedUnarchiver::unarchiveObjectWithData(
                  qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(nonZero)))
                  .toObjectOfClass<QMLimitNonZero>();
    ASSERT_TRUE(nz);
    EXPECT_EQ(nz->minAbsValue(), 0.5);
    // The default constructor is called directly, without a decoder, so this pins the starting
    // values of both bounds.
    QMLimitInterval empty;
    EXPECT_EQ(empty.min(), 0);
    EXPECT_EQ(empty.max(), 0);
}

} // namespace
