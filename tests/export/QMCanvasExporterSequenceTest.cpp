#include <cmath>

#include <QFile>

#include "SequenceTestSupport.h"
#include "common/ExternalTool.h"
#include "document/QMCanvasExporterDelegate.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// The problems an exporter reported, and a cancel from a given question on.
class ProblemRecorder : public QMCanvasExporterDelegate {
public:
    QStringList problems;
    int frames = -1;
    int ends = 0;
    void willUseExporterWithFrames(int n) override { frames = n; }
    void didEndUsingExporter() override { ++ends; }
    void exportDidReportProblem(const QString &message) override { problems << message; }
};

QByteArray archiveOf(const std::shared_ptr<qm::Archivable> &object)
{
    return qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(object));
}

std::shared_ptr<QMCanvasExporterSequence> sequenceFromArchive(const QByteArray &data)
{
    return qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMCanvasExporterSequence>();
}

// The archive after a Python script changed its root object `r` (plistlib; `o` the objects).
QByteArray editedByPython(const QByteArray &data, const QString &script)
{
    QString errors;
    const QByteArray out = qmtest::runTool(
        "python3",
        {"-c", "import plistlib,sys\np=plistlib.loads(sys.stdin.buffer.read()); o=p['$objects']\n"
               "r=o[p['$top']['root'].data]\n"
               + script + "\nsys.stdout.buffer.write(plistlib.dumps(p, fmt=plistlib.FMT_BINARY))"},
        data, &errors);
    EXPECT_FALSE(out.isEmpty()) << errors.toStdString();
    return out;
}

} // namespace

TEST_F(SequenceTest, FrameValuesAndNamesFollowTheEasingOverTheRange)
{
    struct Case {
        const char *what;
        std::int64_t frames;
        double minimal, maximal;
        int easing;
        std::vector<double> values; // frames 0, 1, …, or first, second and last when shorter
        QString firstName, lastName;
    };
    const double ninth = 100.0 / 9;
    const std::vector<Case> cases = {
        {"linear over 3", 3, 0, 100, 0, {0, 50, 100}, "GrowBar1.png", "GrowBar3.png"},
        {"ease in over 3", 3, 0, 100, 1, {0, 25, 100}, "GrowBar1.png", "GrowBar3.png"},
        {"ease out over 3", 3, 0, 100, 2, {0, 75, 100}, "GrowBar1.png", "GrowBar3.png"},
        {"ease in and out over 3", 3, 0, 100, 3, {0, 50, 100}, "GrowBar1.png", "GrowBar3.png"},
        {"an unknown easing is linear", 3, 0, 100, 9, {0, 50, 100}, "GrowBar1.png", "GrowBar3.png"},
        {"ease in and out over 5", 5, 0, 100, 3, {0, 12.5, 50, 87.5, 100}, "GrowBar1.png", "GrowBar5.png"},
        {"backwards", 3, 100, 0, 0, {100, 50, 0}, "GrowBar1.png", "GrowBar3.png"},
        {"9 frames", 9, 0, 8, 0, {0, 1, 8}, "GrowBar1.png", "GrowBar9.png"},
        {"10 frames", 10, 0, 100, 0, {0, ninth, 100}, "GrowBar01.png", "GrowBar10.png"},
        {"100 frames", 100, 0, 99, 0, {0, 1, 99}, "GrowBar001.png", "GrowBar100.png"},
        {"one frame shows the minimal value", 1, 7, 9, 1, {7}, "GrowBar1.png", "GrowBar1.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = sequence(c.frames, c.minimal, c.maximal, c.easing);
        const bool full = std::int64_t(c.values.size()) == c.frames;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            const std::int64_t k = full || i + 1 < c.values.size() ? std::int64_t(i) : c.frames - 1;
            EXPECT_NEAR(s->valueOfFrame(k), c.values[i], 1e-9) << "frame " << k;
        }
        // The ends are exact.
        EXPECT_EQ(s->valueOfFrame(0), c.minimal);
        if (c.frames > 1)
            EXPECT_EQ(s->valueOfFrame(c.frames - 1), c.maximal);
        const QStringList names = s->urlsForCanvas(*canvas);
        ASSERT_EQ(names.size(), c.frames);
        EXPECT_EQ(names.front(), c.firstName);
        EXPECT_EQ(names.back(), c.lastName);
    }
    const auto tenAt2x = sequence(10, 0, 1, 0, QStringLiteral("@2x"), 2);
    EXPECT_EQ(tenAt2x->urlsForCanvas(*canvas).front(), "GrowBar01@2x.png");
    EXPECT_EQ(tenAt2x->filenameForCanvasName("GrowBar"), "GrowBar##@2x.png");
    EXPECT_EQ(tenAt2x->extension(), "##.png");
    EXPECT_EQ(tenAt2x->extensionForPopover(), ".png");
}

TEST_F(SequenceTest, FrameCountsAreBoundedAndSequencesCopyTheirFrameExporter)
{
    const auto s = sequence(10, 0, 1);
    for (std::int64_t n : {std::int64_t(0), std::int64_t(-3), std::int64_t(10'001), std::int64_t(1'000'000'000'000)})
        EXPECT_EQ(s->exporterByChangingNumberOfFrames(n), nullptr) << n;
    for (std::int64_t n : {std::int64_t(1), std::int64_t(10'000)}) {
        auto changed = std::dynamic_pointer_cast<QMCanvasExporterSequence>(s->exporterByChangingNumberOfFrames(n));
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->numberOfFrames(), n);
        EXPECT_TRUE(changed->isValid());
    }
    EXPECT_EQ(s->exporterByChangingMinimalValue(std::nan("")), nullptr);
    EXPECT_EQ(s->exporterByChangingMaximalValue(INFINITY), nullptr);

    const auto copy = s->copy();
    EXPECT_NE(copy->frameExporter(), s->frameExporter());
    EXPECT_TRUE(copy->frameExporter()->isEqualToExporter(*s->frameExporter()));
    EXPECT_FALSE(copy->isEqualToExporter(*s)); // no value equality
    EXPECT_EQ(copy->variable(), grow);
    const auto suffixed = std::dynamic_pointer_cast<QMCanvasExporterSequence>(s->exporterByChangingSuffix("@3x"));
    ASSERT_TRUE(suffixed);
    EXPECT_EQ(suffixed->suffix(), "@3x");
    EXPECT_EQ(s->suffix(), "");

    const auto gif = gifSequence(10, 0, 1);
    EXPECT_EQ(gif->filenameForCanvasName("GrowBar"), "GrowBar.gif");
    EXPECT_EQ(gif->copy()->archiveClassName(), "QMCanvasExporterSequenceGIF");
    EXPECT_EQ(gif->defaultSuffix(), "");
}

TEST_F(SequenceTest, WithoutItsVariableASequenceNamesAndExportsNothing)
{
    const auto png = sequence(4, 0, 1);
    const auto gif = gifSequence(4, 0, 1);
    canvas->setExporters({png, gif});
    resetUndo(*document);
    EXPECT_TRUE(canvas->usedLibraryItems().contains(grow));

    // Deleted from the library: the canvas swaps its sequences for ones without a variable.
    document->library()->removeLibraryItem(grow);
    for (const auto &exporter : canvas->exporters()) {
        const auto *s = dynamic_cast<const QMCanvasExporterSequence *>(exporter.get());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->variable(), nullptr);
        EXPECT_FALSE(s->isValid());
        EXPECT_TRUE(s->usedLibraryItems().empty());
    }
    EXPECT_TRUE(canvas->exportedURLs() == QStringList({"GrowBar.gif"}));
    ProblemRecorder recorder;
    for (const auto &exporter : canvas->exporters())
        EXPECT_TRUE(dynamic_cast<const QMCanvasExporterSequence &>(*exporter)
                        .resourcesForCanvas(*canvas, *document->renderer(), &recorder)
                        .empty());
    EXPECT_EQ(recorder.frames, -1); // not a word to the delegate
    // Even where the canvas did not swap it (an undo record holding it), a sequence whose
    // variable left the library reads as none.
    EXPECT_EQ(png->variable(), nullptr);

    // Replaced by another number parameter, sequences follow it; by an ordinary one, none.
    document->undoManager()->undo();
    ASSERT_EQ(png->variable(), grow);
    struct Case {
        int usage;
        bool follows;
    };
    for (const Case &c : {Case{QMLibraryItemUsageParameter, true}, Case{QMLibraryItemUsageOrdinary, false}}) {
        const auto replacement = numberVariable(QStringLiteral("steps%1").arg(c.usage), c.usage);
        canvas->setExporters({png});
        document->library()->replaceLibraryItem(grow, replacement);
        const auto *s = dynamic_cast<const QMCanvasExporterSequence *>(canvas->exporters().front().get());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->variable(), c.follows ? replacement : nullptr) << c.usage;
        document->undoManager()->undo();
        document->undoManager()->undo();
    }

    // The sequence does not keep its variable alive.
    auto lone = numberVariable(QStringLiteral("lone"), QMLibraryItemUsageParameter);
    const auto weak = std::dynamic_pointer_cast<QMCanvasExporterSequence>(png->exporterByChangingVariable(lone));
    document->library()->removeLibraryItem(lone);
    resetUndo(*document);
    lone.reset();
    EXPECT_EQ(weak->variable(), nullptr);
}

TEST_F(SequenceTest, ArchivesReadBackWithTheLibrarysVariable)
{
    canvas->setExporters({sequence(12, -1.5, 30, 3, QStringLiteral("@2x"), 2), gifSequence(7, 0, 1)});
    const QByteArray data = document->archivedData();

    auto reread = QMDocument::makeDocument();
    ASSERT_TRUE(reread->readFromData(data));
    const auto readCanvas = reread->allCanvases().front();
    std::shared_ptr<QMVariable> readGrow;
    for (const auto &variable : reread->library()->variables())
        if (variable->name() == QLatin1String("grow"))
            readGrow = variable;
    ASSERT_TRUE(readGrow);
    ASSERT_EQ(readCanvas->exporters().size(), 2u);
    const auto png = std::dynamic_pointer_cast<QMCanvasExporterSequence>(readCanvas->exporters()[0]);
    const auto gif = std::dynamic_pointer_cast<QMCanvasExporterSequenceGIF>(readCanvas->exporters()[1]);
    ASSERT_TRUE(png && gif);
    EXPECT_EQ(png->variable(), readGrow); // the library's own object
    EXPECT_EQ(gif->variable(), readGrow);
    EXPECT_EQ(png->minimalValue(), -1.5);
    EXPECT_EQ(png->maximalValue(), 30);
    EXPECT_EQ(png->numberOfFrames(), 12);
    EXPECT_EQ(png->sequenceEasing(), 3);
    EXPECT_EQ(png->suffix(), "@2x");
    EXPECT_EQ(png->size(), 2);
    EXPECT_EQ(png->frameExporter()->archiveClassName(), "QMCanvasExporterPNG");
    EXPECT_EQ(gif->frameExporter()->archiveClassName(), "QMCanvasExporterGIF");
    EXPECT_EQ(reread->archivedData(), data);

    // Python reads the same records and the same variable object.
    QString errors;
    const QByteArray out = qmtest::runTool(
        "python3",
        {"-c", R"(import plistlib,sys
p=plistlib.loads(sys.stdin.buffer.read()); o=p['$objects']
name=lambda r: o[r['$class'].data]['$classname']
seqs=[r for r in o if isinstance(r,dict) and '$class' in r and name(r).startswith('QMCanvasExporterSequence')]
lib=[r for r in o if isinstance(r,dict) and '$class' in r and name(r)=='QMVariable']
for s in sorted(seqs, key=name):
    v=o[s['variable'].data]; f=o[s['frameExporter'].data]
    print(name(s), s['numberOfFrames'], s['sequenceEasing'], s['minimalValue'], s['maximalValue'], o[v['name'].data], name(f), o[f['suffix'].data], v in lib))"},
        data, &errors);
    EXPECT_EQ(out.toStdString(), "QMCanvasExporterSequence 12 3 -1.5 30.0 grow QMCanvasExporterPNG @2x True\n"
                                 "QMCanvasExporterSequenceGIF 7 0 0.0 1.0 grow QMCanvasExporterGIF  True\n")
        << errors.toStdString();
}

TEST_F(SequenceTest, MissingAndOutOfRangeKeysReadAsNothing)
{
    const QByteArray data = archiveOf(gifSequence(5, 2, 3));
    struct Case {
        const char *script;
        std::int64_t frames;
        bool hasFrameExporter;
    };
    for (const Case &c : {Case{"for k in list(r):\n    if k!='$class': del r[k]", 0, false},
                          Case{"r['numberOfFrames']=10**12", 0, true}, Case{"r['numberOfFrames']=0", 0, true},
                          Case{"r['numberOfFrames']=-7", 0, true}, Case{"r['numberOfFrames']=10000", 10000, true}}) {
        SCOPED_TRACE(c.script);
        const auto read = sequenceFromArchive(editedByPython(data, c.script));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->archiveClassName(), "QMCanvasExporterSequenceGIF");
        EXPECT_EQ(read->variable(), nullptr); // no library holds the archive's variable
        EXPECT_EQ(read->numberOfFrames(), c.frames);
        EXPECT_EQ(bool(read->frameExporter()), c.hasFrameExporter);
        EXPECT_FALSE(read->isValid());
    }
    const auto bare = sequenceFromArchive(editedByPython(data, "for k in list(r):\n    if k!='$class': del r[k]"));
    EXPECT_EQ(bare->minimalValue(), 0);
    EXPECT_EQ(bare->maximalValue(), 0);
    EXPECT_EQ(bare->sequenceEasing(), 0);
    EXPECT_EQ(bare->size(), 0);
    EXPECT_TRUE(bare->suffix().isNull());
    EXPECT_EQ(bare->extension(), ".gif");
}

TEST_F(SequenceTest, FramesThatCannotBeMadeGiveNoFileAndAReport)
{
    struct Case {
        const char *what;
        std::shared_ptr<QMCanvasExporterSequence> sequence;
    };
    const std::vector<Case> cases = {
        {"GIF of no frame", std::dynamic_pointer_cast<QMCanvasExporterSequence>(
                                sequenceFromArchive(editedByPython(archiveOf(gifSequence(3, 0, 1)),
                                                                   "r['numberOfFrames']=0"))
                                    ->exporterByChangingVariable(grow))},
        {"GIF beyond the bitmap limit", std::dynamic_pointer_cast<QMCanvasExporterSequence>(
                                            gifSequence(3, 0, 1)->exporterByChangingSize(2000))},
        {"PNG beyond the bitmap limit",
         std::dynamic_pointer_cast<QMCanvasExporterSequence>(sequence(3, 0, 1)->exporterByChangingSize(2000))},
        {"size 0", std::dynamic_pointer_cast<QMCanvasExporterSequence>(gifSequence(3, 0, 1)->exporterByChangingSize(0))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.sequence);
        ProblemRecorder recorder;
        EXPECT_TRUE(c.sequence->resourcesForCanvas(*canvas, *document->renderer(), &recorder).empty());
        EXPECT_FALSE(recorder.problems.isEmpty());
        EXPECT_LE(recorder.ends, 1);
    }
}
