#include "ui/inspectors/QMItemInspectorController.h"

#include <cmath>

#include <QLabel>
#include <QLocale>

#include "artwork/QMStylebook.h"
#include "library/QMColor.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMCheckBoxButton.h"
#include "ui/controls/QMColorWell.h"
#include "ui/controls/QMSelectingArrayController.h"
#include "ui/controls/QMStepper.h"
#include "ui/controls/QMTextField.h"
#include "ui/inspectors/QMInspectorSectionTable.h"
#include "ui/inspectors/QMInspectorSectionText.h"
#include "ui/inspectors/QMInspectorViewController.h"

namespace {

// The placeholders of number fields: an empty field for differing values, 0 otherwise.
QMBinding::Options numericBindingOptions()
{
    QMBinding::Options options;
    options.multipleValuesPlaceholder = QString();
    options.noSelectionPlaceholder = 0;
    options.nullPlaceholder = 0;
    options.notApplicablePlaceholder = 0;
    return options;
}

QMBinding::Options booleanBindingOptions()
{
    QMBinding::Options options;
    options.multipleValuesPlaceholder = false;
    options.noSelectionPlaceholder = false;
    options.nullPlaceholder = false;
    options.notApplicablePlaceholder = false;
    return options;
}

std::optional<double> parsedNumber(const QString &text)
{
    bool ok = false;
    double v = QLocale::system().toDouble(text.trimmed(), &ok);
    if (!ok)
        v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

QMItemInspectorController::QMItemInspectorController(const QString &identifier, const QString &sectionName,
                                                     bool collapsibleHeader, const char *protocol, QObject *parent)
    : QObject(parent), m_identifier(identifier), m_sectionName(sectionName), m_isCollapsibleHeader(collapsibleHeader),
      m_protocol(protocol)
{
}

QMItemInspectorController::~QMItemInspectorController()
{
    delete m_bindings.data();
    // The view belongs to whatever holds it now, or to nobody.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

QMInspectorViewController *QMItemInspectorController::inspectorViewController() const
{
    return static_cast<QMInspectorViewController *>(m_panel.data());
}

void QMItemInspectorController::setInspectorViewController(QMInspectorViewController *panel)
{
    m_panel = panel;
}

namespace {

// A section's editor request goes unchanged to its panel, when it has one.
template <class Item>
void forwardEdit(QMInspectorViewController *panel,
                 void (QMInspectorViewController::*edit)(const std::shared_ptr<Item> &, QWidget *),
                 const std::shared_ptr<Item> &item, QWidget *view)
{
    if (panel)
        (panel->*edit)(item, view);
}

} // namespace

void QMItemInspectorController::editColor(const std::shared_ptr<QMColor> &color, QWidget *view)
{
    forwardEdit(inspectorViewController(), &QMInspectorViewController::editColor, color, view);
}

void QMItemInspectorController::editGradient(const std::shared_ptr<QMGradient> &gradient, QWidget *view)
{
    forwardEdit(inspectorViewController(), &QMInspectorViewController::editGradient, gradient, view);
}

void QMItemInspectorController::editShadow(const std::shared_ptr<QMShadow> &shadow, QWidget *view)
{
    forwardEdit(inspectorViewController(), &QMInspectorViewController::editShadow, shadow, view);
}

void QMItemInspectorController::editImage(const std::shared_ptr<QMImage> &image, QWidget *view)
{
    forwardEdit(inspectorViewController(), &QMInspectorViewController::editImage, image, view);
}

void QMItemInspectorController::editVariable(const std::shared_ptr<QMVariable> &variable, QWidget *view)
{
    forwardEdit(inspectorViewController(), &QMInspectorViewController::editVariable, variable, view);
}

QWidget *QMItemInspectorController::lastViewUsedForEditingItem() const
{
    QMInspectorViewController *panel = inspectorViewController();
    return panel ? panel->lastViewUsedForEditingItem() : nullptr;
}

void QMItemInspectorController::stopEditing()
{
    if (QMInspectorViewController *panel = inspectorViewController())
        panel->stopEditing();
}

QStringList QMItemInspectorController::boundKeyPaths() const
{
    QStringList paths;
    for (const BindingSpec &spec : m_bindingSpecs)
        paths << spec.keyPath;
    return paths;
}

QString QMItemInspectorController::selectionKeyPath(const QString &key)
{
    return QStringLiteral("items.selection.%1").arg(key);
}

QMInspectorView *QMItemInspectorController::view()
{
    if (!m_view)
        loadView();
    return m_view;
}

void QMItemInspectorController::setItems(QMSelectingArrayController *items)
{
    if (!m_view)
        loadView();
    if (items == m_items && m_bindings)
        return;
    m_items = items;
    delete m_bindings.data();
    if (m_items)
        bindAll();
}

void QMItemInspectorController::bindAll()
{
    m_bindings = new QObject(this);
    for (const BindingSpec &spec : m_bindingSpecs)
        spec.bind(m_items);
}

void QMItemInspectorController::addBinding(QWidget *control, const QString &key, Show show, const QMBinding::Options &options,
                                           ConnectWrite connectWrite)
{
    const QString path = selectionKeyPath(key);
    QPointer<QWidget> guard(control);
    m_bindingSpecs.push_back({path, [this, guard, path, show, options, connectWrite](QMSelectingArrayController *controller) {
        if (!guard)
            return;
        auto *binding = new QMBinding(m_bindings, controller, path, [guard, show](const qm::Value &value) {
            if (guard)
                show(guard, value);
        }, options);
        connectWrite(guard, binding);
    }});
}

void QMItemInspectorController::addFrameFields(int positionRowY, int sizeRowY)
{
    addNumberField(QStringLiteral("X"), QStringLiteral("displayX"), 16, positionRowY, 110);
    addNumberField(QStringLiteral("Y"), QStringLiteral("displayY"), 134, positionRowY, 110);
    addNumberField(QStringLiteral("W"), QStringLiteral("displayWidth"), 16, sizeRowY, 110);
    addNumberField(QStringLiteral("H"), QStringLiteral("displayHeight"), 134, sizeRowY, 110);
}

QMTextField *QMItemInspectorController::addNumberField(const QString &label, const QString &key, int x, int y, int width)
{
    auto *field = new QMTextField(m_view);
    field->setObjectName(key);
    field->setLabel(label);
    field->setGeometry(x, y, width, 20);
    // A value the field already shows, untouched since, is not formatted again.
    struct Shown {
        qm::Value value;
        QString text;
        bool valid = false;
    };
    const auto show = [last = std::make_shared<Shown>()](QWidget *control, const qm::Value &value) {
        auto *f = static_cast<QMTextField *>(control);
        if (last->valid && last->value == value && f->text() == last->text && !f->isModified())
            return;
        if (value.type() == qm::Value::Type::String)
            f->setText(value.toString());
        else
            f->setDoubleValue(value.toDouble());
        f->setModified(false);
        *last = {value, f->text(), true};
    };
    addBinding(field, key, show, numericBindingOptions(), [](QWidget *control, QMBinding *binding) {
        auto *f = static_cast<QMTextField *>(control);
        QPointer<QMTextField> guard(f);
        QPointer<QMBinding> live(binding);
        f->bindValue([live](double v) {
            if (live)
                live->write(v);
        });
        QObject::connect(f, &QLineEdit::editingFinished, binding, [guard, live] {
            if (!guard || !live || !guard->isModified())
                return;
            guard->setModified(false);
            if (const std::optional<double> v = parsedNumber(guard->text()))
                live->write(*v);
            else
                live->refresh(); // what cannot be read goes back to the model's value
        });
    });
    return field;
}

QAbstractButton *QMItemInspectorController::addCheckBox(const QString &title, const QString &key, int x, int y, int width)
{
    auto *box = new QMCheckBoxButton(m_view);
    box->setObjectName(key);
    box->setText(title);
    box->setCheckable(true);
    box->setGeometry(x, y, width, 18);
    const auto show = [](QWidget *control, const qm::Value &value) {
        static_cast<QAbstractButton *>(control)->setChecked(value.toBool());
    };
    addBinding(box, key, show, booleanBindingOptions(), [](QWidget *control, QMBinding *binding) {
        QPointer<QAbstractButton> guard(static_cast<QAbstractButton *>(control));
        QPointer<QMBinding> live(binding);
        QObject::connect(guard.data(), &QAbstractButton::clicked, binding, [guard, live] {
            if (guard && live)
                live->write(guard->isChecked());
        });
    });
    return box;
}

void QMItemInspectorController::addCaption(const QString &text, int x, int y, int width)
{
    auto *label = new QLabel(text, m_view);
    label->setGeometry(x, y, width, 16);
    QPalette palette = label->palette();
    const qm::Color c = QMStylebook::staticTextColor();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)));
    label->setPalette(palette);
}

QString QMItemInspectorController::placeholderTitle() const
{
    QString name = m_identifier;
    name.remove(QStringLiteral("QM")).remove(QStringLiteral("Inspector"));
    return name;
}

void QMItemInspectorController::loadView()
{
    m_view = new QMInspectorView();
    m_view->setObjectName(m_identifier);
    m_view->resize(260, 40);
    const QString id = m_identifier;
    const auto is = [&id](const char *name) { return id == QLatin1String(name); };
    int height = 40;
    if (m_isCollapsibleHeader) {
        // The header's check box opens and closes its box in the document's visible boxes.
        QAbstractButton *toggle = addCheckBox(m_sectionName, QStringLiteral("isBoxVisible_%1").arg(QMInspectorSectionTable::boxOfSection(m_sectionName)), 12, 4, 200);
        m_view->setClickDelegate(toggle);
        height = 26;
    } else if (is("QMPositionInspector")) {
        addCaption(QStringLiteral("Position"), 16, 6, 100);
        addCaption(QStringLiteral("Size"), 16, 50, 100);
        addFrameFields(24, 68);
        height = 96;
    } else if (is("QMBezierPositionInspector")) {
        addFrameFields(8, 34);
        height = 62;
    } else if (is("QMTransformationInspector")) {
        addNumberField(QStringLiteral("R"), QStringLiteral("displayRotation"), 16, 8, 110);
        addNumberField(QStringLiteral("S"), QStringLiteral("displayScaleX"), 134, 8, 110);
        height = 36;
    } else if (is("QMStrokeSettingsInspector")) {
        addNumberField(QStringLiteral("W"), QStringLiteral("strokeWidth"), 16, 8, 110);
        height = 36;
    } else if (is("QMDashPatternInspector")) {
        addCheckBox(QStringLiteral("Dash Pattern"), QStringLiteral("hasStrokePattern"), 16, 8, 110);
        addNumberField(QStringLiteral("D"), QStringLiteral("strokePatternDash"), 16, 30, 70);
        addNumberField(QStringLiteral("G"), QStringLiteral("strokePatternGap"), 94, 30, 70);
        addNumberField(QStringLiteral("P"), QStringLiteral("strokePatternPhase"), 172, 30, 70);
        height = 58;
    } else if (is("QMFillSettingsInspector")) {
        // ---- Fill colour well: a click opens the colour editor (the library item well takes its place) ----
        auto *well = new QMColorWell(m_view);
        well->setObjectName(QStringLiteral("fillColorWell"));
        well->setAcceptClick(true);
        well->setGeometry(16, 8, 44, 22);
        const auto show = [](QWidget *control, const qm::Value &fill) {
            if (const auto color = fill.toObject<QMColor>())
                static_cast<QMColorWell *>(control)->setColor(color->nsColor());
        };
        addBinding(well, QStringLiteral("fill"), show, {}, [this](QWidget *control, QMBinding *binding) {
            QPointer<QMBinding> live(binding);
            QObject::connect(static_cast<QMColorWell *>(control), &QMColorWell::activated, binding, [this, control, live] {
                if (const auto color = live ? live->boundValue().toObject<QMColor>() : nullptr)
                    editColor(color, control);
            });
        });
        height = 38;
    } else {
        // Its controls come with their own editors; until then the section says what it is.
        auto *title = new QMInspectorSectionText(placeholderTitle(), m_view);
        title->setObjectName(QStringLiteral("placeholder"));
        title->setGeometry(8, 10, 244, 20);
    }
    m_view->setDesiredHeight(height);
    m_view->resize(260, height);
    // A section's content is active while its box is open; headers and plain sections always.
    const QString box = m_isCollapsibleHeader ? QString() : QMInspectorSectionTable::collapsibleBoxOfSection(m_sectionName);
    if (box.isEmpty()) {
        m_view->setIsActive(true);
        return;
    }
    addBinding(m_view, QStringLiteral("isBoxVisible_%1").arg(box),
               [](QWidget *view, const qm::Value &open) { static_cast<QMInspectorView *>(view)->setSectionHidden(!open.toBool()); },
               booleanBindingOptions(), [](QWidget *, QMBinding *) {});
}
