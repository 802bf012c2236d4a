// The driver in this process: what the executable's table cannot reach.
#include <memory>
#include <stdexcept>

#include <QFile>
#include <QStringList>

#include "canvas/render/QMRenderers.h"
#include "cli/QMRunCommandLineCodeGeneration.h"
#include "codegen/core/QMCode.h"
#include "import/ImportTestSupport.h"
#include "import/QMUniformTypes.h"
#include "codegen/objc/QMCodeIOSObjectiveC.h"
#include "import/pdf/PDFRenderTestSupport.h"
#include "import/pdf/QMEPSImporter.h"
#include "import/pdf/QMPDFImporter.h"
#include "import/svg/QMSVGImporter.h"
#include "platform/Logger.h"

namespace {

constexpr int kIOSObjectiveC = 2;

class CommandLineDriverTest : public importtest::ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        QMSVGImporter::registerImporterClass();
        QMRenderers::install();
        qm::Logger::setEchoEnabled(false);
        qm::Logger::clear();
        write(QStringLiteral("drawing.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"120\">"
                                             "<rect x=\"10\" y=\"10\" width=\"100\" height=\"50\" fill=\"#336699\"/></svg>");
    }
    void TearDown() override
    {
        QMRenderers::uninstall();
        qm::Logger::setEchoEnabled(true);
        ImportTest::TearDown();
    }

    QString source() const { return path(QStringLiteral("drawing.svg")); }
    QString code() const { return path(QStringLiteral("code.m")); }
    QString preview() const { return path(QStringLiteral("preview.png")); }
    QStringList complete() const
    {
        return {QStringLiteral("quillmark"), QStringLiteral("quorbelvisk"), QStringLiteral("-s"), source(),
                QStringLiteral("-cd"), code(), QStringLiteral("-pd"), preview()};
    }
};

TEST_F(CommandLineDriverTest, WithoutTheTriggerWordAnswersOneAndSaysNothing)
{
    // This test program's own arguments hold no trigger word.
    EXPECT_EQ(QMRunCommandLineCodeGeneration(), 1);
    // Nothing is parsed, so a bad value says nothing either.
    QStringList arguments = complete();
    arguments.removeAll(QStringLiteral("quorbelvisk"));
    arguments << QStringLiteral("-t") << QStringLiteral("nonsense");
    EXPECT_EQ(QMRunCommandLineCodeGeneration(arguments), 1);
    EXPECT_EQ(qm::Logger::messages(), QStringList());
    EXPECT_FALSE(QFile::exists(code()));
    EXPECT_FALSE(QFile::exists(preview()));
}

TEST_F(CommandLineDriverTest, AnExceptionDuringTheRunIsReportedAsError)
{
    const QMCode::Maker kept = QMCode::registeredMaker(kIOSObjectiveC);
    QMCode::registerMaker(kIOSObjectiveC, [](const QMCode::Request &) -> std::shared_ptr<QMCode> {
        // Messages stay on one line whatever the exception says.
        throw std::runtime_error("the generator\nbroke down");
    });
    const int status = QMRunCommandLineCodeGeneration(complete());
    QMCode::registerMaker(kIOSObjectiveC, kept);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(qm::Logger::messages(), QStringList{QStringLiteral("Error: the generator broke down")});
    EXPECT_FALSE(QFile::exists(code()));
    EXPECT_FALSE(QFile::exists(preview()));
}

// A refused run hands its one line alone to the message handler, whatever the import said on
// the way; the handler before the run is back afterwards.
TEST_F(CommandLineDriverTest, ARefusedRunHandsOnItsLineAlone)
{
    static QStringList seen;
    seen.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { seen << text; });
    qm::Logger::setEchoEnabled(true);
    QStringList arguments = complete();
    arguments[3] = write(QStringLiteral("damaged.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect");
    EXPECT_EQ(QMRunCommandLineCodeGeneration(arguments), 1);
    const QStringList refused = seen;
    seen.clear();
    qWarning("after the run");
    qInstallMessageHandler(previous);

    ASSERT_EQ(refused.size(), 1) << qPrintable(refused.join('\n'));
    EXPECT_TRUE(refused.front().startsWith(QLatin1String("Import error: Could not parse SVG file: ")));
    EXPECT_GT(qm::Logger::messages().size(), 1);
    EXPECT_EQ(seen, QStringList{QStringLiteral("after the run")});
}

// Documents of pages (PDF, Illustrator, EPS) give the code and preview of their first page,
// drawn as poppler draws that page; a damaged PDF ends the run with the importer's message.
TEST_F(CommandLineDriverTest, DocumentsOfPagesGiveTheirFirstPage)
{
    QMRegisterPageImporters();
    QMCodeIOSObjectiveC::install();
    const QByteArray postScript = "%!PS-Adobe-3.0\n<< /PageSize [160 100] >> setpagedevice\n"
                                  "0.2 0.4 0.8 setrgbcolor 20 15 80 50 rectfill\n"
                                  "0.9 0.3 0.1 setrgbcolor 4 setlinewidth 10 90 moveto 150 10 lineto stroke\n"
                                  "showpage\n0 1 0 setrgbcolor 0 0 50 50 rectfill showpage\n";
    const QByteArray pdf = pdftest::ghostscriptPDF(postScript);
    ASSERT_FALSE(pdf.isEmpty());
    const QByteArray eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 160 100\n"
                           "0.2 0.4 0.8 setrgbcolor 20 15 80 50 rectfill\n"
                           "0.9 0.3 0.1 setrgbcolor 4 setlinewidth 10 90 moveto 150 10 lineto stroke\n";
    const QImage expected = pdftest::popplerRendered(pdf, 72);
    ASSERT_EQ(expected.size(), QSize(160, 100));
    for (const auto &[name, bytes] : {std::pair{"report.pdf", pdf}, std::pair{"drawing.ai", pdf}, std::pair{"logo.eps", eps}}) {
        SCOPED_TRACE(name);
        QStringList arguments = complete();
        arguments[3] = write(QLatin1String(name), bytes);
        QFile::remove(code());
        qm::Logger::clear();
        ASSERT_EQ(QMRunCommandLineCodeGeneration(arguments), 0) << qPrintable(qm::Logger::messages().join('\n'));
        QFile file(code());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains("UIBezierPath"));
        const QImage drawn = QImage(preview()).convertToFormat(QImage::Format_RGB32);
        EXPECT_LT(pdftest::differingShare(drawn, expected), 0.01);
    }
    QStringList arguments = complete();
    arguments[3] = write(QStringLiteral("damaged.pdf"), pdf.left(pdf.size() / 3));
    QFile::remove(code());
    QFile::remove(preview());
    qm::Logger::clear();
    EXPECT_EQ(QMRunCommandLineCodeGeneration(arguments), 1);
    EXPECT_TRUE(qm::Logger::messages().contains("Import error: Could not open the file as PDF."))
        << qPrintable(qm::Logger::messages().join('\n'));
    EXPECT_FALSE(QFile::exists(code()));
}

} // namespace

// The executable hands a source to the program of page documents by its type alone: the types
// it names are exactly those the page importers take, before any other importer.
TEST_F(CommandLineDriverTest, PageDocumentTypesAreThoseThePageImportersTake)
{
    QMRegisterPageImporters();
    for (const QString &type :
         {QMUniformTypes::pdf(), QMUniformTypes::illustrator(), QMUniformTypes::eps(), QMUniformTypes::illustratorClipboard(),
          QStringLiteral("com.adobe.postscript"), QStringLiteral("public.svg-image"), QStringLiteral("public.png"),
          QStringLiteral("com.adobe.photoshop-image"), QStringLiteral("public.data")}) {
        SCOPED_TRACE(qPrintable(type));
        const QMImporter::Class *importer = QMImporter::importerSubclassForUTI(type);
        const bool byRegistry = importer && (importer->name == QMPDFImporter::className()
                                             || importer->name == QMEPSImporter::className());
        EXPECT_EQ(QMIsPageDocumentType(type), byRegistry);
    }
}
