/*
 * Reads one typed value from a descriptor's data: a four-character code selects the layout, and
 * the fields read go into a keyed map that the accessors and the dump work from. Lists,
 * descriptors and references can hold further items, so reading is recursive, with a depth passed
 * down and checked against one shared limit. The position in the data is shared by all these
 * readers, so fields must be read in file order and unneeded ones still stepped over.
 */
#include "import/psd/QMPhotoshopItem.h"

#include "import/QMData.h"
#include "import/psd/QMPhotoshopDescriptor.h"
#include "import/psd/QMPhotoshopReference.h"
#include "platform/Logger.h"

namespace {

// Reading also moves the position past the text, and the ObAr branch calls this helper and the
// next one for that effect alone.
QString identifier(QMData &data)
{
    return qmPhotoshopString(data.readStringWithPrecedingLength());
}

QString unicode(QMData &data)
{
    return qmPhotoshopString(data.readUnicodeString());
}

} // namespace

QMPhotoshopItem::Ptr QMPhotoshopItem::itemFromData(QMData &data, int depth)
{
    auto item = std::make_shared<QMPhotoshopItem>();
    item->m_type = qmPhotoshopString(data.readStringOfLength(4));
    const QString &type = item->m_type;
    auto &content = item->m_content;
    // One call stores one field. Branches with several fields use separate statements because C++
    // leaves the evaluation order of arguments within a call open, and the reads must follow the
    // file.
    const auto set = [&](const char *key, QMPhotoshopValue value) {
        content.insertOrAssign(QString::fromLatin1(key), std::move(value));
    };
    if (type == QLatin1String("obj ")) {
        set("reference", QMPhotoshopReference::referenceFromData(data, depth + 1));
    } else if (type == QLatin1String("Objc") || type == QLatin1String("GlbO")) {
        set("descriptor", QMPhotoshopDescriptor::descriptorFromData(data, depth + 1));
    } else if (type == QLatin1String("VlLs")) {
        // Nested lists recurse within this function, so the limit is checked here, before the
        // count is read; without it, deep nesting could exhaust the stack.
        if (depth + 1 >= QMPhotoshopDescriptor::kMaxDepth)
            throw QMPhotoshopDamagedError("lists nest too deep");
        // The count reserves no memory. Each element reads at least its four-byte type, so a count
        // larger than the data ends in a range error.
        const std::uint32_t count = data.readUnsignedInt();
        auto list = std::make_shared<QMPhotoshopList>();
        for (std::uint32_t i = 0; i < count; ++i)
            list->push_back(itemFromData(data, depth + 1));
        set("list", std::move(list));
    } else if (type == QLatin1String("doub")) {
        set("double", data.readDouble());
    } else if (type == QLatin1String("UntF")) {
        set("unitFloatType", qmPhotoshopString(data.readStringOfLength(4)));
        set("unitFloatValue", data.readDouble());
    } else if (type == QLatin1String("TEXT")) {
        set("text", unicode(data));
    } else if (type == QLatin1String("enum")) {
        set("enumType", identifier(data));
        set("enumValue", identifier(data));
    } else if (type == QLatin1String("long")) {
        set("integer", std::int64_t(data.readSignedInt()));
    } else if (type == QLatin1String("bool")) {
        set("boolean", data.readUnsignedChar() != 0);
    } else if (type == QLatin1String("type") || type == QLatin1String("GlbC") || type == QLatin1String("Clss")) {
        set("className", unicode(data));
        set("classID", identifier(data));
    } else if (type == QLatin1String("tdta")) {
        const std::uint32_t length = data.readUnsignedInt();
        set("data", data.readDataOfLength(length));
    } else if (type == QLatin1String("prop")) {
        set("prepertyName", unicode(data));
        set("prepertyClass", identifier(data));
        set("prepertyKey", identifier(data));
    } else if (type == QLatin1String("Enmr")) {
        set("enumName", unicode(data));
        set("enumClass", identifier(data));
        set("enumKey", identifier(data));
        set("enumData", identifier(data));
    } else if (type == QLatin1String("rele")) {
        set("offsetName", unicode(data));
        set("offsetClass", identifier(data));
        set("offsetValue", std::int64_t(data.readSignedInt()));
    } else if (type == QLatin1String("alis")) {
        // The block states its own length, which allows stepping over it unread; the item keeps
        // only its type, and the logged position is the one after the block.
        data.skip(data.readUnsignedInt());
        qm::Logger::log(QStringLiteral("unimplemented type: %1 at position: %2").arg(type).arg(data.position()));
    } else if (type == QLatin1String("ObAr")) {
        data.readSignedInt();
        unicode(data);
        identifier(data);
        // A negative count runs the loop zero times. Nothing from the entries is stored, and a
        // wrong signature is logged without ending the read.
        const std::int32_t entries = data.readSignedInt();
        for (std::int32_t i = 0; i < entries; ++i) {
            identifier(data);
            if (!data.isSignature(QStringLiteral("UnFl")))
                qm::Logger::log(QStringLiteral("wrong signature UnFl"));
            data.skip(4);
            const std::int32_t values = data.readSignedInt();
            // The count is widened before multiplying: 300 million values take 2.4 billion bytes,
            // more than a signed 32-bit number holds.
            if (values > 0)
                data.skip(std::uint64_t(values) * 8);
        }
    } else if (type == QLatin1String("Idnt") || type == QLatin1String("indx") || type == QLatin1String("name")) {
        qm::Logger::log(QStringLiteral("unimplemented type: %1").arg(type));
    } else {
        qm::Logger::log(QStringLiteral("unknown type: %1 at position: %2").arg(type).arg(data.position()));
    }
    return item;
}

// An absent key gives an empty value, so callers can ask for a field without first checking the
// item's type.
QMPhotoshopValue QMPhotoshopItem::value(const QString &key) const
{
    const auto *found = m_content.get(key);
    return found ? *found : QMPhotoshopValue();
}

// An item that is not a list gives an empty vector, so callers can loop over the result directly.
// Entries holding something other than an item are passed over, and the order is kept.
std::vector<QMPhotoshopItem::Ptr> QMPhotoshopItem::listValue() const
{
    std::vector<Ptr> items;
    if (const auto list = value(QStringLiteral("list")).list())
        for (const auto &entry : *list)
            if (const auto *item = entry.get<Ptr>())
                items.push_back(*item);
    return items;
}

QString QMPhotoshopItem::dumpWithOffset(int offset) const
{
    QString text = m_type;
    // A single field follows the type on the same line. Otherwise each field gets its own line,
    // indented two spaces deeper than the item, and nested values continue from that indent.
    if (m_content.size() == 1)
        return text + QLatin1Char(' ') + m_content.begin()->second.dump(offset);
    text += QLatin1Char('\n');
    for (const auto &[key, value] : m_content)
        text += QString(qsizetype(offset + 2), QLatin1Char(' ')) + key + QStringLiteral(": ") + value.dump(offset + 2);
    return text;
}

QMPhotoshopReference::Ptr QMPhotoshopReference::referenceFromData(QMData &data, int depth)
{
    // An item at depth 3 reads its reference at depth 4 and that reference's items at depth 5, so
    // a nested reference uses two levels of the limit where a nested list uses one.
    if (depth >= QMPhotoshopDescriptor::kMaxDepth)
        throw QMPhotoshopDamagedError("references nest too deep");
    auto reference = std::make_shared<QMPhotoshopReference>();
    const std::uint32_t count = data.readUnsignedInt();
    qm::Logger::log(QStringLiteral("number of items in reference: %1").arg(count));
    for (std::uint32_t i = 0; i < count; ++i)
        reference->m_items.push_back(QMPhotoshopItem::itemFromData(data, depth + 1));
    return reference;
}
