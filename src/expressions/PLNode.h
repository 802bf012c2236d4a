#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "expressions/PLContextProtocol.h"
#include "expressions/PLError.h"
#include "expressions/PLRange.h"
#include "expressions/PLValue.h"
#include "expressions/PLValueType.h"
#include "platform/Archivable.h"

// Node kinds; stored in documents and read by the code generators and the bytecode compiler.
enum PLNodeTag : int {
    PLNodeVariable = 0,
    PLNodeCall = 2,
    PLNodeConditional = 3,
    PLNodeFunctionName = 4,
    PLNodeConstant = 5,
    PLNodeNumber = 10,
    PLNodeString = 11,
    PLNodeAdd = 30,
    PLNodeSubtract = 31,
    PLNodeMultiply = 32,
    PLNodeDivide = 33,
    PLNodeRemainder = 34,
    PLNodeNegate = 35,
    PLNodeEqual = 50,
    PLNodeNotEqual = 51,
    PLNodeLess = 52,
    PLNodeLessOrEqual = 53,
    PLNodeGreater = 54,
    PLNodeGreaterOrEqual = 55,
    PLNodeAnd = 60,
    PLNodeOr = 61,
    PLNodeNot = 62,
    PLNodeOrigin = 70,
    PLNodeSize = 71,
    PLNodeX = 72,
    PLNodeY = 73,
    PLNodeWidth = 74,
    PLNodeHeight = 75,
    PLNodeLength = 76,
};

using PLTypeSet = std::set<int>;

struct PLFunctionInfo {
    QString name;
    std::vector<int> argumentTypes;
    int returnType = 0;
};

struct PLConstantInfo {
    QString name;
    int type = 0;
    PLValue value; // none for the MISSING constants, which the context supplies
};

// A node of a parsed expression. A node owns its subnodes; its source is a back reference.
class PLNode : public std::enable_shared_from_this<PLNode>, public qm::Archivable {
public:
    using Ptr = std::shared_ptr<PLNode>;

    // Position (0, 0), no source.
    static Ptr nodeWithTag(int tag, PLValue value, std::vector<Ptr> subnodes);

    int nodeTag() const { return m_nodeTag; }
    void setNodeTag(int tag) { m_nodeTag = tag; }
    const PLValue &value() const { return m_value; }
    void setValue(PLValue value) { m_value = std::move(value); }
    const std::vector<Ptr> &subnodes() const { return m_subnodes; }
    void setSubnodes(std::vector<Ptr> subnodes) { m_subnodes = std::move(subnodes); }
    PLSource source() const { return m_source; }
    void setSource(PLSource source) { m_source = source; }
    PLRange position() const { return m_position; }
    void setPosition(PLRange position) { m_position = position; }

    // The smallest range covering this node's position and those of all its subnodes.
    PLRange positionWithSubnodes() const;

    int typeInContext(PLContextProtocol *context) const;

    // Pre-order search; none when no node satisfies the predicate.
    Ptr depthFirstNodeWithPredicate(const std::function<bool(const PLNode &)> &predicate);
    void applyToEach(const std::function<void(PLNode &)> &function);
    // Names of variables and of functions that are not built in, first occurrence first.
    QStringList allVariablesAndExternalFunctions() const;
    QStringList allConstants() const;
    // Same tags, values and subtrees; positions and sources do not matter.
    bool isEquivalentTo(const PLNode &other) const;
    QString description() const;

    // Checking (each answers the first error met, or none).
    std::optional<PLError> checkStructureInContext(PLContextProtocol *context) const;
    std::optional<PLError> checkTypesInContext(PLContextProtocol *context) const;
    // Only for call nodes.
    void getReturnType(int *returnType, quint64 *arity, std::vector<int> *argumentTypes,
                       PLContextProtocol *context) const;
    static std::optional<QString> bestAlternativeFunctionIdentifierForIdentifier(const QString &name,
                                                                                 PLContextProtocol *context);
    PLTypeSet typeSetInContext(PLContextProtocol *context, const std::map<QString, PLTypeSet> &argumentTypeSetDict) const;
    void inferFreeVariableIdentifiers(QStringList &identifiers, std::vector<PLTypeSet> &types,
                                      PLContextProtocol *context,
                                      const std::map<QString, PLTypeSet> &argumentTypeSetDict,
                                      const PLTypeSet &forNodeTypes) const;
    void inferFreeVariableIdentifiers(QStringList *identifiers, std::vector<PLTypeSet> *types,
                                      PLContextProtocol *context) const;

    // Evaluation of a checked tree; none where a value is missing.
    PLValue evaluateInContext(PLContextProtocol *context) const;
    // Expression text denoting the value; none for a code that is no type. The text always
    // scans, parses and evaluates back to the value (numbers rounded to 5 fraction digits).
    static std::optional<QString> expressionForType(int type, const PLValue &value);
    // Plain decimal text, "." as separator, at most the given number of fraction digits,
    // rounded to nearest with ties to even.
    static QString stringFromFloat(double value, int maxFractionDigits);
    // The text stringFromNumber() yields: round half away from zero, as a 64-bit integer
    // (NaN gives 0, values past the range clamp to its ends).
    static QString stringFromNumber(double value);

    // Tables of the language.
    static const std::vector<PLFunctionInfo> &functionInfo();
    static const std::vector<PLConstantInfo> &constantInfo();
    static const PLFunctionInfo *nativeFunction(const QString &name);
    static const PLConstantInfo *constant(const QString &name);
    static QStringList nativeFunctions();
    static quint64 arityOfNativeFunction(const QString &name);
    static int returnTypeOfNativeFunction(const QString &name);
    static std::vector<int> argumentTypesOfNativeFunction(const QString &name);
    // The name an identifier has in the source text: "+", ".origin", "if", ...
    static QString labelOfTag(int tag);

    // Keyed archive: "nodeTag", "value", "subnodes", "position", "source" (by reference).
    // Reading refuses trees that the parser could not have built (unknown tags, wrong
    // operand counts or values, shared subtrees, depth past the limit).
    QString archiveClassName() const override { return QStringLiteral("PLNode"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;
    static void registerArchiveClasses();

    // Deepest tree the parser builds and archives accept; deeper text is refused so that
    // the recursive walks stay within the stack.
    static constexpr int kMaxDepth = 256;
    int depth() const;

private:
    PLNode(int tag, PLValue value, std::vector<Ptr> subnodes)
        : m_nodeTag(tag), m_value(std::move(value)), m_subnodes(std::move(subnodes)) {}
    QString label() const;

    int m_nodeTag = 0;
    PLValue m_value;
    std::vector<Ptr> m_subnodes;
    PLSource m_source = nullptr;
    PLRange m_position;
    bool m_adopted = false; // claimed as a subnode while decoding
};
