// The image export rows of the inspector, their header and settings popover, with real
// events on the offscreen platform.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "artwork/QMStylebook.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "export/QMCanvasExporterGIF.h"
#include "export/QMCanvasExporterPDF.h"
#include "export/QMCanvasExporterPNG.h"
#include "export/QMCanvasExporterSVG.h"
#include "export/QMCanvasExporterSequence.h"
#include "export/QMCanvasExporterSequenceGIF.h"
#include "export/QMExporters.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"
#include "platform/UndoManager.h"
#include "ui/controls/QMPopUpButton.h"
#include "ui/controls/QMPopover.h"
#include "ui/controls/QMStepper.h"
#include "ui/controls/QMTextField.h"
#include "ui/inspectors/QMCanvasExportInspectorController.h"
#include "ui/inspectors/QMCanvasExportSettingsController.h"
#include "ui/inspectors/QMCanvasExportersController.h"
#include "ui/inspectors/QMImageExportToggleInspectorController.h"
#include "ui/inspectors/QMInspectorView.h"
#include "ui/inspectors/QMInspectorViewController.h"

namespace {

using ExporterPtr = std::shared_ptr<qm::Archivable>;

// sizeType 0 reads size as a scale, so the defaults make a PNG at 1×.
ExporterPtr pngExporter(const QString &suffix, double size = 1, int sizeType = 0)
{
    return QMCanvasExporter::exporterWithSuffix<QMCanvasExporterPNG>(suffix, size, sizeType);
}

// Builds a sequence at scale 1 whose variable runs from 0 to 100 over the given frames with easing
// 0. Sequence picks the kind of output and Frame the exporter for the single frames; a GIF
// sequence needs both replaced.
template <class Sequence = QMCanvasExporterSequence, class Frame = QMCanvasExporterPNG>
ExporterPtr sequenceExporter(std::int64_t frames, const std::shared_ptr<QMVariable> &variable = nullptr,
                       const QString &suffix = QString(QLatin1String("")))
{
    return QMCanvasExporterSequence::sequenceWithSuffix<Sequence, Frame>(suffix, 1, 0, variable, 0, 100, frames, 0);
}

// Casts sideways from the archivable base to the exporter interface. The result is dereferenced
// without a check, so the argument must hold an exporter. The reference does not keep the object
// alive: a temporary argument lasts to the end of the full expression, which suffices for the
// calls below.
const QMCanvasExporterInterface &exporterOf(const ExporterPtr &exporter)
{
    return *dynamic_cast<const QMCanvasExporterInterface *>(exporter.get());
}

// A document with canvases "Logo" (100 × 50) and "Badge", the first selected, a panel on it.
struct ExportPanelFixture {
    // The exporters are installed before the document is made, and the panel is built last, when
    // the selection and the open box are already in place. Ending with freshUndo() keeps this
    // preparation out of the undo steps the tests count.
    ExportPanelFixture()
    {
        QMExporters::install();
        document = QMDocument::makeDocument();
        desk = document->selectedDesk();
        logo = desk->canvases().front();
        logo->setName(QStringLiteral("Logo"));
        logo->setSize({100, 50});
        badge = QMCanvas::canvasWithDesk(desk.get());
        desk->addCanvas(badge);
        badge->setName(QStringLiteral("Badge"));
        desk->setSelectedCanvases({logo});
        // The export box is open, so its rows take part in the layout.
        logo->setValueForKey(qm::Value(true), QStringLiteral("isBoxVisible_imageExport"));
        panel = std::make_unique<QMInspectorViewController>(document);
        panel->resize(280, 900);
        panel->show();
        freshUndo();
    }
    ~ExportPanelFixture()
    {
        // The panel goes before the exporters are uninstalled; otherwise it would outlive what was
        // installed for it. The document and canvases are released after this body, with the
        // members.
        panel.reset();
        QMExporters::uninstall();
    }
    // The open group is closed before the stack is emptied, so that changes made so far cannot end
    // up in a step recorded later.
    void freshUndo()
    {
        document->undoManager()->closeEventGroup();
        document->undoManager()->removeAllActions();
    }
    // Ends the undo group by hand, standing in for the end of a user event. Changes before and
    // after the call then belong to separate undo steps.
    void endEvent() { document->undoManager()->closeEventGroup(); }
    QMCanvasExportersController &keeper() const { return *panel->canvasExportersController(); }
    std::vector<QMCanvasExportInspectorController *> rows() const { return keeper().inspectorControllers(); }
    // The list is fetched on each call because rows come and go with the exporters and the
    // selection. An index past the end throws from at() instead of reading stray memory.
    QMCanvasExportInspectorController *row(int i) const { return rows().at(size_t(i)); }
    std::vector<QString> titles() const
    {
        std::vector<QString> all;
        for (auto *r : rows())
            all.push_back(r->title().text);
        return all;
    }
    // Gives null when the panel has no inspector of that name or it has another type.
    QMImageExportToggleInspectorController *header() const
    {
        return dynamic_cast<QMImageExportToggleInspectorController *>(
            panel->inspectorNamed(QStringLiteral("QMImageExportToggleInspector")));
    }
    // Opens the row's popover by clicking its button.
    QMCanvasExportSettingsController *open(int i) const
    {
        // A real click, so the popover opens the way it does for a user. The tests check the
        // returned controller for null before using it.
        QTest::mouseClick(row(i)->button(), Qt::LeftButton);
        return row(i)->settingsController();
    }
    // Usage and kind decide whether the variable is offered for sequences. Despite the name,
    // another kind can be passed, as the text variable "caption" does.
    std::shared_ptr<QMVariable> numberVariable(const QString &name, int usage, int kind = QMVariableKindNumber)
    {
        auto variable = document->library()->addVariableWithName(name, kind);
        variable->setUsage(usage);
        return variable;
    }

    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMDesk> desk;
    std::shared_ptr<QMCanvas> logo, badge;
    std::unique_ptr<QMInspectorViewController> panel;
};

// Selecting all first makes the typed text replace the old value instead of adding to it, and
// Return commits it. The tests can therefore look at the exporter right after this call.
void typeIntoExportField(QMTextField *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Triggers the first item with that title without opening the menu. A missing title is recorded as
// a failure but does not stop the test, so later checks may fail as a result.
void chooseExportItem(QMPopUpButton *popUp, const QString &title)
{
    for (QAction *item : popUp->menu()->actions())
        if (item->text() == title) {
            item->trigger();
            return;
        }
    ADD_FAILURE() << "no item " << title.toStdString();
}

TEST(QMImageExportRows, RowsFollowTheSelectionWithTheirFileNamesAndHolders)
{
    ExportPanelFixture f;
    // The fixture sets no exporters, so this one row comes from the exporter a new canvas already
    // has.
    ASSERT_EQ(f.rows().size(), 1u);
    // File names are built from the identifier, which differs from the name and changes with it;
    // the copy is kept to compare after the rename below.
    const QString logo = f.logo->identifier();
    EXPECT_EQ(f.row(0)->title().text, logo + ".png");
    EXPECT_EQ(f.row(0)->title().color, QMStylebook::staticTextColor());
    EXPECT_FALSE(f.row(0)->title().placeholder);
    // The rows follow the header in the panel's stack.
    const auto shown = f.panel->shownInspectors();
    const auto header = std::find(shown.begin(), shown.end(), f.header());
    // Guards the next line: with the header missing, header + 1 would point past the end.
    ASSERT_NE(header, shown.end());
    EXPECT_EQ(*(header + 1), f.row(0));

    // Pressed three times: "@2x" at 2, "@3x" at 3, "_1" at 1, each opening its settings.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(f.header()->addButton(), Qt::LeftButton);
        // Closes the undo group after each press. Without it the three presses could merge, and
        // one undo would take away more than the last row.
        f.endEvent();
    }
    std::vector<std::pair<QString, double>> pngs;
    for (const auto &e : f.logo->exporters())
        pngs.emplace_back(exporterOf(e).suffix(), exporterOf(e).size());
    // The first pair is the exporter the canvas started with, the other three come from the
    // presses. After "@2x" and "@3x" the numbering goes on with "_1" at scale 1.
    EXPECT_EQ(pngs, (std::vector<std::pair<QString, double>>{{"", 1}, {"@2x", 2}, {"@3x", 3}, {"_1", 1}}));
    EXPECT_EQ(f.titles(), (std::vector<QString>{logo + ".png", logo + "@2x.png", logo + "@3x.png", logo + "_1.png"}));
    EXPECT_TRUE(f.keeper().inspectorControllers().back()->settingsPopover()->isShown());
    // Each press is one undo step.
    f.document->undoManager()->undo();
    // Four rows less the one from the last press.
    EXPECT_EQ(f.titles().size(), 3u);

    // Two canvases with equal exporters: one row, the placeholder dimmed, in the static colour;
    // an exporter of only one of them: the holder's identifier in the invalid colour.
    f.badge->setExporters({pngExporter(QString(QLatin1String(""))), pngExporter(QStringLiteral("@2x"), 2)});
    // Three exporters on two canvases give two rows: the equal plain PNGs share the first, and
    // "@2x", which Badge alone has, gets the second.
    f.logo->setExporters({pngExporter(QString(QLatin1String("")))});
    f.desk->setSelectedCanvases({f.logo, f.badge});
    ASSERT_EQ(f.rows().size(), 2u);
    EXPECT_EQ(f.row(0)->title().text, QStringLiteral("canvasName.png"));
    EXPECT_TRUE(f.row(0)->title().placeholder);
    EXPECT_EQ(f.row(0)->title().color, QMStylebook::staticTextColor());
    EXPECT_EQ(f.row(1)->title().text, f.badge->identifier() + "@2x.png");
    EXPECT_EQ(f.row(1)->title().color, QMStylebook::invalidColor());

    // A sequence without a variable: the warning, one "#" per frame digit.
    f.desk->setSelectedCanvases({f.logo});
    f.logo->setExporters({sequenceExporter(10), sequenceExporter(100, nullptr, QStringLiteral("x"))});
    // 10 has two digits and 100 has three, which gives "##" and "###". The digits stand before the
    // suffix, so the second title ends in "###x.png".
    EXPECT_EQ(f.titles(), (std::vector<QString>{logo + "##.png", logo + "###x.png"}));
    EXPECT_TRUE(f.row(0)->title().warning);

    // A rename retitles the rows.
    f.logo->setName(QStringLiteral("Brand"));
    EXPECT_EQ(f.row(0)->title().text, f.logo->identifier() + "##.png");
    // Shows that the rename changed the identifier; otherwise the title check above would pass
    // without any retitling.
    EXPECT_NE(f.logo->identifier(), logo);

    // Deleting takes the exporter out of every selected canvas.
    QTest::mouseClick(f.row(1)->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(f.logo->exporters().size(), 1u);
    // No event loop runs here, so objects handed to deleteLater() would stay alive. This carries
    // out those deletions before the rows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.rows().size(), 1u);
}

TEST(QMImageExportRows, ConflictsCompareTheFilesTheExportersWrite)
{
    ExportPanelFixture f;
    const auto variable = f.numberVariable(QStringLiteral("t"), QMLibraryItemUsageParameter);
    // These three write Logo.png, Logo_1.png and ten numbered frames, all with the extension png,
    // so a clash can come from a fixed name or from a frame number.
    f.logo->setExporters({pngExporter(QString(QLatin1String(""))), pngExporter(QStringLiteral("_1")),
                          sequenceExporter(10, variable, QString(QLatin1String("")))});
    QMCanvasExportInspectorController *plain = nullptr;
    // The row is searched by type and suffix, so the test does not depend on the order of the
    // rows. The suffix alone would not do, as the sequence is given the same one.
    for (auto *row : f.rows())
        if (dynamic_cast<const QMCanvasExporterPNG *>(row->exporter().get()) && exporterOf(row->exporter()).suffix().isEmpty())
            plain = row;
    ASSERT_NE(plain, nullptr);
    // "Logo01.png" is a frame of the sequence; "Logo_1.png" the other PNG's.
    struct Case {
        ExporterPtr candidate;
        bool conflict;
    };
    // "01" hits a frame of the sequence, since 10 frames use two digits, and "_1" hits the other
    // PNG. The PDF has the same suffix "_1" but another extension, so the names differ. The GIF
    // sequence has the same frame count as the PNG sequence and still shares no file with it.
    const std::vector<Case> cases = {
        {pngExporter(QStringLiteral("01")), true},
        {pngExporter(QStringLiteral("_1")), true},
        {pngExporter(QStringLiteral("_2")), false},
        {pngExporter(QString(QLatin1String(""))), false}, // the row's own file
        {QMCanvasExporter::exporterWithSuffix<QMCanvasExporterPDF>(QStringLiteral("_1"), 1, 0), false},
        {sequenceExporter<QMCanvasExporterSequenceGIF, QMCanvasExporterGIF>(10), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plain->isConflictForExporter(exporterOf(c.candidate)), c.conflict)
            << exporterOf(c.candidate).filenameForCanvasName(QStringLiteral("Logo")).toStdString();

    // Resolution: a taken "_1" becomes "_", a taken "" becomes "2", then "3".
    EXPECT_EQ(plain->conflictResolvingSuffixForExporter(exporterOf(pngExporter(QStringLiteral("_1")))), QStringLiteral("_"));
    // The resolver does not hand back the suffix it was given, even here, where the table above
    // counts the row's own file as free. It is a search for the next name and not a test for a
    // clash.
    EXPECT_EQ(plain->conflictResolvingSuffixForExporter(exporterOf(pngExporter(QString(QLatin1String(""))))), QStringLiteral("2"));
    // Now "2" is taken by the other exporter, so the search goes one further. New exporters bring
    // new rows, so the row is fetched again and plain is not used from here on.
    f.logo->setExporters({pngExporter(QString(QLatin1String(""))), pngExporter(QStringLiteral("2"))});
    EXPECT_EQ(f.rows().front()->conflictResolvingSuffixForExporter(exporterOf(pngExporter(QString(QLatin1String(""))))),
              QStringLiteral("3"));

    // An exporter equal to the row's own in another selected canvas is the row's own.
    f.badge->setExporters({pngExporter(QString(QLatin1String(""))), pngExporter(QStringLiteral("@2x"), 2)});
    // The first row now stands for the plain PNG of both canvases, while "@2x" exists on Badge
    // alone.
    f.logo->setExporters({pngExporter(QString(QLatin1String("")))});
    f.desk->setSelectedCanvases({f.logo, f.badge});
    // A free suffix must not clash with the plain PNG on the other canvas, because the row's
    // exporter there would be replaced as well.
    EXPECT_FALSE(f.rows().front()->isConflictForExporter(exporterOf(pngExporter(QStringLiteral("x")))));
    // The candidate has size 1 and Badge's exporter size 2, yet they clash: the file name counts,
    // not the size. It also shows that the exporters of all selected canvases are compared, since
    // Logo has no "@2x".
    EXPECT_TRUE(f.rows().front()->isConflictForExporter(exporterOf(pngExporter(QStringLiteral("@2x"), 1))));
}

TEST(QMImageExportRows, TheSuffixFieldRefusesClashesAndNamesOutsideTheFolder)
{
    ExportPanelFixture f;
    f.logo->setExporters({pngExporter(QString(QLatin1String(""))), pngExporter(QStringLiteral("@2x"), 2)});
    QMCanvasExportSettingsController *settings = f.open(0);
    ASSERT_NE(settings, nullptr);
    QMTextField *field = settings->suffixField();
    // Taken before any error shows, because the error label takes its room from the field.
    const int wide = field->width();
    // "@2x" clashes with the second exporter. The others contain a path separator or are "..", and
    // used in a file name they could lead out of the chosen folder or name a directory.
    for (const QString &typed : {QStringLiteral("@2x"), QStringLiteral("/../../x"), QStringLiteral("a\\b"),
                                 QStringLiteral(".."), QStringLiteral("x/y")}) {
        typeIntoExportField(field, typed);
        EXPECT_EQ(exporterOf(f.row(0)->exporter()).suffix(), QString()) << typed.toStdString();
        EXPECT_FALSE(settings->suffixErrorLabel()->isHidden());
        // Both kinds of refusal show the same message, including the names that are refused for
        // their path characters.
        EXPECT_EQ(settings->suffixErrorLabel()->toolTip(), QStringLiteral("Exported files must have unique names."));
        EXPECT_LT(field->width(), wide);
        // The field returns to the stored suffix, so the refused text does not stay on show as if
        // it had been accepted.
        EXPECT_EQ(field->text(), QString());
    }
    // Separates the refused attempts from the accepted change, so that the undo below takes back
    // "-small" alone.
    f.endEvent();
    typeIntoExportField(field, QStringLiteral("-small"));
    EXPECT_EQ(exporterOf(f.row(0)->exporter()).suffix(), QStringLiteral("-small"));
    EXPECT_TRUE(settings->suffixErrorLabel()->isHidden());
    // The label is hidden again, so the field gets back the room it gave up.
    EXPECT_EQ(field->width(), wide);
    // The row kept its place and its popover while its exporter changed.
    EXPECT_EQ(f.row(0)->settingsController(), settings);
    EXPECT_EQ(f.row(0)->title().text, f.logo->identifier() + "-small.png");
    f.endEvent();
    EXPECT_EQ(f.document->undoManager()->undoActionName(), QStringLiteral("Change Canvas Export Settings"));
    f.document->undoManager()->undo();
    // The row is fetched anew, as undo puts the earlier exporter back.
    EXPECT_EQ(exporterOf(f.rows().front()->exporter()).suffix(), QString());
}

TEST(QMImageExportSettings, SizesFollowTheScaleRulesAndRefuseWhatCannotBeExported)
{
    ExportPanelFixture f;
    f.logo->setExporters({pngExporter(QString(QLatin1String("")))});
    QMCanvasExportSettingsController *settings = f.open(0);
    ASSERT_NE(settings, nullptr);
    // Looks the exporter up on each call, since an edit can put another object into the row; a
    // pointer kept from before would go stale.
    const auto exporter = [&f] { return &exporterOf(f.row(0)->exporter()); };

    // Scale 1 without suffix to 2: "@2x".
    typeIntoExportField(settings->sizeField(), QStringLiteral("2"));
    EXPECT_EQ(exporter()->suffix(), QStringLiteral("@2x"));
    EXPECT_EQ(exporter()->size(), 2);
    // Scale 2 → width 200 → height 100 → scale 2 on the 100 × 50 canvas.
    const std::vector<std::pair<QString, double>> steps = {{"Width", 200}, {"Height", 100}, {"Scale", 2}};
    // Each step converts the result of the one before, so an error in one conversion carries on
    // into the next. With the 100 × 50 canvas: 2 × 100 = 200, 200 / 100 × 50 = 100, 100 / 50 = 2.
    for (const auto &[type, size] : steps) {
        chooseExportItem(settings->sizeTypePopUp(), type);
        EXPECT_EQ(exporter()->size(), size) << type.toStdString();
    }
    EXPECT_EQ(settings->sizeField()->rightLabel(), QStringLiteral(" \u00D7"));
    // Width 150 changed to scale keeps 150 (1.5 is no whole scale).
    chooseExportItem(settings->sizeTypePopUp(), QStringLiteral("Width"));
    EXPECT_EQ(settings->sizeField()->rightLabel(), QStringLiteral(" px"));
    typeIntoExportField(settings->sizeField(), QStringLiteral("150"));
    chooseExportItem(settings->sizeTypePopUp(), QStringLiteral("Scale"));
    EXPECT_EQ(exporter()->size(), 150);
    // The number stays but its type does change: sizeType 0 is the scale, so 150 now counts as a
    // scale until another value is typed.
    EXPECT_EQ(exporter()->sizeType(), 0);

    // What the export cannot draw keeps the old size.
    typeIntoExportField(settings->sizeField(), QStringLiteral("3"));
    // Sets a known good size for the loop to fall back to. It is an ASSERT because the checks
    // below mean nothing if 3 was not stored.
    ASSERT_EQ(exporter()->size(), 3);
    // Zero, a negative, an infinite and a far too large size, and text that is no number: all are
    // refused alike.
    for (const QString &typed : {QStringLiteral("0"), QStringLiteral("-2"), QStringLiteral("inf"), QStringLiteral("1e9"),
                                 QStringLiteral("nonsense")}) {
        typeIntoExportField(settings->sizeField(), typed);
        EXPECT_EQ(exporter()->size(), 3) << typed.toStdString();
        // The field must go back to 3 as well, or it would show a size the exporter does not have.
        EXPECT_EQ(settings->sizeField()->doubleValue(), 3);
    }

    // A typed suffix survives scale changes; "@2x" stays "" when taken.
    typeIntoExportField(settings->suffixField(), QStringLiteral("-big"));
    // "-big" was typed by hand, so the change from 3 to 2 does not turn it into "@2x".
    typeIntoExportField(settings->sizeField(), QStringLiteral("2"));
    EXPECT_EQ(exporter()->suffix(), QStringLiteral("-big"));
    f.logo->setExporters({pngExporter(QString(QLatin1String(""))), pngExporter(QStringLiteral("@2x"), 2)});
    // Setting the exporters replaced the rows, so the popover is opened again and the old settings
    // pointer is dropped.
    settings = f.open(0);
    typeIntoExportField(settings->sizeField(), QStringLiteral("2"));
    // The size is accepted although the matching suffix is not: "@2x" would give the first
    // exporter the file name of the second.
    EXPECT_EQ(exporter()->suffix(), QString());
    EXPECT_EQ(exporter()->size(), 2);
}

TEST(QMImageExportSettings, ASymbolFrameCanvasConvertsWithItsSymbolSize)
{
    ExportPanelFixture f;
    auto frame = QMFrame::frameWithCanvas(f.logo.get());
    // The frame is smaller than the 100 × 50 canvas on purpose, so a conversion that used the
    // canvas size would give other numbers.
    frame->setFrame(qm::Rect(0, 0, 40, 20));
    f.logo->rootGroup()->addGraphic(frame);
    ASSERT_EQ(f.logo->symbolSize(), qm::Size(40, 20));
    f.logo->setExporters({pngExporter(QStringLiteral("@2x"), 2)});
    QMCanvasExportSettingsController *settings = f.open(0);
    ASSERT_NE(settings, nullptr);
    chooseExportItem(settings->sizeTypePopUp(), QStringLiteral("Width"));
    // 2 × 40 = 80 from the symbol's width; the canvas width would give 200.
    EXPECT_EQ(exporterOf(f.row(0)->exporter()).size(), 80);
    chooseExportItem(settings->sizeTypePopUp(), QStringLiteral("Height"));
    // From width 80: 80 / 40 is scale 2, and 2 × 20 = 40. The canvas size would give 80 / 100 × 50
    // = 40 as well, so the width check above is the one that tells the two apart.
    EXPECT_EQ(exporterOf(f.row(0)->exporter()).size(), 40);
}

TEST(QMImageExportSettings, TypesSequencesAndTheVariableMenu)
{
    ExportPanelFixture f;
    // Usage 0 is not a parameter, so this number variable must be absent from the menu, like the
    // text parameter "caption" below. "progress" alone meets both conditions.
    f.numberVariable(QStringLiteral("local"), 0);
    const auto animated = f.numberVariable(QStringLiteral("progress"), QMLibraryItemUsageParameter);
    f.numberVariable(QStringLiteral("caption"), QMLibraryItemUsageParameter, QMVariableKindText);
    f.logo->setExporters({pngExporter(QString(QLatin1String("")))});
    QMCanvasExportSettingsController *settings = f.open(0);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->sequenceSettings()->isHidden());
    // The height with the size group shown and the sequence group hidden; the later heights are
    // measured against it.
    const int pngHeight = settings->height();
    // The same type again changes nothing.
    const ExporterPtr before = f.row(0)->exporter();
    chooseExportItem(settings->exportTypePopUp(), QStringLiteral("PNG"));
    EXPECT_EQ(f.row(0)->exporter(), before);

    // PNG → PNG sequence: 10 frames from 0 to 100, linear, no variable; the popover grows.
    chooseExportItem(settings->exportTypePopUp(), QStringLiteral("PNG Sequence"));
    f.endEvent();
    // This keeps one exporter object. After a further change the row may hold another, so the
    // tests below fetch it again instead of reading this one.
    auto sequence = std::dynamic_pointer_cast<QMCanvasExporterSequence>(f.row(0)->exporter());
    ASSERT_TRUE(sequence);
    EXPECT_EQ(settings->exporterType(), QMCanvasExportSettingsController::kPNGSequence);
    EXPECT_EQ(sequence->numberOfFrames(), 10);
    EXPECT_EQ(sequence->minimalValue(), 0);
    EXPECT_EQ(sequence->maximalValue(), 100);
    EXPECT_EQ(sequence->sequenceEasing(), 0);
    EXPECT_EQ(sequence->variable(), nullptr);
    EXPECT_FALSE(settings->sequenceSettings()->isHidden());
    EXPECT_EQ(settings->height(), pngHeight + settings->sequenceSettings()->height());
    EXPECT_EQ(f.document->undoManager()->undoActionName(), QStringLiteral("Change Canvas Export Settings"));

    // The variable menu: "No Variable", a separator, the number parameters.
    QStringList titles;
    // Separators have no title to compare, so "-" stands in for them and their position is checked
    // too.
    for (QAction *item : settings->variablePopUp()->menu()->actions())
        titles << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(titles, (QStringList{"No Variable", "-", "progress"}));
    EXPECT_EQ(settings->variablePopUp()->titleOfSelectedItem(), QStringLiteral("No Variable"));
    chooseExportItem(settings->variablePopUp(), QStringLiteral("progress"));
    // Compares pointers: the exporter refers to the library's own variable object, not to one that
    // merely has the same name.
    EXPECT_EQ(std::dynamic_pointer_cast<QMCanvasExporterSequence>(f.row(0)->exporter())->variable(), animated);

    // 2.9 frames store 2; what one export cannot draw is refused.
    typeIntoExportField(settings->numberOfFramesField(), QStringLiteral("2.9"));
    // The fraction is cut off and not rounded, as rounding would give 3.
    EXPECT_EQ(std::dynamic_pointer_cast<QMCanvasExporterSequence>(f.row(0)->exporter())->numberOfFrames(), 2);
    // 1e300 lies far outside the range of a 64-bit integer, and converting such a double is
    // undefined in C++. The limit therefore has to be checked on the typed number, before it
    // becomes a frame count.
    for (const QString &typed : {QStringLiteral("0"), QStringLiteral("20000"), QStringLiteral("1e300")}) {
        typeIntoExportField(settings->numberOfFramesField(), typed);
        EXPECT_EQ(std::dynamic_pointer_cast<QMCanvasExporterSequence>(f.row(0)->exporter())->numberOfFrames(), 2);
        EXPECT_EQ(settings->numberOfFramesField()->doubleValue(), 2);
    }
    typeIntoExportField(settings->minimalValueField(), QStringLiteral("5"));
    // An infinite end value is refused, so the maximum stays 100 below while the new minimum 5 is
    // kept.
    typeIntoExportField(settings->maximalValueField(), QStringLiteral("inf"));
    chooseExportItem(settings->easingPopUp(), QStringLiteral("Ease Out"));
    sequence = std::dynamic_pointer_cast<QMCanvasExporterSequence>(f.row(0)->exporter());
    EXPECT_EQ(sequence->minimalValue(), 5);
    EXPECT_EQ(sequence->maximalValue(), 100);
    // "Ease Out" is stored as 2, while a new sequence starts at 0.
    EXPECT_EQ(sequence->sequenceEasing(), 2);

    // GIF sequence and back keeps the values.
    chooseExportItem(settings->exportTypePopUp(), QStringLiteral("GIF Sequence"));
    EXPECT_TRUE(std::dynamic_pointer_cast<QMCanvasExporterSequenceGIF>(f.row(0)->exporter()));
    chooseExportItem(settings->exportTypePopUp(), QStringLiteral("PNG Sequence"));
    sequence = std::dynamic_pointer_cast<QMCanvasExporterSequence>(f.row(0)->exporter());
    // Makes sure the type really changed back, so the values below come from the new PNG sequence
    // and not from a GIF one left in the row.
    EXPECT_FALSE(std::dynamic_pointer_cast<QMCanvasExporterSequenceGIF>(sequence));
    EXPECT_EQ(sequence->numberOfFrames(), 2);
    EXPECT_EQ(sequence->minimalValue(), 5);
    EXPECT_EQ(sequence->sequenceEasing(), 2);
    // The reference to the variable survives both conversions along with the plain values.
    EXPECT_EQ(sequence->variable(), animated);

    // PDF hides the size group and shrinks the popover.
    chooseExportItem(settings->exportTypePopUp(), QStringLiteral("PDF"));
    EXPECT_TRUE(std::dynamic_pointer_cast<QMCanvasExporterPDF>(f.row(0)->exporter()));
    EXPECT_TRUE(settings->sizeSettings()->isHidden());
    EXPECT_TRUE(settings->sequenceSettings()->isHidden());
    // Both groups are hidden now. The sequence group was not part of pngHeight, so just the height
    // of the size group comes off.
    EXPECT_EQ(settings->height(), pngHeight - settings->sizeSettings()->height());
    EXPECT_EQ(settings->suffixField()->rightLabel(), QStringLiteral(".pdf"));
    // All the type changes replaced the exporter in its row; none left a second one behind.
    EXPECT_EQ(f.rows().size(), 1u);
}

} // namespace
