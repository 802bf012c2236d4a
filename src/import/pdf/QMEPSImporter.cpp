#include "import/pdf/QMEPSImporter.h"

#include <sys/resource.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "foundation/QMProgress.h"
#include "import/QMUniformTypes.h"
#include "import/pdf/QMPDFDocument.h"
#include "platform/Logger.h"

namespace {

int &epsTimeLimit()
{
    static int limit = 30000;
    return limit;
}

quint32 littleEndian32(const QByteArray &data, qsizetype at)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData() + at);
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
}

// The PostScript section of a DOS EPS binary file (header C5 D0 D3 C6, then offset and
// length); other data as it is, and nothing when the header points outside the data.
std::optional<QByteArray> postScriptSection(const QByteArray &data)
{
    if (!data.startsWith(QByteArray::fromHex("c5d0d3c6")))
        return data;
    if (data.size() < 12)
        return std::nullopt;
    const quint64 offset = littleEndian32(data, 4), length = littleEndian32(data, 8);
    if (offset + length > quint64(data.size()) || length == 0)
        return std::nullopt;
    return data.mid(qsizetype(offset), qsizetype(length));
}

} // namespace

QString QMEPSImporter::mainUTI()
{
    return QMUniformTypes::eps();
}

void QMEPSImporter::registerImporterClass()
{
    QMImporter::registerImporterClass({
        className(),
        {},
        4,
        mainUTI(),
        [](const QString &type) {
            return QMUniformTypes::conformsTo(type, mainUTI())
                   || QMUniformTypes::conformsTo(type, QMUniformTypes::illustratorClipboard());
        },
        [](const QByteArray &data, const QString &type, QMDocument &document) -> QMImporter::Ptr {
            return std::make_shared<QMEPSImporter>(data, type, document);
        },
    });
}

int QMEPSImporter::timeLimit()
{
    return epsTimeLimit();
}

void QMEPSImporter::setTimeLimit(int milliseconds)
{
    epsTimeLimit() = milliseconds;
}

std::optional<QByteArray> QMEPSImporter::renderPDF(const QByteArray &postScript, const std::function<bool()> &tick)
{
    const std::optional<QByteArray> section = postScriptSection(postScript);
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    QTemporaryDir folder;
    if (!section || gs.isEmpty() || !folder.isValid())
        return std::nullopt;
    const QString input = folder.filePath(QStringLiteral("in.eps")), output = folder.filePath(QStringLiteral("out.pdf"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(*section) != section->size())
        return std::nullopt;
    file.close();

    QProcess process;
    process.setProgram(gs);
    process.setArguments({QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                          QStringLiteral("-dQUIET"), QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-dEPSCrop"),
                          QStringLiteral("-sOutputFile=") + output, input});
    process.setWorkingDirectory(folder.path());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setChildProcessModifier([] {
        const rlimit limit{rlim_t(kAddressSpaceLimit), rlim_t(kAddressSpaceLimit)};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    process.start();
    if (!process.waitForStarted(10000))
        return std::nullopt;
    const QDeadlineTimer deadline(timeLimit());
    bool stopped = false;
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (deadline.hasExpired() || (tick && tick())) {
            stopped = true;
            process.kill();
            process.waitForFinished(-1);
            break;
        }
    }
    if (stopped) {
        qm::Logger::log(QStringLiteral("Ghostscript stopped: time limit or cancel"));
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    QFile pdf(output);
    if (!pdf.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = pdf.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QMEPSImporter::QMEPSImporter(const QByteArray &data, const QString &type, QMDocument &document)
    : QMImporter(data, type, document)
{
}

void QMEPSImporter::setup()
{
    // Ghostscript gives no progress: a phase that moves on with the clock keeps the progress
    // sheet answering, so Cancel is seen while it runs.
    const std::shared_ptr<QMProgress> rendering = startProgressPhase(QStringLiteral("Rendering"), 0.3);
    const double ticks = std::max(1.0, timeLimit() / 100.0);
    std::optional<QByteArray> pdf = renderPDF(data(), [this, rendering, ticks] {
        if (rendering && rendering->completedWork() < 0.99)
            rendering->advanceWorkBy(0.99 / ticks);
        return isCancelled();
    });
    if (rendering)
        rendering->finish();
    if (isCancelled())
        return;
    std::shared_ptr<QMPDFDocument> document = pdf ? QMPDFDocument::documentWithData(*pdf) : nullptr;
    if (!document || document->pages().empty()) {
        registerImportFailure(QStringLiteral("Could not open the file as EPS."));
        return;
    }
    m_PDFSize = document->pages().front()->frame().size;
    m_PDFData = std::move(*pdf);
    releaseData();
}

bool QMEPSImporter::import()
{
    return importNestedData(m_PDFData, QMUniformTypes::pdf());
}
