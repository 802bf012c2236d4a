/*
 * Keeps callers to the base header: the factories forward to the concrete limit classes, and one
 * function registers those classes together with the base for archiving.
 */
#include "library/QMLimit.h"

#include "library/QMLimitInterval.h"
#include "library/QMLimitNonZero.h"
#include "library/QMLimitReal.h"
#include "platform/ArchiveClassRegistry.h"

QMLimit::Ptr QMLimit::limitWithMinMax(double min, double max)
{
    return QMLimitInterval::limitWithMinMax(min, max);
}

QMLimit::Ptr QMLimit::limitWithMinimalAbsoluteValue(double minAbsValue)
{
    return QMLimitNonZero::limitWithMinimalAbsoluteValue(minAbsValue);
}

QMLimit::Ptr QMLimit::limitReal()
{
    return QMLimitReal::limitReal();
}

void QMLimit::registerArchiveClasses()
{
    using qm::ArchiveClassRegistry;
    // The second name is the superclass recorded for the class, so the base is registered before
    // the entries that name it.
    ArchiveClassRegistry::registerClass<QMLimit>("QMLimit", "NSObject");
    ArchiveClassRegistry::registerClass<QMLimitInterval>("QMLimitInterval", "QMLimit");
    ArchiveClassRegistry::registerClass<QMLimitNonZero>("QMLimitNonZero", "QMLimit");
    ArchiveClassRegistry::registerClass<QMLimitReal>("QMLimitReal", "QMLimit");
}
