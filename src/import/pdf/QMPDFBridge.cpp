/*
 * Turns parser objects into QMPDFObject values by recursive descent. convert() deals with depth,
 * sharing and cycles, convertDirect() maps by type, and array elements and dictionary values go
 * back through convert(). Finished results stay with the bridge, so later calls on the same bridge
 * reuse them. A failure is a none value, which containers leave out while keeping the rest.
 */
#include "import/pdf/QMPDFBridge.h"

#include "import/pdf/QMPDFStream.h"
#include "platform/Logger.h"

void QMPDFLogImportError(const QString &message)
{
    qm::Logger::log(QStringLiteral("PDF Import Error: ") + message);
}

QMPDFObject QMPDFBridge::bridge(const QMPDFObjectRef &object)
{
    return convert(object, 0);
}

// The dictionary itself does not pass through convert(), so it is not entered in m_converted; only
// the indirect objects below it are.
QMPDFDictionary QMPDFBridge::bridgeDictionary(const QMPDFObjectRef &object)
{
    if (object.type() == QMPDFObjectRef::Type::Stream)
        return convertEntries(object.streamDictionary(), 0);
    return convertEntries(object, 0);
}

QMPDFObject QMPDFBridge::convert(const QMPDFObjectRef &object, int depth)
{
    // The top object has depth 0, so depth 64 is still converted and 65 is refused.
    if (depth > kMaxDepth) {
        QMPDFLogImportError(QStringLiteral("Object nesting is too deep."));
        return {};
    }
    std::optional<QMPDFObjectRef::Id> id = object.id();
    // A direct object has no id by which it could be met again, so it needs neither sharing nor
    // the cycle check.
    if (!id)
        return convertDirect(object, depth);
    if (auto done = m_converted.find(*id); done != m_converted.end())
        return done->second;
    // The insertion fails when an outer call is still converting this id. That outer conversion
    // carries on without the inner reference.
    if (!m_converting.insert(*id).second) {
        QMPDFLogImportError(QStringLiteral("Object %1 %2 refers to itself.").arg(id->object).arg(id->generation));
        return {};
    }
    QMPDFObject result = convertDirect(object, depth);
    m_converting.erase(*id);
    // A none result is recorded too, so a further reference does not try the conversion again.
    m_converted.emplace(*id, result);
    return result;
}

QMPDFObject QMPDFBridge::convertDirect(const QMPDFObjectRef &object, int depth)
{
    using Type = QMPDFObjectRef::Type;
    switch (object.type()) {
    case Type::Null:
        return QMPDFObject::null();
    case Type::Boolean:
        // Booleans have no type of their own after bridging; they read as the integers 1 and 0.
        return QMPDFObject::integer(object.boolValue() ? 1 : 0);
    case Type::Integer:
        return QMPDFObject::integer(object.integerValue());
    case Type::Real:
        return QMPDFObject::real(object.numberValue());
    case Type::Name:
        // Names become strings and PDF strings become data or dates, which keeps the two apart.
        return QMPDFObject::string(QString::fromUtf8(object.name()));
    case Type::String: {
        QByteArray bytes = object.stringBytes();
        if (m_readsDates) {
            QDateTime date = QMPDFParser::dateFromString(bytes);
            if (date.isValid())
                return QMPDFObject::date(date);
        }
        return QMPDFObject::data(bytes);
    }
    case Type::Array: {
        QMPDFArray elements;
        int n = object.arrayCount();
        elements.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            // A failed element is dropped and the later ones move down: three elements with a bad
            // second one give an array of two.
            QMPDFObject element = convert(object.arrayItem(i), depth + 1);
            if (element.isNone())
                QMPDFLogImportError(QStringLiteral("Failed to get object from array."));
            else
                elements.push_back(std::move(element));
        }
        return QMPDFObject::array(std::move(elements));
    }
    case Type::Dictionary:
        return QMPDFObject::dictionary(convertEntries(object, depth));
    case Type::Stream:
        // The stream dictionary counts as the same level as the stream, so its values are one
        // level deeper.
        return QMPDFObject::stream(
            std::make_shared<QMPDFStream>(object, convertEntries(object.streamDictionary(), depth)));
    case Type::Invalid:
        return {};
    default:
        QMPDFLogImportError(QStringLiteral("Cannot bridge object of unknown type."));
        return {};
    }
}

QMPDFDictionary QMPDFBridge::convertEntries(const QMPDFObjectRef &dictionary, int depth)
{
    QMPDFDictionary entries;
    for (const auto &[key, value] : dictionary.dictionaryEntries()) {
        // Skipped before conversion, so nothing they lead to is converted either. "Parent" would
        // lead back up the page tree.
        if (key == "Parent" || key == "Annots")
            continue;
        QMPDFObject converted = convert(value, depth + 1);
        // A value that failed is not stored, so it looks the same as a missing key.
        if (!converted.isNone())
            entries.emplace(QString::fromUtf8(key), std::move(converted));
    }
    return entries;
}
