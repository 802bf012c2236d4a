/*
 * Tests whether a list holds beziers and nothing else. Null and the empty list give false, while a
 * value that is no list is reported to the logger and gives an empty value.
 */
#include "ui/inspectors/QMIsBezierValueTransformer.h"

#include "graphics/QMBezier.h"
#include "platform/Logger.h"

qm::Value QMIsBezierValueTransformer::transformedValue(const qm::Value &value) const
{
    if (value.isNull())
        return false;
    if (value.type() != qm::Value::Type::List) {
        qm::Logger::assertFailed(QStringLiteral("Value (%1) is no collection.").arg(QString::fromLatin1(qm::Value::typeName(value.type()))));
        return {};
    }
    const qm::ValueList &list = value.toList();
    for (const qm::Value &element : list) {
        if (!element.toObject<QMBezier>())
            return false;
    }
    return !list.empty();
}
