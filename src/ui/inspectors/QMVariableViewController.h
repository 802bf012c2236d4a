#pragma once

#include <map>
#include <memory>

#include "platform/KVObserver.h"
#include "ui/inspectors/QMLibraryItemEditor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QMArgumentList;
class QMErrorController;
class QMExpressionController;
class QMExpressionTextView;
class QMFunctionExpressionController;
class QMPointBindingController;
class QMPopUpButton;
class QMRectBindingController;
class QMSizeBindingController;
class QMVariable;

// Edits one library variable in a popover: a header with its name, kind and Stylebook usage
// over a value view that follows the kind (a number, text, check box, point, size or rectangle
// fields, or the coloured expression text of an expression or function variable, a function's
// with its argument strip). A kind change renames a variable that still bears the old kind's
// default name. An expression that does not compile keeps the popover open against outside
// clicks; its error balloon closes with the popover.
class QMVariableViewController : public QMLibraryItemEditor, private qm::KVObserver {
public:
    QMVariableViewController(QMObjectController *variableController, QMDocument *document, QWidget *popoverParent);
    ~QMVariableViewController() override;

    const std::shared_ptr<QMVariable> &variable() const { return m_variable; }
    void setVariable(const std::shared_ptr<QMVariable> &variable);
    int kind() const { return m_kind; }
    bool isConstant() const { return m_isConstant; }
    bool hasError() const;

    void updateKindOptions();
    void updateViews();
    void willChangeKind();
    void didChangeKind();

    bool popoverShouldClose() const override;
    void popoverWillShow() override;
    void popoverWillClose() override;

    QWidget *commonHeaderView() const { return m_header; }
    QWidget *valueView() const { return m_valueView; }
    QWidget *valueViewForKind(int kind);
    QMenu *kindMenu() const;
    QMPopUpButton *kindPopUpButton() const { return m_kindPopUp; }
    QComboBox *usagePopUpButton() const { return m_usagePopUp; }
    QLabel *usageLabel() const { return m_usageLabel; }
    QLineEdit *nameTextField() const { return m_nameField; }
    QLabel *nameErrorLabel() const { return m_nameErrorLabel; }
    // Expression and function kinds: each has its own text and controller; they share the balloon.
    QMExpressionController *expressionControllerForKind(int kind) const;
    QMExpressionTextView *expressionTextViewForKind(int kind);
    QMArgumentList *argumentList() const { return m_argumentList; }
    QMErrorController *errorController() const { return m_errorController; }
    // The object controller whose content is the variable while that kind is shown.
    QMObjectController &variableControllerForKind(int kind);
    QMPointBindingController *pointBindingController() const { return m_pointBridge.get(); }
    QMSizeBindingController *sizeBindingController() const { return m_sizeBridge.get(); }
    QMRectBindingController *rectBindingController() const { return m_rectBridge.get(); }

private:
    // The usage pop-up at the right of a header that wide, its caption whole before it, the
    // kind pop-up in the rest (all of its width while the usage does not show).
    void layOutKindAndUsage(int width, bool showsUsage);
    void observeValueForKeyPath(const QString &keyPath, qm::KVObject *object, const qm::KVChange &change,
                                void *context) override;
    void addObserversForVariable();
    void removeObserversForVariable();
    void setValueView(QWidget *view);
    void kindDidChangeTo(int kind);
    QWidget *makeExpressionView(int kind);
    QWidget *makeNumberView(const QString &unit);
    QWidget *makeStructView(const QStringList &labels, int kind);

    std::shared_ptr<QMVariable> m_variable;
    int m_kind = -1;
    bool m_isConstant = false;
    QWidget *m_header;
    QLineEdit *m_nameField;
    QLabel *m_nameErrorLabel;
    QMPopUpButton *m_kindPopUp;
    QComboBox *m_usagePopUp;
    QLabel *m_usageLabel;
    QWidget *m_valueView = nullptr;
    std::map<int, QWidget *> m_valueViews;
    std::map<int, std::unique_ptr<QMObjectController>> m_kindControllers;
    std::unique_ptr<QMPointBindingController> m_pointBridge;
    std::unique_ptr<QMSizeBindingController> m_sizeBridge;
    std::unique_ptr<QMRectBindingController> m_rectBridge;
    std::unique_ptr<QMExpressionController> m_expressionController;
    std::unique_ptr<QMFunctionExpressionController> m_functionController;
    QMErrorController *m_errorController;
    QMArgumentList *m_argumentList = nullptr;
    QObject *m_contentBinding = nullptr;
};
