/*
 * Writes canvases to keyed archives and reads them back, checking that settings, graphics and
 * selection survive and that damaged or older data gives a defined result. Several tests put a
 * Python step in between: the canvas is archived, a script inspects or edits the records, and the
 * rewritten bytes go to the unarchiver. That lets a test build awkward input, such as a missing
 * key or a NaN, from an otherwise valid archive. The last test goes on to put a decoded canvas
 * into a living document.
 */
#include <QFile>
#include <QTemporaryDir>

#include "CanvasTestSupport.h"
#include "common/ExternalTool.h"
#include "common/KeyedArchivePython.h"
#include "graphics/QMOval.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMSymbol.h"
#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

class CanvasArchiveTest : public CanvasTest {
protected:
    // A canvas holding one graphic of every kind, some nested, with non-default settings.
    void fillCanvas()
    {
        auto rect = addRectangle(10, 10, 40, 20);
        auto oval = QMOval::ovalWithCanvas(canvas.get());
        oval->setFrame(qm::Rect(60, 10, 30, 30));
        canvas->rootGroup()->addGraphic(oval);
        auto group = addGroup();
        auto rounded = QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get());
        rounded->setFrame(qm::Rect(0, 50, 40, 40));
        rounded->setCornerRadius(6);
        group->addGraphic(rounded);
        auto path = QMPathGraphic::pathGraphicWithCanvas(canvas.get());
        path->setFrame(qm::Rect(100, 50, 40, 40));
        path->setText(QStringLiteral("Label"));
        group->addGraphic(path);
        addFrame(0, 0, 200, 100);
        auto symbol = QMSymbol::symbolWithCanvas(canvas.get());
        symbol->setFrame(qm::Rect(150, 10, 20, 20));
        symbol->setSymbolProviderID(QMSymbolProviderID::symbolProviderIDWithIdentifier("other", "Other", ""));
        canvas->rootGroup()->addGraphic(symbol);
        // Two graphics are selected and the others are not, so a reader that lost the selection or
        // selected everything would miss the count of 2 expected later.
        canvas->setSelection(setOf({oval, symbol}));
        canvas->setName(QStringLiteral("Toolbar Icon"));
        // The bounds start away from zero and at another point than the canvas origin set next, so
        // mixing up the two would show.
        canvas->setBounds(qm::Rect(30, -40, 320, 200));
        canvas->setOrigin(qm::Point(3, 4));
        canvas->setIsFlipped(true);
        canvas->setUsage(3);
        canvas->setBackgroundColor(qm::Color::rgb(0.2, 0.4, 0.6));
        canvas->setBackgroundOffsetX(2.5);
        canvas->setScissorsMode(3);
        canvas->setResizingMode(1);
        canvas->setCapLeftPosition(12);
        canvas->setLayoutMagnetColumnWidth(64);
        canvas->setImageRenderingMode(2);
        canvas->setIsExported(false);
    }

    static QByteArray archive(const std::shared_ptr<QMCanvas> &c)
    {
        return qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(c));
    }
    // Only the bytes go in, with no document or library at hand, so the canvas has to be given a
    // desk before it can report changes to a document.
    static std::shared_ptr<QMCanvas> decode(const QByteArray &data)
    {
        return qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMCanvas>();
    }

    // Runs python3 once for all the scripts: each gets a fresh copy of the archive with c bound
    // to the canvas's record and o to "$objects". Answers the rewritten archives in order (or
    // what each script printed, when rewrite is false).
    static QList<QByteArray> pythonEach(const QByteArray &data, const QStringList &scripts, bool rewrite = true)
    {
        return qmtest::pythonEachOnArchive(data, scripts, rewrite, QStringLiteral("c"));
    }
    // Passes a list of one script. value(0) gives an empty array when nothing came back, where
    // plain indexing would be out of range, so a failed run shows up in the caller's own checks.
    static QByteArray python(const QByteArray &data, const QString &script, bool rewrite = true)
    {
        return pythonEach(data, {script}, rewrite).value(0);
    }
};

TEST_F(CanvasArchiveTest, ACanvasWithEveryGraphicKindReadsBackEqual)
{
    fillCanvas();
    const QByteArray data = archive(canvas);
    auto decoded = decode(data);
    ASSERT_NE(decoded, nullptr);
    // Reading and writing again changes nothing. (Library items read without their library
    // are the graphics' own concern and may differ from the first archive.)
    const QByteArray again = archive(decoded);
    // The second archive is the baseline. The bytes must match exactly, so the order in which
    // objects are written has to be stable as well as their values.
    EXPECT_EQ(archive(decode(again)), again);
    EXPECT_EQ(decoded->name(), "Toolbar Icon");
    // fillCanvas sets no identifier; this one follows from the name, with "Toolbar Icon" giving
    // "toolbarIcon".
    EXPECT_EQ(decoded->identifier(), "toolbarIcon");
    EXPECT_EQ(decoded->bounds(), canvas->bounds());
    EXPECT_EQ(decoded->origin(), canvas->origin());
    EXPECT_TRUE(decoded->isFlipped());
    EXPECT_EQ(decoded->capLeftPosition(), 12);
    // fillCanvas moves only the left cap, so this one is compared with the source canvas instead
    // of a fixed number.
    EXPECT_EQ(decoded->capTopPosition(), canvas->capTopPosition());
    EXPECT_EQ(decoded->backgroundColor(), canvas->backgroundColor());
    EXPECT_EQ(decoded->allGraphics().size(), canvas->allGraphics().size());
    EXPECT_EQ(decoded->selection().size(), 2u);
    // The back pointers must name the decoded canvas, both at the root and in every graphic below
    // it.
    EXPECT_EQ(decoded->rootGroup()->canvas(), decoded.get());
    for (const auto &g : decoded->allGraphics())
        EXPECT_EQ(g->canvas(), decoded.get());
    EXPECT_EQ(decoded->activeGroup(), decoded->rootGroup());
    EXPECT_FALSE(decoded->isExported());
}

TEST_F(CanvasArchiveTest, TheArchiveHasTheDocumentedShapeForPlistlib)
{
    fillCanvas();
    // An object field such as name is a UID whose data indexes o, while bounds sits in the record
    // itself as text. The float check is needed because a 12 stored as an integer would still
    // compare equal to 12.0. No origin key may appear, although fillCanvas sets the origin to (3,
    // 4), and the unset background image must point at the $null entry.
    const QByteArray out = python(archive(canvas), R"(
cls=o[c['$class'].data]
assert cls['$classname']=='QMCanvas', cls
assert o[c['name'].data]=='Toolbar Icon'
assert c['bounds']=='{{30, -40}, {320, 200}}', c['bounds']
assert c['isFlipped'] is True and c['usage']==3 and c['scissorsMode']==3
assert o[o[c['rootGroup'].data]['$class'].data]['$classname']=='QMGroup'
sel=o[c['selection'].data]; assert o[sel['$class'].data]['$classname']=='NSSet' and len(sel['NS.objects'])==2
for k in ['capLeftPosition','capRightPosition','capTopPosition','capBottomPosition','backgroundOffsetX','layoutMagnetColumnWidth']:
    assert isinstance(c[k], float), k
assert 'origin' not in c
assert o[c['backgroundImage'].data]=='$null'
print('ok'))",
                                  false);
    // The script prints ok only after its last assert, so a failed assertion in Python gives other
    // output and fails the test here.
    EXPECT_EQ(out.trimmed(), "ok");
}

TEST_F(CanvasArchiveTest, MissingKeysTakeTheirDefaultsAndCapsSitOnTheEdges)
{
    // Takes away the bounds and caps together and adds a size key, so both have to be worked out
    // from the size alone.
    const QByteArray data = python(archive(canvas), R"(
for k in ['bounds','capLeftPosition','capRightPosition','capTopPosition','capBottomPosition','usage',
          'isAvailableAsSymbol','isExported','exporters','layoutMagnetRowHeight','selection','name']:
    del c[k]
c['size']='{64, 32}')");
    auto decoded = decode(data);
    ASSERT_NE(decoded, nullptr);
    // The size fills in for the missing bounds, starting at zero: {64, 32} becomes (0, 0, 64, 32).
    EXPECT_EQ(decoded->bounds(), qm::Rect(0, 0, 64, 32));
    EXPECT_EQ(decoded->name(), "Canvas 1");
    EXPECT_EQ(decoded->usage(), 1);
    EXPECT_TRUE(decoded->isAvailableAsSymbol());
    EXPECT_TRUE(decoded->isExported());
    EXPECT_EQ(decoded->layoutMagnetRowHeight(), 100);
    EXPECT_TRUE(decoded->selection().empty());
    // Each missing cap lands on its own edge of those bounds: left 0, right 64, bottom 0, top 32.
    // Bottom is the smaller number because y counts up.
    EXPECT_EQ(decoded->capLeftPosition(), 0);
    EXPECT_EQ(decoded->capRightPosition(), 64);
    EXPECT_EQ(decoded->capBottomPosition(), 0);
    EXPECT_EQ(decoded->capTopPosition(), 32);
    EXPECT_LT(decoded->capBottomPosition(), decoded->capTopPosition());
    // With every cap on its edge no margin is left on any side, which has to count as zero caps in
    // this mode.
    decoded->setScissorsMode(3);
    EXPECT_TRUE(decoded->hasZeroCaps());
}

TEST_F(CanvasArchiveTest, HostileNumbersAreRefusedOrClamped)
{
    // Finite numbers out of range are pulled in: width 1e300 becomes 20000, height -5 becomes 1,
    // an origin of 1e300 becomes 1e9, and a size of 0.2 by 7.5 becomes 1 by 8. A NaN or an
    // infinity refuses the whole archive, and so does a reference to an object of the wrong class.
    const QByteArray plain = archive(canvas);
    struct Case {
        const char *script;
        bool refused;
        // Null for the refused cases. The loop must move on before calling it, since calling an
        // empty std::function throws.
        std::function<void(QMCanvas &)> check;
    } cases[] = {
        {"c['bounds']='{{0, 0}, {1e300, -5}}'", false,
         [](QMCanvas &d) { EXPECT_EQ(d.size(), qm::Size(20000, 1)); }},
        {"c['bounds']='{{1e300, -1e300}, {0.2, 7.5}}'", false,
         [](QMCanvas &d) { EXPECT_EQ(d.bounds(), qm::Rect(1e9, -1e9, 1, 8)); }},
        {"c['bounds']='{{0, 0}, {nan, 5}}'", true, nullptr},
        {"c['backgroundOffsetX']=math.inf", true, nullptr},
        {"c['capTopPosition']=math.nan", true, nullptr},
        {"c['layoutMagnetColumnWidth']=-1e308", false, [](QMCanvas &d) { EXPECT_EQ(d.layoutMagnetColumnWidth(), 1); }},
        {"c['layoutMagnetGutterWidth']=math.nan", true, nullptr},
        {"c['capLeftPosition']=1e308", false, [](QMCanvas &d) { EXPECT_EQ(d.capLeftPosition(), 1e9); }},
        {"c['selection']=c['gridColor']", true, nullptr}, // a colour is no graphic
        {"c['backgroundImage']=c['name']", true, nullptr},
        {"c['rootGroup']=c['gridColor']", true, nullptr},
    };
    QStringList scripts;
    for (const Case &c : cases)
        scripts << QString::fromUtf8(c.script);
    // One Python run serves all the cases. The answers keep the order of the scripts, so index i
    // pairs an archive with its case.
    const QList<QByteArray> archives = pythonEach(plain, scripts);
    // Stops if an answer is missing, because the loop below indexes archives by the number of
    // scripts.
    ASSERT_EQ(archives.size(), scripts.size());
    for (qsizetype i = 0; i < scripts.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.script);
        const QByteArray &data = archives[i];
        QString error;
        // Reports refusal as an empty optional, and the error text is printed if a case that
        // should decode does not.
        auto value = qm::KeyedUnarchiver::unarchiveTopLevelObjectWithData(data, &error);
        if (c.refused) {
            EXPECT_FALSE(value.has_value());
            continue;
        }
        ASSERT_TRUE(value.has_value()) << error.toStdString();
        auto decoded = value->toObjectOfClass<QMCanvas>();
        ASSERT_NE(decoded, nullptr);
        c.check(*decoded);
    }
}

// Exporter records (a later subsystem's classes) are kept as they are and written back.
TEST_F(CanvasArchiveTest, ExporterRecordsAreKeptAndWrittenBack)
{
    // Three exporter records are added but only a and b are listed; the GIF one is reached through
    // b's frameExporter, so the canvas must report two exporters. The new list reuses the old
    // list's class, so only its members differ. U(0) points variable at the $null entry.
    const QByteArray withExporters = python(archive(canvas), R"(
U=plistlib.UID
def add(x):
    o.append(x); return U(len(o)-1)
png=add({'$classname':'QMCanvasExporterPNG','$classes':['QMCanvasExporterPNG','QMCanvasExporterBitmap','QMCanvasExporter','NSObject']})
seq=add({'$classname':'QMCanvasExporterSequenceGIF','$classes':['QMCanvasExporterSequenceGIF','QMCanvasExporterSequence','NSObject']})
gif=add({'$classname':'QMCanvasExporterGIF','$classes':['QMCanvasExporterGIF','QMCanvasExporterBitmap','QMCanvasExporter','NSObject']})
a=add({'$class':png,'suffix':add('@2x'),'size':2.0,'sizeType':1})
frame=add({'$class':gif,'suffix':add(''),'size':0.5,'sizeType':0})
b=add({'$class':seq,'minimalValue':0.0,'maximalValue':10.0,'sequenceEasing':3,'numberOfFrames':12,'frameExporter':frame,'variable':U(0)})
old=o[c['exporters'].data]
c['exporters']=add({'$class':old['$class'],'NS.objects':[a,b]})
)");
    auto decoded = decode(withExporters);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->exporters().size(), 2u);
    // Object indexes may change on rewriting, so show follows each UID and prints the values it
    // leads to, as a class name with sorted keys. Sorting the outer list as well makes the result
    // independent of the order of the exporters.
    const QByteArray out = python(archive(decoded), R"(
def show(u):
    r=o[u.data]
    if not isinstance(r, dict): return repr(r)
    keys=sorted(k for k in r if k!='$class')
    return o[r['$class'].data]['$classname']+'('+' '.join('%s=%s'%(k, show(r[k]) if isinstance(r[k], plistlib.UID) else repr(r[k])) for k in keys)+')'
print(sorted(show(u) for u in o[c['exporters'].data]['NS.objects']))
)", false);
    // Python puts double quotes round each entry because the entries themselves contain single
    // quotes.
    EXPECT_EQ(out.trimmed().toStdString(),
              "[\"QMCanvasExporterPNG(size=2.0 sizeType=1 suffix='@2x')\", \"QMCanvasExporterSequenceGIF("
              "frameExporter=QMCanvasExporterGIF(size=0.5 sizeType=0 suffix='') maximalValue=10.0 minimalValue=0.0 "
              "numberOfFrames=12 sequenceEasing=3 variable='$null')\"]");
}

TEST_F(CanvasArchiveTest, ASelectionOutsideTheTreeIsDropped)
{
    auto inside = addRectangle(0, 0, 5, 5);
    // Selected while the root group still holds it. The script then empties the group's member
    // list but leaves the selection's reference, so the rectangle's record can still be reached.
    canvas->setSelection(setOf({inside}));
    // An archive whose selection names a graphic that no group of the canvas holds.
    const QByteArray data = python(archive(canvas), R"(
rg=o[c['rootGroup'].data]; members=o[rg['shapesAndGroups'].data]
members['NS.objects']=[])");
    auto decoded = decode(data);
    ASSERT_NE(decoded, nullptr);
    // The rectangle must not come back into the tree by way of the selection either, so both sets
    // are empty.
    EXPECT_TRUE(decoded->allGraphics().empty());
    EXPECT_TRUE(decoded->selection().empty());
}

TEST_F(CanvasArchiveTest, OlderArchivesWithGraphicsAndOriginBuildTheRootGroup)
{
    auto rect = addRectangle(10, 10, 20, 20);
    auto frame = addFrame(0, 0, 100, 50);
    // Moves the two lists from the root group's record to the canvas's own, by reference, so the
    // graphics' records stay as they were. An origin key is added and the root group is dropped.
    const QByteArray data = python(archive(canvas), R"(
rg=o[c['rootGroup'].data]
c['graphics']=rg['shapesAndGroups']; c['frames']=rg['frames']
del c['rootGroup']
c['origin']='{7, 9}')");
    auto decoded = decode(data);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->allGraphics().size(), 2u);
    EXPECT_EQ(decoded->origin(), qm::Point(7, 9));
    EXPECT_EQ(decoded->allFrames().size(), 1u);
    // The shapes stay where they were on the canvas; in the root group they move against it.
    auto shape = std::dynamic_pointer_cast<QMRectangularGraphic>(decoded->allShapes().front());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->rectInCanvasSpace().origin, qm::Point(10, 10));
    // The anchor is measured from the new origin, so it shifts by (-7, -9): an anchor at x 10
    // would now read 3, while the position on the canvas checked above stays (10, 10).
    EXPECT_EQ(qm::Point(shape->anchorX(), shape->anchorY()), qm::Point(rect->anchorX() - 7, rect->anchorY() - 9));
}

TEST_F(CanvasArchiveTest, ADecodedCanvasJoinsADeskAndReportsFromThen)
{
    fillCanvas();
    auto decoded = decode(archive(canvas));
    decoded->migrateFromVersion(300);
    decoded->setDesk(desk.get());
    desk->addCanvas(decoded);
    // Starts listening only after the canvas has joined the desk, so the notification from adding
    // it is not recorded and the single record expected below belongs to the move.
    ChangeRecorder recorder(document.get());
    decoded->allShapes().front()->moveByOffset(qm::Point(1, 0));
    // Must hold before last() is used, which reads the back of records without checking that there
    // is one.
    ASSERT_EQ(recorder.records.size(), 1u);
    EXPECT_TRUE(recorder.last().canvasesWithChangedContent.contains(decoded));
}

} // namespace
