/*
 * Drives the inspector panel with simulated mouse and key events and checks that document values
 * and controls agree in both directions. Each test builds a Fixture, whose constructor fills a
 * document and shows a panel on it; the helpers below it then set fills and selection, and
 * controls are looked up by the key they edit. Tests that measure undo follow a fixed order:
 * prepare the model, call freshUndo(), edit through a control, close the event group, undo once
 * and compare with the values noted before. Edits are then also made directly on the model, to see
 * that the controls follow without any input.
 */
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <QTest>
#include <QWidgetAction>
#include <QMenu>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMBezier.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "platform/UndoManager.h"
#include "platform/qt/QtImage.h"
#include "ui/browsers/items/QMLibraryItemWell.h"
#include "ui/browsers/items/QMSimpleLibraryItemPalette.h"
#include "ui/controls/QMFontFacePopUpButton.h"
#include "ui/controls/QMFontFamilyPopUpButton.h"
#include "ui/controls/QMFontSizePopUpButton.h"
#include "ui/controls/QMSegmentedControl.h"
#include "ui/controls/QMTextField.h"
#include "ui/inspectors/InspectorPanelTestSupport.h"
#include "ui/inspectors/QMInspectorTextView.h"
#include "ui/inspectors/QMInspectorView.h"
#include "ui/inspectors/QMInspectorViewController.h"
#include "ui/inspectors/QMItemInspectorController.h"

namespace content_sections {

// Two rectangles and a bezier on one canvas; a gradient and an image in the library.
struct Fixture : qmtest::TwoRectanglesDocument {
    // The order matters: the library items exist before the gradient that refers to them, and the
    // canvas is selected and the boxes chosen before the panel is built, so the panel starts on a
    // complete document.
    Fixture()
    {
        bezier = QMBezier::bezierWithBezierPath(qm::BezierPath::rect(qm::Rect(20, 20, 60, 40)), canvas.get());
        canvas->rootGroup()->addGraphic(bezier);
        QMLibrary *library = document->library();
        auto red = QMColor::colorWithName(QStringLiteral("Red"), qm::Color{1, 0, 0, 1}, library);
        auto blue = QMColor::colorWithName(QStringLiteral("Blue"), qm::Color{0, 0, 1, 1}, library);
        library->addLibraryItem(red);
        library->addLibraryItem(blue);
        // The two lists run in parallel, a colour and its position: red at 0 and blue at 1.
        gradient = QMGradient::gradientWithName(QStringLiteral("Dawn"), {red, blue}, {0, 1}, library);
        library->addLibraryItem(gradient);
        image = QMImage::imageWithName(QStringLiteral("Tile"), library);
        // Any small picture will do here, since the tests read only the layout and offsets of the
        // image fill and not its pixels.
        QImage pixels(8, 8, QImage::Format_ARGB32_Premultiplied);
        pixels.fill(Qt::green);
        image->addImageResource(QMImageResource::imageWithImage(qm::imageFromQImage(pixels), 1));
        library->addLibraryItem(image);
        desk->setSelectedCanvases({canvas});
        // The sections looked up by most tests belong to these two boxes; the shadow test replaces
        // this set with its own.
        document->setVisibleInspectorBoxes(QSet<QString>{QStringLiteral("fill"), QStringLiteral("text")});
        panel = std::make_unique<QMInspectorViewController>(document);
        panel->resize(280, 700);
        // The tests assert isVisible() on controls, which Qt reports as true only when the
        // ancestors up to the window are shown too.
        panel->show();
    }
    // Call this after the model is prepared and before the edit under test. The open group is
    // closed first so that the setup's changes are part of what gets removed; otherwise one undo
    // could take back setup together with the edit.
    void freshUndo() const
    {
        document->undoManager()->closeEventGroup();
        document->undoManager()->removeAllActions();
    }
    // Finds a descendant by its Qt object name, which equals the key it edits. The result is null
    // when no child has both that name and that class, so callers assert on it before use. Hidden
    // children are found as well.
    template <class Control>
    Control *control(const QString &key) const
    {
        return panel->documentView()->findChild<Control *>(key);
    }
    std::shared_ptr<QMBezier> bezier;
    std::shared_ptr<QMGradient> gradient;
    std::shared_ptr<QMImage> image;
    // Declared last, so it is destroyed before the shapes and library items above it and before
    // the document held by the base class.
    std::unique_ptr<QMInspectorViewController> panel;
};

// Replaces the whole content: without selectAll() the keys would be inserted into the old number,
// turning 12 into something like 1812. Return then commits the edit, so the model can be read as
// soon as this returns.
void typeText(QMTextField *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The segment's frame counts y upwards from the bottom edge while Qt's mouse positions count
// downwards from the top, hence the subtraction. In a control 24 high, a frame centred on y 10 is
// clicked at y 14.
void clickSegment(QMSegmentedControl *segments, int segment)
{
    const qm::Rect frame = segments->frameForSegment(segment, segments->bounds());
    QTest::mouseClick(segments, Qt::LeftButton, {}, QPoint(int(frame.midX()), segments->height() - int(frame.midY())));
}

using Objects = std::vector<std::shared_ptr<qm::KVObject>>;

// The objects a row inspects, prepared and selected.
Objects selectRectanglesWithFill(Fixture &f, const QMLibraryItemPtr &fill, int gradientType)
{
    for (const auto &rectangle : f.rectangles) {
        rectangle->setFill(fill);
        rectangle->setFillGradientType(gradientType);
    }
    f.canvas->setSelection({f.rectangles[0], f.rectangles[1]});
    return {f.rectangles[0], f.rectangles[1]};
}

// The bezier must be selected and in editing mode before its points are chosen. Two points are
// selected but only one object is returned, because the points are read and written through the
// bezier's own keys.
Objects selectTwoBezierPoints(Fixture &f)
{
    f.canvas->setSelection({f.bezier});
    f.bezier->setIsBeingEdited(true);
    const auto &points = f.bezier->controlPointGizmos();
    f.bezier->setSelection({points[0], points[1]});
    return {f.bezier};
}

// Each field shows the shared value, writes a typed one to every inspected object in one undo
// step, follows edits made through the model and empties while the objects differ.
TEST(QMContentSections, FieldsEditEveryInspectedObjectWithOneUndo)
{
    struct Row {
        const char *section, *key;
        // Runs against the row's own Fixture and returns the objects whose values the row checks.
        std::function<Objects(Fixture &)> select;
        QString typed;
        bool isText;
    };
    // Returns a selector for one gradient type. The type is captured by value because the inner
    // function is called long after this one has returned.
    const auto gradientFill = [](int type) {
        return [type](Fixture &f) { return selectRectanglesWithFill(f, f.gradient, type); };
    };
    const auto imageFill = [](Fixture &f) { return selectRectanglesWithFill(f, f.image, 0); };
    // The gradient type fits the field: the angle is enabled only for type 0 and the radii only
    // for type 1, and a disabled field would fail the checks below. The angle is written with the
    // system locale, as 37.5 or 37,5, because it is parsed back with that locale.
    const Row rows[] = {
        {"QMFillGradientInspector", "fillGradientAngle", gradientFill(0), QLocale::system().toString(37.5), false},
        {"QMFillGradientInspector", "fillGradientStartRadius", gradientFill(1), QStringLiteral("6"), false},
        {"QMFillGradientInspector", "fillGradientEndRadius", gradientFill(1), QStringLiteral("44"), false},
        {"QMFillPatternInspector", "displayFillPatternOffsetX", imageFill, QStringLiteral("7"), false},
        {"QMFillPatternInspector", "displayFillPatternOffsetY", imageFill, QStringLiteral("-9"), false},
        {"QMTextSettingsInspector", "fontSize", imageFill, QStringLiteral("18"), false},
        {"QMTextSettingsInspector", "textInsetHorizontal", imageFill, QStringLiteral("6"), false},
        {"QMTextSettingsInspector", "textInsetVertical", imageFill, QStringLiteral("3"), false},
        {"QMControlPointInspector", "displayControlPointX", selectTwoBezierPoints, QStringLiteral("33"), false},
        {"QMControlPointInspector", "displayControlPointY", selectTwoBezierPoints, QStringLiteral("5"), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        // A new document and panel for each row, so no selection, value or undo step carries over
        // from the row before.
        Fixture f;
        const Objects objects = row.select(f);
        f.freshUndo();
        const QString key = QString::fromLatin1(row.key);
        QMItemInspectorController *section = f.panel->inspectorNamed(QString::fromLatin1(row.section));
        ASSERT_NE(section, nullptr);
        // items() is null while a section has nothing to inspect, so this catches a selector that
        // did not bring its section in.
        ASSERT_NE(section->items(), nullptr) << "the section is shown for this selection";
        EXPECT_EQ(section->view()->findChild<QWidget *>(QStringLiteral("placeholder")), nullptr);
        auto *field = f.control<QMTextField>(key);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisible());
        ASSERT_TRUE(field->isEnabled());
        // Control point keys act on whatever points are selected, so they need a different way of
        // reading than plain object values.
        const bool points = key.startsWith(QStringLiteral("displayControlPoint"));
        // The model's values: per inspected object, or per selected point of the edited bezier.
        const auto snapshot = [&] {
            QStringList values;
            if (!points) {
                for (const auto &object : objects)
                    values << object->valueForKey(key).toString();
                return values;
            }
            // With both points selected a single read could not tell them apart. Each point is
            // therefore selected alone and read, and the saved selection is put back at the end;
            // without that, later edits would reach only the last point.
            const auto selected = f.bezier->selection();
            for (const auto &point : selected) {
                f.bezier->setSelection({point});
                values << f.bezier->valueForKey(key).toString();
            }
            f.bezier->setSelection(selected);
            return values;
        };
        // Compares as numbers, since the model's text uses a point and the field's the system
        // locale. The check for empty text comes first because an empty string parses as 0 and
        // would pass for a model value of 0.
        const auto reads = [&](const QString &model, const QString &text) {
            return row.isText ? model == text
                              : !text.isEmpty() && std::abs(model.toDouble() - QLocale::system().toDouble(text)) < 1e-6;
        };
        // Taken before typing, as the state that a single undo has to restore.
        const QStringList before = snapshot();

        typeText(field, row.typed);
        for (const QString &value : snapshot())
            EXPECT_TRUE(reads(value, row.typed)) << value.toStdString();
        // Closing the group ends the step. If the edit had been recorded as one step per object,
        // the single undo would leave one of them changed and the comparison would fail.
        f.document->undoManager()->closeEventGroup();
        f.document->undoManager()->undo();
        EXPECT_EQ(snapshot(), before) << "one undo takes the edit back";
        // True when all the starting values are equal. The field must then show that value again
        // after the undo; when the values differ, as the coordinates of two points may, it must be
        // empty.
        if (before.count(before[0]) == before.size())
            EXPECT_TRUE(reads(before[0], field->text())) << field->text().toStdString();
        else
            EXPECT_TRUE(field->text().isEmpty()) << field->text().toStdString();

        // An edit through the model shows in the field.
        const qm::Value modelValue = row.isText ? qm::Value(QStringLiteral("Closed")) : qm::Value(12.0);
        // Writes 12 to every object with no input to the field, so the field can only be right if
        // it observes the model.
        for (const auto &object : objects)
            object->setValueForKey(modelValue, key);
        EXPECT_TRUE(reads(modelValue.toString(), field->text())) << field->text().toStdString();
        // Only the rectangle rows get here. The second rectangle goes to 14 while the first stays
        // at 12, so there is no shared value left to show. The control point rows inspect a single
        // bezier and skip this.
        if (objects.size() == 2) {
            objects[1]->setValueForKey(row.isText ? qm::Value(QStringLiteral("Open")) : qm::Value(14.0), key);
            EXPECT_TRUE(field->text().isEmpty()) << "differing values show an empty field";
        }
    }
}

// The text takes many lines: Return starts a new one, and leaving the view writes the whole text
// to every inspected object in one undo step. Model edits show; differing texts show none.
TEST(QMContentSections, TheTextViewTakesNewLinesAndWritesTheEditOnceWhenLeft)
{
    Fixture f;
    const Objects objects = selectRectanglesWithFill(f, f.gradient, 0);
    for (const auto &rectangle : f.rectangles)
        rectangle->setText(QStringLiteral("Sale"));
    // Drops the steps that set the starting text, which the canUndo() check further down relies
    // on.
    f.freshUndo();
    auto *text = f.control<QMInspectorTextView>(QStringLiteral("text"));
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->isVisible());
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Sale"));
    const auto texts = [&] {
        QStringList values;
        for (const auto &object : objects)
            values << object->valueForKey(QStringLiteral("text")).toString();
        return values;
    };

    // Both heights are noted while the text has one line, as the base for measuring growth.
    const int oneLine = text->parentWidget()->height();
    const int oneLineSection = f.panel->inspectorNamed(QStringLiteral("QMTextContentInspector"))->view()->height();
    // Qt gives keyboard focus only inside an active window, and activation may arrive later
    // through the event loop. Without these waits the view might never have had focus, and leaving
    // it would then trigger no write.
    f.panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.panel.get()));
    text->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->hasFocus(); }));
    // The cursor is moved behind the existing text, so that Return opens a second line after Sale
    // and does not split or precede it.
    text->moveCursor(QTextCursor::End);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("ends Friday"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Sale\nends Friday"));
    EXPECT_EQ(texts(), QStringList({"Sale", "Sale"})) << "nothing is written while typing";
    // A line more makes the view and its section one line higher.
    QWidget *section = f.panel->inspectorNamed(QStringLiteral("QMTextContentInspector"))->view();
    // Measured on the parent widget, which has to grow by exactly one line spacing: with a base of
    // 30 and a spacing of 16 it becomes 46.
    EXPECT_EQ(text->parentWidget()->height(), oneLine + text->fontMetrics().lineSpacing());
    // The section gets its new height from a later layout pass, so this polls until it arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return section->height() == oneLineSection + text->fontMetrics().lineSpacing(); }))
        << section->height();
    // Moving the focus to another field is what ends the edit; no key is used to commit it.
    f.control<QMTextField>(QStringLiteral("fontSize"))->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text->hasFocus(); }));
    EXPECT_EQ(texts(), QStringList({"Sale\nends Friday", "Sale\nends Friday"}));
    f.document->undoManager()->closeEventGroup();
    f.document->undoManager()->undo();
    EXPECT_EQ(texts(), QStringList({"Sale", "Sale"})) << "one undo takes the edit back";
    // An empty undo stack proves there was exactly one step. A separate step for each rectangle or
    // each typed key would leave something to undo.
    EXPECT_FALSE(f.document->undoManager()->canUndo());
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Sale"));

    for (const auto &object : objects)
        object->setValueForKey(qm::Value(QStringLiteral("Closed")), QStringLiteral("text"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Closed"));
    objects[1]->setValueForKey(qm::Value(QStringLiteral("Open")), QStringLiteral("text"));
    EXPECT_TRUE(text->toPlainText().isEmpty()) << "differing texts show none";
}

// The layout pictures of a gradient and the placement of an image fill set every selected
// rectangle with one undo, follow the model, and each section is usable only for its fill.
TEST(QMContentSections, FillSegmentsChooseTheLayoutOfEveryRectangle)
{
    struct Row {
        const char *section, *key;
        bool gradient;
        int segment;
        // Reads through the typed getter, so the check does not depend on the key lookup that the
        // control itself uses.
        std::function<int(const QMRectangle &)> read;
    };
    const Row rows[] = {
        {"QMFillGradientInspector", "fillGradientType", true, 2, [](const QMRectangle &r) { return r.fillGradientType(); }},
        {"QMFillGradientInspector", "fillGradientType", true, 1, [](const QMRectangle &r) { return r.fillGradientType(); }},
        {"QMFillPatternInspector", "fillPatternType", false, 0, [](const QMRectangle &r) { return r.fillPatternType(); }},
        {"QMFillPatternInspector", "fillPatternType", false, 2, [](const QMRectangle &r) { return r.fillPatternType(); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.segment);
        Fixture f;
        // Both branches are converted to the common pointer type because the conditional operator
        // finds none by itself between a gradient pointer and an image pointer.
        selectRectanglesWithFill(f, row.gradient ? QMLibraryItemPtr(f.gradient) : QMLibraryItemPtr(f.image), 0);
        // Starts the pattern type at 1, so that clicking segment 0 or 2 is a real change. The
        // gradient type starts at 0 for the same reason, its rows clicking 2 and 1.
        for (const auto &rectangle : f.rectangles)
            rectangle->setFillPatternType(1);
        f.freshUndo();
        const int before = row.read(*f.rectangles[0]);
        auto *segments = f.control<QMSegmentedControl>(QString::fromLatin1(row.key));
        ASSERT_NE(segments, nullptr);
        ASSERT_TRUE(segments->isEnabled());
        EXPECT_EQ(segments->selectedSegment(), before);
        clickSegment(segments, row.segment);
        EXPECT_EQ(row.read(*f.rectangles[0]), row.segment);
        EXPECT_EQ(row.read(*f.rectangles[1]), row.segment);
        EXPECT_EQ(segments->selectedSegment(), row.segment);
        f.document->undoManager()->closeEventGroup();
        f.document->undoManager()->undo();
        EXPECT_EQ(row.read(*f.rectangles[0]), before);
        EXPECT_EQ(row.read(*f.rectangles[1]), before);
        EXPECT_EQ(segments->selectedSegment(), before) << "the pictures follow the model";
        // Changes only the second rectangle. In the first row the undo has put both back to 0, so
        // they now hold 0 and 2 and no segment can stand for both.
        f.rectangles[1]->setValueForKey(row.segment, QString::fromLatin1(row.key));
        EXPECT_EQ(segments->selectedSegment(), -1) << "differing layouts select nothing";

        // A plain colour fill leaves nothing to lay out: the section's controls are disabled.
        QMItemInspectorController *section = f.panel->inspectorNamed(QString::fromLatin1(row.section));
        // Only the first rectangle gets the other kind of fill while the second keeps its own, so
        // one unsuitable object in the selection is enough to disable the section.
        f.rectangles[0]->setFill(row.gradient ? QMLibraryItemPtr(f.image) : QMLibraryItemPtr(f.gradient));
        EXPECT_FALSE(segments->isEnabled());
        EXPECT_FALSE(section->view()->isEnabled());
        // Clicks a segment other than the one the second rectangle holds: a kept 2 leads to a
        // click on 0, a kept 0 to a click on 1. A click on the kept segment would change nothing
        // even in an enabled control and prove nothing.
        const int kept = row.read(*f.rectangles[1]);
        clickSegment(segments, kept == 0 ? 1 : 0);
        EXPECT_EQ(row.read(*f.rectangles[1]), kept) << "a disabled section writes nothing";
    }
}

// A plain colour fill has no layout to edit: the gradient and image sections leave the column
// (the sections after them move up); each comes back with its kind of fill.
TEST(QMContentSections, TheFillLayoutSectionsShowOnlyForTheirKindOfFill)
{
    Fixture f;
    const QMLibraryItemPtr plain = f.document->library()->colors().front();
    selectRectanglesWithFill(f, plain, 0);
    // Counts a section as shown only if it exists, is visible and its view is active; a missing
    // section gives false and does not crash the test.
    const auto shown = [&f](const char *section) {
        QMItemInspectorController *inspector = f.panel->inspectorNamed(QString::fromLatin1(section));
        return inspector && inspector->view()->isVisible() && inspector->view()->isActive();
    };
    struct Row {
        QMLibraryItemPtr fill;
        bool gradient, pattern;
    };
    // The plain fill stands at both ends, so the sections are tested coming in as well as leaving.
    // Between the gradient and the image one section must go in the same step as the other
    // appears.
    for (const Row &row : {Row{plain, false, false}, Row{f.gradient, true, false}, Row{f.image, false, true},
                           Row{plain, false, false}}) {
        SCOPED_TRACE(row.fill->name().toStdString());
        for (const auto &rectangle : f.rectangles)
            rectangle->setFill(row.fill);
        EXPECT_EQ(shown("QMFillGradientInspector"), row.gradient);
        EXPECT_EQ(shown("QMFillPatternInspector"), row.pattern);
        // The lookup also finds hidden children, so this works in the rows where the control is
        // expected to be out of sight.
        EXPECT_EQ(f.control<QMSegmentedControl>(QStringLiteral("fillGradientType"))->isVisible(), row.gradient);
    }
}

// The wells of the shadow section add a shadow of the colour chosen from their menu.
TEST(QMContentSections, AShadowWellMakesAShadowOfTheChosenSwatch)
{
    Fixture f;
    // Replaces the fixture's set on a panel that is already open, so the shadow section has to
    // appear in response to the change.
    f.document->setVisibleInspectorBoxes(QSet<QString>{QStringLiteral("fill"), QStringLiteral("shadows")});
    selectRectanglesWithFill(f, f.gradient, 0);
    for (const char *key : {"fillOuterShadow", "fillInnerShadow"}) {
        SCOPED_TRACE(key);
        // The well's object name is the shadow's key with this suffix, so one loop covers the
        // outer and the inner shadow.
        auto *well = f.control<QMLibraryItemWell>(QString::fromLatin1(key) + QStringLiteral("__VARWell"));
        ASSERT_NE(well, nullptr);
        ASSERT_TRUE(well->isVisible());
        QTest::mouseClick(well, Qt::LeftButton, {}, QPoint(10, 12));
        ASSERT_NE(well->wellMenu(), nullptr);
        // The palette is embedded in a menu entry. The entry is found by its text, and the cast
        // leaves host null if that entry does not carry a widget.
        QWidgetAction *host = nullptr;
        for (QAction *item : well->wellMenu()->actions())
            if (item->text() == QLatin1String("Color Palette"))
                host = qobject_cast<QWidgetAction *>(item);
        ASSERT_NE(host, nullptr);
        auto *palette = dynamic_cast<QMSimpleLibraryItemPalette *>(host->defaultWidget());
        ASSERT_NE(palette, nullptr);
        // Index 5 has to be the black swatch, as the colour check below expects; reordering the
        // palette means changing this number. The y position is flipped for the same reason as in
        // clickSegment().
        const qm::Rect black = palette->rectForItemIndex(5);
        const QPoint at(int(black.midX()), palette->height() - int(black.midY()));
        QTest::mousePress(palette, Qt::LeftButton, {}, at);
        QTest::mouseRelease(palette, Qt::LeftButton, {}, at);
        for (const auto &rectangle : f.rectangles) {
            const auto *shadow = dynamic_cast<const QMShadow *>(rectangle->valueForKey(QString::fromLatin1(key))
                                                                     .toObject<QMLibraryItem>()
                                                                     .get());
            ASSERT_NE(shadow, nullptr) << "no shadow was added";
            EXPECT_EQ(shadow->color(), f.document->library()->systemColorWithName(QStringLiteral("blackColor")));
        }
    }
}

// Type 0 uses the angle, type 1 the two radii and type 2 none of them. One panel stays open
// through all three, so the fields must switch while they are on show.
TEST(QMContentSections, GradientFieldsFollowTheGradientLayout)
{
    Fixture f;
    selectRectanglesWithFill(f, f.gradient, 0);
    struct Row {
        int type;
        bool angle, radii;
    };
    // How far the field's most distinct pixel stands from its corner's: what a glance sees.
    const auto contrast = [](QWidget *field) {
        // Renders the field to an image and takes the top left pixel as its background. The result
        // is the largest grey difference from that pixel, between 0 for a blank field and 255 for
        // black on white.
        const QImage shot = field->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const int corner = qGray(shot.pixel(0, 0));
        int most = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                most = std::max(most, std::abs(qGray(shot.pixel(x, y)) - corner));
        return most;
    };
    // Keyed by whether the angle applies. Types 1 and 2 both store under false, so the value
    // compared at the end is the one measured for type 2.
    std::map<bool, int> angleContrast;
    for (const Row &row : {Row{0, true, false}, Row{1, false, true}, Row{2, false, false}}) {
        SCOPED_TRACE(row.type);
        for (const auto &rectangle : f.rectangles)
            rectangle->setFillGradientType(row.type);
        auto *angle = f.control<QMTextField>(QStringLiteral("fillGradientAngle"));
        EXPECT_EQ(angle->isEnabled(), row.angle);
        EXPECT_EQ(f.control<QMTextField>(QStringLiteral("fillGradientStartRadius"))->isEnabled(), row.radii);
        EXPECT_EQ(f.control<QMTextField>(QStringLiteral("fillGradientEndRadius"))->isEnabled(), row.radii);
        angleContrast[row.angle] = contrast(angle);
    }
    // A field that does not apply looks dimmed, not merely refuses the keys.
    EXPECT_LT(angleContrast[false] * 4, angleContrast[true] * 3)
        << angleContrast[false] << " against " << angleContrast[true];
}

// Selecting the first point of the edited bezier brings the control point section in;
// clearing the point selection takes it out again.
TEST(QMContentSections, PointSelectionShowsAndHidesTheControlPointSection)
{
    Fixture f;
    f.canvas->setSelection({f.bezier});
    f.bezier->setIsBeingEdited(true);
    QMItemInspectorController *section = f.panel->inspectorNamed(QStringLiteral("QMControlPointInspector"));
    ASSERT_NE(section, nullptr);
    // Editing the bezier is not enough to bring the section in while no point is selected.
    EXPECT_EQ(section->items(), nullptr);
    f.bezier->setSelection({f.bezier->controlPointGizmos().front()});
    EXPECT_NE(section->items(), nullptr);
    EXPECT_TRUE(section->view()->isVisible());
    f.bezier->setSelection({});
    EXPECT_EQ(section->items(), nullptr);
}

// In Stylebook mode the panel inspects the document: its names are typed in, undone in one
// step and follow the model.
TEST(QMContentSections, StylebookSectionEditsTheDocumentsNames)
{
    Fixture f;
    // Turning the canvas off is what makes the panel inspect the document itself. It comes before
    // freshUndo() so that the switch cannot end up among the steps undone below.
    f.document->setShowCanvas(false);
    f.freshUndo();
    QMItemInspectorController *section = f.panel->inspectorNamed(QStringLiteral("QMStylebookInspector"));
    ASSERT_NE(section, nullptr);
    ASSERT_NE(section->items(), nullptr);
    EXPECT_EQ(section->view()->findChild<QWidget *>(QStringLiteral("placeholder")), nullptr);
    struct Row {
        const char *key;
        // Getter and setter are held as member pointers, so the model is read and changed without
        // going through the field or its key.
        QString (QMDocument::*read)() const;
        void (QMDocument::*write)(const QString &);
        const char *actionName;
    };
    const Row rows[] = {
        {"stylebookName", &QMDocument::stylebookName, &QMDocument::setStylebookName, "Change Stylebook Name"},
        {"projectName", &QMDocument::projectName, &QMDocument::setProjectName, "Change Project Name"},
        {"authorName", &QMDocument::authorName, &QMDocument::setAuthorName, "Change Author Name"},
        {"companyName", &QMDocument::companyName, &QMDocument::setCompanyName, "Change Company Name"},
    };
    QMDocument &document = *f.document;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        auto *field = f.control<QMTextField>(QString::fromLatin1(row.key));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisible());
        const QString before = (document.*row.read)();
        EXPECT_EQ(field->text(), before);
        typeText(field, QStringLiteral("Harbour Lights"));
        EXPECT_EQ((document.*row.read)(), QStringLiteral("Harbour Lights"));
        f.document->undoManager()->closeEventGroup();
        // Read while the typed edit is still the newest step; after the undo below, the name would
        // belong to an older step or to none.
        EXPECT_EQ(f.document->undoManager()->undoActionName(), QString::fromLatin1(row.actionName));
        f.document->undoManager()->undo();
        EXPECT_EQ((document.*row.read)(), before);
        EXPECT_EQ(field->text(), before) << "the field follows the undo";
        (document.*row.write)(QStringLiteral("Tidewater"));
        EXPECT_EQ(field->text(), QStringLiteral("Tidewater"));
    }
}

// Values a computation left a hair off a round number, or with many digits, show through the
// field's number formatter: at most three fraction digits, no exponent, no negative zero.
TEST(QMContentSections, NumberFieldsShowValuesAtTheFormattersPrecision)
{
    struct Row {
        const char *key;
        // Chooses the object: the bezier for the position keys, or a gradient filled rectangle of
        // type 1, where the radius fields are enabled.
        bool bezier;
        double value;
        const char *shown; // with "." for the locale's decimal separator
    };
    // The first value would print as -0 if the sign survived rounding. The second rounds up to 100
    // and loses its empty decimals, the fifth digits of 12.3456 push the third decimal up to
    // 12.346, and 0.00049 falls below half a thousandth and becomes 0.
    const Row rows[] = {
        {"displayY", true, -1.4210854715202004e-14, "0"},
        {"displayY", true, 99.9999997669, "100"},
        {"displayX", true, 20.1234567890123, "20.123"},
        {"fillGradientStartRadius", false, 12.3456789012345, "12.346"},
        {"fillGradientEndRadius", false, 0.00049, "0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        Fixture f;
        const QString key = QString::fromLatin1(row.key);
        std::shared_ptr<qm::KVObject> object;
        if (row.bezier) {
            f.canvas->setSelection({f.bezier});
            object = f.bezier;
        } else {
            object = selectRectanglesWithFill(f, f.gradient, 1).front();
            // Narrows the selection to the one rectangle that gets the value. With both selected
            // the values would differ and the field would be empty.
            f.canvas->setSelection({f.rectangles[0]});
        }
        object->setValueForKey(qm::Value(row.value), key);
        // Makes sure the rounding happens in the field and not in the model: had the model stored
        // 0 for 0.00049, the difference would be far above 1e-6.
        ASSERT_NEAR(object->valueForKey(key).toDouble(), row.value, 1e-6);
        auto *field = f.control<QMTextField>(key);
        ASSERT_NE(field, nullptr);
        QString expected = QString::fromLatin1(row.shown);
        expected.replace(QLatin1Char('.'), QLocale().decimalPoint());
        EXPECT_EQ(field->text(), expected);
    }
}

// The text section's font pop-ups: a family sets the font of every selected rectangle (a
// system family its default size too) in one undo step, a face of the family only the font; the
// size pop-up names the size, and the colour pop-up picks the text's library colour.
TEST(QMContentSections, FontPopUpsAndColourSetTheTextOfEveryRectangle)
{
    Fixture f;
    f.canvas->setSelection({f.rectangles[0], f.rectangles[1]});
    f.freshUndo();
    const auto fontOf = [](const QMRectangle &r) { return r.font(); };
    // Font and size are both noted, because choosing a system family changes the two together and
    // one undo has to restore both.
    const QMFont::FontPtr before = fontOf(*f.rectangles[0]);
    const double sizeBefore = f.rectangles[0]->fontSize();
    auto *family = dynamic_cast<QMFontFamilyPopUpButton *>(f.control<QWidget>(QStringLiteral("fontFamily")));
    auto *face = dynamic_cast<QMFontFacePopUpButton *>(f.control<QWidget>(QStringLiteral("fontFace")));
    auto *sizes = dynamic_cast<QMFontSizePopUpButton *>(f.control<QWidget>(QStringLiteral("fontSizes")));
    // The casts give null for a missing control as well as for one of another class, so this one
    // assertion covers both cases.
    ASSERT_TRUE(family && face && sizes);
    ASSERT_TRUE(family->isVisible());

    // Chosen as the user does: the family menu's item, then the face menu's second item.
    QTest::mouseClick(family, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(family->menu() && family->menu()->isVisible());
    QAction *iosSystem = nullptr;
    for (QAction *item : family->menu()->actions())
        if (item->text() == QLatin1String("iOS System Font"))
            iosSystem = item;
    ASSERT_NE(iosSystem, nullptr);
    // The click goes to the open menu at the item's place in the menu's own coordinates, so it
    // takes the same path as a user's choice.
    QTest::mouseClick(family->menu(), Qt::LeftButton, {}, family->menu()->actionGeometry(iosSystem).center());
    const QMFont::FontList systemFonts = QMFont::iosSystemFonts();
    // The first font is what choosing the family must set, and the second is what the face menu's
    // second item must set.
    ASSERT_GE(systemFonts.size(), 2u);
    for (const auto &rectangle : f.rectangles) {
        EXPECT_EQ(fontOf(*rectangle), systemFonts[0]);
        EXPECT_EQ(rectangle->fontSize(), 14);
    }
    EXPECT_EQ(sizes->title(), QStringLiteral("System"));
    f.document->undoManager()->closeEventGroup();
    f.document->undoManager()->undo();
    for (const auto &rectangle : f.rectangles) {
        EXPECT_EQ(fontOf(*rectangle), before) << "one undo takes back font and size";
        EXPECT_EQ(rectangle->fontSize(), sizeBefore);
    }

    // The undo above has put the old font back, so the system font is set again directly to make
    // the face menu offer the faces of that family. freshUndo() then drops these two changes from
    // the undo stack.
    f.rectangles[0]->setFont(systemFonts[0]);
    f.rectangles[1]->setFont(systemFonts[0]);
    f.freshUndo();
    QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(face->menu() && face->menu()->isVisible());
    const QList<QAction *> faces = face->menu()->actions();
    ASSERT_GE(faces.size(), 2);
    QTest::mouseClick(face->menu(), Qt::LeftButton, {}, face->menu()->actionGeometry(faces[1]).center());
    for (const auto &rectangle : f.rectangles)
        EXPECT_EQ(fontOf(*rectangle), systemFonts[1]);

    auto *color = f.control<QMPopUpButton>(QStringLiteral("fontColor__VAR"));
    ASSERT_NE(color, nullptr);
    QTest::mouseClick(color, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(color->menu() && color->menu()->isVisible());
    // Red is one of the two colours the fixture added to the library, so finding it shows that the
    // menu lists the document's own colours.
    QAction *red = nullptr;
    for (QAction *item : color->menu()->actions())
        if (item->text() == QLatin1String("Red"))
            red = item;
    ASSERT_NE(red, nullptr);
    QTest::mouseClick(color->menu(), Qt::LeftButton, {}, color->menu()->actionGeometry(red).center());
    for (const auto &rectangle : f.rectangles)
        EXPECT_EQ(rectangle->fontColor()->name(), QStringLiteral("Red"));
}

} // namespace content_sections
