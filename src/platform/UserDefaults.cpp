/*
 * Answers settings lookups from stored values first and registered defaults second, and posts a
 * notification when a stored value is set or removed. Storage is either a QSettings object or,
 * when m_settings is null, the map m_memory, and each access picks between them by testing that
 * pointer. The typed getters go through objectForKey() and leave conversion to Value. Writes pass
 * isStorable() before toVariant() hands them to QSettings, and fromVariant() turns them back on
 * reading. One shared instance lives in standardSlot(), created on demand and destroyed with the
 * application object.
 */
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

#include "platform/Logger.h"
#include "platform/NotificationCenter.h"

namespace qm {

namespace {

// Nesting of stored lists and maps; deeper values come from damaged or hostile files.
constexpr int kMaxDepth = 32;

// Converts recursively, with depth 0 for the outermost value. Kinds without a case give a null
// Value; at the top level that makes objectForKey() fall back to the registered default, while
// inside a list the null keeps its place.
Value fromVariant(const QVariant &v, int depth = 0)
{
    if (depth > kMaxDepth)
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return std::int64_t(v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Kept apart from the signed cases because a cast to int64 would turn numbers from 2^63
        // upwards negative.
        return v.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    case QMetaType::QStringList: {
        ValueList list;
        for (const QString &s : v.toStringList())
            list.emplace_back(s);
        return list;
    }
    case QMetaType::QVariantList: {
        ValueList list;
        for (const QVariant &e : v.toList())
            list.push_back(fromVariant(e, depth + 1));
        return list;
    }
    case QMetaType::QVariantMap: {
        ValueMap map;
        const QVariantMap source = v.toMap();
        for (auto it = source.begin(); it != source.end(); ++it)
            map.emplace(it.key(), fromVariant(it.value(), depth + 1));
        return map;
    }
    default:
        return {};
    }
}

// The default case is not reached from setObject(), since isStorable() has already refused nulls
// and other kinds at every level.
QVariant toVariant(const Value &v)
{
    switch (v.type()) {
    case Value::Type::Bool:
        return v.toBool();
    case Value::Type::Int:
        return qlonglong(v.toInt());
    case Value::Type::Double:
        return v.toDouble();
    case Value::Type::String:
        return v.toString();
    case Value::Type::List: {
        QVariantList list;
        for (const Value &e : v.toList())
            list.push_back(toVariant(e));
        return list;
    }
    case Value::Type::Map: {
        QVariantMap map;
        for (const auto &[key, e] : v.toMap())
            map.insert(key, toVariant(e));
        return map;
    }
    default:
        return {};
    }
}

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(device.readAll(), &error);
    // A top-level array or scalar is refused as well, because settings need keys. On failure map
    // is left untouched.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    map = document.object().toVariantMap();
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    return device.write(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson()) >= 0;
}

std::unique_ptr<UserDefaults> &standardSlot()
{
    // Qt's registry of settings formats must be made first so that it outlives the slot.
    UserDefaults::jsonFormat();
    static std::unique_ptr<UserDefaults> defaults;
    return defaults;
}

} // namespace

UserDefaults::UserDefaults() = default;

UserDefaults::UserDefaults(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings)) {}

UserDefaults::~UserDefaults()
{
    if (m_settings)
        m_settings->sync();
}

QSettings::Format UserDefaults::jsonFormat()
{
    // The static makes registration happen once, so every caller gets the same format.
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

UserDefaults &UserDefaults::standardUserDefaults()
{
    auto &slot = standardSlot();
    // The slot is empty on first use, but also after the post routine has run or a null pointer
    // was installed; each time a new store is made. The organisation and application names are
    // read at that moment, so they must be set before.
    if (!slot) {
        slot = std::make_unique<UserDefaults>(std::make_unique<QSettings>(
            jsonFormat(), QSettings::UserScope, QCoreApplication::organizationName(), QCoreApplication::applicationName()));
        // Written out while the application and Qt's settings machinery still exist.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { standardSlot().reset(); });
    }
    return *slot;
}

void UserDefaults::setStandardUserDefaults(std::unique_ptr<UserDefaults> defaults)
{
    // The previous store is destroyed here, which syncs its settings; references obtained from
    // standardUserDefaults() earlier must not be used afterwards.
    standardSlot() = std::move(defaults);
}

void UserDefaults::registerDefaults(const ValueMap &defaults)
{
    for (const auto &[key, value] : defaults)
        m_registered.insert_or_assign(key, value);
}

bool UserDefaults::hasStoredObjectForKey(const QString &key) const
{
    return m_settings ? m_settings->contains(key) : m_memory.count(key) != 0;
}

Value UserDefaults::objectForKey(const QString &key) const
{
    if (m_settings) {
        const QVariant stored = m_settings->value(key);
        if (stored.isValid()) {
            Value value = fromVariant(stored);
            // A stored value that converts to null counts as missing, so the lookup goes on to the
            // registered defaults.
            if (!value.isNull())
                return value;
        }
    } else {
        auto found = m_memory.find(key);
        if (found != m_memory.end())
            return found->second;
    }
    auto registered = m_registered.find(key);
    return registered != m_registered.end() ? registered->second : Value();
}

bool UserDefaults::boolForKey(const QString &key) const
{
    return objectForKey(key).toBool();
}

std::int64_t UserDefaults::integerForKey(const QString &key) const
{
    return objectForKey(key).toInt();
}

double UserDefaults::doubleForKey(const QString &key) const
{
    return objectForKey(key).toDouble();
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const Value value = objectForKey(key);
    // The kind is checked first because Value::toString() would not tell a caller why a list gave
    // no text; here lists and maps plainly end in a null string.
    if (value.type() == Value::Type::String || value.isNumber())
        return value.toString();
    return QString();
}

ValueList UserDefaults::arrayForKey(const QString &key) const
{
    return objectForKey(key).toList();
}

QStringList UserDefaults::stringArrayForKey(const QString &key) const
{
    QStringList result;
    for (const Value &e : objectForKey(key).toList()) {
        if (e.type() != Value::Type::String)
            return {};
        result.push_back(e.toString());
    }
    return result;
}

ValueMap UserDefaults::dictionaryForKey(const QString &key) const
{
    return objectForKey(key).toMap();
}

// Checks every nested value, so a single null or point inside a list makes the whole list
// unstorable. The depth limit matches the one in fromVariant(), so nesting accepted here is not
// cut off when read back.
bool UserDefaults::isStorable(const Value &value, int depth)
{
    if (depth > kMaxDepth)
        return false;
    switch (value.type()) {
    case Value::Type::Bool:
    case Value::Type::Int:
    case Value::Type::Double:
    case Value::Type::String:
        return true;
    case Value::Type::List:
        for (const Value &e : value.toList())
            if (!isStorable(e, depth + 1))
                return false;
        return true;
    case Value::Type::Map:
        for (const auto &entry : value.toMap())
            if (!isStorable(entry.second, depth + 1))
                return false;
        return true;
    default:
        return false;
    }
}

void UserDefaults::setObject(const Value &value, const QString &key)
{
    if (value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    if (!isStorable(value)) {
        // The type named is that of the outer value: a list holding a point is reported as a list.
        // The stored value stays as it was and no notification goes out.
        Logger::assertFailed(QStringLiteral("User defaults cannot store a value of type %1 for the key %2.")
                                 .arg(QString::fromLatin1(Value::typeName(value.type())), key));
        return;
    }
    if (m_settings)
        m_settings->setValue(key, toVariant(value));
    else
        m_memory.insert_or_assign(key, value);
    // Posted after the store has changed, so observers already read the new value. Setting an
    // equal value posts too, as nothing is compared.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kUserDefaultsDidChangeNotification), this);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    // Removing a key that is only registered, or not known at all, changes nothing and so posts
    // nothing.
    if (!hasStoredObjectForKey(key))
        return;
    if (m_settings)
        m_settings->remove(key);
    else
        m_memory.erase(key);
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kUserDefaultsDidChangeNotification), this);
}

void UserDefaults::synchronize()
{
    if (m_settings)
        m_settings->sync();
}

} // namespace qm
