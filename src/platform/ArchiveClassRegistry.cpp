/*
 * Holds a process-wide table of class names, superclasses and factories, plus aliases, behind one
 * reader-writer lock. Registration takes the lock exclusively and lookups share it. Only resolve
 * applies aliases; the other lookups take names as given, so an archived name has to go through
 * resolve first.
 */
#include "platform/ArchiveClassRegistry.h"

#include <mutex>
#include <shared_mutex>

#include <QHash>

namespace qm {

namespace {

struct Entry {
    QString superclassName;
    ArchiveClassRegistry::Factory factory;
};

struct Registry {
    std::shared_mutex mutex;
    QHash<QString, Entry> classes;
    QHash<QString, QString> aliases;
};

Registry &registry()
{
    // Built on first use, so registration from another file's static initialisers finds it ready.
    static Registry r;
    return r;
}

} // namespace

void ArchiveClassRegistry::registerClass(const QString &className, const QString &superclassName,
                                         Factory factory)
{
    Registry &r = registry();
    std::unique_lock lock(r.mutex);
    // A second registration under the same name replaces the first.
    r.classes.insert(className, Entry{superclassName, std::move(factory)});
}

void ArchiveClassRegistry::registerAlias(const QString &archivedName, const QString &className)
{
    Registry &r = registry();
    std::unique_lock lock(r.mutex);
    r.aliases.insert(archivedName, className);
}

QString ArchiveClassRegistry::resolve(const QString &archivedName)
{
    Registry &r = registry();
    std::shared_lock lock(r.mutex);
    const QString name = r.aliases.value(archivedName, archivedName);
    return r.classes.contains(name) ? name : QString();
}

bool ArchiveClassRegistry::isRegistered(const QString &className)
{
    Registry &r = registry();
    std::shared_lock lock(r.mutex);
    return r.classes.contains(className);
}

std::shared_ptr<Archivable> ArchiveClassRegistry::make(const QString &className)
{
    Factory factory;
    {
        Registry &r = registry();
        std::shared_lock lock(r.mutex);
        auto it = r.classes.constFind(className);
        if (it == r.classes.constEnd() || !it->factory)
            return nullptr;
        // The factory is copied out and run after the lock is released, so a constructor that
        // itself registers a class does not deadlock.
        factory = it->factory;
    }
    return factory();
}

QStringList ArchiveClassRegistry::classChain(const QString &className)
{
    Registry &r = registry();
    std::shared_lock lock(r.mutex);
    QStringList chain;
    QString name = className;
    // A misregistered loop of superclasses ends at the first repetition.
    while (!name.isEmpty() && name != QLatin1String("NSObject") && !chain.contains(name)) {
        chain.append(name);
        // An unregistered name yields a default Entry with an empty superclass, which ends the
        // loop.
        name = r.classes.value(name).superclassName;
    }
    chain.append(QStringLiteral("NSObject"));
    return chain;
}

} // namespace qm
