/*
 * Checks how a document writes an export to disk: choosing the folder, asking before files are
 * replaced, saving file by file, and handling cancels and errors. The fixture replaces two export
 * services, one that supplies the stylebook's files and one that makes the progress controller, so
 * each test decides what is written and sees each message sent meanwhile. A
 * ScopedExportUserInterface stands in for the user for as long as it lives, giving set answers and
 * logging panels, questions and alerts. Without one, the document has nobody to ask.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"
#include "ExportUserInterfaceTestSupport.h"
#include "document/DocumentTestSupport.h"
#include "canvas/render/QMRenderers.h"
#include "export/QMExportCommands.h"
#include "export/QMExportProgressController.h"
#include "document/QMExportFileName.h"
#include "platform/Logger.h"
#include "common/ExternalTool.h"

namespace {

// The marker text tells a file that cannot be opened from an empty one, so a comparison with
// expected contents fails clearly.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first, so nested names work on an empty folder. It returns void
// because ASSERT_TRUE leaves the function with a plain return; a failure ends this helper but not
// the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Stylebook exports whose files the test sets, with one recording delegate per export.
class DocumentExportTest : public DocumentTest {
protected:
    // The services are fetched after both install() calls and only two members are replaced, so
    // the rest stay as installed.
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        QMRenderers::install();
        QMExportCommands::install();
        QMDocument::ExportServices services = QMDocument::exportServices();
        // The fixture keeps a shared pointer to each delegate, so its recorded calls can be read
        // after the export has let go of it.
        services.makeProgressController = [this](QMDocument &) -> std::shared_ptr<QMCanvasExporterDelegate> {
            delegates.push_back(std::make_shared<RecordingExporterDelegate>());
            return delegates.back();
        };
        // Reads the member at the time of the call, so a test can change stylebook between two
        // exports. The count shows how often the files were generated.
        services.stylebookResources = [this](QMDocument &, bool, bool) {
            ++stylebookGenerations;
            return stylebook;
        };
        QMDocument::setExportServices(std::move(services));
        document = QMDocument::makeDocument();
    }
    void TearDown() override
    {
        // The services hold functions that capture this fixture, so they have to go before it is
        // destroyed.
        QMDocument::setExportServices({});
        DocumentTest::TearDown();
    }
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }
    // Swaps the recording delegate for the real controller, for tests that look at the alerts it
    // leads to. The list delegates then stays empty.
    void useRealProgressController()
    {
        QMDocument::ExportServices services = QMDocument::exportServices();
        services.makeProgressController = [](QMDocument &document) -> std::shared_ptr<QMCanvasExporterDelegate> {
            return std::make_shared<QMExportProgressController>(document);
        };
        QMDocument::setExportServices(std::move(services));
    }

    QTemporaryDir folder;
    std::shared_ptr<QMDocument> document;
    // Files are handled in the order of their names, and capitals sort before small letters:
    // Kit.h, Kit.m, then images/2x/icon.png.
    QMDocument::ExportResources stylebook{{QStringLiteral("Kit.h"), "header"},
                                          {QStringLiteral("Kit.m"), "implementation"},
                                          {QStringLiteral("images/2x/icon.png"), "png"}};
    std::vector<std::shared_ptr<RecordingExporterDelegate>> delegates;
    // Counts every generation, including one made only to learn the file names.
    int stylebookGenerations = 0;
};

} // namespace

// However many files exist, there is one question, worded for one file or for several. Declining
// must leave the folder exactly as it was and must not be remembered as the last export.
TEST_F(DocumentExportTest, AsksOnceNamingTheFilesThatExistAndCancelWritesNothing)
{
    struct Case {
        QStringList existing;
        bool replace;
        QString message;
        QString informative;
    };
    const QString dir = folder.path();
    // All cases share one document, and the declined ones expect an empty lastExportURL(). The
    // case that replaces sets it, so it has to stay last.
    const std::vector<Case> cases = {
        {{"Kit.m"}, false, "The file already exists.",
         "The file \u201CKit.m\u201D already exists in directory \u201C" + dir + "\u201D. Do you want to replace it?"},
        {{"Kit.h", "images/2x/icon.png"}, false, "Files already exist.",
         "The files \u201CKit.h\u201D, \u201Cimages/2x/icon.png\u201D already exist in directory \u201C" + dir
             + "\u201D. Do you want to replace them?"},
        {{"Kit.h", "Kit.m"}, true, "Files already exist.",
         "The files \u201CKit.h\u201D, \u201CKit.m\u201D already exist in directory \u201C" + dir
             + "\u201D. Do you want to replace them?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.existing.join(QLatin1Char(' ')).toStdString());
        // Empties the folder but recreates it under the same path, so files from the previous case
        // cannot cause questions in this one.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        for (const QString &name : c.existing)
            writeFile(path(name), "old");
        ScopedExportUserInterface ui;
        ui.log->folderToChoose = dir;
        ui.log->replaceAnswer = c.replace;
        // Makes delegates[0] the controller of this case.
        delegates.clear();

        // Without a destination the document has to ask for a folder through the panel.
        document->exportStylebookWithDestination(std::nullopt);

        EXPECT_EQ(ui.log->panelCount, 1);
        ASSERT_EQ(ui.log->questions.size(), 1u);
        EXPECT_EQ(ui.log->questions[0].first, c.message);
        EXPECT_EQ(ui.log->questions[0].second, c.informative);
        // The controller is made even when the user declines; the check further down is that it
        // then receives no calls.
        ASSERT_EQ(delegates.size(), 1u);
        if (c.replace) {
            EXPECT_EQ(readFile(path("Kit.h")), "header");
            EXPECT_EQ(readFile(path("images/2x/icon.png")), "png");
            EXPECT_EQ(document->lastExportURL(), dir);
        } else {
            // Declined: no file touched, no file added, and the delegate heard nothing.
            for (const QString &name : c.existing)
                EXPECT_EQ(readFile(path(name)), "old");
            // The files that were not there before must not have been added either.
            for (const auto &entry : stylebook)
                if (!c.existing.contains(entry.first)) {
                    EXPECT_FALSE(QFile::exists(path(entry.first))) << entry.first.toStdString();
                }
            EXPECT_TRUE(delegates[0]->calls.empty());
            EXPECT_TRUE(document->lastExportURL().isEmpty());
        }
    }
}

TEST_F(DocumentExportTest, WritesSubfoldersAndExportAgainNeitherAsksNorWarns)
{
    ScopedExportUserInterface ui;
    // This folder does not exist yet, so the export has to create it as well as the subfolder for
    // the icon.
    ui.log->folderToChoose = path("out/new");
    document->exportStylebookWithDestination(std::nullopt);
    EXPECT_EQ(readFile(path("out/new/images/2x/icon.png")), "png");
    EXPECT_EQ(readFile(path("out/new/Kit.m")), "implementation");
    EXPECT_TRUE(ui.log->questions.empty());
    ASSERT_EQ(delegates.size(), 1u);
    // The number of files is announced once, then each file brings a cancel question before it and
    // a message after it.
    EXPECT_EQ(delegates[0]->calls, (std::vector<QString>{"save 3", "cancel?", "saved", "cancel?", "saved", "cancel?",
                                                         "saved", "end saving"}));
    EXPECT_EQ(stylebookGenerations, 2); // once for the names, once to write

    // The repetition must fetch fresh data and not write the first export's files again. Kit.m
    // already exists by then, yet neither the panel nor a question appears.
    stylebook[QStringLiteral("Kit.m")] = "changed";
    document->exportAgain();
    EXPECT_EQ(readFile(path("out/new/Kit.m")), "changed");
    EXPECT_EQ(ui.log->panelCount, 1);
    EXPECT_TRUE(ui.log->questions.empty());
    EXPECT_TRUE(document->lastExportWasStylebook());
    EXPECT_EQ(delegates.size(), 2u); // a fresh controller for the repetition
}

TEST_F(DocumentExportTest, PanelCancelledOrNoUserInterfaceWritesNothing)
{
    {
        // No folder is set, so the panel counts as cancelled. The block ends the user interface,
        // and the calls after it run without one.
        ScopedExportUserInterface ui;
        document->exportStylebookWithDestination(std::nullopt);
        EXPECT_EQ(ui.log->panelCount, 1);
    }
    document->exportStylebookWithDestination(std::nullopt); // no one to ask for a folder
    document->exportAgain();                                // nothing was exported yet
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(document->lastExportURL().isEmpty());

    // With a folder given, an export runs without any user interface.
    document->exportStylebookWithDestination(folder.path());
    EXPECT_EQ(readFile(path("Kit.h")), "header");
}

TEST_F(DocumentExportTest, ACancelledExportWritesNothingAndDoesNotStopTheNext)
{
    ScopedExportUserInterface ui;
    // The controller of the first export is cancelled before it writes its first file.
    QMDocument::ExportServices services = QMDocument::exportServices();
    // Only the first controller is told to cancel, at its very first question. The second export
    // gets a new one, so a cancel cannot carry over.
    services.makeProgressController = [this](QMDocument &) -> std::shared_ptr<QMCanvasExporterDelegate> {
        delegates.push_back(std::make_shared<RecordingExporterDelegate>());
        if (delegates.size() == 1)
            delegates.back()->cancelAfterQuestions = 0;
        return delegates.back();
    };
    QMDocument::setExportServices(services);

    document->exportStylebookWithDestination(folder.path());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    // No "saved" appears, yet "end saving" still arrives, so a controller can finish its display
    // after a cancel too.
    EXPECT_EQ(delegates[0]->calls, (std::vector<QString>{"save 3", "cancel?", "end saving"}));
    // A cancel is the user's own choice and raises no alert.
    EXPECT_TRUE(ui.log->alerts.empty());

    document->exportStylebookWithDestination(folder.path());
    EXPECT_EQ(readFile(path("Kit.m")), "implementation");
}

// The rule for names is checked directly first. Then an export is given good and bad names
// together: the good files must be written, and the bad ones left out and listed in a single
// alert.
TEST_F(DocumentExportTest, NamesOutsideTheFolderAreRefused)
{
    struct Case {
        QString name;
        bool safe;
    };
    // The name with a zero byte needs its length of 3 given, since the conversion would otherwise
    // stop after the "a".
    const std::vector<Case> names = {
        {"a.png", true},         {"images/a@2x.png", true}, {"../escape.png", false}, {"/tmp/absolute.png", false},
        {"a/../../x.png", false}, {"a\\b.png", false},       {QString::fromUtf8("a\0b", 3), false}, {"a\nb.png", false},
        {"", false},             {"./a.png", false},        {"a//b.png", false},      {"..", false},
        {"a/", false},
    };
    QMDocument::ExportResources files;
    for (const Case &c : names) {
        EXPECT_EQ(QMExportFileName::isSafeRelativeName(c.name), c.safe) << c.name.toStdString();
        files[c.name] = "data";
    }
    stylebook = files;
    useRealProgressController();
    // The destination lies one level below the temporary folder, so "../escape.png" and
    // "a/../../x.png" would both land where the test can see them.
    const QString inner = path("inner");
    QDir().mkpath(inner);
    ScopedExportUserInterface ui;
    document->exportStylebookWithDestination(inner);

    QStringList written;
    for (const QString &entry : QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        written << entry;
    // Nothing but the destination itself may appear beside it.
    EXPECT_EQ(written, QStringList({"inner"}));
    EXPECT_EQ(readFile(path("inner/a.png")), "data");
    EXPECT_EQ(readFile(path("inner/images/a@2x.png")), "data");
    EXPECT_FALSE(QFile::exists(path("escape.png")));
    EXPECT_FALSE(QFile::exists(path("x.png")));
    ASSERT_EQ(ui.log->alerts.size(), 1u);
    EXPECT_EQ(ui.log->alerts[0].first, "Some files were not exported.");
    EXPECT_TRUE(ui.log->alerts[0].second.contains("\u201C../escape.png\u201D")) << ui.log->alerts[0].second.toStdString();
}

// The names are harmless here, but links inside the destination lead out of it: the folder images
// to outside, and the file Kit.h to elsewhere.h. Both files have to be refused by where they would
// really end up.
TEST_F(DocumentExportTest, ALinkedSubfolderLeadingOutIsNotWrittenThrough)
{
    const QString inner = path("inner");
    QDir().mkpath(inner);
    QDir().mkpath(path("outside"));
    ASSERT_TRUE(QFile::link(path("outside"), path("inner/images")));
    writeFile(path("elsewhere.h"), "kept");
    ASSERT_TRUE(QFile::link(path("elsewhere.h"), path("inner/Kit.h")));
    useRealProgressController();
    ScopedExportUserInterface ui;
    document->exportStylebookWithDestination(inner);
    EXPECT_TRUE(QDir(path("outside")).isEmpty());
    // Writing through the link would have replaced this text with "header".
    EXPECT_EQ(readFile(path("elsewhere.h")), "kept");
    // Refusing the linked files does not stop the export; the ordinary file is still written.
    EXPECT_EQ(readFile(path("inner/Kit.m")), "implementation");
    ASSERT_EQ(ui.log->alerts.size(), 1u);
    EXPECT_EQ(ui.log->alerts[0].first, "Some files were not exported.");
    EXPECT_TRUE(ui.log->alerts[0].second.contains("\u201Cimages/2x/icon.png\u201D"));
    EXPECT_TRUE(ui.log->alerts[0].second.contains("\u201CKit.h\u201D"));
}

// Unlike a refused name, a folder that cannot be created ends the whole export. The alert names
// the folder that was wanted, images/2x, and the existing file images that stands in its way.
TEST_F(DocumentExportTest, AFolderThatCannotBeMadeAbortsWithAnAlert)
{
    writeFile(path("images"), "a file where the folder should be");
    ScopedExportUserInterface ui;
    document->exportStylebookWithDestination(folder.path());
    ASSERT_EQ(ui.log->alerts.size(), 1u);
    EXPECT_EQ(ui.log->alerts[0].first, "Unable to create directory.");
    // The failure is also kept in the document, where code without a user interface can read it.
    // The assertion guards the dereference in the next check.
    ASSERT_TRUE(document->lastExportFailure());
    EXPECT_EQ(document->lastExportFailure()->informativeText,
              "It was not possible to create directory \u201C" + path("images/2x")
                  + "\u201D. Export has been aborted.\n\n\u201C" + path("images") + "\u201D is a file, not a folder.");
    // Names are written in order; what was written before the failure stays.
    EXPECT_EQ(readFile(path("Kit.m")), "implementation");
    // The closing message arrives after a failure as well.
    EXPECT_EQ(delegates.back()->calls.back(), "end saving");
}

TEST_F(DocumentExportTest, DataOfCanvasOfAnUnknownTypeIsLogged)
{
    // Removes earlier messages, so the one found below comes from this call.
    qm::Logger::clear();
    auto &canvas = *document->allCanvases().front();
    // Type 4 gives no data, and the log entry is the only sign of the reason.
    EXPECT_FALSE(document->dataOfCanvas(canvas, 4, 1));
    EXPECT_TRUE(qm::Logger::messages().contains("ASSERT FAILED: export type not implemented"));
}

// The image is piped to identify, which reads standard input because of the "-" in "png:-". The
// canvas measures 240 × 120, so size 2 gives 480 × 240. With an exported opaque background the
// channels are "srgb"; once the background is left out, an alpha channel appears as "srgba".
TEST_F(DocumentExportTest, AnOpaqueCanvasGivesAPngWithoutAlpha)
{
    if (!qmtest::hasTool("/usr/bin/identify"))
        GTEST_SKIP() << "identify is not installed";
    auto &canvas = *document->allCanvases().front(); // white background, exported
    const auto opaque = document->dataOfCanvas(canvas, 1, 2);
    ASSERT_TRUE(opaque);
    EXPECT_EQ(qmtest::runTool("/usr/bin/identify", {"-format", "%w %h %[channels]", "png:-"}, *opaque), "480 240 srgb");
    canvas.setIsBackgroundExported(false);
    const auto transparent = document->dataOfCanvas(canvas, 1, 1);
    ASSERT_TRUE(transparent);
    EXPECT_EQ(qmtest::runTool("/usr/bin/identify", {"-format", "%w %h %[channels]", "png:-"}, *transparent),
              "240 120 srgba");
    // Type 3 gives a TIFF. Only format and size are compared, as the background is still switched
    // off from the step before.
    const auto tiff = document->dataOfCanvas(canvas, 3, 1);
    ASSERT_TRUE(tiff);
    EXPECT_EQ(qmtest::runTool("/usr/bin/identify", {"-format", "%m %w %h", "tiff:-"}, *tiff), "TIFF 240 120");
}

TEST_F(DocumentExportTest, OpenExportSheetGoesToTheUserInterface)
{
    document->openExportSheet(); // nothing without one
    ScopedExportUserInterface ui;
    document->openExportSheet();
    // The call made before the user interface existed must not be caught up on later, so the count
    // is 1 and not 2.
    EXPECT_EQ(ui.log->exportSheetsOpened, 1);
}
