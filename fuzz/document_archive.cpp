// Reads arbitrary bytes as a whole document file: every outcome must be a sound document (one
// that archives and reads back again) or a refusal, never a crash, a hang or unbounded recursion.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "DocumentFuzzSetup.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "export/QMExporters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qmfuzz::prepareDocuments();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    auto document = QMDocument::makeDocument();
    if (!document->readFromData(bytes))
        return 0;
    // The invariants every reader of a document relies on.
    if (document->desks().empty() || !document->selectedDesk())
        std::abort();
    for (const auto &desk : document->desks()) {
        (void)document->viewSettingsForDesk(desk.get());
        for (const auto &canvas : desk->selectedCanvases())
            if (canvas->desk() != desk.get())
                std::abort();
    }
    (void)document->canvasesInDependencyOrder();
    for (const auto &canvas : document->allCanvases()) {
        (void)canvas->hasValidExporters();
        (void)canvas->exportedURLs();
    }
    // Use it as the application would: a batch that touches every canvas, then save and reopen.
    document->beginChanges();
    for (const auto &canvas : document->allCanvases()) {
        document->canvasWillChange(canvas.get());
        document->canvasDidChange(canvas.get());
    }
    document->endChanges();
    auto reopened = QMDocument::makeDocument();
    if (!reopened->readFromData(document->archivedData()))
        std::abort();
    return 0;
}
