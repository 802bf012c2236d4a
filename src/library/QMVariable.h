#pragma once

#include <atomic>
#include <cstddef>

#include "library/QMLibraryItem.h"
#include "library/QMValueProvider.h"
#include "library/QMValueProviderDelegate.h"

// Variable kinds; stored in documents.
enum QMVariableKind : int {
    QMVariableKindNumber = 0,
    QMVariableKindPercent = 1,
    QMVariableKindFraction = 2,
    QMVariableKindAngle = 3,
    QMVariableKindText = 4,
    QMVariableKindBoolean = 5,
    QMVariableKindPoint = 6,
    QMVariableKindSize = 7,
    QMVariableKindRectangle = 8,
    QMVariableKindExpression = 13,
    QMVariableKindFunction = 14,
};

// A named library item holding one value of the drawing's parameters; the value lives in a
// provider whose delegate the variable is.
class QMVariable : public QMLibraryItem, public QMValueProviderDelegate {
public:
    QM_KV_OBJECT
    QMVariable() = default; // for decoding

    // Creation registers nothing and reports nothing; the library is set last.
    static std::shared_ptr<QMVariable> variableWithName(const QString &name, int kind, QMLibrary *library);

    static QString defaultName() { return QStringLiteral("var"); }
    static int typeFromKind(int kind);
    static int kindFromType(int type);
    static QString defaultNameFromKind(int kind);
    // Null for kinds that have no provider (9 to 12 and unknown ones).
    static QMValueProvider::Ptr defaultValueProviderOfKind(int kind, QMValueProviderDelegate *delegate);
    static bool isKnownKind(int kind);
    // How many variables exist in this process: with none, no graphic can use one, and a walk
    // of a drawing's library items in search of variables can be skipped.
    static std::size_t liveCount() { return LiveCount::count.load(std::memory_order_relaxed); }

    int kind() const { return m_kind; }
    void setKind(int kind);
    const QMValueProvider::Ptr &valueProvider() const { return m_valueProvider; }
    void setValueProvider(QMValueProvider::Ptr provider);
    void setKindValueProvider(int kind, QMValueProvider::Ptr provider, bool changeNotify);

    int type() const override;
    qm::Value value() const;
    double doubleValue() const;
    bool boolValue() const;
    QString stringValue() const;
    qm::Point pointValue() const;
    qm::Size sizeValue() const;
    qm::Rect rectValue() const;
    QMLibraryItemPtr colorValue() const;
    QMLibraryItemPtr gradientValue() const;
    QMLibraryItemPtr shadowValue() const;
    QMLibraryItemPtr imageValue() const;
    void setDoubleValue(double value);
    void setBoolValue(bool value);
    void setStringValue(const QString &value);
    void setPointValue(qm::Point value);
    void setSizeValue(qm::Size value);
    void setRectValue(const qm::Rect &value);

    // Functions (kind 14); on another kind a programming error.
    PLValue valueForArguments(const std::vector<PLValue> &arguments);
    std::vector<int> argumentTypes() const;
    QStringList additionalIdentifiers() const;
    QString displayName() const;

    void update() override;
    QMLibraryItemSet usedLibraryItems() const override;
    QStringList usedConstants() const;
    void boundVariableDidChangeOldIdentifier(const QString &oldIdentifier, const QString &newIdentifier);
    void replaceLibraryItem(const QMLibraryItemPtr &item, const QMLibraryItemPtr &replacement) override;
    bool isEquivalentTo(const QMLibraryItem &other) const override;
    qm::Image thumbnail() override;
    static qm::Image defaultThumbnail();

    QString archiveClassName() const override { return QStringLiteral("QMVariable"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

    // QMValueProviderDelegate
    qm::UndoManager *undoManager() const override { return QMLibraryItem::undoManager(); }
    PLContextProtocol *context() override;
    QMLibraryItemPtr variableWithIdentifier(const QString &identifier) override;
    void willChangeValueOfProvider(QMValueProvider &provider) override;
    void didChangeValueOfProvider(QMValueProvider &provider) override;
    void willChangeUsedItemsOfProvider(QMValueProvider &provider) override;
    void didChangeUsedItemsOfProvider(QMValueProvider &provider) override;
    bool canProviderUseVariables(QMValueProvider &provider, const QMLibraryItemSet &variables,
                                 QMLibraryItemPtr *badVariable) override;
    bool shouldMaintainTypeOfProvider(QMValueProvider &provider) override;

private:
    // Counts every variable, however made (decoded, copied or new).
    struct LiveCount {
        static inline std::atomic<std::size_t> count{0};
        LiveCount() { count.fetch_add(1, std::memory_order_relaxed); }
        LiveCount(const LiveCount &) : LiveCount() {}
        LiveCount &operator=(const LiveCount &) = default;
        ~LiveCount() { count.fetch_sub(1, std::memory_order_relaxed); }
    };

    QMVariable(const QString &name) : QMLibraryItem(name) {}
    static QStringList valueKeys();

    LiveCount m_liveCount;

    int m_kind = 0;
    QMValueProvider::Ptr m_valueProvider;
};
