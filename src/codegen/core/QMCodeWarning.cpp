/*
 * Builds warnings, directly or through a factory that returns shared ownership; neither checks its
 * input, so text and affected objects may be empty.
 */
#include "codegen/core/QMCodeWarning.h"

QMCodeWarning::QMCodeWarning(const QString &message, const QMCodeAffectedObjects &affectedObjects)
    : m_message(message), m_affectedObjects(affectedObjects)
{
}

std::shared_ptr<QMCodeWarning> QMCodeWarning::warningWithMessage(const QString &message,
                                                                 const QMCodeAffectedObjects &affectedObjects)
{
    return std::make_shared<QMCodeWarning>(message, affectedObjects);
}
