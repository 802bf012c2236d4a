/*
 * Checks the steps a value takes between the model and a control. Formatters turn typed text into
 * the value to store, falling back to a usable one when the text is refused; the name formatter
 * also shows the reason in a label beside the field. Value transformers map a stored code to the
 * flag a control shows. Bindings join these ends: they watch a key path of an object controller,
 * pass each value through placeholders or a transformer to a callback, and write edits back to the
 * selected objects.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "platform/Logger.h"
#include "ControlTestSupport.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMNameFormatter.h"
#include "ui/controls/QMNumberFormatter.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMValueTransformer.h"

namespace {

TEST(QMNameFormatter, ChecksTheIdentifierAndNeverRefuses)
{
    auto document = QMDocument::makeDocument();
    auto desk = document->desks().front();
    desk->setName(QStringLiteral("Main Desk"));
    auto canvas = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(canvas);
    canvas->setName(QStringLiteral("Poster"));
    auto rectangle = QMRectangle::rectangleWithCanvas(canvas.get());
    canvas->rootGroup()->addGraphic(rectangle);
    rectangle->setName(QStringLiteral("Box"));
    auto other = QMRectangle::rectangleWithCanvas(canvas.get());
    canvas->rootGroup()->addGraphic(other);
    other->setName(QStringLiteral("Frame Line"));
    auto color = QMColor::colorWithName(QStringLiteral("Sky Blue"), qm::Color{0, 0, 1, 1}, document->library());
    document->library()->setColors({color});

    QWidget window;
    window.resize(300, 40);
    QLineEdit field(&window);
    field.setGeometry(10, 5, 150, 20);
    QLabel label(&window);
    // The label lies to the right of the field, from x = 170 to 190. The formatter resizes the
    // field according to whether the label is needed, so the width expectations below are worked
    // out from these numbers.
    label.setGeometry(170, 5, 20, 20);

    const QString reserved = QMNameFormatter::reservedMessage();
    const QString empty = QMNameFormatter::emptyMessage();
    const QString invalid = QMNameFormatter::invalidMessage();
    struct Case {
        qm::KVObject *object;
        QString typed;
        QString stored;
        QString message; // empty: accepted
    };
    // A refused text gives back the object's present name. Blanks at the ends are trimmed, but
    // text of blanks alone counts as invalid, not as empty. A name is reserved when another object
    // of the document has it, whatever the kind: a color cannot take the canvas's "Poster".
    // Beginnings such as "new", "copy", "alloc" and "mutableCopy" are reserved too, except for
    // graphics.
    const Case cases[] = {
        {color.get(), "  ocean blue  ", "ocean blue", {}},
        {color.get(), "", "Sky Blue", empty},
        {color.get(), "   ", "Sky Blue", invalid},
        {color.get(), "3D Blue", "Sky Blue", invalid},
        {color.get(), "sea__blue", "Sky Blue", invalid},
        {color.get(), "sea-blue", "sea-blue", {}},
        {color.get(), "newBlue", "Sky Blue", reserved},
        {color.get(), "Sky Blue", "Sky Blue", {}}, // its own name is free
        {color.get(), "Poster", "Sky Blue", reserved},
        {desk.get(), "copy desk", "Main Desk", reserved},
        {desk.get(), "Main Desk", "Main Desk", {}},
        {canvas.get(), "alloc", "Poster", reserved},
        {canvas.get(), "Main Desk", "Poster", reserved},
        {document.get(), "mutableCopy Book", document->stylebookName(), reserved},
        {rectangle.get(), "new Box", "new Box", {}}, // the prefixes bind no graphic
        {rectangle.get(), "Frame Line", "Box", reserved},
        {rectangle.get(), "Sky Blue", "Box", reserved},
        {rectangle.get(), "Box", "Box", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QMNameFormatter formatter;
        formatter.setDocument(document.get());
        formatter.setNamedObject(c.object);
        formatter.setErrorLabel(&label);
        formatter.setTextField(&field);
        // The formatter only answers the name and does not set it: after "ocean blue" is accepted,
        // the following rows still fall back to "Sky Blue".
        EXPECT_EQ(formatter.objectValueForString(c.typed), c.stored);
        if (c.message.isEmpty()) {
            // The window is never shown, so isVisible() would be false in both branches;
            // isHidden() tells the label's own state. Field and label serve all cases, so an
            // accepted name also has to undo what a refused one before it left.
            EXPECT_TRUE(label.isHidden());
            // The field reaches to 3 points before the label's right edge: 190 - 10 - 3 = 177.
            EXPECT_EQ(field.width(), 170 + 20 - 10 - 3); // over the hidden label
        } else {
            EXPECT_FALSE(label.isHidden());
            EXPECT_EQ(label.toolTip(), c.message);
            EXPECT_EQ(field.width(), 170 - 10); // ends where the label begins
        }
        EXPECT_EQ(field.height(), 20);
    }

    QMNameFormatter unbound;
    unbound.setErrorLabel(&label);
    label.setToolTip(QStringLiteral("kept"));
    // With no named object there is no name to fall back to, so the answer is empty and the label
    // keeps its tool tip.
    EXPECT_FALSE(unbound.objectValueForString(QStringLiteral("x")).has_value());
    EXPECT_EQ(label.toolTip(), QStringLiteral("kept"));
}

TEST(QMNumberFormatter, ReadsExpressionsFallsBackAndClamps)
{
    // Taken from the current locale, so the decimal case holds whether the separator is a point or
    // a comma.
    const QString separator = QLocale().decimalPoint();
    struct Case {
        double min, max;
        QString typed;
        double expected;
    };
    // Text is evaluated first and then held to the range, so "150" becomes 100 and "-5" becomes 0.
    // Equal bounds of 0 and 0 mean no limits, and -5 passes. In the last row the bounds are
    // crossed: 7 is raised to 10 by the lower one and then cut to 5 by the upper one.
    const Case cases[] = {
        {0, 100, QStringLiteral("150"), 100},
        {0, 100, QStringLiteral("abc"), 1},
        {0, 100, QString(), 1},
        {0, 100, QStringLiteral("2*3"), 6},
        {0, 100, QStringLiteral("-5"), 0},
        {0, 100, QStringLiteral("2") + separator + QStringLiteral("5"), 2.5},
        {0, 100, QStringLiteral("(1+2)/4"), 0.75},
        {0, 0, QStringLiteral("-5"), -5},
        {10, 5, QStringLiteral("7"), 5}, // the upper bound is applied last
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QMNumberFormatter formatter;
        formatter.setMinValue(c.min);
        formatter.setMaxValue(c.max);
        // The default lies inside the range and differs from both bounds, so a fallback for "abc"
        // or empty text cannot be mistaken for clamping.
        formatter.setDefaultValue(1);
        EXPECT_DOUBLE_EQ(formatter.objectValueForString(c.typed), c.expected);
    }
}

TEST(QMNumberFormatter, ShowsTheLocaleSeparatorAndNoNegativeZero)
{
    QMNumberFormatter formatter;
    EXPECT_EQ(formatter.stringForObjectValue(-0.0), QStringLiteral("0"));
    // This value is not a negative zero until it is rounded for display, so the sign has to be
    // dropped after rounding.
    EXPECT_EQ(formatter.stringForObjectValue(-0.0001), QStringLiteral("0"));
    EXPECT_EQ(formatter.stringForObjectValue(12), QStringLiteral("12"));
    // The second ctest pass runs under LC_ALL=de_DE.UTF-8, where this reads "2,5".
    EXPECT_EQ(formatter.stringForObjectValue(2.5), QStringLiteral("2") + QLocale().decimalPoint() + QStringLiteral("5"));
    // What the formatter shows it must also read, in the same locale. A formatter with no range
    // set does not clamp the negative value.
    EXPECT_DOUBLE_EQ(formatter.objectValueForString(formatter.stringForObjectValue(-3.25)), -3.25);
}

TEST(QMValueTransformer, TargetCodesToGarbageCollectionAndFixedYAxis)
{
    const auto *collection = QMValueTransformer::transformerWithName(QStringLiteral("QMHasGarbageCollectionTransformer"));
    const auto *fixed = QMValueTransformer::transformerWithName(QStringLiteral("QMHasFixedYAxisTransformer"));
    ASSERT_TRUE(collection && fixed);
    // Several codes give the same flag, so a flag cannot be turned back into one code.
    EXPECT_FALSE(collection->allowsReverseTransformation());
    struct Case {
        qm::Value code;
        qm::Value collects, fixedAxis;
    };
    // A combined code is not answered by testing single bits: 4 and 64 each give true for the
    // first flag, yet 68 = 64 + 4 gives false. 40 = 32 + 8 gives true for both. A null code
    // answers false and not null, unlike the text further down.
    const Case cases[] = {
        {1, false, false},    {2, false, false},   {4, true, false},     {8, true, true},
        {16, true, true},     {32, true, true},    {64, true, false},    {128, true, false},
        {68, false, false},   {40, true, true},    {qm::Value(), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toInt());
        EXPECT_EQ(collection->transformedValue(c.code), c.collects);
        EXPECT_EQ(fixed->transformedValue(c.code), c.fixedAxis);
    }
    // A value without an integer logs instead of throwing through the event loop.
    const qsizetype before = qm::Logger::messages().size();
    EXPECT_TRUE(fixed->transformedValue(QStringLiteral("eight")).isNull());
    // The log is shared by the whole process and may already hold messages, so only its growth is
    // checked before last() is read.
    ASSERT_GT(qm::Logger::messages().size(), before);
    EXPECT_TRUE(qm::Logger::messages().last().contains(QLatin1String("does not respond to -integerValue.")));
    EXPECT_EQ(QMValueTransformer::transformerWithName(QStringLiteral("NoSuchTransformer")), nullptr);
}

TEST(QMBinding, SelectionAnswersTheCommonValueOrAPlaceholderAndWritesAll)
{
    auto first = std::make_shared<qmtest::SelectionStub>();
    auto second = std::make_shared<qmtest::SelectionStub>();
    // Both objects start with the same name and one write each; the count matters for the marker
    // check below.
    for (const auto &object : {first, second})
        object->setValueForKey(QStringLiteral("Box"), QStringLiteral("name"));
    QMObjectController controller;
    QObject owner;
    std::vector<qm::Value> shown;
    QMBinding::Options options;
    options.multipleValuesPlaceholder = QStringLiteral("<multiple>");
    options.noSelectionPlaceholder = QStringLiteral("<none>");
    options.nullPlaceholder = QStringLiteral("<null>");
    auto *binding = new QMBinding(&owner, &controller, QStringLiteral("items.selection.name"),
                                  [&](const qm::Value &v) { shown.push_back(v); }, options);
    // The binding calls back while it is being made; without that, `shown` would be empty and
    // back() would be invalid.
    EXPECT_EQ(shown.back(), qm::Value(QStringLiteral("<none>")));
    controller.setSelectedObjects({first, second});
    EXPECT_EQ(shown.back(), qm::Value(QStringLiteral("Box")));
    // Changed on the object itself and not through the controller, so the binding has to observe
    // each selected object.
    second->setValueForKey(QStringLiteral("Other"), QStringLiteral("name"));
    EXPECT_EQ(shown.back(), qm::Value(QStringLiteral("<multiple>")));
    binding->write(QStringLiteral("Both"));
    EXPECT_EQ(first->values[QStringLiteral("name")], qm::Value(QStringLiteral("Both")));
    EXPECT_EQ(second->values[QStringLiteral("name")], qm::Value(QStringLiteral("Both")));
    EXPECT_EQ(shown.back(), qm::Value(QStringLiteral("Both")));
    binding->write(QMObjectController::multipleValuesMarker());
    // The two writes are the "Box" set at the start and "Both" through the binding; "Other" went
    // to the second object only.
    EXPECT_EQ(first->writes[QStringLiteral("name")], 2) << "a marker is never written";
    controller.setSelectedObjects({first});
    // A selected object with a null value is a different case from no selection, and has its own
    // placeholder.
    first->setValueForKey(qm::Value(), QStringLiteral("name"));
    EXPECT_EQ(shown.back(), qm::Value(QStringLiteral("<null>")));
    // The controller's own keys, through a transformer that has no way back.
    std::vector<qm::Value> web;
    QMBinding::Options transformed;
    transformed.valueTransformerName = QStringLiteral("QMHasFixedYAxisTransformer");
    QMBinding target(&owner, &controller, QStringLiteral("target"), [&](const qm::Value &v) { web.push_back(v); },
                     transformed);
    // The key has no value yet, and the transformer turns null into false, so a plain false
    // arrives.
    EXPECT_EQ(web.back(), qm::Value(false));
    controller.setValueForKey(32, QStringLiteral("target"));
    EXPECT_EQ(web.back(), qm::Value(true));
    target.write(false);
    // With no reverse transformation the write is dropped; storing the false would have destroyed
    // the code 32.
    EXPECT_EQ(controller.valueForKey(QStringLiteral("target")), qm::Value(32));
    // A removed binding hears nothing more, nor does one whose object left the selection.
    delete binding;
    // The count is taken after the delete, and the object is still selected, so a leftover
    // observer would add an entry.
    const size_t count = shown.size();
    first->setValueForKey(QStringLiteral("After"), QStringLiteral("name"));
    EXPECT_EQ(shown.size(), count);

    // A controller that goes first leaves its bindings quiet, not dangling.
    auto shortLived = std::make_unique<QMObjectController>();
    auto *orphan = new QMBinding(&owner, shortLived.get(), QStringLiteral("key"), [](const qm::Value &) {});
    shortLived.reset();
    // With its controller gone, the binding must ignore writes and answer the no-selection marker,
    // and the delete below must work without the controller as well.
    orphan->write(1);
    EXPECT_EQ(orphan->boundValue(), QMObjectController::noSelectionMarker());
    delete orphan;
}

} // namespace
