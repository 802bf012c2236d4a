// Evaluation of PLNode trees, the built-in functions, and values printed as expression text.
#include "expressions/PLNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "expressions/PLItemFactory.h"
#include "platform/NumberFormatter.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Built-in functions are found by exact, case-sensitive name. Surplus arguments are ignored, and
// an unknown name ends in an empty PLValue. evaluateInContext comes here only after the context
// has declined the name, so a context can replace a function listed here.
PLValue callNativeFunction(const QString &name, const std::vector<PLValue> &arguments)
{
    // A missing argument reads as 0, like every missing number.
    auto n = [&](size_t i) { return i < arguments.size() ? arguments[i].toNumber() : 0.0; };
    // A null result covers an absent argument, so makeGradient and makeShadow can reject it with
    // one test.
    auto item = [&](size_t i) { return i < arguments.size() ? arguments[i].toItem() : nullptr; };
    auto number = [](double v) { return PLValue::number(v); };
    PLItemFactory *factory = PLItemFactory::shared();

    if (name == QLatin1String("floor")) return number(std::floor(n(0)));
    if (name == QLatin1String("ceil")) return number(std::ceil(n(0)));
    if (name == QLatin1String("round")) return number(std::round(n(0)));
    // fmod keeps the sign of its operand, so frac(-1.25) gives -0.25, not 0.75.
    if (name == QLatin1String("frac")) return number(std::fmod(n(0), 1.0));
    // Angles are in degrees on the expression side and radians in the C++ library: sin(90)
    // computes 90 / 180 * kPi, half of pi, and yields 1.
    if (name == QLatin1String("sin")) return number(std::sin(n(0) / 180 * kPi));
    if (name == QLatin1String("cos")) return number(std::cos(n(0) / 180 * kPi));
    if (name == QLatin1String("tan")) return number(std::tan(n(0) / 180 * kPi));
    if (name == QLatin1String("sqrt")) return number(std::sqrt(n(0)));
    if (name == QLatin1String("abs")) return number(n(0) < 0 ? -n(0) : n(0));
    // Comparisons with NaN are false, so a NaN on either side makes min return its second argument
    // and max its first.
    if (name == QLatin1String("min")) return number(n(0) < n(1) ? n(0) : n(1));
    if (name == QLatin1String("max")) return number(n(1) > n(0) ? n(1) : n(0));
    if (name == QLatin1String("asin")) return number(std::asin(n(0)) * 180 / kPi);
    if (name == QLatin1String("acos")) return number(std::acos(n(0)) * 180 / kPi);
    // The vertical component comes first, as in the C++ function: atan2(1, 0) gives 90.
    if (name == QLatin1String("atan2")) return number(std::atan2(n(0), n(1)) * 180 / kPi);
    if (name == QLatin1String("makePoint")) return PLValue::point({n(0), n(1)});
    if (name == QLatin1String("makeSize")) return PLValue::size({n(0), n(1)});
    if (name == QLatin1String("makeRect")) return PLValue::rect({n(0), n(1), n(2), n(3)});
    if (name == QLatin1String("stringFromNumber"))
        return PLValue::string(PLNode::stringFromNumber(n(0)));
    // Components left out read as 0, alpha included, so makeColor(1, 0, 0) asks for a color with
    // alpha 0.
    if (name == QLatin1String("makeColor")) {
        if (!factory)
            return PLValue();
        qm::Color color;
        color.red = n(0);
        color.green = n(1);
        color.blue = n(2);
        color.alpha = n(3);
        color.space = qm::ColorSpace::CalibratedRGB;
        return PLValue::item(factory->colorWithName(QStringLiteral("fakeColor"), color));
    }
    // Both ends must be items. If either is null the call gives an empty value and the factory is
    // not asked for anything.
    if (name == QLatin1String("makeGradient")) {
        auto from = item(0), to = item(1);
        if (!factory || !from || !to)
            return PLValue();
        return PLValue::item(factory->gradientWithName(QStringLiteral("fakeGradient"), {from, to}, {0.0, 1.0}));
    }
    if (name == QLatin1String("makeShadow")) {
        auto color = item(0);
        if (!factory || !color)
            return PLValue();
        return PLValue::item(factory->shadowWithName(QStringLiteral("fakeShadow"), color, n(1), n(2), n(3), 1.0));
    }
    return PLValue();
}

} // namespace

QString PLNode::stringFromNumber(double value)
{
    // Rounded half away from zero; NaN reads as 0 and values past the 64-bit range clamp.
    return qm::NumberFormatter::qformat("%ld", std::round(value));
}

// Walks the tree recursively, choosing by tag how the subnodes combine. The context may be null:
// variables and context-supplied constants are then empty, and calls go straight to the built-in
// functions. An absent subnode evaluates to an empty value instead of failing.
PLValue PLNode::evaluateInContext(PLContextProtocol *context) const
{
    auto sub = [&](size_t i) { return i < m_subnodes.size() ? m_subnodes[i].get() : nullptr; };
    // Nothing is cached: each call walks the whole subtree again. Cases that need an operand twice
    // therefore keep it in a local.
    auto eval = [&](size_t i) { return sub(i) ? sub(i)->evaluateInContext(context) : PLValue(); };
    auto num = [&](size_t i) { return eval(i).toNumber(); };
    auto truth = [&](size_t i) { return eval(i).toBool(); };
    // Asks for the type a subnode is expected to have in this context, without using its evaluated
    // value. 0 stands for an absent subnode.
    auto subtype = [&](size_t i) { return sub(i) ? sub(i)->typeInContext(context) : 0; };
    const QString name = m_value.toString();

    switch (m_nodeTag) {
    case PLNodeVariable:
        return context ? context->valueForVariable(name) : PLValue();
    case PLNodeCall: {
        std::vector<PLValue> arguments;
        // Subnode 0 holds the function name, so arguments start at 1. They are all evaluated, left
        // to right, before it is decided who handles the call.
        for (size_t i = 1; i < m_subnodes.size(); ++i)
            arguments.push_back(eval(i));
        const QString function = sub(0) ? sub(0)->value().toString() : QString();
        if (context && context->hasFunction(function))
            return context->valueForFunction(function, arguments);
        return callNativeFunction(function, arguments);
    }
    case PLNodeConditional:
        // Only the chosen branch is evaluated, so the other one makes no context calls.
        return truth(0) ? eval(1) : eval(2);
    case PLNodeConstant: {
        auto info = constant(name);
        if (!info)
            return PLValue();
        // A constant listed without a value of its own is one the context has to supply. Without a
        // context it stays empty.
        if (info->value.isNone())
            return context ? context->valueForConstant(name) : PLValue();
        return info->value;
    }
    case PLNodeNumber:
    case PLNodeString:
        return m_value;
    case PLNodeAdd: {
        // The type of the left operand alone decides between sum and concatenation. With a number
        // on the left, the right side is converted with toNumber; otherwise both sides are joined
        // as text.
        if (subtype(0) == PLValueTypeNumber) {
            // C++ leaves the evaluation order of the two sides of + open. Storing the left value
            // first fixes it as left to right, which matters because operands may call into the
            // context. The arithmetic and comparison cases below do the same.
            const double left = num(0);
            return PLValue::number(left + num(1));
        }
        const PLValue left = eval(0);
        const PLValue right = eval(1);
        if (left.isNone())
            return PLValue();
        // A missing right operand adds nothing.
        return PLValue::string(left.toString() + right.toString());
    }
    case PLNodeSubtract: { double a = num(0); return PLValue::number(a - num(1)); }
    case PLNodeMultiply: { double a = num(0); return PLValue::number(a * num(1)); }
    // There is no test for a zero divisor. Floating-point division gives infinity for 1 / 0 and
    // NaN for 0 / 0, and numberExpression depends on this to write such values.
    case PLNodeDivide: { double a = num(0); return PLValue::number(a / num(1)); }
    // The result takes the sign of the left operand: -7 with divisor 3 gives -1.
    case PLNodeRemainder: { double a = num(0); return PLValue::number(std::fmod(a, num(1))); }
    case PLNodeNegate: return PLValue::number(-num(0));
    case PLNodeEqual:
    case PLNodeNotEqual: {
        const PLValue left = eval(0);
        const bool equal = left.isEqual(eval(1));
        return PLValue::boolean(m_nodeTag == PLNodeEqual ? equal : !equal);
    }
    case PLNodeLess: { double a = num(0); return PLValue::boolean(a < num(1)); }
    case PLNodeLessOrEqual: { double a = num(0); return PLValue::boolean(a <= num(1)); }
    case PLNodeGreater: { double a = num(0); return PLValue::boolean(a > num(1)); }
    case PLNodeGreaterOrEqual: { double a = num(0); return PLValue::boolean(a >= num(1)); }
    // The C++ operators short-circuit, so the right operand is not evaluated once the left one
    // settles the answer. The result is a boolean, not one of the operands.
    case PLNodeAnd: return PLValue::boolean(truth(0) && truth(1));
    case PLNodeOr: return PLValue::boolean(truth(0) || truth(1));
    case PLNodeNot: return PLValue::boolean(!truth(0));
    case PLNodeOrigin: return PLValue::point(eval(0).toRect().origin);
    case PLNodeSize: return PLValue::size(eval(0).toRect().size);
    case PLNodeX:
    case PLNodeY: {
        const PLValue operand = eval(0);
        // The same accessor serves points and rectangles. For anything not typed as a point, the
        // origin of the rectangle is used, so makeRect(10, 20, 30, 40).y is 20.
        const qm::Point p = subtype(0) == PLValueTypePoint ? operand.toPoint() : operand.toRect().origin;
        return PLValue::number(m_nodeTag == PLNodeX ? p.x : p.y);
    }
    case PLNodeWidth:
    case PLNodeHeight: {
        const PLValue operand = eval(0);
        // As with x and y, the static type picks the conversion: a size is read directly, anything
        // else through its rectangle.
        const qm::Size s = subtype(0) == PLValueTypeSize ? operand.toSize() : operand.toRect().size;
        return PLValue::number(m_nodeTag == PLNodeWidth ? s.width : s.height);
    }
    case PLNodeLength:
        // Counts UTF-16 code units, so a character outside the basic plane adds 2. A non-string
        // operand is measured by its text form.
        return PLValue::number(double(eval(0).toString().size()));
    // PLNodeFunctionName ends up here when evaluated by itself; its name is read by the enclosing
    // PLNodeCall through value().
    default:
        return PLValue();
    }
}

QString PLNode::stringFromFloat(double value, int maxFractionDigits)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    maxFractionDigits = std::clamp(maxFractionDigits, 0, 340);

    // The shortest decimal that reads back to the double, rounded from there, as the
    // platform's decimal formatter does.
    const std::string text = qm::NumberFormatter::shortest(value);
    // The sign is set aside so that rounding sees only the magnitude. It is put back at the end
    // even if the digits round to zero: -0.001 with 2 digits gives "-0".
    const bool negative = !text.empty() && text[0] == '-';
    std::string mantissa = text.substr(negative ? 1 : 0);
    int exponent = 0;
    if (auto e = mantissa.find_first_of("eE"); e != std::string::npos) {
        exponent = std::stoi(mantissa.substr(e + 1));
        mantissa.resize(e);
    }
    std::string digits;
    // Number of digits before the decimal point. Without a '.' it stays at the full length, so
    // "15" gives 2.
    int pointAt = int(mantissa.size());
    for (size_t i = 0; i < mantissa.size(); ++i) {
        if (mantissa[i] == '.')
            pointAt = int(digits.size());
        else
            digits += mantissa[i];
    }
    pointAt += exponent; // the decimal point now stands after the first pointAt digits
    std::string integerPart, fractionPart;
    // The point lies before the first digit, and zeros fill the gap. For 1.5e-7, digits is "15"
    // and pointAt is 1 - 7 = -6, giving "0" and "00000015".
    if (pointAt <= 0) {
        integerPart = "0";
        fractionPart = std::string(size_t(-pointAt), '0') + digits;
    } else if (pointAt >= int(digits.size())) {
        // The point lies at or past the last digit: 1.5e3 has pointAt 4 and two digits, so two
        // zeros are appended to make "1500".
        integerPart = digits + std::string(size_t(pointAt) - digits.size(), '0');
    } else {
        integerPart = digits.substr(0, size_t(pointAt));
        fractionPart = digits.substr(size_t(pointAt));
    }
    if (int(fractionPart.size()) > maxFractionDigits) {
        const std::string rest = fractionPart.substr(size_t(maxFractionDigits));
        fractionPart.resize(size_t(maxFractionDigits));
        // With no fraction digits kept, the last integer digit decides a tie.
        const char lastKept = fractionPart.empty() ? integerPart.back() : fractionPart.back();
        bool up = rest[0] > '5';
        // An exact half goes to the even neighbour: with 2 digits, 0.125 stays at "0.12" while
        // 0.375 becomes "0.38". Any nonzero digit after the 5 means more than half and rounds up.
        if (rest[0] == '5')
            up = rest.find_first_not_of('0', 1) != std::string::npos || (lastKept - '0') % 2 == 1;
        if (up) {
            // Integer and fraction are joined so that a carry can cross the point. For 9.996 with
            // 2 digits, "999" turns into "000", gains a leading 1 and becomes "1000".
            std::string all = integerPart + fractionPart;
            int i = int(all.size()) - 1;
            while (i >= 0 && all[size_t(i)] == '9')
                all[size_t(i--)] = '0';
            if (i >= 0)
                ++all[size_t(i)];
            else
                all.insert(0, 1, '1');
            // The fraction keeps its length, so a digit added by the carry goes to the integer
            // side: "1000" splits into "10" and "00", which ends as "10".
            const size_t integerLength = all.size() - fractionPart.size();
            integerPart = all.substr(0, integerLength);
            fractionPart = all.substr(integerLength);
        }
    }
    while (!fractionPart.empty() && fractionPart.back() == '0')
        fractionPart.pop_back();
    size_t firstNonZero = integerPart.find_first_not_of('0');
    integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);
    std::string result = (negative ? "-" : "") + integerPart;
    if (!fractionPart.empty())
        result += "." + fractionPart;
    return QString::fromStdString(result);
}

namespace {

// Meant for whole numbers: the format writes neither a fraction nor an exponent, and would round a
// fractional value.
QString numberLiteral(double v)
{
    return QString::fromStdString(qm::NumberFormatter::format("%.0f", v));
}

// Text that evaluates to the number: the plain decimal when the scanner takes it, else a
// product of exact parts (non-finite values become divisions by zero).
QString numberExpression(double value)
{
    if (std::isnan(value))
        return QStringLiteral("(0 / 0)");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("(-1 / 0)") : QStringLiteral("(1 / 0)");
    // Rounding to five fraction digits applies to both forms below, because the long form starts
    // again from this text.
    const QString text = PLNode::stringFromFloat(value, 5);
    const QString body = text.startsWith(QLatin1Char('-')) ? text.mid(1) : text;
    // The sign does not count towards the length, as the parser takes a leading minus as a
    // separate operator.
    if (body.size() <= 14)
        return text;

    // value = mantissa × 2^exponent with an integer mantissa below 2^53, written as
    // high × 2^26 + low and scaled by powers of two: every step is exact.
    const double rounded = text.toDouble();
    int exponent = 0;
    // frexp gives a fraction from 0.5 up to but not including 1. Scaling it by 2^53 yields a whole
    // number, and the exponent is lowered by 53 to match.
    const double fraction = std::frexp(std::fabs(rounded), &exponent);
    auto mantissa = std::uint64_t(std::ldexp(fraction, 53));
    exponent -= 53;
    // Dropping factors of two keeps the text short. For 2^60 the mantissa starts at 2^52 with
    // exponent 8 and ends as 1 with exponent 60.
    while (mantissa != 0 && mantissa % 2 == 0) {
        mantissa /= 2;
        ++exponent;
    }
    // high stays below 2^27 and low below 2^26, so neither literal has more than nine digits.
    const std::uint64_t high = mantissa >> 26, low = mantissa & ((std::uint64_t(1) << 26) - 1);
    QString core = high ? QStringLiteral("%1 * 67108864 + %2").arg(numberLiteral(double(high)), numberLiteral(double(low)))
                        : numberLiteral(double(low));
    QString scaled = QStringLiteral("(%1)").arg(core);
    const QString op = exponent < 0 ? QStringLiteral(" / ") : QStringLiteral(" * ");
    int remaining = std::abs(exponent);
    // Scales in steps of 2^32, then once by what remains: an exponent of 60 becomes " * 4294967296
    // * 268435456".
    while (remaining >= 32) {
        scaled += op + QStringLiteral("4294967296");
        remaining -= 32;
    }
    if (remaining > 0)
        scaled += op + numberLiteral(std::ldexp(1.0, remaining));
    // The outer parentheses let the text stand as an operand in a larger expression without
    // regrouping.
    return QStringLiteral("(%1%2)").arg(rounded < 0 ? QStringLiteral("-") : QString(), scaled);
}

// Quotes cannot be escaped: a string holding both kinds is joined from pieces.
QString stringExpression(const QString &value)
{
    const QChar single(u'\''), dbl(u'"');
    if (!value.contains(single))
        return single + value + single;
    if (!value.contains(dbl))
        return dbl + value + dbl;
    // For it's "x" the split at the single quote gives ('it' + "'" + 's "x"'). Every piece is a
    // string literal, so PLNodeAdd concatenates them. Empty parts are skipped, which avoids adding
    // '' when the text starts or ends with a single quote.
    QStringList pieces;
    const QStringList parts = value.split(single);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            pieces << QStringLiteral("\"'\"");
        if (!parts[i].isEmpty())
            pieces << single + parts[i] + single;
    }
    return QStringLiteral("(%1)").arg(pieces.join(QStringLiteral(" + ")));
}

} // namespace

// The requested type, not the type the value holds, selects the form, and the value is converted
// to it. A type with no textual form gives nullopt, which callers can tell apart from any text.
std::optional<QString> PLNode::expressionForType(int type, const PLValue &value)
{
    switch (type) {
    case PLValueTypeNumber: return numberExpression(value.toNumber());
    case PLValueTypeString: return stringExpression(value.toString());
    case PLValueTypeBoolean: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // For this and the next three types the value is not looked at; the result is a fixed
    // identifier.
    case PLValueTypeColor: return QStringLiteral("MISSING_COLOR");
    case PLValueTypeGradient: return QStringLiteral("MISSING_GRADIENT");
    case PLValueTypeShadow: return QStringLiteral("MISSING_SHADOW");
    case PLValueTypeImage: return QStringLiteral("MISSING_IMAGE");
    case PLValueTypePoint: {
        auto p = value.toPoint();
        return QStringLiteral("makePoint(%1, %2)").arg(numberExpression(p.x), numberExpression(p.y));
    }
    // The order x, y, width, height must match the argument order makeRect reads in
    // callNativeFunction.
    case PLValueTypeRectangle: {
        auto r = value.toRect();
        return QStringLiteral("makeRect(%1, %2, %3, %4)")
            .arg(numberExpression(r.origin.x), numberExpression(r.origin.y), numberExpression(r.size.width),
                 numberExpression(r.size.height));
    }
    case PLValueTypeSize: {
        auto s = value.toSize();
        return QStringLiteral("makeSize(%1, %2)").arg(numberExpression(s.width), numberExpression(s.height));
    }
    default: return std::nullopt;
    }
}
