/*
 * Holds what one path point carries beyond its coordinates: two alignment codes and up to six
 * optional expressions, for x and y of the central point and of its entering and exiting control
 * points. Data flows both ways: getPosition lets the expressions override stored coordinates,
 * while adjustProvidersWithPosition rewrites the expressions' constants after a point has been
 * moved. Expressions work with absolute positions, whereas the path stores control points as
 * offsets, so both directions convert. The dataWith methods return changed copies, but several
 * const methods still alter the expression objects themselves.
 */
#include "graphics/QMBezierPathPointData.h"

#include <algorithm>
#include <cmath>

#include "expressions/PLNode.h"
#include "library/QMValueProviderExpression.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/ArchiveError.h"
#include "platform/ArchiveValue.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"
#include "platform/UndoManager.h"

using namespace qm;

namespace {

// A provider counts for the geometry only when present and not held inside its limit.
bool counts(const QMBezierPathPointData::ProviderPtr &provider)
{
    // getPosition and adjustProvidersWithPosition share this test, so a limited provider neither
    // moves the point nor has its constant rewritten.
    return provider && !provider->isBeingLimited();
}

// Decoded alignment codes are plain 32-bit values: anything outside is no code.
std::int32_t decodeCode(KeyedUnarchiver &coder, const QString &key)
{
    std::int64_t v = coder.decodeInteger(key);
    // The value is read at 64 bits and checked before narrowing; a plain cast would turn
    // 4294967297 into 1 without notice.
    if (v < INT32_MIN || v > INT32_MAX)
        throw ArchiveError(QStringLiteral("Alignment code out of range for key %1").arg(key));
    return std::int32_t(v);
}

} // namespace

void QMBezierPathPointData::registerArchiveClasses()
{
    // The provider classes are registered too, because an archived point holds providers as nested
    // objects.
    QMValueProvider::registerArchiveClasses();
    ArchiveClassRegistry::registerClass<QMBezierPathPointData>("QMBezierPathPointData", "NSObject");
}

QMBezierPathPointData::Ptr QMBezierPathPointData::bezierPathPointData()
{
    return std::make_shared<QMBezierPathPointData>();
}

// Calls f for each provider that is set and skips the empty ones. Although the method is const, f
// receives a modifiable provider, which is how const methods such as renameVariable can change
// expressions.
template <class F>
void QMBezierPathPointData::forEachProvider(F f) const
{
    for (const ProviderPtr *p : {&m_providerCentralX, &m_providerCentralY, &m_providerEnteringX,
                                 &m_providerEnteringY, &m_providerExitingX, &m_providerExitingY}) {
        if (*p)
            f(**p);
    }
}

QMBezierPathPointData::Ptr QMBezierPathPointData::copy() const
{
    return std::make_shared<QMBezierPathPointData>(*this);
}

// Use this when the copy needs providers of its own: each one is copied and tied to the given
// delegate, so later changes to them do not reach the original.
QMBezierPathPointData::Ptr QMBezierPathPointData::copyWithProvidersDelegate(QMValueProviderDelegate *delegate) const
{
    Ptr result = copy();
    for (ProviderPtr *p : {&result->m_providerCentralX, &result->m_providerCentralY, &result->m_providerEnteringX,
                           &result->m_providerEnteringY, &result->m_providerExitingX, &result->m_providerExitingY}) {
        // If the copied provider is not an expression, the cast yields null and that coordinate
        // ends up without a provider.
        if (*p)
            *p = std::dynamic_pointer_cast<QMValueProviderExpression>((*p)->copyWithDelegate(delegate));
    }
    return result;
}

// Like the other dataWith methods, this changes a fresh copy and leaves the receiver as it was, so
// the caller has to store the result.
QMBezierPathPointData::Ptr QMBezierPathPointData::dataWithXAlignment(std::int32_t xAlignment) const
{
    Ptr result = copy();
    result->m_xAlignment = xAlignment;
    return result;
}

QMBezierPathPointData::Ptr QMBezierPathPointData::dataWithYAlignment(std::int32_t yAlignment) const
{
    Ptr result = copy();
    result->m_yAlignment = yAlignment;
    return result;
}

QMBezierPathPointData::Ptr QMBezierPathPointData::dataWithXAlignment(std::int32_t xAlignment,
                                                                     std::int32_t yAlignment) const
{
    Ptr result = copy();
    result->m_xAlignment = xAlignment;
    result->m_yAlignment = yAlignment;
    return result;
}

// Both axes are replaced together. A null argument removes the provider of that axis, so to change
// one axis the caller must pass the current provider for the other.
QMBezierPathPointData::Ptr QMBezierPathPointData::dataWithProviderCentral(ProviderPtr x, ProviderPtr y) const
{
    Ptr result = copy();
    result->m_providerCentralX = std::move(x);
    result->m_providerCentralY = std::move(y);
    return result;
}

QMBezierPathPointData::Ptr QMBezierPathPointData::dataWithProviderEntering(ProviderPtr x, ProviderPtr y) const
{
    Ptr result = copy();
    result->m_providerEnteringX = std::move(x);
    result->m_providerEnteringY = std::move(y);
    return result;
}

QMBezierPathPointData::Ptr QMBezierPathPointData::dataWithProviderExiting(ProviderPtr x, ProviderPtr y) const
{
    Ptr result = copy();
    result->m_providerExitingX = std::move(x);
    result->m_providerExitingY = std::move(y);
    return result;
}

// The default is the pair of codes 1 and 0 with no provider set. A provider held inside its limit
// still makes the point non-default, since hasSomeProvider tests for presence alone.
bool QMBezierPathPointData::isDefault() const
{
    return m_xAlignment == 1 && m_yAlignment == 0 && !hasSomeProvider();
}

bool QMBezierPathPointData::hasSomeProvider() const
{
    bool some = false;
    forEachProvider([&](QMValueProviderExpression &) { some = true; });
    return some;
}

QMLibraryItemSet QMBezierPathPointData::usedLibraryItems() const
{
    // Collecting into a set means an item used by several expressions is reported once.
    QMLibraryItemSet items;
    forEachProvider([&](QMValueProviderExpression &p) {
        for (const auto &item : p.usedLibraryItems())
            items.insert(item);
    });
    return items;
}

void QMBezierPathPointData::setProvidersDelegate(QMValueProviderDelegate *delegate) const
{
    forEachProvider([&](QMValueProviderExpression &p) { p.setDelegate(delegate); });
}

void QMBezierPathPointData::renameVariable(const QString &oldIdentifier, const QString &newIdentifier) const
{
    forEachProvider([&](QMValueProviderExpression &p) { p.renameVariable(oldIdentifier, newIdentifier); });
}

// Tells whether at least one expression used a changed item and was therefore updated.
bool QMBezierPathPointData::updateValueProvidersForChangedLibraryItems(const QMLibraryItemSet &items) const
{
    bool updated = false;
    forEachProvider([&](QMValueProviderExpression &p) {
        for (const auto &item : p.usedLibraryItems()) {
            if (items.contains(item)) {
                p.update();
                updated = true;
                // This leaves just the lambda: the provider is updated once even if several of its
                // items changed, and the remaining providers are still visited.
                return;
            }
        }
    });
    return updated;
}

// With a new item the expressions stay and refer to it instead. Without one, each expression that
// used the old item is dropped, and getPosition then returns the stored coordinate for it.
void QMBezierPathPointData::replaceLibraryItem(const QMLibraryItemPtr &oldItem, const QMLibraryItemPtr &newItem)
{
    if (!oldItem)
        return;
    if (newItem) {
        forEachProvider([&](QMValueProviderExpression &p) { p.replaceVariable(*oldItem, newItem); });
        return;
    }
    // The member pointers themselves must be reset, and forEachProvider hands out just the objects
    // behind them, hence the explicit list.
    for (ProviderPtr *p : {&m_providerCentralX, &m_providerCentralY, &m_providerEnteringX, &m_providerEnteringY,
                           &m_providerExitingX, &m_providerExitingY}) {
        if (*p && (*p)->usedLibraryItems().contains(oldItem))
            p->reset();
    }
}

// The old values are the fallback for each coordinate without an effective provider. Any of the
// three output pointers may be null.
void QMBezierPathPointData::getPosition(Point *position, Point *enteringControlPoint, Point *exitingControlPoint,
                                        Point oldPosition, Point oldEnteringControlPoint,
                                        Point oldExitingControlPoint) const
{
    Point p = oldPosition, e = oldEnteringControlPoint, x = oldExitingControlPoint;
    // The central point must be settled first, because the control point offsets below are
    // measured from the new p.
    if (counts(m_providerCentralX))
        p.x = m_providerCentralX->doubleValue();
    if (counts(m_providerCentralY))
        p.y = m_providerCentralY->doubleValue();
    // The expression gives an absolute coordinate. With p.x = 50 and a value of 45 the offset is
    // -5. Without a provider the old offset stays, so the control point moves along with the
    // point.
    if (counts(m_providerEnteringX))
        e.x = m_providerEnteringX->doubleValue() - p.x;
    if (counts(m_providerEnteringY))
        e.y = m_providerEnteringY->doubleValue() - p.y;
    if (counts(m_providerExitingX))
        x.x = m_providerExitingX->doubleValue() - p.x;
    if (counts(m_providerExitingY))
        x.y = m_providerExitingY->doubleValue() - p.y;
    if (position)
        *position = p;
    if (enteringControlPoint)
        *enteringControlPoint = e;
    if (exitingControlPoint)
        *exitingControlPoint = x;
}

// The reverse of getPosition: offsets are added to the position to get the absolute value each
// expression should yield. Position 50 with an entering offset of -5 gives a target of 45.
void QMBezierPathPointData::adjustProvidersWithPosition(Point position, Point enteringControlPoint,
                                                        Point exitingControlPoint) const
{
    const std::pair<const ProviderPtr *, double> targets[] = {
        {&m_providerCentralX, position.x},
        {&m_providerCentralY, position.y},
        {&m_providerEnteringX, position.x + enteringControlPoint.x},
        {&m_providerEnteringY, position.y + enteringControlPoint.y},
        {&m_providerExitingX, position.x + exitingControlPoint.x},
        {&m_providerExitingY, position.y + exitingControlPoint.y},
    };
    for (const auto &[provider, target] : targets) {
        if (counts(*provider))
            adjustProviderExpression(**provider, target);
    }
}

// Changes the constant in an expression of the form operand plus or minus number so that it
// evaluates to the target. For an operand worth 100, "+ 20" gives 120; a target of 95 turns it
// into "- 5".
void QMBezierPathPointData::adjustProviderExpression(QMValueProviderExpression &provider, double target)
{
    double v = provider.doubleValue();
    // Differences below 0.001 count as equal, which spares the expression a rewrite for mere
    // rounding noise.
    if (std::abs(v - target) < 0.001 || !std::isfinite(target))
        return;
    PLNode *root = provider.expressionNode().get();
    if (!root || (root->nodeTag() != PLNodeAdd && root->nodeTag() != PLNodeSubtract) || root->subnodes().size() != 2 ||
        !root->subnodes()[0] || !root->subnodes()[1]) {
        // Not the form point expressions are built in (an archive may hold anything): there
        // is no constant to change.
        Logger::assertFailed(QStringLiteral("numberNode is not a PLTagReal!"));
        return;
    }
    PLNode *number = root->subnodes()[1].get();
    // The second operand has to be a literal number. A variable or a nested term there is left
    // untouched.
    if (number->nodeTag() != PLNodeNumber || !number->value().isNumber()) {
        Logger::assertFailed(QStringLiteral("numberNode is not a PLTagReal!"));
        return;
    }
    double c = number->value().toNumber();
    // The constant gets its sign from the operator, so v - c yields the operand's value for both
    // forms: 120 - 20 and 80 - (-20) are both 100.
    if (root->nodeTag() == PLNodeSubtract)
        c = -c;
    double base = v - c;
    double offset = target - base;
    // Catches an expression whose current value is infinite or not a number, before the tree is
    // touched.
    if (!std::isfinite(offset))
        return;
    // The number node holds the magnitude and the operator carries the sign. An offset of zero
    // becomes an addition.
    number->setValue(PLValue::number(std::abs(offset)));
    root->setNodeTag(offset >= 0 ? PLNodeAdd : PLNodeSubtract);
    // The provider has to evaluate the changed tree again before its value can be compared with
    // the target.
    provider.update();
    if (!(std::abs(provider.doubleValue() - target) < 0.001))
        Logger::assertFailed(QStringLiteral("Wrongly adjusted expression!"));

    // The text follows the tree, so that the next compile from the text (an edit in the
    // inspector, a rename, a copy through the archive) keeps the new constant. The tree is
    // what undo restores through the path, so the text change records no step of its own.
    PLRange range = root->subnodes()[0]->positionWithSubnodes();
    const QString &text = provider.expression();
    // If the operand's recorded position lies outside the text, the text stays as it is, while the
    // tree keeps its new constant.
    if (range.location >= quint64(text.size()))
        return;
    // The operand is cut from the source text, so it keeps the user's own spelling. Capping the
    // length at the text size keeps the conversion to a signed type in range.
    QString operand = text.mid(qsizetype(range.location),
                               qsizetype(std::min<quint64>(range.length, quint64(text.size()))));
    QString literal = offset == 0 ? QStringLiteral("0") : PLNode::stringFromFloat(std::abs(offset), 5);
    UndoManager *manager = provider.undoManager();
    if (manager)
        manager->disableUndoRegistration();
    // Passing all three parts in one arg call fills the placeholders in a single pass, so a
    // percent sign followed by a digit in the operand is not taken for a placeholder. The sign
    // follows the same rule as the node tag above.
    provider.setExpression(QStringLiteral("%1 %2 %3").arg(operand, offset < 0 ? "-" : "+", literal));
    if (manager)
        manager->enableUndoRegistration();
}

// The keys are the archive format and have to match those in initWithCoder. Providers that are not
// set are passed to the coder as well.
void QMBezierPathPointData::encodeWithCoder(KeyedArchiver &coder)
{
    coder.encodeInt32(m_xAlignment, QStringLiteral("xAlignment"));
    coder.encodeInt32(m_yAlignment, QStringLiteral("yAlignment"));
    coder.encodeObject(ArchiveValue(m_providerCentralX), QStringLiteral("providerCentralX"));
    coder.encodeObject(ArchiveValue(m_providerCentralY), QStringLiteral("providerCentralY"));
    coder.encodeObject(ArchiveValue(m_providerEnteringX), QStringLiteral("providerEnteringX"));
    coder.encodeObject(ArchiveValue(m_providerEnteringY), QStringLiteral("providerEnteringY"));
    coder.encodeObject(ArchiveValue(m_providerExitingX), QStringLiteral("providerExitingX"));
    coder.encodeObject(ArchiveValue(m_providerExitingY), QStringLiteral("providerExitingY"));
}

void QMBezierPathPointData::initWithCoder(KeyedUnarchiver &coder)
{
    // An alignment code outside 32 bits throws here, before any provider is read.
    m_xAlignment = decodeCode(coder, QStringLiteral("xAlignment"));
    m_yAlignment = decodeCode(coder, QStringLiteral("yAlignment"));
    // Each provider is requested by its expected class, so the archive does not get to choose
    // freely what is placed in these members.
    m_providerCentralX = coder.decodeObjectOfClass<QMValueProviderExpression>(QStringLiteral("providerCentralX"));
    m_providerCentralY = coder.decodeObjectOfClass<QMValueProviderExpression>(QStringLiteral("providerCentralY"));
    m_providerEnteringX = coder.decodeObjectOfClass<QMValueProviderExpression>(QStringLiteral("providerEnteringX"));
    m_providerEnteringY = coder.decodeObjectOfClass<QMValueProviderExpression>(QStringLiteral("providerEnteringY"));
    m_providerExitingX = coder.decodeObjectOfClass<QMValueProviderExpression>(QStringLiteral("providerExitingX"));
    m_providerExitingY = coder.decodeObjectOfClass<QMValueProviderExpression>(QStringLiteral("providerExitingY"));
}
