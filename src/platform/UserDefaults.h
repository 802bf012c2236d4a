#pragma once

#include <cstdint>
#include <memory>

#include <QSettings>
#include <QString>
#include <QStringList>

#include "platform/Value.h"

namespace qm {

inline constexpr const char *kUserDefaultsDidChangeNotification = "NSUserDefaultsDidChangeNotification";

// The user's settings: stored values over registered defaults. Values are property-list
// kinds only (bool, integer, double, string, list, map). The typed getters convert as the
// platform's defaults do ("12" reads as 12, "YES" and "true" as true), so settings written
// by hand or in INI files read sensibly. Changes post kUserDefaultsDidChangeNotification on
// the default notification centre. Main thread only.
class UserDefaults {
public:
    // An in-memory store, for tests and scratch use.
    UserDefaults();
    // Values persist in settings (the JSON format of jsonFormat() keeps their types).
    explicit UserDefaults(std::unique_ptr<QSettings> settings);
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // The application's defaults, in a JSON settings file named after the application's
    // organisation and name; made on first use.
    static UserDefaults &standardUserDefaults();
    // Replaces the application's defaults (tests install an in-memory store).
    static void setStandardUserDefaults(std::unique_ptr<UserDefaults> defaults);
    // A QSettings format that stores values as JSON, keeping their types.
    static QSettings::Format jsonFormat();

    // Adds to the registration domain: values answered while nothing is stored. Never stored.
    void registerDefaults(const ValueMap &defaults);

    // The stored value, else the registered one, else null.
    Value objectForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;            // false when missing
    std::int64_t integerForKey(const QString &key) const; // 0 when missing or not a number
    double doubleForKey(const QString &key) const;        // 0 when missing or not a number
    QString stringForKey(const QString &key) const;       // numbers as text; null for other kinds
    ValueList arrayForKey(const QString &key) const;      // empty unless a list
    QStringList stringArrayForKey(const QString &key) const; // empty unless a list of strings
    ValueMap dictionaryForKey(const QString &key) const;  // empty unless a map

    // A null value removes the stored value. Values of other kinds are logged and refused.
    void setObject(const Value &value, const QString &key);
    void setBool(bool value, const QString &key) { setObject(Value(value), key); }
    void setInteger(std::int64_t value, const QString &key) { setObject(Value(value), key); }
    void setDouble(double value, const QString &key) { setObject(Value(value), key); }
    // The registered value shows again.
    void removeObjectForKey(const QString &key);
    // True when a value is stored (not merely registered).
    bool hasStoredObjectForKey(const QString &key) const;

    // Writes pending changes to disk; nothing to do for the in-memory store.
    void synchronize();

private:
    static bool isStorable(const Value &value, int depth = 0);

    ValueMap m_registered;
    ValueMap m_memory;                    // the store without settings
    std::unique_ptr<QSettings> m_settings;
};

} // namespace qm
