#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "import/psd/QMPhotoshopValue.h"

class QMData;

// One typed value of a descriptor, list or reference: its four-character type code and what
// was read for it under the content keys of its type.
class QMPhotoshopItem {
public:
    using Ptr = std::shared_ptr<QMPhotoshopItem>;

    // Reads an item at its type code; never none. Items of unknown or unsupported types read
    // nothing after the code and keep an empty content.
    static Ptr itemFromData(QMData &data, int depth = 0);

    const QString &type() const { return m_type; }
    const QMPhotoshopDictionary &content() const { return m_content; }
    QMPhotoshopValue value(const QString &key) const;

    double doubleValue() const { return value(QStringLiteral("double")).toDouble(); }
    double unitFloatValue() const { return value(QStringLiteral("unitFloatValue")).toDouble(); }
    std::int64_t integerValue() const { return value(QStringLiteral("integer")).toInteger(); }
    bool booleanValue() const { return value(QStringLiteral("boolean")).toBool(); }
    QString textValue() const { return value(QStringLiteral("text")).toString(); }
    QString enumValue() const { return value(QStringLiteral("enumValue")).toString(); }
    std::shared_ptr<QMPhotoshopDescriptor> descriptorValue() const
    {
        return value(QStringLiteral("descriptor")).descriptor();
    }
    // The items of a "VlLs" list, in order.
    std::vector<Ptr> listValue() const;

    QString dumpWithOffset(int offset) const;

private:
    QString m_type;
    QMPhotoshopDictionary m_content;
};
