#pragma once

#include <QString>

class QMDocument;

// The modal progress sheet of a long operation on a document (an import, an export): what
// the application shell's progress window controller offers.
class QMProgressSheet {
public:
    virtual ~QMProgressSheet() = default;
    // Unless it is shown already: clears the cancel flag, shows progress 0.
    virtual void showProgressPanelOnWindow(QMDocument &document) = 0;
    // Ignored after Cancel; lets pending events through so that Cancel is seen in time.
    virtual void updateProgress(double progress, const QString &message) = 0;
    virtual bool didClickCancel() const = 0;
    // Lets pending events through, as updateProgress does, for work that has no progress to
    // show (making thousands of canvases, say) but must still see Cancel.
    virtual void letEventsThrough() {}
    virtual void hideProgressPanel() = 0;
};
