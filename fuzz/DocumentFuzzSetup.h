#pragma once

#include <memory>

#include "document/QMDocument.h"
#include "platform/UserDefaults.h"

namespace qmfuzz {

// What a document needs before the first one is made: defaults and archive classes, once.
inline void prepareDocuments()
{
    static const bool prepared = [] {
        qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
        QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
        QMDocument::registerArchiveClasses();
        return true;
    }();
    (void)prepared;
}

} // namespace qmfuzz
