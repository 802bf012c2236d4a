// Naming: names whose identifiers are free in a namespace, so generated code stays valid.
#include <charconv>
#include <utility>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMIdentifierRules.h"
#include "document/QMReservedIdentifiers.h"
#include "expressions/PLNode.h"
#include "library/QMVariable.h"
#include "foundation/StringAdditions.h"

namespace {

bool isExcepted(const void *object, const std::vector<const void *> &exceptForObjects)
{
    return std::find(exceptForObjects.begin(), exceptForObjects.end(), object) != exceptForObjects.end();
}

using Kind = QMIdentifierRules::ObjectKind;

// An identifier is free only when none of the identifiers generated code makes from it is
// reserved: "x" beside "xText" would otherwise give both a variable xTextRect. *blocking gets
// the first of its other forms found reserved.
enum class Taken { No, AsItself, ByForm };

Taken takenHow(const QMReservedIdentifiers &reserved, const QString &identifier, QString *blocking = nullptr)
{
    const int form = reserved.firstReservedForm(identifier);
    if (form < 0)
        return Taken::No;
    if (form == 0)
        return Taken::AsItself;
    if (blocking)
        *blocking = reserved.form(identifier, form);
    return Taken::ByForm;
}

// The keywords of the rules and the expression language's constants (it reads those names
// as its constants, so nothing named so could be reached from an expression).
QStringList wordsReservedEverywhere()
{
    QStringList words = QMIdentifierRules::shared().keywordIdentifiers();
    for (const auto &constant : PLNode::constantInfo())
        words.append(constant.name);
    return words;
}

// Those words, the same for every namespace: made once per registration of rules.
const QMReservedIdentifiers &namespaceOfWordsReservedEverywhere()
{
    thread_local int madeFor = -1;
    thread_local std::unique_ptr<QMReservedIdentifiers> words;
    if (madeFor != QMIdentifierRules::generation()) {
        words = std::make_unique<QMReservedIdentifiers>();
        for (const QString &word : wordsReservedEverywhere())
            words->addWord(word);
        madeFor = QMIdentifierRules::generation();
    }
    return *words;
}

// Numbered names of one base and spacing are tried in the same order whatever the proposal.
QString numberingKey(const QString &base, bool useSpaceBeforeNumber)
{
    return (useSpaceBeforeNumber ? QStringLiteral("1") : QStringLiteral("0")) + base;
}

} // namespace

void QMDocument::forEachLibraryIdentifier(const std::vector<const void *> &exceptForObjects,
                                          const NamedObjectVisitor &visit) const
{
    if (!m_library)
        return;
    for (const auto *list : {&m_library->colors(), &m_library->systemColors(), &m_library->shadows(),
                             &m_library->gradients(), &m_library->images()})
        for (const auto &item : *list)
            if (item && !isExcepted(item.get(), exceptForObjects) && !item->identifier().isEmpty())
                visit(item->identifier(), Kind::LibraryItem);
    for (const auto &variable : m_library->variables()) {
        if (!variable || isExcepted(variable.get(), exceptForObjects))
            continue;
        if (!variable->identifier().isEmpty())
            visit(variable->identifier(), Kind::Variable);
        for (const QString &identifier : variable->additionalIdentifiers())
            if (!identifier.isEmpty())
                visit(identifier, Kind::Variable);
    }
}

void QMDocument::forEachNamedObject(const QMCanvas *nameSpace, const std::vector<const void *> &exceptForObjects,
                                    const QMCanvas *countedApart, const NamedObjectVisitor &visit) const
{
    forEachLibraryIdentifier(exceptForObjects, visit);
    for (const auto &desk : m_desks) {
        if (!isExcepted(desk.get(), exceptForObjects) && !desk->identifier().isEmpty())
            visit(desk->identifier(), Kind::Desk);
        for (const auto &canvas : desk->canvases()) {
            if (!isExcepted(canvas.get(), exceptForObjects) && !canvas->identifier().isEmpty())
                visit(canvas->identifier(), Kind::Canvas);
            if ((!nameSpace || canvas.get() == nameSpace) && canvas.get() != countedApart)
                for (const QString &identifier : canvas->identifiersOfGraphics(exceptForObjects))
                    if (!identifier.isEmpty())
                        visit(identifier, Kind::Graphic);
        }
    }
}

QSet<QString> QMDocument::reservedIdentifiers(const QMCanvas *nameSpace,
                                              const std::vector<const void *> &exceptForObjects) const
{
    const QStringList words = wordsReservedEverywhere();
    QSet<QString> reserved(words.begin(), words.end());
    const QMIdentifierRules &rules = QMIdentifierRules::shared();
    forEachNamedObject(nameSpace, exceptForObjects, nullptr, [&](const QString &identifier, Kind kind) {
        for (const QString &form : rules.identifiersReservedByObject(identifier, kind, nameSpace))
            reserved.insert(form);
    });
    return reserved;
}

const QMDocument::NamesAroundCanvases &QMDocument::namesAroundCanvases(const QMCanvas *someCanvas) const
{
    if (m_namesAroundCanvases && m_namesAroundCanvases->rulesGeneration == QMIdentifierRules::generation())
        return *m_namesAroundCanvases;
    // The rules answer alike for every canvas: any one stands for them all.
    NamesAroundCanvases names;
    auto reserved = std::make_shared<QMReservedIdentifiers>(namespaceOfWordsReservedEverywhere());
    for (const auto &desk : m_desks) {
        names.objects.insert(desk.get());
        if (!desk->identifier().isEmpty())
            reserved->addObject(desk->identifier(), Kind::Desk, someCanvas);
        for (const auto &canvas : desk->canvases()) {
            names.objects.insert(canvas.get());
            if (!canvas->identifier().isEmpty())
                reserved->addObject(canvas->identifier(), Kind::Canvas, someCanvas);
        }
    }
    names.reserved = std::move(reserved);
    names.rulesGeneration = QMIdentifierRules::generation();
    m_namesAroundCanvases = std::move(names);
    return *m_namesAroundCanvases;
}

QMReservedIdentifiers QMDocument::reservedIdentifierIndex(const QMCanvas *nameSpace,
                                                          const std::vector<const void *> &exceptForObjects,
                                                          const QMCanvas *countedApart) const
{
    if (nameSpace) {
        const NamesAroundCanvases &around = namesAroundCanvases(nameSpace);
        if (std::none_of(exceptForObjects.begin(), exceptForObjects.end(),
                         [&](const void *object) { return around.objects.contains(object); })) {
            // The namespace's own names lie over those of the desks and canvases.
            QMReservedIdentifiers reserved(around.reserved);
            forEachLibraryIdentifier(exceptForObjects, [&](const QString &identifier, Kind kind) {
                reserved.addObject(identifier, kind, nameSpace);
            });
            // A canvas on no desk has no graphics named yet.
            if (nameSpace != countedApart && around.objects.contains(nameSpace))
                for (const QString &identifier : nameSpace->identifiersOfGraphics(exceptForObjects))
                    if (!identifier.isEmpty())
                        reserved.addObject(identifier, Kind::Graphic, nameSpace);
            return reserved;
        }
    }
    QMReservedIdentifiers reserved = namespaceOfWordsReservedEverywhere();
    forEachNamedObject(nameSpace, exceptForObjects, countedApart,
                       [&](const QString &identifier, Kind kind) { reserved.addObject(identifier, kind, nameSpace); });
    return reserved;
}

QString QMDocument::firstAvailableNameForProposedName(const QString &proposedName, const QString &defaultName,
                                                      bool useSpaceBeforeNumber, const QMCanvas *nameSpace)
{
    CarriedNames *carried =
        m_carriedNames && m_carriedNames->inBatch && m_carriedNames->nameSpace == nameSpace ? m_carriedNames.get() : nullptr;
    const bool inBatch = carried || m_reservedIdentifiersInMultipleNameAddition != nullptr;
    std::optional<QMReservedIdentifiers> computed;
    if (!inBatch) {
        // Library items name themselves in every namespace, the carried one included: its
        // graphics count as its batches counted them, for the graphics of a flattening may
        // wait outside the tree, and the symbols they replace may still be in it.
        computed = reservedIdentifierIndex(nameSpace, {}, m_carriedNames && !nameSpace ? m_carriedNames->nameSpace : nullptr);
        if (m_carriedNames && !nameSpace)
            for (auto identifier = m_carriedNames->graphicCounts.keyBegin();
                 identifier != m_carriedNames->graphicCounts.keyEnd(); ++identifier)
                computed->addIdentifier(*identifier);
    }
    QMReservedIdentifiers &reserved =
        carried ? carried->reserved : inBatch ? *m_reservedIdentifiersInMultipleNameAddition : *computed;
    const QMIdentifierRules &rules = QMIdentifierRules::shared();

    QString proposal = proposedName;
    QString identifier = qm::identifierString(proposal);
    if (!qm::isValidIdentifier(identifier) || rules.hasReservedPrefix(identifier, nameSpace)) {
        proposal = defaultName + QStringLiteral(" ") + proposal;
        identifier = qm::identifierString(proposal);
    }
    QString answer = proposal;
    QString blocking;
    Taken taken = takenHow(reserved, identifier);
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
        taken = takenHow(reserved, identifier);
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
                taken = takenHow(reserved, candidate, carried ? &blocking : nullptr);
                if (carried && taken == Taken::ByForm)
                    carried->triedNumbers[blocking].emplace_back(key, number);
            } else {
                // Joined, not formatted: a name may hold "%2" itself.
                identifier = qm::identifierString(base + separator + QString::number(number));
                taken = takenHow(reserved, identifier, carried ? &blocking : nullptr);
                if (carried)
                    carried->triedNumbers[taken == Taken::ByForm ? blocking : identifier].emplace_back(key, number);
            }
        }
        // Both kept for as long as the name: sized exactly, not with the room a buffer
        // grown by appending keeps (a large import names hundreds of thousands).
        if (joinsStem && numbered)
            identifier = QString(candidate.constData(), candidate.size());
        if (numbered) {
            const QString digits = QString::number(number);
            answer = QString();
            answer.reserve(base.size() + separator.size() + digits.size());
            answer.append(base).append(separator).append(digits);
        }
        if (carried)
            carried->takenUpTo.insert(key, number);
        else if (inBatch)
            m_lastReservedNumberForIdentifierInMultipleNameAddition.insert(proposal, number);
    }
    if (carried) {
        // Only graphics of the namespace are named here; their names leave with them.
        carried->reserved.addIdentifier(identifier);
        ++carried->graphicCounts[identifier];
    } else if (inBatch) {
        m_reservedIdentifiersInMultipleNameAddition->addIdentifier(identifier);
    }
    return answer;
}

void QMDocument::beginMultipleNamesAdditionToNamespace(const QMCanvas *nameSpace,
                                                       const std::vector<const void *> &exceptForObjects)
{
    if (m_carriedNames && m_carriedNames->nameSpace == nameSpace && !m_carriedNames->inBatch) {
        // Library items may have arrived since the last batch; nothing else but what the
        // batches named and the reported removals changed the namespace.
        forEachLibraryIdentifier(exceptForObjects, [&](const QString &identifier, Kind kind) {
            m_carriedNames->reserved.addObject(identifier, kind, nameSpace);
        });
        m_carriedNames->inBatch = true;
        return;
    }
    m_reservedIdentifiersInMultipleNameAddition =
        std::make_unique<QMReservedIdentifiers>(reservedIdentifierIndex(nameSpace, exceptForObjects, nullptr));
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
    // What reservedIdentifiers answers for the namespace, with the graphics counted apart:
    // their names leave with them, unless something else reserves them too.
    carried->reserved = namespaceOfWordsReservedEverywhere();
    forEachNamedObject(nameSpace, {}, nullptr, [&](const QString &identifier, Kind kind) {
        carried->reserved.addObject(identifier, kind, nameSpace);
        if (kind == Kind::Graphic)
            ++carried->graphicCounts[identifier];
    });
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
        auto count = carried->graphicCounts.find(identifier);
        if (identifier.isEmpty() || count == carried->graphicCounts.end())
            continue;
        carried->reserved.removeIdentifier(identifier);
        if (--*count > 0)
            continue;
        carried->graphicCounts.erase(count);
        for (int position = 0; position < carried->reserved.formCount(); ++position) {
            const QString form = carried->reserved.form(identifier, position);
            if (carried->reserved.contains(form))
                continue;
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
    return takenHow(reservedIdentifierIndex(nameSpace, {namedObject}, nullptr), identifier) != Taken::No;
}
