#pragma once

#include <memory>

#include "document/QMDocument.h"
#include "export/QMExportCommands.h"
#include "export/QMExporters.h"
#include "platform/UserDefaults.h"

namespace qmfuzz {

// What a document needs before the first one is made: defaults and archive classes (the
// exporters' and frame sequences' among them), once. Targets that use it include export/QMExporters.h themselves,
// which links the export library.
inline void prepareDocuments()
{
    static const bool prepared = [] {
        qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
        QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
        QMExporters::install();
        QMExportCommands::install(); // frame sequences
        QMDocument::registerArchiveClasses();
        return true;
    }();
    (void)prepared;
}

} // namespace qmfuzz
