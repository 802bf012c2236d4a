/*
 * Checks the exporters that turn a canvas into a run of frames by moving one number variable from
 * a minimal to a maximal value, giving either numbered PNG files or a single GIF. The fixture
 * supplies the document, the canvas and the variable grow; the tests change a sequence, archive it
 * or take its variable away, then look at frame values, file names and reported problems. Broken
 * states come from Python scripts that edit an intact archive, because the methods that change a
 * sequence answer bad values with null. A sequence depends on the library for its variable, so
 * several tests work through library edits and undo.
 */
#include <cmath>
#include <functional>

#include <QFile>

#include "SequenceTestSupport.h"
#include "common/ExternalTool.h"
#include "common/KeyedArchivePython.h"
#include "common/QStringPrinting.h"
#include "document/QMCanvasExporterDelegate.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// The problems an exporter reported, and a cancel from a given question on.
class ProblemRecorder : public QMCanvasExporterDelegate {
public:
    QStringList problems;
    // Stays at -1 until a frame count is announced, which tells an exporter that said nothing from
    // one that announced 0 frames.
    int frames = -1;
    // Counted instead of flagged, so that a second end message would show.
    int ends = 0;
    void willUseExporterWithFrames(int n) override { frames = n; }
    void didEndUsingExporter() override { ++ends; }
    void exportDidReportProblem(const QString &message) override { problems << message; }
};

// Archives the object alone as the root, without a document around it. A sequence read back from
// these bytes therefore has no library to take its variable from.
QByteArray archiveOf(const std::shared_ptr<qm::Archivable> &object)
{
    return qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(object));
}

// The result has the type of the base sequence, so GIF sequences pass through as well;
// archiveClassName() tells the two apart.
std::shared_ptr<QMCanvasExporterSequence> sequenceFromArchive(const QByteArray &data)
{
    return qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMCanvasExporterSequence>();
}

// The archive after each Python script changed its root object `r` (one Python run for all).
QList<QByteArray> editedByPython(const QByteArray &data, const QStringList &scripts)
{
    // The result holds one archive per script, in the order of the scripts. Every script starts
    // from the same data: a key deleted by one is still there for the next.
    return qmtest::pythonEachOnArchive(data, scripts, true);
}

} // namespace

// With n frames, frame k stands at t = k / (n - 1). The expected values fit t for linear, t² for
// ease in, 1 - (1 - t)² for ease out, and a curve of two halves for ease in and out. In the middle
// of 3 frames t is 0.5, which gives 50, 25, 75 and 50; at frame 1 of 5, t is 0.25 and ease in and
// out gives 2 · 0.0625 = 12.5 percent.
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
    // Ten frames have nine steps between them, so the second frame of 0 to 100 lies at 11.11….
    const double ninth = 100.0 / 9;
    const std::vector<Case> cases = {
        {"linear over 3", 3, 0, 100, 0, {0, 50, 100}, "growBar1.png", "growBar3.png"},
        {"ease in over 3", 3, 0, 100, 1, {0, 25, 100}, "growBar1.png", "growBar3.png"},
        {"ease out over 3", 3, 0, 100, 2, {0, 75, 100}, "growBar1.png", "growBar3.png"},
        {"ease in and out over 3", 3, 0, 100, 3, {0, 50, 100}, "growBar1.png", "growBar3.png"},
        {"an unknown easing is linear", 3, 0, 100, 9, {0, 50, 100}, "growBar1.png", "growBar3.png"},
        {"ease in and out over 5", 5, 0, 100, 3, {0, 12.5, 50, 87.5, 100}, "growBar1.png", "growBar5.png"},
        {"backwards", 3, 100, 0, 0, {100, 50, 0}, "growBar1.png", "growBar3.png"},
        {"9 frames", 9, 0, 8, 0, {0, 1, 8}, "growBar1.png", "growBar9.png"},
        {"10 frames", 10, 0, 100, 0, {0, ninth, 100}, "growBar01.png", "growBar10.png"},
        {"100 frames", 100, 0, 99, 0, {0, 1, 99}, "growBar001.png", "growBar100.png"},
        {"one frame shows the minimal value", 1, 7, 9, 1, {7}, "growBar1.png", "growBar1.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = sequence(c.frames, c.minimal, c.maximal, c.easing);
        // True when the case lists a value for every frame; otherwise its last value belongs to
        // the last frame.
        const bool full = std::int64_t(c.values.size()) == c.frames;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            // For 9 frames with the values {0, 1, 8}, i = 0 and 1 check frames 0 and 1, and i = 2
            // jumps to frame 8.
            const std::int64_t k = full || i + 1 < c.values.size() ? std::int64_t(i) : c.frames - 1;
            EXPECT_NEAR(s->valueOfFrame(k), c.values[i], 1e-9) << "frame " << k;
        }
        // The ends are exact.
        EXPECT_EQ(s->valueOfFrame(0), c.minimal);
        // A single frame shows the minimal value, so its last frame is also its first and the
        // maximal value never appears.
        if (c.frames > 1) {
            EXPECT_EQ(s->valueOfFrame(c.frames - 1), c.maximal);
        }
        // Names count from 1 and are padded to the digits of the frame count, so they sort in
        // frame order: 9 frames need one digit, 10 need two, 100 need three.
        const QStringList names = s->urlsForCanvas(*canvas);
        ASSERT_EQ(names.size(), c.frames);
        EXPECT_EQ(names.front(), c.firstName);
        EXPECT_EQ(names.back(), c.lastName);
    }
    // In the general name each # stands for one digit, two for 10 frames, and the digits come
    // before the suffix. The popover shows the extension without them.
    const auto tenAt2x = sequence(10, 0, 1, 0, QStringLiteral("@2x"), 2);
    EXPECT_EQ(tenAt2x->urlsForCanvas(*canvas).front(), "growBar01@2x.png");
    EXPECT_EQ(tenAt2x->filenameForCanvasName("growBar"), "growBar##@2x.png");
    EXPECT_EQ(tenAt2x->extension(), "##.png");
    EXPECT_EQ(tenAt2x->extensionForPopover(), ".png");
}

TEST_F(SequenceTest, FrameCountsAreBoundedAndSequencesCopyTheirFrameExporter)
{
    const auto s = sequence(10, 0, 1);
    // The accepted range is 1 to 10,000. The largest value here does not fit in 32 bits, so a
    // narrowing conversion before the check would be noticed.
    for (std::int64_t n : {std::int64_t(0), std::int64_t(-3), std::int64_t(10'001), std::int64_t(1'000'000'000'000)})
        EXPECT_EQ(s->exporterByChangingNumberOfFrames(n), nullptr) << n;
    // Both ends of the range are accepted.
    for (std::int64_t n : {std::int64_t(1), std::int64_t(10'000)}) {
        auto changed = std::dynamic_pointer_cast<QMCanvasExporterSequence>(s->exporterByChangingNumberOfFrames(n));
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->numberOfFrames(), n);
        EXPECT_TRUE(changed->isValid());
    }
    // Values that are not finite are refused with null, as bad frame counts are.
    EXPECT_EQ(s->exporterByChangingMinimalValue(std::nan("")), nullptr);
    EXPECT_EQ(s->exporterByChangingMaximalValue(INFINITY), nullptr);

    // A copy gets a frame exporter of its own with equal settings, so the two sequences do not
    // share one. The sequences themselves still compare as different.
    const auto copy = s->copy();
    EXPECT_NE(copy->frameExporter(), s->frameExporter());
    EXPECT_TRUE(copy->frameExporter()->isEqualToExporter(*s->frameExporter()));
    EXPECT_FALSE(copy->isEqualToExporter(*s)); // no value equality
    EXPECT_EQ(copy->variable(), grow);
    // The change lands in a new object; the empty suffix of s must survive it.
    const auto suffixed = std::dynamic_pointer_cast<QMCanvasExporterSequence>(s->exporterByChangingSuffix("@3x"));
    ASSERT_TRUE(suffixed);
    EXPECT_EQ(suffixed->suffix(), "@3x");
    EXPECT_EQ(s->suffix(), "");

    // All frames go into one file, so the name carries no digits. The copy must keep the GIF class
    // and not fall back to the base sequence.
    const auto gif = gifSequence(10, 0, 1);
    EXPECT_EQ(gif->filenameForCanvasName("growBar"), "growBar.gif");
    EXPECT_EQ(gif->copy()->archiveClassName(), "QMCanvasExporterSequenceGIF");
    EXPECT_EQ(gif->defaultSuffix(), "");
}

// Follows two sequences through the deletion, the replacement and the return of their variable.
// Each library edit is one undo step, so a single undo() brings back the state the next part
// starts from.
TEST_F(SequenceTest, WithoutItsVariableASequenceNamesAndExportsNothing)
{
    const auto png = sequence(4, 0, 1);
    const auto gif = gifSequence(4, 0, 1);
    canvas->setExporters({png, gif});
    // Runs after the exporters are set, so that undoing the first step below does not take them
    // away as well.
    resetUndo(*document);
    QMUndoManager &undo = *document->undoManager();
    // Puts everything the change triggers, including the swap of the canvas's exporters, into one
    // undo group.
    const auto step = [&](const std::function<void()> &change) {
        undo.beginUndoGrouping();
        change();
        undo.endUndoGrouping();
    };
    EXPECT_TRUE(canvas->usedLibraryItems().contains(grow));

    // Deleted from the library: the canvas swaps its sequences for ones without a variable.
    step([&] { document->library()->removeLibraryItem(grow); });
    for (const auto &exporter : canvas->exporters()) {
        const auto *s = dynamic_cast<const QMCanvasExporterSequence *>(exporter.get());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->variable(), nullptr);
        EXPECT_FALSE(s->isValid());
        EXPECT_TRUE(s->usedLibraryItems().empty());
    }
    // The PNG sequence gives no names at all, while the GIF sequence still names its one file,
    // though it produces no data below.
    EXPECT_EQ(canvas->exportedURLs(), QStringList({"growBar.gif"}));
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
    undo.undo();
    // The undo put the variable back into the library, so the original object finds it again
    // without having been changed itself.
    ASSERT_EQ(png->variable(), grow);
    struct Case {
        int usage;
        bool follows;
    };
    // Only a number variable used as a parameter can drive a sequence; one of ordinary usage
    // leaves the sequence without a variable.
    for (const Case &c : {Case{QMLibraryItemUsageParameter, true}, Case{QMLibraryItemUsageOrdinary, false}}) {
        std::shared_ptr<QMVariable> replacement;
        // Adding the variable and replacing grow are separate steps, so the undo below takes back
        // only the replacement. The usage number in the name keeps the two replacements apart.
        step([&] { replacement = numberVariable(QStringLiteral("steps%1").arg(c.usage), c.usage); });
        step([&] { document->library()->replaceLibraryItem(grow, replacement); });
        const auto *s = dynamic_cast<const QMCanvasExporterSequence *>(canvas->exporters().front().get());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->variable(), c.follows ? replacement : nullptr) << c.usage;
        undo.undo();
        EXPECT_EQ(dynamic_cast<const QMCanvasExporterSequence &>(*canvas->exporters().front()).variable(), grow);
    }

    // The sequence does not keep its variable alive.
    std::shared_ptr<QMVariable> lone;
    step([&] { lone = numberVariable(QStringLiteral("lone"), QMLibraryItemUsageParameter); });
    const auto weak = std::dynamic_pointer_cast<QMCanvasExporterSequence>(png->exporterByChangingVariable(lone));
    step([&] { document->library()->removeLibraryItem(lone); });
    // The undo records and the local pointer are dropped before the check, so that neither of them
    // can keep the variable alive.
    undo.removeAllActions();
    lone.reset();
    EXPECT_EQ(weak->variable(), nullptr);
}

// Writes a document with both kinds of sequence, reads it into a second document and compares
// field by field. Python then reads the same bytes, which ties the key names and value types to
// the archive and not just to this reader.
TEST_F(SequenceTest, ArchivesReadBackWithTheLibrarysVariable)
{
    canvas->setExporters({sequence(12, -1.5, 30, 3, QStringLiteral("@2x"), 2), gifSequence(7, 0, 1)});
    const QByteArray data = document->archivedData();

    auto reread = QMDocument::makeDocument();
    QMDocument::ReadError readError;
    ASSERT_TRUE(reread->readFromData(data, &readError)) << readError.message.toStdString();
    const auto readCanvas = reread->allCanvases().front();
    std::shared_ptr<QMVariable> readGrow;
    // The reread library holds new objects, so the variable has to be found by name before
    // pointers can be compared.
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
    // Archiving the reread document must give the same bytes, so nothing may be lost, added or
    // reordered on the way.
    EXPECT_EQ(reread->archivedData(), data);

    // Python reads the same records, and the sequences' variable is the library's own record.
    // (A document archive has no "root" object, so the archive helper does not serve.)
    QString errors;
    // References in the archive are indexes into $objects, which the script follows through .data.
    // Sorting by class name puts the PNG sequence first whatever the order of the records. The
    // last column compares indexes, so it is True only if the sequence points at the very record
    // the library lists.
    const QByteArray out = qmtest::runTool("python3", {"-c", R"(import plistlib,sys
p=plistlib.loads(sys.stdin.buffer.read()); o=p['$objects']
name=lambda r: o[r['$class'].data]['$classname']
records=[r for r in o if isinstance(r,dict) and '$class' in r]
library=[r for r in records if name(r)=='QMLibrary'][0]
variables=[u.data for u in o[library['variables'].data]['NS.objects']]
for s in sorted((r for r in records if name(r).startswith('QMCanvasExporterSequence')), key=name):
    v=s['variable'].data; f=o[s['frameExporter'].data]
    print(name(s), s['numberOfFrames'], s['sequenceEasing'], s['minimalValue'], s['maximalValue'], o[o[v]['name'].data], name(f), o[f['suffix'].data], v in variables))"}, data, &errors);
    // The two spaces in the GIF line enclose its empty suffix.
    EXPECT_EQ(out.toStdString(), "QMCanvasExporterSequence 12 3 -1.5 30.0 grow QMCanvasExporterPNG @2x True\n"
                                 "QMCanvasExporterSequenceGIF 7 0 0.0 1.0 grow QMCanvasExporterGIF  True\n")
        << errors.toStdString();
}

TEST_F(SequenceTest, MissingAndOutOfRangeKeysReadAsNothing)
{
    struct Case {
        const char *script;
        std::int64_t frames;
        bool hasFrameExporter;
    };
    // A count outside 1 to 10,000 reads as 0 and is not clamped to the nearest bound. The first
    // script walks over list(r), a copy of the keys, because Python does not allow a dictionary to
    // shrink while it is being iterated.
    const std::vector<Case> cases = {
        {"for k in list(r):\n    if k!='$class': del r[k]", 0, false},
        {"r['numberOfFrames']=10**12", 0, true},
        {"r['numberOfFrames']=0", 0, true},
        {"r['numberOfFrames']=-7", 0, true},
        {"r['numberOfFrames']=10000", 10000, true},
    };
    QStringList scripts;
    for (const Case &c : cases)
        scripts << c.script;
    const QList<QByteArray> archives = editedByPython(archiveOf(gifSequence(5, 2, 3)), scripts);
    // The loop below indexes both lists together, so a missing archive has to stop the test here.
    ASSERT_EQ(archives.size(), qsizetype(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.script);
        const auto read = sequenceFromArchive(archives[qsizetype(i)]);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->archiveClassName(), "QMCanvasExporterSequenceGIF");
        EXPECT_EQ(read->variable(), nullptr); // no library holds the archive's variable
        EXPECT_EQ(read->numberOfFrames(), c.frames);
        EXPECT_EQ(bool(read->frameExporter()), c.hasFrameExporter);
        // Holds even for the case with 10,000 frames, since a sequence without a variable is not
        // valid.
        EXPECT_FALSE(read->isValid());
        // With every key gone, numbers read as 0 and the suffix as a null string, not an empty
        // one. The extension does not need the frame exporter, which is missing here.
        if (i == 0) {
            EXPECT_EQ(read->minimalValue(), 0);
            EXPECT_EQ(read->maximalValue(), 0);
            EXPECT_EQ(read->sequenceEasing(), 0);
            EXPECT_EQ(read->size(), 0);
            EXPECT_TRUE(read->suffix().isNull());
            EXPECT_EQ(read->extension(), ".gif");
        }
    }
}

// Each failing export must return no data and report at least one problem, so that a failure
// cannot pass unnoticed.
TEST_F(SequenceTest, FramesThatCannotBeMadeGiveNoFileAndAReport)
{
    struct Case {
        const char *what;
        std::shared_ptr<QMCanvasExporterSequence> sequence;
    };
    // A count of 0 is refused by exporterByChangingNumberOfFrames(), so the first case gets it
    // through an edited archive and then receives its variable again. Sizes 2000 and 0 are
    // accepted as settings and fail only when frames are to be made.
    const std::vector<Case> cases = {
        {"GIF of no frame", std::dynamic_pointer_cast<QMCanvasExporterSequence>(
                                sequenceFromArchive(
                                    editedByPython(archiveOf(gifSequence(3, 0, 1)), {"r['numberOfFrames']=0"}).value(0))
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
        // An export that fails early may skip the end message, but must not send it twice.
        EXPECT_LE(recorder.ends, 1);
    }
}
