/*
 * Parses a PostScript calculator program into a tree of items and runs it on a stack of doubles.
 * Inner procedures become nested vectors; the run walks the tree, pushing numbers, applying
 * operators and entering the branch that if or ifelse selects. Copies of a function share one
 * read-only program, while an evaluation has its own stack and step count. Truth values are the
 * numbers 1 and 0. A failure at any depth ends the whole parse or run without a result.
 */
#include "import/pdf/QMPDFCalculatorFunction.h"

#include <algorithm>
#include <cmath>
#include <variant>


namespace {

// What the calculator allows a program: nesting, operand stack and items. Without loops a run
// takes at most as many steps as the program has items.
constexpr int kMaxCalculatorNesting = 64;
// Tested by run() before it handles an item, and by copy and index before they push.
constexpr size_t kMaxCalculatorStack = 100;
constexpr int kMaxCalculatorItems = 10'000;
constexpr int kMaxCalculatorSteps = kMaxCalculatorItems;

} // namespace

// Defined here so that the header needs only the declaration. The vector of Item inside Item forms
// the tree; std::vector accepts the type while it is still incomplete.
struct QMPDFCalculatorFunction::Item {
    std::variant<double, QByteArray, std::vector<Item>> value; // number, operator, procedure
};

namespace {

using CalculatorItem = QMPDFCalculatorFunction::Item;

// Recursive descent over one text position and one item count, both shared by all nesting levels.
// Reading stops at the brace that closes the outermost procedure.
class CalculatorParser {
public:
    explicit CalculatorParser(const QByteArray &text) : m_text(text) {}

    // The procedure that opens at the current brace.
    std::optional<std::vector<CalculatorItem>> procedure(int depth)
    {
        // next() consumes the opening brace, so callers must leave it unread.
        if (depth > kMaxCalculatorNesting || next() != "{")
            return std::nullopt;
        std::vector<CalculatorItem> items;
        while (true) {
            QByteArray token = peek();
            // Tokens have at least one character, so an empty one means that the text ended before
            // the closing brace.
            if (token.isEmpty())
                return std::nullopt;
            if (token == "}") {
                next();
                return items;
            }
            if (token == "{") {
                // The brace was only peeked at, because the inner call consumes it itself.
                std::optional<std::vector<CalculatorItem>> inner = procedure(depth + 1);
                if (!inner)
                    return std::nullopt;
                items.push_back({std::move(*inner)});
                continue;
            }
            next();
            // Numbers and operators count towards the limit, braces do not.
            if (++m_items > kMaxCalculatorItems)
                return std::nullopt;
            bool ok = false;
            // What is not a number is kept as an operator name without a check. An unknown name
            // fails only when apply() reaches it, so one in a branch not taken does not matter.
            double number = token.toDouble(&ok);
            if (ok)
                items.push_back({number});
            else
                items.push_back({token});
        }
    }

private:
    QByteArray peek()
    {
        qsizetype saved = m_at;
        QByteArray token = next();
        m_at = saved;
        return token;
    }
    // The next token, or an empty one at the end of the text. Braces are tokens of their own even
    // without spaces: "{2 mul}" gives "{", "2", "mul" and "}".
    QByteArray next()
    {
        while (m_at < m_text.size() && QByteArrayView(" \t\r\n\f").contains(m_text[m_at]))
            ++m_at;
        if (m_at >= m_text.size())
            return {};
        if (m_text[m_at] == '{' || m_text[m_at] == '}')
            return QByteArray(1, m_text[m_at++]);
        qsizetype start = m_at;
        while (m_at < m_text.size() && !QByteArrayView(" \t\r\n\f{}").contains(m_text[m_at]))
            ++m_at;
        return m_text.mid(start, m_at - start);
    }

    QByteArray m_text;
    qsizetype m_at = 0;
    int m_items = 0;
};

// The state of one evaluation. The caller puts the inputs on the stack and finds the results
// there; after a false return the stack is left as it was at the failure and must not be used.
class CalculatorRun {
public:
    std::vector<double> stack;

    // Branches call this again on the same stack and step count, so the limits hold for the
    // evaluation as a whole.
    bool run(const std::vector<CalculatorItem> &procedure)
    {
        for (size_t i = 0; i < procedure.size(); ++i) {
            if (++m_steps > kMaxCalculatorSteps || stack.size() > kMaxCalculatorStack)
                return false;
            const CalculatorItem &item = procedure[i];
            if (const double *number = std::get_if<double>(&item.value)) {
                stack.push_back(*number);
                continue;
            }
            if (auto *proc = std::get_if<std::vector<CalculatorItem>>(&item.value)) {
                // { … } if, or { … } { … } ifelse.
                const std::vector<CalculatorItem> *second = nullptr;
                // Looks ahead for the operator: right after one procedure for if, after two for
                // ifelse.
                size_t opAt = i + 1;
                if (opAt < procedure.size()) {
                    second = std::get_if<std::vector<CalculatorItem>>(&procedure[opAt].value);
                    if (second)
                        ++opAt;
                }
                if (opAt >= procedure.size() || !std::holds_alternative<QByteArray>(procedure[opAt].value))
                    return false;
                const QByteArray &op = std::get<QByteArray>(procedure[opAt].value);
                // The first comparison rejects if with two procedures and any other operator with
                // only one; the second leaves just if and ifelse.
                if ((op == "if") == (second != nullptr) || (op != "if" && op != "ifelse") || stack.empty())
                    return false;
                // Procedures are never put on the stack, so the condition is on top here. Any
                // value but 0 is true.
                bool condition = stack.back() != 0;
                stack.pop_back();
                // For if with a false condition this is null, and nothing runs.
                const std::vector<CalculatorItem> *chosen = condition ? proc : second;
                if (chosen && !run(*chosen))
                    return false;
                // Moves to the operator just handled; the loop's increment then goes to the item
                // after it.
                i = opAt;
                continue;
            }
            if (!apply(std::get<QByteArray>(item.value)))
                return false;
        }
        return true;
    }

private:
    bool pop(double *v)
    {
        if (stack.empty())
            return false;
        *v = stack.back();
        stack.pop_back();
        return true;
    }

    bool apply(const QByteArray &op)
    {
        double a = 0, b = 0;
        auto unary = [&](auto f) {
            if (!pop(&a))
                return false;
            stack.push_back(f(a));
            return true;
        };
        // The second operand is on top and comes off first, so f gets both in written order: 7 2
        // sub gives 5.
        auto binary = [&](auto f) {
            if (!pop(&b) || !pop(&a))
                return false;
            stack.push_back(f(a, b));
            return true;
        };
        // Cuts towards zero, so -2.7 becomes -2; infinity and NaN become 0.
        auto integer = [](double v) { return std::isfinite(v) ? std::trunc(v) : 0.0; };
        if (op == "add") return binary([](double x, double y) { return x + y; });
        if (op == "sub") return binary([](double x, double y) { return x - y; });
        if (op == "mul") return binary([](double x, double y) { return x * y; });
        // A zero divisor gives 0 and the run goes on, whereas idiv and mod fail on one.
        if (op == "div") return binary([](double x, double y) { return y == 0 ? 0.0 : x / y; });
        if (op == "idiv" || op == "mod") {
            if (!pop(&b) || !pop(&a))
                return false;
            double x = integer(a), y = integer(b);
            // Tested after truncation, so a divisor of 0.5 counts as zero as well.
            if (y == 0)
                return false;
            // The quotient is cut towards zero and the remainder takes the dividend's sign: for -7
            // and 2 they are -3 and -1.
            stack.push_back(op == "idiv" ? std::trunc(x / y) : std::fmod(x, y));
            return true;
        }
        if (op == "neg") return unary([](double x) { return -x; });
        if (op == "abs") return unary([](double x) { return std::abs(x); });
        if (op == "ceiling") return unary([](double x) { return std::ceil(x); });
        if (op == "floor") return unary([](double x) { return std::floor(x); });
        // Halves go up: 2.5 gives 3 and -2.5 gives -2.
        if (op == "round") return unary([](double x) { return std::floor(x + 0.5); });
        if (op == "truncate" || op == "cvi") return unary([&](double x) { return integer(x); });
        if (op == "cvr") return unary([](double x) { return x; });
        // A negative operand gives 0 rather than NaN, which would spread through the later
        // arithmetic.
        if (op == "sqrt") return unary([](double x) { return x < 0 ? 0.0 : std::sqrt(x); });
        // Angles are in degrees here, in cos and in the result of atan.
        if (op == "sin") return unary([](double x) { return std::sin(x * M_PI / 180); });
        if (op == "cos") return unary([](double x) { return std::cos(x * M_PI / 180); });
        if (op == "atan")
            return binary([](double y, double x) {
                // atan2 gives negative angles for the lower half plane, which are moved into 180
                // to 360: -1 0 atan is first -90, then 270.
                double angle = std::atan2(y, x) * 180 / M_PI;
                return angle < 0 ? angle + 360 : angle;
            });
        if (op == "exp") return binary([](double x, double y) { return std::pow(x, y); });
        if (op == "ln") return unary([](double x) { return x > 0 ? std::log(x) : 0.0; });
        if (op == "log") return unary([](double x) { return x > 0 ? std::log10(x) : 0.0; });
        if (op == "eq") return binary([](double x, double y) { return double(x == y); });
        if (op == "ne") return binary([](double x, double y) { return double(x != y); });
        if (op == "gt") return binary([](double x, double y) { return double(x > y); });
        if (op == "ge") return binary([](double x, double y) { return double(x >= y); });
        if (op == "lt") return binary([](double x, double y) { return double(x < y); });
        if (op == "le") return binary([](double x, double y) { return double(x <= y); });
        // Bitwise on the truncated operands, which also serves truth values as they are 1 and 0: 6
        // 3 and gives 2.
        if (op == "and") return binary([&](double x, double y) { return double(qint64(integer(x)) & qint64(integer(y))); });
        if (op == "or") return binary([&](double x, double y) { return double(qint64(integer(x)) | qint64(integer(y))); });
        if (op == "xor") return binary([&](double x, double y) { return double(qint64(integer(x)) ^ qint64(integer(y))); });
        if (op == "not") return unary([](double x) { return double(x == 0); });
        if (op == "bitshift")
            return binary([&](double x, double y) {
                // A positive count shifts left and a negative one right: 3 2 bitshift gives 12,
                // and 12 -2 bitshift gives 3.
                qint64 v = qint64(integer(x)), s = qint64(integer(y));
                if (s > 31 || s < -31)
                    return 0.0;
                return double(s >= 0 ? v << s : v >> -s);
            });
        if (op == "true" || op == "false") {
            stack.push_back(op == "true" ? 1 : 0);
            return true;
        }
        if (op == "pop") return pop(&a);
        if (op == "dup") {
            if (stack.empty())
                return false;
            stack.push_back(stack.back());
            return true;
        }
        if (op == "exch") {
            if (stack.size() < 2)
                return false;
            std::swap(stack[stack.size() - 1], stack[stack.size() - 2]);
            return true;
        }
        if (op == "copy" || op == "index") {
            if (!pop(&a))
                return false;
            qint64 n = qint64(integer(a));
            // The count is already off the stack. index needs one value more than n because 0
            // means the top. copy can push many values in one step, so the limit is tested before
            // it starts.
            if (n < 0 || size_t(n) + (op == "index" ? 1 : 0) > stack.size() || size_t(n) + stack.size() > kMaxCalculatorStack)
                return false;
            if (op == "index") {
                // With 5 6 7 on the stack, 2 index pushes 5.
                stack.push_back(stack[stack.size() - 1 - size_t(n)]);
            } else {
                // Fixed before the first push, as the size grows in the loop: 1 2 3 with n = 2
                // starts at position 1 and becomes 1 2 3 2 3.
                size_t from = stack.size() - size_t(n);
                for (size_t k = 0; k < size_t(n); ++k)
                    stack.push_back(stack[from + k]);
            }
            return true;
        }
        if (op == "roll") {
            if (!pop(&b) || !pop(&a))
                return false;
            qint64 n = qint64(integer(a)), j = qint64(integer(b));
            if (n < 0 || size_t(n) > stack.size())
                return false;
            // Also keeps a zero n away from the modulo below.
            if (n == 0)
                return true;
            // Brings j into 0 to n - 1, negative values included: with n = 3, -1 becomes 2.
            j = ((j % n) + n) % n;
            // The top j of the n values go beneath the others: a b c with n = 3 and j = 1 becomes
            // c a b.
            std::rotate(stack.end() - n, stack.end() - j, stack.end());
            return true;
        }
        // An unknown operator ends the run.
        return false;
    }

    int m_steps = 0;
};

} // namespace

std::optional<QMPDFCalculatorFunction> QMPDFCalculatorFunction::parse(const QByteArray &program)
{
    CalculatorParser parser(program);
    std::optional<std::vector<Item>> items = parser.procedure(0);
    if (!items)
        return std::nullopt;
    QMPDFCalculatorFunction function;
    function.m_program = std::make_shared<const std::vector<Item>>(std::move(*items));
    return function;
}

// Returns the whole stack, bottom first. Its size depends on the program, so callers must check
// it.
std::optional<std::vector<double>> QMPDFCalculatorFunction::evaluate(const std::vector<double> &inputs) const
{
    CalculatorRun machine;
    machine.stack = inputs;
    // A default-constructed function has no program and gives nothing.
    if (!m_program || !machine.run(*m_program))
        return std::nullopt;
    return machine.stack;
}
