/*
 * Keeps one value together with a type code and hands it out only through accessors of the
 * matching type; the others fall through to the base class. The factories and the typed setters
 * end in setValue, the one place that registers the inverse, tells the delegate before and after,
 * and applies the limit. setValue does not compare the value with the type code, so whoever calls
 * it directly must keep the two in step. Archiving writes both, and reading needs the type first,
 * because it decides how the value is decoded.
 */
#include "library/QMValueProviderConstant.h"

#include "library/QMValueProviderDelegate.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

std::shared_ptr<QMValueProviderConstant> QMValueProviderConstant::providerWithType(int type, const qm::Value &value,
                                                                                   QMValueProviderDelegate *delegate)
{
    // The provider is owned by a shared pointer before setValue runs, so sharedSelf finds it and
    // even the first store registers an inverse, with the empty value as the old one. The delegate
    // is set first so that it hears of this store.
    auto provider = std::make_shared<QMValueProviderConstant>();
    provider->setDelegate(delegate);
    provider->setType(type);
    provider->setValue(value);
    return provider;
}

std::shared_ptr<QMValueProviderConstant> QMValueProviderConstant::providerWithNumber(double value,
                                                                                     QMValueProviderDelegate *delegate)
{
    return providerWithType(2, qm::Value(value), delegate);
}

std::shared_ptr<QMValueProviderConstant> QMValueProviderConstant::providerWithString(const QString &value,
                                                                                     QMValueProviderDelegate *delegate)
{
    return providerWithType(3, qm::Value(value), delegate);
}

std::shared_ptr<QMValueProviderConstant> QMValueProviderConstant::providerWithBool(bool value,
                                                                                   QMValueProviderDelegate *delegate)
{
    return providerWithType(4, qm::Value(value), delegate);
}

std::shared_ptr<QMValueProviderConstant> QMValueProviderConstant::providerWithPoint(qm::Point value,
                                                                                    QMValueProviderDelegate *delegate)
{
    return providerWithType(9, qm::Value(value), delegate);
}

std::shared_ptr<QMValueProviderConstant> QMValueProviderConstant::providerWithRect(const qm::Rect &value,
                                                                                   QMValueProviderDelegate *delegate)
{
    return providerWithType(10, qm::Value(value), delegate);
}

std::shared_ptr<QMValueProviderConstant> QMValueProviderConstant::providerWithSize(qm::Size value,
                                                                                   QMValueProviderDelegate *delegate)
{
    return providerWithType(11, qm::Value(value), delegate);
}

void QMValueProviderConstant::setValue(const qm::Value &value)
{
    // The action holds a shared pointer, which keeps the provider alive as long as the action
    // exists. Undoing calls setValue again, and that registers the opposite change in turn, which
    // gives redo. A provider not owned by a shared pointer gets no self here and changes without
    // undo.
    if (auto self = sharedSelf<QMValueProviderConstant>())
        registerUndoAction(QStringLiteral("Change Value"), [self, old = m_value]() { self->setValue(old); });
    if (delegate())
        delegate()->willChangeValueOfProvider(*this);
    // What is stored is the value after the limit, so readers and later undo actions see the
    // limited value, not the one passed in.
    m_value = limitedValue(value);
    if (delegate())
        delegate()->didChangeValueOfProvider(*this);
}

double QMValueProviderConstant::doubleValue() const
{
    // There is no conversion between types: a provider of type 4 holding true does not answer 1
    // here but takes the base class path.
    return m_type == 2 ? m_value.toDouble() : QMValueProvider::doubleValue();
}

bool QMValueProviderConstant::boolValue() const
{
    return m_type == 4 ? m_value.toBool() : QMValueProvider::boolValue();
}

QString QMValueProviderConstant::stringValue() const
{
    return m_type == 3 ? m_value.toString() : QMValueProvider::stringValue();
}

qm::Point QMValueProviderConstant::pointValue() const
{
    return m_type == 9 ? m_value.toPoint() : QMValueProvider::pointValue();
}

qm::Size QMValueProviderConstant::sizeValue() const
{
    return m_type == 11 ? m_value.toSize() : QMValueProvider::sizeValue();
}

qm::Rect QMValueProviderConstant::rectValue() const
{
    return m_type == 10 ? m_value.toRect() : QMValueProvider::rectValue();
}

void QMValueProviderConstant::setDoubleValue(double value)
{
    // A setter of the wrong type never reaches setValue, so the stored value stays and neither the
    // delegate nor the undo manager hears of the call.
    if (m_type == 2)
        setValue(qm::Value(value));
    else
        QMValueProvider::setDoubleValue(value);
}

void QMValueProviderConstant::setBoolValue(bool value)
{
    if (m_type == 4)
        setValue(qm::Value(value));
    else
        QMValueProvider::setBoolValue(value);
}

void QMValueProviderConstant::setStringValue(const QString &value)
{
    if (m_type == 3)
        setValue(qm::Value(value));
    else
        QMValueProvider::setStringValue(value);
}

void QMValueProviderConstant::setPointValue(qm::Point value)
{
    if (m_type == 9)
        setValue(qm::Value(value));
    else
        QMValueProvider::setPointValue(value);
}

void QMValueProviderConstant::setSizeValue(qm::Size value)
{
    if (m_type == 11)
        setValue(qm::Value(value));
    else
        QMValueProvider::setSizeValue(value);
}

void QMValueProviderConstant::setRectValue(const qm::Rect &value)
{
    if (m_type == 10)
        setValue(qm::Value(value));
    else
        QMValueProvider::setRectValue(value);
}

bool QMValueProviderConstant::isEquivalentTo(const QMValueProvider &other) const
{
    // The static_cast below checks nothing itself and relies on the base comparison having turned
    // away providers of another class.
    if (!QMValueProvider::isEquivalentTo(other))
        return false;
    const auto &o = static_cast<const QMValueProviderConstant &>(other);
    return m_type == o.m_type && QMValueProviderValuesEqual(m_value, o.m_value);
}

void QMValueProviderConstant::encodeWithCoder(qm::KeyedArchiver &coder)
{
    QMValueProvider::encodeWithCoder(coder);
    coder.encodeInt32(m_type, QStringLiteral("type"));
    coder.encodeObject(QMArchiveValueFromValue(m_value), QStringLiteral("value"));
}

void QMValueProviderConstant::initWithCoder(qm::KeyedUnarchiver &coder)
{
    QMValueProvider::initWithCoder(coder);
    // setValue below overwrites this flag through limitedValue, so it is saved first and put back
    // when there is a limit.
    const bool limited = isBeingLimited();
    // The type must be in place before the next line, which passes m_type on to choose the kind of
    // value to read; in the other order a new provider would decode its value as type 0.
    setType(coder.decodeInt32(QStringLiteral("type")));
    setValue(QMValueFromArchiveValue(coder.decodeObject(QStringLiteral("value")), m_type));
    // The stored value is already limited; passing it through the limit again says nothing
    // about whether the limit changed the value the user gave, which the flag recorded.
    if (limit())
        setIsBeingLimited(limited);
}
