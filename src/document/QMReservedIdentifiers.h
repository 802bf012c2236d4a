#pragma once

#include <memory>

#include <QHash>
#include <QString>
#include <QStringList>

#include "document/QMIdentifierRules.h"

class QMCanvas;

// The identifiers reserved in one namespace, kept by base identifier. An identifier reserves
// itself and its forms (itself with each suffix of the rules); the forms are found on demand,
// never stored, so a namespace of n graphics holds n entries. A word reserves itself alone.
// An index may lie over a base that it shares with others and never changes: it reserves what
// the base reserves and what is added to it, and adding costs the same however large the base.
class QMReservedIdentifiers {
public:
    // Under the shared rules as they are now.
    QMReservedIdentifiers();
    // Over the base, under the rules the base was made under.
    explicit QMReservedIdentifiers(std::shared_ptr<const QMReservedIdentifiers> base);

    // Reserves the identifier and its forms. Counted: removeIdentifier takes one back.
    void addIdentifier(const QString &identifier);
    // True when no reservation of the identifier is left above the base.
    bool removeIdentifier(const QString &identifier);
    void addWord(const QString &word);
    // What an object of the kind reserves in the namespace, as the rules say.
    void addObject(const QString &identifier, QMIdentifierRules::ObjectKind kind, const QMCanvas *nameSpace);

    // The identifier is reserved, as an identifier, a word or another's form.
    bool contains(const QString &identifier) const;
    // The candidate's first form (0: itself) that is reserved; -1 when none is.
    int firstReservedForm(const QString &candidate) const;
    // The candidate's form at a position of firstReservedForm.
    QString form(const QString &candidate, int position) const;
    int formCount() const;

    struct Forms;

private:
    std::shared_ptr<const Forms> m_forms;
    std::shared_ptr<const QMReservedIdentifiers> m_base;
    // Each reserved identifier, counted.
    QHash<QString, int> m_identifiers;
    // Reserved identifiers less an ending that makes forms meet ("x" for "xText", whose
    // xTextRect is x's): a candidate found here has its appended forms looked up. Counted.
    QHash<QString, int> m_stems;
    // Words less each suffix they end with, to the first form of that stem they are.
    QHash<QString, int> m_wordStems;
};
