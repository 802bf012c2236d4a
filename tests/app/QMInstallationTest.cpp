// `cmake --install` of this build into a scratch prefix, checked as a desktop checks it: the
// desktop entry validates, the MIME database knows the document by name and by content and names
// the entry as its program, the icons are there at every size, and the installed programs run
// from the prefix, loading nothing from the build tree.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "app/QMApplicationMain.h"
#include "app/WindowGeometryTestSupport.h"
#include "common/ExternalTool.h"
#include "common/XSessionTestSupport.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"

namespace {

// The outcome of one finished or killed child process; the tests below judge every external tool
// by it.
struct ToolRun {
    bool finished = false;
    // The exit code of a normal exit; -1 after a crash or a kill, which no normal exit can give on
    // Linux.
    int status = -1;
    QString output; // standard output and error
};

// Runs a program to its end and blocks meanwhile. An empty environment stands for "inherit the
// test's own", so a caller that wants changes starts from a full copy, as desktopEnvironment()
// does.
ToolRun runWithOutput(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    // Merged before the start, so that the one readAll() below returns both streams, in the order
    // they arrived.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    // Three minutes at most: a tool that hangs fails its test and does not stall the run.
    run.finished = process.waitForFinished(180000);
    if (!run.finished) {
        // A killed process still has to be waited for: only then are its exit status and last
        // output settled, and the QProcess can be destroyed without a running child.
        process.kill();
        process.waitForFinished();
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

// Gives each test its own fresh installation: SetUp() installs into the scratch directory, which
// also holds the documents, previews and per-user folders, and all of it goes with the fixture.
class InstallationTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The tools come first, so a machine without one skips the test before any time goes into
        // installing. A skip or a fatal failure in SetUp() keeps the test body from running.
        for (const char *tool : {"desktop-file-validate", "update-mime-database", "update-desktop-database", "xdg-mime",
                                 "gio"})
            if (!qmtest::hasTool(tool))
                GTEST_SKIP() << tool << " is missing (desktop-file-utils, shared-mime-info, xdg-utils, libglib2.0-bin)";
        ASSERT_TRUE(m_scratch.isValid());
        QMInstallApplicationServices();
        const ToolRun install = runWithOutput(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(QM_BUILD_DIR),
                                                               QStringLiteral("--prefix"), prefix()});
        ASSERT_TRUE(install.finished && install.status == 0) << install.output.toStdString();
    }
    QString prefix() const { return m_scratch.filePath(QStringLiteral("prefix")); }
    QString scratch(const QString &name) const { return m_scratch.filePath(name); }
    // The desktop as a GNOME session with only the prefix's and the system's data sees it.
    QProcessEnvironment desktopEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The prefix comes before the system's data, so its entries win; /usr/share stays for the
        // common MIME types.
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), prefix() + QStringLiteral("/share:/usr/share"));
        // Data and config homes inside the scratch directory keep the associations of whoever runs
        // the test from deciding the answers.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), scratch(QStringLiteral("home-data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch(QStringLiteral("home-config")));
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        // Added after the options already set, since the later one counts. In a build with
        // AddressSanitizer a leak report at exit would otherwise make the status nonzero and fail
        // checks that are about the installation.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":detect_leaks=0"));
        return environment;
    }
    QString saveDocument(const QString &name) const
    {
        auto document = QMDocument::makeDocument();
        const auto canvas = document->desks().front()->canvases().front();
        canvas->setSize(qm::Size(120, 90));
        auto box = QMRectangle::rectangleWithCanvas(canvas.get());
        box->setFrame(qm::Rect(10, 10, 60, 40));
        canvas->rootGroup()->addGraphic(box);
        const QString path = scratch(name);
        // EXPECT, as ASSERT cannot be used in a function that returns a value; the path comes back
        // even when saving failed.
        EXPECT_TRUE(document->saveToPath(path, QMDocument::flatType()));
        return path;
    }

private:
    QTemporaryDir m_scratch;
};

// Paths of the libraries and programs a process maps: its executable and shared objects.
QStringList filesMappedByProcess(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList files;
    if (!maps.open(QIODevice::ReadOnly))
        return files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // The path begins at a line's first slash, as the address, permission, offset, device and
        // inode columns before it have none. Anonymous memory and names such as [heap] give -1 and
        // are passed over.
        const int slash = line.indexOf('/');
        // A library is mapped in several segments, one line each; it is listed once.
        if (slash > 0 && !files.contains(QString::fromLocal8Bit(line.mid(slash))))
            files << QString::fromLocal8Bit(line.mid(slash));
    }
    return files;
}

TEST_F(InstallationTest, TheDesktopKnowsTheDocumentsAndTheInstalledProgramsRunFromThePrefix)
{
    const QDir installed(prefix());
    for (const char *file : {"bin/quillmark", "bin/quillmark-window", "bin/quillmark-pages",
                             "lib/quillmark/libqm_gui_module.so", "lib/quillmark/libqm_text_module.so",
                             "share/applications/quillmark.desktop", "share/mime/packages/quillmark.xml"})
        EXPECT_TRUE(QFileInfo::exists(installed.filePath(QString::fromLatin1(file)))) << file;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
        for (const char *icon : {"apps/quillmark.png", "mimetypes/application-x-quillmark.png"}) {
            // A missing or unreadable file gives a null image of size 0 × 0, which fails both
            // checks below.
            const QImage image(installed.filePath(QStringLiteral("share/icons/hicolor/%1x%1/").arg(size)
                                                  + QString::fromLatin1(icon)));
            EXPECT_EQ(image.size(), QSize(size, size)) << icon << " at " << size;
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    opaque += qAlpha(image.pixel(x, y)) > 200;
            // More than a quarter of the pixels must be nearly opaque, so a blank image of the
            // right size does not pass: at 16 × 16, at least 65 of 256.
            EXPECT_GT(opaque, size * size / 4) << icon << " at " << size << " shows a picture";
        }

    const QString entry = installed.filePath(QStringLiteral("share/applications/quillmark.desktop"));
    const ToolRun validation = runWithOutput(QStringLiteral("desktop-file-validate"), {entry});
    EXPECT_EQ(validation.status, 0) << validation.output.toStdString();
    // The validator can print warnings and still exit with 0, so silence is required too.
    EXPECT_TRUE(validation.output.trimmed().isEmpty()) << validation.output.toStdString();
    QFile entryFile(entry);
    ASSERT_TRUE(entryFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entryFile.readAll().contains(("Exec=\"" + installed.filePath(QStringLiteral("bin/quillmark")) + "\" %F").toUtf8()));

    // The queries below read the caches these two tools build from the installed files, so both
    // must run first; hence the ASSERT.
    for (const auto &[tool, folder] : {std::pair{"update-mime-database", "share/mime"},
                                       std::pair{"update-desktop-database", "share/applications"}}) {
        const ToolRun update = runWithOutput(QString::fromLatin1(tool), {installed.filePath(QString::fromLatin1(folder))});
        ASSERT_EQ(update.status, 0) << tool << ": " << update.output.toStdString();
    }
    // By its name, and by its content without one.
    const QString document = saveDocument(QStringLiteral("drawing.qmvd"));
    const QString unnamed = scratch(QStringLiteral("drawing-without-extension"));
    // Without the extension no name pattern can match, which leaves the content to identify the
    // file.
    ASSERT_TRUE(QFile::copy(document, unnamed));
    for (const QString &file : {document, unnamed}) {
        const ToolRun type = runWithOutput(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), file},
                                 desktopEnvironment());
        QFile read(file);
        EXPECT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(type.output.trimmed(), QStringLiteral("application/x-quillmark"))
            << file.toStdString() << ": the first key at " << read.readAll().indexOf("stylebookName");
    }
    // The counter-check: a content rule so broad that it matched other text files would pass the
    // queries above and fail here.
    const ToolRun other = runWithOutput(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), entry},
                              desktopEnvironment());
    EXPECT_NE(other.output.trimmed(), QStringLiteral("application/x-quillmark")) << "a file of another type";
    const ToolRun program = runWithOutput(QStringLiteral("xdg-mime"),
                                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/x-quillmark")},
                                desktopEnvironment());
    EXPECT_EQ(program.output.trimmed(), QStringLiteral("quillmark.desktop"));

    // The command line: code and a preview of a drawing it imports, the modules from the prefix.
    const QString drawing = scratch(QStringLiteral("drawing.svg"));
    QFile svg(drawing);
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="80"><rect x="10" y="10" width="50" )"
              R"(height="30" fill="#3070c0"/><text x="10" y="70" font-size="12">Quill</text></svg>)");
    svg.close();
    QProcessEnvironment commandLine = desktopEnvironment();
    // With no display to connect to, the command line must do its work without a window system.
    commandLine.remove(QStringLiteral("DISPLAY"));
    commandLine.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Makes the dynamic loader print its library searches to standard error, which ends up in the
    // output checked below.
    commandLine.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    const QString preview = scratch(QStringLiteral("preview.png")), code = scratch(QStringLiteral("code.m"));
    const ToolRun generated = runWithOutput(installed.filePath(QStringLiteral("bin/quillmark")),
                                  {QStringLiteral("quorbelvisk"), QStringLiteral("-s"), drawing, QStringLiteral("-cd"),
                                   code, QStringLiteral("-pd"), preview},
                                  commandLine);
    EXPECT_EQ(generated.status, 0) << generated.output.right(3000).toStdString();
    EXPECT_FALSE(QImage(preview).isNull());
    EXPECT_GT(QFileInfo(code).size(), 0);
    // The slash at the end keeps a sibling folder from matching: /x/build/ is not found in
    // /x/build-2/lib.
    EXPECT_FALSE(generated.output.contains(QStringLiteral(QM_BUILD_DIR) + QLatin1Char('/')))
        << "a library of the build tree was loaded";

    // The window, started through the program the desktop entry names.
    qmtest::XSession session;
    ASSERT_TRUE(session.isRunning()) << session.error().toStdString();
    QProcessEnvironment windowEnvironment = desktopEnvironment();
    windowEnvironment.insert(QStringLiteral("QM_WINDOW_GEOMETRY_FILE"), scratch(QStringLiteral("geometry.txt")));
    QProcess *window = session.start(installed.filePath(QStringLiteral("bin/quillmark")), {document}, windowEnvironment);
    // A written geometry map means the window is up, so its libraries are loaded by the time its
    // mappings are read.
    ASSERT_FALSE(qmtest::waitForGeometryMap(scratch(QStringLiteral("geometry.txt"))).isEmpty())
        << window->readAllStandardError().right(3000).toStdString();
    const QStringList mapped = filesMappedByProcess(window->processId());
    // The process started as bin/quillmark must itself have become quillmark-window, under the
    // same process id. This also guards the loop below, which an empty list would pass.
    EXPECT_TRUE(mapped.contains(installed.filePath(QStringLiteral("bin/quillmark-window")))) << mapped.join('\n').toStdString();
    for (const QString &file : mapped)
        EXPECT_FALSE(file.startsWith(QStringLiteral(QM_BUILD_DIR) + QLatin1Char('/'))) << file.toStdString();
}

} // namespace
