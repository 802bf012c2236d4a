/*
 * Declares a provider whose value changes only when it is set, never by evaluation. The type code
 * and the value are separate members: a factory sets both in the right order, while other code
 * calls setType first and then setValue.
 */
#pragma once

#include "library/QMValueProvider.h"

// A constant of one type.
class QMValueProviderConstant : public QMValueProvider {
public:
    // Starts with type 0 and an empty value, so the typed getters all take the base class path
    // until setType is called.
    QMValueProviderConstant() = default;
    // Stores the value through setValue, so it is limited, reported and undoable.
    static std::shared_ptr<QMValueProviderConstant> providerWithType(int type, const qm::Value &value,
                                                                     QMValueProviderDelegate *delegate);
    static std::shared_ptr<QMValueProviderConstant> providerWithNumber(double value, QMValueProviderDelegate *delegate);
    static std::shared_ptr<QMValueProviderConstant> providerWithString(const QString &value,
                                                                       QMValueProviderDelegate *delegate);
    static std::shared_ptr<QMValueProviderConstant> providerWithBool(bool value, QMValueProviderDelegate *delegate);
    static std::shared_ptr<QMValueProviderConstant> providerWithPoint(qm::Point value, QMValueProviderDelegate *delegate);
    static std::shared_ptr<QMValueProviderConstant> providerWithRect(const qm::Rect &value,
                                                                     QMValueProviderDelegate *delegate);
    static std::shared_ptr<QMValueProviderConstant> providerWithSize(qm::Size value, QMValueProviderDelegate *delegate);

    int type() const override { return m_type; }
    // Changes only the code: the stored value is not converted, the delegate is not told and no
    // undo action is registered.
    void setType(int type) { m_type = type; }
    qm::Value value() const override { return m_value; }
    // Accepts a value of any kind without looking at m_type; the typed setters below are the ones
    // that compare the type first.
    void setValue(const qm::Value &value);

    double doubleValue() const override;
    bool boolValue() const override;
    QString stringValue() const override;
    qm::Point pointValue() const override;
    qm::Size sizeValue() const override;
    qm::Rect rectValue() const override;
    void setDoubleValue(double value) override;
    void setBoolValue(bool value) override;
    void setStringValue(const QString &value) override;
    void setPointValue(qm::Point value) override;
    void setSizeValue(qm::Size value) override;
    void setRectValue(const qm::Rect &value) override;

    bool isEquivalentTo(const QMValueProvider &other) const override;

    QString archiveClassName() const override { return QStringLiteral("QMValueProviderConstant"); }
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    // The code decides which typed accessor may touch m_value: 2 opens doubleValue, 3 stringValue,
    // 4 boolValue, 9 pointValue, 10 rectValue and 11 sizeValue.
    int m_type = 0;
    qm::Value m_value;
};
