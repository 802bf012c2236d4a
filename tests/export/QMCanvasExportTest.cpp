/*
 * Checks how a canvas turns its list of exporters into named files, how clashing names are refused
 * and how the files reach the disk. The exporters yield a map from relative path to bytes,
 * mergeExportedResources joins the maps of several canvases, and QMExportWriter saves such a map
 * below a folder. A recording delegate notes the progress calls and the problems and can answer
 * the cancel question with yes, so the tests check the order of calls as well as the files. A last
 * test covers the conversion of generated code into the same kind of map.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ExportTestSupport.h"
#include "export/QMExportWriter.h"
#include "export/QMExportedCode.h"

namespace {

class CanvasExportTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        canvas->setName(QStringLiteral("Tile"));
        setCanvasSize(20, 10);
        addRect(qm::Rect(2, 2, 10, 5), color(1, 0, 0));
    }
};

} // namespace

TEST_F(CanvasExportTest, ACanvasRunsItsExportersInOrderAndMergesTheirFiles)
{
    canvas->setExporters({exporter<QMCanvasExporterPNG>(QStringLiteral(""), 1),
                          exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 2),
                          exporter<QMCanvasExporterPDF>(QStringLiteral(""), 1)});
    EXPECT_TRUE(canvas->hasValidExporters());
    // The names are available before anything has been exported.
    EXPECT_EQ(canvas->exportedURLs(), (QStringList{"tile.png", "tile@2x.png", "tile.pdf"}));
    RecordingExporterDelegate delegate;
    const QMExportResources files = canvas->exportedResourcesUsingRenderer(*exportRenderer(), &delegate);
    EXPECT_EQ(files.size(), 3u);
    EXPECT_EQ(files.count(QStringLiteral("tile@2x.png")), 1u);
    // One opening call carries the number of exporters. Each exporter then asks about cancelling
    // before it announces its frames, and a single closing call follows the last one.
    EXPECT_EQ(delegate.calls, (std::vector<QString>{"canvas Tile 3", "cancel?", "frames 1", "frame", "end exporter",
                                                    "cancel?", "frames 1", "frame", "end exporter", "cancel?",
                                                    "frames 1", "frame", "end exporter", "end canvas"}));
    EXPECT_TRUE(delegate.problems.empty());
}

TEST_F(CanvasExportTest, ACancelStopsBeforeTheNextExporterWithNothing)
{
    canvas->setExporters({exporter<QMCanvasExporterPNG>(QStringLiteral(""), 1),
                          exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 2)});
    RecordingExporterDelegate delegate;
    // The first question passes and the second cancels. The first PNG is finished by then, yet the
    // result is empty and the closing canvas call is missing.
    delegate.cancelAfterQuestions = 1;
    EXPECT_TRUE(canvas->exportedResourcesUsingRenderer(*exportRenderer(), &delegate).empty());
    EXPECT_EQ(delegate.calls, (std::vector<QString>{"canvas Tile 2", "cancel?", "frames 1", "frame", "end exporter",
                                                    "cancel?"}));
}

TEST_F(CanvasExportTest, TwoExportersOfOneFileNameWriteNeither)
{
    // Equal names from unequal exporters: scale 2 and scale 3 both named "@2x".
    canvas->setExporters({exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 2),
                          exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 3),
                          exporter<QMCanvasExporterPNG>(QStringLiteral("@2x"), 4),
                          exporter<QMCanvasExporterPNG>(QStringLiteral(""), 1)});
    RecordingExporterDelegate delegate;
    const QMExportResources files = canvas->exportedResourcesUsingRenderer(*exportRenderer(), &delegate);
    EXPECT_EQ(files.size(), 1u);
    EXPECT_EQ(files.count(QStringLiteral("tile.png")), 1u);
    // Three exporters share the name, but the problem is reported once.
    ASSERT_EQ(delegate.problems.size(), 1u);
    EXPECT_TRUE(delegate.problems[0].contains(QStringLiteral("tile@2x.png")));

    // A canvas of the same name has the same identifier, so the same file names: across
    // canvases the caller's list of refused names carries on.
    auto other = addCanvas(QStringLiteral("Tile"), qm::Size(5, 5));
    ASSERT_EQ(other->identifier(), canvas->identifier());
    std::set<QString> refused;
    QMExportResources all;
    for (QMCanvas *each : {canvas.get(), other.get()})
        QMCanvas::mergeExportedResources(all, each->exportedResourcesUsingRenderer(*exportRenderer({canvas.get(), other.get()}),
                                                                                   nullptr, &refused),
                                         refused, nullptr);
    EXPECT_TRUE(all.empty()) << "tile.png from both canvases, tile@2x.png refused in the first";
    // The first name is still refused from the loop above, and the second would climb out of the
    // export folder.
    QMCanvas::mergeExportedResources(all, {{QStringLiteral("tile@2x.png"), "y"}, {QStringLiteral("../escape.png"), "z"}},
                                     refused, &delegate);
    EXPECT_TRUE(all.empty());
}

TEST_F(CanvasExportTest, TheWriterMakesSubfoldersKeepsInsideTheFolderAndStopsOnCancel)
{
    // The export folder sits in a fresh folder of its own, so that "../c.png" would land there.
    QTemporaryDir outer;
    ASSERT_TRUE(QDir(outer.path()).mkdir(QStringLiteral("export")));
    const QDir dir(outer.filePath(QStringLiteral("export")));
    QTemporaryDir elsewhere;
    // The path link/d.png has no ".." in it; that it leaves the folder only shows once the link is
    // resolved.
    ASSERT_TRUE(QFile::link(elsewhere.path(), dir.filePath(QStringLiteral("link"))));
    const QMExportResources files = {{QStringLiteral("a.png"), "1"},
                                     {QStringLiteral("images/deep/b.png"), "2"},
                                     {QStringLiteral("../c.png"), "3"},
                                     {QStringLiteral("link/d.png"), "4"}};
    RecordingExporterDelegate delegate;
    const QMExportWriter::Result result = QMExportWriter::writeResources(files, dir.path(), &delegate);
    // Refused paths count as problems and not as a failure: the other two files are written and
    // the run still completes.
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.written, 2);
    EXPECT_TRUE(QFile::exists(dir.filePath("a.png")));
    EXPECT_TRUE(QFile::exists(dir.filePath("images/deep/b.png")));
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).absoluteFilePath("../c.png")));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_EQ(delegate.problems.size(), 2u);

    RecordingExporterDelegate cancelling;
    cancelling.cancelAfterQuestions = 1;
    QTemporaryDir second;
    const auto stopped = QMExportWriter::writeResources({{"x.png", "1"}, {"y.png", "2"}}, second.path(), &cancelling);
    EXPECT_FALSE(stopped.completed);
    EXPECT_EQ(stopped.written, 1);
    // The file saved before the cancel stays counted, and the closing call comes even so, unlike
    // in the cancelled canvas export above.
    EXPECT_EQ(cancelling.calls, (std::vector<QString>{"save 2", "cancel?", "saved", "cancel?", "end saving"}));

    // A file where a folder should be: the writing stops with the alert's texts.
    QTemporaryDir third;
    QFile blocker(third.filePath("images"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Also shows that the writer accepts a null delegate.
    const auto failed = QMExportWriter::writeResources({{"images/a.png", "1"}}, third.path(), nullptr);
    EXPECT_FALSE(failed.completed);
    EXPECT_EQ(failed.message, QStringLiteral("Unable to create directory."));
    EXPECT_TRUE(failed.informativeText.endsWith(QStringLiteral("Export has been aborted.")));
}

TEST_F(CanvasExportTest, StylebookResourcesKeepOnlyListedExtensions)
{
    const QMCodeResources code = {{QStringLiteral("A.m"), QStringLiteral("ä")}, {QStringLiteral("A.h"), QStringLiteral("h")},
                                  {QStringLiteral("img.png"), QByteArray("png")}, {QStringLiteral("notes.txt"), QStringLiteral("t")},
                                  {QStringLiteral("x.svg"), QStringLiteral("<svg/>")}};
    const QMExportResources both = QMExportedCode::dataOfResources(code, true, true);
    EXPECT_EQ(both.size(), 4u);
    // Text is stored as UTF-8, so the one character ä becomes two bytes.
    EXPECT_EQ(both.at(QStringLiteral("A.m")), QByteArray("\xc3\xa4"));
    // The two flags select separate groups, of 1 and 3 files, which add up to the 4 found with
    // both set. The fifth file belongs to neither.
    EXPECT_EQ(QMExportedCode::dataOfResources(code, false, true).size(), 1u);
    EXPECT_EQ(QMExportedCode::dataOfResources(code, true, false).size(), 3u);
}
