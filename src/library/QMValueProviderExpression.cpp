/*
 * Derives a provider's value from expression text. The text is parsed into a tree, checked for
 * structure, types, an unwanted change of type and cycles, and then evaluated in the delegate's
 * context; the getters read only the cached type and result. Text and tree must describe the same
 * expression, so a new one is stored only after the checks pass, and edits for a renamed, replaced
 * or removed variable are made on a copy of the text that is parsed again. Reading an archive
 * parses without these checks, which revalidate makes later, and update refreshes the cached
 * value.
 */
#include "library/QMValueProviderExpression.h"

#include <algorithm>

#include "expressions/PLParser.h"
#include "expressions/PLScanner.h"
#include "expressions/PLValueType.h"
#include "library/QMNullItem.h"
#include "library/QMValueProviderDelegate.h"
#include "library/QMValueProviderFunction.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"
#include "platform/UndoManager.h"

namespace {

// Scans and parses without a context; none when the text does not.
PLNode::Ptr parseText(const QString &text, PLSource source, std::optional<PLError> *error)
{
    PLError scanError;
    auto tokens = PLScanner::scanCode(text, source, false, &scanError);
    if (!tokens) {
        if (error)
            *error = scanError;
        return nullptr;
    }
    std::optional<PLError> parseError;
    auto node = PLParser::parseTokens(*tokens, parseError);
    // The parser may give no tree and no error. The substitute error matters because setExpression
    // returns this value as its result, where an empty one would mean success.
    if (!node && error)
        *error = parseError ? parseError : std::optional<PLError>(PLError({}, source, QStringLiteral("Incomplete expression")));
    return node;
}

QString articled(int type)
{
    return PLValueTypePhrase(type);
}

} // namespace

void QMValueProviderExpression::registerNodeArchiveClass()
{
    PLNode::registerArchiveClasses();
}

std::shared_ptr<QMValueProviderExpression> QMValueProviderExpression::providerWithExpression(
    const QString &expression, QMValueProviderDelegate *delegate, std::optional<PLError> &error)
{
    // The delegate must be set before the expression, since the checks ask it for the context and
    // the variables. On failure the half-built provider is dropped and the caller gets null with
    // the error filled in.
    auto provider = std::make_shared<QMValueProviderExpression>();
    provider->setDelegate(delegate);
    error = provider->setExpression(expression, {}, nullptr);
    if (error)
        return nullptr;
    return provider;
}

PLContextProtocol *QMValueProviderExpression::context()
{
    return delegate() ? delegate()->context() : nullptr;
}

// Runs the checks from the cheapest assumption upwards: structure in the delegate's context, types
// in the context that inference produces, then type change and cycles. The first error ends the
// run, and a structure error leaves inferred untouched, which is how setExpression knows that no
// inference ran.
std::optional<PLError> QMValueProviderExpression::checkNode(const PLNode &node,
                                                            const QMFunctionArgumentPreferences &data,
                                                            QMFunctionArguments &inferred, bool maintainType)
{
    PLContextProtocol *outer = delegate() ? delegate()->context() : nullptr;
    if (auto error = node.checkStructureInContext(outer))
        return error;
    PLContextProtocol *inferredContext = inferredContextForNode(node, data, &inferred);
    if (auto error = node.checkTypesInContext(inferredContext))
        return error;
    // The additional check has no parameter for this choice, so it travels through the member. It
    // must return to true afterwards, because later checks expect that as the normal state.
    m_checkingMaintainsType = maintainType;
    auto error = checkAdditionalValidityInNode(node, inferredContext, inferred);
    m_checkingMaintainsType = true;
    return error;
}

std::optional<PLError> QMValueProviderExpression::setExpression(const QString &expression,
                                                                const QMFunctionArgumentPreferences &data,
                                                                QMFunctionArguments *inferredData)
{
    std::optional<PLError> error;
    auto node = parseText(expression, this, &error);
    if (!node)
        return error;
    // A null first element stays only when no inference ran (plain expressions, structure
    // errors): the editor's argument strip follows inference even when a later check fails.
    QMFunctionArguments inferred{nullptr};
    auto failure = checkNode(*node, data, inferred, true);
    // An empty list counts as a finished inference that found no arguments; only the untouched
    // list with its null first element means that none ran.
    const bool inferenceRan = inferred.empty() || inferred.front();
    if (!inferenceRan)
        inferred.clear();
    else if (inferredData)
        *inferredData = inferred;
    if (failure)
        return failure;
    // The inferred data goes in first because setExpressionNode ends with an evaluation, which
    // must already see what a subclass stores in this hook. Up to this point nothing in the
    // provider has changed, so a failed check leaves the old expression working.
    changeWithInferredData(inferred);
    setExpression(expression);
    setExpressionNode(node);
    return std::nullopt;
}

// Checks the current text again in the present context and takes over the new tree without undo or
// notification. It does not evaluate: m_type and m_value stay as they were until update is called.
// On failure the old tree stays as well.
bool QMValueProviderExpression::revalidate(QString *message)
{
    std::optional<PLError> error;
    auto node = parseText(m_expression, this, &error);
    if (node) {
        QMFunctionArguments inferred;
        // Passing false accepts a changed type: an expression that was a number (2) and is now a
        // string (3) passes here, while setExpression could refuse it.
        error = checkNode(*node, {}, inferred, false);
        if (!error) {
            changeWithInferredData(inferred);
            m_expressionNode = node;
            return true;
        }
    }
    if (message && error)
        *message = error->message();
    return false;
}

// Without inference the types are checked in the provider's own context, and the output list is
// left as it came.
PLContextProtocol *QMValueProviderExpression::inferredContextForNode(const PLNode &,
                                                                     const QMFunctionArgumentPreferences &,
                                                                     QMFunctionArguments *)
{
    return context();
}

void QMValueProviderExpression::changeWithInferredData(const QMFunctionArguments &) {}

std::optional<PLError> QMValueProviderExpression::checkAdditionalValidityInNode(const PLNode &node,
                                                                                PLContextProtocol *inferredContext,
                                                                                const QMFunctionArguments &)
{
    const int newType = node.typeInContext(inferredContext);
    // Type 0 means that no type is known yet, so a first expression may have any. After that,
    // going from 2 to 3 is an error only if the delegate wants the type kept.
    if (m_checkingMaintainsType && m_type != 0 && newType != m_type && delegate()
        && delegate()->shouldMaintainTypeOfProvider(*this))
        return PLError(node.positionWithSubnodes(), this, descriptionOfChangedTypeError(m_type, newType));
    return checkCycles(node);
}

std::optional<PLError> QMValueProviderExpression::checkCycles(const PLNode &node)
{
    if (!delegate())
        return std::nullopt;
    QMLibraryItemPtr bad;
    // The error below needs the identifier of the offending variable, so a refusal that names none
    // ends here too.
    if (delegate()->canProviderUseVariables(*this, allFreeVariablesOfNode(node), &bad) || !bad)
        return std::nullopt;
    const QString name = bad->identifier();
    // The cast serves only to call the search; the predicate sees each node as const and changes
    // nothing.
    auto &mutableNode = const_cast<PLNode &>(node);
    auto found = mutableNode.depthFirstNodeWithPredicate([&](const PLNode &n) {
        return (n.nodeTag() == PLNodeVariable || n.nodeTag() == PLNodeFunctionName) && n.value().toString() == name;
    });
    // The error marks the first use found of the offending name, or the whole expression when the
    // name does not occur in the tree itself.
    const PLRange range = found ? found->positionWithSubnodes() : node.positionWithSubnodes();
    return PLError(range, this, descriptionOfCyclicalErrorForVariableIdentifier(name));
}

QString QMValueProviderExpression::descriptionOfChangedTypeError(int oldType, int newType) const
{
    return QStringLiteral("This variable is already used somewhere as %1, but it is now %2")
        .arg(articled(oldType), articled(newType));
}

QString QMValueProviderExpression::descriptionOfCyclicalErrorForVariableIdentifier(const QString &identifier) const
{
    return QStringLiteral("You cannot use variable '%1', because it would lead to a cyclical dependency between variables")
        .arg(identifier);
}

void QMValueProviderExpression::update()
{
    PLContextProtocol *ctx = context();
    // Without a context or a tree nothing can be computed, and the last type and value remain, for
    // instance those read from an archive.
    if (!ctx || !m_expressionNode)
        return;
    // The type is settled first: it decides how the result is converted below, and the delegate
    // may ask for it while setValue reports the change.
    m_type = m_expressionNode->typeInContext(ctx);
    PLValue value;
    {
        // The inner block ends the call budget scope before setValue, so whatever the delegate
        // does in response runs outside it.
        QMValueProviderFunction::CallBudgetScope scope;
        value = m_expressionNode->evaluateInContext(ctx);
    }
    setValue(QMValueFromPLValue(value, m_type));
}

// Registers no undo action, unlike the constant provider: the value follows from the expression,
// and undoing a change of the tree evaluates it again.
void QMValueProviderExpression::setValue(const qm::Value &value)
{
    if (delegate())
        delegate()->willChangeValueOfProvider(*this);
    m_value = limitedValue(value);
    if (delegate())
        delegate()->didChangeValueOfProvider(*this);
}

// Replaces the text alone, without parsing or evaluating. The caller must bring the tree into
// line, as the checked overload does with setExpressionNode.
void QMValueProviderExpression::setExpression(const QString &expression)
{
    if (auto self = sharedSelf<QMValueProviderExpression>())
        registerUndoAction(QStringLiteral("Change Expression"),
                           [self, old = m_expression]() { self->setExpression(old); });
    m_expression = expression;
}

void QMValueProviderExpression::setExpressionNode(PLNode::Ptr node)
{
    if (auto self = sharedSelf<QMValueProviderExpression>())
        registerUndoAction(QStringLiteral("Change Expression"),
                           [self, old = m_expressionNode]() { self->setExpressionNode(old); });
    // The delegate is told once while the old tree is still in place and once with the new one, so
    // it can ask for the variables in use before and after. The evaluation comes last, when the
    // new dependencies have been reported.
    if (delegate())
        delegate()->willChangeUsedItemsOfProvider(*this);
    m_expressionNode = std::move(node);
    if (delegate())
        delegate()->didChangeUsedItemsOfProvider(*this);
    update();
}

double QMValueProviderExpression::doubleValue() const
{
    // Answers from the result of the last update and never evaluates, so it can lag behind a
    // changed variable until update runs.
    return m_type == 2 ? m_value.toDouble() : QMValueProvider::doubleValue();
}

bool QMValueProviderExpression::boolValue() const
{
    return m_type == 4 ? m_value.toBool() : QMValueProvider::boolValue();
}

QString QMValueProviderExpression::stringValue() const
{
    return m_type == 3 ? m_value.toString() : QMValueProvider::stringValue();
}

qm::Point QMValueProviderExpression::pointValue() const
{
    return m_type == 9 ? m_value.toPoint() : QMValueProvider::pointValue();
}

qm::Size QMValueProviderExpression::sizeValue() const
{
    return m_type == 11 ? m_value.toSize() : QMValueProvider::sizeValue();
}

qm::Rect QMValueProviderExpression::rectValue() const
{
    return m_type == 10 ? m_value.toRect() : QMValueProvider::rectValue();
}

namespace {

// Turns a missing item into the null item, so a getter of the right type need not hand out a null
// pointer.
QMLibraryItemPtr itemOrNull(const qm::Value &value)
{
    auto item = value.toObject<QMLibraryItem>();
    return item ? item : QMLibraryItemPtr(QMNullItem::nullItem());
}

} // namespace

QMLibraryItemPtr QMValueProviderExpression::colorValue() const
{
    return m_type == 5 ? itemOrNull(m_value) : QMValueProvider::colorValue();
}

QMLibraryItemPtr QMValueProviderExpression::gradientValue() const
{
    return m_type == 6 ? itemOrNull(m_value) : QMValueProvider::gradientValue();
}

QMLibraryItemPtr QMValueProviderExpression::shadowValue() const
{
    return m_type == 7 ? itemOrNull(m_value) : QMValueProvider::shadowValue();
}

QMLibraryItemPtr QMValueProviderExpression::imageValue() const
{
    return m_type == 8 ? itemOrNull(m_value) : QMValueProvider::imageValue();
}

// Collects the library items behind the variables and external functions that the tree names. A
// name that resolves to nothing is left out of the result, so the set can be smaller than the list
// of names.
QMLibraryItemSet QMValueProviderExpression::allFreeVariablesOfNode(const PLNode &node)
{
    QMLibraryItemSet result;
    if (!delegate())
        return result;
    // Names resolve in the delegate's context: a graphic still being read, not yet in its
    // document, has none, and its names are no fault.
    const bool resolvable = delegate()->context() != nullptr;
    for (const QString &name : node.allVariablesAndExternalFunctions()) {
        if (auto item = delegate()->variableWithIdentifier(name))
            result.insert(item);
        else if (resolvable)
            qm::Logger::assertFailed(QStringLiteral("Unknown variable: %1").arg(name));
    }
    return result;
}

QMLibraryItemSet QMValueProviderExpression::allFreeVariables()
{
    return m_expressionNode ? allFreeVariablesOfNode(*m_expressionNode) : QMLibraryItemSet();
}

std::vector<PLNode::Ptr> QMValueProviderExpression::allExpressionNodesSortedByLocation() const
{
    std::vector<PLNode::Ptr> nodes;
    if (!m_expressionNode)
        return nodes;
    // shared_from_this requires every node to be owned by a shared pointer; on any other it
    // throws.
    m_expressionNode->applyToEach([&nodes](PLNode &n) { nodes.push_back(n.shared_from_this()); });
    // Ascending order lets the editing methods carry one running shift from left to right. Nodes
    // that start at the same place keep the order in which the tree was walked.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const PLNode::Ptr &a, const PLNode::Ptr &b) { return a->position().location < b->position().location; });
    return nodes;
}

namespace {

bool namesIdentifier(const PLNode &node, const QString &identifier)
{
    // The value is tested for being a string first, so a node with another kind of value cannot
    // match through conversion.
    return (node.nodeTag() == PLNodeVariable || node.nodeTag() == PLNodeFunctionName)
        && node.value().isString() && node.value().toString() == identifier;
}

// Replaces [location, location + length) of text, shifted by shift; false when the range
// does not lie inside the text (a tree that does not match its text).
bool replaceRange(QString &text, qint64 location, qint64 length, qint64 shift, const QString &with)
{
    // Node positions refer to the text before any edit; shift carries them over to the text as
    // edited so far.
    const qint64 start = location + shift;
    if (start < 0 || length < 0 || start + length > text.size())
        return false;
    text.replace(qsizetype(start), qsizetype(length), with);
    return true;
}

} // namespace

// Follows a variable that keeps its meaning under a new name. The edits go to a local copy, so a
// range that does not fit the text ends the method with the provider unchanged.
void QMValueProviderExpression::renameVariable(const QString &oldIdentifier, const QString &newIdentifier)
{
    if (!m_expressionNode || oldIdentifier == newIdentifier)
        return;
    QString text = m_expression;
    qint64 shift = 0;
    bool changed = false;
    for (const auto &node : allExpressionNodesSortedByLocation()) {
        if (!namesIdentifier(*node, oldIdentifier))
            continue;
        const PLRange range = node->position();
        if (!replaceRange(text, qint64(range.location), qint64(range.length), shift, newIdentifier))
            return;
        // Renaming a to abc in "a+a" replaces position 0 and sets shift to 2; the second use, at 2
        // in the old text, is then found at 4, giving "abc+abc".
        shift += newIdentifier.size() - qint64(range.length);
        changed = true;
    }
    if (!changed)
        return;
    // The tree follows the text by parsing it again: every node keeps its meaning and gets
    // ranges that match the new text, enclosing nodes included.
    auto node = parseText(text, this, nullptr);
    qm::UndoManager *manager = undoManager();
    // The new text is stored without an undo action of its own. Each disable needs its enable, or
    // later changes would go unregistered.
    if (manager)
        manager->disableUndoRegistration();
    setExpression(text);
    if (manager)
        manager->enableUndoRegistration();
    // Assigned directly and not through setExpressionNode: only the name differs, so the items in
    // use are not reported again and the value is not evaluated again.
    if (node)
        m_expressionNode = node;
}

// Drops the error on purpose: when the checked setExpression refuses the text, it has changed
// nothing, and the old text and tree stay.
void QMValueProviderExpression::recompileIgnoringErrors(const QString &text)
{
    (void)setExpression(text, QMFunctionArgumentPreferences(), nullptr);
}

// Replaces every use of the variable with a literal of its present value. The values come from the
// current context, so the variable must still resolve there when this is called.
void QMValueProviderExpression::removeVariable(const QMLibraryItem &variable)
{
    if (!m_expressionNode)
        return;
    PLContextProtocol *ctx = context();
    const QString identifier = variable.identifier();
    QString text = m_expression;
    qint64 shift = 0;
    qint64 replacedEnd = -1; // occurrences inside a replaced one have no place of their own
    bool changed = false;
    for (const auto &node : allExpressionNodesSortedByLocation()) {
        // A use is either the variable itself or a call whose first subnode names it; the call is
        // replaced as a whole, since a function name alone has no value to write down.
        const bool qualifies = (node->nodeTag() == PLNodeVariable && namesIdentifier(*node, identifier))
            || (node->nodeTag() == PLNodeCall && !node->subnodes().empty() && node->subnodes().front()
                && namesIdentifier(*node->subnodes().front(), identifier));
        const PLRange range = node->position();
        // Both numbers refer to the unedited text, so no shift is applied. After replacing a range
        // at 0 of length 7, a use at 2 is skipped, while one at 7 is still handled.
        if (!qualifies || qint64(range.location) < replacedEnd)
            continue;
        const int type = node->typeInContext(ctx);
        auto literal = PLNode::expressionForType(type, node->evaluateInContext(ctx));
        // A value that cannot be written as a literal abandons the whole removal; the replacements
        // made so far exist only in the local copy.
        if (!literal)
            return;
        if (!replaceRange(text, qint64(range.location), qint64(range.length), shift, *literal))
            return;
        shift += literal->size() - qint64(range.length);
        replacedEnd = qint64(range.location + range.length);
        changed = true;
    }
    if (changed)
        recompileIgnoringErrors(text);
}

// Swaps one variable for another, in function names as well. Without a replacement it falls back
// to writing the current values into the text.
void QMValueProviderExpression::replaceVariable(const QMLibraryItem &variable, const QMLibraryItemPtr &replacement)
{
    if (!replacement) {
        removeVariable(variable);
        return;
    }
    if (!m_expressionNode)
        return;
    const QString oldIdentifier = variable.identifier();
    const QString newIdentifier = replacement->identifier();
    QString text = m_expression;
    qint64 shift = 0;
    bool changed = false;
    for (const auto &node : allExpressionNodesSortedByLocation()) {
        if (!namesIdentifier(*node, oldIdentifier))
            continue;
        const PLRange range = node->position();
        if (!replaceRange(text, qint64(range.location), qint64(range.length), shift, newIdentifier))
            return;
        shift += newIdentifier.size() - qint64(range.length);
        changed = true;
    }
    // Unlike a rename, this may bring in a variable of another type or one that closes a cycle, so
    // the text goes through all the checks and is evaluated again. If they refuse it, the old
    // expression stays.
    if (changed)
        recompileIgnoringErrors(text);
}

bool QMValueProviderExpression::isEquivalentTo(const QMValueProvider &other) const
{
    if (!QMValueProvider::isEquivalentTo(other))
        return false;
    const auto &o = static_cast<const QMValueProviderExpression &>(other);
    if (m_type != o.m_type)
        return false;
    // Items are compared by content, because QMValueProviderValuesEqual would demand the same
    // object. An item never equals a value that is not one.
    auto a = m_value.toObject<QMLibraryItem>();
    auto b = o.m_value.toObject<QMLibraryItem>();
    if (a || b) {
        if (!a || !b || !a->isEquivalentTo(*b))
            return false;
    } else if (!QMValueProviderValuesEqual(m_value, o.m_value)) {
        return false;
    }
    // Two missing trees are equal, and one missing tree is not equal to a present one. The text is
    // not compared; the trees decide.
    if (!m_expressionNode || !o.m_expressionNode)
        return m_expressionNode == o.m_expressionNode;
    return m_expressionNode->isEquivalentTo(*o.m_expressionNode);
}

void QMValueProviderExpression::encodeWithCoder(qm::KeyedArchiver &coder)
{
    QMValueProvider::encodeWithCoder(coder);
    coder.encodeObject(qm::ArchiveValue(m_expressionNode), QStringLiteral("expressionNode"));
    coder.encodeObject(qm::ArchiveValue(m_expression), QStringLiteral("expression"));
    coder.encodeInt32(m_type, QStringLiteral("type"));
    // The cached result is stored too, so that a provider just read can answer before it has a
    // context to evaluate in.
    coder.encodeObject(QMArchiveValueFromValue(m_value), QStringLiteral("value"));
}

void QMValueProviderExpression::initWithCoder(qm::KeyedUnarchiver &coder)
{
    QMValueProvider::initWithCoder(coder);
    // The stored tree is checked as it is read (a damaged one is an archive error) but not
    // kept: the text is parsed again here and checked in its library once that is read.
    (void)coder.decodeObjectOfClass<PLNode>(QStringLiteral("expressionNode"));
    // The members are assigned directly, so reading neither notifies the delegate nor registers
    // undo. Text that does not parse leaves the tree null, and update then keeps the stored value.
    m_expression = coder.decodeString(QStringLiteral("expression"));
    m_expressionNode = parseText(m_expression, this, nullptr);
    m_type = coder.decodeInt32(QStringLiteral("type"));
    // The type is brought into range before it is used to decode the value: a stored 12 or -1
    // becomes 0, the unknown type.
    if (m_type < 0 || m_type > 11)
        m_type = 0;
    m_value = QMValueFromArchiveValue(coder.decodeObject(QStringLiteral("value")), m_type);
}
