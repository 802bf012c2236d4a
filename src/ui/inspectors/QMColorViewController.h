#pragma once

#include <memory>

#include "platform/Color.h"
#include "ui/inspectors/QMLibraryItemEditor.h"

class QComboBox;
class QLineEdit;
class QMBinding;
class QMColor;
class QMColorPickerController;
class QMColorPreviewView;
class QMParentColorPopUpButton;
class QSlider;

// Edits one library colour in a popover: a name and a parent pop-up above either the basic
// panel (the colour picker, for a plain colour) or the derived panel (operation, amount and a
// before/after preview). The popover's height follows the panel the colour needs.
class QMColorViewController : public QMLibraryItemEditor {
public:
    QMColorViewController(QMObjectController *colorController, QMDocument *document, QWidget *popoverParent);
    ~QMColorViewController() override;

    const std::shared_ptr<QMColor> &color() const { return m_color; }
    void setColor(const std::shared_ptr<QMColor> &color);
    bool isDerived() const { return m_isDerived; }
    void setIsDerived(bool derived);
    void updateColorViews();
    // The pop-up has set a new parent; previous is the edited colour's value before it.
    void guessDerivedFunctionAndAmountForColor(const qm::Color &previous);

    bool popoverShouldClose() const override;
    // The eyedropper takes an Escape of its own.
    void didPressEscape() override;
    void popoverWillShow() override;
    void popoverWillClose() override;

    // The room above each panel; the panels sit this far above the bottom edge.
    static constexpr int kBasicExtraHeight = 76;
    static constexpr int kDerivedExtraHeight = 85;
    static constexpr int kBasicBottom = 8;
    static constexpr int kDerivedBottom = 10;

    QWidget *colorBasicView() const { return m_basicView; }
    QWidget *colorDerivedView() const { return m_derivedView; }
    QMColorPickerController *colorPickerController() const { return m_picker; }
    QMParentColorPopUpButton *parentColorPopUpButton() const { return m_parentPopUp; }
    QComboBox *operationMenu() const { return m_operationMenu; }
    QSlider *slider() const { return m_slider; }
    QMColorPreviewView *colorPreviewView() const { return m_preview; }
    QLineEdit *nameField() const { return m_nameField; }

private:
    void bindColor(bool on);
    void fillParentMenu();
    void showDerivedValues();

    std::shared_ptr<QMColor> m_color;
    bool m_isDerived = false;
    qm::Color m_beforeParentChange;
    QWidget *m_basicView;
    QWidget *m_derivedView;
    QMColorPickerController *m_picker;
    QMParentColorPopUpButton *m_parentPopUp;
    QComboBox *m_operationMenu;
    QSlider *m_slider;
    QMColorPreviewView *m_preview;
    QLineEdit *m_nameField;
    // While the popover shows.
    QObject *m_bindings = nullptr;
};
