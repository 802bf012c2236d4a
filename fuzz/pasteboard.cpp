// Reads arbitrary bytes as pasteboard contents of each of our own types: every outcome must be
// a document that still archives and reads back, or a refusal that leaves it as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "DocumentFuzzSetup.h"
#include "export/QMExporters.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qmfuzz::prepareDocuments();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    auto document = QMDocument::makeDocument();
    document->addLibraryItemsWithPasteboardData(bytes);
    document->addGraphicsWithPasteboardData(bytes, true, 10, true);
    document->addCanvasesWithPasteboardData(bytes, true);
    for (const auto &canvas : document->allCanvases())
        if (!canvas->desk())
            std::abort();
    auto reopened = QMDocument::makeDocument();
    if (!reopened->readFromData(document->archivedData()))
        std::abort();
    return 0;
}
