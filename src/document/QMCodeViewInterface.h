#pragma once

#include <functional>

#include "document/QMGeneratedCode.h"

// What the document asks of its code pane. The code pane implements it; a document without
// one behaves as if no text had the keyboard focus, and its generated code goes nowhere.
class QMCodeViewInterface {
public:
    virtual ~QMCodeViewInterface() = default;

    // A text view or text field of the document window has the keyboard focus, so keys and
    // edit commands belong to the text.
    virtual bool isFirstResponder() const = 0;

    // Shows newly generated code: its main text, coloured with its identifiers. A pane that
    // does not take the main text in pieces gets every text whole through setResources.
    virtual void setCode(const QMGeneratedCode &code)
    {
        setResources(code.resources(), code.mainResource(), code.allIdentifiers());
    }
    // Shows newly generated code: the text under mainResource, coloured with the identifiers.
    virtual void setResources(const QMCodeResources &resources, const QString &mainResource,
                              const QMCodeIdentifiers &identifiers)
    {
        (void)resources, (void)mainResource, (void)identifiers;
    }
    // The warnings of the last code update, the document's own first.
    virtual void setWarnings(const QMCodeWarningList &warnings) { (void)warnings; }
    // Calls then once the pane shows the code it was last given and has painted it: freeing
    // what that code replaced must not hold the new text back. A pane that shows code as it
    // takes it calls it at once; one destroyed first never calls it.
    virtual void afterShowingCode(std::function<void()> then) { then(); }
};
