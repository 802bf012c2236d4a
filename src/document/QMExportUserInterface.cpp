/*
 * Keeps one export interface for the whole process; a later setShared() replaces it and null
 * removes it.
 */
#include "document/QMExportUserInterface.h"

namespace {

std::shared_ptr<QMExportUserInterface> &installedExportUserInterface()
{
    static std::shared_ptr<QMExportUserInterface> userInterface;
    return userInterface;
}

} // namespace

QMExportUserInterface::~QMExportUserInterface() = default;

void QMExportUserInterface::exportDidFinish(QMDocument &, const QString &, int) {}

void QMExportUserInterface::setShared(std::shared_ptr<QMExportUserInterface> userInterface)
{
    installedExportUserInterface() = std::move(userInterface);
}

QMExportUserInterface *QMExportUserInterface::shared()
{
    // The pointer does not own the interface, so it should not be kept across a setShared() call.
    return installedExportUserInterface().get();
}
