/*
 * Gives typed access to the variant a value holds, without throwing. Each accessor asks get for a
 * pointer to one alternative and falls back to 0, an empty string or a null pointer when another
 * is stored. Text is not parsed, so a string "12" reads as the number 0.
 */
#include "import/psd/QMPhotoshopValue.h"

#include "platform/NumberFormatter.h"
#include "import/psd/QMPhotoshopDescriptor.h"
#include "import/psd/QMPhotoshopItem.h"
#include "import/psd/QMPhotoshopReference.h"

double QMPhotoshopValue::toDouble() const
{
    if (const auto *d = get<double>())
        return *d;
    if (const auto *i = get<std::int64_t>())
        return double(*i);
    if (const auto *b = get<bool>())
        return *b ? 1 : 0;
    return 0;
}

std::int64_t QMPhotoshopValue::toInteger() const
{
    if (const auto *i = get<std::int64_t>())
        return *i;
    if (const auto *b = get<bool>())
        return *b ? 1 : 0;
    return 0;
}

QString QMPhotoshopValue::toString() const
{
    const auto *s = get<QString>();
    return s ? *s : QString();
}

std::shared_ptr<QMPhotoshopDescriptor> QMPhotoshopValue::descriptor() const
{
    const auto *d = get<std::shared_ptr<QMPhotoshopDescriptor>>();
    return d ? *d : nullptr;
}

std::shared_ptr<QMPhotoshopDictionary> QMPhotoshopValue::dictionary() const
{
    const auto *d = get<std::shared_ptr<QMPhotoshopDictionary>>();
    return d ? *d : nullptr;
}

std::shared_ptr<QMPhotoshopList> QMPhotoshopValue::list() const
{
    const auto *l = get<std::shared_ptr<QMPhotoshopList>>();
    return l ? *l : nullptr;
}
