// The editors of symbol parameters: one section per parameter kind, bound to the parameter's
// keys on every selected object, driven through its real controls.
#include <gtest/gtest.h>

#include <map>

#include <QLabel>
#include <QTest>

#include "graphics/QMGraphicAttribute.h"
#include "ui/controls/QMSelectingArrayController.h"
#include "ui/controls/QMSlider.h"
#include "ui/controls/QMStepper.h"
#include "ui/controls/QMTextField.h"
#include "ui/inspectors/QMInspectorValueTransformer.h"
#include "ui/inspectors/QMItemVirtualAttributeInspectorController.h"

namespace {

// Stands in for a symbol: it answers and takes any parameter key, and tells its observers.
class ParameterHolder : public qm::KVObject {
public:
    // A key that was never set yields an empty value, which is how a test presents a parameter
    // without a value. Looking it up with find() adds no entry.
    qm::Value valueForUndefinedKey(const QString &key) const override
    {
        const auto found = values.find(key);
        return found == values.end() ? qm::Value() : found->second;
    }
    // The assignment has to stay between the two notifications, so that observers are told before
    // the old value goes and again once the new one can be read.
    void setValueForUndefinedKey(const qm::Value &value, const QString &key) override
    {
        willChangeValueForKey(key);
        values[key] = value;
        didChangeValueForKey(key);
    }
    // Tests fill this map directly, which notifies nobody, so they do it before show(). Reading
    // with operator[] afterwards adds an empty value for a key that was never written.
    std::map<QString, qm::Value> values;
};

// Builds one section over two holders. A test constructs it, fills the holders, calls show() and
// then works the controls. The controller is declared before the section that is given its
// address, so it is destroyed after it.
struct ParameterFixture {
    ParameterFixture(int type, int kind, const QString &description)
        : section(QMGraphicAttribute::graphicAttributeWithName(QStringLiteral("VIRTUAL__p"), description, type, kind,
                                                               {{QStringLiteral("VIRTUAL__p"), QStringLiteral("%@")}}))
    {
        QMInspectorValueTransformer::registerInspectorTransformers(); // as the panel does
        first = std::make_shared<ParameterHolder>();
        second = std::make_shared<ParameterHolder>();
    }
    void show()
    {
        // Both holders are passed in both lists, so an edit is expected to reach the two of them.
        // The section gets its items before its view is first asked for.
        controller.setContent({first, second}, {first, second});
        section.setItems(&controller);
        section.view()->show();
    }
    template <class Control>
    Control *control(const QString &name)
    {
        // Controls are found by object name: the parameter's key, with a suffix where one
        // parameter has several controls. The result is null if the name or the type doesn't
        // match, so tests check it before use.
        return section.view()->findChild<Control *>(name);
    }
    std::shared_ptr<ParameterHolder> first, second;
    QMSelectingArrayController controller;
    QMItemVirtualAttributeInspectorController section;
};

void typeIntoParameterField(QMTextField *field, const QString &text)
{
    field->setFocus();
    // Selecting everything makes the typed text replace the old text instead of joining it, and
    // Return then commits it.
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

TEST(QMParameterEditors, DifferingNumbersShowAnEmptyFieldAndATypedValueSetsEverySymbol)
{
    // The holders disagree, 3 against 5, so neither number may be shown. Typing 7 must then
    // overwrite both.
    ParameterFixture f(2, 0, QStringLiteral("corner radius"));
    f.first->values[QStringLiteral("VIRTUAL__p")] = 3.0;
    f.second->values[QStringLiteral("VIRTUAL__p")] = 5.0;
    f.show();
    // The description was given in lower case; the label capitalises its first letter.
    EXPECT_EQ(f.control<QLabel>(QStringLiteral("label"))->text(), QStringLiteral("Corner radius"));
    QMTextField *field = f.control<QMTextField>(QStringLiteral("VIRTUAL__p"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QString());
    typeIntoParameterField(field, QStringLiteral("7"));
    EXPECT_EQ(f.first->values[QStringLiteral("VIRTUAL__p")].toDouble(), 7);
    EXPECT_EQ(f.second->values[QStringLiteral("VIRTUAL__p")].toDouble(), 7);
}

TEST(QMParameterEditors, NoStringShowsEmptyAndIsStoredAsAnEmptyString)
{
    // Neither holder has a value for the key, and the description is a null string, so both the
    // field and the label have to cope with nothing.
    ParameterFixture f(3, 4, QString());
    f.show();
    EXPECT_EQ(f.control<QLabel>(QStringLiteral("label"))->text(), QString());
    QMTextField *field = f.control<QMTextField>(QStringLiteral("VIRTUAL__p"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QString());
    typeIntoParameterField(field, QStringLiteral("x"));
    EXPECT_EQ(f.second->values[QStringLiteral("VIRTUAL__p")].toString(), QStringLiteral("x"));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    const qm::Value stored = f.first->values[QStringLiteral("VIRTUAL__p")];
    // A null QString equals an empty one, so comparing the text can't tell a stored empty string
    // from a missing value. The type check does.
    EXPECT_EQ(stored.type(), qm::Value::Type::String);
    EXPECT_EQ(stored.toString(), QString());
}

TEST(QMParameterEditors, ARectangleEditsOneOfItsFourKeys)
{
    ParameterFixture f(10, 8, QStringLiteral("Area"));
    // Both holders get the same 10 for the four keys, so a later difference can come only from the
    // edit.
    for (const char *suffix : {"__x", "__y", "__width", "__height"})
        for (auto *holder : {f.first.get(), f.second.get()})
            holder->values[QStringLiteral("VIRTUAL__p") + QLatin1String(suffix)] = 10.0;
    f.show();
    for (const char *suffix : {"__x", "__y", "__width", "__height"})
        EXPECT_NE(f.control<QMTextField>(QStringLiteral("VIRTUAL__p") + QLatin1String(suffix)), nullptr) << suffix;
    typeIntoParameterField(f.control<QMTextField>(QStringLiteral("VIRTUAL__p__width")), QStringLiteral("40"));
    EXPECT_EQ(f.second->values[QStringLiteral("VIRTUAL__p__width")].toDouble(), 40);
    // The other three keys must still hold 10: editing the width may not write the whole rectangle
    // back.
    for (const char *suffix : {"__x", "__y", "__height"})
        EXPECT_EQ(f.second->values[QStringLiteral("VIRTUAL__p") + QLatin1String(suffix)].toDouble(), 10) << suffix;
}

TEST(QMParameterEditors, AnAngleShowsOnTheCircularSliderAsTheArcMapsIt)
{
    ParameterFixture f(2, 3, QStringLiteral("turn"));
    for (auto *holder : {f.first.get(), f.second.get()})
        holder->values[QStringLiteral("VIRTUAL__p")] = 30.0;
    f.show();
    auto *slider = f.control<QMSlider>(QStringLiteral("VIRTUAL__p_slider"));
    ASSERT_NE(slider, nullptr);
    // The slider shows 90 minus the angle: 90 - 30 = 60. Backwards, 300 gives 90 - 300 = -210,
    // which is stored as it is and not wrapped to 150.
    EXPECT_EQ(slider->value(), 60);
    // Setting the slider's value from code is enough to write to both holders; no mouse is needed.
    slider->setValue(300);
    EXPECT_EQ(f.first->values[QStringLiteral("VIRTUAL__p")].toDouble(), -210);
    EXPECT_EQ(f.second->values[QStringLiteral("VIRTUAL__p")].toDouble(), -210);
}

} // namespace
