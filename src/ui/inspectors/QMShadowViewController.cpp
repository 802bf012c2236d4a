/*
 * Builds the shadow editor popover: a name field, the shadow pad, a colour button and an opacity
 * slider. The pad follows the controller through its own binding, while two bindings made here
 * bring colour and opacity from the selection into the widgets. Slider actions travel back through
 * the controller by key path. The pad also acts as the colour picker's delegate, so it can replace
 * the shadow's colour before picking starts.
 */
#include "ui/inspectors/QMShadowViewController.h"

#include <cmath>

#include <QLineEdit>
#include <QSlider>

#include "ui/controls/QMBinding.h"
#include "ui/controls/QMColorButton.h"
#include "ui/controls/QMObjectController.h"
#include "library/QMShadow.h"
#include "ui/inspectors/QMColorPickerController.h"
#include "ui/inspectors/QMShadowControl.h"

namespace {

// The widths of the name field, pad and slider are derived from this, leaving a 10-point margin on
// either side.
constexpr int kShadowEditorWidth = 252;

} // namespace

QMShadowViewController::QMShadowViewController(QMObjectController *shadowController, QMDocument *document,
                                               QWidget *popoverParent)
    : QMLibraryItemEditor(shadowController, document, popoverParent), m_bindings(new QObject(this))
{
    setObjectName(QStringLiteral("shadowEditor"));
    popover()->setObjectName(QStringLiteral("shadowEditorPopover"));
    popover()->setWindowTitle(QStringLiteral("Shadow Editor"));
    resize(kShadowEditorWidth, 208);
    m_nameField = makeNameField(QRect(10, 8, kShadowEditorWidth - 20, 22));
    m_control = new QMShadowControl(this);
    m_control->setGeometry(10, 38, kShadowEditorWidth - 20, 130);
    m_control->setShadowController(shadowController);
    m_colorButton = new QMColorButton(this);
    m_colorButton->setObjectName(QStringLiteral("colorButton"));
    m_colorButton->setGeometry(10, 176, 32, 24);
    m_opacity = new QSlider(Qt::Horizontal, this);
    m_opacity->setObjectName(QStringLiteral("opacity"));
    m_opacity->setRange(0, 100);
    m_opacity->setGeometry(52, 178, kShadowEditorWidth - 62, 20);

    // Reads the pad's shadow when called, so the picker gets the colour of the current selection,
    // or null without a shadow.
    makeColorPickerPopover(m_colorButton, m_control, [this]() -> QMLibraryItemPtr {
        return m_control->shadow() ? m_control->shadow()->color() : nullptr;
    });
    const QString prefix = QMObjectController::selectionPrefix();
    if (shadowController) {
        // The button shows the colour's value; the thumbnail changes with the colour too.
        new QMBinding(m_bindings, shadowController, prefix + QStringLiteral("thumbnail"), [this, shadowController](const qm::Value &) {
            // The binding watches the thumbnail, so the colour itself has to be fetched by its own
            // path.
            const qm::Value color = shadowController->valueForBindingPath(QMObjectController::selectionPrefix()
                                                                          + QStringLiteral("color.nsColor"));
            // Without a single colour value the button is disabled and keeps the last colour it
            // showed.
            m_colorButton->setEnabled(color.type() == qm::Value::Type::Color);
            if (color.type() == qm::Value::Type::Color)
                m_colorButton->setColor(color.toColor());
            pickedColorDidChange();
        });
        new QMBinding(m_bindings, shadowController, prefix + QStringLiteral("opacity"), [this](const qm::Value &value) {
            // A value that is not a number leaves the slider where it is. Rounding matters: 0.29 *
            // 100 falls just below 29 in double and would be cut to 28.
            if (value.isNumber())
                m_opacity->setValue(int(std::lround(value.toDouble() * 100)));
        });
    }
    // actionTriggered comes from user actions and not from setValue(), so the binding above does
    // not write back. The signal arrives before value() is updated, hence sliderPosition();
    // position 35 is stored as 0.35.
    connect(m_opacity, &QSlider::actionTriggered, this, [this, prefix](int) {
        itemController()->setValueForBindingPath(qm::Value(m_opacity->sliderPosition() / 100.0),
                                                 prefix + QStringLiteral("opacity"));
    });
}

void QMShadowViewController::popoverWillShow()
{
    // Typing goes to the name as soon as the popover opens.
    m_nameField->setFocus(Qt::OtherFocusReason);
}

