#pragma once

#include "document/QMGeneratedCode.h"

// What the document asks of its code pane. The code pane implements it; a document without
// one behaves as if no text had the keyboard focus, and its generated code goes nowhere.
class QMCodeViewInterface {
public:
    virtual ~QMCodeViewInterface() = default;

    // A text view or text field of the document window has the keyboard focus, so keys and
    // edit commands belong to the text.
    virtual bool isFirstResponder() const = 0;

    // Shows newly generated code: the text under mainResource, coloured with the identifiers.
    virtual void setResources(const QMCodeResources &resources, const QString &mainResource,
                              const QMCodeIdentifiers &identifiers)
    {
        (void)resources, (void)mainResource, (void)identifiers;
    }
    // The warnings of the last code update, the document's own first.
    virtual void setWarnings(const QMCodeWarningList &warnings) { (void)warnings; }
};
