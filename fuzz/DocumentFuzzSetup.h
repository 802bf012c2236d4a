#pragma once

#include <memory>

#include "document/QMDocument.h"
#include "export/QMExportCommands.h"
#include "export/QMExporters.h"
#include "platform/UserDefaults.h"

namespace qmfuzz {

// What a document needs before the first one is made: defaults and archive classes (the
// exporters' and frame sequences' among them), once. The libraries of its includes link with
// every target that includes it.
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
