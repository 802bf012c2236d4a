#pragma once

#include "ui/inspectors/QMLibraryItemEditor.h"

class QLineEdit;
class QMColorPickerController;
class QMColorButton;
class QMShadowControl;
class QSlider;

// Edits one library shadow in a popover: its name, the shadow pad, the colour button that opens
// the colour picker on the shadow's colour, and the opacity.
class QMShadowViewController : public QMLibraryItemEditor {
public:
    QMShadowViewController(QMObjectController *shadowController, QMDocument *document, QWidget *popoverParent);
    void popoverWillShow() override;

    QMShadowControl *shadowControlView() const { return m_control; }
    QLineEdit *nameTextField() const { return m_nameField; }
    QMColorButton *colorButton() const { return m_colorButton; }
    QMColorPickerController *colorPickerController() const { return popoverColorPicker(); }
    QSlider *opacitySlider() const { return m_opacity; }

private:
    QMShadowControl *m_control;
    QLineEdit *m_nameField;
    QMColorButton *m_colorButton;
    QSlider *m_opacity;
    QObject *m_bindings;
};
