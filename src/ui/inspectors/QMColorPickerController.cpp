/*
 * Edits one colour, held as hue, saturation, brightness and alpha fractions in m_components,
 * through a ramp, two sliders, four number fields and a screen magnifier. A user's change reaches
 * controlValueDidChange, which alters a copy of the components, shows it in every control and then
 * has writeColor send it to the target. Changes made elsewhere come back through the binding to
 * setColor, which shows them without writing. The colour model, kept by the document if there is
 * one, decides just how the fields are laid out, scaled and read.
 */
#include "ui/inspectors/QMColorPickerController.h"

#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "document/QMDocument.h"
#include "platform/NotificationCenter.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMColorButton.h"
#include "ui/controls/QMColorPreviewView.h"
#include "ui/controls/QMInterfacePalette.h"
#include "ui/controls/QMObjectController.h"
#include "ui/controls/QMPopover.h"
#include "ui/inspectors/QMColorPickerSlider.h"
#include "ui/inspectors/QMColorPickerToolButtonCell.h"

namespace {

constexpr int kFieldWidth = 51;
// This width reaches past the start of the second field, at 59, so it fits only while the
// hexadecimal model hides that field.
constexpr int kHexFieldWidth = 90;
constexpr int kFieldsTop = 214;

qm::Color rgbColor(double r, double g, double b, double a)
{
    return qm::Color::rgb(r, g, b, a);
}

QMColorPickerController::Components componentsOf(const qm::Color &color)
{
    QMColorPickerController::Components c;
    // The call fills in the three colour parts; alpha has to be copied separately.
    color.getHSB(&c.h, &c.s, &c.b);
    c.a = color.alpha;
    return c;
}

// The largest number accepted from pasted text. One limit serves all components of a model, so
// model 6 uses the 360 of its hue; 0 marks a model that takes no plain numbers.
int limitForModel(int model)
{
    switch (model) {
    case 1:
    case 5: return 1;
    case 2: return 255;
    case 4: return 100;
    case 6: return 360;
    default: return 0;
    }
}

} // namespace

QMColorPickerController::QMColorPickerController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("colorPicker"));
    // A click on the picker's bare surface can take the focus away from a number field.
    setFocusPolicy(Qt::ClickFocus);
    resize(232, 262);
    m_ramp = new QMColorPickerRampControl(this);
    m_ramp->setGeometry(0, 0, 180, 180);
    m_ramp->setDelegate(this);
    m_hueBrightnessSlider = new QMColorPickerSlider(Qt::Vertical, this);
    m_hueBrightnessSlider->setGeometry(182, 0, 24, 118);
    m_alphaSlider = new QMColorPickerSlider(Qt::Vertical, this);
    m_alphaSlider->setGeometry(206, 0, 24, 118);
    m_eyedropper = new QMColorPickerToolButtonCell(this);
    m_eyedropper->move(190, 124);
    m_preview = new QMColorPreviewView(this);
    m_preview->setGeometry(186, 156, 44, 24);
    m_modelMenu = new QComboBox(this);
    m_modelMenu->setGeometry(0, 186, 150, 24);
    const char *titles[] = {"RGB 0\u20131", "RGB 0\u2013255", "Hexadecimal", "RGB %", "HSB 0\u20131", "HSB \u00B0 %"};
    // The model number is stored as item data, one higher than the menu index, so the handler and
    // findData work with models and not with positions.
    for (int model = 1; model <= 6; ++model)
        m_modelMenu->addItem(QString::fromUtf8(titles[model - 1]), model);
    m_modeButton = new QPushButton(QStringLiteral("H\u2009|\u2009B"), this);
    m_modeButton->setToolTip(QStringLiteral("Switch between the hue and the brightness slider"));
    m_modeButton->setGeometry(156, 186, 74, 24);
    for (int i = 0; i < 4; ++i) {
        m_fields[i] = new QMNumberView(this);
        // Fields start at 0, 59, 118 and 177; the last ends at 228, inside the picker's width of
        // 232.
        m_fields[i]->setGeometry(i * (kFieldWidth + 8), kFieldsTop, kFieldWidth, 22);
        m_fields[i]->setPasteTarget(this);
        connect(m_fields[i], &QMNumberView::valueCommitted, this,
                [this](QMNumberView *field) { controlValueDidChange(field); });
        m_labels[i] = new QLabel(this);
        m_labels[i]->setAlignment(Qt::AlignCenter);
        m_labels[i]->setGeometry(i * (kFieldWidth + 8), kFieldsTop + 24, kFieldWidth, 16);
    }
    // Stands beside the alpha field where the hexadecimal field leaves room.
    m_alphaLabel = new QLabel(QStringLiteral("Alpha"), this);
    m_alphaLabel->setAlignment(Qt::AlignCenter);
    m_alphaLabel->setGeometry(m_fields[2]->geometry());
    setTabOrder(m_fields[0], m_fields[1]);
    setTabOrder(m_fields[1], m_fields[2]);
    setTabOrder(m_fields[2], m_fields[3]);

    m_magnifier = new QMColorPickerMagnifier(this);
    m_magnifier->setDelegate(this);
    m_magnifier->setPickerButton(m_eyedropper);
    if (!QMColorPickerMagnifier::isScreenCaptureAvailable()) {
        m_eyedropper->setEnabled(false);
        m_eyedropper->setToolTip(QStringLiteral("This display server lets no application read the screen."));
    }

    connect(m_hueBrightnessSlider, &QMColorPickerSlider::valueChanged, this,
            [this](QMColorPickerSlider *slider) { controlValueDidChange(slider); });
    connect(m_alphaSlider, &QMColorPickerSlider::valueChanged, this,
            [this](QMColorPickerSlider *slider) { controlValueDidChange(slider); });
    // The activated signal comes from a user's choice and not from setCurrentIndex, so showing the
    // model in the menu does not call updateColorModel again.
    connect(m_modelMenu, &QComboBox::activated, this,
            [this](int index) { updateColorModel(m_modelMenu->itemData(index).toInt()); });
    connect(m_modeButton, &QPushButton::clicked, this, [this] { updatePickerMode(); });
    connect(m_eyedropper, &QMColorPickerToolButtonCell::clicked, this, [this] { openMagnifierPicker(); });

    // Has to follow the creation of the controls, because it refreshes the ramp, sliders, preview,
    // eyedropper and fields. The picker starts with the hue slider.
    setPickerMode(false);
    updateInterfaceToReflectColorModel();
    // Posted by the application's event monitor for every Escape key press.
    m_escapeObserver = qm::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("QMEscapeObservingContext"), nullptr, [this](const qm::Notification &) {
            // While the magnifier is open, Escape leaves the popover standing.
            if (popover() && m_popover->isShown() && !m_magnifier->isOpen())
                m_popover->performClose();
        });
}

QMColorPickerController::~QMColorPickerController()
{
    // The observer captures this, so it is removed before anything is taken apart.
    qm::NotificationCenter::defaultCenter().removeObserver(m_escapeObserver);
    // Children losing the focus as they go must not reach a picker half torn down.
    for (QMNumberView *field : m_fields) {
        field->disconnect(this);
        field->setPasteTarget(nullptr);
    }
    m_hueBrightnessSlider->disconnect(this);
    m_alphaSlider->disconnect(this);
    m_ramp->setDelegate(nullptr);
    m_magnifier->setDelegate(nullptr);
    m_magnifier->setPickerButton(nullptr);
    // A popover holding the picker ends it; one the picker left ends here.
    if (m_popoverAlive && !m_popoverAlive->isAncestorOf(this))
        delete m_popoverAlive.data();
}

void QMColorPickerController::setDocument(QMDocument *document)
{
    // The new document may hold another colour model, so menu, layout, ranges and values are all
    // set again.
    m_document = document;
    updateInterfaceToReflectColorModel();
}

void QMColorPickerController::setColorTarget(QMObjectController *target, const QString &getKeyPath,
                                             const QString &setKeyPath)
{
    // Deleting the old binding first stops the previous target from changing the colour. A null
    // target ends here with the picker unbound and its colour as it was.
    delete m_binding;
    m_binding = nullptr;
    m_target = target;
    // Watches the target without owning it; writeColor asks this before it uses the raw pointer.
    m_targetLifetime = target ? target->lifetime() : std::weak_ptr<void>();
    m_getKeyPath = getKeyPath;
    m_setKeyPath = setKeyPath;
    if (!target)
        return;
    // Every later change of the target's colour (undo, another selection) arrives here.
    m_binding = new QMBinding(this, target, getKeyPath, [this](const qm::Value &value) {
        // A value of another type is ignored and the picker keeps its colour.
        if (value.type() == qm::Value::Type::Color)
            setColor(value.toColor());
    });
}

qm::Color QMColorPickerController::color() const
{
    return qm::Color::hsb(m_components.h, m_components.s, m_components.b, m_components.a);
}

void QMColorPickerController::setColor(const qm::Color &color)
{
    // The picker's own write coming back through the binding.
    if (m_isUpdatingModel)
        return;
    // Goes through setColorComponents and not writeColor, so a colour that came from outside is
    // shown but not sent back.
    setColorComponents(componentsOf(color.convertedTo(qm::ColorSpace::GenericRGB)));
}

void QMColorPickerController::setColorComponents(const Components &components)
{
    m_components = components;
    updateControls();
}

// The slider takes one component and the ramp the other two. True gives a brightness slider with
// hue and saturation on the ramp; false gives a hue slider with saturation and brightness on the
// ramp.
void QMColorPickerController::setPickerMode(bool mode)
{
    m_pickerMode = mode;
    m_hueBrightnessSlider->setMode(mode ? QMColorPickerSlider::brightnessMode() : QMColorPickerSlider::hueMode());
    m_alphaSlider->setMode(QMColorPickerSlider::alphaMode());
    m_ramp->setMode(mode ? 0 : 1);
    updateControls();
}

void QMColorPickerController::updateControls()
{
    const qm::Color current = color();
    QMColorPickerSlider *slider = m_hueBrightnessSlider;
    // Components are fractions, so they are scaled to the slider's own range: hue 0.25 stands at
    // 25 on a slider whose maximum is 100. controlValueDidChange divides by the same maximum.
    slider->setValue((slider->mode() == QMColorPickerSlider::hueMode() ? m_components.h : m_components.b) *
                     slider->maxValue());
    slider->setCurrentColor(current);
    slider->setHue(m_components.h);
    m_ramp->setHue(m_components.h);
    m_ramp->setBrightness(m_components.b);
    m_ramp->setSaturation(m_components.s);
    m_alphaSlider->setValue(m_components.a * m_alphaSlider->maxValue());
    m_alphaSlider->setCurrentColor(current);
    m_preview->setColorB(current);
    m_eyedropper->setSpotColor(current);
    updateComponentTextFieldValues();
}

int QMColorPickerController::colorModel() const
{
    return m_document ? m_document->colorPickerColorModel() : m_fallbackModel;
}

void QMColorPickerController::updateInterfaceToReflectColorModel()
{
    // A model the menu does not list gives -1, and the menu keeps its present entry.
    const int index = m_modelMenu->findData(colorModel());
    if (index >= 0)
        m_modelMenu->setCurrentIndex(index);
    // Ranges are set before values because a number has its meaning only against its field's
    // maximum: 128 of 255 and 50 of 100 are both about half.
    setComponentFieldsLayoutForCurrentModel();
    updateFormatters();
    updateComponentTextFieldValues();
}

QStringList QMColorPickerController::labels(int model)
{
    switch (model) {
    case 1:
    case 2:
    case 4: return {QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B"), QStringLiteral("A")};
    case 3: return {QStringLiteral("HEX #RRGGBB"), QString(), QString(), QString()};
    case 5:
    case 6: return {QStringLiteral("H"), QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("A")};
    default: return {};
    }
}

void QMColorPickerController::setComponentFieldsLayoutForCurrentModel()
{
    const int model = colorModel();
    const bool hex = model == 3;
    m_fields[1]->setVisible(!hex);
    m_fields[2]->setVisible(!hex);
    QRect a = m_fields[0]->geometry();
    // Outside the hexadecimal model the first field takes its width from the second, which keeps
    // the normal one.
    a.setWidth(hex ? kHexFieldWidth : m_fields[1]->width());
    m_fields[0]->setGeometry(a);
    m_alphaLabel->setVisible(hex);
    QRect label = m_labels[0]->geometry();
    label.setWidth(hex ? kHexFieldWidth : kFieldWidth);
    m_labels[0]->setGeometry(label);
    // Showing all four first brings back the labels that the hexadecimal layout below hid earlier.
    for (QLabel *each : m_labels)
        each->show();
    const QStringList texts = labels(model);
    if (texts.isEmpty())
        return;
    // One text is set here; the empty strings are not applied, so the fourth label keeps the text
    // it had.
    if (hex) {
        m_labels[1]->hide();
        m_labels[2]->hide();
        m_labels[0]->setText(texts[0]);
        return;
    }
    for (int i = 0; i < 4; ++i)
        m_labels[i]->setText(texts[i]);
}

QMColorPickerController::FieldSettings QMColorPickerController::fieldSettings(int model, int field)
{
    switch (model) {
    case 1:
    case 5: return {1, 2, 1.0};
    case 2: return {1, 1, 255};
    // The first field holds the whole colour as one number, at most 255 * 65536 + 255 * 256 + 255
    // = 16777215, and the fourth holds alpha in percent. The two hidden fields get zeros, which
    // updateFormatters skips.
    case 3:
        if (field == 0)
            return {4, 3, 16777215};
        if (field == 3)
            return {2, 1, 100};
        return {0, 0, 0};
    case 4: return {2, 1, 100};
    case 6: return field == 0 ? FieldSettings{3, 1, 360} : FieldSettings{2, 1, 100};
    default: return {0, 0, 0};
    }
}

void QMColorPickerController::updateFormatters()
{
    const int model = colorModel();
    // An unknown model leaves the fields with their former format and range.
    if (model < 1 || model > 6)
        return;
    for (int i = 0; i < 4; ++i) {
        const FieldSettings settings = fieldSettings(model, i);
        if (settings.format == 0)
            continue; // hidden fields keep theirs
        m_fields[i]->setUnit(settings.unit);
        m_fields[i]->setFormat(settings.format);
        m_fields[i]->setMinimum(0);
        m_fields[i]->setMaximum(settings.maximum);
    }
}

// Turns the fractions into the numbers the fields show, in field order; getTextFieldsComponents
// goes the other way. Full red at half alpha gives 255, 0, 0, 128 in model 2, 255, 0, 0, 50 in
// model 3 and 100, 0, 0, 50 in model 4.
std::vector<double> QMColorPickerController::componentValues(int model, const Components &c)
{
    const qm::Color rgb = qm::Color::hsb(c.h, c.s, c.b, c.a);
    const double r = rgb.red, g = rgb.green, b = rgb.blue;
    switch (model) {
    case 1: return {r, g, b, c.a};
    case 2: return {std::round(r * 255), std::round(g * 255), std::round(b * 255), std::round(c.a * 255)};
    case 3: return {std::round(r * 255), std::round(g * 255), std::round(b * 255), c.a * 100};
    case 4: return {r * 100, g * 100, b * 100, c.a * 100};
    case 5: return {c.h, c.s, c.b, c.a};
    case 6: return {c.h * 360, c.s * 100, c.b * 100, c.a * 100};
    default: return {};
    }
}

void QMColorPickerController::updateComponentTextFieldValues()
{
    setComponentTextFieldsToValues(componentValues(colorModel(), m_components));
}

void QMColorPickerController::setComponentTextFieldsToValues(const std::vector<double> &values)
{
    // An unknown model yields no values, and the fields stay as they are.
    if (values.size() != 4)
        return;
    if (colorModel() == 3) {
        // The mask holds each part to its own eight bits, so it cannot spill into its neighbour
        // when packed: 255, 128, 0 becomes 16711680 + 32768 + 0 = 16744448.
        const auto byte = [](double v) { return unsigned(v) & 0xFF; };
        m_fields[0]->setObjectValue(double(byte(values[0]) * 65536 + byte(values[1]) * 256 + byte(values[2])));
        m_fields[3]->setObjectValue(std::trunc(values[3])); // truncated, not rounded
        return;
    }
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setObjectValue(values[i]);
}

void QMColorPickerController::getTextFieldsComponents(Components *c) const
{
    const auto fraction = [this](int i) {
        // Dividing by the field's own maximum lets one line serve ranges of 1, 100, 255 and 360. A
        // maximum of 0 gives 0 instead of a division by zero.
        return m_fields[i]->maximum() > 0 ? m_fields[i]->value() / m_fields[i]->maximum() : 0.0;
    };
    switch (colorModel()) {
    case 1:
    case 2:
    case 4: *c = componentsOf(rgbColor(fraction(0), fraction(1), fraction(2), fraction(3))); break;
    case 3: {
        // Unpacks what setComponentTextFieldsToValues packed: 16744448 gives 255, 128 and 0 again.
        const unsigned hex = unsigned(m_fields[0]->value());
        *c = componentsOf(rgbColor(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0,
                                   m_fields[3]->value() / 100));
        break;
    }
    case 5:
    // These models are taken over directly, with no detour through RGB, so a grey keeps the hue
    // typed for it.
    case 6: *c = {fraction(0), fraction(1), fraction(2), fraction(3)}; break;
    default: break;
    }
}

void QMColorPickerController::controlValueDidChange(QObject *sender)
{
    // Working on a copy of the current components means that whatever the sender does not cover
    // stays unchanged. An unknown sender leaves before anything is shown or written.
    Components c = m_components;
    if (sender == m_hueBrightnessSlider) {
        const double fraction = m_hueBrightnessSlider->value() / m_hueBrightnessSlider->maxValue();
        if (m_hueBrightnessSlider->mode() == QMColorPickerSlider::hueMode())
            c.h = fraction;
        else if (m_hueBrightnessSlider->mode() == QMColorPickerSlider::brightnessMode())
            c.b = fraction;
    } else if (sender == m_alphaSlider) {
        c.a = m_alphaSlider->value() / m_alphaSlider->maxValue();
    } else if (sender == m_ramp) {
        // Which pair the ramp supplies depends on its mode; the component left out belongs to the
        // slider, as setPickerMode arranged.
        if (m_ramp->mode() == 1) {
            c.s = m_ramp->saturation();
            c.b = m_ramp->brightness();
        } else if (m_ramp->mode() == 0) {
            c.s = m_ramp->saturation();
            c.h = m_ramp->hue();
            m_hueBrightnessSlider->setHue(c.h);
        }
    } else if (qobject_cast<QMNumberView *>(sender)) {
        // All four fields are read, not just the sender, because one changed RGB number can alter
        // hue, saturation and brightness together.
        getTextFieldsComponents(&c);
        m_hueBrightnessSlider->setHue(c.h);
    } else if (sender == m_magnifier) {
        // Colour spaces are tags: the screen's components are taken as they are, opaque.
        c = componentsOf(rgbColor(m_magnifier->r(), m_magnifier->g(), m_magnifier->b(), 1));
        m_hueBrightnessSlider->setHue(c.h);
    } else {
        return;
    }
    // The components must be stored first, since writeColor builds the colour it sends from
    // m_components.
    setColorComponents(c);
    writeColor();
}

void QMColorPickerController::writeColor()
{
    // The flag spans the delegate call and the write. Without it the colour could return through
    // the binding and be rebuilt from its RGB parts, and a black or grey has no hue to recover
    // from those.
    m_isUpdatingModel = true;
    if (m_delegate)
        m_delegate->willChangeColor(this);
    // With no target, or one already gone, the picker still keeps the new colour and the delegate
    // has still been told.
    if (m_target && !m_targetLifetime.expired())
        m_target->setValueForBindingPath(qm::Value(color()), m_setKeyPath);
    m_isUpdatingModel = false;
}

QImage QMColorPickerController::correctImage(const QImage &image)
{
    // Colour spaces are tags only here: what the document shows is the picture itself.
    return image;
}

void QMColorPickerController::updateColorModel(int model)
{
    // Leaving the field commits what was typed into it under the old model.
    QPointer<QWidget> previous = QApplication::focusWidget();
    if (previous && isAncestorOf(previous))
        setFocus(Qt::OtherFocusReason);
    if (m_document)
        m_document->setColorPickerColorModel(model);
    else
        m_fallbackModel = model;
    updateInterfaceToReflectColorModel();
    // The hexadecimal model puts the focus in the field for the whole colour. Otherwise it goes
    // back to the widget that had it, provided that widget still exists, is visible and lies
    // inside the picker.
    if (colorModel() == 3)
        m_fields[0]->setFocus(Qt::OtherFocusReason);
    else if (previous && previous != this && isAncestorOf(previous) && previous->isVisible())
        previous->setFocus(Qt::OtherFocusReason);
}

bool QMColorPickerController::getComponentsFromString(int model, const QString &string, QStringList *components)
{
    if (string.isEmpty())
        return false;
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    if (model == 3) {
        const auto isHex = [&](QChar c) { return isDigit(c) || QStringLiteral("abcdefABCDEF").contains(c); };
        for (qsizetype i = 0; i < string.size(); ++i) {
            qsizetype end = i;
            while (end < string.size() && isHex(string[end]))
                ++end;
            // The first run of hexadecimal digits decides. It is cut to six and filled with zeros
            // on the left: "#ff8000cc" gives "FF8000" and "abc" gives "000ABC".
            if (end > i) {
                components->append(string.mid(i, std::min<qsizetype>(end - i, 6)).rightJustified(6, QLatin1Char('0')).toUpper());
                return true;
            }
        }
        return false;
    }
    const int limit = limitForModel(model);
    if (limit == 0)
        return false;
    // A number directly after a letter or underscore belongs to a name and is skipped: in model 2,
    // "v2 10 20" gives 10 and 20.
    const auto isWord = [&](QChar c) { return (c.isLetterOrNumber() && !isDigit(c)) || c == QLatin1Char('_'); };
    bool found = false;
    qsizetype i = 0;
    while (i < string.size()) {
        // Everything that is not a digit separates numbers, a minus sign included, so "-5" reads
        // as 5.
        while (i < string.size() && !isDigit(string[i]))
            ++i;
        if (i >= string.size())
            break;
        // A number: digits, then a "." and digits; read locale-free.
        qsizetype end = i;
        while (end < string.size() && isDigit(string[end]))
            ++end;
        if (end < string.size() && string[end] == QLatin1Char('.')) {
            ++end;
            while (end < string.size() && isDigit(string[end]))
                ++end;
        }
        const double value = QStringView(string).mid(i, end - i).toDouble();
        // At the start of the string there is no character before, so the digit itself stands in
        // and passes the word test.
        const QChar before = i > 0 ? string[i - 1] : string[i];
        // Numbers above the limit are dropped, not clamped: "300, 20" in model 2 leaves just 20.
        if (!isWord(before) && value >= 0 && value <= limit) {
            components->append(QString::asprintf("%f", value));
            found = true;
        }
        i = end;
    }
    return found;
}

void QMColorPickerController::dispatchPastedString(const QString &string, QMNumberView *sender)
{
    if (!sender)
        return;
    const int model = colorModel();
    QStringList values;
    const bool found = getComponentsFromString(model, string, &values);
    if (found) {
        // A single value goes into the field that received the paste. Several are spread from the
        // first field on: three values leave the alpha field alone, and those beyond the fourth
        // are ignored.
        if (values.size() == 1) {
            if (model == 3) {
                const QString hex = values[0].leftJustified(6, QLatin1Char('0'));
                // Two digits for each part: "FF8000" gives 255, 128 and 0, packed in the same way
                // as the field's own value.
                const int r = hex.mid(0, 2).toInt(nullptr, 16), g = hex.mid(2, 2).toInt(nullptr, 16),
                          b = hex.mid(4, 2).toInt(nullptr, 16);
                sender->setObjectValue(double(r * 65536 + g * 256 + b));
            } else {
                sender->setObjectValue(double(values[0].toFloat()));
            }
        } else {
            for (int i = 0; i < std::min<int>(4, int(values.size())); ++i)
                m_fields[i]->setObjectValue(double(values[i].toFloat()));
        }
    }
    // The edit ends; what was pasted goes into the colour from all four fields.
    if (sender->isBeingEdited()) {
        sender->setIsBeingEdited(false);
        setFocus(Qt::OtherFocusReason);
    }
    if (found)
        controlValueDidChange(sender);
}

void QMColorPickerController::openMagnifierPicker()
{
    if (!QMColorPickerMagnifier::isScreenCaptureAvailable())
        return;
    m_magnifier->show(m_eyedropper);
    m_eyedropper->setOn(true);
}

void QMColorPickerController::userPickedColor(QMColorPickerMagnifier *magnifier)
{
    controlValueDidChange(magnifier);
}

bool QMColorPickerController::canCloseMagnifier(QMColorPickerMagnifier *magnifier)
{
    // The magnifier may not close while it is in live mode.
    return !magnifier->liveMode();
}

void QMColorPickerController::didOpenMagnifier(QMColorPickerMagnifier *)
{
    // The popover stays open while the user picks on the screen: see togglePopover.
}

void QMColorPickerController::didCloseMagnifier(QMColorPickerMagnifier *)
{
    m_eyedropper->setOn(false);
}

void QMColorPickerController::togglePopover(QMColorButton *sender)
{
    // A popover already showing is closed whichever button sent the call; it does not move to the
    // new one.
    if (popover() && m_popover->isShown()) {
        m_popover->performClose();
        return;
    }
    if (!sender)
        return;
    // Built on first use and kept for later calls. Its callbacks look up m_popoverToggleButton
    // when they run, so they follow the button used last.
    if (!popover()) {
        m_popover = new QMPopover(sender->window());
        // The destructor consults this pointer to see whether a popover is left for it to delete.
        m_popoverAlive = m_popover;
        m_popover->setObjectName(QStringLiteral("colorPickerPopover"));
        m_popover->setAppearance(QMInterfacePalette::popoverAppearance());
        m_popover->setContentWidget(this);
        // Application-defined while the eyedropper is open, transient otherwise.
        m_popover->popoverShouldClose = [this] { return !m_magnifier->isOpen(); };
        m_popover->popoverWillShow = [this] { colorPickerWillShow(); };
        m_popover->popoverDidShow = [this] {
            if (m_popoverToggleButton)
                m_popoverToggleButton->activate();
        };
        m_popover->popoverDidClose = [this] {
            if (m_popoverToggleButton)
                m_popoverToggleButton->deactivate();
        };
    }
    // Set before showing, because the callback that runs once the popover is shown activates this
    // button.
    m_popoverToggleButton = sender;
    m_popover->showRelativeToRect(sender->rect(), sender, Qt::BottomEdge);
}
