// Keyed archiving of PLNode trees.
#include "expressions/PLNode.h"

#include <QRegularExpression>

#include "platform/ArchiveClassRegistry.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/NumberFormatter.h"

namespace {

// How many subnodes each tag takes; -1 for a call (the name and any number of arguments).
int operandCount(int tag)
{
    switch (tag) {
    case PLNodeVariable: case PLNodeFunctionName: case PLNodeConstant: case PLNodeNumber: case PLNodeString:
        return 0;
    case PLNodeCall: return -1;
    case PLNodeConditional: return 3;
    case PLNodeNegate: case PLNodeNot:
    case PLNodeOrigin: case PLNodeSize: case PLNodeX: case PLNodeY: case PLNodeWidth: case PLNodeHeight: case PLNodeLength:
        return 1;
    case PLNodeAdd: case PLNodeSubtract: case PLNodeMultiply: case PLNodeDivide: case PLNodeRemainder:
    case PLNodeEqual: case PLNodeNotEqual: case PLNodeLess: case PLNodeLessOrEqual: case PLNodeGreater:
    case PLNodeGreaterOrEqual: case PLNodeAnd: case PLNodeOr:
        return 2;
    default:
        // Kept apart from the -1 of a call, so that initWithCoder() can refuse a tag that is no
        // node kind. A new tag must be added above before archives holding it can be read.
        return -2;
    }
}

[[noreturn]] void damaged(const QString &what)
{
    throw qm::ArchiveError(QStringLiteral("Damaged expression: %1").arg(what));
}

QString rangeString(PLRange r)
{
    return QStringLiteral("{%1, %2}").arg(QString::fromStdString(qm::NumberFormatter::format("%llu", double(r.location))),
                                          QString::fromStdString(qm::NumberFormatter::format("%llu", double(r.length))));
}

} // namespace

void PLNode::registerArchiveClasses()
{
    // The factory makes a blank node; initWithCoder() then fills in its tag, value, subnodes,
    // position and source.
    qm::ArchiveClassRegistry::registerClass(QStringLiteral("PLNode"), QStringLiteral("NSObject"),
                                            [] { return nodeWithTag(0, PLValue(), {}); });
}

void PLNode::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodeInt32(m_nodeTag, QStringLiteral("nodeTag"));
    // Only numbers and strings are stored. A value of another kind is written as nil and reads
    // back as an empty PLValue.
    if (m_value.isNumber())
        coder.encodeObject(qm::ArchiveValue(m_value.toNumber()), QStringLiteral("value"));
    else if (m_value.isString())
        coder.encodeObject(qm::ArchiveValue(m_value.toString()), QStringLiteral("value"));
    else
        coder.encodeObject(qm::ArchiveValue(), QStringLiteral("value"));
    coder.encodeObject(qm::ArchiveValue::arrayOf(m_subnodes), QStringLiteral("subnodes"));
    // The platform's textual range form, "{location, length}".
    coder.encodeObject(qm::ArchiveValue(rangeString(m_position)), QStringLiteral("position"));
    coder.encodeObject(m_source, QStringLiteral("source"));
}

void PLNode::initWithCoder(qm::KeyedUnarchiver &coder)
{
    m_nodeTag = coder.decodeInt32(QStringLiteral("nodeTag"));
    // The tag comes first because it decides which value and how many subnodes are acceptable
    // further down.
    const int operands = operandCount(m_nodeTag);
    if (operands == -2)
        damaged(QStringLiteral("unknown node tag %1").arg(m_nodeTag));

    const qm::ArchiveValue value = coder.decodeObject(QStringLiteral("value"));
    using Kind = qm::ArchiveValue::Kind;
    // Integers and reals both become a number, so it does not matter in which of the two forms the
    // archive holds it.
    switch (value.kind()) {
    case Kind::Nil: m_value = PLValue(); break;
    case Kind::Integer:
    case Kind::Real: m_value = PLValue::number(value.toDouble()); break;
    case Kind::String: m_value = PLValue::string(value.toString()); break;
    default: damaged(QStringLiteral("a node value is a %1").arg(qm::ArchiveValue::kindName(value.kind())));
    }
    // From here on the value has to suit the tag; the tags not listed accept whatever was decoded
    // above.
    switch (m_nodeTag) {
    case PLNodeNumber:
        if (!m_value.isNumber())
            damaged(QStringLiteral("a number node holds no number"));
        break;
    case PLNodeVariable: case PLNodeFunctionName: case PLNodeString:
        if (!m_value.isString())
            damaged(QStringLiteral("a name or string node holds no string"));
        break;
    case PLNodeConstant:
        // The name must be in constantInfo(), so taking an entry out of that table makes archives
        // that use it unreadable.
        if (!m_value.isString() || !constant(m_value.toString()))
            damaged(QStringLiteral("a constant node names no constant"));
        break;
    default:
        break;
    }

    m_subnodes = coder.decodeArrayOfObjectsOfClass<PLNode>(QStringLiteral("subnodes"));
    const bool call = m_nodeTag == PLNodeCall;
    // A call needs a function name in front and may have no arguments at all; the other tags need
    // their exact count, so a conditional with two subnodes is refused.
    if (call ? m_subnodes.empty() || m_subnodes[0]->nodeTag() != PLNodeFunctionName
             : int(m_subnodes.size()) != operands)
        damaged(QStringLiteral("node tag %1 has %2 subnodes").arg(m_nodeTag).arg(m_subnodes.size()));
    for (size_t i = 0; i < m_subnodes.size(); ++i) {
        // Among subnodes a function name is accepted only in the first place of a call, where
        // functionNameOf() and typeInContext() look for it.
        if (m_subnodes[i]->nodeTag() == PLNodeFunctionName && !(call && i == 0))
            damaged(QStringLiteral("a function name stands outside a call"));
        // A subtree shared between parents would be walked once per parent, which a
        // hostile archive could make exponential.
        if (m_subnodes[i]->m_adopted)
            damaged(QStringLiteral("a node belongs to two parents"));
        // The mark stays set after this node is finished, which is how a second parent, decoded
        // later, finds the subnode already taken.
        m_subnodes[i]->m_adopted = true;
    }
    // The count includes this node, so 256 levels pass and 257 are refused. It runs once the
    // subnodes are in place, as depth() walks them.
    if (depth() > kMaxDepth)
        damaged(QStringLiteral("the tree is deeper than %1 levels").arg(kMaxDepth));

    // The position is optional: without the key the node keeps the empty range at 0.
    m_position = PLRange();
    if (coder.containsValueForKey(QStringLiteral("position"))) {
        // Ten digits at most keep both numbers far inside 64 bits, so the conversions below cannot
        // overflow. "{12, 5}" gives location 12 and length 5.
        static const QRegularExpression form(QStringLiteral("^\\{\\s*(\\d{1,10})\\s*,\\s*(\\d{1,10})\\s*\\}$"));
        const auto match = form.match(coder.decodeString(QStringLiteral("position")));
        if (!match.hasMatch())
            damaged(QStringLiteral("a node position is malformed"));
        m_position = PLRange{match.captured(1).toULongLong(), match.captured(2).toULongLong()};
    }
    // Only the bare pointer is kept, so the node does not keep its source alive; whoever holds the
    // tree has to make sure the source outlives it.
    m_source = coder.decodeBackReference(QStringLiteral("source")).toObject().get();
}
