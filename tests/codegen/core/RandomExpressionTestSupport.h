#pragma once

#include <QString>
#include <QStringList>

#include <random>

#include "codegen/core/QMCodeProcedural.h"

namespace qmtest {

// Random expression trees for comparing generated code with the evaluator. Forms are texts in
// which "#" stands for a number, "$" for a condition and "~" for a comparison operator; the
// parts are drawn left to right, so a seed gives the same trees whatever order a compiler
// evaluates arguments in.
class RandomExpressions
{
public:
    struct Grammar {
        int leafOdds = 5;        // below the top, a number is a leaf once in leafOdds
        int variableOdds = 0;    // a leaf is a variable once in variableOdds (0: never)
        QString variables;       // one of these letters; a single letter is taken without a draw
        QStringList numberForms; // drawn evenly; repeat a form to weight it
        QStringList conditionForms;
    };

    RandomExpressions(Grammar grammar, unsigned seed = 20261213)
        : m_grammar(std::move(grammar))
        , m_random(seed)
    {
    }

    // A number of depth 1 to 5.
    QString next() { return number(1 + pick(5)); }

    int pick(int n) { return int(m_random() % unsigned(n)); }

    QString number(int depth)
    {
        if (depth == 0 || pick(m_grammar.leafOdds) == 0) {
            if (m_grammar.variableOdds && pick(m_grammar.variableOdds) == 0) {
                const QString &names = m_grammar.variables;
                return QString(names.at(names.size() == 1 ? 0 : pick(int(names.size()))));
            }
            // Quarters are exact in binary and keep a fraction, so C never divides integers.
            const int whole = pick(12);
            const int quarters = 1 + pick(3);
            return QMCodeProcedural::fullPrettyFloat(whole + 0.25 * quarters);
        }
        return expand(m_grammar.numberForms.at(pick(int(m_grammar.numberForms.size()))), depth);
    }

    // At depth 0 only the first form, which should compare numbers.
    QString condition(int depth)
    {
        const QStringList &forms = m_grammar.conditionForms;
        return expand(forms.at(depth == 0 ? 0 : pick(int(forms.size()))), depth);
    }

private:
    QString expand(const QString &form, int depth)
    {
        static const char *comparisons[] = {"<", "<=", ">", ">=", "==", "!="};
        const int below = depth ? depth - 1 : 0;
        QString text;
        for (const QChar c : form) {
            if (c == QLatin1Char('#'))
                text += number(below);
            else if (c == QLatin1Char('$'))
                text += condition(below);
            else if (c == QLatin1Char('~'))
                text += QLatin1String(comparisons[pick(6)]);
            else
                text += c;
        }
        return text;
    }

    Grammar m_grammar;
    std::mt19937 m_random;
};

// The condition forms every test uses: comparisons twice as often as each connective.
inline QStringList randomConditionForms()
{
    return {QStringLiteral("(# ~ #)"), QStringLiteral("(# ~ #)"), QStringLiteral("($ && $)"),
            QStringLiteral("($ || $)"), QStringLiteral("(!$)")};
}

} // namespace qmtest
