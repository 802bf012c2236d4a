/*
 * Turns bound values into floats, integers and booleans for the inspector's transformers, and
 * makes those transformers known by name. The three readers take the same path: a number converts
 * directly, a string goes through leadingNumberOfString, and anything else is logged and answered
 * with an empty optional. An empty optional therefore means the value had no such accessor, while
 * a string without a number still reads as 0. The header's mapFloat and testInteger deal with nil
 * before they call a reader, so nil is not logged there.
 */
#include "ui/inspectors/QMInspectorValueTransformer.h"

#include <charconv>
#include <string>

#include "platform/Logger.h"
#include "ui/inspectors/QMAngleValueTransformer.h"
#include "ui/inspectors/QMArcAngleValueTransformer.h"
#include "ui/inspectors/QMAtLeastTwoValueTransformer.h"
#include "ui/inspectors/QMClockwiseAngleValueTransformer.h"
#include "ui/inspectors/QMIsBezierValueTransformer.h"
#include "ui/inspectors/QMIsIOSValueTransformer.h"
#include "ui/inspectors/QMIsMonoTouchValueTransformer.h"
#include "ui/inspectors/QMIsNotCocoaIOSTargetValueTransformer.h"
#include "ui/inspectors/QMIsOSXValueTransformer.h"
#include "ui/inspectors/QMNegateValueTransformer.h"
#include "ui/inspectors/QMNonNilStringValueTransformer.h"
#include "ui/inspectors/QMRound1ValueTransformer.h"
#include "ui/inspectors/QMRound3ValueTransformer.h"
#include "ui/inspectors/QMRoundValueTransformer.h"

namespace {

template <class T>
void registerInspectorTransformer(const char *name)
{
    // Hands over a factory rather than an object, so T must be default constructible.
    QMValueTransformer::registerTransformer(QString::fromLatin1(name), [] { return std::make_unique<T>(); });
}

// The leading number of a string, as strings answer floatValue: blanks skipped, 0 without one.
// Locale-free, so a German session reads "1.5" as one and a half.
double leadingNumberOfString(const QString &string)
{
    const std::string text = string.trimmed().toStdString();
    const char *begin = text.data(), *end = text.data() + text.size();
    // std::from_chars accepts a leading minus but no plus; without this step "+3" would read as 0.
    if (begin != end && *begin == '+')
        ++begin;
    double number = 0;
    // Reading stops at the first character that cannot belong to the number, so "12.5 px" gives
    // 12.5.
    const auto [stop, error] = std::from_chars(begin, end, number);
    // "abc" and a number beyond the range of double, such as "1e999", both set error and read as
    // 0.
    return error == std::errc() && stop != begin ? number : 0;
}

void logMissingAccessor(const qm::Value &value, const char *accessor)
{
    qm::Logger::assertFailed(QStringLiteral("Value (%1) does not respond to -%2.")
                                 .arg(QString::fromLatin1(qm::Value::typeName(value.type())), QString::fromLatin1(accessor)));
}

} // namespace

void QMInspectorValueTransformer::registerInspectorTransformers()
{
    // Every inspector asks; the instances are shared by all of them.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    registerInspectorTransformer<QMAngleValueTransformer>("QMAngleValueTransformer");
    registerInspectorTransformer<QMArcAngleValueTransformer>("QMArcAngleValueTransformer");
    registerInspectorTransformer<QMClockwiseAngleValueTransformer>("QMClockwiseAngleValueTransformer");
    registerInspectorTransformer<QMNegateValueTransformer>("QMNegateValueTransformer");
    registerInspectorTransformer<QMRoundValueTransformer>("QMRoundValueTransformer");
    registerInspectorTransformer<QMRound1ValueTransformer>("QMRound1ValueTransformer");
    registerInspectorTransformer<QMRound3ValueTransformer>("QMRound3ValueTransformer");
    registerInspectorTransformer<QMNonNilStringValueTransformer>("QMNonNilStringValueTransformer");
    registerInspectorTransformer<QMAtLeastTwoValueTransformer>("QMAtLeastTwoValueTransformer");
    registerInspectorTransformer<QMIsBezierValueTransformer>("QMIsBezierValueTransformer");
    registerInspectorTransformer<QMIsIOSValueTransformer>("QMIsIOSValueTransformer");
    registerInspectorTransformer<QMIsOSXValueTransformer>("QMIsOSXValueTransformer");
    registerInspectorTransformer<QMIsMonoTouchValueTransformer>("QMIsMonoTouchValueTransformer");
    registerInspectorTransformer<QMIsNotCocoaIOSTargetValueTransformer>("QMIsNotCocoaIOSTargetValueTransformer");
}

std::optional<float> QMInspectorValueTransformer::floatValueOf(const qm::Value &value)
{
    if (value.isNumber())
        return float(value.toDouble());
    if (value.type() == qm::Value::Type::String)
        return float(leadingNumberOfString(value.toString()));
    logMissingAccessor(value, "floatValue");
    return std::nullopt;
}

std::optional<std::int64_t> QMInspectorValueTransformer::integerValueOf(const qm::Value &value)
{
    if (value.isNumber())
        return value.toInt();
    if (value.type() == qm::Value::Type::String) {
        const double number = leadingNumberOfString(value.toString());
        // The cast drops the fraction, so "-2.9" gives -2. The limits lie just inside the 64-bit
        // range because converting a double outside that range is undefined; a larger number or a
        // NaN fails the test and gives 0.
        return number >= -9.2e18 && number <= 9.2e18 ? std::int64_t(number) : 0;
    }
    logMissingAccessor(value, "integerValue");
    return std::nullopt;
}

std::optional<bool> QMInspectorValueTransformer::boolValueOf(const qm::Value &value)
{
    if (value.isNumber())
        return value.toBool();
    if (value.type() == qm::Value::Type::String) {
        // Strings answer YES when they start with Y, y, T, t or a non-zero digit.
        const QString text = value.toString().trimmed();
        // front() needs at least one character, so a blank string has to be answered before it.
        if (text.isEmpty())
            return false;
        const QChar first = text.front().toLower();
        // The whole leading number counts, not just its first digit: "0.5", "-3" and "007" answer
        // YES, "0" and "no" answer NO.
        return first == u'y' || first == u't' || leadingNumberOfString(text) != 0;
    }
    logMissingAccessor(value, "boolValue");
    return std::nullopt;
}
