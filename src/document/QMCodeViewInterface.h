#pragma once

// What the document asks of its code pane. The code pane implements it; a document without
// one behaves as if no text had the keyboard focus.
class QMCodeViewInterface {
public:
    virtual ~QMCodeViewInterface() = default;

    // A text view or text field of the document window has the keyboard focus, so keys and
    // edit commands belong to the text.
    virtual bool isFirstResponder() const = 0;
};
