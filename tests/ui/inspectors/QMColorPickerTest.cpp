// The colour picker controller: what the fields show in each colour model, pasted text, the
// write through the target with its delegate and without re-entry, switching the model, and
// the conversions against Python's colorsys.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "common/ExternalTool.h"
#include "document/QMDocument.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/controls/QMObjectController.h"
#include "ui/inspectors/QMColorPickerController.h"
#include "ui/inspectors/QMColorPickerSlider.h"
#include "ui/inspectors/QMColorPickerToolButtonCell.h"
#include "ui/inspectors/QMMagnifierWindow.h"

namespace {

// Gives each test a new set of defaults, a new document and a shown picker bound to the key
// "color" of a plain controller. The members are destroyed in reverse order of declaration, so the
// picker goes before the target and the document it was handed as raw pointers; keep it declared
// last.
class ColorPicker : public testing::Test {
protected:
    void SetUp() override
    {
        // Replaced before the document is made, so that a colour model stored by one test cannot
        // reach the next: SwitchingTheModelCommitsTheFieldAndStoresTheDefault writes to these
        // defaults.
        qm::UserDefaults::setStandardUserDefaults(std::make_unique<qm::UserDefaults>());
        QMDocument::registerDefaults(qm::UserDefaults::standardUserDefaults());
        document = QMDocument::makeDocument();
        picker = std::make_unique<QMColorPickerController>();
        picker->setDocument(document.get());
        picker->setColorTarget(&target, QStringLiteral("color"), QStringLiteral("color"));
        picker->show();
        // The tests send real focus, key and mouse events, which need an exposed window. A fatal
        // failure here makes gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
    }

    // Model numbers as the tables below show them: 1 is RGB from 0 to 1, 2 is RGB to 255, 3 is
    // hexadecimal, 4 is RGB in percent, 5 is HSB from 0 to 1, 6 is HSB in degrees and percent. The
    // assertion leaves only this helper, not the test that calls it.
    void useModel(int model)
    {
        picker->updateColorModel(model);
        ASSERT_EQ(picker->colorModel(), model);
    }
    QString shown(int field) const { return picker->field(field)->displayedString(); }
    // Reads the target and not the picker, so it tells whether a colour was really written through
    // the key path.
    qm::Color written() const { return target.valueForKeyPath(QStringLiteral("color")).toColor(); }

    // Pastes the text into the field as the user does: the field has the focus, Ctrl+V.
    void paste(int field, const QString &text)
    {
        QApplication::clipboard()->setText(text);
        picker->field(field)->setFocus();
        ASSERT_TRUE(picker->field(field)->isBeingEdited());
        QTest::keyClick(picker->field(field), Qt::Key_V, Qt::ControlModifier);
    }

    std::shared_ptr<QMDocument> document;
    QMObjectController target;
    std::unique_ptr<QMColorPickerController> picker;
};

TEST_F(ColorPicker, PureGreenInTheModels)
{
    // Set once, before the loop: each later row also proves that the earlier model switches left
    // the colour intact. The same hue reads 1/3 × 360 = 120° in model 6 and 0.333 in model 5.
    picker->setColor(qm::Color::hsb(1 / 3.0, 1, 1));
    struct Row {
        int model;
        // An empty string means the field is not compared, as for B and C in the hexadecimal
        // model.
        QStringList fields; // what fields A to D show
    };
    const Row rows[] = {
        {2, {"0", "255", "0", "255"}},
        {3, {"#00FF00", "", "", "100 %"}},
        {6, {"120 \u00B0", "100 %", "100 %", "100 %"}},
        {1, {"0.000", "1.000", "0.000", "1.000"}},
        {5, {"0.333", "1.000", "1.000", "1.000"}},
        {4, {"0 %", "100 %", "0 %", "100 %"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.model);
        useModel(row.model);
        for (int i = 0; i < 4; ++i)
            if (!row.fields[i].isEmpty()) {
                EXPECT_EQ(shown(i), row.fields[i]) << i;
            }
        EXPECT_EQ(picker->field(1)->isVisible(), row.model != 3);
        EXPECT_EQ(picker->label(0)->text(), row.model == 3 ? QStringLiteral("HEX #RRGGBB")
                                                           : QString::fromLatin1(row.model >= 5 ? "H" : "R"));
    }
}

TEST_F(ColorPicker, AlphaJustBelowOneTruncatesInHexAndRoundsInPercent)
{
    // 0.996 × 100 = 99.6, which truncates to 99 in the hexadecimal model and rounds to 100 in the
    // percent model.
    picker->setColor(qm::Color::rgb(1, 0, 0, 0.996));
    useModel(3);
    EXPECT_EQ(shown(3), QStringLiteral("99 %"));
    useModel(4);
    EXPECT_EQ(shown(3), QStringLiteral("100 %"));
}

TEST_F(ColorPicker, PastedText)
{
    struct Row {
        int model;
        int field;
        const char *text;
        QStringList expected; // fields A to D afterwards
    };
    // Hexadecimal text is padded on the left ("fff" is 000FFF, not FFFFFF) and cut after six
    // digits. Several numbers fill the fields from A on, whichever field took the paste; a single
    // one goes into the field itself. The minus of "-0.5" is not read as a sign. Digits stuck to a
    // letter, as in "R255", do not count as a number. Alpha starts at 128/255 = 0.50196, hence
    // 128, 0.502 or 50 % where the paste leaves it alone.
    const Row rows[] = {
        {3, 0, "#ff8800", {"#FF8800", "", "", "50 %"}},
        {3, 0, "fff", {"#000FFF", "", "", "50 %"}},
        {3, 0, "1234567", {"#123456", "", "", "50 %"}},
        {3, 0, "0x12ab", {"#000000", "", "", "50 %"}},
        {2, 0, "rgb(255, 128, 0)", {"255", "128", "0", "128"}},
        {2, 1, "R255 G128", {"51", "102", "153", "128"}},  // nothing found: nothing changes
        {2, 2, "300, 20", {"51", "102", "20", "128"}},     // 300 is out of range: only 20, into that field
        {1, 0, "-0.5", {"0.500", "0.400", "0.600", "0.502"}},
        {4, 1, "50 25 100", {"50 %", "25 %", "100 %", "50 %"}},
        {6, 3, "200 50 50", {"200 \u00B0", "50 %", "50 %", "50 %"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.model << " " << row.text);
        // (51, 102, 153) at alpha 128/255.
        picker->setColor(qm::Color::rgb(0.2, 0.4, 0.6, 128 / 255.0));
        useModel(row.model);
        paste(row.field, QString::fromUtf8(row.text));
        EXPECT_FALSE(picker->field(row.field)->isBeingEdited()) << "the paste ends the edit";
        for (int i = 0; i < 4; ++i)
            if (!row.expected[i].isEmpty()) {
                EXPECT_EQ(shown(i), row.expected[i]) << i;
            }
    }
    // The last paste went into the colour: hue 200°, 50 %, 50 %.
    EXPECT_NEAR(picker->colorComponents().h, 200 / 360.0, 1e-6);
    // Between 180° and 240° blue is the largest component and equals the brightness, here 50 %.
    EXPECT_NEAR(written().blue, 0.5, 1e-6);
}

TEST_F(ColorPicker, ParsingIsLocaleFree)
{
    // Back to the default the process had, which later tests of this program format with.
    const QLocale previous;
    // German writes decimals with a comma, so a parser that followed the default locale would read
    // "0,5" as one half.
    QLocale::setDefault(QLocale(QLocale::German));
    QStringList found;
    // EXPECT and not ASSERT: a fatal failure would return before the locale is restored and leave
    // German to the tests that follow.
    EXPECT_TRUE(QMColorPickerController::getComponentsFromString(1, QStringLiteral("0.25, 0,5"), &found));
    QLocale::setDefault(previous);
    // "0,5" is two numbers, 0 and 5 (5 over the limit of 1): "." alone separates decimals.
    EXPECT_EQ(found, (QStringList{"0.250000", "0.000000"}));
    found.clear();
    // The text holds three good numbers; it is the model, 7, that is refused.
    EXPECT_FALSE(QMColorPickerController::getComponentsFromString(7, QStringLiteral("1 2 3"), &found));
    EXPECT_FALSE(QMColorPickerController::getComponentsFromString(2, QString(), &found));
    // A digit right after a letter or an underscore does not start a number.
    EXPECT_FALSE(QMColorPickerController::getComponentsFromString(2, QStringLiteral("x_2 a3"), &found));
}

// Stores colours rounded to 8 bits, so an echo of the write would differ from what was written.
class RoundingTarget : public QMObjectController {
public:
    // Rounds the three colour components, leaves alpha as it came, and lets the base class do the
    // storing. Each store through this hook counts as one write, a test's own preparation
    // included.
    void setValueForUndefinedKey(const qm::Value &value, const QString &key) override
    {
        qm::Color c = value.toColor();
        c.red = std::round(c.red * 255) / 255;
        c.green = std::round(c.green * 255) / 255;
        c.blue = std::round(c.blue * 255) / 255;
        ++writes;
        QMObjectController::setValueForUndefinedKey(qm::Value(c), key);
    }
    int writes = 0;
};

TEST_F(ColorPicker, ItsOwnWriteComingBackDoesNotReenterTheControls)
{
    RoundingTarget rounding;
    rounding.setValueForKeyPath(qm::Value(qm::Color::rgb(1, 0, 0)), QStringLiteral("color"));
    picker->setColorTarget(&rounding, QStringLiteral("color"), QStringLiteral("color"));
    useModel(5);
    QMColorPickerSlider *hue = picker->hueBrightnessSlider();
    hue->setFocus();
    // Hue 0.01 is the colour (1, 0.06, 0). The target stores green as 15/255, because 0.06 × 255 =
    // 15.3, and that would read back as a hue of about 0.0098.
    QTest::keyClick(hue, Qt::Key_Up); // hue 0 → 0.01
    // One write is the red stored above, the other the key press. Binding the target and switching
    // the model add none.
    EXPECT_EQ(rounding.writes, 2);
    // This exact comparison is what catches a re-entry: 0.0098 would still show as 0.010 in the
    // field.
    EXPECT_DOUBLE_EQ(picker->colorComponents().h, 0.01) << "the rounded echo was taken";
    EXPECT_EQ(shown(0), QStringLiteral("0.010"));
    // A change from outside (undo, another selection) is taken.
    rounding.setValueForKeyPath(qm::Value(qm::Color::rgb(0, 0, 1)), QStringLiteral("color"));
    EXPECT_NEAR(picker->colorComponents().h, 2 / 3.0, 1e-9);
}

// Changes the selection in the middle of a colour change, so that the key path leads to another
// object by the time the picker writes.
class ReplacingDelegate : public QMColorPickerDelegate {
public:
    void willChangeColor(QMColorPickerController *picker) override
    {
        // Heard before the write: the old colour is still there.
        seen.push_back(first->valueForKeyPath(QStringLiteral("color")).toColor());
        // The flag is already up during the call, before anything has been written.
        EXPECT_TRUE(picker->isUpdatingModel());
        controller->setSelectedObjects({second});
    }
    std::shared_ptr<QMObjectController> first = std::make_shared<QMObjectController>();
    std::shared_ptr<QMObjectController> second = std::make_shared<QMObjectController>();
    // Not owned, and must be set before the picker's first change, since willChangeColor uses it
    // unchecked.
    QMObjectController *controller = nullptr;
    std::vector<qm::Color> seen;
};

TEST_F(ColorPicker, TheDelegateHearsOfEachWriteFirstAndMayReplaceTheTarget)
{
    QMObjectController selection;
    ReplacingDelegate delegate;
    delegate.controller = &selection;
    delegate.first->setValueForKeyPath(qm::Value(qm::Color::rgb(0, 1, 0)), QStringLiteral("color"));
    // Selected before the picker is bound, so that binding loads the green of the first object.
    selection.setSelectedObjects({delegate.first});
    const QString path = QMObjectController::selectionPrefix() + QStringLiteral("color");
    picker->setColorTarget(&selection, path, path);
    picker->setDelegate(&delegate);
    EXPECT_NEAR(picker->colorComponents().h, 1 / 3.0, 1e-9);

    // The middle of the ramp, which gives saturation 0.5 and brightness 0.5 and leaves the hue to
    // the slider.
    QTest::mouseClick(picker->rampControl(), Qt::LeftButton, Qt::NoModifier, QPoint(90, 90));
    // Fatal, because the next line indexes the list. One click must make exactly one call.
    ASSERT_EQ(delegate.seen.size(), 1u);
    EXPECT_EQ(delegate.seen[0], qm::Color::rgb(0, 1, 0));
    // The write went to the object the path led to after the delegate's call.
    EXPECT_EQ(delegate.first->valueForKeyPath(QStringLiteral("color")).toColor(), qm::Color::rgb(0, 1, 0));
    EXPECT_EQ(delegate.second->valueForKeyPath(QStringLiteral("color")).toColor(), picker->color());
    // At hue 1/3 green equals the brightness, 0.5. Had the switch to the second object, which has
    // no colour yet, reset the hue to 0, green would be 0.25.
    EXPECT_NEAR(picker->color().green, 0.5, 1e-9);
    EXPECT_FALSE(picker->isUpdatingModel());
}

TEST_F(ColorPicker, SwitchingTheModelCommitsTheFieldAndStoresTheDefault)
{
    picker->setColor(qm::Color::rgb(0.2, 0.4, 0.6));
    useModel(2);
    QMNumberView *red = picker->field(0);
    red->setFocus();
    QTest::keyClicks(red, QStringLiteral("255"));
    // The target has had no colour stored so far, so setColor on the picker did not write through
    // either.
    EXPECT_EQ(written(), qm::Color()) << "typing alone writes nothing";
    QComboBox *menu = picker->colorFormatPopUpMenu();
    // Entries are found by the model number kept as their data, not by their position in the menu.
    menu->setCurrentIndex(menu->findData(4));
    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so the
    // test emits it itself.
    emit menu->activated(menu->currentIndex());
    EXPECT_EQ(document->colorPickerColorModel(), 4);
    EXPECT_EQ(qm::UserDefaults::standardUserDefaults().integerForKey(QStringLiteral("colorPickerColorModel")), 4);
    // The typed 255 went into the colour under the old model, and the fields show it anew.
    EXPECT_NEAR(written().red, 1, 1e-9);
    EXPECT_EQ(shown(0), QStringLiteral("100 %"));
    EXPECT_TRUE(red->hasFocus()) << "the focus goes back to the field";
    // Into the hexadecimal model the first field takes the focus.
    picker->field(2)->setFocus();
    // Field C is not used by the hexadecimal model, so the focus cannot go back to it as it did to
    // the red field above.
    menu->setCurrentIndex(menu->findData(3));
    emit menu->activated(menu->currentIndex());
    EXPECT_TRUE(red->hasFocus());
    // Red is 255 from the typed text; 0.4 × 255 = 102 and 0.6 × 255 = 153 give 66 and 99.
    EXPECT_EQ(shown(0), QStringLiteral("#FF6699"));
    // The model lives in the document: another picker of it shows the same.
    QMColorPickerController another;
    another.setDocument(document.get());
    EXPECT_EQ(another.label(0)->text(), QStringLiteral("HEX #RRGGBB"));
}

TEST_F(ColorPicker, PickerModeSwapsTheSliderAndTheRamp)
{
    picker->setColor(qm::Color::hsb(0.25, 0.5, 0.75));
    EXPECT_EQ(picker->hueBrightnessSlider()->mode(), QMColorPickerSlider::hueMode());
    // Ramp mode 1 goes with the hue slider and covers saturation and brightness; mode 0 goes with
    // the brightness slider.
    EXPECT_EQ(picker->rampControl()->mode(), 1u);
    // The slider runs to 100 while the components run to 1, so hue 0.25 stands at 25.
    EXPECT_NEAR(picker->hueBrightnessSlider()->value(), 25, 1e-9);
    QTest::mouseClick(picker->modeButton(), Qt::LeftButton);
    EXPECT_TRUE(picker->pickerMode());
    EXPECT_EQ(picker->hueBrightnessSlider()->mode(), QMColorPickerSlider::brightnessMode());
    EXPECT_EQ(picker->rampControl()->mode(), 0u);
    EXPECT_NEAR(picker->hueBrightnessSlider()->value(), 75, 1e-9);
    // The ramp now gives hue and saturation.
    QTest::mouseClick(picker->rampControl(), Qt::LeftButton, Qt::NoModifier, QPoint(90, 90));
    EXPECT_NEAR(picker->colorComponents().h, 0.5, 1e-9);
    EXPECT_NEAR(picker->colorComponents().s, 0.5, 1e-9);
    // Brightness now belongs to the slider, so the click on the ramp must leave it alone.
    EXPECT_NEAR(picker->colorComponents().b, 0.75, 1e-9);
    EXPECT_NEAR(picker->alphaSlider()->value(), 100, 1e-9);
}

TEST_F(ColorPicker, ItsPopoverFollowsTheButtonAndEscape)
{
    QWidget host;
    auto *button = new QMColorButton(&host);
    button->setGeometry(10, 10, 40, 24);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // The fixture's pointer is null from here on, so useModel, shown and paste must not be called
    // in the rest of this test.
    QMColorPickerController *shownPicker = picker.release(); // the popover owns it from now on
    shownPicker->togglePopover(button);
    QMPopover *popover = shownPicker->popover();
    ASSERT_TRUE(popover && popover->isShown());
    EXPECT_TRUE(button->isOn());
    EXPECT_EQ(popover->contentWidget(), shownPicker);
    // Escape reaches the popover as a notification and not as a key event, so it does not depend
    // on which widget has the focus.
    const auto escape = [] { qm::NotificationCenter::defaultCenter().post(QStringLiteral("QMEscapeObservingContext")); };
    escape();
    EXPECT_FALSE(popover->isShown());
    EXPECT_FALSE(button->isOn());
    // The same popover is shown again; the pointer fetched above stays in use to the end of the
    // test.
    shownPicker->togglePopover(button);
    EXPECT_TRUE(popover->isShown());

    // While the eyedropper is open, neither an outside click nor Escape closes the popover; the
    // eyedropper's own Escape closes it alone.
    QTest::mouseClick(shownPicker->eyedropperButton(), Qt::LeftButton);
    QMColorPickerMagnifier *magnifier = shownPicker->pickerMagnifier();
    ASSERT_TRUE(magnifier->isOpen());
    EXPECT_TRUE(shownPicker->eyedropperButton()->isOn());
    // The result tells whether it closed: false means the popover refused.
    EXPECT_FALSE(popover->performClose());
    escape();
    EXPECT_TRUE(popover->isShown());
    // This one is a real key press, sent to the magnifier's own window, so the popover does not
    // get it as a notification.
    QTest::keyClick(magnifier->magnifierWindow(), Qt::Key_Escape);
    EXPECT_FALSE(magnifier->isOpen());
    EXPECT_FALSE(shownPicker->eyedropperButton()->isOn());
    EXPECT_TRUE(popover->isShown());
    shownPicker->togglePopover(button);
    EXPECT_FALSE(popover->isShown());
}

TEST_F(ColorPicker, ConversionsAgreeWithColorsys)
{
    if (!qmtest::hasTool(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 is not installed";
    // For each colour: what each model's four fields must show, as Python computes it.
    const QByteArray out = qmtest::runTool(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import colorsys\n"
                        "colours = [(1,0,0,1),(0.2,0.4,0.6,0.52),(0.91,0.88,0.11,0.25),(0.123,0.456,0.789,1),\n"
                        "           (0.45,0.45,0.45,0.75),(0,0,0,0),(1,1,1,1),(0.31,0.05,0.71,0.333)]\n"
                        "for i, (r, g, b, a) in enumerate(colours):\n"
                        "  h, s, v = colorsys.rgb_to_hsv(r, g, b)\n"
                        "  models = {1: (r, g, b, a), 2: (r*255, g*255, b*255, a*255),\n"
                        "            3: (int(r*255+0.5)*65536 + int(g*255+0.5)*256 + int(b*255+0.5), 0, 0, int(a*100)),\n"
                        "            4: (r*100, g*100, b*100, a*100), 5: (h, s, v, a), 6: (h*360, s*100, v*100, a*100)}\n"
                        "  for m, values in models.items():\n"
                        "    print(i, r, g, b, a, m, *[repr(x) for x in values])\n")});
    ASSERT_FALSE(out.isEmpty());
    int rows = 0;
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // A full line has the index, four components, the model and four values. The empty piece
        // after the last newline is dropped here.
        if (f.size() != 10)
            continue;
        SCOPED_TRACE(line.constData());
        const int model = f[5].toInt();
        picker->setColor(qm::Color::rgb(f[1].toDouble(), f[2].toDouble(), f[3].toDouble(), f[4].toDouble()));
        useModel(model);
        for (int i = 0; i < 4; ++i) {
            // Python packs the hexadecimal colour into one number for field A: (0.2, 0.4, 0.6)
            // gives 51 × 65536 + 102 × 256 + 153 = 3368601, that is 336699. The zeros for B and C
            // only keep the line at ten pieces.
            if (model == 3 && (i == 1 || i == 2))
                continue;
            QMNumberView *field = picker->field(i);
            // The number the field shows, read back, within half a unit of its last digit.
            QString text = field->displayedString();
            text.remove(field->prefix());
            text.chop(field->suffix().size());
            const double shownValue = QMNumberView::valueFromString(text, field->format());
            // Format 2 shows three decimals, the others whole units. So 0.333 may stand for 1/3,
            // being off by 0.00033 where 0.0005 is allowed.
            const double unit = field->format() == 2 ? 0.001 : 1;
            EXPECT_LE(std::fabs(shownValue - f[6 + i].toDouble()), unit / 2 + 1e-9) << "field " << i << ": " << text.toStdString();
        }
        ++rows;
    }
    // Eight colours in six models. Without this count, lines dropped by the size check would go
    // unnoticed.
    EXPECT_EQ(rows, 8 * 6);
}

} // namespace
