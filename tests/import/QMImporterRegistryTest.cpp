/*
 * Checks how input finds its importer, from working out a type to the class that takes it or the
 * failure the delegate gets. A file, a pasteboard item or raw data is first given a type
 * identifier, and the registry then returns the first class in its order that supports that type.
 * Lookup tests fill the registry with fakes that cannot import, while the file, pasteboard and
 * document tests run the real bitmap importer. The registry is reached through static functions
 * and outlasts a test, so the fakes have to be removed after each one.
 */
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "common/ExternalTool.h"
#include "import/QMAdobeColorImporter.h"
#include "import/QMImageImporter.h"
#include "import/QMUniformTypes.h"
#include "platform/Pasteboard.h"

namespace {

using namespace importtest;

// Adds registry helpers to the import fixture. Tests that call registerAll() may look classes up
// but must not import the fakes' types, since those classes make no importer.
class QMImporterRegistryTest : public ImportTest {
protected:
    // A class that takes only its own type, registered at an order, for the lookups.
    static void registerFake(const QString &name, int order, const QString &mainUTI,
                             std::function<bool(const QString &)> supports = {})
    {
        // With no supports function the class goes by its main type alone. A class that takes a
        // second, unrelated type has to pass a function that accepts both.
        QMImporter::registerImporterClass({name, {}, order, mainUTI, std::move(supports),
                                           [](const QByteArray &, const QString &, QMDocument &) {
                                               // The null importer is enough for lookups, which
                                               // read the class entry and do not build anything.
                                               return QMImporter::Ptr();
                                           }});
    }
    // Runs after every test here, including those that registered no fakes, so unregistering an
    // absent name has to be harmless. A fake left behind would claim PDF or SVG in the next test
    // and hand it a null importer.
    void TearDown() override
    {
        for (const char *name : {"QMPSDImporter", "QMPDFImporter", "QMSVGImporter", "QMEPSImporter"})
            QMImporter::unregisterImporterClass(name);
        ImportTest::TearDown();
    }
    // The six classes of the registry, the other four standing in for the later importers.
    void registerAll()
    {
        // The orders 1 to 4 put the fakes ahead of the two real classes, which matters because
        // several of their types are images as well.
        registerFake("QMPSDImporter", 1, QMUniformTypes::photoshop());
        // The Illustrator type is tested separately, so that it is accepted whether or not it
        // conforms to PDF.
        registerFake("QMPDFImporter", 2, QMUniformTypes::pdf(), [](const QString &type) {
            return QMUniformTypes::conformsTo(type, QMUniformTypes::pdf())
                || QMUniformTypes::conformsTo(type, QMUniformTypes::illustrator());
        });
        registerFake("QMSVGImporter", 3, QMUniformTypes::svg());
        registerFake("QMEPSImporter", 4, QMUniformTypes::eps(), [](const QString &type) {
            return QMUniformTypes::conformsTo(type, QMUniformTypes::eps())
                || QMUniformTypes::conformsTo(type, QMUniformTypes::illustratorClipboard());
        });
    }
    // The base class's name as receiver searches the whole registry, while a subclass's name asks
    // that class alone. A failed lookup gives "none", so a mismatch prints a readable name instead
    // of a null pointer.
    static QString classFor(const QString &type, const QString &receiver = QMImporter::className())
    {
        const QMImporter::Class *found = QMImporter::importerSubclassForUTI(type, receiver);
        return found ? found->name : QStringLiteral("none");
    }
};

TEST_F(QMImporterRegistryTest, OrderDecidesBetweenOverlappingTypes)
{
    registerAll();
    std::vector<QString> names;
    for (const QMImporter::Class *c : QMImporter::importerSubclasses())
        names.push_back(c->name);
    // The list follows the order numbers, with the real colour and bitmap importers behind the
    // fakes. The bitmap importer has to be last, as it has the broadest main type.
    EXPECT_EQ(names, (std::vector<QString>{"QMPSDImporter", "QMPDFImporter", "QMSVGImporter", "QMEPSImporter",
                                           "QMAdobeColorImporter", "QMImageImporter"}));
    // Photoshop, SVG and EPS are images too, and are claimed before the bitmap importer.
    EXPECT_EQ(classFor(QMUniformTypes::photoshop()), "QMPSDImporter");
    EXPECT_EQ(classFor(QMUniformTypes::svg()), "QMSVGImporter");
    EXPECT_EQ(classFor(QMUniformTypes::eps()), "QMEPSImporter");
    // The next two types reach their classes through the supports functions, not through a main
    // type.
    EXPECT_EQ(classFor(QMUniformTypes::illustrator()), "QMPDFImporter");
    EXPECT_EQ(classFor(QMUniformTypes::illustratorClipboard()), "QMEPSImporter");
    EXPECT_EQ(classFor(QMUniformTypes::adobeColorSwatches()), "QMAdobeColorImporter");
    EXPECT_EQ(classFor("public.png"), "QMImageImporter");
    EXPECT_EQ(classFor("public.tiff"), "QMImageImporter");
    // A receiver restricts the lookup to itself.
    EXPECT_FALSE(QMImporter::isUTISupported(QMUniformTypes::pdf(), QMImageImporter::className()));
    // The same PDF type is taken once the lookup is open to the whole registry, so the refusal
    // above comes from the receiver.
    EXPECT_TRUE(QMImporter::isUTISupported(QMUniformTypes::pdf()));
    // The file-URL type comes first, followed by the main type of each class in registry order.
    EXPECT_EQ(QMImporter::supportedBaseUTIs(),
              (QStringList{"public.file-url", "com.adobe.photoshop-image", "com.adobe.pdf", "public.svg-image",
                           "com.adobe.encapsulated-postscript", "dyn.ah62d4rv4ge80c25t", "public.image"}));
}

TEST_F(QMImporterRegistryTest, ImagesOtherThanBitmapsNeverReachTheBitmapImporter)
{
    // No fakes are registered here, so the refusal is the bitmap importer's own and not the effect
    // of an earlier class. The general image type is refused too: it names no format, although it
    // is the class's main type.
    for (const QString &type : {QMUniformTypes::photoshop(), QMUniformTypes::svg(), QMUniformTypes::eps(),
                                QStringLiteral("public.image")})
        EXPECT_FALSE(QMImporter::isUTISupported(type, QMImageImporter::className())) << type.toStdString();
    EXPECT_TRUE(QMImporter::isUTISupported("public.jpeg", QMImageImporter::className()));
    EXPECT_FALSE(QMImporter::isUTISupported("public.jpeg", QMAdobeColorImporter::className()));
}

TEST_F(QMImporterRegistryTest, FirstSupportedType)
{
    const QString png = "public.png", url = QMImporter::fileURLUTI(), text = "public.utf8-plain-text";
    // A file URL is the last resort: PNG wins although the URL is listed first. The flag decides
    // whether the URL counts at all, and an empty string means that nothing matched.
    EXPECT_EQ(QMImporter::firstSupportedUTIFrom({url, text, png}, true), png);
    EXPECT_EQ(QMImporter::firstSupportedUTIFrom({text, url}, true), url);
    EXPECT_EQ(QMImporter::firstSupportedUTIFrom({text, url}, false), "");
    EXPECT_EQ(QMImporter::firstSupportedUTIFrom({text}, true), "");
    EXPECT_TRUE(QMImporter::containsFileURLUTI({text, url}));
}

// The registry's MIME types agree with file(1) for files of each kind.
TEST_F(QMImporterRegistryTest, MimeTypesAgreeWithFile)
{
    if (!qmtest::hasTool("file"))
        GTEST_SKIP() << "file(1) is not installed";
    // The length is passed because the bytes contain zeros; without it the array would end at the
    // first one. The same holds for the next array.
    QByteArray psd("8BPS\x00\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x10\x00\x00\x00\x10\x00\x08\x00\x03", 26);
    QByteArray aco("\x00\x01\x00\x01\x00\x00\xff\xff\x00\x00\x00\x00\x00\x00", 14);
    const std::vector<std::pair<QString, QByteArray>> files = {
        {"a.png", encoded(testPicture(4, 4), "png")},
        {"a.jpg", encoded(testPicture(4, 4, false), "jpeg")},
        {"a.gif", encoded(testPicture(4, 4, false), "gif")},
        {"a.tif", encoded(testPicture(4, 4), "tiff")},
        {"a.bmp", encoded(testPicture(4, 4, false), "bmp")},
        {"a.ico", encoded(testPicture(16, 16), "ico")},
        {"a.psd", psd},
        {"a.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n"},
        {"a.ai", "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n"},
        {"a.svg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>\n"},
        {"a.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nshowpage\n"},
        {"a.aco", aco},
        {"notes.txt", "Hello, file.\n"},
    };
    // Each sample is written under its own name, because the type can come from the extension as
    // well as the content. The file tool looks at the content, so agreement shows that the two
    // belong together.
    for (const auto &[name, bytes] : files) {
        const QString file = write(name, bytes);
        // The tool ends its answer with a newline, which has to go before the comparison.
        const QString oracle = QString::fromUtf8(qmtest::runTool("file", {"--brief", "--mime-type", file})).trimmed();
        const QString type = QMUniformTypes::typeOfFile(file);
        EXPECT_EQ(QMUniformTypes::mimeType(type), oracle) << name.toStdString() << " as " << type.toStdString();
    }
}

TEST_F(QMImporterRegistryTest, TypesOfFiles)
{
    // The content is not a JPEG at all, so a known extension decides by itself, whatever its case.
    EXPECT_EQ(QMUniformTypes::typeOfFile(write("Photo.JPEG", "x")), "public.jpeg");
    // Without a known extension the content decides.
    EXPECT_EQ(QMUniformTypes::typeOfFile(write("picture", encoded(testPicture(2, 2), "png"))), "public.png");
    // An unknown extension still yields a type: its description is the extension in capitals, and
    // it conforms to plain data.
    const QString odd = QMUniformTypes::typeOfFile(write("data.xyz", QByteArray("\x01\x02\x00\x03", 4)));
    EXPECT_EQ(QMImporter::descriptionOfUTI(odd), "XYZ");
    EXPECT_TRUE(QMUniformTypes::conformsTo(odd, QMUniformTypes::data()));
    EXPECT_EQ(QMUniformTypes::typeOfFile(write("readme", "Some words.\n")), "public.plain-text");
    // The extension alone is not enough here; a file that does not exist has no type.
    EXPECT_EQ(QMUniformTypes::typeOfFile(path("missing.png")), "");
    EXPECT_EQ(QMImporter::descriptionOfUTI("public.png"), "PNG");
    // A general type has no format name to show, so its description is empty.
    EXPECT_EQ(QMImporter::descriptionOfUTI("public.image"), "");
    EXPECT_TRUE(QMUniformTypes::conformsTo("public.png", "public.data"));
    EXPECT_FALSE(QMUniformTypes::conformsTo("public.data", "public.png"));
    // The empty type conforms to nothing, not even to itself, so a failed type lookup cannot pass
    // as a match.
    EXPECT_FALSE(QMUniformTypes::conformsTo("", ""));
}

TEST_F(QMImporterRegistryTest, UnsupportedFilesAndData)
{
    // The file is not on disk yet at this point, so the message is built from the URL and the type
    // alone.
    EXPECT_EQ(QMImporter::issueOfUnsupportedFile(url("notes.txt"), "public.plain-text").message(),
              "Cannot import TXT (notes.txt)");
    // With an empty URL there is no file name to put in brackets, and the subject is the type's
    // description.
    const QMImportIssue data = QMImporter::issueOfUnsupportedFile(QUrl(), "public.png");
    EXPECT_EQ(data.message(), "Cannot import PNG");
    EXPECT_EQ(data.subject(), "PNG");
    EXPECT_EQ(data.type(), "Unsupported File Type");
    EXPECT_EQ(data.level(), 4u);

    // The file has to exist now, or the failure would be about a missing file instead of its type.
    write("notes.txt", "text");
    auto delegate = recorder();
    EXPECT_FALSE(QMImporter::importURL(url("notes.txt"), *document, nullptr, {}, delegate));
    EXPECT_FALSE(QMImporter::importData("text", "public.plain-text", *document, nullptr, {}, delegate));
    finishImports();
    // Both calls share one delegate. The failures are the whole record: no sequence is started for
    // a refused input.
    EXPECT_EQ(delegate->messages, (std::vector<QString>{"failed Unsupported File Type: Cannot import TXT (notes.txt)",
                                                        "failed Unsupported File Type: Cannot import TXT"}));
}

// A URL that is not a file, a missing or unreadable file, a folder, a pipe and a file beyond the
// size limit get the failure instead of reaching an assertion, waiting for a writer or being
// read.
TEST_F(QMImporterRegistryTest, UrlsThatNameNoReadableFile)
{
    const QString locked = write("locked.png", encoded(testPicture(2, 2), "png"));
    // Taking all permissions away does not stop a privileged user, so the next line tries to open
    // the file and the case is added further down only if that fails.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    const bool readable = QFile(locked).open(QIODevice::ReadOnly); // root reads anyway
    QDir(folder.path()).mkdir("folder.png");
    // Opening a pipe for reading waits until something opens it for writing. Nothing does here, so
    // an import that opened it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.png")).constData(), 0666), 0);
    QFile large(path("large.png"));
    // One byte over the limit, which is the smallest size that must be refused. The length is set
    // by resizing, without writing 256 MB.
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(QMImporter::kMaximumFileSize + 1));
    large.close();
    struct Case {
        QUrl url;
        QString message;
    };
    // The system's own error text is looked up at run time, as its wording depends on the platform
    // and locale. A remote URL gets no reason after its name.
    std::vector<Case> cases = {
        {QUrl("https://example.com/logo.png"), "Cannot import PNG (logo.png)"},
        {url("missing.png"), "Cannot import PNG (missing.png): " + QString::fromLocal8Bit(std::strerror(ENOENT))},
        {url("folder.png"), "Cannot import PNG (folder.png): not a regular file"},
        {url("pipe.png"), "Cannot import PNG (pipe.png): not a regular file"},
        {url("large.png"), "Cannot import PNG (large.png): larger than 256 MB"},
    };
    if (!readable)
        cases.push_back({url("locked.png"),
                         "Cannot import PNG (locked.png): " + QString::fromLocal8Bit(std::strerror(EACCES))});
    // A new delegate for each case, so that a count of one message proves that the failure came
    // alone, without the start of a sequence.
    for (const Case &c : cases) {
        auto delegate = recorder();
        EXPECT_FALSE(QMImporter::importURL(c.url, *document, nullptr, {}, delegate));
        ASSERT_TRUE(delegate->failure) << c.url.toString().toStdString();
        EXPECT_EQ(delegate->failure->message(), c.message);
        EXPECT_EQ(delegate->messages.size(), 1u);
    }
    // The same through data of the file-URL type, as a pasteboard or a drop brings it.
    auto delegate = recorder();
    EXPECT_FALSE(QMImporter::importData("https://example.com/logo.png", QMImporter::fileURLUTI(), *document, nullptr,
                                        {}, delegate));
    ASSERT_TRUE(delegate->failure);
    EXPECT_EQ(delegate->failure->message(), "Cannot import PNG (logo.png)");
}

TEST_F(QMImporterRegistryTest, SeveralFilesSkipTheUnsupportedOnes)
{
    write("a.png", encoded(testPicture(2, 2), "png"));
    write("b.txt", "text");
    write("c.gif", encoded(testPicture(2, 2, false), "gif"));
    auto delegate = recorder();
    EXPECT_TRUE(QMImporter::importPaths({path("a.png"), path("b.txt"), path("c.gif")}, *document, nullptr, {}, delegate));
    finishImports();
    // The sequence counts two importers, not three paths, and the text file leaves no message
    // behind.
    EXPECT_EQ(delegate->outcome(), (std::vector<QString>{
                                       "willStartSequence 2",
                                       "willBegin PNG Image|a",
                                       "resultedInImage a new",
                                       "finishedWithIssues []",
                                       "willBegin GIF Image|c",
                                       "resultedInImage c new",
                                       "finishedWithIssues []",
                                       "didEndSequence",
                                   }));
    // With no usable path the call returns false and stays silent, unlike importURL(), which
    // reports a failure. A caller has to act on the return value to tell the user.
    auto silent = recorder();
    EXPECT_FALSE(QMImporter::importPaths({path("b.txt"), path("nothing.png")}, *document, nullptr, {}, silent));
    EXPECT_TRUE(silent->messages.empty());
}

TEST_F(QMImporterRegistryTest, PasteboardItems)
{
    const QByteArray png = encoded(testPicture(3, 2), "png");
    write("shot.png", png);
    qm::MemoryPasteboard board;
    board.declareTypes({QMImporter::fileURLUTI()});
    board.setString(url("shot.png").toString(), QMImporter::fileURLUTI());
    EXPECT_TRUE(QMImporter::isPasteboardSupported(board));
    EXPECT_TRUE(QMImporter::isPasteboardSupported(board, QMImageImporter::className()));
    // The URL is followed to its file: a PNG is no colour file, so the colour importer declines
    // the board.
    EXPECT_FALSE(QMImporter::isPasteboardSupported(board, QMAdobeColorImporter::className()));
    auto importers = QMImporter::importersFromPasteboard(board, *document);
    ASSERT_EQ(importers.size(), 1u);
    // The qualified call skips any override and reads the base class's title, which is the file
    // name with its extension.
    EXPECT_EQ(importers[0]->QMImporter::title(), "shot.png");

    // Declaring types again starts a new set of contents, so the PNG from above is no longer on
    // offer.
    board.declareTypes({"public.utf8-plain-text", QMImporter::fileURLUTI()});
    board.setString("words", "public.utf8-plain-text");
    board.setString(url("gone.png").toString(), QMImporter::fileURLUTI());
    EXPECT_FALSE(QMImporter::isPasteboardSupported(board)); // a file whose type cannot be told
    board.declareTypes({"public.utf8-plain-text"});
    board.setString("words", "public.utf8-plain-text");
    EXPECT_FALSE(QMImporter::isPasteboardSupported(board));
    EXPECT_TRUE(QMImporter::importersFromPasteboard(board, *document).empty());

    // The system clipboard speaks MIME. The first file of a list stays with the image data,
    // which wins; each further file is an item of its own.
    board.declareTypes({"text/uri-list", "image/png"});
    board.setData(png, "image/png");
    // The list has two entries, each ended by a carriage return and line feed. The first is joined
    // to the image data and the second stands alone, so two importers result and not three.
    board.setString(url("shot.png").toString() + "\r\n" + url("shot.png").toString() + "\r\n", "text/uri-list");
    EXPECT_EQ(QMImporter::importersFromPasteboard(board, *document).size(), 2u);
}

// The document offers Paste only for contents an importer takes, and hands them over.
TEST_F(QMImporterRegistryTest, DocumentHooks)
{
    // The board is shared with the document, so the test can change its contents later without
    // setting it again.
    auto board = std::make_shared<qm::MemoryPasteboard>();
    document->setPasteboard(board);
    board->declareTypes({"public.utf8-plain-text"});
    board->setString("words", "public.utf8-plain-text");
    EXPECT_FALSE(document->canPaste());
    board->declareTypes({"public.png"});
    board->setData(encoded(testPicture(3, 2), "png"), "public.png");
    EXPECT_TRUE(document->canPaste());
    // The selected canvas is where the paste goes; the graphic is looked for in its root group
    // below.
    desk->setSingleSelectedCanvas(canvas);
    EXPECT_TRUE(document->paste());
    finishImports();
    ASSERT_EQ(document->library()->images().size(), 1u);
    ASSERT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
    // Pasted data bring no file name to take a name from, so the graphic gets a general one.
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups()[0]->name(), "Picture");
    EXPECT_EQ(document->undoManager()->undoActionName(), "Import");

    // A file of a foreign type read as a document imports into it.
    auto opened = QMDocument::makeDocument();
    write("swatch.png", encoded(testPicture(5, 5), "png"));
    QMDocument::FileError error;
    EXPECT_TRUE(opened->readFromPath(path("swatch.png"), "public.png", &error));
    // Reading the document starts the import, and the library is checked once it has finished. No
    // delegate is passed in, so a failure is looked for on the document's progress controller.
    finishImports();
    ASSERT_EQ(opened->library()->images().size(), 1u);
    EXPECT_TRUE(QMImportProgressController::forDocument(*opened)->lastFailure() == std::nullopt);
}

} // namespace
