/*
 * Reads action descriptors into keyed items, interprets some of them as colours and lists them as
 * text. Reading is recursive: a descriptor reads its items, which may hold further descriptors,
 * and the depth is passed down so that nesting stays bounded. Colours are worked out from the
 * items on each request, so the linear-light flag may be set after reading and still takes effect.
 * The text listing recurses in the same way, handing the indentation down, and the free functions
 * at the end look up items through pointers that may be null.
 */
#include "import/psd/QMPhotoshopDescriptor.h"

#include <algorithm>
#include <cmath>

#include "import/QMData.h"
#include "import/psd/QMPhotoshopChannel.h"
#include "import/psd/QMPhotoshopItem.h"
#include "platform/NumberFormatter.h"

namespace {

QString spaces(int count)
{
    return QString(qsizetype(std::max(count, 0)), QLatin1Char(' '));
}

} // namespace

QMPhotoshopDescriptor::Ptr QMPhotoshopDescriptor::descriptorFromData(QMData &data, int depth)
{
    // Checked before anything is read, so that a file cannot drive the recursion until the stack
    // runs out.
    if (depth >= kMaxDepth)
        throw QMPhotoshopDamagedError("descriptors nest too deep");
    auto descriptor = std::make_shared<QMPhotoshopDescriptor>();
    // The reads follow the order in the file: name, class, count, then a key before each item.
    // Changing the order would misread everything after it.
    descriptor->m_name = qmPhotoshopString(data.readUnicodeString());
    descriptor->m_classID = qmPhotoshopString(data.readStringWithPrecedingLength());
    // The count comes from the file: items are added as they are read, nothing is reserved.
    const std::uint32_t count = data.readUnsignedInt();
    for (std::uint32_t i = 0; i < count; ++i) {
        const QString key = qmPhotoshopString(data.readStringWithPrecedingLength());
        // A key that occurs twice keeps its later item.
        descriptor->m_items.insertOrAssign(key, QMPhotoshopItem::itemFromData(data, depth + 1));
    }
    return descriptor;
}

std::shared_ptr<QMPhotoshopItem> QMPhotoshopDescriptor::item(const QString &key) const
{
    const auto *found = m_items.get(key);
    return found ? *found : nullptr;
}

std::optional<qm::Color> QMPhotoshopDescriptor::color() const
{
    std::optional<qm::Color> value = storedColor();
    // The encoding is applied to a copy, so the items keep their linear values and repeated calls
    // do not encode twice. Alpha is left alone.
    if (value && m_isLinearLight) {
        value->red = QMPhotoshopChannel::encodedFromLinear(value->red);
        value->green = QMPhotoshopChannel::encodedFromLinear(value->green);
        value->blue = QMPhotoshopChannel::encodedFromLinear(value->blue);
    }
    return value;
}

std::optional<qm::Color> QMPhotoshopDescriptor::storedColor() const
{
    // A number or a unit value; 0 without the item.
    const auto number = [&](const char *key) {
        const auto found = item(QString::fromLatin1(key));
        if (!found)
            return 0.0;
        const double value = found->type() == QLatin1String("UntF") ? found->unitFloatValue() : found->doubleValue();
        return std::isfinite(value) ? value : 0.0;
    };
    const auto unit = [](double value) { return std::clamp(value, 0.0, 1.0); };
    if (m_classID == QLatin1String("RGBC")) {
        // Newer writers give the components as fractions.
        if (!item(QStringLiteral("Rd  ")) && item(QStringLiteral("redFloat")))
            return qm::Color::rgb(unit(number("redFloat")), unit(number("greenFloat")), unit(number("blueFloat")), 1);
        return qm::Color::rgb(unit(number("Rd  ") / 255), unit(number("Grn ") / 255), unit(number("Bl  ") / 255), 1);
    }
    if (m_classID == QLatin1String("Grsc")) {
        // The grey is given as ink: 0 is white.
        const double grey = unit(1 - number("Gry ") / 100);
        return qm::Color::rgb(grey, grey, grey, 1);
    }
    if (m_classID == QLatin1String("HSBC")) {
        // The second fmod brings negative angles into range: -30 becomes 330, which is 5.5 in
        // sixths of the circle.
        const double hue = std::fmod(std::fmod(number("H   "), 360) + 360, 360) / 60;
        const double saturation = unit(number("Strt") / 100), brightness = unit(number("Brgh") / 100);
        // The whole part of the hue picks the row, and m lifts all three components to the
        // brightness. Hue 90, saturation 50 and brightness 50 give hue 1.5, chroma 0.25, x 0.125
        // and m 0.25, hence 0.375, 0.5, 0.25.
        const double chroma = brightness * saturation;
        const double x = chroma * (1 - std::abs(std::fmod(hue, 2) - 1));
        const double rgb[6][3] = {{chroma, x, 0}, {x, chroma, 0}, {0, chroma, x},
                                  {0, x, chroma}, {x, 0, chroma}, {chroma, 0, x}};
        const double *sector = rgb[std::min(5, int(hue))];
        const double m = brightness - chroma;
        return qm::Color::rgb(sector[0] + m, sector[1] + m, sector[2] + m, 1);
    }
    if (m_classID == QLatin1String("UnsC"))
        return qm::Color::rgb(1, 1, 1, 1);
    // No value lets the caller tell a class that is not a colour handled here from black.
    return std::nullopt;
}

QString QMPhotoshopDescriptor::dumpWithOffset(int offset) const
{
    QString text = QStringLiteral("Descriptor '%1' '%2'\n").arg(m_classID, m_name);
    // Only the item lines are indented here; the heading continues the line the caller has begun,
    // such as the one holding the key of a nested descriptor.
    for (const auto &[key, item] : m_items)
        text += spaces(offset + 2) + QStringLiteral("'%1': ").arg(key) + item->dumpWithOffset(offset + 2);
    return text;
}

QString QMPhotoshopValue::dump(int indent) const
{
    // The branches are chosen at compile time, since each body compiles only for its own type.
    return std::visit(
        [&](const auto &v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QStringLiteral("none\n");
            else if constexpr (std::is_same_v<T, bool>)
                return v ? QStringLiteral("true\n") : QStringLiteral("false\n");
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return QString::number(v) + QLatin1Char('\n');
            else if constexpr (std::is_same_v<T, double>)
                return QString::fromStdString(qm::NumberFormatter::format("%.6g", v)) + QLatin1Char('\n');
            else if constexpr (std::is_same_v<T, QString>) {
                // Strings often end in a NUL the file counts; the listing leaves it out.
                QString text = v;
                while (text.endsWith(QChar(0)))
                    text.chop(1);
                return QLatin1Char('\'') + text + QStringLiteral("'\n");
            }
            else if constexpr (std::is_same_v<T, QByteArray>)
                return QStringLiteral("bytes %1\n").arg(v.size());
            else if constexpr (std::is_same_v<T, qm::Color>)
                return QString::fromStdString("color " + qm::NumberFormatter::format("%.4g", v.red) + " " +
                                              qm::NumberFormatter::format("%.4g", v.green) + " " +
                                              qm::NumberFormatter::format("%.4g", v.blue)) +
                       QLatin1Char('\n');
            else if constexpr (std::is_same_v<T, qm::BezierPath>)
                return QStringLiteral("path of %1 elements\n").arg(v.elementCount());
            else if constexpr (std::is_same_v<T, std::shared_ptr<QMPhotoshopDescriptor>>)
                return v->dumpWithOffset(indent);
            else if constexpr (std::is_same_v<T, std::shared_ptr<QMPhotoshopReference>>)
                return QStringLiteral("reference\n");
            else if constexpr (std::is_same_v<T, std::shared_ptr<QMPhotoshopItem>>)
                return v->dumpWithOffset(indent);
            else if constexpr (std::is_same_v<T, std::shared_ptr<QMPhotoshopDictionary>>) {
                QString text = QStringLiteral("dictionary\n");
                for (const auto &[key, value] : *v)
                    text += spaces(indent + 2) + QStringLiteral("'%1': ").arg(key) + value.dump(indent + 2);
                return text;
            } else {
                // The last branch takes every type not named above and treats it as a pointer to a
                // list of values, so a new kind of value needs its own branch before it.
                QString text = QStringLiteral("list %1\n").arg(v->size());
                for (const auto &value : *v)
                    text += spaces(indent + 2) + value.dump(indent + 2);
                return text;
            }
        },
        m_value);
}

std::shared_ptr<QMPhotoshopItem> qmPhotoshopItemOf(const QMPhotoshopDescriptor *descriptor, const char *key)
{
    // Passing null through lets lookups be chained: when an outer descriptor is missing, the inner
    // lookup answers null too.
    return descriptor ? descriptor->item(QString::fromLatin1(key)) : nullptr;
}

std::shared_ptr<QMPhotoshopDescriptor> qmPhotoshopDescriptorOf(const QMPhotoshopDescriptor *descriptor,
                                                               const char *key)
{
    const auto item = qmPhotoshopItemOf(descriptor, key);
    return item ? item->descriptorValue() : nullptr;
}
