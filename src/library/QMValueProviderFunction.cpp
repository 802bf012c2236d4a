/*
 * Implements a user function as an expression whose free names become its arguments. Compiling
 * infers an ordered argument list from the expression tree, checks it against the list already in
 * use, and then stores it through setArguments. A call evaluates the tree in a fresh context that
 * binds the given values to those arguments and leaves other names to the delegate's context. The
 * calls made within one evaluation share a per-thread budget, so a CallBudgetScope has to be open
 * around the work that is to be counted together.
 */
#include "library/QMValueProviderFunction.h"

#include <algorithm>
#include <map>

#include "expressions/PLValueType.h"
#include "library/QMValueProviderDelegate.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"

std::shared_ptr<QMValueProviderFunction> QMValueProviderFunction::providerWithFunctionArguments(
    const QMFunctionArguments &arguments, const QString &expression, QMValueProviderDelegate *delegate,
    std::optional<PLError> &error)
{
    // The delegate goes in first because the compile looks up library variables through it.
    // Setting the arguments has no effect on the type yet, as update returns early without a tree.
    // A failed compile changes nothing, so the provider then keeps the arguments given here.
    auto provider = std::make_shared<QMValueProviderFunction>();
    provider->setDelegate(delegate);
    provider->setArguments(arguments);
    error = provider->setExpression(expression, QMFunctionArgumentPreferences(), nullptr);
    return provider;
}

QMFunctionArguments QMValueProviderFunction::argumentsWithIdentifiers(const QStringList &identifiers,
                                                                      const std::vector<int> &types)
{
    QMFunctionArguments result;
    // The two lists are paired by index, so a length mismatch gives an empty result instead of
    // reading past the shorter one.
    if (qsizetype(types.size()) != identifiers.size()) {
        qm::Logger::assertFailed(
            QStringLiteral("Different number of identifiers and values provided when creating arguments"));
        return result;
    }
    for (qsizetype i = 0; i < identifiers.size(); ++i)
        result.push_back(QMFunctionArgument::functionArgumentWithIdentifier(identifiers[i], types[size_t(i)]));
    return result;
}

PLContextProtocol *QMValueProviderFunction::context()
{
    // The context in which the function's own tree is typed: it knows the arguments' types but
    // holds no values. It is created once and then refreshed on each call, because the delegate's
    // context and the argument list can both change in between. The provider owns it, so the
    // returned pointer must not outlive the provider.
    PLContextProtocol *outer = delegate() ? delegate()->context() : nullptr;
    if (!m_typeContext)
        m_typeContext = std::make_unique<QMFunctionEvaluationContext>(m_arguments, outer);
    m_typeContext->setContext(outer);
    m_typeContext->setArguments(m_arguments);
    return m_typeContext.get();
}

void QMValueProviderFunction::update()
{
    // A function has no value, so an update only works out the return type again. That needs a
    // tree and an outer context; until both exist the old type stays. The delegate is told even if
    // the type came out the same, since a new body can change what callers get.
    if (!delegate() || !delegate()->context() || !expressionNode())
        return;
    setType(expressionNode()->typeInContext(context()));
    delegate()->willChangeValueOfProvider(*this);
    delegate()->didChangeValueOfProvider(*this);
}

void QMValueProviderFunction::setArguments(const QMFunctionArguments &arguments)
{
    // The closure holds a copy of the old list and a shared pointer that keeps this provider alive
    // while the undo step exists. Undoing runs setArguments again, which also brings the return
    // type back in line through update.
    if (auto self = sharedSelf<QMValueProviderFunction>())
        registerUndoAction(QStringLiteral("Change Arguments"),
                           [self, old = m_arguments]() { self->setArguments(old); });
    m_arguments = arguments;
    update();
}

namespace {
// The depth of nested calls is capped when a library is read, but a function may call another
// several times, so the number of calls can double with every level: one evaluation gets a
// budget of calls instead.
struct CallBudget {
    // Number of open scopes on this thread; only the step from 0 to 1 starts a new count.
    int depth = 0;
    long calls = 0;
};
// Each thread counts for itself, so evaluations running in parallel neither use up nor reset one
// another's budget.
thread_local CallBudget callBudget;
} // namespace

QMValueProviderFunction::CallBudgetScope::CallBudgetScope()
{
    // A nested scope leaves the count alone. If it reset the count, each nested call would start
    // with a full budget and the limit would never be reached.
    if (callBudget.depth++ == 0)
        callBudget.calls = 0;
}

QMValueProviderFunction::CallBudgetScope::~CallBudgetScope()
{
    --callBudget.depth;
}

PLValue QMValueProviderFunction::valueForArgumentValues(const std::vector<PLValue> &values)
{
    // Without a tree, or with a wrong number of values, there is nothing to bind, and such a call
    // does not count against the budget.
    if (!expressionNode() || values.size() != m_arguments.size())
        return {};
    // Opened here too, so that a call made with no scope around it starts from zero. Inside an
    // evaluation that already has one, it just nests.
    CallBudgetScope scope;
    if (++callBudget.calls > kMaximumCallsPerEvaluation) {
        // With a limit of 10000, call 10001 is the first one refused and the only one logged.
        // Later calls in the same evaluation go on raising the count, so they are refused silently
        // and the log is not flooded.
        if (callBudget.calls == kMaximumCallsPerEvaluation + 1)
            qm::Logger::log(QStringLiteral("Functions called one another more than %1 times in one evaluation")
                                .arg(kMaximumCallsPerEvaluation));
        return {};
    }
    // The values live in a context local to this call, not in the shared m_typeContext. When the
    // body calls the same function within its own argument, as in f(f(1)), each call keeps its own
    // set of values.
    QMFunctionEvaluationContext evaluation(m_arguments, values, delegate() ? delegate()->context() : nullptr);
    PLValue value = expressionNode()->evaluateInContext(&evaluation);
    // A call that ran out of budget on the way has no value either.
    return callBudget.calls > kMaximumCallsPerEvaluation ? PLValue() : value;
}

std::vector<int> QMValueProviderFunction::argumentTypes() const
{
    std::vector<int> types;
    for (const auto &argument : m_arguments)
        types.push_back(argument->type());
    return types;
}

QStringList QMValueProviderFunction::argumentNames() const
{
    QStringList names;
    for (const auto &argument : m_arguments)
        names << argument->identifier();
    return names;
}

bool QMValueProviderFunction::hasArgumentWithIdentifier(const QString &identifier) const
{
    return std::any_of(m_arguments.begin(), m_arguments.end(),
                       [&](const auto &argument) { return argument->identifier() == identifier; });
}

QMLibraryItemSet QMValueProviderFunction::allFreeVariablesOfNode(const PLNode &node)
{
    QMLibraryItemSet result;
    if (!delegate())
        return result;
    for (const QString &name : node.allVariablesAndExternalFunctions()) {
        // An argument hides a library variable of the same name. Without this skip the function
        // would be recorded as using that variable, which could also make the cycle check refuse
        // it for no reason.
        if (hasArgumentWithIdentifier(name))
            continue;
        // Names that the delegate cannot resolve are left out, so the result holds existing items
        // only.
        if (auto item = delegate()->variableWithIdentifier(name))
            result.insert(item);
    }
    return result;
}

QString QMValueProviderFunction::stringNumberOfArguments(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("no arguments");
    if (count == 1)
        return QStringLiteral("1 argument");
    return QStringLiteral("%1 arguments").arg(count);
}

PLContextProtocol *QMValueProviderFunction::inferredContextForNode(const PLNode &node,
                                                                   const QMFunctionArgumentPreferences &data,
                                                                   QMFunctionArguments *inferredData)
{
    PLContextProtocol *outer = delegate() ? delegate()->context() : nullptr;
    QStringList occurrences;
    std::vector<PLTypeSet> occurrenceTypes;
    // One name is reported per occurrence, so the same identifier can come back several times,
    // each time with the types that its place in the expression allows.
    node.inferFreeVariableIdentifiers(&occurrences, &occurrenceTypes, outer);
    if (qsizetype(occurrenceTypes.size()) != occurrences.size()) {
        qm::Logger::assertFailed(QStringLiteral("Different number of identifiers and types"));
        // Missing entries become empty sets and surplus ones are dropped, which keeps the indexing
        // below within range.
        occurrenceTypes.resize(size_t(occurrences.size()));
    }
    // Intersect the sets of each identifier's occurrences; first occurrence first.
    QStringList identifiers;
    std::map<QString, PLTypeSet> sets;
    for (qsizetype i = 0; i < occurrences.size(); ++i) {
        const QString &name = occurrences[i];
        const PLTypeSet &types = occurrenceTypes[size_t(i)];
        auto it = sets.find(name);
        if (it == sets.end()) {
            identifiers << name;
            sets.emplace(name, types);
        } else {
            // A name must fit everywhere it occurs: {2, 3} in one place and {2} in another leaves
            // {2}. Places that contradict each other leave an empty set.
            PLTypeSet both;
            std::set_intersection(it->second.begin(), it->second.end(), types.begin(), types.end(),
                                  std::inserter(both, both.end()));
            it->second = std::move(both);
        }
    }
    auto sortedTypes = [&](const QString &name) { return std::vector<int>(sets[name].begin(), sets[name].end()); };

    // Arguments are placed in two passes. Names with a usable preferred position go first, and the
    // rest fill the gaps in order of first occurrence. For a, b, c with a preference of position 0
    // for c, the result is c, a, b.
    std::vector<std::shared_ptr<QMFunctionArgument>> argumentSlots;
    std::set<QString> placed;
    for (const QString &name : identifiers) {
        auto preference = data.find(name);
        if (preference == data.end())
            continue;
        const int p = preference->second.position;
        // Positions come from the editor; a position past every identifier cannot hold.
        if (p < 0 || p >= identifiers.size())
            continue;
        if (argumentSlots.size() <= size_t(p))
            argumentSlots.resize(size_t(p) + 1);
        // Two names may ask for the same position. The one that occurs first gets it, and the
        // other is placed in the second pass.
        if (argumentSlots[size_t(p)])
            continue;
        std::vector<int> types = sortedTypes(name);
        // Moves the preferred type to the front and keeps the order of the others: {2, 3, 4} with
        // 4 preferred becomes {4, 2, 3}. A preferred type that the expression does not allow is
        // ignored.
        auto preferred = std::find(types.begin(), types.end(), preference->second.type);
        if (preferred != types.end())
            std::rotate(types.begin(), preferred, preferred + 1);
        argumentSlots[size_t(p)] = QMFunctionArgument::functionArgumentWithIdentifierAlternativeTypes(name, types);
        placed.insert(name);
    }
    // Accepted positions are below the number of identifiers, so the slots never outnumber them,
    // and after this there is exactly one slot per identifier.
    if (argumentSlots.size() < size_t(identifiers.size()))
        argumentSlots.resize(size_t(identifiers.size()));
    for (const QString &name : identifiers) {
        if (placed.count(name))
            continue;
        auto empty = std::find(argumentSlots.begin(), argumentSlots.end(), nullptr);
        if (empty == argumentSlots.end())
            break;
        *empty = QMFunctionArgument::functionArgumentWithIdentifierAlternativeTypes(name, sortedTypes(name));
    }
    QMFunctionArguments inferred;
    for (const auto &argumentSlot : argumentSlots)
        if (argumentSlot)
            inferred.push_back(argumentSlot);
    if (inferred.size() != size_t(identifiers.size()))
        qm::Logger::assertFailed(QStringLiteral("newArguments count is different from identifiers count"));
    if (inferredData)
        *inferredData = inferred;
    // The member owns the context, so a pointer from an earlier inference is no longer valid after
    // this line.
    m_inferredContext = std::make_unique<QMFunctionEvaluationContext>(inferred, outer);
    return m_inferredContext.get();
}

void QMValueProviderFunction::changeWithInferredData(const QMFunctionArguments &inferredData)
{
    setArguments(inferredData);
}

std::optional<PLError> QMValueProviderFunction::checkAdditionalValidityInNode(const PLNode &node,
                                                                              PLContextProtocol *inferredContext,
                                                                              const QMFunctionArguments &inferredData)
{
    if (auto error = QMValueProviderExpression::checkAdditionalValidityInNode(node, inferredContext, inferredData))
        return error;
    // The signature is locked only while the delegate asks for it, which a QMVariable does when it
    // is in use. Otherwise arguments may change freely.
    if (!m_checkingMaintainsType || !delegate() || !delegate()->shouldMaintainTypeOfProvider(*this))
        return std::nullopt;
    if (inferredData.size() == m_arguments.size()) {
        // Arguments are compared by position and type, not by name, because callers pass values in
        // order. Renaming an argument therefore passes, while going from types (2, 2) to (2, 3)
        // fails at the second one. m_arguments must still hold the old list here.
        for (std::size_t i = 0; i < inferredData.size(); ++i) {
            const int oldType = m_arguments[i]->type();
            const int newType = inferredData[i]->type();
            if (oldType == newType)
                continue;
            const QString name = inferredData[i]->identifier();
            auto &mutableNode = const_cast<PLNode &>(node);
            auto found = mutableNode.depthFirstNodeWithPredicate([&](const PLNode &n) {
                return n.nodeTag() == PLNodeVariable && n.value().toString() == name;
            });
            // Points at the first place found where the argument is used, or at the whole
            // expression if there is none.
            return PLError(found ? found->position() : node.positionWithSubnodes(), this,
                           QStringLiteral("This argument used to be %1, but it is now %2. You are already using this "
                                          "function in other expressions, so changing the type of this argument is a "
                                          "problem.")
                               .arg(PLValueTypePhrase(oldType), PLValueTypePhrase(newType)));
        }
        return std::nullopt;
    }
    return PLError(node.positionWithSubnodes(), this,
                   QStringLiteral("This function now has %1, but it is already used in some expressions with %2.")
                       .arg(stringNumberOfArguments(qsizetype(inferredData.size())),
                            stringNumberOfArguments(qsizetype(m_arguments.size()))));
}

QString QMValueProviderFunction::descriptionOfChangedTypeError(int oldType, int newType) const
{
    return QStringLiteral("This function is already used by some expressions where it must return %1. It now returns %2.")
        .arg(PLValueTypePhrase(oldType), PLValueTypePhrase(newType));
}

QString QMValueProviderFunction::descriptionOfCyclicalErrorForVariableIdentifier(const QString &identifier) const
{
    return QStringLiteral("This function cannot use variable '%1', because it would lead to a cyclical dependency "
                          "between this function and the variable.")
        .arg(identifier);
}

bool QMValueProviderFunction::isEquivalentTo(const QMValueProvider &other) const
{
    // The cast below relies on the base comparison having answered false for a provider of another
    // class.
    if (!QMValueProviderExpression::isEquivalentTo(other))
        return false;
    const auto &o = static_cast<const QMValueProviderFunction &>(other);
    if (m_arguments.size() != o.m_arguments.size())
        return false;
    for (std::size_t i = 0; i < m_arguments.size(); ++i)
        if (!m_arguments[i]->isEqual(*o.m_arguments[i]))
            return false;
    return true;
}

void QMValueProviderFunction::encodeWithCoder(qm::KeyedArchiver &coder)
{
    QMValueProviderExpression::encodeWithCoder(coder);
    coder.encodeObject(qm::ArchiveValue::arrayOf(m_arguments), QStringLiteral("arguments"));
}

void QMValueProviderFunction::initWithCoder(qm::KeyedUnarchiver &coder)
{
    QMValueProviderExpression::initWithCoder(coder);
    // Assigned directly, not through setArguments, so that reading an archive registers no undo
    // step and reports no change.
    m_arguments = coder.decodeArrayOfObjectsOfClass<QMFunctionArgument>(QStringLiteral("arguments"));
}

bool QMValueProviderFunction::revalidate(QString *message)
{
    return QMValueProviderExpression::revalidate(message);
}
