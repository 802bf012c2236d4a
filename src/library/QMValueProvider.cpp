/*
 * Gives value providers their common behaviour: limiting, undo, copying, archiving and fallbacks
 * for accessors that a subclass does not override. limitedValue() applies the optional limit and
 * records whether it changed the value. The undo manager comes from the delegate, so a provider
 * without a delegate registers nothing. The free functions at the end convert values between the
 * expression language, the general value type and the archive, using a type number where the kind
 * alone does not decide.
 */
#include "library/QMValueProvider.h"

#include <cmath>

#include "expressions/PLValue.h"
#include "library/QMFunctionArgument.h"
#include "library/QMLimitInterval.h"
#include "library/QMNullItem.h"
#include "library/QMValueProviderConstant.h"
#include "library/QMValueProviderDelegate.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMValueProviderFunction.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"
#include "platform/UndoManager.h"

QMValueProvider::~QMValueProvider() = default;

// Copies by archiving and reading back, so a subclass needs no copying code, only complete coder
// methods: a field it does not encode is missing from the copy.
QMValueProvider::Ptr QMValueProvider::copyWithDelegate(QMValueProviderDelegate *delegate)
{
    auto self = sharedSelf<QMValueProvider>();
    // Archiving takes a shared pointer to this object; without one there is no copy.
    if (!self)
        return nullptr;
    const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(self));
    auto copy = qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMValueProvider>();
    // The base does not archive the delegate, so it is set here. Until then the copy has no undo
    // manager.
    if (copy)
        copy->setDelegate(delegate);
    return copy;
}

qm::UndoManager *QMValueProvider::undoManager() const
{
    return m_delegate ? m_delegate->undoManager() : nullptr;
}

// Registers no undo step itself, so a caller that wants the change undone must register one.
void QMValueProvider::setLimit(QMLimit::Ptr limit)
{
    m_limit = std::move(limit);
    update();
}

qm::Value QMValueProvider::limitedValue(const qm::Value &value)
{
    if (!m_limit) {
        // Cleared here as well, or the flag would outlast a limit that has been removed.
        m_isBeingLimited = false;
        return value;
    }
    qm::Value limited = m_limit->limitValue(value);
    // With an interval from 0 to 10, 12.0 comes back as 10 and sets the flag, while 7.0 leaves it
    // off. A null value comes back as 0 and counts as limited.
    m_isBeingLimited = !QMValueProviderValuesEqual(limited, value);
    return limited;
}

void QMValueProvider::registerUndoAction(const QString &actionName, std::function<void()> action)
{
    qm::UndoManager *manager = undoManager();
    // Tested first, so that neither an action nor its name is left behind while registration is
    // off.
    if (!manager || !manager->isUndoRegistrationEnabled())
        return;
    manager->registerUndo(this, std::move(action));
    manager->setActionName(actionName);
}

bool QMValueProvider::isEquivalentTo(const QMValueProvider &other) const
{
    // Compares the exact dynamic types, so a provider never matches one of a derived class. A
    // subclass with state of its own has to compare that in addition.
    return typeid(*this) == typeid(other);
}

namespace {

// Logs and returns, so a caller that asks for an unsupported kind carries on with the fallback
// value.
void cannot(const char *what)
{
    qm::Logger::log(QString::fromUtf8(what));
}

} // namespace

// From here to setRectValue() stand the fallbacks for kinds that a subclass does not support:
// getters log and return a fixed value, setters log and change nothing.
int QMValueProvider::type() const
{
    cannot("Cannot get type of this value provider");
    return 0;
}

double QMValueProvider::doubleValue() const
{
    cannot("Cannot get doubleValue from this value provider");
    return 0;
}

bool QMValueProvider::boolValue() const
{
    cannot("Cannot get boolValue from this value provider");
    return false;
}

QString QMValueProvider::stringValue() const
{
    cannot("Cannot get stringValue from this value provider");
    // Not empty, so a caller cannot detect the failure by testing for an empty string.
    return QStringLiteral("Not a String");
}

qm::Point QMValueProvider::pointValue() const
{
    cannot("Cannot get pointValue from this value provider");
    return {};
}

qm::Size QMValueProvider::sizeValue() const
{
    cannot("Cannot get sizeValue from this value provider");
    return {};
}

qm::Rect QMValueProvider::rectValue() const
{
    cannot("Cannot get rectValue from this value provider");
    return {};
}

QMLibraryItemPtr QMValueProvider::colorValue() const
{
    cannot("Cannot get colorValue from this value provider");
    // The shared null item and not a null pointer, so callers can use the result without a test.
    return QMNullItem::nullItem();
}

QMLibraryItemPtr QMValueProvider::gradientValue() const
{
    cannot("Cannot get gradientValue from this value provider");
    return QMNullItem::nullItem();
}

QMLibraryItemPtr QMValueProvider::shadowValue() const
{
    cannot("Cannot get shadowValue from this value provider");
    return QMNullItem::nullItem();
}

QMLibraryItemPtr QMValueProvider::imageValue() const
{
    cannot("Cannot get imageValue from this value provider");
    return QMNullItem::nullItem();
}

void QMValueProvider::setDoubleValue(double)
{
    cannot("Cannot set doubleValue of this value provider");
}

void QMValueProvider::setBoolValue(bool)
{
    cannot("Cannot set boolValue of this value provider");
}

void QMValueProvider::setStringValue(const QString &)
{
    cannot("Cannot set stringValue of this value provider");
}

void QMValueProvider::setPointValue(qm::Point)
{
    cannot("Cannot set pointValue of this value provider");
}

void QMValueProvider::setSizeValue(qm::Size)
{
    cannot("Cannot set sizeValue of this value provider");
}

void QMValueProvider::setRectValue(const qm::Rect &)
{
    cannot("Cannot set rectValue of this value provider");
}

void QMValueProvider::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodeObject(qm::ArchiveValue(m_limit), QStringLiteral("limit"));
    coder.encodeBool(m_isBeingLimited, QStringLiteral("isBeingLimited"));
}

void QMValueProvider::initWithCoder(qm::KeyedUnarchiver &coder)
{
    // Assigned directly and not through setLimit(), so reading does not trigger update() on a
    // half-read object.
    m_limit = coder.decodeObjectOfClass<QMLimit>(QStringLiteral("limit"));
    // Restored from the archive because nothing here runs limitedValue() to work it out again.
    m_isBeingLimited = coder.decodeBool(QStringLiteral("isBeingLimited"));
}

void QMValueProvider::registerArchiveClasses()
{
    using qm::ArchiveClassRegistry;
    QMLimit::registerArchiveClasses();
    // This entry names no C++ type; the providers below refer to it as their superclass.
    ArchiveClassRegistry::registerClass("QMValueProvider", "NSObject", {});
    ArchiveClassRegistry::registerClass<QMValueProviderConstant>("QMValueProviderConstant", "QMValueProvider");
    ArchiveClassRegistry::registerClass<QMValueProviderExpression>("QMValueProviderExpression", "QMValueProvider");
    ArchiveClassRegistry::registerClass<QMValueProviderFunction>("QMValueProviderFunction",
                                                                 "QMValueProviderExpression");
    ArchiveClassRegistry::registerClass<QMFunctionArgument>("QMFunctionArgument", "NSObject");
    QMValueProviderExpression::registerNodeArchiveClass();
}

// Converts by the kind the value has. The type matters for numbers only, since booleans share that
// kind: type 4 turns a number into a bool, while a string stays a string whatever the type.
qm::Value QMValueFromPLValue(const PLValue &value, int type)
{
    switch (value.kind()) {
    case PLValue::Kind::None:
        return {};
    case PLValue::Kind::Number:
        if (type == 4)
            return qm::Value(value.toBool());
        return qm::Value(value.toNumber());
    case PLValue::Kind::String:
        return qm::Value(value.toString());
    case PLValue::Kind::Point:
        return qm::Value(value.toPoint());
    case PLValue::Kind::Size:
        return qm::Value(value.toSize());
    case PLValue::Kind::Rect:
        return qm::Value(value.toRect());
    case PLValue::Kind::Item:
        // An item that is not a QMLibraryItem becomes a null pointer in the cast.
        return qm::Value(std::dynamic_pointer_cast<QMLibraryItem>(value.toItem()));
    }
    // Reached only by a kind without a case above. With no default label, compilers can warn when
    // a new kind is added.
    return {};
}

PLValue QMPLValueFromValue(const qm::Value &value)
{
    switch (value.type()) {
    case qm::Value::Type::Bool:
        return PLValue::boolean(value.toBool());
    case qm::Value::Type::Int:
    case qm::Value::Type::Double:
        // Integers and doubles both become numbers, so the difference between them is lost on the
        // way back.
        return PLValue::number(value.toDouble());
    case qm::Value::Type::String:
        return PLValue::string(value.toString());
    case qm::Value::Type::Point:
        return PLValue::point(value.toPoint());
    case qm::Value::Type::Size:
        return PLValue::size(value.toSize());
    case qm::Value::Type::Rect:
        return PLValue::rect(value.toRect());
    case qm::Value::Type::Object:
        if (auto item = value.toObject<QMLibraryItem>())
            return PLValue::item(item);
        // An object that is not a library item has no counterpart in the expression language and
        // gives the empty value.
        return {};
    default:
        return {};
    }
}

bool QMValueProviderValuesEqual(const qm::Value &a, const qm::Value &b)
{
    // Nulls are settled before the comparison: two nulls are equal, and a null differs from 0 or
    // an empty string.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

qm::ArchiveValue QMArchiveValueFromValue(const qm::Value &value)
{
    switch (value.type()) {
    case qm::Value::Type::Bool:
        return qm::ArchiveValue(value.toBool());
    case qm::Value::Type::Int:
        // The cast selects the integer form explicitly, so the value is stored as an integer and
        // not as a real.
        return qm::ArchiveValue(static_cast<long long>(value.toInt()));
    case qm::Value::Type::Double:
        return qm::ArchiveValue(value.toDouble());
    case qm::Value::Type::String:
        return qm::ArchiveValue(value.toString());
    case qm::Value::Type::Point:
        return qm::ArchiveValue(value.toPoint());
    case qm::Value::Type::Size:
        return qm::ArchiveValue(value.toSize());
    case qm::Value::Type::Rect:
        return qm::ArchiveValue(value.toRect());
    case qm::Value::Type::Object:
        return qm::ArchiveValue(value.toObject<QMLibraryItem>());
    default:
        return {};
    }
}

// The value as an archive stores it; a value of another kind than the type wants is the
// type's neutral value, so a damaged archive cannot hand out a value of the wrong kind.
qm::Value QMValueFromArchiveValue(const qm::ArchiveValue &stored, int type)
{
    using K = qm::ArchiveValue::Kind;
    const K kind = stored.kind();
    // Nil stays null for all types; the neutral values below replace stored values of the wrong
    // kind.
    if (kind == K::Nil)
        return {};
    // These three kinds are interchangeable for types 2 and 4, so a number stored as an integer
    // still reads as a double.
    const bool number = kind == K::Bool || kind == K::Integer || kind == K::Real;
    switch (type) {
    case 2:
        return number ? qm::Value(stored.toDouble()) : qm::Value(0.0);
    case 4:
        return qm::Value(number ? stored.toBool() : false);
    case 3:
        // A stored number gives an empty string here, not its digits.
        return kind == K::String ? qm::Value(stored.toString()) : qm::Value(QString());
    case 9:
        return qm::Value(kind == K::Point ? stored.toPoint() : qm::Point());
    case 10:
        return qm::Value(kind == K::Rect ? stored.toRect() : qm::Rect());
    case 11:
        return qm::Value(kind == K::Size ? stored.toSize() : qm::Size());
    default:
        // The remaining types expect a library item; whatever else is stored gives a null value,
        // not the shared null item.
        if (kind == K::Object)
            if (auto item = std::dynamic_pointer_cast<QMLibraryItem>(stored.toObject()))
                return qm::Value(item);
        return {};
    }
}

