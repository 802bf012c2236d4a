#pragma once

#include <functional>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "document/QMCodeViewInterface.h"

class QMCodeSplitView;
class QMCodeView;

// The code pane of the document window: the text of the last code generation on the left
// and, for generators that write a companion file (header, style sheet, script), that file
// on the right. The document hands it every result; it never asks for code itself.
class QMCodeViewController : public QWidget, public QMCodeViewInterface {

public:
    explicit QMCodeViewController(QWidget *parent = nullptr);
    ~QMCodeViewController() override;

    QMCodeView *primaryCodeView() const { return m_primaryCodeView; }
    QMCodeView *secondaryCodeView() const { return m_secondaryCodeView; }
    QMCodeSplitView *splitView() const { return m_splitView; }

    // A text view or text field of this pane's window has the keyboard focus.
    bool isFirstResponder() const override;
    // The main resource on the left; on the right the first other resource, in the order of
    // the names, that ends in ".html", ".css", ".js", ".svg", ".m", ".h" or ".cs", or one
    // pane when there is none. Image bytes are shown as their hexadecimal description.
    void setResources(const QMCodeResources &resources, const QString &mainResource,
                      const QMCodeIdentifiers &identifiers) override;
    // As setResources, with the main text joined by its view's worker.
    void setCode(const QMGeneratedCode &code) override;
    // Warnings: handed on to the window's warnings popover.
    void setWarnings(const QMCodeWarningList &warnings) override
    {
        if (m_warningsHandler)
            m_warningsHandler(warnings);
    }
    void setWarningsHandler(std::function<void(const QMCodeWarningList &)> handler)
    {
        m_warningsHandler = std::move(handler);
    }
    // Once both views have put their last source in place and stopped painting it.
    void afterShowingCode(std::function<void()> then) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The main text (none for none) and the other resources.
    void showCode(const std::optional<qm::SplicedText> &main, const QString &mainResource, const QMCodeResources &others,
              const QMCodeIdentifiers &identifiers);
    void startAfterShowingWhenShown();
    void runAfterShowing();

    std::vector<std::function<void()>> m_afterShowing;
    QTimer m_afterShowingTimer;
    QMCodeView *m_primaryCodeView;
    QMCodeView *m_secondaryCodeView;
    QMCodeSplitView *m_splitView;
    std::function<void(const QMCodeWarningList &)> m_warningsHandler;
};
