#pragma once

#include <memory>

#include <QString>
#include <QStringList>

class QMCanvas;

// What the generated languages reserve, for the document's naming: the forms generated code
// derives from an identifier and the languages' keywords. Code generation registers the full
// rules at start-up; until then only the document's own names and the expression language's
// constants are reserved. Reserved prefixes hold in the document-wide namespace.
class QMIdentifierRules {
public:
    // The kinds of named objects, whose names generated code uses differently.
    enum class ObjectKind { LibraryItem, Variable, Desk, Canvas, Graphic };

    virtual ~QMIdentifierRules() = default;

    // The suffixes generated code appends to an identifier to make its forms, in a fixed order.
    // Default: none.
    virtual QStringList identifierSuffixes() const;
    // What an object of the kind reserves besides its identifier and forms in the namespace (a
    // canvas, or null for the document-wide names). The answer is the same for every canvas.
    // Default: nothing.
    virtual QStringList additionalIdentifiersReservedByObject(const QString &identifier, ObjectKind kind,
                                                              const QMCanvas *nameSpace) const;
    // The identifier, then the identifier with each suffix.
    QStringList allIdentifiersReservedByIdentifier(const QString &identifier) const;
    // What an existing object of the kind reserves in the namespace: a variable its identifier
    // alone (generated code derives nothing from it), every other object
    // allIdentifiersReservedByIdentifier and its additional identifiers.
    QStringList identifiersReservedByObject(const QString &identifier, ObjectKind kind,
                                            const QMCanvas *nameSpace) const;
    // Keywords and reserved words of all generated languages. Default: none.
    virtual QStringList keywordIdentifiers() const;
    // Without a canvas, identifiers beginning with "alloc", "copy", "mutableCopy" or "new".
    virtual bool hasReservedPrefix(const QString &identifier, const QMCanvas *canvas) const;

    static const QMIdentifierRules &shared();
    // Replaces the shared rules; null restores the defaults.
    static void registerRules(std::unique_ptr<QMIdentifierRules> rules);
    // Changes at each registration: what was derived from the shared rules is made again.
    static int generation();

private:
    static int &registeredGeneration();
};
