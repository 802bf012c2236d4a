/*
 * Checks how a Value converts to basic types, how it compares with other Values, and how
 * ValueTraits turns it into typed C++ values and back. Conversions through the Value's own methods
 * give a fallback such as 0 or false, while ValueTraits returns an empty optional for a mismatch.
 * The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Value.h"
#include "platform/ValueTraits.h"

using namespace qm;

TEST(Value, NumbersConvertLikeThePlatformsNumbers)
{
    struct Case {
        Value value;
        bool b;
        std::int64_t i;
        double d;
        QString s;
    };
    // Text is read by prefix, separately for each target: "  -12.5e1xyz" gives the integer -12,
    // because reading stops at the point, but the double -125, because the exponent counts. In the
    // same way "1e999" is the integer 1 and an infinite double. Doubles outside the 64-bit range
    // clamp to its ends, and NaN is true yet converts to 0.
    const Case cases[] = {
        {Value(true), true, 1, 1, "1"},
        {Value(-3), true, -3, -3, "-3"},
        {Value(2.75), true, 2, 2.75, "2.75"},
        {Value(-2.75), true, -2, -2.75, "-2.75"},
        {Value(1e300), true, INT64_MAX, 1e300, "1e+300"},
        {Value(-1e300), true, INT64_MIN, -1e300, "-1e+300"},
        {Value(std::nan("")), true, 0, std::nan(""), "nan"},
        {Value(0.1), true, 0, 0.1, "0.1"},
        {Value("  -12.5e1xyz"), true, -12, -125, "  -12.5e1xyz"},
        {Value("YES"), true, 0, 0, "YES"},
        {Value("no"), false, 0, 0, "no"},
        {Value("00"), false, 0, 0, "00"},
        {Value("99999999999999999999"), true, INT64_MAX, 1e20, "99999999999999999999"},
        {Value("1e999"), true, 1, HUGE_VAL, "1e999"},
        {Value("inf"), false, 0, 0, "inf"},
        {Value(), false, 0, 0, QString()},
        {Value(Point(1, 2)), false, 0, 0, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.s.toStdString());
        EXPECT_EQ(c.value.toBool(), c.b);
        EXPECT_EQ(c.value.toInt(), c.i);
        // NaN compares unequal to itself, so EXPECT_EQ could not pass for that row.
        if (std::isnan(c.d))
            EXPECT_TRUE(std::isnan(c.value.toDouble()));
        else
            EXPECT_EQ(c.value.toDouble(), c.d);
        EXPECT_EQ(c.value.toString(), c.s);
    }
}

TEST(Value, EqualityAcrossKinds)
{
    auto o = std::make_shared<Object>();
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_EQ(Value(Rect(1, 2, 3, 4)), Value(Rect(1, 2, 3, 4)));
    EXPECT_NE(Value(Point(1, 2)), Value(Size(1, 2)));
    EXPECT_EQ(Value(o), Value(o));
    EXPECT_NE(Value(o), Value(std::make_shared<Object>()));
    // Lists compare element by element with the same rules as single values, so 1 matches 1.0
    // inside a list too.
    EXPECT_EQ(Value(ValueList{1, "a"}), Value(ValueList{1.0, "a"}));
    EXPECT_NE(Value(ValueList{1}), Value(ValueList{1, 2}));
    EXPECT_EQ(Value(ValueMap{{"k", 1}}), Value(ValueMap{{"k", 1}}));
    EXPECT_TRUE(Value(std::shared_ptr<Object>()).isNull()); // a null object is nil
    EXPECT_TRUE(Value().toList().empty());
}

TEST(Value, TraitsSaturateAndRefuseMismatches)
{
    // Numbers beyond the target type clamp to its nearest limit instead of wrapping: -5 becomes 0u
    // and 300.0 becomes 255.
    EXPECT_EQ(ValueTraits<int>::fromValue(Value(1e12)), std::numeric_limits<int>::max());
    EXPECT_EQ(ValueTraits<unsigned>::fromValue(Value(-5)), 0u);
    EXPECT_EQ(ValueTraits<std::uint8_t>::fromValue(Value(300.0)), 255);
    EXPECT_EQ(ValueTraits<std::uint64_t>::fromValue(Value(1e30)), std::numeric_limits<std::uint64_t>::max());
    EXPECT_FALSE(ValueTraits<Point>::fromValue(Value(1)));
    EXPECT_FALSE(ValueTraits<QString>::fromValue(Value(1)));
    // Nil is accepted as a string, whereas the number on the line before is refused rather than
    // formatted.
    EXPECT_EQ(ValueTraits<QString>::fromValue(Value()), QString());
    // One element that does not convert refuses the whole list; no partial vector comes back.
    EXPECT_FALSE(ValueTraits<std::vector<int>>::fromValue(Value(ValueList{1, Point()})));
    EXPECT_EQ(ValueTraits<std::vector<int>>::fromValue(Value(ValueList{1, 2.5})), (std::vector<int>{1, 2}));

    // A repeated element keeps its first position, so b, a, b becomes b, a, and converting back
    // yields that shortened list.
    auto set = ValueTraits<OrderedSet<QString>>::fromValue(Value(ValueList{"b", "a", "b"}));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->values(), (std::vector<QString>{"b", "a"}));
    EXPECT_EQ(ValueTraits<OrderedSet<QString>>::toValue(*set), Value(ValueList{"b", "a"}));

    // The object's runtime type decides: a plain Object is refused as Derived, though both are
    // stored as objects.
    struct Derived : Object {};
    auto plain = std::make_shared<Object>();
    EXPECT_FALSE(ValueTraits<std::shared_ptr<Derived>>::fromValue(Value(plain)));
    auto d = std::make_shared<Derived>();
    EXPECT_EQ(*ValueTraits<std::shared_ptr<Derived>>::fromValue(Value(d)), d);
    EXPECT_EQ(ValueTraits<Derived *>::toValue(d.get()).toObject(), d);
}
