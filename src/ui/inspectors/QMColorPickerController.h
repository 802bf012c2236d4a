#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/Color.h"
#include "ui/controls/QMColorButton.h"
#include "ui/controls/QMPopover.h"
#include "ui/inspectors/QMColorPickerMagnifier.h"
#include "ui/inspectors/QMColorPickerRampControl.h"
#include "ui/inspectors/QMNumberView.h"

class QComboBox;
class QLabel;
class QMBinding;
class QMColorPickerController;
class QMColorPickerSlider;
class QMColorPickerToolButtonCell;
class QMColorPreviewView;
class QMDocument;
class QMObjectController;
class QPushButton;

// Told just before the picker writes a colour; may replace the object the set key path leads to.
class QMColorPickerDelegate {
public:
    virtual ~QMColorPickerDelegate() = default;
    virtual void willChangeColor(QMColorPickerController *picker) = 0;
};

// The application's colour picker: a saturation/brightness (or hue/saturation) ramp, a hue (or
// brightness) slider, an alpha slider, four number fields whose meaning follows the document's
// colour model (1 RGB 0…1, 2 RGB 0…255, 3 hexadecimal, 4 RGB %, 5 HSB 0…1, 6 HSB °/%), a
// preview and an eyedropper. It edits the colour at a key path of its target and writes one
// colour per control event, telling its delegate first; its own write coming back through the
// binding is ignored. The widget is the picker's view; hosts place it or show it in its popover.
class QMColorPickerController : public QWidget,
                                public QMColorPickerRampControlDelegate,
                                public QMNumberViewPasteTarget,
                                public QMColorPickerMagnifierDelegate {

public:
    struct Components {
        double h = 0, s = 0, b = 0, a = 1;
    };
    struct FieldSettings {
        int unit, format;
        double maximum;
    };

    explicit QMColorPickerController(QWidget *parent = nullptr);
    ~QMColorPickerController() override;

    // The document holds the colour model (and corrects the ramp for its colour space).
    void setDocument(QMDocument *document);
    QMDocument *document() const { return m_document; }
    // Binds the picker to the colour at getKeyPath of the target; writes go to setKeyPath.
    void setColorTarget(QMObjectController *target, const QString &getKeyPath, const QString &setKeyPath);
    void setDelegate(QMColorPickerDelegate *delegate) { m_delegate = delegate; }

    const Components &colorComponents() const { return m_components; }
    void setColorComponents(const Components &components);
    // The calibrated HSB colour of the components.
    qm::Color color() const;
    // A colour from outside (the binding, a host); ignored while the picker writes.
    void setColor(const qm::Color &color);

    bool pickerMode() const { return m_pickerMode; }
    void setPickerMode(bool mode);
    void updatePickerMode() { setPickerMode(!m_pickerMode); }
    int colorModel() const;
    // The pop-up's action: commits an edited field, stores the model and relays the fields.
    void updateColorModel(int model);
    void colorPickerWillShow() { updateInterfaceToReflectColorModel(); }
    bool isUpdatingModel() const { return m_isUpdatingModel; }

    // A change from one of the picker's controls: the colour is taken from it and written.
    void controlValueDidChange(QObject *sender);
    void controlValueDidChange(QMColorPickerRampControl *ramp) override { controlValueDidChange(static_cast<QObject *>(ramp)); }
    QImage correctImage(const QImage &image) override;
    void dispatchPastedString(const QString &string, QMNumberView *sender) override;

    // The eyedropper.
    void openMagnifierPicker();
    QMColorPickerMagnifier *pickerMagnifier() const { return m_magnifier; }
    void userPickedColor(QMColorPickerMagnifier *magnifier) override;
    bool canCloseMagnifier(QMColorPickerMagnifier *magnifier) override;
    void didOpenMagnifier(QMColorPickerMagnifier *magnifier) override;
    void didCloseMagnifier(QMColorPickerMagnifier *magnifier) override;

    // The picker in its own popover, under the button that toggles it; Escape anywhere in the
    // application closes it, unless the eyedropper is taking that Escape.
    void togglePopover(QMColorButton *sender);
    QMPopover *popover() const { return m_popoverAlive ? m_popover : nullptr; }

    // The tables of the colour models.
    static FieldSettings fieldSettings(int model, int field);
    static std::vector<double> componentValues(int model, const Components &components);
    static QStringList labels(int model);
    // Numbers (or, in model 3, one run of six hexadecimal digits) found in pasted text.
    static bool getComponentsFromString(int model, const QString &string, QStringList *components);

    QMColorPickerRampControl *rampControl() const { return m_ramp; }
    QMColorPickerSlider *hueBrightnessSlider() const { return m_hueBrightnessSlider; }
    QMColorPickerSlider *alphaSlider() const { return m_alphaSlider; }
    QMNumberView *field(int index) const { return m_fields[index]; }
    QLabel *label(int index) const { return m_labels[index]; }
    QLabel *alphaLabel() const { return m_alphaLabel; }
    QComboBox *colorFormatPopUpMenu() const { return m_modelMenu; }
    QPushButton *modeButton() const { return m_modeButton; }
    QMColorPickerToolButtonCell *eyedropperButton() const { return m_eyedropper; }
    QMColorPreviewView *colorPreviewView() const { return m_preview; }

private:
    void updateControls();
    void updateInterfaceToReflectColorModel();
    void setComponentFieldsLayoutForCurrentModel();
    void updateFormatters();
    void updateComponentTextFieldValues();
    void setComponentTextFieldsToValues(const std::vector<double> &values);
    void getTextFieldsComponents(Components *components) const;
    void writeColor();

    bool m_isUpdatingModel = false;
    bool m_pickerMode = false;
    int m_fallbackModel = 2;
    Components m_components;
    QMColorPickerDelegate *m_delegate = nullptr;
    QMDocument *m_document = nullptr;
    // The target, while its controller lives.
    QMObjectController *m_target = nullptr;
    std::weak_ptr<void> m_targetLifetime;
    QString m_getKeyPath;
    QString m_setKeyPath;
    QMBinding *m_binding = nullptr;

    QMColorPickerRampControl *m_ramp;
    QMColorPickerSlider *m_hueBrightnessSlider;
    QMColorPickerSlider *m_alphaSlider;
    QMNumberView *m_fields[4];
    QLabel *m_labels[4];
    QLabel *m_alphaLabel;
    QComboBox *m_modelMenu;
    QPushButton *m_modeButton;
    QMColorPickerToolButtonCell *m_eyedropper;
    QMColorPreviewView *m_preview;
    QMColorPickerMagnifier *m_magnifier;
    // The popover, while it lives (as a plain widget: it may be tearing down when the picker is).
    QMPopover *m_popover = nullptr;
    QPointer<QWidget> m_popoverAlive;
    std::uint64_t m_escapeObserver = 0;
    QPointer<QMColorButton> m_popoverToggleButton;
};
