/*
 * Answers whether a name is taken, where an identifier reserves itself and its form with each
 * suffix of the shared rules. Instead of storing all those forms, it stores the identifiers and
 * finds collisions through tables computed from the suffixes. Identifiers are counted and can be
 * removed, while words reserve only themselves and stay. An optional base layer is asked as well.
 * addObject() fills the set, firstReservedForm() tells at which position a candidate collides and
 * form() spells out the name at that position.
 */
#include "document/QMReservedIdentifiers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>
#include <vector>

// Where the forms of a candidate meet those of a reserved identifier: candidate + s == other + t
// for suffixes s and t (or none). Either the other is the candidate with a part appended (the
// part is s less its ending t) or the candidate is the other with a part appended (t less its
// ending s). Each part is kept with the first position s it reaches.
struct QMReservedIdentifiers::Forms {
    using Parts = std::vector<std::pair<QString, int>>;
    struct Endings {
        Parts parts; // by position
        std::array<bool, 128> lastAscii{};
        bool lastBeyondAscii = false;
        // Only identifiers ending in a last character of a part can end in the part.
        bool mayEndOne(const QString &identifier) const
        {
            if (identifier.isEmpty() || parts.empty())
                return false;
            // A cheap rejection before the parts are tried one by one. All characters from 128 up
            // share one flag, so true only means perhaps.
            const char16_t last = identifier.back().unicode();
            return last < 128 ? lastAscii[last] : lastBeyondAscii;
        }
    };

    QStringList suffixes; // position i > 0 is suffixes[i - 1], position 0 the identifier itself
    Endings appended;     // the other is candidate + part
    Endings chopped;      // the candidate is other + part
    // Registered generations start at 0, so tables not yet stamped match none of them.
    int generation = -1;

    explicit Forms(QStringList allSuffixes) : suffixes(std::move(allSuffixes))
    {
        QStringList all = suffixes;
        all.prepend(QString());
        QHash<QString, int> appendedFirst, choppedFirst;
        // Several pairs of suffixes can give the same part; the lowest position is kept because
        // the first collision is what gets asked for.
        const auto note = [](QHash<QString, int> &first, const QString &part, int position) {
            auto found = first.find(part);
            if (found == first.end())
                first.insert(part, position);
            else
                *found = std::min(*found, position);
        };
        // With the suffixes "Path" (1) and "FillPath" (2), "FillPath" less "Path" gives the
        // appended part "Fill" at 2: candidate "star" and identifier "starFill" both make
        // "starFillPath". Seen from the other side it is the chopped part "Fill" at 1, for
        // candidate "starFill" and identifier "star".
        for (int position = 0; position < int(all.size()); ++position)
            for (const QString &other : std::as_const(all)) {
                const QString &mine = all[position];
                // Strictly longer, so no part is empty and fill() can read its last character.
                // Equal suffixes would mean equal identifiers, which a direct lookup finds.
                if (mine.size() > other.size() && mine.endsWith(other))
                    note(appendedFirst, mine.chopped(other.size()), position);
                if (other.size() > mine.size() && other.endsWith(mine))
                    note(choppedFirst, other.chopped(mine.size()), position);
            }
        fill(appended, appendedFirst);
        fill(chopped, choppedFirst);
    }

    static void fill(Endings &endings, const QHash<QString, int> &first)
    {
        for (auto part = first.cbegin(); part != first.cend(); ++part) {
            endings.parts.emplace_back(part.key(), part.value());
            const char16_t last = part.key().back().unicode();
            if (last < 128)
                endings.lastAscii[last] = true;
            else
                endings.lastBeyondAscii = true;
        }
        // The order by position lets a search stop early; the text breaks ties, so the result does
        // not depend on the order of the hash.
        std::sort(endings.parts.begin(), endings.parts.end(),
                  [](const auto &a, const auto &b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    }
};

namespace {

std::shared_ptr<const QMReservedIdentifiers::Forms> formsOfSharedRules()
{
    thread_local std::shared_ptr<QMReservedIdentifiers::Forms> forms;
    // Each thread has its own tables and rebuilds them after a registration. Sets made earlier
    // keep the old ones through their shared pointer.
    if (!forms || forms->generation != QMIdentifierRules::generation()) {
        forms = std::make_shared<QMReservedIdentifiers::Forms>(QMIdentifierRules::shared().identifierSuffixes());
        forms->generation = QMIdentifierRules::generation();
    }
    return forms;
}

} // namespace

QMReservedIdentifiers::QMReservedIdentifiers() : m_forms(formsOfSharedRules()) {}

// Both layers use the same tables, or their positions could not be compared. m_forms has to be
// initialised before m_base, because the move empties base.
QMReservedIdentifiers::QMReservedIdentifiers(std::shared_ptr<const QMReservedIdentifiers> base)
    : m_forms(base ? base->m_forms : formsOfSharedRules()), m_base(std::move(base))
{
}

void QMReservedIdentifiers::addIdentifier(const QString &identifier)
{
    ++m_identifiers[identifier];
    // Each stem is a shorter candidate this identifier can collide with: "starFill" counts "star"
    // for the part "Fill".
    if (m_forms->appended.mayEndOne(identifier))
        for (const auto &[part, position] : m_forms->appended.parts)
            if (identifier.endsWith(part))
                ++m_stems[identifier.chopped(part.size())];
}

bool QMReservedIdentifiers::removeIdentifier(const QString &identifier)
{
    auto count = m_identifiers.find(identifier);
    if (count == m_identifiers.end())
        return true;
    // After two additions the first removal returns false and the second true. The stems below are
    // lowered through the same parts that raised them, which keeps the counts in step.
    const bool last = --*count == 0;
    if (last)
        m_identifiers.erase(count);
    if (m_forms->appended.mayEndOne(identifier))
        for (const auto &[part, position] : m_forms->appended.parts)
            if (identifier.endsWith(part)) {
                auto stem = m_stems.find(identifier.chopped(part.size()));
                if (stem != m_stems.end() && --*stem == 0)
                    m_stems.erase(stem);
            }
    return last;
}

void QMReservedIdentifiers::addWord(const QString &word)
{
    const auto note = [this](const QString &stem, int position) {
        auto found = m_wordStems.find(stem);
        if (found == m_wordStems.end())
            m_wordStems.insert(stem, position);
        else
            *found = std::min(*found, position);
    };
    note(word, 0);
    // A candidate meets a word when one of its own forms equals it: the word "starPath" is noted
    // at 0 and its stem "star" at 1.
    for (int position = 1; position <= int(m_forms->suffixes.size()); ++position) {
        const QString &suffix = m_forms->suffixes[position - 1];
        if (word.endsWith(suffix))
            note(word.chopped(suffix.size()), position);
    }
}

void QMReservedIdentifiers::addObject(const QString &identifier, QMIdentifierRules::ObjectKind kind,
                                      const QMCanvas *nameSpace)
{
    // Generated code derives nothing from a variable's identifier.
    if (kind == QMIdentifierRules::ObjectKind::Variable) {
        addWord(identifier);
        return;
    }
    addIdentifier(identifier);
    // These go in as words, which removeIdentifier() does not take back.
    for (const QString &word : QMIdentifierRules::shared().additionalIdentifiersReservedByObject(identifier, kind, nameSpace))
        addWord(word);
}

bool QMReservedIdentifiers::contains(const QString &identifier) const
{
    if (m_base && m_base->contains(identifier))
        return true;
    // A position above 0 means that only a suffixed form of the name is reserved, so just 0 counts
    // here.
    if (m_identifiers.contains(identifier) || m_wordStems.value(identifier, -1) == 0)
        return true;
    // Each non-empty suffix is itself a chopped part, so this filter skips no match. With "star"
    // added, "starPath" is found here.
    if (m_forms->chopped.mayEndOne(identifier))
        for (const QString &suffix : m_forms->suffixes)
            if (identifier.size() >= suffix.size() && identifier.endsWith(suffix)
                && m_identifiers.contains(identifier.chopped(suffix.size())))
                return true;
    return false;
}

int QMReservedIdentifiers::firstReservedForm(const QString &candidate) const
{
    if (m_identifiers.contains(candidate))
        return 0;
    // Each form is reserved by one layer or the other: the first of either is the first.
    const int inBase = m_base ? m_base->firstReservedForm(candidate) : -1;
    if (inBase == 0)
        return 0;
    // INT_MAX stands for no collision so that std::min works, and turns into -1 on return.
    int first = std::min(m_wordStems.value(candidate, INT_MAX), inBase < 0 ? INT_MAX : inBase);
    if (first == 0)
        return 0;
    // Without a stem no identifier extends the candidate, and no strings need building. For "star"
    // with "starFill" added, "starPath" is tried at 1 and missed, then "starFill" is found at 2.
    if (m_stems.contains(candidate)) {
        QString other;
        other.reserve(candidate.size() + 32);
        for (const auto &[part, position] : m_forms->appended.parts) {
            if (position >= first)
                break;
            other.truncate(0);
            other.append(candidate);
            other.append(part);
            if (m_identifiers.contains(other)) {
                first = position;
                break;
            }
        }
    }
    if (m_forms->chopped.mayEndOne(candidate))
        for (const auto &[part, position] : m_forms->chopped.parts) {
            // Only a lower position can improve the result, and the parts are sorted, so the first
            // that is not lower ends the search.
            if (position >= first)
                break;
            if (candidate.endsWith(part) && m_identifiers.contains(candidate.chopped(part.size())))
                first = position;
        }
    return first == INT_MAX ? -1 : first;
}

QString QMReservedIdentifiers::form(const QString &candidate, int position) const
{
    // The position must lie between 0 and formCount() - 1, so a caller has to handle the -1 of
    // firstReservedForm() beforehand.
    return position == 0 ? candidate : candidate + m_forms->suffixes[position - 1];
}

int QMReservedIdentifiers::formCount() const
{
    return int(m_forms->suffixes.size()) + 1;
}
