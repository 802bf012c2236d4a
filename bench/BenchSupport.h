#pragma once

#include <memory>

#include "canvas/render/QMRenderers.h"
#include "document/QMDocument.h"
#include "library/QMStandardLibraryItemMaker.h"
#include "platform/UserDefaults.h"

// What a benchmark that builds and draws documents sets up first: fresh settings with the
// document's defaults, the archive classes, the library's item maker and the renderers.
inline void setUpDocumentsThatDraw()
{
    qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
    QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
    QMDocument::registerArchiveClasses();
    QMStandardLibraryItemMaker::install();
    QMRenderers::install();
}
