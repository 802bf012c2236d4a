// Naming: names whose identifiers are free in a namespace, so generated code stays valid.
#include <charconv>
#include <utility>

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
// reserved: "x" beside "xText" would otherwise give both a variable xTextRect. A taken one is
// mostly taken as itself, which is asked before its forms are made. *blocking gets the other
// form found reserved, *forms the forms of a free identifier.
enum class Taken { No, AsItself, ByForm };

Taken takenHow(const QSet<QString> &reserved, const QString &identifier, QString *blocking = nullptr,
               QStringList *forms = nullptr)
{
    if (reserved.contains(identifier))
        return Taken::AsItself;
    QStringList made = QMIdentifierRules::shared().allIdentifiersReservedByIdentifier(identifier);
    for (const QString &form : std::as_const(made))
        if (reserved.contains(form)) {
            if (blocking)
                *blocking = form;
            return Taken::ByForm;
        }
    if (forms)
        *forms = std::move(made);
    return Taken::No;
}

bool isTaken(const QSet<QString> &reserved, const QString &identifier)
{
    return takenHow(reserved, identifier) != Taken::No;
}

// The keywords of the rules and the expression language's constants (it reads those names
// as its constants, so nothing named so could be reached from an expression): the same for
// every namespace, made once per registration of rules.
const QSet<QString> &wordsReservedEverywhere()
{
    thread_local int madeFor = -1;
    thread_local QSet<QString> words;
    if (madeFor != QMIdentifierRules::generation()) {
        words.clear();
        for (const QString &keyword : QMIdentifierRules::shared().keywordIdentifiers())
            words.insert(keyword);
        for (const auto &constant : PLNode::constantInfo())
            words.insert(constant.name);
        madeFor = QMIdentifierRules::generation();
    }
    return words;
}

// Numbered names of one base and spacing are tried in the same order whatever the proposal.
QString numberingKey(const QString &base, bool useSpaceBeforeNumber)
{
    return (useSpaceBeforeNumber ? QStringLiteral("1") : QStringLiteral("0")) + base;
}

} // namespace

void QMDocument::reserveLibraryIdentifiers(QSet<QString> &reserved, const QMCanvas *nameSpace,
                                           const std::vector<const void *> &exceptForObjects) const
{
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
}

QSet<QString> QMDocument::reservedIdentifiers(const QMCanvas *nameSpace,
                                              const std::vector<const void *> &exceptForObjects) const
{
    return reservedIdentifiersCountingGraphicsOf(nameSpace, exceptForObjects, nullptr);
}

QSet<QString> QMDocument::reservedIdentifiersWithCarriedGraphics() const
{
    QSet<QString> reserved = reservedIdentifiersCountingGraphicsOf(nullptr, {}, m_carriedNames->nameSpace);
    for (auto form = m_carriedNames->graphicForms.keyBegin(); form != m_carriedNames->graphicForms.keyEnd(); ++form)
        reserved.insert(*form);
    return reserved;
}

QSet<QString> QMDocument::reservedIdentifiersCountingGraphicsOf(const QMCanvas *nameSpace,
                                                                const std::vector<const void *> &exceptForObjects,
                                                                const QMCanvas *countedApart) const
{
    QSet<QString> reserved = wordsReservedEverywhere();
    reserveLibraryIdentifiers(reserved, nameSpace, exceptForObjects);
    for (const auto &desk : m_desks) {
        if (!isExcepted(desk.get(), exceptForObjects))
            reserve(reserved, desk->identifier(), Kind::Desk, nameSpace);
        for (const auto &canvas : desk->canvases()) {
            if (!isExcepted(canvas.get(), exceptForObjects))
                reserve(reserved, canvas->identifier(), Kind::Canvas, nameSpace);
            if ((!nameSpace || canvas.get() == nameSpace) && canvas.get() != countedApart)
                for (const QString &identifier : canvas->identifiersOfGraphics(exceptForObjects))
                    reserve(reserved, identifier, Kind::Graphic, nameSpace);
        }
    }
    return reserved;
}

QString QMDocument::firstAvailableNameForProposedName(const QString &proposedName, const QString &defaultName,
                                                      bool useSpaceBeforeNumber, const QMCanvas *nameSpace)
{
    CarriedNames *carried =
        m_carriedNames && m_carriedNames->inBatch && m_carriedNames->nameSpace == nameSpace ? m_carriedNames.get() : nullptr;
    const bool inBatch = carried || m_reservedIdentifiersInMultipleNameAddition != nullptr;
    // Library items name themselves in every namespace, the carried one included.
    const QSet<QString> computed = inBatch                      ? QSet<QString>()
                                   : m_carriedNames && !nameSpace ? reservedIdentifiersWithCarriedGraphics()
                                                                  : reservedIdentifiers(nameSpace);
    const QSet<QString> &reserved =
        carried ? carried->reserved : inBatch ? *m_reservedIdentifiersInMultipleNameAddition : computed;
    const QMIdentifierRules &rules = QMIdentifierRules::shared();

    QString proposal = proposedName;
    QString identifier = qm::identifierString(proposal);
    if (!qm::isValidIdentifier(identifier) || rules.hasReservedPrefix(identifier, nameSpace)) {
        proposal = defaultName + QStringLiteral(" ") + proposal;
        identifier = qm::identifierString(proposal);
    }
    QString answer = proposal;
    QString blocking;
    QStringList forms;
    Taken taken = takenHow(reserved, identifier, &blocking, &forms);
    if (taken != Taken::No) {
        const QString base = qm::stringWithoutNumericAndSpaceSuffix(proposal);
        const QString stem = qm::identifierString(base);
        const QString separator = useSpaceBeforeNumber ? QStringLiteral(" ") : QString();
        identifier = stem;
        const QString key = carried ? numberingKey(base, useSpaceBeforeNumber) : QString();
        qint64 number = carried  ? carried->takenUpTo.value(key, 1)
                        : inBatch ? m_lastReservedNumberForIdentifierInMultipleNameAddition.value(proposal, 1)
                                  : 1;
        answer = base;
        // Digits after the base start a word of their own or end its last one, and keep their
        // case: a numbered identifier is the base's with the number joined, unless the base
        // keeps no character. The numbers are tried in one buffer.
        const bool joinsStem = !stem.isEmpty();
        if (carried && joinsStem)
            carried->numberedStems.insert(key, stem);
        QString candidate;
        if (joinsStem) {
            candidate.reserve(stem.size() + 20);
            candidate.append(stem);
        }
        taken = takenHow(reserved, identifier, &blocking, &forms);
        bool numbered = false;
        while (taken != Taken::No) {
            ++number;
            numbered = true;
            // A number comes free again when the form that took it leaves (should another form
            // still take it then, the next try notes that one), and when the graphic named
            // with it leaves. Numbered identifiers of a stem name their number themselves.
            if (joinsStem) {
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
                candidate.truncate(stem.size());
                candidate.append(QLatin1String(digits, qsizetype(end - digits)));
                taken = takenHow(reserved, candidate, &blocking, &forms);
                if (carried && taken == Taken::ByForm)
                    carried->triedNumbers[blocking].emplace_back(key, number);
            } else {
                // Joined, not formatted: a name may hold "%2" itself.
                identifier = qm::identifierString(base + separator + QString::number(number));
                taken = takenHow(reserved, identifier, &blocking, &forms);
                if (carried)
                    carried->triedNumbers[taken == Taken::ByForm ? blocking : identifier].emplace_back(key, number);
            }
        }
        if (joinsStem && numbered)
            identifier = candidate;
        if (numbered)
            answer = base + separator + QString::number(number);
        if (carried)
            carried->takenUpTo.insert(key, number);
        else if (inBatch)
            m_lastReservedNumberForIdentifierInMultipleNameAddition.insert(proposal, number);
    }
    if (carried) {
        // Only graphics of the namespace are named here; their names leave with them.
        for (const QString &form : std::as_const(forms)) {
            carried->reserved.insert(form);
            ++carried->graphicForms[form];
        }
    } else if (inBatch) {
        for (const QString &form : std::as_const(forms))
            m_reservedIdentifiersInMultipleNameAddition->insert(form);
    }
    return answer;
}

void QMDocument::beginMultipleNamesAdditionToNamespace(const QMCanvas *nameSpace,
                                                       const std::vector<const void *> &exceptForObjects)
{
    if (m_carriedNames && m_carriedNames->nameSpace == nameSpace && !m_carriedNames->inBatch) {
        // Library items may have arrived since the last batch; nothing else but what the
        // batches named and the reported removals changed the namespace.
        QSet<QString> library;
        reserveLibraryIdentifiers(library, nameSpace, exceptForObjects);
        for (const QString &form : std::as_const(library)) {
            m_carriedNames->reservedByOthers.insert(form);
            m_carriedNames->reserved.insert(form);
        }
        m_carriedNames->inBatch = true;
        return;
    }
    m_reservedIdentifiersInMultipleNameAddition =
        std::make_unique<QSet<QString>>(reservedIdentifiers(nameSpace, exceptForObjects));
    m_lastReservedNumberForIdentifierInMultipleNameAddition.clear();
}

void QMDocument::endMultipleNamesAddition()
{
    if (m_carriedNames && m_carriedNames->inBatch) {
        m_carriedNames->inBatch = false;
        return;
    }
    m_reservedIdentifiersInMultipleNameAddition.reset();
    m_lastReservedNumberForIdentifierInMultipleNameAddition.clear();
}

void QMDocument::beginCarriedNamesAdditionToNamespace(const QMCanvas *nameSpace)
{
    auto carried = std::make_unique<CarriedNames>();
    carried->nameSpace = nameSpace;
    // What the graphics alone reserve may be reserved by others too: those stay when they leave.
    QSet<QString> others = wordsReservedEverywhere();
    reserveLibraryIdentifiers(others, nameSpace, {});
    for (const auto &desk : m_desks) {
        reserve(others, desk->identifier(), Kind::Desk, nameSpace);
        for (const auto &canvas : desk->canvases())
            reserve(others, canvas->identifier(), Kind::Canvas, nameSpace);
    }
    // With the graphics' forms, counted, what reservedIdentifiers answers for the namespace.
    carried->reserved = others;
    for (const auto &desk : m_desks)
        for (const auto &canvas : desk->canvases())
            if (!nameSpace || canvas.get() == nameSpace)
                for (const QString &identifier : canvas->identifiersOfGraphics({}))
                    if (!identifier.isEmpty())
                        for (const QString &form :
                             QMIdentifierRules::shared().identifiersReservedByObject(identifier, Kind::Graphic, nameSpace)) {
                            ++carried->graphicForms[form];
                            carried->reserved.insert(form);
                        }
    carried->reservedByOthers = std::move(others);
    m_carriedNames = std::move(carried);
}

void QMDocument::endCarriedNamesAddition()
{
    m_carriedNames.reset();
}

void QMDocument::graphicsDidLeaveCarriedNamespace(const QStringList &identifiers)
{
    CarriedNames *carried = m_carriedNames.get();
    if (!carried)
        return;
    for (const QString &identifier : identifiers) {
        if (identifier.isEmpty())
            continue;
        for (const QString &form :
             QMIdentifierRules::shared().identifiersReservedByObject(identifier, Kind::Graphic, carried->nameSpace)) {
            auto count = carried->graphicForms.find(form);
            if (count == carried->graphicForms.end() || --*count > 0)
                continue;
            carried->graphicForms.erase(count);
            if (carried->reservedByOthers.contains(form))
                continue;
            carried->reserved.remove(form);
            // A number below those known taken may be free now: numbering resumes before it.
            for (const auto &[key, number] : carried->triedNumbers.value(form)) {
                auto taken = carried->takenUpTo.find(key);
                if (taken != carried->takenUpTo.end() && *taken >= number)
                    *taken = number - 1;
            }
            for (auto stem = carried->numberedStems.cbegin(); stem != carried->numberedStems.cend(); ++stem) {
                if (form.size() <= stem->size() || !form.startsWith(*stem))
                    continue;
                const QString digits = form.mid(stem->size());
                bool isNumber = false;
                const qint64 number = digits.toLongLong(&isNumber);
                if (!isNumber || number < 2 || QString::number(number) != digits)
                    continue;
                auto taken = carried->takenUpTo.find(stem.key());
                if (taken != carried->takenUpTo.end() && *taken >= number)
                    *taken = number - 1;
            }
        }
    }
}

bool QMDocument::isReservedIdentifier(const QString &identifier, const void *namedObject,
                                      const QMCanvas *nameSpace) const
{
    if (QMIdentifierRules::shared().hasReservedPrefix(identifier, nameSpace))
        return true;
    return isTaken(reservedIdentifiers(nameSpace, {namedObject}), identifier);
}
