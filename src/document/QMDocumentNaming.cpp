// Naming: names whose identifiers are free in a namespace, so generated code stays valid.
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMIdentifierRules.h"
#include "expressions/PLNode.h"
#include "library/QMVariable.h"
#include "foundation/StringAdditions.h"

namespace {

bool isExcepted(const void *object, const std::vector<const void *> &exceptForObjects)
{
    return std::find(exceptForObjects.begin(), exceptForObjects.end(), object) != exceptForObjects.end();
}

using Kind = QMIdentifierRules::ObjectKind;

void reserve(QSet<QString> &reserved, const QString &identifier, Kind kind, const QMCanvas *nameSpace)
{
    if (identifier.isEmpty())
        return;
    for (const QString &form : QMIdentifierRules::shared().identifiersReservedByObject(identifier, kind, nameSpace))
        reserved.insert(form);
}

// An identifier is free only when none of the identifiers generated code makes from it is
// reserved: "x" beside "xText" would otherwise give both a variable xTextRect.
bool isTaken(const QSet<QString> &reserved, const QString &identifier)
{
    for (const QString &form : QMIdentifierRules::shared().allIdentifiersReservedByIdentifier(identifier))
        if (reserved.contains(form))
            return true;
    return false;
}

// Numbered candidates repeat from one batch of names to the next (a copy pasted twenty times
// tries "Rectangle 2", "Rectangle 3"… each time): their identifiers are remembered.
QString identifierOfNumberedName(const QString &name)
{
    thread_local QHash<QString, QString> known;
    auto found = known.constFind(name);
    if (found != known.constEnd())
        return *found;
    if (known.size() > 100000)
        known.clear();
    const QString identifier = qm::identifierString(name);
    known.insert(name, identifier);
    return identifier;
}

} // namespace

QSet<QString> QMDocument::reservedIdentifiers(const QMCanvas *nameSpace,
                                              const std::vector<const void *> &exceptForObjects) const
{
    QSet<QString> reserved;
    if (m_library) {
        for (const auto *list : {&m_library->colors(), &m_library->systemColors(), &m_library->shadows(),
                                 &m_library->gradients(), &m_library->images()})
            for (const auto &item : *list)
                if (item && !isExcepted(item.get(), exceptForObjects))
                    reserve(reserved, item->identifier(), Kind::LibraryItem, nameSpace);
        for (const auto &variable : m_library->variables()) {
            if (!variable || isExcepted(variable.get(), exceptForObjects))
                continue;
            reserve(reserved, variable->identifier(), Kind::Variable, nameSpace);
            for (const QString &identifier : variable->additionalIdentifiers())
                reserve(reserved, identifier, Kind::Variable, nameSpace);
        }
    }
    for (const auto &desk : m_desks) {
        if (!isExcepted(desk.get(), exceptForObjects))
            reserve(reserved, desk->identifier(), Kind::Desk, nameSpace);
        for (const auto &canvas : desk->canvases()) {
            if (!isExcepted(canvas.get(), exceptForObjects))
                reserve(reserved, canvas->identifier(), Kind::Canvas, nameSpace);
            if (!nameSpace || canvas.get() == nameSpace)
                for (const QString &identifier : canvas->identifiersOfGraphics(exceptForObjects))
                    reserve(reserved, identifier, Kind::Graphic, nameSpace);
        }
    }
    for (const QString &keyword : QMIdentifierRules::shared().keywordIdentifiers())
        reserved.insert(keyword);
    // The expression language reads these names as its constants, so nothing named so could
    // be reached from an expression.
    for (const auto &constant : PLNode::constantInfo())
        reserved.insert(constant.name);
    return reserved;
}

QString QMDocument::firstAvailableNameForProposedName(const QString &proposedName, const QString &defaultName,
                                                      bool useSpaceBeforeNumber, const QMCanvas *nameSpace)
{
    const bool inBatch = m_reservedIdentifiersInMultipleNameAddition != nullptr;
    const QSet<QString> computed = inBatch ? QSet<QString>() : reservedIdentifiers(nameSpace);
    const QSet<QString> &reserved = inBatch ? *m_reservedIdentifiersInMultipleNameAddition : computed;
    const QMIdentifierRules &rules = QMIdentifierRules::shared();

    QString proposal = proposedName;
    QString identifier = qm::identifierString(proposal);
    if (!qm::isValidIdentifier(identifier) || rules.hasReservedPrefix(identifier, nameSpace)) {
        proposal = defaultName + QStringLiteral(" ") + proposal;
        identifier = qm::identifierString(proposal);
    }
    QString answer = proposal;
    if (isTaken(reserved, identifier)) {
        const QString base = qm::stringWithoutNumericAndSpaceSuffix(proposal);
        identifier = qm::identifierString(base);
        qint64 number = inBatch ? m_lastReservedNumberForIdentifierInMultipleNameAddition.value(proposal, 1) : 1;
        answer = base;
        while (isTaken(reserved, identifier)) {
            ++number;
            // Joined, not formatted: a name may hold "%2" itself.
            answer = base + (useSpaceBeforeNumber ? QStringLiteral(" ") : QString()) + QString::number(number);
            identifier = identifierOfNumberedName(answer);
        }
        if (inBatch)
            m_lastReservedNumberForIdentifierInMultipleNameAddition.insert(proposal, number);
    }
    if (inBatch)
        for (const QString &form : rules.allIdentifiersReservedByIdentifier(identifier))
            m_reservedIdentifiersInMultipleNameAddition->insert(form);
    return answer;
}

void QMDocument::beginMultipleNamesAdditionToNamespace(const QMCanvas *nameSpace,
                                                       const std::vector<const void *> &exceptForObjects)
{
    m_reservedIdentifiersInMultipleNameAddition =
        std::make_unique<QSet<QString>>(reservedIdentifiers(nameSpace, exceptForObjects));
    m_lastReservedNumberForIdentifierInMultipleNameAddition.clear();
}

void QMDocument::endMultipleNamesAddition()
{
    m_reservedIdentifiersInMultipleNameAddition.reset();
    m_lastReservedNumberForIdentifierInMultipleNameAddition.clear();
}

bool QMDocument::isReservedIdentifier(const QString &identifier, const void *namedObject,
                                      const QMCanvas *nameSpace) const
{
    if (QMIdentifierRules::shared().hasReservedPrefix(identifier, nameSpace))
        return true;
    return isTaken(reservedIdentifiers(nameSpace, {namedObject}), identifier);
}
