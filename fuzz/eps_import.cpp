// EPS and Illustrator clipboard data from outside: setup has Ghostscript render it (limited to
// 2 s) and either fails with the EPS message and its cause or holds a PDF of one page; no Ghostscript is left
// running either way.
#include <QByteArray>
#include <QtGlobal>

#include "DocumentFuzzSetup.h"
#include "document/QMDocument.h"
#include "import/pdf/QMEPSImporter.h"
#include "platform/Logger.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    qm::Logger::setEchoEnabled(false);
    qmfuzz::prepareDocuments();
    QMEPSImporter::setTimeLimit(2000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto document = QMDocument::makeDocument();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    auto importer = std::make_shared<QMEPSImporter>(bytes, QMEPSImporter::mainUTI(), *document);
    const bool setUp = importer->performSetup();
    if (setUp == importer->PDFData().isEmpty())
        __builtin_trap(); // a success holds a PDF, a failure none
    // The fixed sentence, then Ghostscript's reason.
    if (!setUp && (!importer->fatalIssue() || !importer->fatalIssue()->message().startsWith("Could not open the file as EPS.")))
        __builtin_trap();
    if (setUp && !(importer->size().width > 0 && importer->size().height > 0))
        __builtin_trap();
    return 0;
}
