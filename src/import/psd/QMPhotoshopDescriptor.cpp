#include "import/psd/QMPhotoshopDescriptor.h"

#include "import/QMData.h"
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
    if (depth >= kMaxDepth)
        throw QMPhotoshopDamagedError("descriptors nest too deep");
    auto descriptor = std::make_shared<QMPhotoshopDescriptor>();
    descriptor->m_name = qmPhotoshopString(data.readUnicodeString());
    descriptor->m_classID = qmPhotoshopString(data.readStringWithPrecedingLength());
    // The count comes from the file: items are added as they are read, nothing is reserved.
    const std::uint32_t count = data.readUnsignedInt();
    for (std::uint32_t i = 0; i < count; ++i) {
        const QString key = qmPhotoshopString(data.readStringWithPrecedingLength());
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
    if (m_classID == QLatin1String("RGBC")) {
        const auto component = [&](const char *key) {
            const auto found = item(QString::fromLatin1(key));
            return found ? found->doubleValue() / 255 : 0.0;
        };
        return qm::Color::rgb(component("Rd  "), component("Grn "), component("Bl  "), 1);
    }
    if (m_classID == QLatin1String("UnsC"))
        return qm::Color::rgb(1, 1, 1, 1);
    return std::nullopt;
}

QString QMPhotoshopDescriptor::dumpWithOffset(int offset) const
{
    QString text = QStringLiteral("Descriptor '%1' '%2'\n").arg(m_classID, m_name);
    for (const auto &[key, item] : m_items)
        text += spaces(offset + 2) + QStringLiteral("'%1': ").arg(key) + item->dumpWithOffset(offset + 2);
    return text;
}

QString QMPhotoshopValue::dump(int indent) const
{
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
    return descriptor ? descriptor->item(QString::fromLatin1(key)) : nullptr;
}

std::shared_ptr<QMPhotoshopDescriptor> qmPhotoshopDescriptorOf(const QMPhotoshopDescriptor *descriptor,
                                                               const char *key)
{
    const auto item = qmPhotoshopItemOf(descriptor, key);
    return item ? item->descriptorValue() : nullptr;
}
