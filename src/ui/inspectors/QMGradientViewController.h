#pragma once

#include "ui/inspectors/QMLibraryItemEditor.h"

class QLineEdit;
class QMColorButton;
class QMColorPickerController;
class QMGradientControlView;
class QMGradientOutputView;

// Edits one library gradient in a popover: its name, the stops bar, a preview of the gradient
// and the colour button that opens the colour picker on the selected stop's colour.
class QMGradientViewController : public QMLibraryItemEditor {
public:
    QMGradientViewController(QMObjectController *gradientController, QMDocument *document, QWidget *popoverParent);

    QMGradientControlView *gradientControl() const { return m_control; }
    QMGradientOutputView *outputGradientView() const { return m_output; }
    QMColorButton *colorButton() const { return m_colorButton; }
    QMColorPickerController *colorPickerController() const { return popoverColorPicker(); }
    QLineEdit *nameTextField() const { return m_nameField; }

private:
    QMGradientControlView *m_control;
    QMGradientOutputView *m_output;
    QMColorButton *m_colorButton;
    QLineEdit *m_nameField;
};
