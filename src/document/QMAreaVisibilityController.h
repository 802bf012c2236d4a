#pragma once

namespace qm {
class ActionSender;
}

// What the document asks of the window's controller of the code and library areas. The shell
// implements it; a document without a window has none.
class QMAreaVisibilityController {
public:
    virtual ~QMAreaVisibilityController() = default;

    virtual bool isCodeVisible() const = 0;
    virtual bool isLibraryVisible() const = 0;
    // Show or hide the area; the sender is the menu item or button that asked.
    virtual void toggleCodePart(qm::ActionSender *sender) = 0;
    virtual void toggleLibraryPart(qm::ActionSender *sender) = 0;
};
