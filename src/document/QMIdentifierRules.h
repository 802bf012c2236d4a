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

    // The identifier and every identifier generated code makes from it. Default: itself.
    virtual QStringList allIdentifiersReservedByIdentifier(const QString &identifier) const;
    // What an existing object of the kind reserves in the namespace (a canvas, or null for the
    // document-wide names): a variable its identifier alone (generated code derives nothing from
    // it), every other object allIdentifiersReservedByIdentifier.
    virtual QStringList identifiersReservedByObject(const QString &identifier, ObjectKind kind,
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
