// Photoshop files from outside imported into a fresh document: the reader, the layer walk, the
// pixel layers' images and the bitmap fallback. A run either imports or ends with a failure.
#include <QByteArray>
#include <QtGlobal>

#include "DocumentFuzzSetup.h"
#include "document/QMDocument.h"
#include "import/QMImporter.h"
#include "import/psd/QMPSDImporter.h"
#include "platform/Logger.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    qm::Logger::setEchoEnabled(false);
    qmfuzz::prepareDocuments();
    QMImporter::registerStandardImporters();
    QMPSDImporter::registerImporterClass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto document = QMDocument::makeDocument();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    auto importer = std::make_shared<QMPSDImporter>(bytes, QMPSDImporter::mainUTI(), *document);
    const bool imported = importer->run();
    if (imported && importer->fatalIssue())
        __builtin_trap(); // a failure is never reported as an import
    return 0;
}
