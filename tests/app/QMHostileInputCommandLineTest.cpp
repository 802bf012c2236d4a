// Hostile and oversized sources given to the built executable: each run ends with status 0 or 1
// and at most one line, within bounds of time and memory, and leaves nothing behind.
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "common/ExternalTool.h"
#include "common/PngTestSupport.h"

namespace {

const QString kHostile = QStringLiteral(QM_TEST_DATA "/hostile/");

struct RunResult {
    bool finished = false;
    int status = -1;
    QStringList lines;
    double seconds = 0;
    long peakKilobytes = 0; // the run's and its children's largest resident set
};

// Runs the program in its own process with a fresh temporary folder, measured by wait4.
RunResult runProgram(const QStringList &arguments, const QString &workingDirectory, const QString &temporary,
                     int timeLimitMs)
{
    std::vector<QByteArray> argumentBytes{QByteArray(QM_PROGRAM)};
    for (const QString &argument : arguments)
        argumentBytes.push_back(QFile::encodeName(argument));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), temporary + QStringLiteral("/../config"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The sanitizers' own bookkeeping is kept small, so the figure is mostly the program's.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS"))
                           + QStringLiteral(":quarantine_size_mb=16:malloc_context_size=4:detect_leaks=0"));
    std::vector<QByteArray> environmentBytes;
    for (const QString &entry : environment.toStringList())
        environmentBytes.push_back(entry.toLocal8Bit());
    std::vector<char *> argv, envp;
    for (QByteArray &bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    for (QByteArray &bytes : environmentBytes)
        envp.push_back(bytes.data());
    envp.push_back(nullptr);
    const QByteArray directory = QFile::encodeName(workingDirectory);
    const QByteArray errorPath = QFile::encodeName(temporary + QStringLiteral("/../stderr.txt"));

    RunResult result;
    QElapsedTimer elapsed;
    elapsed.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int error = ::open(errorPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int input = ::open("/dev/null", O_RDONLY);
        if (error < 0 || input < 0 || ::chdir(directory.constData()) != 0)
            ::_exit(126);
        ::dup2(input, 0);
        ::dup2(input, 1);
        ::dup2(error, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0)
        return result;
    rusage usage{};
    int status = 0;
    for (;;) {
        const pid_t ended = ::wait4(pid, &status, WNOHANG, &usage);
        if (ended == pid)
            break;
        if (ended < 0 && errno != EINTR)
            return result;
        if (elapsed.elapsed() > timeLimitMs) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            result.seconds = elapsed.elapsed() / 1000.0;
            return result;
        }
        QThread::msleep(20);
    }
    result.seconds = elapsed.elapsed() / 1000.0;
    result.finished = true;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    result.peakKilobytes = usage.ru_maxrss;
    QFile error(QFile::decodeName(errorPath));
    if (error.open(QIODevice::ReadOnly))
        result.lines = QString::fromUtf8(error.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return result;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A PNG whose header announces width x height; its data is one empty compressed block.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QImage one(1, 1, QImage::Format_ARGB32);
    one.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        one.save(&buffer, "PNG");
    }
    // IHDR's width and height follow the 8-byte signature, its length and its type.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(width >> (24 - 8 * i));
        png[20 + i] = char(height >> (24 - 8 * i));
    }
    // The header's checksum (CRC-32 of its type and data) is made anew, so the codec reads on.
    quint32 crc = 0xffffffffu;
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(png[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    return png;
}

// A complete grey PNG of width x height black pixels: small, yet every row has to be inflated.
QByteArray blackGrayPng(quint32 width, quint32 height)
{
    // Rows of a filter byte and width samples, all zero; qCompress's zlib stream follows its
    // four bytes of length.
    const QByteArray rows = qCompress(QByteArray(qsizetype(width + 1) * height, '\0'), 9).mid(4);
    return qmtest::pngHeader(width, height, 0) + qmtest::pngChunk("IDAT", rows) + qmtest::pngChunk("IEND", {});
}

// A '*' in the expected line matches any text.
bool matches(const QString &line, const QString &expected)
{
    QStringList parts = expected.split(QLatin1Char('*'));
    for (QString &part : parts)
        part = QRegularExpression::escape(part);
    return QRegularExpression(QRegularExpression::anchoredPattern(parts.join(QLatin1String(".*")))).match(line).hasMatch();
}

} // namespace

TEST(HostileInputCommandLineTest, EveryRunEndsInBoundsWithOneLineAndLeavesNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString made = folder.filePath(QStringLiteral("made"));
    ASSERT_TRUE(QDir().mkpath(made));
    // Cases made here: a pipe (of a name with no type and of a document's), a PNG announcing a
    // billion pixels and a complete one of 81 million, alone and inside an SVG.
    ASSERT_EQ(::mkfifo(QFile::encodeName(made + "/zero").constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(made + "/pipe.qmvd").constData(), 0600), 0);
    writeFile(made + QStringLiteral("/huge.png"), pngHeaderOnly(40000, 30000));
    const auto svgOf = [](const QByteArray &png) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\"><image href=\"data:image/png;base64,"
               + png.toBase64() + "\" width=\"100\" height=\"100\"/></svg>";
    };
    writeFile(made + QStringLiteral("/huge-image.svg"), svgOf(pngHeaderOnly(40000, 30000)));
    // 81 million pixels, under the codecs' limit but slow to decode, draw and encode again.
    const QByteArray black = blackGrayPng(9000, 9000);
    writeFile(made + QStringLiteral("/black-81mpx.png"), black);
    writeFile(made + QStringLiteral("/black-81mpx.svg"), svgOf(black));

    struct Row {
        const char *source; // in the hostile data folder, or "made/" for the cases above
        QString line;       // what standard error says (a '*' ends a prefix); empty: nothing
        int status;
    };
    const QString eps = QStringLiteral("Import error: Could not open the file as EPS*");
    // Nothing is made for these: the file is missing.
    const auto missing = [](const QString &what) {
        return QStringLiteral("Import error: Cannot import %1: %2").arg(what, QString::fromLocal8Bit(std::strerror(ENOENT)));
    };
    const std::vector<Row> rows = {
        {"bomb-content-250m.pdf", "Import error: The content of page 1 is larger than 32 MB.", 1},
        {"bomb-image-100mpx-gray.pdf", "Import error: The images of page 1 hold more than 50 million pixels.", 1},
        {"enc-aes256-userpw.pdf", "Import error: Could not open the file, because it is encrypted and needs a password.", 1},
        {"ops-path-1m.pdf", "Import error: Page 1 draws more than 50000 graphics.", 1},
        {"shade-stitch-20k-longlog.pdf", "PDF Import Error: *", 0},
        {"text-1m-tj.pdf", "Import error: Page 1 draws more than 50000 graphics.", 1},
        {"text-long-string-10m.pdf", "Import error: The text of page 1 is longer than 100000 characters.", 1},
        // A page past the largest canvas is refused rather than cut to it.
        {"box-30000.pdf", "Import error: Page 1 measures 30000 × 30000 points, past the largest canvas of 20000 points a side.", 1},
        {"infinite-loop.eps", eps, 1},
        {"alloc-strings.eps", eps, 1},
        {"many-pages-100k.eps", {}, 0},
        // Ghostscript's time limit or the page's graphics, whichever a loaded machine meets first.
        {"many-paths-1m.eps", "Import error: *", 1},
        {"empty-channels-10000sq-x1.psd", "layer pixels missing: *", 0},
        {"empty-channels-10000sq-x4.psd", "layer pixels missing: * (4 times)", 0},
        {"no-channels-10000sq-x100.psd", "layer pixels missing: * (100 times)", 0},
        {"groups-open-3000.psd", "*", 0},
        {"version-huge.qmvd",
         "Import error: Cannot import version-huge.qmvd: the command line imports drawings, not Quillmark documents",
         1},
        {"made/zero", "Import error: Cannot import zero: not a regular file", 1},
        {"made/pipe.qmvd", "Import error: Cannot import QMVD (pipe.qmvd): not a regular file", 1},
        {"made/huge.png", "Import error: The image is too large to import: 40000 × 30000 pixels, more than 50 million.", 1},
        // An image no codec decodes is passed over, and the rest of the file imports.
        {"made/huge-image.svg", "An embedded SVG image is not readable: The image is too large: 40000 × 30000 pixels.", 0},
        {"made/black-81mpx.png", "Import error: The image is too large to import: 9000 × 9000 pixels, more than 50 million.", 1},
        {"made/black-81mpx.svg", "Import error: The SVG file's embedded images hold more pixels than can be imported.", 1},
        {"made/absent.pdf", missing("PDF (absent.pdf)"), 1},
        {"made/absent.eps", missing("EPS (absent.eps)"), 1},
        {"made/absent.psd", missing("PSD (absent.psd)"), 1},
        {"made/absent.png", missing("PNG (absent.png)"), 1},
        {"made/absent.qmvd", missing("absent.qmvd"), 1},
    };
    const long peakLimit = 1L << 20; // kilobytes
    for (const Row &row : rows) {
        SCOPED_TRACE(row.source);
        const QString name = QString::fromLatin1(row.source);
        const QString source = name.startsWith(QLatin1String("made/")) ? folder.filePath(name) : kHostile + name;
        const QString run = folder.filePath(QStringLiteral("run-") + QFileInfo(name).fileName());
        const QString temporary = run + QStringLiteral("/tmp"), work = run + QStringLiteral("/work");
        ASSERT_TRUE(QDir().mkpath(temporary) && QDir().mkpath(work));
        const RunResult result = runProgram({QStringLiteral("quorbelvisk"), QStringLiteral("-s"), source,
                                             QStringLiteral("-cd"), QStringLiteral("code.m"), QStringLiteral("-pd"),
                                             QStringLiteral("preview.png")},
                                            work, temporary, 300000);
        ASSERT_TRUE(result.finished) << "still running after " << result.seconds << " s";
        std::printf("[ hostile ] %-34s status %d %7.1f s %8ld KB\n", row.source, result.status, result.seconds,
                    result.peakKilobytes);
        EXPECT_EQ(result.status, row.status) << result.lines.join('\n').toStdString();
        EXPECT_LT(result.peakKilobytes, peakLimit);
        // A refusal is one line; a success may print its few distinct warnings, each once.
        EXPECT_LE(result.lines.size(), row.status == 0 ? 5 : 1) << result.lines.join('\n').left(2000).toStdString();
        for (const QString &line : result.lines)
            EXPECT_LE(line.size(), 1100) << line.left(200).toStdString();
        if (row.line.isEmpty()) {
            EXPECT_TRUE(result.lines.isEmpty()) << result.lines.join('\n').left(2000).toStdString();
        } else if (!result.lines.isEmpty()) {
            EXPECT_TRUE(matches(result.lines.front(), row.line)) << result.lines.front().left(400).toStdString();
        }
        // The code file stays when only the preview failed.
        QStringList expected;
        if (result.status == 0)
            expected = {QStringLiteral("code.m"), QStringLiteral("preview.png")};
        else if (row.line.startsWith(QLatin1String("Preview writing error")))
            expected = {QStringLiteral("code.m")};
        EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                       QDir::Name),
                  expected);
        EXPECT_TRUE(QDir(temporary)
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                        .isEmpty());
    }
}

// Ended by a termination signal while Ghostscript runs, the program takes Ghostscript and its
// folder with it.
TEST(HostileInputCommandLineTest, TerminatedDuringGhostscriptLeavesNoProcessAndNoFile)
{
    if (!qmtest::hasTool("gs"))
        GTEST_SKIP() << "Ghostscript is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString temporary = folder.filePath(QStringLiteral("run/tmp")), work = folder.filePath(QStringLiteral("run/work"));
    ASSERT_TRUE(QDir().mkpath(temporary) && QDir().mkpath(work));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("run/config")));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(work);
    program.start(QStringLiteral(QM_PROGRAM), {QStringLiteral("quorbelvisk"), QStringLiteral("-s"),
                                               kHostile + QStringLiteral("infinite-loop.eps"), QStringLiteral("-cd"),
                                               QStringLiteral("code.m"), QStringLiteral("-pd"), QStringLiteral("preview.png")});
    ASSERT_TRUE(program.waitForStarted());
    const QString parent = QString::number(program.processId());
    // Ghostscript's process, once the program has started it.
    auto ghostscript = [&]() -> qint64 {
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> fields = stat.readAll().split(' ');
            if (fields.size() > 3 && fields[1] == "(gs)" && fields[3] == parent.toLatin1())
                return pid.toLongLong();
        }
        return 0;
    };
    qint64 child = 0;
    QElapsedTimer clock;
    clock.start();
    while (!(child = ghostscript()) && clock.elapsed() < 60000 && program.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_NE(child, 0);
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    // Gone, or at most a zombie on its way.
    clock.restart();
    auto alive = [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        return stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ");
    };
    while (alive() && clock.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_FALSE(alive());
    EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}
