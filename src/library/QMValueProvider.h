#pragma once

#include <memory>

#include "library/QMLibraryItem.h"
#include "library/QMLimit.h"
#include "platform/Archivable.h"
#include "platform/Object.h"
#include "platform/Rect.h"
#include "platform/Value.h"

class QMValueProviderDelegate;

// The source of one value: of a library variable or of a graphic property bound to a
// variable or an expression. Values are qm::Value: numbers as doubles, booleans as bools,
// strings, points, sizes, rects, and library items as objects. Type codes are those of the
// expression language (0 unknown, 2 number, 3 string, 4 boolean, 5 colour … 11 size).
class QMValueProvider : public qm::Object, public qm::Archivable {
public:
    using Ptr = std::shared_ptr<QMValueProvider>;
    ~QMValueProvider() override;

    // A deep copy through the archive, with the given delegate.
    Ptr copyWithDelegate(QMValueProviderDelegate *delegate);

    virtual void update() {}
    qm::UndoManager *undoManager() const;

    const QMLimit::Ptr &limit() const { return m_limit; }
    void setLimit(QMLimit::Ptr limit);
    bool isBeingLimited() const { return m_isBeingLimited; }
    void setIsBeingLimited(bool limited) { m_isBeingLimited = limited; }
    QMValueProviderDelegate *delegate() const { return m_delegate; }
    void setDelegate(QMValueProviderDelegate *delegate) { m_delegate = delegate; }

    virtual QMLibraryItemSet usedLibraryItems() { return {}; }
    virtual qm::Value value() const { return {}; }
    virtual bool isEquivalentTo(const QMValueProvider &other) const;

    // Typed access; a type that does not fit logs "Cannot get … / Cannot set …" and answers
    // a neutral result or stores nothing.
    virtual int type() const;
    virtual double doubleValue() const;
    virtual bool boolValue() const;
    virtual QString stringValue() const;
    virtual qm::Point pointValue() const;
    virtual qm::Size sizeValue() const;
    virtual qm::Rect rectValue() const;
    virtual QMLibraryItemPtr colorValue() const;
    virtual QMLibraryItemPtr gradientValue() const;
    virtual QMLibraryItemPtr shadowValue() const;
    virtual QMLibraryItemPtr imageValue() const;
    virtual void setDoubleValue(double value);
    virtual void setBoolValue(bool value);
    virtual void setStringValue(const QString &value);
    virtual void setPointValue(qm::Point value);
    virtual void setSizeValue(qm::Size value);
    virtual void setRectValue(const qm::Rect &value);

    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    // Registers the provider and limit classes with the archive registry (idempotent).
    static void registerArchiveClasses();

protected:
    explicit QMValueProvider(QMValueProviderDelegate *delegate = nullptr) : m_delegate(delegate) {}

    // Passes value through the limit and records whether it changed.
    qm::Value limitedValue(const qm::Value &value);
    // Registers an inverse with the delegate's undo manager and names the action.
    void registerUndoAction(const QString &actionName, std::function<void()> action);
    template <class T>
    std::shared_ptr<T> sharedSelf()
    {
        return std::static_pointer_cast<T>(weak_from_this().lock());
    }

private:
    bool m_isBeingLimited = false;
    QMValueProviderDelegate *m_delegate = nullptr;
    QMLimit::Ptr m_limit;
};

class PLValue;
// Between provider values and expression values; type decides booleans and numbers.
qm::Value QMValueFromPLValue(const PLValue &value, int type);
PLValue QMPLValueFromValue(const qm::Value &value);
namespace qm {
class ArchiveValue;
}
// Provider values in archives. Reading gives the type's neutral value for a stored value
// of another kind, so a damaged archive cannot hand out a value of the wrong kind.
qm::ArchiveValue QMArchiveValueFromValue(const qm::Value &value);
qm::Value QMValueFromArchiveValue(const qm::ArchiveValue &stored, int type);
// Equality of provider values: numbers by value, objects by identity, two nulls equal.
bool QMValueProviderValuesEqual(const qm::Value &a, const qm::Value &b);
