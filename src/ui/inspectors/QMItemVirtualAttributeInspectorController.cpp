/*
 * Builds the editor of one symbol parameter. The name that QMInspectorSectionTable gives for the
 * parameter becomes the section's identifier, and addOwnControls compares it with the kinds it
 * knows. Points, sizes and rectangles are split into number fields, each on its own key made of
 * the parameter's name and a suffix, while library values get a pop-up. What matches none of these
 * gets a number field, joined for ratios and angles by a slider on the same key.
 */
#include "ui/inspectors/QMItemVirtualAttributeInspectorController.h"

#include <QPointer>

#include "foundation/StringAdditions.h"
#include "ui/controls/QMSlider.h"
#include "ui/inspectors/QMInspectorSectionTable.h"

// The base class is initialised before the members, so the parameter is read while it still holds
// its object and is moved into m_parameter afterwards. It must not be null. The editor name relies
// on the same order, as it is taken from the base's identifier.
QMItemVirtualAttributeInspectorController::QMItemVirtualAttributeInspectorController(QMGraphicAttribute::Ptr parameter,
                                                                                     QObject *parent)
    : QMItemInspectorController(QMInspectorSectionTable::parameterEditorName(*parameter), QStringLiteral("Symbol"), false,
                                "QMIdentityProtocol", parent),
      m_parameter(std::move(parameter)), m_editorName(identifier())
{
}

QString QMItemVirtualAttributeInspectorController::placeholderTitle() const
{
    return m_parameter->description().isEmpty() ? m_parameter->name() : m_parameter->description();
}

int QMItemVirtualAttributeInspectorController::addOwnControls()
{
    const QString name = m_parameter->name();
    addCaption(qm::stringWithCapitalizedFirstChar(m_parameter->description()), 16, 6, 228)->setObjectName(QStringLiteral("label"));
    const QString &kind = m_editorName;
    const auto is = [&kind](const char *editor) { return kind == QLatin1String(editor); };
    // Places the fields of one row 118 apart, at x = 16 and 134 for a pair, so the second ends at
    // 244. A parameter named "size" with the suffix "__width" is bound to the key "size__width".
    const auto components = [&](std::initializer_list<std::pair<const char *, const char *>> fields, int y) {
        int x = 16;
        for (const auto &[label, suffix] : fields) {
            addNumberField(QString::fromLatin1(label), name + QLatin1String(suffix), x, y, 110);
            x += 118;
        }
    };
    if (is("QMPointAttributeInspector")) {
        components({{"X", "__x"}, {"Y", "__y"}}, 26);
        return 54;
    }
    if (is("QMSizeAttributeInspector")) {
        components({{"W", "__width"}, {"H", "__height"}}, 26);
        return 54;
    }
    if (is("QMRectangleAttributeInspector")) {
        components({{"X", "__x"}, {"Y", "__y"}}, 26);
        components({{"W", "__width"}, {"H", "__height"}}, 52);
        return 80;
    }
    if (is("QMBoolAttributeInspector")) {
        // The box has no title of its own, since the caption above already names the parameter.
        addCheckBox(QString(), name, 16, 26, 200);
        return 50;
    }
    if (is("QMStringAttributeInspector")) {
        addTextField(name, 16, 26, 228);
        return 54;
    }
    const struct {
        const char *editor;
        unsigned kinds;
    } libraryEditors[] = {{"QMColorAttributeInspector", kNullItem | kColors | kColorPalette | kVariables},
                          {"QMGradientAttributeInspector", kNullItem | kGradients | kVariables},
                          {"QMShadowAttributeInspector", kNullItem | kShadows | kVariables},
                          {"QMImageAttributeInspector", kNullItem | kImages | kVariables}};
    // These editors differ only in the kinds their pop-up offers, so a new one needs just a row in
    // the table. The bound key is the name with "__VAR" added, not the plain name.
    for (const auto &editor : libraryEditors)
        if (is(editor.editor)) {
            addLibraryPopUp(name + QStringLiteral("__VAR"), editor.kinds, 16, 26, 228);
            return 54;
        }
    // Numbers: a field, and for ratios a slider, for angles a circular slider.
    addNumberField(QString(), name, 16, 26, 110);
    // An editor name that matched nothing above also ends here, so it still gets the number field.
    if (!is("QMRatioAttributeInspector") && !is("QMAngleAttributeInspector"))
        return 54;
    const bool angle = is("QMAngleAttributeInspector");
    auto *slider = new QMSlider(angle ? QMSlider::Circular : QMSlider::Horizontal, view());
    slider->setObjectName(name + QStringLiteral("_slider"));
    if (angle) {
        slider->setInfinite(true);
        slider->setGeometry(140, 22, 28, 28);
    } else {
        slider->setRange(0, 1);
        slider->setGeometry(134, 28, 110, 16);
    }
    QMBinding::Options options;
    // The slider needs a number in every case, so differing objects, an empty selection, null and
    // a key that does not apply all show as 0.
    options.multipleValuesPlaceholder = 0;
    options.noSelectionPlaceholder = 0;
    options.nullPlaceholder = 0;
    options.notApplicablePlaceholder = 0;
    if (angle)
        options.valueTransformerName = QStringLiteral("QMArcAngleValueTransformer");
    // The placeholder 0 is one more reason for the blocker: a valueChanged sent while showing it
    // would reach the write below and replace the objects' differing values with 0.
    addBinding(slider, name, [](QWidget *control, const qm::Value &value) {
        auto *s = static_cast<QMSlider *>(control);
        const QSignalBlocker quiet(s); // showing a value writes nothing back
        s->setValue(value.toDouble());
    }, options, [](QWidget *control, QMBinding *binding) {
        QPointer<QMBinding> live(binding);
        QObject::connect(static_cast<QMSlider *>(control), &QMSlider::valueChanged, binding, [live](double value) {
            if (live)
                live->write(value);
        });
    });
    return 54;
}
