/*
 * Keeps an expression's text view and its model in step, in both directions. An edit runs
 * tryExpression, which compiles the text into the provider and then shows or clears the error; a
 * document change runs documentDidChange, which reloads the view only if the provider's text is no
 * longer the one in m_observedState. Both paths update that string, so a change already dealt with
 * is not taken for a new one. The error is kept here and mirrored to the view, the label and the
 * balloon, which resetErrors clears together.
 */
#include "ui/browsers/items/QMExpressionController.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>

#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "ui/QMErrorController.h"
#include "ui/QMErrorPanel.h"
#include "ui/browsers/items/QMExpressionErrorLabel.h"
#include "ui/browsers/items/QMLibraryDocumentChanges.h"

QMExpressionController::QMExpressionController() = default;

QMExpressionController::~QMExpressionController() = default;

// A view set after the provider stays unfilled until interfaceWillShow or the next change of the
// model's text.
void QMExpressionController::setExpressionTextView(QMExpressionTextView *view)
{
    m_textView = view;
    if (!view)
        return;
    view->setExpressionDelegate(this);
    view->setTextDidChange([this] { tryExpression(); });
}

void QMExpressionController::setErrorLabel(QMExpressionErrorLabel *label)
{
    m_errorLabel = label;
    if (label)
        label->setAction([this] { didClickOnError(m_textView); });
}

void QMExpressionController::setValueProviderExpression(const std::shared_ptr<QMValueProviderExpression> &provider)
{
    // The old provider's errors and observer go before the new provider is stored, so no change
    // reported for the old document is checked against the new one. With a null provider it ends
    // there: the view keeps its text and edits are ignored.
    resetErrors();
    m_documentObserver = {};
    m_provider = provider;
    if (!provider)
        return;
    // The text follows the model from now on, starting at once.
    const auto *item = dynamic_cast<const QMLibraryItem *>(provider->delegate());
    m_documentObserver = observeChangesOfLibraryDocument(item ? item->library() : nullptr,
                                                         [this](const QMDocumentChanges &) { documentDidChange(); });
    // Recorded before the view is loaded, so a later document change that leaves this text alone
    // is ignored.
    m_observedState = observedState();
    expressionDidChange();
}

void QMExpressionController::interfaceWillShow()
{
    if (!m_provider || !m_textView)
        return;
    // The model's text is valid: an error the user left behind when the popover closed goes.
    m_textView->setString(m_provider->expression());
    // Needed because setString does not report a text change, so tryExpression does not run to
    // clear the old mark.
    resetErrors();
}

QString QMExpressionController::observedState() const
{
    return m_provider ? m_provider->expression() : QString();
}

void QMExpressionController::documentDidChange()
{
    // Only changes of the text (or of a function's arguments) reach the view: an invalid text
    // the user is typing stays while other parts of the document change.
    const QString state = observedState();
    if (state == m_observedState)
        return;
    m_observedState = state;
    expressionDidChange();
}

void QMExpressionController::expressionDidChange()
{
    if (!m_provider || !m_textView)
        return;
    // An equal text stays, so typing keeps its insertion point; undo replaces it.
    if (m_textView->string() != m_provider->expression()) {
        m_textView->setString(m_provider->expression());
        resetErrors();
    }
}

// Runs on each edit reported by the view, but not for text loaded with setString.
void QMExpressionController::tryExpression()
{
    if (!m_provider || !m_textView)
        return;
    const std::optional<PLError> error = compileText(m_textView->string());
    // Read back from the provider after the attempt, so a later notice about this same edit finds
    // nothing new. The text shown in the view may differ from it when it did not compile.
    m_observedState = observedState();
    if (error)
        displayError(*error);
    else
        resetErrors();
}

// Needs a provider; tryExpression checks for one before calling.
std::optional<PLError> QMExpressionController::compileText(const QString &text)
{
    return m_provider->setExpression(text, {});
}

void QMExpressionController::resetErrors()
{
    m_error.reset();
    if (m_textView)
        m_textView->setError(std::nullopt);
    if (m_errorLabel)
        m_errorLabel->hide();
    if (m_errorController)
        m_errorController->hideError();
}

void QMExpressionController::displayError(const PLError &error)
{
    if (!m_textView)
        return;
    // Comes before errorRect is read, because the view computes the rectangle while it sets the
    // error.
    m_textView->setError(error);
    m_error = error;
    m_errorRect = m_textView->errorRect();
    if (m_errorLabel) {
        m_errorLabel->show();
        m_errorLabel->setToolTip(error.message());
    }
    // The balloon never opens by itself; an open one moves to the new error.
    if (m_errorController && m_errorController->isShown())
        displayErrorAfterTimeLimit();
}

// Shows the balloon at once, with no delay of its own. It does nothing without an error, a text
// view, an error controller or a visible window.
void QMExpressionController::displayErrorAfterTimeLimit()
{
    if (!m_error || !m_textView || !m_errorController || !m_textView->window()->isVisible())
        return;
    // The rectangle is in viewport coordinates, so the viewport is passed as the view it refers
    // to.
    m_errorController->showError(*m_error, m_errorRect, m_textView->viewport(), Qt::BottomEdge);
    if (QMErrorPanel *panel = m_errorController->panel())
        panel->setProperty("qmGeometryName", QStringLiteral("errorPanel"));
}

// Clicks on the mark in the text and on the label both end here and toggle the balloon.
void QMExpressionController::didClickOnError(QMExpressionTextView *)
{
    if (!m_errorController)
        return;
    if (!m_errorController->isShown())
        displayErrorAfterTimeLimit();
    else
        m_errorController->hideError();
}

void QMExpressionController::showExpressionsDocumentation()
{
    // An address stored in the settings takes the place of the built-in one.
    const QString address = QSettings()
                                .value(QStringLiteral("HelpPages/expressions"),
                                       QStringLiteral("https://www.quillmark.app/documentation/expressions"))
                                .toString();
    QDesktopServices::openUrl(QUrl(address));
}
