#pragma once

#include <functional>
#include <memory>

class QMDocument;
class QMDocumentWindow;

// The document window's interface, built in code: the toolbar with the tool, command and area
// buttons, the library sidebar (empty sections for now), the canvas and code split and the
// inspector pane, connected to each other and to the document.
class QMDocumentInterface {
public:
    // Sizes the window starts with.
    static constexpr int kWindowWidth = 1280;
    static constexpr int kWindowHeight = 820;
    static constexpr int kCodePartHeight = 220;
    // The strip above the code pane that holds the second code button.
    static constexpr int kCodeStripHeight = 24;
    static constexpr int kTabBarHeight = 24;

    static QMDocumentWindow *makeWindow(const std::shared_ptr<QMDocument> &document);

    // Parts that libraries above the shell add to every new window (the device list's toolbar
    // button), made in order of registration once the window's own parts exist.
    using WindowPartMaker = std::function<void(QMDocumentWindow &window)>;
    static void addWindowPartMaker(WindowPartMaker maker);
};
