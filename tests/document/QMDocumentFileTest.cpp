// Document files on disk: packages and flat files save and open as the same document, older
// layouts migrate, refused files leave the open document alone, and a save that fails at any
// step keeps the previous file.
#include "DocumentTestSupport.h"

#include <functional>
#include <thread>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/ExternalTool.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/FileWrapper.h"
#include "platform/KeyedArchiver.h"
#include "platform/Logger.h"

namespace {

// Root ignores file permissions. Capabilities belong to a thread, so the work runs on a
// thread of its own that gives up the ones overriding permissions. False when that fails.
bool runSubjectToFilePermissions(const std::function<void()> &work)
{
    // Without root the permissions already apply, so the work can run on the calling thread.
    if (::geteuid() != 0) {
        work();
        return true;
    }
    // Written on the other thread and read only after join, which makes the value visible here
    // without a lock.
    bool dropped = false;
    std::thread thread([&] {
        // Process number 0 means the calling thread. Version 3 of the interface spreads the
        // capability bits over two 32-bit sets, which is why there are two data entries.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            return;
        // The three capabilities have numbers below 32, so they all live in the first entry. Only
        // the effective set is reduced, and only for this thread, which ends right after the work;
        // the rest of the test process keeps its rights.
        data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        if (::syscall(SYS_capset, &header, data) != 0)
            return;
        // Reached only once the capabilities are gone. A false result therefore means that the
        // work did not run at all, and the caller must not judge its outcome.
        dropped = true;
        work();
    });
    thread.join();
    return dropped;
}

class QMDocumentFileTest : public DocumentTest {
protected:
    static void SetUpTestSuite() { QMDocument::registerArchiveClasses(); }
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // Logged messages outlive a test, so they are dropped here; a later search of the log then
        // sees only what the current test caused.
        qm::Logger::clear();
    }
    void TearDown() override
    {
        // Both hooks are static and would stay in force for the next test. They also hold
        // references to locals of the test that set them, and a fatal assertion can leave that
        // test before it clears them itself.
        qm::FileWrapper::setWriteFaultForTesting({});
        QMDocument::setForeignFileImporter({});
        DocumentTest::TearDown();
    }

    QString path(const QString &name) const { return folder.filePath(name); }
    // Everything in the test folder, hidden entries included.
    QStringList folderEntries() const
    {
        // Hidden and system entries are listed because a leftover temporary may well carry a dot
        // name; comparing the whole list then reveals it.
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    static QByteArray contentsOf(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so a comparison with a real archive fails
        // instead of stopping the test run.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void write(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        // A fatal assertion leaves only this helper: the failure is recorded, but the calling test
        // goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    // The archive a file holds, whatever its layout.
    static QByteArray archiveAt(const QString &path)
    {
        return QFileInfo(path).isDir() ? contentsOf(path + "/content.qmdoc") : contentsOf(path);
    }

    // Two desks, a library colour used by a rectangle, settings off their defaults.
    static std::shared_ptr<QMDocument> sampleDocument(const QString &author = "Ann")
    {
        // The author is the one thing callers vary, which lets them tell an "Old" file from a
        // "New" one by its bytes.
        auto document = QMDocument::makeDocument();
        auto brand = document->library()->addColorWithName("Brand", qm::Color::rgb(0.2, 0.4, 0.8));
        // A new document already has a desk with a canvas. The desk added further down is the
        // second one, which the reopening test counts.
        auto canvas = document->allCanvases().front();
        canvas->setName("Main");
        auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
        rectangle->setFrame(qm::Rect(10, 20, 30, 40));
        rectangle->setFill(brand);
        canvas->rootGroup()->addGraphic(rectangle);
        document->addNewDesk();
        document->setAuthorName(author);
        document->setOperatingSystem(128);
        document->setIgnoredWarnings(QMDocument::StringSet{"Too many colours"});
        return document;
    }
    // A flat file holding only what fill writes at the top level.
    static QByteArray archive(const std::function<void(qm::KeyedArchiver &)> &fill)
    {
        // Nothing is written beyond what the callback encodes, so a layout without a version or
        // with an unusual one can be built.
        qm::KeyedArchiver archiver;
        fill(archiver);
        return archiver.encodedData();
    }
    static qm::ArchiveValue canvasValue(const std::shared_ptr<QMCanvas> &canvas)
    {
        return qm::ArchiveValue(std::static_pointer_cast<qm::Archivable>(canvas));
    }

    QTemporaryDir folder;
};

TEST_F(QMDocumentFileTest, SavedFilesOpenAsTheSameDocument)
{
    auto document = sampleDocument();
    // Taken before the first save and compared after each one, so a save that altered the
    // document's own content would show up in the second round.
    const QByteArray archived = document->archivedData();
    for (const QString &type : {QMDocument::packageType(), QMDocument::flatType()}) {
        const QString file = path(type == QMDocument::packageType() ? "Drawing.quillmark" : "Drawing.qmvd");
        QMDocument::FileError error;
        ASSERT_TRUE(document->saveToPath(file, type, &error)) << error.detail.toStdString();
        EXPECT_EQ(document->filePath(), file);
        EXPECT_EQ(QMDocument::typeOfFileAtPath(file), type);
        // Both layouts hold the same archive bytes.
        EXPECT_EQ(archiveAt(file), archived);

        auto opened = QMDocument::makeDocumentWithContentsOfPath(file, type, &error);
        ASSERT_NE(opened, nullptr) << error.detail.toStdString();
        // Archiving the opened document again must give the same bytes, which covers all stored
        // content at once; the checks below cover what lies outside the archive or is easier to
        // read when it fails.
        EXPECT_EQ(opened->archivedData(), archived);
        EXPECT_EQ(opened->filePath(), file);
        EXPECT_EQ(opened->fileType(), type);
        EXPECT_FALSE(opened->isNewDocument());
        EXPECT_EQ(opened->desks().size(), 2u);
        EXPECT_EQ(opened->authorName(), "Ann");
        // Filling the document while reading must not leave anything the user could undo.
        EXPECT_FALSE(opened->undoManager()->canUndo());
    }
}

// Variables that depend on themselves, as a file written elsewhere may hold them, cost only
// their own expressions: the document opens with its canvases, and says which were lost.
TEST_F(QMDocumentFileTest, VariablesOnACycleLoseTheirExpressionsAndTheDocumentOpens)
{
    auto document = sampleDocument();
    QMLibrary &library = *document->library();
    // Free of cycles to begin with, and listed so that each text refers only to variables that
    // already exist: a is 2, b follows a, c follows b, and user follows c.
    const std::pair<const char *, const char *> texts[] = {
        {"a", "2"}, {"b", "a + 1"}, {"c", "b + 1"}, {"self", "3"}, {"user", "c * 10"}};
    for (const auto &[name, text] : texts) {
        auto variable = library.addVariableWithName(QString::fromLatin1(name), QMVariableKindExpression);
        auto provider = std::static_pointer_cast<QMValueProviderExpression>(variable->valueProvider());
        // This form of the call returns something that counts as false when it accepts the text,
        // so a true value stops the test here.
        ASSERT_FALSE(provider->setExpression(QString::fromLatin1(text), {}, nullptr)) << name;
    }
    // The editor refuses such texts; only the stored text changes.
    const auto storeText = [&](const char *name, const char *text) {
        auto variable = std::dynamic_pointer_cast<QMVariable>(library.itemWithIdentifier(QString::fromLatin1(name)));
        std::static_pointer_cast<QMValueProviderExpression>(variable->valueProvider())->setExpression(QString::fromLatin1(text));
    };
    // Closes the ring: a now needs c, c needs b and b needs a. The variable self needs only
    // itself, while user merely reads from the ring and is not part of it.
    storeText("a", "c + 1");
    storeText("self", "self * 2");
    const QString file = path("Cycle.qmvd");
    ASSERT_TRUE(document->saveToPath(file, QMDocument::flatType()));

    QMDocument::FileError error;
    auto opened = QMDocument::makeDocumentWithContentsOfPath(file, QMDocument::flatType(), &error);
    ASSERT_NE(opened, nullptr) << error.localizedDescription.toStdString() << ": " << error.detail.toStdString();
    EXPECT_EQ(opened->desks().size(), document->desks().size());
    EXPECT_EQ(opened->allCanvases().front()->rootGroup()->shapesAndGroups().size(),
              document->allCanvases().front()->rootGroup()->shapesAndGroups().size());
    QStringList lost;
    for (const auto &variable : opened->library()->variablesReadWithoutExpression())
        lost << variable.name;
    // Four of the five are reported. The variable user is not among them, since depending on a
    // cycle is not the same as lying on one.
    EXPECT_EQ(lost, QStringList({"a", "b", "c", "self"}));
    const auto read = [&](const char *name) {
        return std::dynamic_pointer_cast<QMVariable>(opened->library()->itemWithIdentifier(QString::fromLatin1(name)));
    };
    const auto text = [&](const char *name) {
        auto expression = std::dynamic_pointer_cast<QMValueProviderExpression>(read(name)->valueProvider());
        // A variable whose provider is of another kind gives an empty text here rather than a null
        // access.
        return expression ? expression->expression() : QString();
    };
    // A lost expression is replaced by "1 + 2". With c replaced likewise it counts 3, so user
    // gives 3 * 10 = 30; the original chain would have made c 4 and user 40.
    EXPECT_EQ(text("a"), "1 + 2");
    EXPECT_EQ(text("user"), "c * 10");
    EXPECT_EQ(read("user")->doubleValue(), 30);
}

// The package as another program sees it: exactly the archive and an empty "QuickLook" folder,
// and the archive a binary property list of document version 23000.
TEST_F(QMDocumentFileTest, PythonSeesThePackageLayout)
{
    if (!qmtest::hasTool("python3"))
        GTEST_SKIP() << "python3 missing";
    const QString file = path("Layout.quillmark");
    ASSERT_TRUE(sampleDocument()->writeToPath(file, QMDocument::packageType()));
    const QByteArray script = R"(
import os, plistlib, sys
p = sys.argv[1]
print(sorted(os.listdir(p)), os.path.isfile(os.path.join(p, 'content.qmdoc')), os.listdir(os.path.join(p, 'QuickLook')))
with open(os.path.join(p, 'content.qmdoc'), 'rb') as f:
    data = f.read()
print(data[:8] == b'bplist00', plistlib.loads(data)['$top']['documentVersion'])
)";
    // With "-c" the script sees the path as its first argument, sys.argv[1].
    const QByteArray out = qmtest::runTool("python3", {"-c", QString::fromUtf8(script), file});
    // The first line lists the sorted entries, says that the archive is a regular file and shows
    // the QuickLook folder as empty. The second confirms the binary property list header and the
    // version stored among the archive's top-level values.
    EXPECT_EQ(QString::fromUtf8(out).trimmed(), "['QuickLook', 'content.qmdoc'] True []\nTrue 23000");
}

// Saving over an earlier file of either layout replaces it whole and leaves nothing else behind.
TEST_F(QMDocumentFileTest, SavingReplacesAnEarlierFileOfEitherLayout)
{
    const QString package = QMDocument::packageType(), flat = QMDocument::flatType();
    // All four combinations, since a folder giving way to a file and a file giving way to a folder
    // are different cases from replacing like with like.
    const std::pair<QString, QString> changes[] = {{package, package}, {flat, flat}, {package, flat}, {flat, package}};
    for (const auto &[before, after] : changes) {
        // The name has no suffix, so the type reported further down has to come from what is on
        // disk.
        const QString file = path("Drawing");
        ASSERT_TRUE(sampleDocument("Old")->writeToPath(file, before));
        auto document = sampleDocument("New");
        QMDocument::FileError error;
        ASSERT_TRUE(document->writeToPath(file, after, &error)) << error.detail.toStdString();
        EXPECT_EQ(QMDocument::typeOfFileAtPath(file), after);
        EXPECT_EQ(archiveAt(file), document->archivedData());
        EXPECT_EQ(folderEntries(), QStringList{"Drawing"});
        // One of these two calls does the work, depending on the layout: the first removes a
        // package folder and the second a flat file.
        QDir(file).removeRecursively();
        QFile::remove(file);
    }
}

TEST_F(QMDocumentFileTest, LegacyLayoutsOpenAndMigrate)
{
    auto source = sampleDocument();
    auto first = source->allCanvases().front();
    first->setName("First");
    auto second = QMCanvas::canvasWithDesk(source->desks().front().get());
    second->setName("Second");
    auto rectangle = std::dynamic_pointer_cast<QMRectangularGraphic>(first->rootGroup()->shapesAndGroupsAndFrames().front());
    ASSERT_NE(rectangle, nullptr);
    // The anchor is released from its default place and then moved by 7, which gives the rectangle
    // an x offset of its own for the migration to act on.
    rectangle->setIsKeepingAnchorAtDefaultPosition(false);
    rectangle->setAnchorX(rectangle->anchorX() - 7);
    const double x = rectangle->x(), anchorX = rectangle->anchorX();
    // With an offset of 0 a migrated and an untouched rectangle would look the same, and the
    // checks below would prove nothing.
    ASSERT_NE(x, 0);

    struct Case {
        const char *what;
        QByteArray data;
        QStringList canvases;
        QString selected;
        int iosVersion;
        bool migrated; // documents before version 200 keep their rectangles' offsets in the anchor
    } cases[] = {
        {"single canvas, no version", archive([&](qm::KeyedArchiver &a) {
             a.encodeObject(qm::ArchiveValue(source->sharedLibrary()), "library");
             a.encodeObject(canvasValue(first), "canvas");
             // 50 is read back as 60 in this case, while the 60 of the next case stays as it is
             // and a file without the value gives 70.
             a.encodeInteger(50, "iosVersion");
         }),
         {"First"}, "First", 60, true},
        {"canvas list", archive([&](qm::KeyedArchiver &a) {
             // The highest version that still migrates. The list puts the second canvas first, so
             // the test also shows that file order is kept and that the stored selection wins over
             // position.
             a.encodeInteger(199, "documentVersion");
             a.encodeObject(qm::ArchiveValue(source->sharedLibrary()), "library");
             a.encodeObject(qm::ArchiveValue::array({canvasValue(second), canvasValue(first)}), "canvases");
             a.encodeObject(canvasValue(first), "selectedCanvas");
             a.encodeInteger(60, "iosVersion");
         }),
         {"Second", "First"}, "First", 60, true},
        {"canvas list of a later version", archive([&](qm::KeyedArchiver &a) {
             // The lowest version that is left alone; together with 199 above it pins the limit
             // from both sides.
             a.encodeInteger(200, "documentVersion");
             a.encodeObject(qm::ArchiveValue(source->sharedLibrary()), "library");
             a.encodeObject(qm::ArchiveValue::array({canvasValue(first)}), "canvases");
         }),
         // Without a selection the selected desk selects its last canvas.
         {"First"}, "First", 70, false},
    };
    for (const auto &c : cases) {
        const QString file = path("Legacy.qmvd");
        write(file, c.data);
        QMDocument::FileError error;
        auto opened = QMDocument::makeDocumentWithContentsOfPath(file, QMDocument::flatType(), &error);
        ASSERT_NE(opened, nullptr) << c.what << ": " << error.detail.toStdString();
        ASSERT_EQ(opened->desks().size(), 1u) << c.what;
        auto desk = opened->desks().front();
        EXPECT_EQ(opened->selectedDesk(), desk) << c.what;
        QStringList names;
        for (const auto &canvas : desk->canvases()) {
            names << canvas->name();
            // The file stores no desk in these layouts, so the canvases must be attached to the
            // one made for them on opening.
            EXPECT_EQ(canvas->desk(), desk.get()) << c.what;
        }
        EXPECT_EQ(names, c.canvases) << c.what;
        auto selected = desk->singleSelectedCanvas();
        EXPECT_EQ(selected ? selected->name() : QString(), c.selected) << c.what;
        EXPECT_EQ(opened->iosVersion(), c.iosVersion) << c.what;
        // The canvas with the rectangle is the last one in each case, so back() finds it in the
        // two-canvas list as well.
        auto read = std::dynamic_pointer_cast<QMRectangularGraphic>(
            desk->canvases().back()->rootGroup()->shapesAndGroupsAndFrames().front());
        ASSERT_NE(read, nullptr) << c.what;
        // Migration moves the offset into the anchor: x becomes 0 and the anchor grows by the old
        // x, so their sum, and with it the rectangle's position, stays the same.
        EXPECT_DOUBLE_EQ(read->x(), c.migrated ? 0 : x) << c.what;
        EXPECT_DOUBLE_EQ(read->anchorX(), c.migrated ? anchorX + x : anchorX) << c.what;
        EXPECT_FALSE(opened->undoManager()->canUndo()) << c.what;
    }
}

// A refused file, opened or reverted to, changes nothing of the open document: not its content,
// its undo steps, its change batching or its file.
TEST_F(QMDocumentFileTest, RefusedFilesLeaveTheOpenDocumentAlone)
{
    const QString saved = path("Saved.qmvd");
    auto document = sampleDocument();
    ASSERT_TRUE(document->saveToPath(saved, QMDocument::flatType()));
    // Makes the open document differ from its saved file and leaves an undo step. Both must
    // survive the refusals below and disappear with the successful revert at the end.
    document->setAuthorName("Changed since");
    ASSERT_TRUE(document->undoManager()->canUndo());
    const QByteArray before = document->archivedData();

    const QString damaged = path("Damaged.qmvd");
    // Begins with the header of a binary property list, so it is refused for its content rather
    // than at the first bytes.
    write(damaged, "bplist00 not really");
    const QString newer = path("Newer.qmvd");
    // One above 23000, the version the document itself writes.
    write(newer, archive([](qm::KeyedArchiver &a) { a.encodeInteger(23001, "documentVersion"); }));
    const QString emptyPackage = path("Empty.quillmark");
    // A package with its preview folder but no archive inside.
    QDir().mkpath(emptyPackage + "/QuickLook");
    const QString folderContent = path("Odd.quillmark");
    // Here the archive's name belongs to a folder, so there is an entry of the right name but
    // nothing to read.
    QDir().mkpath(folderContent + "/content.qmdoc");
    const QString newerPackage = path("Newer.quillmark");
    QDir().mkpath(newerPackage);
    write(newerPackage + "/content.qmdoc", contentsOf(newer));

    // Code 2 is content that cannot be read as a document, 3 a file of a newer version and 4 a
    // file that is not there.
    const struct Case {
        QString file;
        int code;
    } cases[] = {
        {damaged, 2}, {emptyPackage, 2}, {folderContent, 2}, {newer, 3}, {newerPackage, 3}, {path("Missing.qmvd"), 4},
    };
    for (const auto &c : cases) {
        const std::string what = QFileInfo(c.file).fileName().toStdString();
        // A recorder of its own for each case, so the check for no records below covers just this
        // refused revert.
        ChangeRecorder recorder(document.get());
        QMDocument::FileError error;
        EXPECT_FALSE(document->revertToContentsOfPath(c.file, QMDocument::typeOfFileAtPath(c.file), &error)) << what;
        EXPECT_EQ(error.domain, QMDocument::errorDomain()) << what;
        EXPECT_EQ(error.code, c.code) << what;
        EXPECT_FALSE(error.detail.isEmpty()) << what;
        if (c.code == 2) {
            EXPECT_EQ(error.localizedDescription, "Document cannot be opened") << what;
            EXPECT_TRUE(error.localizedRecoverySuggestion.endsWith("\n\nDocument path:\n" + c.file)) << what;
            EXPECT_TRUE(error.localizedFailureReason.isEmpty()) << what;
        } else if (c.code == 3) {
            EXPECT_EQ(error.localizedDescription, "") << what;
            EXPECT_EQ(error.localizedFailureReason, "This document was created by a newer version of Quillmark.") << what;
            EXPECT_EQ(error.localizedRecoverySuggestion, "Please, update Quillmark to open this document.") << what;
        }
        EXPECT_EQ(document->archivedData(), before) << what;
        // A revert that stopped halfway could leave a change batch open or undo registration
        // switched off, and later edits would then go unreported or could not be undone.
        EXPECT_EQ(document->changeDepth(), 0u) << what;
        EXPECT_TRUE(document->undoManager()->isUndoRegistrationEnabled()) << what;
        EXPECT_TRUE(document->undoManager()->canUndo()) << what;
        EXPECT_EQ(document->filePath(), saved) << what;
        EXPECT_TRUE(recorder.records.empty()) << what;
        // The same file through the opening path, which must also refuse it; no error object is
        // passed here, as that argument is optional.
        EXPECT_EQ(QMDocument::makeDocumentWithContentsOfPath(c.file, QMDocument::typeOfFileAtPath(c.file)), nullptr)
            << what;
    }
    // Damaged files are logged for support.
    EXPECT_TRUE(qm::Logger::messages().join('\n').contains("Document cannot be opened"));

    // Reverting to the saved file drops what was changed since, and its undo steps.
    ChangeRecorder recorder(document.get());
    ASSERT_TRUE(document->revertToContentsOfPath(saved, QMDocument::flatType()));
    EXPECT_EQ(document->authorName(), "Ann");
    EXPECT_EQ(document->archivedData(), contentsOf(saved));
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_TRUE(document->undoManager()->isUndoRegistrationEnabled());
    EXPECT_EQ(document->changeDepth(), 0u);
    // Everything the revert replaces reaches observers as one change record, not as one per
    // property.
    EXPECT_EQ(recorder.records.size(), 1u);
}

// Packages come from anywhere: only their content file is read, so nothing else inside (a pipe,
// a huge file, folders nested deep) can hang or slow the read; a link inside is not followed,
// and a link to the package itself is.
TEST_F(QMDocumentFileTest, HostilePackagesAreRefusedWithoutHanging)
{
    const QString saved = path("Saved.quillmark");
    ASSERT_TRUE(sampleDocument()->writeToPath(saved, QMDocument::packageType()));
    const QString archive = saved + "/content.qmdoc";

    const QString withPipe = path("Pipe.quillmark");
    QDir().mkpath(withPipe);
    QFile::copy(archive, withPipe + "/content.qmdoc");
    // Opening a pipe for reading waits until someone writes to it, and nobody does here, so a
    // reader that visited each entry would never return.
    ASSERT_EQ(::mkfifo(QFile::encodeName(withPipe + "/QuickLook").constData(), 0600), 0);
    const QString withLink = path("Link.quillmark");
    QDir().mkpath(withLink);
    // The link points to a perfectly readable archive, so a refusal can only come from its being a
    // link.
    ASSERT_TRUE(QFile::link(archive, withLink + "/content.qmdoc"));
    const QString deep = path("Deep.quillmark");
    QString nested = deep;
    // The comparison includes the limit, so this makes one level more than the maximum depth; the
    // package still opens, as the nested folders are not visited.
    for (int i = 0; i <= qm::FileWrapper::kMaximumDepth; ++i)
        nested += "/d";
    QDir().mkpath(nested);
    QFile::copy(archive, deep + "/content.qmdoc");
    const QString linkToPackage = path("Alias.quillmark");
    ASSERT_TRUE(QFile::link(saved, linkToPackage));
    // A preview far larger than any document may be (sparse: it takes no room on disk).
    const QString huge = path("Huge.quillmark");
    QDir().mkpath(huge + "/QuickLook");
    QFile::copy(archive, huge + "/content.qmdoc");
    {
        QFile preview(huge + "/QuickLook/Thumbnail.png");
        ASSERT_TRUE(preview.open(QIODevice::WriteOnly));
        // 3 GiB. The cast comes before the shift because the result does not fit in a 32-bit int.
        ASSERT_TRUE(preview.resize(qint64(3) << 30));
    }
    const QString pipeContent = path("PipeContent.quillmark");
    QDir().mkpath(pipeContent);
    // Here the archive itself is a pipe, so it has to be recognised before it is opened for a
    // blocking read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeContent + "/content.qmdoc").constData(), 0600), 0);

    const struct Case {
        QString file;
        bool opens;
    } cases[] = {{withPipe, true},     {withLink, false},   {deep, true},
                 {linkToPackage, true}, {huge, true},       {pipeContent, false}};
    for (const auto &c : cases) {
        QMDocument::FileError error;
        auto opened = QMDocument::makeDocumentWithContentsOfPath(c.file, QMDocument::packageType(), &error);
        EXPECT_EQ(opened != nullptr, c.opens) << c.file.toStdString();
        if (!c.opens) {
            // Refusals may differ in their code, but none may come without one.
            EXPECT_NE(error.code, 0) << c.file.toStdString();
        }
    }
}

// Whichever step of a save the file system refuses, the earlier file stays as it was and no
// temporary is left beside it.
TEST_F(QMDocumentFileTest, FailedSavesKeepTheEarlierFile)
{
    for (const QString &type : {QMDocument::packageType(), QMDocument::flatType()}) {
        const QString file = path("Drawing");
        ASSERT_TRUE(sampleDocument("Old")->writeToPath(file, type));
        const QByteArray old = archiveAt(file);
        auto document = sampleDocument("New");
        int failing = 1;
        // Each round lets one more step pass before refusing the next, and the loop ends with the
        // first save that has fewer steps than that. The number of steps is thus found out by
        // running, not assumed.
        for (;; ++failing) {
            int step = 0;
            QStringList steps;
            // Called once per step with the step's name. A text refuses the step and becomes the
            // failure reason checked below; an empty string lets it go ahead.
            qm::FileWrapper::setWriteFaultForTesting([&](const QString &name, const QString &) {
                steps << name;
                return ++step == failing ? QStringLiteral("No space left on device") : QString();
            });
            QMDocument::FileError error;
            const bool saved = document->writeToPath(file, type, &error);
            // Fewer steps than the failing one means that the fault never fired, as with five
            // steps when the sixth was to fail, so this save must have succeeded.
            if (step < failing) { // every step passed
                EXPECT_TRUE(saved);
                break;
            }
            // The list has at least one name here, because the refused step was itself added
            // before it was refused.
            const std::string what = (type + " fails at " + steps.last()).toStdString();
            EXPECT_FALSE(saved) << what;
            EXPECT_EQ(error.code, QMDocument::kFileSystemError) << what;
            EXPECT_EQ(error.localizedDescription, "Document cannot be saved") << what;
            EXPECT_EQ(error.localizedFailureReason, "No space left on device") << what;
            EXPECT_EQ(archiveAt(file), old) << what;
            EXPECT_EQ(QMDocument::typeOfFileAtPath(file), type) << what;
            EXPECT_EQ(folderEntries(), QStringList{"Drawing"}) << what;
        }
        // A package is written in five steps (staging folder, package folder, archive, QuickLook
        // folder, swap), a flat file in one.
        EXPECT_EQ(failing - 1, type == QMDocument::packageType() ? 5 : 1);
        // The hook refers to locals of the rounds above, which are gone by now, and the next
        // layout's first save must go through without it.
        qm::FileWrapper::setWriteFaultForTesting({});
        EXPECT_EQ(archiveAt(file), document->archivedData());
        QDir(file).removeRecursively();
        QFile::remove(file);
    }
}

TEST_F(QMDocumentFileTest, SavingIntoAReadOnlyFolderKeepsTheEarlierFile)
{
    for (const QString &type : {QMDocument::packageType(), QMDocument::flatType()}) {
        const QString file = path("Drawing");
        ASSERT_TRUE(sampleDocument("Old")->writeToPath(file, type));
        const QByteArray old = archiveAt(file);
        auto document = sampleDocument("New");
        // The folder can still be listed and entered, but no entry can be created, renamed or
        // removed in it.
        ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Starts as true, so the check below passes only if the save really ran and reported
        // failure.
        bool saved = true;
        QMDocument::FileError error;
        const bool ran = runSubjectToFilePermissions([&] { saved = document->saveToPath(file, type, &error); });
        // Write permission comes back before anything is judged, because the skip below leaves the
        // test at once and both the removal at the end of the round and the cleanup of the
        // temporary folder need it.
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!ran)
            GTEST_SKIP() << "cannot give up the permission overrides of root";
        EXPECT_FALSE(saved);
        EXPECT_EQ(error.code, QMDocument::kFileSystemError);
        // The first letter is left out, so either way of capitalising the system's message is
        // accepted.
        EXPECT_TRUE(error.localizedFailureReason.contains("ermission denied")) << error.detail.toStdString();
        // The document had no file before, and a failed save must not make it adopt the path it
        // could not write.
        EXPECT_TRUE(document->filePath().isEmpty());
        EXPECT_EQ(archiveAt(file), old);
        EXPECT_EQ(folderEntries(), QStringList{"Drawing"});
        QDir(file).removeRecursively();
        QFile::remove(file);
    }
}

TEST_F(QMDocumentFileTest, OtherTypesAreNotWrittenButImported)
{
    auto document = sampleDocument();
    QMDocument::FileError error;
    EXPECT_FALSE(document->writeToPath(path("Drawing.svg"), "public.svg-image", &error));
    EXPECT_EQ(error.code, QMDocument::kFileSystemError);
    EXPECT_EQ(error.localizedFailureReason, "dataOfType is unimplemented");
    // The type is refused before anything touches the disk, so not even an empty file appears.
    EXPECT_TRUE(folderEntries().isEmpty());

    QByteArray imported;
    bool throws = false;
    // The importer has two parts: one decides by type whether it takes a file, the other fills a
    // new document from the file's bytes.
    QMDocument::setForeignFileImporter({
        [](const QString &type) { return type == "public.svg-image"; },
        [&](const QByteArray &data, const QString &, QMDocument &into) {
            // Switched on at the end of the test, to show that an exception from an importer turns
            // into a refused file with an error and does not reach the caller.
            if (throws)
                throw std::runtime_error("broken importer");
            imported = data;
            into.setProjectName("Imported");
        },
    });
    const QString svg = path("Picture.svg");
    write(svg, "<svg/>");
    auto opened = QMDocument::makeDocumentWithContentsOfPath(svg, "public.svg-image", &error);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(imported, "<svg/>");
    EXPECT_EQ(opened->projectName(), "Imported");
    // Our own files never reach the importer.
    ASSERT_TRUE(document->writeToPath(path("Own.qmvd"), QMDocument::flatType()));
    // Emptied first, so that finding it still empty proves that the importer was not called for
    // the document's own type.
    imported.clear();
    EXPECT_NE(QMDocument::makeDocumentWithContentsOfPath(path("Own.qmvd"), QMDocument::flatType()), nullptr);
    EXPECT_TRUE(imported.isEmpty());
    throws = true;
    EXPECT_EQ(QMDocument::makeDocumentWithContentsOfPath(svg, "public.svg-image", &error), nullptr);
    EXPECT_EQ(error.code, QMDocument::kDamagedFileError);
}

// The fuzz target's seeds are saved files; QM_WRITE_FUZZ_SEEDS=<folder> writes them afresh.
TEST_F(QMDocumentFileTest, SeedCorpusOpens)
{
    std::vector<std::pair<QString, QByteArray>> seeds;
    seeds.emplace_back("new.qmvd", QMDocument::makeDocument()->archivedData());
    seeds.emplace_back("sample.qmvd", sampleDocument()->archivedData());
    auto source = sampleDocument();
    // Has no version entry, so the oldest reading path is among the seeds too.
    seeds.emplace_back("legacy.qmvd", archive([&](qm::KeyedArchiver &a) {
                           a.encodeObject(qm::ArchiveValue(source->sharedLibrary()), "library");
                           a.encodeObject(qm::ArchiveValue::array({canvasValue(source->allCanvases().front())}),
                                          "canvases");
                           a.encodeInteger(50, "iosVersion");
                       }));
    // An unset variable reads as empty, and that is what selects checking instead of writing.
    const QByteArray target = qgetenv("QM_WRITE_FUZZ_SEEDS");
    const QDir corpus(target.isEmpty() ? QStringLiteral(QM_SOURCE_DIR "/fuzz/corpus/document_file")
                                       : QString::fromLocal8Bit(target));
    for (const auto &[name, data] : seeds) {
        if (!target.isEmpty()) {
            // The folder must already exist, since the helper only opens the file. In this mode
            // nothing is checked; the test passes once the seeds are written.
            write(corpus.filePath(name), data);
            continue;
        }
        QMDocument::FileError error;
        // Opens the stored file, not the bytes just built, so seeds written at an earlier time
        // have to stay readable when the format moves on.
        EXPECT_NE(QMDocument::makeDocumentWithContentsOfPath(corpus.filePath(name), QMDocument::flatType(), &error),
                  nullptr)
            << name.toStdString() << ": " << error.detail.toStdString();
    }
}

} // namespace
