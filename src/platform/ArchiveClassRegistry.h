#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "platform/Archivable.h"

namespace qm {

// The classes a keyed archive may name. Decoding makes only registered classes (an
// allow-list); archiving writes each class with its chain of superclasses ("$classes").
// Register at start-up; lookups are safe from any thread.
class ArchiveClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Archivable>()>;

    // superclassName is empty or "NSObject" for a root class. An empty factory registers an
    // abstract class: it names superclasses but is never made.
    static void registerClass(const QString &className, const QString &superclassName,
                              Factory factory);
    template <class T>
    static void registerClass(const QString &className, const QString &superclassName)
    {
        registerClass(className, superclassName, [] { return std::make_shared<T>(); });
    }
    // Archives naming archivedName decode as className (renamed classes).
    static void registerAlias(const QString &archivedName, const QString &className);

    // The registered class an archived name stands for after aliases; empty when unknown.
    static QString resolve(const QString &archivedName);
    static bool isRegistered(const QString &className);
    // A new object of a registered, concrete class; null otherwise.
    static std::shared_ptr<Archivable> make(const QString &className);
    // className, its superclasses, then "NSObject".
    static QStringList classChain(const QString &className);
};

} // namespace qm
