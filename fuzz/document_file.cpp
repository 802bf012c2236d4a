// Opens arbitrary bytes as a saved document, both as a flat file and as the archive inside a
// package: the two layouts must agree, a refusal must carry an opening error, and an opened
// document must save and open again in either layout. Never a crash, a hang or unbounded
// recursion.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "DocumentFuzzSetup.h"
#include "export/QMExporters.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "platform/FileWrapper.h"
#include "platform/Logger.h"

namespace {

// The document read from the wrapper, or null with the error's code.
std::shared_ptr<QMDocument> open(const qm::FileWrapper &wrapper, const QString &type, int *code)
{
    auto document = QMDocument::makeDocument();
    QMDocument::FileError error;
    if (document->readFromFileWrapper(wrapper, type, &error))
        return document;
    if (error.code != QMDocument::kDamagedFileError && error.code != QMDocument::kNewerVersionError)
        std::abort();
    // The document that refused the file is untouched and still usable.
    if (document->isBeingChanged() || !document->undoManager()->isUndoRegistrationEnabled())
        std::abort();
    *code = error.code;
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    qmfuzz::prepareDocuments();
    qm::Logger::setEchoEnabled(false);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto flat = qm::FileWrapper::makeRegularFile(bytes);
    const auto package = qm::FileWrapper::makeDirectory();
    package->addRegularFileWithContents(bytes, QStringLiteral("content.qmdoc"));
    package->addFileWrapper(qm::FileWrapper::makeDirectory(), QStringLiteral("QuickLook"));

    int flatCode = 0, packageCode = 0;
    auto document = open(*flat, QMDocument::flatType(), &flatCode);
    auto fromPackage = open(*package, QMDocument::packageType(), &packageCode);
    if (!document != !fromPackage || flatCode != packageCode)
        std::abort();
    if (!document)
        return 0;
    if (document->desks().empty() || !document->selectedDesk() || document->archivedData() != fromPackage->archivedData())
        std::abort();
    for (const QString &type : {QMDocument::flatType(), QMDocument::packageType()}) {
        int code = 0;
        if (!open(*document->fileWrapperOfType(type), type, &code))
            std::abort();
    }
    return 0;
}
