/*
 * Supplies the default naming rules and holds the one registered instance that callers reach
 * through shared(). Subclasses override the virtual lists, and the non-virtual methods combine
 * those into what an identifier or an object reserves. Each registration raises a counter, by
 * which holders of derived data can tell that it is out of date.
 */
#include "document/QMIdentifierRules.h"

QStringList QMIdentifierRules::identifierSuffixes() const
{
    return {};
}

QStringList QMIdentifierRules::additionalIdentifiersReservedByObject(const QString &identifier, ObjectKind kind,
                                                                     const QMCanvas *nameSpace) const
{
    (void)identifier;
    (void)kind;
    (void)nameSpace;
    return {};
}

// With the suffixes "Path" and "FillPath", "star" gives "star", "starPath" and "starFillPath".
QStringList QMIdentifierRules::allIdentifiersReservedByIdentifier(const QString &identifier) const
{
    const QStringList suffixes = identifierSuffixes();
    QStringList reserved;
    reserved.reserve(suffixes.size() + 1);
    reserved.append(identifier);
    for (const QString &suffix : suffixes)
        reserved.append(identifier + suffix);
    return reserved;
}

QStringList QMIdentifierRules::identifiersReservedByObject(const QString &identifier, ObjectKind kind,
                                                           const QMCanvas *nameSpace) const
{
    if (kind == ObjectKind::Variable)
        return {identifier};
    return allIdentifiersReservedByIdentifier(identifier) + additionalIdentifiersReservedByObject(identifier, kind, nameSpace);
}

QStringList QMIdentifierRules::keywordIdentifiers() const
{
    return {};
}

bool QMIdentifierRules::hasReservedPrefix(const QString &identifier, const QMCanvas *canvas) const
{
    if (canvas)
        return false;
    // A plain, case-sensitive comparison of the beginning: "newest" counts, "New" does not.
    for (const char *prefix : {"alloc", "copy", "mutableCopy", "new"})
        if (identifier.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

namespace {
std::unique_ptr<QMIdentifierRules> &registeredRules()
{
    // Starts with the defaults, so shared() has an object to return before any registration.
    static std::unique_ptr<QMIdentifierRules> rules = std::make_unique<QMIdentifierRules>();
    return rules;
}
} // namespace

const QMIdentifierRules &QMIdentifierRules::shared()
{
    return *registeredRules();
}

void QMIdentifierRules::registerRules(std::unique_ptr<QMIdentifierRules> rules)
{
    // The previous rules are destroyed here, so a reference from shared() must not be kept across
    // a registration.
    registeredRules() = rules ? std::move(rules) : std::make_unique<QMIdentifierRules>();
    ++registeredGeneration();
}

int &QMIdentifierRules::registeredGeneration()
{
    static int generation = 0;
    return generation;
}

int QMIdentifierRules::generation()
{
    return registeredGeneration();
}
