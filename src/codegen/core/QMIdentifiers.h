#pragma once

#include <vector>

#include <QSet>
#include <QString>
#include <QStringList>

#include "document/QMGeneratedCode.h"

class QMCanvas;
class QMDocument;

// What a new name must not take so that generated code stays valid: the suffixed forms
// generated code derives from every identifier, the fixed identifiers of generated code and
// the keywords of all generated languages. The document's naming asks these rules once they
// are installed.
class QMIdentifiers {
public:
    // The union of every generator's suffixes, in a fixed order; built once.
    static const QMCodeIdentifiers &allIdentifierSuffixes();
    // The 11 fixed identifiers of generated code ("context", "isRetina", …).
    static QMCodeIdentifiers allKeywordIdentifiers();
    // The 124 keywords of the generated languages (C, Objective-C, C#, Swift, the canvas
    // script); built once.
    static const QMCodeIdentifiers &allKeywords();
    // The identifier, then the identifier with each suffix appended.
    static QStringList allIdentifiersReservedByIdentifier(const QString &identifier);
    // The Stylebook methods of a canvas: "draw" and "imageOf" with the capitalised identifier.
    static QStringList stylebookMethodNamesOfCanvasIdentifier(const QString &identifier);
    // Every identifier reserved in the scope (a canvas, or null for the document-wide names),
    // less those of the excepted objects. Needs the rules installed.
    static QSet<QString> allReservedIdentifiersForCanvas(const QMCanvas *canvas, const QMDocument &document,
                                                         const std::vector<const void *> &exceptForObjects);
    // Without a canvas: begins with "alloc", "copy", "mutableCopy" or "new" (case-sensitive).
    static bool hasReservedPrefix(const QString &identifier, const QMCanvas *canvas);

    // Makes these the rules of the document's naming (idempotent).
    static void installRules();
    // A suffix that generated code appends but the naming does not reserve would let two
    // names give one identifier: a programming error of the generator named by owner.
    static bool checkSuffixesAreReserved(const QMCodeIdentifiers &suffixes, const QString &owner);
};
