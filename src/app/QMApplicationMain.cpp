#include "app/QMApplicationMain.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <mimalloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "canvas/render/QMRenderers.h"
#include "cli/QMRunCommandLineCodeGeneration.h"
#include "codegen/core/QMCodeDocumentGenerator.h"
#include "codegen/objc/QMCodeIOSObjectiveC.h"
#include "codegen/objc/QMCodeOSXObjectiveC.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch.h"
#include "codegen/swift-csharp/QMCodeIOSSwift.h"
#include "codegen/swift-csharp/QMCodeOSXSwift.h"
#include "codegen/web/QMCodeCanvasJavaScript.h"
#include "codegen/web/QMCodeHTMLCSS.h"
#include "codegen/web/QMCodeSVG.h"
#include "document/QMDocument.h"
#include "export/QMExportCommands.h"
#include "export/QMExporters.h"
#include "import/QMImporter.h"
#include "import/QMUniformTypes.h"
#include "import/psd/QMPSDImporter.h"
#include "import/svg/QMSVGImporter.h"
#include "platform/Logger.h"
#include "platform/UserDefaults.h"

// Only the release's command-line programs link mimalloc; elsewhere these are null.
#pragma weak mi_option_enable
#pragma weak mi_option_set
#pragma weak mi_malloc
#pragma weak mi_free

namespace {

constexpr const char *kCommandLineTrigger = "quorbelvisk";

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_APP_SANITIZED
#endif
#endif
#if defined(NDEBUG) && !defined(QM_APP_SANITIZED) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kUnsanitizedRelease = true;
#else
constexpr bool kUnsanitizedRelease = false;
#endif
constexpr bool kEndsWithoutTeardown = kUnsanitizedRelease;

// Sources from this size on (about a hundred paths of SVG) run faster on huge pages; a smaller
// one would only pay a few megabytes for them.
constexpr off_t kHugePageSourceSize = off_t(16) << 10;
// From here on (about 40,000 paths) the second start costs nothing beside the run, and mimalloc
// on huge pages from its own start stays the setting measured best there; below, switching while
// running saves the second start.
constexpr off_t kRestartSourceSize = off_t(8) << 20;
// mimalloc's segments are aligned to their size.
constexpr std::uintptr_t kMimallocSegmentSize = std::uintptr_t(32) << 20;
// glibc's allocator on transparent huge pages, read only at process start.
constexpr const char *kHugePageTunable = "glibc.malloc.hugetlb=1";
// An hour: longer than any run.
constexpr long kKeepFreedMemoryMilliseconds = 3600L * 1000;

bool hasCommandLineTrigger(int argc, char **argv)
{
    for (int i = 0; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], kCommandLineTrigger) == 0)
            return true;
    return false;
}

// The value of the last "-s" that has one, as the option scan reads it.
const char *sourceArgument(int argc, char **argv)
{
    const char *source = nullptr;
    for (int i = 0; i + 1 < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "-s") == 0)
            source = argv[i + 1];
    return source;
}

// A program beside this executable.
QByteArray siblingProgram(const char *name)
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFile::encodeName(QFileInfo(self).absolutePath() + QLatin1Char('/') + QLatin1String(name));
}

// Replaces this process by the program, with this process's arguments; returns when it cannot.
void handOverTo(const QByteArray &program, int argc, char **argv)
{
    std::vector<char *> arguments;
    arguments.push_back(const_cast<char *>(program.constData()));
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    ::execv(program.constData(), arguments.data());
}

// A document of pages goes to the program that links their importers. Where that program is
// missing the run carries on, and the import fails as for any file no importer takes.
void handOverPageDocument(int argc, char **argv)
{
    const char *source = sourceArgument(argc, argv);
    if (!source || !QMIsPageDocumentType(QMUniformTypes::typeOfFile(QFile::decodeName(source))))
        return;
    handOverTo(siblingProgram("quillmark-pages"), argc, argv);
}

// Starts this program again with glibc's allocator on transparent huge pages (and mimalloc's,
// where it is linked), unless the user set GLIBC_TUNABLES; returns when it does not restart.
void restartWithHugePageHeap(char **argv, bool mimalloc)
{
    if (std::getenv("GLIBC_TUNABLES"))
        return;
    // The executable's own path: under valgrind "/proc/self/exe" is valgrind's.
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return;
    self[length] = '\0';
    if (::setenv("GLIBC_TUNABLES", kHugePageTunable, 0) != 0)
        return;
    const bool setLargePages = mimalloc && !std::getenv("MIMALLOC_LARGE_OS_PAGES");
    if (setLargePages)
        ::setenv("MIMALLOC_LARGE_OS_PAGES", "1", 0);
    ::execv(self, argv);
    // Not restarted: carry on as is.
    ::unsetenv("GLIBC_TUNABLES");
    if (setLargePages)
        ::unsetenv("MIMALLOC_LARGE_OS_PAGES");
}

// A large drawing becomes hundreds of megabytes of small objects that every phase walks: on
// transparent huge pages the heap takes a fraction of the page faults and TLB misses (a quarter
// of the CPU time from a hundred paths on). mimalloc takes the setting at any time, for what it
// maps next; glibc's allocator (where mimalloc is not linked) reads its own only at process
// start, so there the run starts itself again with it, unless the user set GLIBC_TUNABLES, and
// so does a very large source with mimalloc's. GLIBC_TUNABLES also marks the second start.
// Sanitized builds keep their own allocator.
void useHugePageHeapForLargeSource(int argc, char **argv)
{
    if (!kUnsanitizedRelease)
        return;
    const char *source = sourceArgument(argc, argv);
    struct stat status {};
    if (!source || ::stat(source, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < kHugePageSourceSize)
        return;
    const bool mimalloc = &mi_option_enable && &mi_option_set && &mi_malloc && &mi_free;
    if (mimalloc && status.st_size < kRestartSourceSize) {
        // A user's own setting stands.
        if (std::getenv("MIMALLOC_LARGE_OS_PAGES"))
            return;
        mi_option_enable(mi_option_large_os_pages);
        // The segment carved since the start is advised too, and keeps what it frees (for the
        // run), as huge pages do: a part given back would be faulted in again as small pages.
        mi_option_set(mi_option_decommit_delay, kKeepFreedMemoryMilliseconds);
        void *probe = mi_malloc(1);
        const std::uintptr_t segment = std::uintptr_t(probe) & ~(kMimallocSegmentSize - 1);
        ::madvise(reinterpret_cast<void *>(segment), kMimallocSegmentSize, MADV_HUGEPAGE);
        mi_free(probe);
        return;
    }
    restartWithHugePageHeap(argv, mimalloc);
}

} // namespace

void QMInstallApplicationServices()
{
    QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
    QMDocument::registerArchiveClasses();
    QMCodeDocumentGenerator::install();
    QMCodeOSXObjectiveC::install();
    QMCodeIOSObjectiveC::install();
    QMCodeOSXSwift::install();
    QMCodeIOSSwift::install();
    QMCodeIOSMonoTouch::install();
    QMCodeSVG::install();
    QMCodeCanvasJavaScript::install();
    QMCodeHTMLCSS::install();
    QMRenderers::install();
    QMBytecodeSymbolCompiler::install();
    QMExporters::install();
    QMExportCommands::install();
    QMImporter::registerStandardImporters();
    QMSVGImporter::registerImporterClass();
    QMPSDImporter::registerImporterClass();
}

int QMApplicationMain(int argc, char **argv, void (*installPageImporters)())
{
    // The user defaults live in a settings file named after these.
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmark"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmark"));
    if (hasCommandLineTrigger(argc, argv)) {
        if (!installPageImporters)
            handOverPageDocument(argc, argv);
        useHugePageHeapForLargeSource(argc, argv);
        // No window and no display: the import queue only needs an event loop.
        QCoreApplication application(argc, argv);
        QMInstallApplicationServices();
        if (installPageImporters)
            installPageImporters();
        if (!kEndsWithoutTeardown)
            return QMRunCommandLineCodeGeneration();
        // The files are written and closed by now; freeing a large drawing and the services
        // would only cost time. Checked builds tear down, so leak checks still see everything.
        std::shared_ptr<void> kept;
        const int status = QMRunCommandLineCodeGeneration(QCoreApplication::arguments(), kept);
        qm::UserDefaults::standardUserDefaults().synchronize();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    // The window is a program of its own beside this one (it links Qt Widgets and QtGui, which
    // the command line above never maps); it takes over this process.
    const QString program = argc > 0 && argv[0] ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName()
                                                 : QStringLiteral("quillmark");
    const bool hasDisplay = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (hasDisplay) {
        const QByteArray windowProgram = siblingProgram("quillmark-window");
        // Set here, the window need not start itself again for it (QMUseHugePageHeapForWindow).
        const bool setTunable = kUnsanitizedRelease && !std::getenv("GLIBC_TUNABLES")
            && ::setenv("GLIBC_TUNABLES", kHugePageTunable, 0) == 0;
        handOverTo(windowProgram, argc, argv);
        if (setTunable)
            ::unsetenv("GLIBC_TUNABLES");
        qm::Logger::log(QStringLiteral("The application window could not be started: %1")
                            .arg(QString::fromLocal8Bit(windowProgram)));
    } else {
        qm::Logger::log(QStringLiteral("No display for the application window (DISPLAY and WAYLAND_DISPLAY are unset)."));
    }
    qm::Logger::log(QStringLiteral("To generate code: %1 %2 [-t osx|ios|monotouch|iosswift|osxswift] "
                                   "[-m arc|retainrelease] [-o default|flipped] -s <source file> "
                                   "-cd <code file> -pd <preview PNG file>")
                        .arg(program, QLatin1String(kCommandLineTrigger)));
    return 1;
}

void QMUseHugePageHeapForWindow(char **argv)
{
    if (kUnsanitizedRelease)
        restartWithHugePageHeap(argv, false);
}
