/*
 * Turns PostScript into PDF bytes by running Ghostscript as a child process, then hands those
 * bytes on to be imported as PDF. setup() renders through renderPDF(), takes the size from the
 * first page and keeps the PDF; import() only passes it on, so it needs a setup() that succeeded.
 * During a run one program-wide record holds the child's process id and folder for the signal
 * handler, and a guard object fills and clears it. Folders left behind by ended programs are
 * removed before a program's first run.
 */
#include "import/pdf/QMEPSImporter.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "foundation/QMProgress.h"
#include "import/QMUniformTypes.h"
#include "import/pdf/QMPDFDocument.h"

namespace {

// The one variable behind timeLimit() and setTimeLimit(), in milliseconds.
int &epsTimeLimit()
{
    static int limit = 6000;
    return limit;
}

// What a termination signal arriving during a Ghostscript run cleans up before the program
// ends: the child and its folder. Only async-signal-safe calls run in the handler.
struct GhostscriptRun {
    // Stays 0 until the child has started, and the handler then kills nothing.
    volatile sig_atomic_t pid = 0;
    // A fixed buffer, because a signal handler must not allocate. An empty path marks the record
    // as free.
    char folder[4096] = {};
};
// One record for the whole program: a run that finds it taken goes on without the handler's
// clean-up.
GhostscriptRun ghostscriptRun;
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Holds the action of the signal at the same index in kEndingSignals, for both the guard and the
// handler to put back.
struct sigaction previousActions[std::size(kEndingSignals)];

// Runs inside the signal handler, so it reads the directory by system call: opendir() and
// readdir() may allocate or lock. It removes files only; a subfolder stays, and the caller's
// rmdir() then fails.
void removeFolderContents(const char *folder)
{
    const int directory = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return;
    // The entries begin with 64-bit fields, hence the alignment.
    alignas(8) char buffer[4096];
    for (;;) {
        const long length = ::syscall(SYS_getdents64, directory, buffer, sizeof buffer);
        if (length <= 0)
            break;
        bool removed = false;
        for (long at = 0; at < length;) {
            // The layout in which the kernel returns directory entries; the name runs on past its
            // declared single character up to a null.
            struct Entry {
                std::uint64_t inode;
                std::int64_t offset;
                unsigned short length;
                unsigned char type;
                char name[1];
            };
            const auto *entry = reinterpret_cast<const Entry *>(buffer + at);
            const char *name = entry->name;
            if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                removed = ::unlinkat(directory, name, 0) == 0 || removed;
            // Entries vary in size with their names, so each one tells where the next begins.
            at += entry->length;
        }
        // Removing entries can upset the read position, so the folder is read again from the
        // start. Each rewind follows at least one removal, so the loop ends even when some entries
        // cannot be removed.
        if (removed)
            ::lseek(directory, 0, SEEK_SET);
    }
    ::close(directory);
}

// Kills and reaps the child before emptying the folder, so that it cannot write new files there.
// Then it puts the earlier action back and raises the signal again; the signal is blocked while
// its handler runs, so it is delivered on return and has its former effect.
extern "C" void endGhostscriptRun(int signal)
{
    const pid_t pid = ghostscriptRun.pid;
    // The test matters: kill() with process id 0 would signal the program's whole process group.
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    if (ghostscriptRun.folder[0] != 0) {
        removeFolderContents(ghostscriptRun.folder);
        ::rmdir(ghostscriptRun.folder);
    }
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        if (kEndingSignals[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
    ::raise(signal);
}

// Installs the clean-up for the time of one run (on the thread that runs Ghostscript).
class GhostscriptRunGuard {
public:
    explicit GhostscriptRunGuard(const QString &folder)
    {
        const QByteArray path = QFile::encodeName(folder);
        // The size must stay below the buffer's 4096 bytes to leave room for the closing null. In
        // either case m_installed stays false, and the destructor leaves the record and the
        // signals alone.
        if (ghostscriptRun.folder[0] != 0 || path.size() >= qsizetype(sizeof ghostscriptRun.folder))
            return;
        // The path is complete before the first handler is installed, so the handler never sees
        // half of it. The extra byte is the null that QByteArray keeps after its data.
        std::memcpy(ghostscriptRun.folder, path.constData(), std::size_t(path.size()) + 1);
        struct sigaction action {};
        action.sa_handler = endGhostscriptRun;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            ::sigaction(kEndingSignals[i], &action, &previousActions[i]);
        m_installed = true;
    }
    ~GhostscriptRunGuard()
    {
        if (!m_installed)
            return;
        // Handlers go first and the record is cleared after, so the handler cannot meet a
        // half-cleared record.
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            ::sigaction(kEndingSignals[i], &previousActions[i], nullptr);
        ghostscriptRun.pid = 0;
        ghostscriptRun.folder[0] = 0;
    }
    void setChild(qint64 pid)
    {
        if (m_installed)
            ghostscriptRun.pid = sig_atomic_t(pid);
    }
    GhostscriptRunGuard(const GhostscriptRunGuard &) = delete;
    GhostscriptRunGuard &operator=(const GhostscriptRunGuard &) = delete;

private:
    bool m_installed = false;
};

// Needs four bytes from at onwards; the caller checks the size. The bytes 00 01 00 00 give 256.
// Reading them as unsigned keeps values from 0x80 up from being sign-extended.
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
    // Signature, offset and length take four bytes each.
    if (data.size() < 12)
        return std::nullopt;
    // Held in 64 bits so that the sum of two 32-bit values cannot wrap around and pass the check
    // below.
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
            // Illustrator's clipboard type conforms to public.data but not to EPS, so it is asked
            // for separately.
            return QMUniformTypes::conformsTo(type, mainUTI())
                   || QMUniformTypes::conformsTo(type, QMUniformTypes::illustratorClipboard());
        },
        [](const QByteArray &data, const QString &type, QMDocument &document) -> QMImporter::Ptr {
            return std::make_shared<QMEPSImporter>(data, type, document);
        },
    });
}

QString QMEPSImporter::temporaryFolderTemplate()
{
    // For process 1234 the name is Quillmark-1234- and six characters that QTemporaryDir fills in.
    // The pattern in removeFoldersOfEndedRuns() must change along with it.
    return QDir::tempPath() + QStringLiteral("/Quillmark-%1-XXXXXX").arg(::getpid());
}

void QMEPSImporter::removeFoldersOfEndedRuns()
{
    const QDir temporary(QDir::tempPath());
    const QRegularExpression name(QStringLiteral("^Quillmark-(\\d+)-[A-Za-z0-9]{6}$"));
    for (const QFileInfo &entry :
         temporary.entryInfoList({QStringLiteral("Quillmark-*")}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden)) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        bool ok = false;
        // An id too large for the conversion leaves ok false, and the folder is then kept.
        const qint64 pid = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
        // Only our own folders, of processes that no longer exist.
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || entry.ownerId() != ::getuid() ||
            ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

int QMEPSImporter::timeLimit()
{
    return epsTimeLimit();
}

void QMEPSImporter::setTimeLimit(int milliseconds)
{
    epsTimeLimit() = milliseconds;
}

// Writes the program to a temporary folder, runs Ghostscript on it and reads the PDF back. Each
// failure returns through refuse(), which sets the reason if the caller wants one. It blocks until
// the child has ended, calling tick between waits; a tick that returns true stops the run.
std::optional<QByteArray> QMEPSImporter::renderPDF(const QByteArray &postScript, const std::function<bool()> &tick,
                                                   QString *reason)
{
    const auto refuse = [reason](const QString &why) -> std::optional<QByteArray> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const std::optional<QByteArray> section = postScriptSection(postScript);
    // Ghostscript draws a blank page of its default size for an empty program.
    if (!section || section->trimmed().isEmpty())
        return refuse(QStringLiteral("The file holds no PostScript."));
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty())
        return refuse(QStringLiteral("Ghostscript is not installed."));
    // Once a program run: folders of runs that end later are their own programs' to remove.
    static const bool removed = (removeFoldersOfEndedRuns(), true);
    (void)removed;
    // Declared before the guard and the process, so it is destroyed after them: the folder is
    // deleted once the child is gone and the handlers are restored.
    QTemporaryDir folder(temporaryFolderTemplate());
    const QString input = folder.filePath(QStringLiteral("in.eps")), output = folder.filePath(QStringLiteral("out.pdf"));
    QFile file(input);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(*section) != section->size())
        return refuse(QStringLiteral("The temporary folder cannot be written."));
    // Closing flushes the buffered program to disk before Ghostscript opens it.
    file.close();

    GhostscriptRunGuard guard(folder.path());
    QProcess process;
    process.setProgram(gs);
    // Only the first page is imported: the run ends with it, whatever the program goes on to do.
    process.setArguments({QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                          QStringLiteral("-dQUIET"), QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-dEPSCrop"),
                          QStringLiteral("-dLastPage=1"), QStringLiteral("-sOutputFile=") + output,
                          QStringLiteral("-c"), QStringLiteral("/showpage { systemdict /showpage get exec quit } bind def"),
                          QStringLiteral("-f"), input});
    process.setWorkingDirectory(folder.path());
    // Ghostscript's own scratch files go into the folder too, so they go with it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"TMPDIR", "TEMP", "TMP"})
        environment.insert(QString::fromLatin1(name), folder.path());
    process.setProcessEnvironment(environment);
    // Reads from standard input end at once, and whatever the program prints is dropped.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Taken before the fork, for the child to compare with.
    const pid_t parent = ::getpid();
    // Rounded up to whole seconds, as the processor limit counts them: 6000 ms gives 6, 6001 ms
    // gives 7, and anything lower than a second gives 1.
    const rlim_t seconds = rlim_t(std::max(1, (timeLimit() + 999) / 1000));
    // Runs in the child between fork and exec, so it makes only system calls and uses values
    // worked out beforehand.
    process.setChildProcessModifier([parent, seconds] {
        // Killed with the thread that started it, so it never outlives the program.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent ended before the call above took effect, no death signal will come; the
        // child then has another parent and leaves by itself.
        if (::getppid() != parent)
            ::_exit(127);
        // Here and below the hard limit equals the soft one, so the child cannot raise it again
        // without privileges.
        const rlimit memory{rlim_t(kAddressSpaceLimit), rlim_t(kAddressSpaceLimit)};
        ::setrlimit(RLIMIT_AS, &memory);
        const rlimit processor{seconds, seconds};
        ::setrlimit(RLIMIT_CPU, &processor);
        // This limit holds for each file the child writes, its scratch files included.
        const rlimit output{rlim_t(kOutputSizeLimit), rlim_t(kOutputSizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &output);
        // A child ended by a signal leaves no core file.
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
    });
    process.start();
    if (!process.waitForStarted(10000))
        return refuse(QStringLiteral("Ghostscript cannot be started."));
    guard.setChild(process.processId());
    // The processor limit stops a looping program; the wall clock only backs it up, with room
    // for a loaded machine, where a good file may wait for a processor.
    const QDeadlineTimer deadline(std::min(3 * qint64(timeLimit()), qint64(std::max(kWallTimeLimit, timeLimit()))));
    // The deadline above is three times the limit, but at most 10 s or the limit itself if that is
    // longer: 2000 ms gives 6 s, the usual 6000 ms gives 10 s and 20000 ms gives 20 s.
    bool stopped = false;
    // Each wait lasts up to 100 ms, which sets the pace of tick. It also returns false when the
    // process is no longer running, hence the check of the state.
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (deadline.hasExpired() || (tick && tick())) {
            stopped = true;
            process.kill();
            // Waits without a limit, since a killed child must be reaped before its folder is
            // removed.
            process.waitForFinished(-1);
            break;
        }
    }
    // With the usual limits it names 6 s, 384 MB and 64 MB. A cancelled run gets this reason too,
    // but setup() checks for cancelling before it uses the reason.
    const QString limits = QStringLiteral("Ghostscript passed its limit of %1 s, %2 MB of memory or %3 MB of output.")
                               .arg((timeLimit() + 999) / 1000)
                               .arg(kAddressSpaceLimit >> 20)
                               .arg(kOutputSizeLimit >> 20);
    // Its processor and output limits end it by a signal.
    if (stopped || process.exitStatus() != QProcess::NormalExit)
        return refuse(limits);
    if (process.exitCode() != 0)
        return refuse(QStringLiteral("Ghostscript could not run the PostScript program (status %1).").arg(process.exitCode()));
    QFile pdf(output);
    // A missing file and an empty one both end as empty bytes and are refused below.
    QByteArray bytes = pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray();
    if (bytes.isEmpty())
        return refuse(QStringLiteral("Ghostscript drew no page."));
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
    // The number of ticks expected in the time limit: 6000 ms gives 60, so each tick adds 0.0165.
    // At least 1, to keep the step from passing 0.99.
    const double ticks = std::max(1.0, timeLimit() / 100.0);
    QString reason;
    std::optional<QByteArray> pdf = renderPDF(
        data(),
        [this, rendering, ticks] {
            // The phase halts near 0.99 when a run outlasts the time limit, and finish() completes
            // it.
            if (rendering && rendering->completedWork() < 0.99)
                rendering->advanceWorkBy(0.99 / ticks);
            return isCancelled();
        },
        &reason);
    if (rendering)
        rendering->finish();
    // Comes before the failure below, so a cancelled import is not reported as a broken file.
    if (isCancelled())
        return;
    std::shared_ptr<QMPDFDocument> document = pdf ? QMPDFDocument::documentWithData(*pdf) : nullptr;
    // Without a PDF the reason from renderPDF() stands; only a PDF that cannot be read or has no
    // pages needs one here.
    if (pdf && (!document || document->pages().empty()))
        reason = QStringLiteral("Ghostscript drew no page.");
    if (!document || document->pages().empty()) {
        registerImportFailure(QStringLiteral("Could not open the file as EPS. %1").arg(reason));
        return;
    }
    m_PDFSize = document->pages().front()->frame().size;
    // import() works from these bytes alone, so the PostScript is not needed after this.
    m_PDFData = std::move(*pdf);
    releaseData();
}

bool QMEPSImporter::import()
{
    return importNestedData(m_PDFData, QMUniformTypes::pdf());
}
