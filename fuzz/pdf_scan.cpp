// PDF files from outside: every page's content interpreted into layers, and the trees described
// and measured.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "import/pdf/QMPDFDocument.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "platform/Logger.h"

// Opens each input as a PDF, scans every page into a tree of layers, and asks each root for its
// description, frame and visibility. Input that gives no document ends early. The issues are
// collected after the page loop, once every page has been scanned. Logging is silenced before the
// first input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    qm::Logger::setEchoEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::shared_ptr<QMPDFDocument> document = QMPDFDocument::documentWithData(bytes);
    if (!document)
        return 0;
    for (const auto &page : document->pages()) {
        std::shared_ptr<QMPDFGroupLayer> root = page->scan();
        (void)root->description();
        (void)root->frame();
        (void)root->detectVisibility();
    }
    (void)document->collectIssues();
    return 0;
}
