/*
 * Holds the one process-wide user interface for imports: setShared installs or replaces it, and
 * shared lends it out without passing on ownership.
 */
#include "import/QMImportUserInterface.h"

namespace {

std::shared_ptr<QMImportUserInterface> &installed()
{
    static std::shared_ptr<QMImportUserInterface> userInterface;
    return userInterface;
}

} // namespace

QMImportProgressSheet::~QMImportProgressSheet() = default;

QMImportUserInterface::~QMImportUserInterface() = default;

void QMImportUserInterface::setShared(std::shared_ptr<QMImportUserInterface> userInterface)
{
    installed() = std::move(userInterface);
}

QMImportUserInterface *QMImportUserInterface::shared()
{
    // Null until setShared has installed one.
    return installed().get();
}
