#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QRect>
#include <QString>

#include "expressions/PLError.h"
#include "platform/NotificationCenter.h"
#include "ui/browsers/items/QMExpressionTextView.h"

class QMErrorController;
class QMExpressionErrorLabel;
class QMValueProviderExpression;

// Sits between an expression text view and the value provider it edits. The text is tried on
// every edit: a valid text becomes the provider's expression at once (one undoable change), an
// invalid one stays in the view only, marked, with its message in the error label's tool tip and,
// on a click on the mark, in the error balloon. Model changes made elsewhere (undo, renames)
// replace the text.
class QMExpressionController : public QMExpressionTextViewDelegate {
public:
    QMExpressionController();
    ~QMExpressionController() override;

    void setExpressionTextView(QMExpressionTextView *view);
    QMExpressionTextView *expressionTextView() const { return m_textView; }
    void setErrorController(QMErrorController *controller) { m_errorController = controller; }
    QMErrorController *errorController() const { return m_errorController; }
    void setErrorLabel(QMExpressionErrorLabel *label);

    const std::shared_ptr<QMValueProviderExpression> &valueProviderExpression() const { return m_provider; }
    virtual void setValueProviderExpression(const std::shared_ptr<QMValueProviderExpression> &provider);
    void interfaceWillShow();
    bool hasError() const { return m_error.has_value(); }
    const std::optional<PLError> &error() const { return m_error; }
    QRect errorRect() const { return m_errorRect; }

    void tryExpression();
    void didClickOnError(QMExpressionTextView *view) override;
    static void showExpressionsDocumentation();

protected:
    void resetErrors();
    void displayError(const PLError &error);
    void displayErrorAfterTimeLimit();
    // The provider's text or arguments changed in the model.
    virtual void expressionDidChange();
    virtual QString observedState() const;
    // Hands the text to the provider; the error when it does not compile.
    virtual std::optional<PLError> compileText(const QString &text);

    std::shared_ptr<QMValueProviderExpression> m_provider;

private:
    void documentDidChange();

    QPointer<QMExpressionTextView> m_textView;
    // Owned by the editor, which outlives this controller's use of it.
    QMErrorController *m_errorController = nullptr;
    QPointer<QMExpressionErrorLabel> m_errorLabel;
    std::optional<PLError> m_error;
    QRect m_errorRect;
    QString m_observedState;
    qm::NotificationCenter::ScopedObserver m_documentObserver;
};
