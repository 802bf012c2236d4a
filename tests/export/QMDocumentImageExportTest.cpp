/*
 * Exports a canvas's images into a temporary folder and judges the result from outside, by the
 * file names left there and by what ImageMagick and gifsicle read from the files. A test gives the
 * canvas its exporters, creates a ScopedExportUserInterface, whose log both plays the user's
 * answers and records alerts, questions and progress, and then calls exportImagesWithDestination.
 * Given a path, the export writes there; given std::nullopt, it asks the user interface for a
 * folder. The document, the canvas and the growing bar come from the SequenceTest fixture.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ExportUserInterfaceTestSupport.h"
#include "SequenceTestSupport.h"
#include "common/ExternalTool.h"
#include "common/QStringPrinting.h"
#include "export/QMExportProgressController.h"

namespace {

class ImageExportTest : public SequenceTest {
protected:
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }
    QStringList writtenFiles() const
    {
        QStringList names = QDir(folder.path()).entryList(QDir::Files);
        // A plain sort puts '.' before the digits, so growBar.gif comes ahead of growBar01.png,
        // the order in which the expected lists are built.
        names.sort();
        return names;
    }
    static QStringList frameNames(int count)
    {
        QStringList names;
        // Frames count from 1 and are padded to two digits: 1 gives growBar01.png, 10 gives
        // growBar10.png.
        for (int i = 1; i <= count; ++i)
            names << QStringLiteral("growBar%1.png").arg(i, 2, 10, QLatin1Char('0'));
        return names;
    }
    // The mean alpha (1 opaque) of an image file (a frame of a GIF with "[k]"), by ImageMagick.
    static double meanAlpha(const QString &file)
    {
        // Extracting the alpha turns it into grey levels, whose mean is the share of the picture
        // that the bar covers: 4 of 40 columns give 0.1. Text that is no number converts to 0, so
        // a failed run reads as fully transparent.
        return qmtest::runTool("/usr/bin/convert", {file, "-alpha", "extract", "-format", "%[fx:mean]", "info:"})
            .toDouble();
    }
};

} // namespace

TEST_F(ImageExportTest, SequencesAsImageMagickAndGifsicleSeeThem)
{
    // GTEST_SKIP returns from the test body, so nothing below runs unless all three tools are
    // present.
    for (const char *tool : {"/usr/bin/convert", "/usr/bin/identify", "/usr/bin/gifsicle"})
        if (!qmtest::hasTool(tool))
            GTEST_SKIP() << tool << " is not installed";
    // Both exporters take the bar from 4 to 40 in 10 frames, a step of (40 - 4) / 9 = 4 per frame.
    canvas->setExporters({sequence(10, 4, 40), gifSequence(10, 4, 40)});
    ScopedExportUserInterface ui;
    document->exportImagesWithDestination(folder.path());

    QStringList expected = frameNames(10);
    expected.prepend("growBar.gif");
    EXPECT_EQ(writtenFiles(), expected);
    EXPECT_TRUE(ui.log->alerts.empty());

    // Each PNG frame is 40 × 20 with alpha; the bar (the variable's width of 40) grows from 4 to 40.
    for (int i = 1; i <= 10; ++i) {
        const QString file = path(frameNames(10)[i - 1]);
        EXPECT_EQ(qmtest::runTool("/usr/bin/identify", {"-format", "%w %h %[channels]", file}), "40 20 srgba") << i;
        // Frame 1 expects 4 / 40 = 0.1 and frame 10 expects 40 / 40 = 1. Neighbouring frames
        // differ by 0.1, so a tolerance of 0.03 still catches a frame that is out of step.
        EXPECT_NEAR(meanAlpha(file), (4 + (i - 1) * 4.0) / 40, 0.03) << i;
    }
    const QByteArray info = qmtest::runTool("/usr/bin/gifsicle", {"--info", path("growBar.gif")});
    EXPECT_TRUE(info.contains("10 images")) << info.toStdString();
    EXPECT_TRUE(info.contains("loop forever")) << info.toStdString();
    EXPECT_EQ(info.count("delay 0.05s"), 10) << info.toStdString();
    // identify prints the format once per frame of a GIF; the newline keeps the ten sizes apart
    // for counting.
    EXPECT_EQ(qmtest::runTool("/usr/bin/identify", {"-format", "%w %h\n", path("growBar.gif")}).count("40 20\n"), 10);
    EXPECT_NEAR(meanAlpha(path("growBar.gif") + "[0]"), 0.1, 0.03);
    EXPECT_NEAR(meanAlpha(path("growBar.gif") + "[9]"), 1.0, 0.03);

    // What the sheet said: the canvas's name (not its identifier), then the writing.
    bool exporting = false, saving = false;
    for (const auto &[fraction, message] : ui.log->progressUpdates) {
        exporting = exporting || message == "Exporting Grow Bar";
        saving = saving || message == "Saving files";
        EXPECT_GE(fraction, 0);
        EXPECT_LE(fraction, 1);
    }
    EXPECT_TRUE(exporting && saving);
    EXPECT_EQ(ui.log->progressUpdates.back().first, 1.0);
    EXPECT_EQ(ui.log->sheetsShown, 1);
    EXPECT_EQ(ui.log->sheetsHidden, 1);
}

TEST_F(ImageExportTest, CancelIsStickyWritesNothingAndTheNextExportStartsAfresh)
{
    canvas->setExporters({sequence(10, 4, 40)});
    ScopedExportUserInterface ui;
    ui.log->cancelAtQuestion = 3; // before the sequence's second frame
    document->exportImagesWithDestination(folder.path());
    // One frame had been generated when the cancel came, so the empty folder shows that finished
    // frames are not written either.
    EXPECT_TRUE(writtenFiles().isEmpty());
    EXPECT_EQ(ui.log->sheetsHidden, 1);
    EXPECT_TRUE(ui.log->alerts.empty());
    auto *cancelled = dynamic_cast<QMExportProgressController *>(document->exportProgressController());
    ASSERT_TRUE(cancelled);
    ui.log->cancelAtQuestion = 0; // the sheet resets; the controller stays cancelled
    EXPECT_TRUE(cancelled->exportShouldCancel());

    // A Stylebook export after it talks to a controller of its own.
    QMDocument::ExportServices services = QMDocument::exportServices();
    // Only the stylebook service is replaced in the copy; the other services go back as they were.
    services.stylebookResources = [](QMDocument &, bool, bool) {
        return QMDocument::ExportResources{{QStringLiteral("Kit.h"), "header"}};
    };
    QMDocument::setExportServices(services);
    document->exportStylebookWithDestination(folder.path());
    EXPECT_EQ(writtenFiles(), QStringList({"Kit.h"}));
    // Kit.h has to go, or the last comparison of the folder would find it among the frames.
    QFile::remove(path("Kit.h"));

    document->exportImagesWithDestination(folder.path());
    EXPECT_NE(document->exportProgressController(), cancelled);
    EXPECT_EQ(writtenFiles(), frameNames(10));
}

TEST_F(ImageExportTest, FilesOfOneNameAreReportedAndNeitherIsWritten)
{
    struct Case {
        const char *what;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"a PNG exporter with the suffix of a frame number",
         [&] {
             // The suffix 01 makes this single image growBar01.png, the name of the sequence's
             // first frame.
             canvas->setExporters(
                 {sequence(10, 4, 40), QMCanvasExporter::exporterWithSuffix<QMCanvasExporterPNG>("01", 1, 0)});
         }},
        {"another canvas whose name ends where the frame number begins",
         [&] {
             // Here the clash spans two canvases: growBar0 with the suffix 1 is growBar01.png
             // again. The added canvas stays in the document, so a case placed after this one
             // would export it too.
             canvas->setExporters({sequence(10, 4, 40)});
             auto other = addCanvasTo(*document->desks().front(), QStringLiteral("growBar0"), qm::Size(10, 10));
             other->setExporters({QMCanvasExporter::exporterWithSuffix<QMCanvasExporterPNG>("1", 1, 0)});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // removeRecursively deletes the folder itself as well, so it is made anew before the next
        // export.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        c.arrange();
        ScopedExportUserInterface ui;
        document->exportImagesWithDestination(folder.path());
        QStringList expected = frameNames(10);
        // Both claimants of growBar01.png are dropped, while frames 02 to 10 are still written.
        expected.removeFirst();
        EXPECT_EQ(writtenFiles(), expected);
        ASSERT_EQ(ui.log->alerts.size(), 1u);
        EXPECT_TRUE(ui.log->alerts[0].second.contains("growBar01.png")) << ui.log->alerts[0].second.toStdString();
    }
}

TEST_F(ImageExportTest, TheOverwriteQuestionNamesTheImagesThatExist)
{
    // At scale 2 the 40 × 20 canvas becomes an 80 × 40 PNG, which tells the new file from the
    // empty one made below.
    canvas->setExporters({gifSequence(3, 4, 40), QMCanvasExporter::exporterWithSuffix<QMCanvasExporterPNG>("", 2, 0)});
    QFile existing(path("growBar.png"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    ScopedExportUserInterface ui;
    ui.log->folderToChoose = folder.path();
    ui.log->replaceAnswer = false;
    document->exportImagesWithDestination(std::nullopt);
    // The export would write two files, but only the PNG exists, so one question is asked and it
    // leaves out the GIF.
    ASSERT_EQ(ui.log->questions.size(), 1u);
    EXPECT_EQ(ui.log->questions[0].second, "The file \u201CgrowBar.png\u201D already exists in directory \u201C"
                                               + folder.path() + "\u201D. Do you want to replace it?");
    // A refusal ends the export before the progress sheet appears, and the GIF, which had no
    // conflict, is not written either.
    EXPECT_EQ(writtenFiles(), QStringList({"growBar.png"}));
    EXPECT_EQ(ui.log->sheetsShown, 0);

    ui.log->replaceAnswer = true;
    document->exportImagesWithDestination(std::nullopt);
    EXPECT_EQ(writtenFiles(), QStringList({"growBar.gif", "growBar.png"}));
    EXPECT_EQ(qmtest::runTool("/usr/bin/identify", {"-format", "%w %h", path("growBar.png")}), "80 40");
}
