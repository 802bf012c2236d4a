/*
 * Declares the link between a window's split views, its area buttons and the document's visibility
 * interface; it stores no visibility flag, and the getters ask the split views each time.
 */
#pragma once

#include <memory>

#include <QObject>

#include "document/QMAreaVisibilityController.h"
#include "platform/NotificationCenter.h"

class QAbstractButton;
class QMCanvasCodeSplitView;
class QMLibrarySplitView;

// Keeps the window's area buttons in step with the canvas and code split and the library
// split, and carries the document's show/hide commands to them.
class QMWindowAreaVisibilityController : public QObject, public QMAreaVisibilityController {

public:
    QMWindowAreaVisibilityController(QMCanvasCodeSplitView *codeSplitView, QMLibrarySplitView *librarySplitView,
                                     QAbstractButton *codeButton1, QAbstractButton *codeButton2,
                                     QAbstractButton *libraryButton, QObject *parent = nullptr);
    ~QMWindowAreaVisibilityController() override;

    bool isCodeVisible() const override;
    bool isLibraryVisible() const override;
    // The sender isn't used; the controller's own button clicks pass null.
    void toggleCodePart(qm::ActionSender *sender) override;
    void toggleLibraryPart(qm::ActionSender *sender) override;
    // Copies the split views' state to the buttons; call it after any change that posts no
    // collapse notification.
    void areaVisibilityDidChange();

private:
    // Not owned: the destructor leaves the views and buttons alone, and each pointer may be null.
    QMCanvasCodeSplitView *m_codeSplitView;
    QMLibrarySplitView *m_librarySplitView;
    QAbstractButton *m_codeButton1;
    QAbstractButton *m_codeButton2;
    QAbstractButton *m_libraryButton;
    std::unique_ptr<qm::NotificationCenter::ScopedObserver> m_codeObserver;
    std::unique_ptr<qm::NotificationCenter::ScopedObserver> m_libraryObserver;
};
