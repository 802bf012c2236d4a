// Adobe colour swatch files from outside: setup reads them or fails with an issue, and what
// it read imports into a document and undoes cleanly.
#include <QByteArray>
#include <QtGlobal>

#include "DocumentFuzzSetup.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "import/QMAdobeColorImporter.h"
#include "library/QMLibrary.h"
#include "platform/Logger.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    qm::Logger::setEchoEnabled(false);
    qmfuzz::prepareDocuments();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto document = QMDocument::makeDocument();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    auto importer =
        std::make_shared<QMAdobeColorImporter>(bytes, QMAdobeColorImporter::mainUTI(), *document);
    const std::size_t colorsBefore = document->library()->colors().size();
    const bool setUp = importer->performSetup();
    if (setUp != !importer->fatalIssue())
        __builtin_trap();
    if (!setUp)
        return 0;
    if (!importer->performImport())
        __builtin_trap(); // what was read always imports
    // Colours read are in the library (equal ones once); undo takes them all away again.
    const std::size_t read = importer->nsColorsToNames().size();
    const std::size_t colors = document->library()->colors().size();
    if (colors > colorsBefore + read || (read > 0 && colors == colorsBefore))
        __builtin_trap();
    document->undoManager()->undo();
    if (document->library()->colors().size() != colorsBefore)
        __builtin_trap();
    return 0;
}
